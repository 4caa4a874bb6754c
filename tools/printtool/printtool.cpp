// printtool: prints a file to PDF through the editor's printer.
//
//   printtool FILE OUT.pdf [--scheme S] [--hex] [--header T] [--footer T]
//             [--margins L,T,R,B] [--font NAME SIZE] [--wrap N|-1]
//
// The file is read in the encoding its byte order mark names (UTF-8
// without one) and printed as text (coloured by scheme S: a ".vxcscs"
// file, or the name of a shipped scheme such as "C++"), wrapped at column N
// or at the text width (-1) with --wrap, or as hexadecimal rows with --hex. Header and footer texts are centred, under
// and over a separator line; "%P" and "%N" give the page and the page
// count. Margins are inches; the font defaults to "Courier New" 10. The
// sheet is A4. Prints "pages N" and "starts L1 L2 ..." (the first display
// line of each page, from 0). Exit status: 0 printed, 1 the print failed,
// 2 bad arguments or a file or scheme that does not load.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QPageSize>
#include <QPrinter>

#include "editor_controls/control/control_models.h"
#include "editor_controls/hex/editor_hex.h"
#include "editor_controls/hex/editor_hex_syntax.h"
#include "editor_controls/print/editor_printer.h"
#include "editor_controls/print/qt/qt_print_device.h"
#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "foundations/editdata/editor_file.h"
#include "foundations/foundations.h"
#include "platform/exceptions.h"

namespace scandroft {
namespace {

struct TOptions {
  std::string File, Out, Scheme, Header, Footer;
  bool Hex = false;
  float Margins[4] = {1, 1, 1, 1};
  std::string FontName = "Courier New";
  int FontSize = 10;
  int Wrap = 0;
};

int Usage() {
  std::fprintf(stderr,
               "usage: printtool FILE OUT.pdf [--scheme S] [--hex] [--header T] [--footer T]\n"
               "                 [--margins L,T,R,B] [--font NAME SIZE] [--wrap N|-1]\n");
  return 2;
}

bool ParseMargins(const std::string& text, float (&margins)[4]) {
  const char* p = text.c_str();
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    const double value = std::strtod(p, &end);
    if (end == p || value < 0 || value > 20) return false;
    margins[i] = static_cast<float>(value);
    p = end;
    if (i < 3 && *p++ != ',') return false;
  }
  return *p == '\0';
}

bool ParseArgs(int argc, char** argv, TOptions& o) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool more = i + 1 < argc;
    if (arg == "--hex") {
      o.Hex = true;
    } else if (arg == "--scheme" && more) {
      o.Scheme = argv[++i];
    } else if (arg == "--header" && more) {
      o.Header = argv[++i];
    } else if (arg == "--footer" && more) {
      o.Footer = argv[++i];
    } else if (arg == "--margins" && more) {
      if (!ParseMargins(argv[++i], o.Margins)) return false;
    } else if (arg == "--font" && i + 2 < argc) {
      o.FontName = argv[++i];
      o.FontSize = std::atoi(argv[++i]);
      if (o.FontName.empty() || o.FontSize < 1 || o.FontSize > 999) return false;
    } else if (arg == "--wrap" && more) {
      char* end = nullptr;
      const long wrap = std::strtol(argv[++i], &end, 10);
      if (*end || wrap < -1 || wrap > 100000) return false;
      o.Wrap = static_cast<int>(wrap);
    } else if (arg.starts_with("--")) {
      return false;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return false;
  o.File = files[0];
  o.Out = files[1];
  return true;
}

std::unique_ptr<TCSCSParser> LoadScheme(const std::string& scheme) {
  std::string path = scheme;
  if (!std::filesystem::exists(path))
    path = std::string(SCANDROFT_SCHEME_DIR) + "/" + scheme + ".vxcscs";
  auto parser = std::make_unique<TCSCSParser>();
  parser->LoadFromFile(path);
  parser->AssignColors(*TSyntaxColors::Create());
  return parser;
}

// The model that prints the data, its view the printer.
std::unique_ptr<TVXLinearEditor> MakeModel(const TOptions& o, TVXEditorPrinter& printer,
                                           TSyntaxParser* parser) {
  if (o.Hex && parser) {
    auto hex = std::make_unique<TVXEditorHexSyntax>(&printer);
    hex->SetSyntaxParser(parser);
    return hex;
  }
  if (o.Hex) return std::make_unique<TVXEditorHex>(&printer);
  auto text = std::make_unique<TVXControlSyntax>(&printer);
  if (parser) text->SetSyntaxParser(parser);
  text->SetWordWrap(o.Wrap, 0);
  return text;
}

int Print(const TOptions& o) {
  std::unique_ptr<TCSCSParser> parser;
  auto data = std::make_unique<TVXEditorFile>();
  try {
    if (!o.Scheme.empty()) parser = LoadScheme(o.Scheme);
    data->LoadFromFile(o.File, {}, dfUTF8);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "printtool: %s\n", e.what());
    return 2;
  }
  TQtPrintDevice device;
  device.SetOutputFile(QString::fromStdString(o.Out));
  device.Printer().setPageSize(QPageSize(QPageSize::A4));
  device.PrinterChanged();
  TVXEditorPrinter printer(device);
  printer.UpdatePrinterMetrics();
  printer.SetFont(TFontSpec{o.FontName, o.FontSize, 0, clBlack});
  printer.SetMargins(o.Margins[0], o.Margins[1], o.Margins[2], o.Margins[3]);
  printer.HeaderCenter = Utf8ToWide(o.Header);
  printer.FooterCenter = Utf8ToWide(o.Footer);
  printer.SeparatorLines = !o.Header.empty() || !o.Footer.empty();
  printer.Title = Utf8ToWide(std::filesystem::path(o.File).filename().string());
  std::unique_ptr<TVXLinearEditor> model = MakeModel(o, printer, parser.get());
  model->SetData(data.get());
  int status = 0;
  try {
    printer.SetEditor(model.get());
    printer.PrintPages(1, printer.PageCount());
    std::printf("pages %d\nstarts", printer.PageCount());
    const std::vector<int>& starts = printer.PageStarts();
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) std::printf(" %d", starts[i]);
    std::printf("\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "printtool: %s\n", e.what());
    status = 1;
  }
  printer.SetEditor(nullptr);
  model->SetData(nullptr);
  return status;
}

}  // namespace
}  // namespace scandroft

int main(int argc, char** argv) {
  using namespace scandroft;
  // Fonts and the printer need the application object; no window opens,
  // so without a display the offscreen platform serves.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  InitFoundations();
  TOptions options;
  if (!ParseArgs(argc, argv, options)) return Usage();
  return Print(options);
}
