/*
 * Colours two kinds of list: search and replace items as regexes, and items with literal text and
 * placeholders. A delimiter ends each item, which may hold a prefix, a search part and
 * replacements. The regex parser walks the whole list at each Parse but keeps a chain of tokenized
 * parts and the extents of the items from the walk before, so that only changed items are
 * tokenized and coloured again. If an edit comes without a walk, EndParse moves that stored state
 * along. The literal parser keeps nothing and colours the full range each time.
 */
#include "ui/regex/list_parsers.h"

#include <algorithm>
#include <climits>

#include "foundations/editdata/editor_data.h"
#include "foundations/editdata/wide_string_data.h"
#include "ui/colors/regex_colors.h"

namespace scandroft {

namespace {

const WideString kLineBreak = u"\r\n";

// The first occurrence of text in [from, to) of data. A box's UTF-16 string
// is searched in place: a list walk searches once or twice an item.
bool FindIn(TVXEditorData& data, const WideString& text, std::int64_t from, std::int64_t to,
            std::int64_t& found, std::int64_t& end) {
  // An empty text is never found, so an unset prefix or delimiter simply does not occur.
  if (text.empty() || from >= to) return false;
  if (const auto* wide = dynamic_cast<const TVXEditorDataWideString*>(&data)) {
    // Positions count bytes, two to a UTF-16 unit: from is rounded up and to down. Bytes 3 to 11
    // search units 2 to 4, and a hit at unit 2 gives found = 4. Cutting the view at to keeps out a
    // match that would run past it.
    const WideStringView units = WideStringView(wide->Text()).substr(0, std::size_t(to / 2));
    const std::size_t at = units.find(text, std::size_t((from + 1) / 2));
    if (at == WideStringView::npos) return false;
    found = std::int64_t(at) * 2;
    end = found + std::int64_t(text.size()) * 2;
    return true;
  }
  std::int64_t at = -1, after = -1;
  if (!data.FindTextFrom(text, at, from, to, after) || at < from || after > to) return false;
  // found and end are written only on success; callers preset them to the end of the range and
  // rely on that.
  found = at;
  end = after;
  return true;
}

}  // namespace

// ---- TSyntaxDataRegexList ----

TSyntaxDataRegexList::~TSyntaxDataRegexList() { FreeAfter(nullptr); }

std::unique_ptr<TSyntaxData> TSyntaxDataRegexList::CreateCopy() const {
  auto copy = std::make_unique<TSyntaxDataRegexList>();
  copy->Assign(*this);
  return copy;
}

void TSyntaxDataRegexList::Clear() {
  TSyntaxData::Clear();
  FreeAfter(nullptr);
  Items.clear();
}

// Without a Parse since the last call, the items and the chain are still in positions from before
// the edit and have to be moved here.
void TSyntaxDataRegexList::EndParse(std::int64_t start, std::int64_t stop) {
  if (!Walked && EditPos >= 0) FollowEdit();
  Walked = false;
  TSyntaxData::EndParse(start, stop);
}

// Moves what lies after the edit and drops what it touched. EditEnd is the end of the new text, so
// taking off EditDelta gives the old end: 4 bytes at 100 replaced by 10 give EditEnd 110, delta 6
// and old end 104. An item from 80 to 120 is dropped, and one starting at 120 moves to 126.
void TSyntaxDataRegexList::FollowEdit() {
  const std::int64_t oldEditEnd = EditEnd - EditDelta;
  std::erase_if(Items, [&](TItemExtent& item) {
    if (item.Next <= EditPos) return false;
    if (item.Start < oldEditEnd) return true;
    item.Start += EditDelta;
    item.Next += EditDelta;
    return false;
  });
  for (TSyntaxRegexList* item = First; item;) {
    // The successor is read first because item may be deleted below; First is moved on by hand
    // when the head goes.
    TSyntaxRegexList* next = item->NextItem;
    if (item->Start >= oldEditEnd) {
      item->Shift(EditDelta);
    } else if (item->End > EditPos) {
      if (item == First) First = next;
      delete item;
    }
    item = next;
  }
}

// With null the whole chain is freed, First being moved on before each delete.
void TSyntaxDataRegexList::FreeAfter(TSyntaxRegexList* item) {
  while (TSyntaxRegexList* next = After(item)) {
    if (!item) First = next->NextItem;
    delete next;  // unlinks itself
  }
}

// ---- TSyntaxParserRegexList ----

TSyntaxParserRegexList::TSyntaxParserRegexList() { TSyntaxParserRegexList::ResetColors(); }

TSyntaxColor& TSyntaxParserRegexList::GetSyntaxColors(int index) {
  return index == rcDelimiter ? ColorDelimiter : TSyntaxParserRegex::GetSyntaxColors(index);
}

std::string TSyntaxParserRegexList::GetSyntaxColorNames(int index) const {
  return index == rcDelimiter ? "List delimiter" : TSyntaxParserRegex::GetSyntaxColorNames(index);
}

void TSyntaxParserRegexList::ResetColors() {
  AssignColors(*TSyntaxColors::Create<TSyntaxColorsRegexList>());
}

// A list set brings its own delimiter colour and a general set lends entry 13. A plain regex set
// has none, so the current delimiter colour stays.
void TSyntaxParserRegexList::AssignColors(const TSyntaxColors& colors) {
  TSyntaxParserRegex::AssignColors(colors);
  if (dynamic_cast<const TSyntaxColorsRegexList*>(&colors))
    ColorDelimiter = colors.GetColors(rcDelimiter);
  else if (!dynamic_cast<const TSyntaxColorsRegex*>(&colors))
    ColorDelimiter.AssignColors(colors.GetColors(13));  // "Section header" of a general set
}

std::unique_ptr<TSyntaxData> TSyntaxParserRegexList::CreateSyntaxData() {
  return std::make_unique<TSyntaxDataRegexList>();
}

bool TSyntaxParserRegexList::Find(const WideString& text, std::int64_t from, std::int64_t to,
                                  std::int64_t& found, std::int64_t& end) const {
  return FindIn(*EditorData, text, from, to, found, end);
}

// Gives the chain node for [start, end) that follows last, or heads the chain when last is null.
// An old node with the same extent and kind is reused with its tokens; otherwise a new one is
// tokenized and fresh is set. Nodes up to last are in current positions, those after it still in
// the old ones.
TSyntaxRegexList* TSyntaxParserRegexList::UsePart(TSyntaxDataRegexList& data,
                                                  TSyntaxRegexList* last, std::int64_t start,
                                                  std::int64_t end, bool regex, bool& fresh) {
  const std::int64_t editPos = data.EditPos;
  const std::int64_t editEnd = data.EditEnd;
  const std::int64_t delta = data.EditDelta;
  fresh = false;
  // The old chain is in positions from before the edit: unchanged before
  // it, moved by delta after it.
  if (TSyntaxRegexList* k = data.After(last); k && k->IsRegex == regex) {
    // Both tests are strict: a part that the edit merely touches is tokenized again, since the new
    // text may join its first or last token.
    if ((editPos < 0 || editPos > end) && k->Start == start && k->End == end) return k;
    // Two bytes inserted at 10 give editEnd 12 and delta 2: the old part 20 to 30 serves for the
    // new 22 to 32.
    if (editPos >= 0 && editEnd < start && k->Start + delta == start && k->End + delta == end) {
      k->Shift(delta);
      return k;
    }
  }
  // Old parts that reach into this one go.
  auto currentStart = [&](const TSyntaxRegexList* item) {
    return editPos >= 0 && item->Start >= editPos ? item->Start + delta : item->Start;
  };
  // Only nodes after last are deleted, so the pointers already stored in FPieces stay good. The
  // chain is in text order, and the first node beyond end stops the loop; it may still serve a
  // later part.
  while (TSyntaxRegexList* k = data.After(last)) {
    if (currentStart(k) > end) break;
    if (!last) data.First = k->NextItem;
    delete k;
  }
  auto* part = new TSyntaxRegexList(last, data.After(last));
  if (!last) data.First = part;
  part->Start = start;
  part->End = end;
  if (regex) {
    TRegexParserSyntax& frontEnd = RegexSyntax();
    // The flag would otherwise stay set on the front end; the destructor clears it even when
    // tokenizing throws.
    struct TShared {
      TRegexParserSyntax& F;
      ~TShared() { F.SharedNamedGroups = false; }
    } shared{frontEnd};
    frontEnd.SharedNamedGroups = true;
    TokenizeWith(frontEnd, *part, start, end);
  } else
    TokenizeWith(ReplaceSyntax(), *part, start, end);
  fresh = true;
  return part;
}

// Works in two passes. The first cuts the whole range from min to max into items and pieces,
// reuses or makes the parts, and gathers one window around every item that needs colour. The
// second writes the runs for that window alone and reports it through start and stop.
void TSyntaxParserRegexList::Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min,
                                   std::int64_t max) {
  auto& data = static_cast<TSyntaxDataRegexList&>(*SyntaxData);
  data.Walked = true;
  const std::int64_t editPos = data.EditPos;
  const std::int64_t editEnd = data.EditEnd;
  const WideString& delimiter = DelimiterRegex.empty() ? kLineBreak : DelimiterRegex;
  const std::int32_t wanted = ReplacementsPerRegex;
  const bool replaces = !DelimiterReplace.empty() && wanted > 0;

  FPieces.clear();
  FItems.clear();
  // An item of the last walk whose text the edit left alone keeps its
  // colours: before the edit in place, after it moved.
  auto unchanged = [&](std::int64_t p, std::int64_t next) {
    std::int64_t shift = 0;
    // An item ending at or before the edit is looked up in place, one starting at or after its end
    // at p - delta, and one in between counts as changed. After an insertion of 2 bytes, an item
    // now at 22 is sought at 20.
    if (editPos >= 0 && next > editPos) {
      if (p < editEnd) return false;
      shift = data.EditDelta;
    }
    const auto& old = data.Items;
    // The binary search relies on the items being stored in rising order of Start, as the walk
    // pushes them.
    auto it = std::lower_bound(old.begin(), old.end(), p - shift,
                               [](const auto& item, std::int64_t at) { return item.Start < at; });
    return it != old.end() && it->Start == p - shift && it->Next == next - shift;
  };
  // The pieces of each item, and which items need colouring.
  std::int64_t windowFrom = LLONG_MAX, windowTo = LLONG_MIN;
  TSyntaxRegexList* last = nullptr;
  for (std::int64_t p = min; p < max;) {
    std::int64_t itemEnd = max, next = max;
    // The result is not needed: with no delimiter left, itemEnd and next keep max and this is the
    // last item.
    Find(delimiter, p, max, itemEnd, next);
    FItems.push_back({p, next});
    bool colour = (p < stop && next > start) || !unchanged(p, next);
    auto part = [&](std::int64_t from, std::int64_t to, bool regex) {
      bool fresh = false;
      last = UsePart(data, last, from, to, regex, fresh);
      colour = colour || fresh;
      FPieces.push_back({from, 0, last});
    };

    std::int64_t s = p;
    std::int64_t prefixAt, prefixEnd;
    // The prefix may stand anywhere in the item; all from the item's start to the prefix's end is
    // coloured as a comment.
    if (itemEnd > p && !DelimiterPrefix.empty() && Find(DelimiterPrefix, p, itemEnd, prefixAt, prefixEnd)) {
      FPieces.push_back({p, rcComment, nullptr});
      s = prefixEnd;
    }
    // r is where the next replacement begins, just after its delimiter, or -1 when there is none.
    std::int64_t searchEnd = itemEnd, r = -1, found;
    if (replaces && itemEnd > s && Find(DelimiterReplace, s, itemEnd, found, r)) searchEnd = found;
    const bool searchEmpty = searchEnd <= s;
    if (!searchEmpty) part(s, searchEnd, true);
    // A delimiter with no search text before it is marked as an error.
    if (r >= 0) FPieces.push_back({searchEnd, searchEmpty ? rcSyntaxError : rcDelimiter, nullptr});
    int count = 0;
    // The last wanted replacement takes the rest of the item, further delimiters included. With
    // "|" and two wanted, "a|b|c|d" gives the search a and the replacements b and "c|d". An empty
    // replacement makes no part but is counted.
    while (r >= 0) {
      ++count;
      std::int64_t partEnd = itemEnd, nextR = -1;
      if (count < wanted && r < itemEnd && Find(DelimiterReplace, r, itemEnd, found, nextR))
        partEnd = found;
      if (partEnd > r) part(r, partEnd, RegexPairs);
      if (nextR >= 0) FPieces.push_back({partEnd, rcDelimiter, nullptr});
      r = nextR;
    }
    // The item's own delimiter shows whether the item is complete: with two replacements wanted,
    // "a|b" gets an error colour on its line break. An item that runs to max has no delimiter to
    // mark.
    if (itemEnd < max)
      FPieces.push_back({itemEnd, searchEmpty || count < wanted ? rcSyntaxError : rcDelimiter, nullptr});
    if (colour) {
      windowFrom = std::min(windowFrom, p);
      windowTo = std::max(windowTo, next);
    }
    p = next;
  }
  // Old parts beyond the last one used belong to text that is gone; if no part was used, the whole
  // chain goes.
  data.FreeAfter(last);
  // The new extents become the old ones for the next walk. This has to follow the loop, because
  // unchanged() reads the previous list.
  data.Items.swap(FItems);

  // No item needs colour, so an empty range is reported and no run is added.
  if (windowFrom >= windowTo) {
    start = stop = std::clamp(start, min, max);
    return;
  }
  // The runs merge only into a valid range they reach: colour the items
  // between too.
  const auto& items = data.Items;
  // The last item that starts at or before position: with starts 0, 40 and 90, position 60 gives
  // the one at 40. The list is not empty here, since the window is not.
  auto itemAt = [&](std::int64_t position) {
    const auto it = std::upper_bound(items.begin(), items.end(), position,
                                     [](std::int64_t at, const auto& item) { return at < item.Start; });
    return it == items.begin() ? items.begin() : it - 1;
  };
  if (data.ParsedFrom >= 0 && windowFrom > data.ParsedTo) windowFrom = itemAt(data.ParsedTo)->Start;
  if (data.ParsedFrom >= 0 && windowTo < data.ParsedFrom) windowTo = itemAt(data.ParsedFrom)->Next;
  start = windowFrom;
  stop = windowTo;
  // The window begins and ends at item bounds, so an item's pieces are coloured together or not at
  // all.
  for (const TPiece& piece : FPieces) {
    if (piece.Position < start) continue;
    if (piece.Position >= stop) break;
    if (!piece.Part)
      AddRun(piece.Style, piece.Position);
    else if (piece.Part->IsRegex)
      ColorRegexTokens(piece.Part->First);
    else
      ColorReplaceTokens(piece.Part->First);
  }
}

