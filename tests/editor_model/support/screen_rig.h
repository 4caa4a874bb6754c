// A text model in the screen view on the test host: keys, characters and
// the mouse go through the view as the window forwards them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "editor_model/view/editor_view.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft::test {

// The client area is 407 x 165 pixels, so the page is (4, 2, 404, 162):
// ten lines of 16 pixels, 50 characters of 8. Without line numbers the text
// starts at x = 4: character column c covers x = 4 + 8c to 11 + 8c.
class TScreenRig {
 public:
  static constexpr int kLeft = 4, kTop = 2, kCharWidth = 8, kLineHeight = 16;

  explicit TScreenRig(TSize client = {407, 165});
  ~TScreenRig();

  void Load(WideStringView text, TVXDataFormat format = dfUTF16LE);
  // States with marks as TTextRig has them: "ab«cd|»ef".
  void SetState(WideStringView state, TVXDataFormat format = dfUTF16LE);
  std::string State();
  void Run(const std::string& commandLine);

  // Key presses separated by spaces ("Ctrl+Right Shift+Down"); true when
  // the last one was consumed.
  bool Keys(std::string_view keys);
  // A point one pixel into the character cell at (column, line) of the
  // page: a click there puts the caret before that column.
  static TPoint Cell(int column, int line);
  // A left click (press and release) at p; shift may add ssShift, ssCtrl,
  // ssAlt and ssDouble.
  void Click(TPoint p, TShift shift = 0);
  void Press(TPoint p, TShift shift = 0, TMouseButton button = TMouseButton::mbLeft);
  void Move(TPoint p, TShift shift = ssLeft);
  void Release(TPoint p, TShift shift = 0, TMouseButton button = TMouseButton::mbLeft);
  // Moves the clock and fires the timers due meanwhile.
  void Wait(int ms);
  // Paints rect (empty: all) on Canvas and returns the paint log.
  std::string Paint(const TRect& rect = {});

  TTestViewHost Host;
  TRecordingCanvas Canvas;
  std::unique_ptr<TVXEditorView> View;
  std::unique_ptr<TTestEditorText> Model;
  std::unique_ptr<TVXEditorData> Data;
};

// "line 0\n" ... "line <count - 1>\n".
WideString NumberedLines(int count);

}  // namespace scandroft::test
