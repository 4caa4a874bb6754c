#include "tests/editor_controls/support/scheme_text.h"

#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/syntax_data.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {

namespace {

class TLines {
 public:
  explicit TLines(std::string lineBreak) : FBreak(std::move(lineBreak)) {}
  TLines& operator<<(const std::string& line) {
    FText += line + FBreak;
    return *this;
  }
  TLines& operator<<(int value) { return *this << std::to_string(value); }
  TLines& Flag(bool value) { return *this << std::string(value ? "T" : "F"); }
  const std::string& Text() const { return FText; }

 private:
  std::string FBreak;
  std::string FText;
};

void WriteItems(TLines& out, int version, const std::vector<TSchemeItem>& items) {
  out << static_cast<int>(items.size());
  for (const TSchemeItem& item : items) {
    out << item.Name << "" << item.Regex;
    out.Flag(item.CaseInsensitive).Flag(item.DotAll);
    out << item.Style << item.Action;
    if (version >= 2) out << item.Param1 << item.Param2;
    out << item.Target;
    out.Flag(false);
  }
}

}  // namespace

std::string TSchemeText::Text() const {
  TLines out(LineBreak);
  out << "VXCSCS" << Version << Name << Extensions << "Author" << "" << "";
  if (Version >= 2) out << "";
  out.Flag(true);
  out << "//";
  if (Version >= 4) out << "";
  out << static_cast<int>(Comments.size());
  for (const std::string& line : Comments) out << line;
  if (Version >= 4) {
    out << static_cast<int>(Example.size());
    for (const std::string& line : Example) out << line;
  }
  out << MainStyle;
  out.Flag(true);
  WriteItems(out, Version, Items);
  out << static_cast<int>(Brackets.size());
  for (const TSchemeBracket& b : Brackets) {
    out << b.Open << b.Close;
    out.Flag(b.Nestable);
    if (Version >= 4) out << b.Mode;
  }
  out << static_cast<int>(Subs.size());
  for (const TSchemeSub& sub : Subs) {
    out << "sub" << sub.Kind << sub.Style;
    out.Flag(false);
    WriteItems(out, Version, sub.Items);
  }
  return out.Text();
}

}  // namespace scandroft::test

namespace scandroft::test {

std::unique_ptr<TCSCSParser> LoadSchemeBytes(const std::string& bytes) {
  TTempDir dir;
  auto parser = std::make_unique<TCSCSParser>();
  parser->LoadFromFile(dir.Write("test.vxcscs", bytes));
  return parser;
}

std::unique_ptr<TCSCSParser> LoadScheme(const TSchemeText& scheme) {
  return LoadSchemeBytes(scheme.Text());
}

std::string RunList(const TSyntaxData& data) {
  TSyntaxDataLock lock(data);
  std::string out;
  for (const TSyntaxRun& run : data.Runs) {
    if (!out.empty()) out += ' ';
    out += std::to_string(run.Position) + ':' + std::to_string(run.Style);
  }
  return out;
}

}  // namespace scandroft::test
