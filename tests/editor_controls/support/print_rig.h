// A printer on the recording print device with a recording preview window,
// and models made for it: plain text, hexadecimal bytes, and the full model
// with folds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor_controls/print/editor_printer.h"
#include "foundations/editdata/editor_data.h"
#include "tests/editor_controls/support/recording_print_device.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
class TSyntaxParser;
}  // namespace scandroft

namespace scandroft::test {

// Logs what the printer asks of its window: "invalidate", "size 821x1061",
// "cursor we" / "cursor ns" / "cursor default", "hint 10,20 2.54 cm; 1.00 in",
// "hide hint".
class TRecordingPreview final : public IPrintPreviewHost {
 public:
  std::vector<std::string> Log;
  // The last hint shown, empty once hidden.
  std::string Hint;
  int Invalidations = 0;

  void Invalidate() override;
  void SetPreviewSize(TSize size) override;
  void SetCursor(TPreviewCursor cursor) override;
  void ShowHint(const WideString& text, TPoint at) override;
  void HideHint() override;
};

// The default device: 100 dpi, letter, characters 40 x 80 pixels in the
// 10-point print font, so a page of 1-inch margins holds 11 lines of 16
// characters.
class TPrintRig {
 public:
  TPrintRig();
  ~TPrintRig();

  // Text lines "L1".."Ln" in a plain text model.
  void LoadLines(int count);
  void LoadText(WideStringView text);
  // Bytes in the syntax-coloured model, coloured by parser.
  void LoadSyntax(const std::string& text, TSyntaxParser& parser);
  // Bytes in a hexadecimal model.
  void LoadHex(const std::string& bytes);
  // Bytes in the syntax-coloured hexadecimal model, coloured by parser.
  void LoadHexSyntax(const std::string& bytes, TSyntaxParser& parser);
  // Lines "L1".."Ln" in the full model, lines first..last (1-based) folded
  // away under line first - 1.
  void LoadFolded(int count, int first, int last);
  // Prints and gives the pages the OnPrintPage handler saw: "5 4 3 2".
  std::string Print(int from, int to);
  // The first printed text of each page of the last job: "L1 L12".
  std::string FirstLines() const;

  TRecordingPrintDevice Device;
  TRecordingPreview Preview;
  TFontMetricList Cache;
  std::unique_ptr<TVXEditorPrinter> Printer;
  std::unique_ptr<TVXViewableEditor> Model;
  std::unique_ptr<TVXEditorData> Data;
  std::vector<int> PrintedPages;

 private:
  void Drop();
  void Attach(std::unique_ptr<TVXViewableEditor> model);
};

// "L1\nL2\n...Ln".
WideString NumberedLines(int count);

}  // namespace scandroft::test
