/*
 * Builds scheme files as text, loads schemes into real parsers, and turns the colouring into
 * strings and arrays that tests can compare. TSchemeText::Text writes its fields in an order that
 * depends on Version, and LoadScheme hands that text to a TCSCSParser by way of a temporary file.
 * WholeStyles and RunTable colour a text on a rig of their own, while RandomSchemeEdits changes
 * the rig it is given.
 */
#include "tests/editor_controls/support/scheme_text.h"

#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "tests/editor_controls/support/coloring_rig.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {

namespace {

// Collects one value per line and ends each line, the last included, with the chosen break. An
// empty string still gives a line, which keeps the fields after it in place.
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

// Writes the count, then the fields of each item. An item takes 9 lines in version 1 and 11 from
// version 2 on, where the two parameters come in before the target.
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

// Fields are known by their line alone, so the order here is the layout. Each list follows its own
// count, and some lines exist only from version 2 or 4 on. A value that holds a line break would
// push everything after it down and make a list longer than its count.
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

// Gives starts only, with the lock held while the runs are read: runs at 0 in style 1 and at 5 in
// style 2 give "0:1 5:2".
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

namespace scandroft::test {

const std::vector<TShippedScheme>& ShippedSchemes() {
  static const std::vector<TShippedScheme> kSchemes = {
      {"C++.vxcscs", "scheme_cpp", false},       {"Python.vxcscs", "scheme_python", false},
      {"XML.vxcscs", "scheme_xml", false},       {"HTML.vxcscs", "scheme_html", false},
      {"Shell.vxcscs", "scheme_shell", true},    {"INI.vxcscs", "scheme_ini", true},
      {"Markdown.vxcscs", "scheme_markdown", false},
  };
  return kSchemes;
}

std::unique_ptr<TCSCSParser> LoadShipped(const std::string& file) {
  auto parser = std::make_unique<TCSCSParser>();
  parser->LoadFromFile(std::string(SCANDROFT_SCHEME_DIR) + "/" + file);
  return parser;
}

// Each run reaches to the start of the next, the last one to size, and bytes before the first run
// stay 0. With size 6, runs at 0 in style 1 and at 4 in style 2 give 1 1 1 1 2 2. Cutting the end
// at size keeps the writes inside the array when runs go further.
std::vector<std::int32_t> ByteStyles(const TSyntaxData& data, std::int64_t size) {
  TSyntaxDataLock lock(data);
  std::vector<std::int32_t> styles(static_cast<std::size_t>(size), 0);
  const std::vector<TSyntaxRun>& runs = data.Runs;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const std::int64_t end = k + 1 < runs.size() ? std::min(runs[k + 1].Position, size) : size;
    for (std::int64_t p = runs[k].Position; p < end; ++p)
      styles[static_cast<std::size_t>(p)] = runs[k].Style;
  }
  return styles;
}

std::vector<std::int32_t> WholeStyles(TCSCSParser& parser, const std::string& text) {
  TColoringRig rig(parser, text);
  rig.ParseRange(0, rig.Size());
  return ByteStyles(rig.Syntax(), rig.Size());
}

// Lengths come from the distance to the next run: in a text of 10 bytes, runs at 0 and 3 give
// lines starting "0 3" and "3 7". The run's style is first mapped by the parser's PaletteEntry,
// whose result is the index into the names.
std::string RunTable(TCSCSParser& parser, const std::string& text) {
  TColoringRig rig(parser, text);
  rig.ParseRange(0, rig.Size());
  std::vector<std::string> names;
  TSyntaxColors::Create()->GetColorNames(names);
  std::string out;
  const std::vector<TSyntaxRun>& runs = rig.Syntax().Runs;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const std::int64_t end = k + 1 < runs.size() ? runs[k + 1].Position : rig.Size();
    // A run without length, such as one that starts at the end of the text, gets no line.
    if (end <= runs[k].Position) continue;
    out += std::to_string(runs[k].Position) + ' ' + std::to_string(end - runs[k].Position) + ' ' +
           names[static_cast<std::size_t>(parser.PaletteEntry(runs[k].Style))] + '\n';
  }
  return out;
}

// Every choice is drawn from the caller's generator, and the log tells which edits were made.
// About one step in three deletes when there is text; the others insert a piece of the sample or a
// mark.
std::string RandomSchemeEdits(TColoringRig& rig, const std::string& sample, std::mt19937& random,
                              int most) {
  static const char* const kMarks[] = {"\"", "'", "/*", "*/", "//", "#", "<!--", "-->", "<",
                                       ">", "\"\"\"", "'''", "```", "\n", "[", "]", "\\",
                                       "=", "$", "${", "\r\n", " "};
  // Gives 0 to n - 1, and 0 for an n of 0 or less, where the distribution would have no valid
  // range.
  auto below = [&](std::int64_t n) {
    return n <= 0 ? 0 : std::uniform_int_distribution<std::int64_t>(0, n - 1)(random);
  };
  std::string log;
  for (int e = below(most + 1); e > 0; --e) {
    if (rig.Size() > 0 && below(3) == 0) {
      const std::int64_t at = below(rig.Size());
      // Cut at the end of the text: with 10 bytes, at 8 and a drawn length of 5, only 2 are
      // deleted.
      const std::int64_t n = std::min<std::int64_t>(1 + below(12), rig.Size() - at);
      log += "del " + std::to_string(at) + "+" + std::to_string(n) + "; ";
      rig.Delete(at, n);
    } else {
      std::string piece;
      if (below(2) == 0 && !sample.empty())
        piece = sample.substr(static_cast<std::size_t>(below(static_cast<std::int64_t>(sample.size()))),
                              static_cast<std::size_t>(1 + below(30)));
      else
        piece = kMarks[below(sizeof kMarks / sizeof *kMarks)];
      const std::int64_t at = below(rig.Size() + 1);
      log += "ins " + std::to_string(at) + " '" + piece + "'; ";
      rig.Insert(at, piece);
    }
  }
  return log;
}

}  // namespace scandroft::test
