/*
 * Finds a bracket's partner by scanning the text and counting depth, and moves or drops remembered
 * ranges as the text is edited. FindPlainBracketMatch tries the caret, then the character before
 * it, through MatchAt, which fills both ranges only on success.
 */
#include "editor_controls/syntax/bracket_match.h"

#include <string_view>

#include "foundations/editdata/editor_data.h"

namespace scandroft {

void TBracketRange::Inserted(std::int64_t position, std::int64_t count) {
  if (Empty()) return;
  // An insertion right at Start counts as before it: [5, 6) with 2 inserted at 5 becomes [7, 8).
  // One at End changes nothing.
  if (position <= Start) {
    Start += count;
    End += count;
  } else if (position < End) {
    Drop();
  }
}

void TBracketRange::Deleted(std::int64_t position, std::int64_t count) {
  if (Empty()) return;
  if (position <= Start) {
    // For [10, 11), removing 3 at 7 ends at 10 and gives [7, 8); removing 4 reaches into the range
    // and drops it.
    if (position + count <= Start) {
      Start -= count;
      End -= count;
    } else {
      Drop();
    }
  } else if (position < End) {
    Drop();
  }
}

namespace {

// Partners share an index in the two strings, so both must keep the same order.
constexpr std::u16string_view kOpening = u"([{";
constexpr std::u16string_view kClosing = u")]}";

// Matches the bracket that starts at position.
bool MatchAt(TVXEditorData& data, std::int64_t position, TBracketRange& bracket,
             TBracketRange& match) {
  if (position < 0 || position >= data.Size) return false;
  TVXDataCursor cursor(position);
  data.LocateCursor(cursor);
  const WideChar c = data.ReadNext(cursor);
  const std::int64_t bracketEnd = cursor.Position;
  std::size_t pair = kOpening.find(c);
  const bool forward = pair != std::u16string_view::npos;
  if (!forward) pair = kClosing.find(c);
  if (pair == std::u16string_view::npos) return false;
  // Counted from the bracket away: its own kind deepens, the other ends.
  const WideChar deeper = forward ? kOpening[pair] : kClosing[pair];
  const WideChar partner = forward ? kClosing[pair] : kOpening[pair];
  // The bracket itself counts as 1. In "(a(b)c)" from 0 the depth goes to 2 at 2, 1 at 4 and 0 at
  // 6, the partner.
  int depth = 1;
  if (forward) {
    while (cursor.Position < data.Size) {
      const std::int64_t at = cursor.Position;
      const WideChar x = data.ReadNext(cursor);
      if (x == deeper) {
        ++depth;
      } else if (x == partner && --depth == 0) {
        bracket = {position, bracketEnd};
        match = {at, cursor.Position};
        return true;
      }
    }
    return false;
  }
  // Back to the bracket's own start, so that the first character read is the one before it.
  cursor.Position = position;
  data.ResyncCursor(cursor);
  while (cursor.Position > 0) {
    const std::int64_t end = cursor.Position;
    const WideChar x = data.ReadPrevious(cursor);
    if (x == deeper) {
      ++depth;
    } else if (x == partner && --depth == 0) {
      bracket = {position, bracketEnd};
      match = {cursor.Position, end};
      return true;
    }
  }
  return false;
}

}  // namespace

bool FindPlainBracketMatch(TVXEditorData& data, std::int64_t caret, TBracketRange& bracket,
                           TBracketRange& match) {
  bracket.Drop();
  match.Drop();
  if (MatchAt(data, caret, bracket, match)) return true;
  // Also reached when the bracket at the caret has no partner. A caret at the end of the text is
  // allowed, as a bracket may stand before it.
  if (caret <= 0 || caret > data.Size) return false;
  TVXDataCursor before(caret);
  data.LocateCursor(before);
  data.ReadPrevious(before);
  return MatchAt(data, before.Position, bracket, match);
}

}  // namespace scandroft
