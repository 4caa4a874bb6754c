// The delimited forms: every item of the part in one text, entries split by
// the search delimiter, an optional label before the prefix delimiter and
// the replacements after replacement delimiters.
#include "engine/matching/matcher_compiler_internal.h"
#include "engine/placeholders/search_errors.h"
#include "pattern/syntax/regex_text.h"

namespace scandroft {

namespace {

// One entry's ranges in the text (indexes into it).
struct TEntry {
  // Both stay at the entry's start when no prefix delimiter is found, so the label slice is then
  // empty.
  std::size_t LabelStart = 0, LabelEnd = 0;  // empty: no label
  // SearchEnd equals End without replacements, otherwise it is where the first replacement
  // delimiter starts. End leaves out the search delimiter.
  std::size_t ItemStart = 0, SearchEnd = 0, End = 0;
  std::array<std::pair<std::size_t, std::size_t>, 3> Replacements{};
};

// S: WideString for plain and regex lists, AnsiString (bytes) for hex.
template <class S>
class TDelimitedText {
 public:
  // The text is held by reference and must outlive this object; the delimiters are converted once
  // to the text's own character type.
  TDelimitedText(const S& text, const TScandroftMatcher& m, bool hex)
      : Text(text), FHex(hex), FEditIndex(m.SearchEditIndex) {
    FSearchDelimiter = Convert(m.SearchDelimiter);
    // An empty delimiter would be found at pos itself and make every entry empty, so CR LF stands
    // in for it.
    if (FSearchDelimiter.empty()) FSearchDelimiter = Convert("\r\n");
    FPrefix = Convert(m.PrefixDelimiter);
    FReplaceDelimiter = Convert(m.ReplaceDelimiter);
  }

  // Reads the entry at pos; false at the end of the text.
  bool Next(std::size_t& pos, int replacements, TEntry& e) const {
    // A delimiter that closes the text leaves pos at its size, so "a" CR LF "b" CR LF gives two
    // entries and no empty third.
    if (pos >= Text.size()) return false;
    const std::size_t d = Text.find(FSearchDelimiter, pos);
    e = TEntry();
    e.End = d == S::npos ? Text.size() : d;
    e.ItemStart = e.LabelStart = e.LabelEnd = pos;
    pos = d == S::npos ? Text.size() : d + FSearchDelimiter.size();
    // Only the first prefix delimiter splits: with "=", the entry "n=a=b" has the label "n" and
    // the item "a=b".
    if (!FPrefix.empty() && e.End > e.ItemStart)
      if (const std::size_t p = Find(FPrefix, e.ItemStart, e.End); p != S::npos) {
        e.LabelEnd = p;
        e.ItemStart = p + FPrefix.size();
      }
    // Reached by a blank entry between two delimiters as well as by a label with nothing after it.
    if (e.ItemStart >= e.End) Fail(steEmptyItem, e.ItemStart, e.End);
    e.SearchEnd = e.End;
    if (replacements == 0) return true;
    std::size_t d1 = FReplaceDelimiter.empty() ? S::npos : Find(FReplaceDelimiter, e.ItemStart, e.End);
    if (d1 == S::npos) Fail(steNoReplaceDelimiter, e.ItemStart, e.End);
    if (d1 == e.ItemStart) Fail(steEmptyItem, e.ItemStart, e.ItemStart);
    e.SearchEnd = d1;
    std::size_t r = d1 + FReplaceDelimiter.size();
    for (int k = 0; k < replacements; ++k) {
      // The last replacement takes the rest of the entry, further delimiters included. With "|"
      // and two replacements, "a|b|c|d" gives the search text "a" and the ranges {2, 3} and {4,
      // 7}, that is "b" and "c|d".
      if (k + 1 == replacements) {
        e.Replacements[k] = {r, e.End};
        break;
      }
      const std::size_t d2 = Find(FReplaceDelimiter, r, e.End);
      if (d2 == S::npos) Fail(steReplacementCount, e.ItemStart, e.End);
      e.Replacements[k] = {r, d2};
      r = d2 + FReplaceDelimiter.size();
    }
    return true;
  }

  // Byte offset of an index: two per character, or counted from 1 in bytes.
  std::int32_t Pos(std::size_t i) const { return std::int32_t(FHex ? i + 1 : i * 2); }
  S Slice(std::size_t from, std::size_t to) const { return Text.substr(from, to - from); }
  [[noreturn]] void Fail(TSearchTextError kind, std::size_t from, std::size_t to) const {
    throw ESearchTextException(kind, FEditIndex, Pos(from), Pos(to));
  }

