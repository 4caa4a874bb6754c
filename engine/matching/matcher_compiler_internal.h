// Compile's helpers, shared by the single, list and delimited forms.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/matching/compile_context.h"
#include "engine/matching/scandroft_matcher.h"
#include "foundations/unicode/string_tools.h"
#include "pattern/engine/replacement.h"

namespace scandroft {

class TRegexText;

class TScandroftMatcher::TCompiler {
 public:
  TCompiler(TScandroftMatcher& m, TScandroftCompileContext& context) : M(m), Context(context) {}

  void Run();

  // ---- one item's texts
  WideString SearchCase(const WideString& text) const;  // lower unless case-sensitive
  AnsiString SearchCaseAnsi(const AnsiString& bytes) const;  // upper (ASCII) unless case-sensitive
  // Plain texts are WideString, hex texts AnsiString.
  TPlaceholderPieces PiecesOf(const WideString& text, bool isReplacement);
  TPlaceholderPieces PiecesOf(const AnsiString& bytes, bool isReplacement);
  void AddSearch(const WideString& text, TPlaceholderPieces pieces);
  void AddSearch(const AnsiString& bytes, TPlaceholderPieces pieces);
  void AddReplacement(int k, const WideString& text, TPlaceholderPieces pieces);
  void AddReplacement(int k, const AnsiString& bytes, TPlaceholderPieces pieces);
  void AddLabel(const AnsiString& label, std::size_t number);
  // A plain or hex item with its replacements (replacementOf(k) gives text
  // k); a section collect text must equal the item (faults of a single
  // text name its length, of a list item nothing).
  template <class S, class F>
  void AddItem(const S& search, F&& replacementOf, bool single);
  // The 8-bit copies of SearchTexts when every item allows them.
  void FinishAscii8Bit();

  // ---- regexes
  // Parses a regex (or, concurrent, adds it to the combined pattern as item
  // j); editIndex names the box for errors.
  void CompileRegex(const TRegexText& source, std::int32_t j, std::uint8_t editIndex);
  // Replacement k of the current replacer; nil for no tokens.
  TPatternReplacement* CompileReplacement(int k, const TRegexText& source, std::uint8_t editIndex);
  // After the items of a regex list: the combined pattern, or a conversion
  // to plain text when everything is literal.
  void FinishRegexList(TSearchType literalType);
  void ConvertToLiteral();

  // A regex collect text that is not one group reference.
  static bool IsSingleGroupReference(const TPatternReplacement* r);

  // The delimited forms (matcher_delimited.cpp).
  void CompileDelimited();

  TScandroftMatcher& M;
  TScandroftCompileContext& Context;
  bool AllLiteral = false;
  std::size_t RegexLength = 0;  // of the regexes compiled so far

 private:
  template <class S>
  void CompileSingle(const S& search, const std::array<S, 3>& replacements);
  template <class S>
  void CompileList(const std::vector<S>& items, const std::array<std::vector<S>, 3>& replacements);
  void CompileRegexSingle();
  void CompileSingleRegexReplacement();
  void CompileRegexList();
  template <class S>
  void CompilePlainDelimited(const S& text, bool hex);
  void RefuseLongSearchTexts() const;
  bool IsEnabled(std::size_t i) const { return i >= M.Enabled.size() || M.Enabled[i]; }
  template <class S>
  static const S& ListEntry(const std::vector<S>& list, std::size_t i) {
    static const S empty;
    return i < list.size() ? list[i] : empty;
  }
};

AnsiString UpperAscii(AnsiString bytes);

}  // namespace scandroft
