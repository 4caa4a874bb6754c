/*
 * Turns the search and replacement settings of one part into what a search runs on: case-folded
 * texts or bytes with their placeholder pieces, or parsed patterns with their replacements.
 * Compile empties the matcher, takes a reference to the context's run state and lets TCompiler
 * pick a path by search type. Disabled list items are skipped, and the results of the others go
 * into parallel arrays that share one index, so an entry is stored even when it is empty. Regexes
 * that are compiled one by one and all prove literal are converted to a literal search at the end.
 * Input that can't be used is refused with an exception that carries an edit index and a range.
 */
#include <algorithm>
#include <utility>

#include "engine/matching/matcher_compiler_internal.h"
#include "engine/placeholders/search_errors.h"
#include "foundations/unicode/unicode_tables.h"
#include "pattern/engine/matcher.h"
#include "pattern/syntax/regex_text.h"

namespace scandroft {

namespace {

constexpr const char* kRegexTooLong =
    "The regular expression is too long: the regular expressions of an action part may hold "
    "1,048,576 characters together.  Search for literal text instead, which may be 16 times as long";
static_assert(TScandroftMatcher::MaxRegexLength == 1048576, "the message names the limit");

}  // namespace

// Changes a to z alone, so bytes from 128 up keep their value and the length stays the same.
AnsiString UpperAscii(AnsiString bytes) {
  for (char& c : bytes)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return bytes;
}

TMXMReplace::~TMXMReplace() = default;
TMXMRegex::~TMXMRegex() = default;

// Other kinds keep the indexes that the members are initialized with.
TScandroftMatcher::TScandroftMatcher(TPartKind kind) : Kind(kind) {
  if (kind == pkExtraPart) {
    SearchEditIndex = 4;
    ReplacementEditIndex = {5, 5, 5};
  } else if (kind == pkSectionPart) {
    SearchEditIndex = 6;
    ReplacementEditIndex = {7, 7, 7};
  }
}

// The patterns point into the run state: they go first.
TScandroftMatcher::~TScandroftMatcher() { Reset(); }

void TScandroftMatcher::Reset() {
  // Both point at objects owned by Items or Replacers and would dangle after the clears below.
  CurrentItem = nullptr;
  CurrentReplacer = nullptr;
  Items.clear();
  Replacers.clear();
  SingleRegexReplacement.reset();
  Labels.clear();
  SearchTexts.clear();
  SearchBytes.clear();
  SearchPieces.clear();
  for (int k = 0; k < 3; ++k) {
    ReplacementTexts[k].clear();
    ReplacementBytes[k].clear();
    ReplacementPieces[k].clear();
    SinglePieces[k].clear();
  }
  FSearchByteArrays.clear();
  FOtherForms.reset();
  FSearchKinds.clear();
  FReplacementKinds.clear();
  ItemCount = PatternCount = 0;
  FTypedLineBreaks = false;
  FLineBreak = 0;
  FContinueAt = -1;
  // Last, because this may be the final reference to the placeholders and groups that the cleared
  // patterns used.
  FRunState.reset();
}

void TScandroftMatcher::Compile(TScandroftCompileContext& context) {
  // Drops the old patterns while their own run state is still held; the new state is taken after
  // that.
  Reset();
  FRunState = context.RunState();
  HasReplacement = TooComplex = Ascii8Bit = false;
  FStopped.store(false, std::memory_order_relaxed);
  // A regex that turns out literal keeps its escapes: only what was typed
  // as plain text has typed line breaks.
  const bool plain = !IsRegexSearchType(SearchType) && !IsHexSearchType(SearchType);
  // This can change SearchType from regex to literal, which is why plain is worked out before it.
  TCompiler(*this, context).Run();
  ItemCount = std::int32_t(Labels.size());
  // A concurrent list is searched as one combined pattern: three enabled items give ItemCount 3
  // and PatternCount 1.
  PatternCount = Concurrent ? 1 : ItemCount;
  // Needs the finished SearchBytes, so it has to follow Run.
  SyncByteArrays();
  IndexPieceKinds();
  FTypedLineBreaks = plain && HoldsTypedLineBreak();
  FLineBreak = 0;
}

// Belongs after the compiling of all parts that share the run's named groups: until then a later
// part may still refer to a capture of this one.
void TScandroftMatcher::FinishCompile() {
  for (auto it = Items.rbegin(); it != Items.rend(); ++it)
    if ((*it)->Matcher && (*it)->Matcher->FPattern) (*it)->Matcher->FPattern->DropUnusedCaptures();
}

void TScandroftMatcher::Abort() {
  // Raised before the lock is taken, so a matcher that watches the flag can stop even while
  // another thread holds the lock. Relaxed order is enough, as the flag publishes no other data.
  FStopped.store(true, std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(FSearchedLock);
  if (FSearchedData) FSearchedData->Abort();
  // Walks Items, so Reset and Compile must not run at the same time.
  for (auto& item : Items)
    if (item->Matcher) item->Matcher->Abort();
}

void TScandroftMatcher::SyncByteArrays() {
  FSearchByteArrays.resize(SearchBytes.size());
  for (std::size_t i = 0; i < SearchBytes.size(); ++i)
    FSearchByteArrays[i].assign(SearchBytes[i].begin(), SearchBytes[i].end());
}

// ---- the compiler

void TScandroftMatcher::TCompiler::Run() {
  // Whole words belongs to literal searches; a regex that turns out to be
  // literal must not take it up either (\b says it in a regex).
  if (IsRegexSearchType(M.SearchType)) M.WholeWords = false;
  else RefuseLongSearchTexts();
  switch (M.SearchType) {
    case stLiteral: CompileSingle(M.SearchText, M.ReplacementText); break;
    case stLiteralList: CompileList(M.SearchList, M.ReplacementList); break;
    case stRegex: CompileRegexSingle(); break;
    case stRegexList: CompileRegexList(); break;
    case stHex: CompileSingle(M.SearchData, M.ReplacementData); break;
    case stHexList: CompileList(M.SearchDataList, M.ReplacementDataList); break;
    default: CompileDelimited(); break;
  }
  // AddItem leaves out a replacement that serves all items, so its pieces are parsed once, here.
  if (M.SingleReplacement) {
    const bool hex = IsHexSearchType(M.SearchType);
    // The first entry alone decides whether there is a replacement.
    M.HasReplacement = hex ? !M.ReplacementData[0].empty() : !M.ReplacementText[0].empty();
    if (M.HasReplacement)
      for (int k = 0; k < std::max<int>(1, M.ReplacementCount) && k < 3; ++k)
        M.SinglePieces[k] = hex ? PiecesOf(M.ReplacementData[k], true) : PiecesOf(M.ReplacementText[k], true);
  }
}

WideString TScandroftMatcher::TCompiler::SearchCase(const WideString& text) const {
  return M.CaseSensitive ? text : WideLowerCase(text);
}

// Bytes are folded to upper case, but SearchCase folds text to lower case: without case
// sensitivity "Abc" is kept as "abc" in SearchTexts and as "ABC" in SearchBytes. Code that
// compares with either must fold the same way.
AnsiString TScandroftMatcher::TCompiler::SearchCaseAnsi(const AnsiString& bytes) const {
  return M.CaseSensitive ? bytes : UpperAscii(bytes);
}

TPlaceholderPieces TScandroftMatcher::TCompiler::PiecesOf(const WideString& text, bool isReplacement) {
  return Context.Placeholders().ParsePlaceholderPieces(text, M.Kind, Context.RunState()->SectionsAreLines,
                                                       isReplacement);
}

TPlaceholderPieces TScandroftMatcher::TCompiler::PiecesOf(const AnsiString& bytes, bool isReplacement) {
  return Context.Placeholders().ParsePlaceholderPiecesAnsi(bytes, M.Kind,
                                                           Context.RunState()->SectionsAreLines, isReplacement);
}

void TScandroftMatcher::TCompiler::AddSearch(const WideString& text, TPlaceholderPieces pieces) {
  // One text with a placeholder or a non-ASCII character turns this off for the whole list, and
  // later texts can't turn it on again.
  M.Ascii8Bit = M.Ascii8Bit && pieces.empty() && IsAsciiText(text);
  M.SearchTexts.push_back(SearchCase(text));
  M.SearchPieces.push_back(std::move(pieces));
}

void TScandroftMatcher::TCompiler::AddReplacement(int k, const WideString& text, TPlaceholderPieces pieces) {
  // An empty replacement is stored to keep the index in step with the search texts, but doesn't
  // count as one. Its case is left as typed.
  if (!text.empty()) M.HasReplacement = true;
  M.ReplacementTexts[k].push_back(text);
  M.ReplacementPieces[k].push_back(std::move(pieces));
}

void TScandroftMatcher::TCompiler::AddSearch(const AnsiString& bytes, TPlaceholderPieces pieces) {
  M.SearchBytes.push_back(SearchCaseAnsi(bytes));
  M.SearchPieces.push_back(std::move(pieces));
}

void TScandroftMatcher::TCompiler::AddReplacement(int k, const AnsiString& bytes, TPlaceholderPieces pieces) {
  if (!bytes.empty()) M.HasReplacement = true;
  M.ReplacementBytes[k].push_back(bytes);
  M.ReplacementPieces[k].push_back(std::move(pieces));
}

// The number counts enabled items: when the second of three is disabled, the unlabelled first and
// third become "1" and "2".
void TScandroftMatcher::TCompiler::AddLabel(const AnsiString& label, std::size_t number) {
  if (!label.empty()) M.Labels.push_back(Utf8ToWide(label));
  else M.Labels.push_back(Utf8ToWide(std::to_string(number)));
}

void TScandroftMatcher::TCompiler::FinishAscii8Bit() {
  // Leaving here also keeps the bytes of a hex search, which are already final.
  if (!M.Ascii8Bit) return;
  M.SearchBytes.clear();
  // Cutting each UTF-16 unit down to a byte loses nothing, since the flag is still set only when
  // all the texts are ASCII.
  for (const WideString& t : M.SearchTexts) M.SearchBytes.push_back(SearchCaseAnsi(AnsiString(t.begin(), t.end())));
}

// ---- plain text and hex

// Before any copy is made: the copies are what would exhaust memory. The
// selection starts at the first character past the limit in a single text
// (positions are UTF-16 byte offsets); a list is selected whole.
void TScandroftMatcher::TCompiler::RefuseLongSearchTexts() const {
  constexpr std::size_t limit = MaxSearchTextLength;
  auto refuse = [&](std::size_t length, bool single) {
    // A length of exactly the limit is accepted.
    if (length <= limit) return;
    // Bytes per character, to turn lengths into offsets: a text one character too long is selected
    // from limit * 2 to limit * 2 + 2. The offsets are capped because the exception takes 32-bit
    // values.
    const std::size_t unit = IsHexSearchType(M.SearchType) ? 1 : 2;
    throw ESearchTextException(steTooLong, M.SearchEditIndex,
                               single ? std::int32_t(std::min<std::size_t>(limit * unit, INT32_MAX)) : 0,
                               single ? std::int32_t(std::min<std::size_t>(length * unit, INT32_MAX)) : 0);
  };
  auto total = [](const auto& list) {
    std::size_t n = 0;
    for (const auto& item : list) n += item.size();
    return n;
  };
  // A list is measured by the sum of its items, disabled ones included. The default branch
  // measures single and delimited input as one undivided text.
  switch (M.SearchType) {
    case stLiteralList: refuse(total(M.SearchList), false); break;
    case stHexList: refuse(total(M.SearchDataList), false); break;
    default:
      if (IsHexSearchType(M.SearchType)) refuse(M.SearchData.size(), true);
      else refuse(M.SearchText.size(), true);
  }
}

template <class S, class F>
void TScandroftMatcher::TCompiler::AddItem(const S& search, F&& replacementOf, bool single) {
  AddSearch(search, PiecesOf(search, false));
  if (M.SingleReplacement) return;
  constexpr std::size_t unit = std::is_same_v<S, WideString> ? 2 : 1;  // bytes per character
  for (int k = 0; k < M.ReplacementCount; ++k) {
    const S& r = replacementOf(k);
    // A section part accepts a replacement that is empty or equal to the search as typed, before
    // any case folding. With a single text the whole replacement is selected; a list reports an
    // empty range.
    if (M.Kind == pkSectionPart && !r.empty() && r != search)
      throw ESearchTextException(steUnusableCollect, M.ReplacementEditIndex[k], 0,
                                 single ? std::int32_t(r.size() * unit) : 0);
    AddReplacement(k, r, PiecesOf(r, true));
  }
}

template <class S>
void TScandroftMatcher::TCompiler::CompileSingle(const S& search, const std::array<S, 3>& replacements) {
  M.Concurrent = false;
  // Starts true for text, and AddSearch can then clear it; hex input starts and stays false.
  M.Ascii8Bit = std::is_same_v<S, WideString>;
  AddItem(search, [&](int k) -> const S& { return replacements[k]; }, true);
  FinishAscii8Bit();
  M.Labels = {u"1"};
}

template <class S>
void TScandroftMatcher::TCompiler::CompileList(const std::vector<S>& items,
                                               const std::array<std::vector<S>, 3>& replacements) {
  M.Ascii8Bit = std::is_same_v<S, WideString>;
  std::size_t j = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!IsEnabled(i)) continue;
    // Looked up by the original index, so a disabled item doesn't shift the pairing of searches
    // and replacements.
    AddItem(items[i], [&](int k) -> const S& { return ListEntry(replacements[k], i); }, false);
    AddLabel(ListEntry(M.ItemLabels, i), ++j);
  }
  FinishAscii8Bit();
}