// A position equal to a part's end still belongs to it, so a click just behind its last character
// counts.
bool TSyntaxParserRegexList::ClickAt(TVXLinearEditor& editor, std::int64_t position) {
  auto& data = static_cast<TSyntaxDataRegexList&>(*SyntaxData);
  TSyntaxRegexList* item = data.First;
  while (item && item->End < position) item = item->NextItem;
  if (!item || item->Start > position) return false;
  return SelectToken(editor, item, position);
}

// Here a part's end is excluded, because start is the position of the character to match.
// Replacement text and the gaps between parts give -1 for both starts, meaning no match.
void TSyntaxParserRegexList::FindBracketMatch(std::int64_t& start, std::int64_t& stop,
                                              std::int64_t& matchStart, std::int64_t& matchStop) {
  auto& data = static_cast<TSyntaxDataRegexList&>(*SyntaxData);
  TSyntaxRegexList* item = data.First;
  while (item && item->End <= start) item = item->NextItem;
  if (!item || !item->IsRegex || start < item->Start) {
    start = matchStart = -1;
    return;
  }
  FindBracketIn(item, start, stop, matchStart, matchStop);
}

// ---- TSyntaxParserLiteralReplaceList ----

TSyntaxParserLiteralReplaceList::TSyntaxParserLiteralReplaceList() {
  TSyntaxParserLiteralReplaceList::ResetColors();
}

