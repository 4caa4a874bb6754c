// The colouring parsers of the search and replacement boxes: a literal
// search text with its placeholders, a replacement text, and a regular
// expression (a click selects the token under the mouse; brackets find
// their partners). The delimited lists are in list_parsers.h.
//
// The parsers share one index space of run styles, which is also the
// entry order of the regex colour sets (regex_colors.h): 0 literal text,
// 2 regex token or placeholder, 3 syntax error, 4 comment, 5 character
// class, 6 token inside a class, 7 to 11 group nesting levels, 12 list
// delimiter. An index a parser does not answer gives ColorPlain.
//
// Faults in the text never raise: they are runs of the error colour. Main
// thread only: the front-ends are shared.
#pragma once

#include <cstdint>
#include <memory>

#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_parser.h"
#include "ui/colors/regex_colors.h"
#include "ui/regex/regex_frontend.h"
#include "ui/regex/regex_tokens.h"

namespace scandroft {

// The colouring state of a regex or replacement box: the runs and the
// token tree of the last parse.
class TSyntaxDataRegex : public TSyntaxData {
 public:
  std::unique_ptr<TSyntaxRegex> Tree;
  // The parser read the text since BeginParse.
  bool Walked = false;
  // The runs, no tree: the copy's first parse reads the text afresh.
  std::unique_ptr<TSyntaxData> CreateCopy() const override;
  // Frees the tree too.
  void Clear() override;
  // An edit the parser did not read makes the tree stale: it goes.
  void EndParse(std::int64_t start, std::int64_t stop) override;
};

class TSyntaxParserPlaceholders : public TSyntaxParser {
 public:
  TSyntaxParserPlaceholders();

  TSyntaxColor ColorPlain;
  TSyntaxColor ColorSpecial;
  // Which "%name%" texts are placeholders; unset: none.
  TSyntaxRegexPlaceholderEvent OnCheckPlaceholder;

  int GetSyntaxColorCount() const override { return 3; }
  TSyntaxColor& GetSyntaxColors(int index) override;
  std::string GetSyntaxColorNames(int index) const override;
  // Colours from where the edit (or the request) needs it to the end.
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max) override;
  // On a placeholder: selects it whole, the caret at its end.
  bool ClickAt(TVXLinearEditor& editor, std::int64_t position) override;
  void ResetColors() override;
  void AssignColors(const TSyntaxColors& colors) override;

  // Runs for [a, b): plain text (0) and accepted placeholders (2).
  void ColorPlaceholders(std::int64_t a, std::int64_t b);

 protected:
  // A run in rising order; one at the position of the last replaces it.
  void AddRun(std::int32_t style, std::int64_t position);
  // Selects [start, end) with the caret at end.
  static void SelectRange(TVXLinearEditor& editor, std::int64_t start, std::int64_t end);
  // Selects the run at position when its style is style.
  bool SelectRunAt(TVXLinearEditor& editor, std::int64_t position, std::int32_t style) const;
};

class TSyntaxParserRegexReplace : public TSyntaxParserPlaceholders {
 public:
  TSyntaxParserRegexReplace();

  TSyntaxColor ColorError;

  int GetSyntaxColorCount() const override { return 4; }
  TSyntaxColor& GetSyntaxColors(int index) override;
  std::string GetSyntaxColorNames(int index) const override;
  // Reads and colours the whole text.
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max) override;
  // Selects the token under position.
  bool ClickAt(TVXLinearEditor& editor, std::int64_t position) override;
  std::unique_ptr<TSyntaxData> CreateSyntaxData() override;
  void ResetColors() override;
  void AssignColors(const TSyntaxColors& colors) override;

  // One run per token of a replacement chain.
  void ColorReplaceTokens(const TSyntaxRegexToken* first);

 protected:
  // Selects the token of tree at position; false when there is none.
  static bool SelectToken(TVXLinearEditor& editor, const TSyntaxRegex* tree,
                          std::int64_t position);
  // A whole-text parse begins: the window is the text, the state a new
  // empty tree.
  TSyntaxRegex& NewTree(std::int64_t& start, std::int64_t& stop, std::int64_t min,
                        std::int64_t max);
  // The front-end carries this parser's placeholder check for the call.
  template <class TFrontEnd>
  void TokenizeWith(TFrontEnd& frontEnd, TSyntaxRegex& tree, std::int64_t from, std::int64_t to);
};

class TSyntaxParserRegex : public TSyntaxParserRegexReplace {
 public:
  TSyntaxParserRegex();

  TSyntaxColor ColorCharClass;
  TSyntaxColor ColorCharClassSpecial;
  TSyntaxColor ColorComment;
  // ColorNest1 to ColorNest5: group nesting levels 1 to 5 (and 6 to 10 ...).
  TSyntaxColor ColorNest[5];

  int GetSyntaxColorCount() const override { return 12; }
  TSyntaxColor& GetSyntaxColors(int index) override;
  std::string GetSyntaxColorNames(int index) const override;
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max) override;
  // The bracketing token part ("(", "(?:", ")+", "[^", "]" ...) at start and
  // its partner.
  void FindBracketMatch(std::int64_t& start, std::int64_t& stop, std::int64_t& matchStart,
                        std::int64_t& matchStop) override;
  void ResetColors() override;
  void AssignColors(const TSyntaxColors& colors) override;

  // Runs for a tree in document order, a second one for each closing part.
  void ColorRegexTokens(const TSyntaxRegexToken* first);

 protected:
  // FindBracketMatch over one tree.
  static void FindBracketIn(const TSyntaxRegex* tree, std::int64_t& start, std::int64_t& stop,
                            std::int64_t& matchStart, std::int64_t& matchStop);
};

// The style of a regex token's opening (its only run unless it closes).
std::int32_t RegexTokenStyle(const TSyntaxRegexToken& token);

}  // namespace scandroft
