// Small colouring parsers for tests, over byte data (one byte, one
// character), with a lexer that also colours whole texts for comparison.
//
// Tokens: words (keywords "if", "for", "do", "end" apart), numbers, blanks,
// line breaks, any other byte alone; with blocks also /* comments */ and
// "strings", both of which may span lines, so colouring cannot restart at a
// line start.
//   - TWordParser colours words, numbers and blanks; it restarts at line
//     starts and negotiates its window with GetParseRange.
//   - TBlockParser adds comments and strings; it restarts where colouring
//     stopped or at the edit, walking back one run, and stops when its runs
//     meet valid old ones. It may run on a parser thread.
//   - THighlighter lays a highlight over every "ab" of its plug-in's
//     colouring (style + plug-in colour count).
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_parser_threaded.h"

namespace scandroft::test {

enum TToyStyle : std::int32_t {
  tsWord = 2,
  tsKeyword = 3,
  tsNumber = 4,
  tsBlank = 5,
  tsLineBreak = 6,
  tsOther = 7,
  tsComment = 8,
  tsString = 9,
  kToyStyleCount = 10,
};

// The style of every byte of text, lexed from its start.
std::vector<std::int32_t> ToyStyles(std::string_view text, bool blocks);
// The end of the token starting at index i of text, and its style.
std::size_t ToyToken(std::string_view text, std::size_t i, bool blocks, std::int32_t& style);

// A colour table of kToyStyleCount entries.
class TToyColors {
 public:
  TToyColors();
  int Count() const { return static_cast<int>(FColors.size()); }
  TSyntaxColor& At(int index);
  void Assign(const TSyntaxColors& colors);

 private:
  std::vector<TSyntaxColor> FColors;
};

class TWordParser final : public TSyntaxParser {
 public:
  TWordParser() { LineRestartable = true; }
  int GetSyntaxColorCount() const override { return kToyStyleCount; }
  TSyntaxColor& GetSyntaxColors(int index) override { return FColors.At(index); }
  std::string GetSyntaxColorNames(int index) const override;
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max) override;
  void AssignColors(const TSyntaxColors& colors) override { FColors.Assign(colors); }

  // Bytes the last Parse coloured.
  std::int64_t LastWindow = 0;

 private:
  TToyColors FColors;
};

class TBlockParser : public TSyntaxParserThreaded {
 public:
  TBlockParser() { SyncLimit = 0; }
  ~TBlockParser() override { StopThread(); }
  int GetSyntaxColorCount() const override { return kToyStyleCount; }
  TSyntaxColor& GetSyntaxColors(int index) override { return FColors.At(index); }
  std::string GetSyntaxColorNames(int index) const override;
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max) override;
  void AssignColors(const TSyntaxColors& colors) override { FColors.Assign(colors); }

  // Called (on the parsing thread) at every token start before it is
  // coloured; tests block, count or throw here.
  std::function<void(std::int64_t position)> OnToken;

 private:
  TToyColors FColors;
};

class THighlighter final : public TSyntaxParserPlugIn {
 public:
  // With restart, the window follows what the plug-in re-coloured from
  // where colouring stopped (for plug-ins that cannot restart at lines);
  // otherwise it is negotiated like a line-restartable parser's.
  explicit THighlighter(bool restart) : FRestart(restart) {}
  int GetSyntaxColorCount() const override;
  TSyntaxColor& GetSyntaxColors(int index) override;
  std::string GetSyntaxColorNames(int index) const override;
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max) override;
  void AssignColors(const TSyntaxColors&) override {}

  int PlugInChanges = 0;

 protected:
  void PlugInChanged() override;

 private:
  bool FRestart;
  std::vector<TSyntaxColor> FColors;
};

// Text of `pieces` random pieces of the toy syntax (words, keywords,
// numbers, blanks, line breaks, comment and string delimiters).
std::string RandomToyText(std::mt19937& random, int pieces);

// The styles a whole parse gives, with "ab" highlighted by offset.
std::vector<std::int32_t> HighlightedStyles(std::string_view text, bool blocks,
                                            std::int32_t offset);

}  // namespace scandroft::test