TSyntaxColor& TSyntaxParserLiteralReplaceList::GetSyntaxColors(int index) {
  switch (index) {
    case kError: return ColorError;
    case kComment: return ColorComment;
    case kDelimiter: return ColorDelimiter;
    default: return TSyntaxParserPlaceholders::GetSyntaxColors(index);
  }
}

std::string TSyntaxParserLiteralReplaceList::GetSyntaxColorNames(int index) const {
  switch (index) {
    case kError: return "Syntax error";
    case kComment: return "Comment";
    case kDelimiter: return "List delimiter";
    default: return TSyntaxParserPlaceholders::GetSyntaxColorNames(index);
  }
}

void TSyntaxParserLiteralReplaceList::ResetColors() {
  AssignColors(*TSyntaxColors::Create<TSyntaxColorsRegexList>());
}

// As in the regex list, a plain regex set leaves the delimiter colour as it was.
void TSyntaxParserLiteralReplaceList::AssignColors(const TSyntaxColors& colors) {
  if (dynamic_cast<const TSyntaxColorsRegexList*>(&colors)) {
    ColorDelimiter = colors.GetColors(rcDelimiter);
    ColorError = colors.GetColors(rcSyntaxError);
    ColorComment = colors.GetColors(rcComment);
  } else if (dynamic_cast<const TSyntaxColorsRegex*>(&colors)) {
    ColorError = colors.GetColors(rcSyntaxError);
    ColorComment = colors.GetColors(rcComment);
  } else {
    // A general set: "Section header", "Syntax error", "Comment".
    ColorDelimiter.AssignColors(colors.GetColors(13));
    ColorError = colors.GetColors(16);
    ColorComment = colors.GetColors(6);
  }
  TSyntaxParserPlaceholders::AssignColors(colors);
}