// ---- regexes

void TScandroftMatcher::TCompiler::CompileRegex(const TRegexText& source, std::int32_t j, std::uint8_t editIndex) {
  // Refused before it is parsed: the parse itself is what costs.
  if (source.Length() > MaxRegexLength - std::min(RegexLength, MaxRegexLength)) {
    // The limit covers the sum of a part's regexes. After 1,048,000 characters 576 are left, so a
    // regex of 600 is refused with the selection starting at its character 576. The inner minimum
    // keeps the unsigned subtraction from wrapping.
    const std::size_t allowed = MaxRegexLength - std::min(RegexLength, MaxRegexLength);
    throw EMXMRegexParser(ERegexParser(kRegexTooLong, {}, std::int32_t(source.Pos(allowed)),
                                       std::int32_t(source.Pos(source.Length()))),
                          editIndex);
  }
  RegexLength += source.Length();
  try {
    // A concurrent item gets no pattern of its own: it is added to the shared parser, and
    // FinishRegexList takes out the combined pattern.
    if (M.Concurrent) {
      auto holder = std::make_unique<TMXMReplace>();
      holder->ItemIndex = j;
      M.CurrentReplacer = holder.get();
      // Moving the pointer doesn't move the object, so CurrentReplacer stays valid for the parse
      // below, which is given that address.
      M.Replacers.push_back(std::move(holder));
      Context.RegexParserMulti(M.Kind).ParseItem(
          M.DotAll, !M.CaseSensitive, true, source,
          TPatternEvent::Of<&TScandroftMatcher::ReplaceCallback>(&M), M.CurrentReplacer);
      return;
    }
    TPattern* pattern = Context.RegexParser(M.Kind).Parse(M.DotAll, !M.CaseSensitive, true, source);
    auto item = std::make_unique<TMXMRegex>();
    item->Matcher = std::make_unique<TPatternMatcher>(pattern);
    // Lets the flag that Abort raises reach this matcher.
    item->Matcher->WatchStop(&M.FStopped);
    item->ItemIndex = std::int32_t(M.Items.size());
    if (M.WholeSections) pattern->AnchorAtEnd();
    // CompileReplacement works on these two, so an item's replacements must be compiled before the
    // next regex is.
    M.CurrentItem = item.get();
    M.CurrentReplacer = item.get();
    M.Items.push_back(std::move(item));
    // A plain-text search finds the same matches only when the case rules agree.
    AllLiteral = AllLiteral && pattern->IsLiteral(!M.CaseSensitive);
  } catch (const ERegexParser& e) {
    // Rethrown with the edit index, which the parser doesn't know.
    throw EMXMRegexParser(e, editIndex);
  }
}

