// Writes scheme files line by line for tests: a header, colour lists,
// bracket pairs and sub-syntaxes in the layout of each version.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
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

namespace scandroft::test {

class TColoringRig;

struct TShippedScheme {
  const char* File;
  const char* Golden;  // golden run table of its example
  bool LineRestartable;
};
const std::vector<TShippedScheme>& ShippedSchemes();
// A shipped scheme, loaded from the source tree.
std::unique_ptr<TCSCSParser> LoadShipped(const std::string& file);
// "offset length style-name" of every run of the text coloured whole.
std::string RunTable(TCSCSParser& parser, const std::string& text);
// The colour index of every byte, from the runs.
std::vector<std::int32_t> ByteStyles(const TSyntaxData& data, std::int64_t size);
// ByteStyles of the text coloured whole with a fresh state.
std::vector<std::int32_t> WholeStyles(TCSCSParser& parser, const std::string& text);
// Up to `most` random edits (pieces of the sample, quote and comment marks,
// removals) recorded in the rig; a log of them.
std::string RandomSchemeEdits(TColoringRig& rig, const std::string& sample, std::mt19937& random,
                              int most);

}  // namespace scandroft::test