// The requested range is widened to min and max and the old data cleared, so each call builds all
// runs anew.
void TSyntaxParserLiteralReplaceList::Parse(std::int64_t& start, std::int64_t& stop,
                                            std::int64_t min, std::int64_t max) {
  start = min;
  stop = max;
  SyntaxData->Clear();
  const WideString& delimiter = DelimiterRegex.empty() ? kLineBreak : DelimiterRegex;
  const std::int32_t wanted = ReplacementsPerRegex;
  TVXEditorData& data = *EditorData;
  for (std::int64_t p = min; p < max;) {
    std::int64_t itemEnd = max, next = max;
    FindIn(data, delimiter, p, max, itemEnd, next);
    std::int64_t s = p, found, end;
    if (itemEnd > p && FindIn(data, DelimiterPrefix, p, itemEnd, found, end)) {
      AddRun(kComment, s);
      s = end;
    }
    int count = 0;
    // Each round colours the text before a replacement delimiter and then the delimiter. It stops
    // once enough are found, which leaves further ones as text of the last replacement: with one
    // wanted, "a|b|c" gives a and "b|c".
    if (itemEnd > s && wanted > 0 && !DelimiterReplace.empty()) {
      while (FindIn(data, DelimiterReplace, s, itemEnd, found, end)) {
        ++count;
        if (found > s) {
          ColorPlaceholders(s, found);
          AddRun(kDelimiter, found);
        } else {
          // Nothing before the first delimiter means an empty search text, an error; an empty
          // replacement before a later one is allowed.
          AddRun(count == 1 ? kError : kDelimiter, found);
        }
        s = end;
        if (count >= wanted || s >= itemEnd) break;
      }
    }
    if (itemEnd > s) {
      ColorPlaceholders(s, itemEnd);
      // Text is left over, so the item is complete only if exactly the wanted number of delimiters
      // came before it.
      if (itemEnd < max) AddRun(count == wanted ? kDelimiter : kError, itemEnd);
    } else if (itemEnd < max) {
      // A count of 0 here means a blank item or a bare prefix, with no search text at all.
      AddRun(count == 0 ? kError : kDelimiter, itemEnd);
    }
    p = next;
  }
}

}  // namespace scandroft