TPatternReplacement* TScandroftMatcher::TCompiler::CompileReplacement(int k, const TRegexText& source,
                                                                      std::uint8_t editIndex) {
  std::unique_ptr<TPatternReplacement> r;
  try {
    TScandroftRegexReplaceParser& parser = Context.ReplaceParser(M.Kind);
    // The named groups of the run, so a replacement can refer to groups saved by a part compiled
    // earlier.
    TPatternGroup* saved = Context.RunState()->SavedGroups->Chain();
    // In a concurrent list the item has no finished pattern yet, so its groups come from the
    // parser that has just read it.
    if (M.Concurrent)
      r.reset(parser.Parse(Context.RegexParserMulti(M.Kind).ItemGroups(), saved, source));
    else
      r.reset(parser.ParseFor(*M.CurrentItem->Matcher->FPattern, saved, source));
  } catch (const ERegexParser& e) {
    throw EMXMRegexParser(e, editIndex);
  }
  // A replacement without elements leaves its slot null, and HasReplacement as it was.
  if (!r->FFirst) return nullptr;
  M.HasReplacement = true;
  // One replacement that isn't literal keeps the whole part a regex search.
  AllLiteral = AllLiteral && r->IsLiteral();
  M.CurrentReplacer->Replacements[k] = std::move(r);
  return M.CurrentReplacer->Replacements[k].get();
}

