// Writes scheme files line by line for tests: a header, colour lists,
// bracket pairs and sub-syntaxes in the layout of each version.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scandroft::test {

struct TSchemeItem {
  TSchemeItem(std::string regex, int style = 0, int target = 0, bool caseInsensitive = false,
              bool dotAll = false, int action = 0, std::string param1 = {},
              std::string param2 = {})
      : Regex(std::move(regex)),
        Style(style),
        Target(target),
        CaseInsensitive(caseInsensitive),
        DotAll(dotAll),
        Action(action),
        Param1(std::move(param1)),
        Param2(std::move(param2)) {}
  std::string Regex;
  int Style = 0;
  int Target = 0;
  bool CaseInsensitive = false;
  bool DotAll = false;
  int Action = 0;
  std::string Param1, Param2;
  std::string Name = "item";
};

struct TSchemeBracket {
  TSchemeBracket(std::string open, std::string close, bool nestable = true, int mode = 0)
      : Open(std::move(open)), Close(std::move(close)), Nestable(nestable), Mode(mode) {}
  std::string Open, Close;
  bool Nestable = true;
  int Mode = 0;
};

struct TSchemeSub {
  int Kind = 1;
  int Style = 0;
  std::vector<TSchemeItem> Items;
};

struct TSchemeText {
  int Version = 4;
  std::string Name = "Test", Extensions = "*.t";
  int MainStyle = 0;
  std::vector<std::string> Comments, Example;
  std::vector<TSchemeItem> Items;
  std::vector<TSchemeBracket> Brackets;
  std::vector<TSchemeSub> Subs;
  std::string LineBreak = "\n";

  std::string Text() const;
};

}  // namespace scandroft::test

namespace scandroft {
class TCSCSParser;
class TSyntaxData;
}  // namespace scandroft

namespace scandroft::test {

// A parser loaded from the scheme's text (through a temporary file).
std::unique_ptr<TCSCSParser> LoadScheme(const TSchemeText& scheme);
std::unique_ptr<TCSCSParser> LoadSchemeBytes(const std::string& bytes);
// "position:style" of every run, separated by blanks.
std::string RunList(const TSyntaxData& data);

}  // namespace scandroft::test