  const S& Text;

 private:
  // The search may run past the entry, so a hit counts only if it ends within it; later hits would
  // end further on still.
  std::size_t Find(const S& what, std::size_t from, std::size_t end) const {
    const std::size_t p = Text.find(what, from);
    return p != S::npos && p + what.size() <= end ? p : S::npos;
  }
  S Convert(const AnsiString& utf8) const {
    if constexpr (std::is_same_v<S, WideString>) return Utf8ToWide(utf8);
    else return utf8;
  }

  bool FHex;
  std::uint8_t FEditIndex;
  S FSearchDelimiter, FPrefix, FReplaceDelimiter;
};

// A placeholder refused in an item: its range moved into the whole text.
template <class Fn>
auto ShiftedErrors(std::int64_t offset, Fn&& fn) {
  // Only parser errors are moved; other exceptions pass unchanged. With an offset of 10, an error
  // at 4 is reported at 14.
  try {
    return fn();
  } catch (const ERegexParser& e) {
    throw ERegexParser(e.Message(), e.HelpTopic, std::int32_t(e.ErrorStart + offset),
                       std::int32_t(e.ErrorEnd + offset));
  }
}

}  // namespace

template <class S>
void TScandroftMatcher::TCompiler::CompilePlainDelimited(const S& text, bool hex) {
  // With a single replacement the entries hold no replacement texts, and each whole entry after
  // its label is search text.
  const int replacements = M.SingleReplacement ? 0 : M.ReplacementCount;
  M.Ascii8Bit = !hex;
  TDelimitedText<S> t(text, M, hex);
  std::size_t number = 0, pos = 0;
  TEntry e;
  while (t.Next(pos, replacements, e)) {
    const S search = t.Slice(e.ItemStart, e.SearchEnd);
    for (int k = 0; k < replacements; ++k) {
      const auto [from, to] = e.Replacements[k];
      const S r = t.Slice(from, to);
      // A section part accepts a collect text only if it is empty or the same as the search text.
      if (M.Kind == pkSectionPart && !r.empty() && r != search) t.Fail(steUnusableCollect, from, to);
      AddReplacement(k, r, ShiftedErrors(std::int64_t(from) * 2, [&] { return PiecesOf(r, true); }));
    }
    AddSearch(search, ShiftedErrors(std::int64_t(e.ItemStart) * 2, [&] { return PiecesOf(search, false); }));
    const S label = t.Slice(e.LabelStart, e.LabelEnd);
    if constexpr (std::is_same_v<S, WideString>) AddLabel(WideToUtf8(label), ++number);
    else AddLabel(label, ++number);
  }
  FinishAscii8Bit();
}

void TScandroftMatcher::TCompiler::CompileDelimited() {
  if (M.SearchType == stHexDelimited) return CompilePlainDelimited(M.SearchData, true);
  if (M.SearchType == stLiteralDelimited) return CompilePlainDelimited(M.SearchText, false);
  // Regexes: positions of errors count in the whole search text.
  const int replacements = M.SingleReplacement ? 0 : M.ReplacementCount;
  TDelimitedText<WideString> t(M.SearchText, M, false);
  std::size_t number = 0, pos = 0;
  TEntry e;
  // A concurrent list is never taken as all literal, so it keeps its combined pattern.
  AllLiteral = !M.Concurrent;
  auto source = [&](std::size_t from, std::size_t to) {
    return TRegexText(WideStringView(M.SearchText).substr(from, to - from), t.Pos(from));
  };
  while (t.Next(pos, replacements, e)) {
    // number is still the zero-based item index here; AddLabel below raises it, so labels count
    // from 1.
    CompileRegex(source(e.ItemStart, e.SearchEnd), std::int32_t(number), M.SearchEditIndex);
    for (int k = 0; k < replacements; ++k) {
      const auto [from, to] = e.Replacements[k];
      // An empty replacement is not compiled, and so is not held to the group reference rule below
      // either.
      if (from == to) continue;
      const TPatternReplacement* r = CompileReplacement(k, source(from, to), M.SearchEditIndex);
      if (M.Kind == pkSectionPart && !IsSingleGroupReference(r)) t.Fail(steUnusableCollect, from, to);
    }
    AddLabel(WideToUtf8(t.Slice(e.LabelStart, e.LabelEnd)), ++number);
  }
  FinishRegexList(stLiteralDelimited);
}

}  // namespace scandroft