// Parsed against the first item: its group references can get no value
// anyway, but their syntax is checked as in any replacement.
void TScandroftMatcher::TCompiler::CompileSingleRegexReplacement() {
  const WideString& text = M.ReplacementText[0];
  // Called for each enabled item, but once a replacement has been parsed the later calls do
  // nothing.
  if (text.empty() || M.SingleRegexReplacement) return;
  try {
    TScandroftRegexReplaceParser& parser = Context.ReplaceParser(M.Kind);
    TPatternGroup* saved = Context.RunState()->SavedGroups->Chain();
    const TRegexText source(text);
    M.SingleRegexReplacement.reset(
        M.Concurrent ? parser.Parse(Context.RegexParserMulti(M.Kind).ItemGroups(), saved, source)
                     : parser.ParseFor(*M.CurrentItem->Matcher->FPattern, saved, source));
  } catch (const ERegexParser& e) {
    throw EMXMRegexParser(e, M.ReplacementEditIndex[0]);
  }
}

// True for one lone element that inserts a group unchanged: literal text, a placeholder or a case
// change beside it rules it out. Null, as CompileReplacement returns for no elements, gives false.
bool TScandroftMatcher::TCompiler::IsSingleGroupReference(const TPatternReplacement* r) {
  return r && r->FFirst == r->FLast && r->FFirst->FGroup && r->FFirst->FLiteral.empty() &&
         !r->FFirst->FPlaceholder && r->FFirst->FCaseMode == rcNone;
}

