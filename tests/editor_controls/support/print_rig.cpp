/*
 * Prints plain, coloured, hexadecimal or folded models through a recording device and reports the
 * pages as strings. Each loader drops the old model and data, builds a new model with the printer
 * as its view, gives it its data, and only then attaches it to the printer. Page numbers arrive
 * through OnPrintPage while Print runs, and the preview logs the calls made to it in order.
 */
#include "tests/editor_controls/support/print_rig.h"

#include "editor_controls/hex/editor_hex.h"
#include "editor_controls/hex/editor_hex_syntax.h"
#include "foundations/editdata/buffered_data.h"
#include "platform/format.h"
#include "tests/editor_controls/support/fold_rig.h"
#include "tests/editor_controls/support/syntax_rig.h"

namespace scandroft::test {

void TRecordingPreview::Invalidate() {
  ++Invalidations;
  // Repeats in a row share one log entry while the counter takes them all: three in a row add 3 to
  // Invalidations and one line to Log.
  if (Log.empty() || Log.back() != "invalidate") Log.push_back("invalidate");
}

void TRecordingPreview::SetPreviewSize(TSize size) {
  Log.push_back(Format("size %dx%d", {size.Width, size.Height}));
}

void TRecordingPreview::SetCursor(TPreviewCursor cursor) {
  const char* name = cursor == TPreviewCursor::SizeWE   ? "we"
                     : cursor == TPreviewCursor::SizeNS ? "ns"
                                                        : "default";
  Log.push_back(std::string("cursor ") + name);
}

void TRecordingPreview::ShowHint(const WideString& text, TPoint at) {
  // Hint holds the text now showing, and HideHint empties it, so a test can check it without
  // searching Log.
  Hint = WideToUtf8(text);
  Log.push_back(Format("hint %d,%d %s", {at.X, at.Y, Hint}));
}

void TRecordingPreview::HideHint() {
  Hint.clear();
  Log.push_back("hide hint");
}

WideString NumberedLines(int count) {
  WideString text;
  for (int i = 1; i <= count; ++i) {
    text += Utf8ToWide("L" + std::to_string(i));
    // No newline follows the last line, so a count of 3 gives "L1\nL2\nL3" without an empty fourth
    // line.
    if (i < count) text += u'\n';
  }
  return text;
}

TPrintRig::TPrintRig() {
  Printer = std::make_unique<TVXEditorPrinter>(Device, &Preview, &Cache);
  Printer->OnPrintPage = [this](TVXEditorBaseView&) { PrintedPages.push_back(Printer->Page()); };
}

TPrintRig::~TPrintRig() { Drop(); }

// The model goes before its data.
void TPrintRig::Drop() {
  // The printer has just a plain pointer to the model, so it lets go before the model is freed.
  Printer->SetEditor(nullptr);
  Model.reset();
  Data.reset();
}

void TPrintRig::Attach(std::unique_ptr<TVXViewableEditor> model) {
  Model = std::move(model);
  Printer->SetEditor(Model.get());
}

void TPrintRig::LoadLines(int count) { LoadText(NumberedLines(count)); }

void TPrintRig::LoadText(WideStringView text) {
  Drop();
  auto model = std::make_unique<TTestEditorText>(Printer.get());
  Data = TVXEditorDataBuffered::CreateFromText(text, dfUTF16LE);
  model->SetData(Data.get());
  Attach(std::move(model));
}

void TPrintRig::LoadSyntax(const std::string& text, TSyntaxParser& parser) {
  Drop();
  auto model = std::make_unique<TTestEditorSyntax>(Printer.get());
  Data = TVXEditorDataBuffered::CreateFromBytes(text, dfBytes);
  model->SetData(Data.get());
  // The parser stays the caller's and has to live until the next load or the end of the rig.
  model->SetSyntaxParser(&parser);
  Attach(std::move(model));
}

void TPrintRig::LoadHex(const std::string& bytes) {
  Drop();
  auto model = std::make_unique<TVXEditorHex>(Printer.get());
  Data = TVXEditorDataBuffered::CreateFromBytes(bytes, dfBytes);
  model->SetData(Data.get());
  Attach(std::move(model));
}

void TPrintRig::LoadHexSyntax(const std::string& bytes, TSyntaxParser& parser) {
  Drop();
  auto model = std::make_unique<TVXEditorHexSyntax>(Printer.get());
  Data = TVXEditorDataBuffered::CreateFromBytes(bytes, dfBytes);
  model->SetData(Data.get());
  model->SetSyntaxParser(&parser);
  Attach(std::move(model));
}

void TPrintRig::LoadFolded(int count, int first, int last) {
  Drop();
  auto model = std::make_unique<TTestEditorIDE>(Printer.get());
  Data = TVXEditorDataBuffered::CreateFromText(NumberedLines(count), dfUTF16LE);
  model->SetData(Data.get());
  // Turns line numbers counted from 1 into paragraphs counted from 0, with the fold starting on
  // the line before first. LoadFolded(20, 5, 9) passes 3 and 8, which are L4 and L9. So first must
  // be at least 2.
  model->ApplyFoldRanges({first - 2}, {last - 1}, true);
  Attach(std::move(model));
}

std::string TPrintRig::Print(int from, int to) {
  // Cleared so that the result names this run's pages alone, such as "2 3 4".
  PrintedPages.clear();
  Printer->PrintPages(from, to);
  std::string pages;
  for (int page : PrintedPages) pages += (pages.empty() ? "" : " ") + std::to_string(page);
  return pages;
}

// Goes through the pages held by the device, not PrintedPages. Pages with the texts "L1\nL2" and
// "L3\nL4" give "L1 L3"; a page without a newline gives its whole text.
std::string TPrintRig::FirstLines() const {
  std::string lines;
  for (std::size_t page = 0; page < Device.Pages.size(); ++page) {
    std::string texts = Device.PageTexts(page);
    std::string first = texts.substr(0, texts.find('\n'));
    lines += (lines.empty() ? "" : " ") + first;
  }
  return lines;
}

}  // namespace scandroft::test
