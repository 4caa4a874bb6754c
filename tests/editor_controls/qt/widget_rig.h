// An editor widget over a text model of its own, for the Qt tests: text in
// a format, undo, a known font and palette, shown offscreen with focus.
#pragma once

#include <memory>
#include <string>

#include <QColor>
#include <QPoint>

#include "editor_model/undo.h"
#include "foundations/unicode/data_format.h"
#include "platform/strings.h"

class QWidget;

namespace scandroft {
class EditorWidget;
class TVXEditorData;
class TVXEditorText;
}  // namespace scandroft

namespace scandroft::test {

// Selection colours of the rig's palette.
inline const QColor kHighlight(0x33, 0x99, 0xff);
inline const QColor kHighlightText(0xff, 0xff, 0xff);

class TWidgetRig {
 public:
  // parent: a window to put the widget in (null: a window of its own).
  explicit TWidgetRig(WideStringView text = u"", TVXDataFormat format = dfUTF16LE,
                      QWidget* parent = nullptr);
  ~TWidgetRig();

  EditorWidget& Widget() { return *FWidget; }
  TVXEditorText& Model() { return *FModel; }
  TVXEditorData& Data() { return *FData; }
  TUndoBase& Undo() { return FUndo; }

  // Shows the window and gives the widget focus.
  void Show();
  // The text as UTF-8, and the state as "ab«cd|»ef": « and » around the
  // selection, | at the caret (offsets in code units of UTF-16 text).
  std::string Text();
  std::string State();
  // The data's bytes as stored.
  std::string Bytes();
  // The top-left pixel of the cell of line (0-based) and column, in
  // viewport coordinates; the cell's size.
  QPoint Cell(int line, int column);
  int CharWidth();
  int LineHeight();

 private:
  std::unique_ptr<QWidget> FOwnWindow;
  EditorWidget* FWidget = nullptr;
  std::unique_ptr<TVXEditorData> FData;
  TUndoBase FUndo;
  std::unique_ptr<TVXEditorText> FModel;
};

}  // namespace scandroft::test