void TScandroftMatcher::TCompiler::CompileRegexSingle() {
  M.Concurrent = false;
  AllLiteral = true;
  CompileRegex(TRegexText(M.SearchText), 0, M.SearchEditIndex);
  if (M.SingleReplacement) CompileSingleRegexReplacement();
  else
    for (int k = 0; k < M.ReplacementCount; ++k) {
      const WideString& text = M.ReplacementText[k];
      if (text.empty()) continue;
      const TPatternReplacement* r = CompileReplacement(k, TRegexText(text), M.ReplacementEditIndex[k]);
      // What a section part collects must be exactly one group; anything else is refused with the
      // whole replacement selected, at two bytes per character.
      if (M.Kind == pkSectionPart && !IsSingleGroupReference(r))
        throw ESearchTextException(steUnusableCollect, M.ReplacementEditIndex[k], 0, std::int32_t(text.size() * 2));
    }
  M.Labels = {u"1"};
  // Without operators in the pattern or references in the replacements, a plain search gives the
  // same result, so the part continues as one.
  if (AllLiteral) {
    M.SearchType = stLiteral;
    ConvertToLiteral();
  }
}

void TScandroftMatcher::TCompiler::CompileRegexList() {
  // False from the start for a concurrent list, whose items have no separate patterns to take
  // literal text from.
  AllLiteral = !M.Concurrent;
  std::int32_t j = 0;
  for (std::size_t i = 0; i < M.SearchList.size(); ++i) {
    if (!IsEnabled(i)) continue;
    // Here j is the item's index from 0; the label below uses the raised value, so the first
    // enabled item has index 0 and label "1".
    CompileRegex(TRegexText(M.SearchList[i]), j, M.SearchEditIndex);
    if (M.SingleReplacement) CompileSingleRegexReplacement();
    else
      for (int k = 0; k < M.ReplacementCount; ++k) {
        const WideString& text = ListEntry(M.ReplacementList[k], i);
        if (text.empty()) continue;
        const TPatternReplacement* r = CompileReplacement(k, TRegexText(text), M.ReplacementEditIndex[k]);
        if (M.Kind == pkSectionPart && !IsSingleGroupReference(r))
          throw ESearchTextException(steUnusableCollect, M.ReplacementEditIndex[k], 0, 0);
      }
    AddLabel(ListEntry(M.ItemLabels, i), std::size_t(++j));
  }
  FinishRegexList(stLiteralList);
}

void TScandroftMatcher::TCompiler::FinishRegexList(TSearchType literalType) {
  if (M.Concurrent) {
    TPattern* pattern = Context.RegexParserMulti(M.Kind).ExtractPattern();
    // Without a combined pattern Items stays empty.
    if (!pattern) return;
    auto item = std::make_unique<TMXMRegex>();
    item->Matcher = std::make_unique<TPatternMatcher>(pattern);
    item->Matcher->WatchStop(&M.FStopped);
    if (M.WholeSections) pattern->AnchorAtEnd();
    // The one entry in Items stands for the whole list; the replacements of its items are in
    // Replacers.
    M.CurrentItem = item.get();
    M.Items.push_back(std::move(item));
  } else if (AllLiteral) {
    // Reached when all items are literal; a single true regex leaves the list as it is. The caller
    // names the literal type that matches its own kind of list.
    M.SearchType = literalType;
    ConvertToLiteral();
  }
}

void TScandroftMatcher::TCompiler::ConvertToLiteral() {
  M.Ascii8Bit = true;
  for (auto& item : M.Items) {
    M.CurrentItem = item.get();
    // The pieces are passed empty instead of being parsed, so literal text that looks like a
    // placeholder stays text.
    AddSearch(item->Matcher->FPattern->GetLiteralText(), {});
    if (!M.SingleReplacement)
      for (int k = 0; k < M.ReplacementCount; ++k) {
        const TPatternReplacement* r = item->Replacements[k].get();
        // A null replacement becomes an empty string, which keeps the arrays in step with the
        // items.
        AddReplacement(k, r ? r->GetLiteralText() : WideString(), {});
      }
  }
  // Has to wait until all texts are added, because the last one can still clear Ascii8Bit.
  FinishAscii8Bit();
}

}  // namespace scandroft
