/*
 * Builds a live editor widget over a model, data and undo list that the rig owns, then reads them
 * back as strings a test can compare. The constructor ties data to model and model to widget; the
 * destructor cuts those ties before anything is freed. Text, Bytes and State read the data and the
 * model, not pixels, while Cell works out a point from the model's metrics.
 */
#include "tests/editor_controls/qt/widget_rig.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "editor_controls/qt/editor_widget.h"
#include "editor_model/caret_pos.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/view/editor_view.h"
#include "foundations/editdata/buffered_data.h"
#include "tests/editor_controls/qt/qt_test_app.h"

namespace scandroft::test {

namespace {

class TRigText final : public TVXEditorText {
 public:
  explicit TRigText(TVXEditorBaseView* view) : TVXEditorText(view) {}

 protected:
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override {
    return std::make_unique<TRigText>(view);
  }
};

// The cast is unchecked, so pos has to come from a text model, whose positions are linear.
std::int64_t OffsetOf(const TCaretPos& pos) {
  return static_cast<const TLinearCaretPos&>(pos).Offset;
}

}  // namespace

TWidgetRig::TWidgetRig(WideStringView text, TVXDataFormat format, QWidget* parent) {
  TestApp();
  if (!parent) {
    FOwnWindow = std::make_unique<QWidget>();
    parent = FOwnWindow.get();
    parent->resize(400, 200);
  }
  // FWidget is a plain pointer because the Qt parent deletes the widget. With a window passed in
  // by the caller, the widget lives on after the rig.
  FWidget = new EditorWidget(parent);
  if (!parent->layout()) new QVBoxLayout(parent);
  parent->layout()->addWidget(FWidget);
  QPalette palette = FWidget->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Highlight, kHighlight);
  palette.setColor(QPalette::HighlightedText, kHighlightText);
  FWidget->setPalette(palette);
  FWidget->View().SetFont(TFontSpec{"DejaVu Sans Mono", 11, 0, clWindowText});
  FData = TVXEditorDataBuffered::CreateFromText(text, format);
  FModel = std::make_unique<TRigText>(&FWidget->View());
  FModel->Undo = &FUndo;
  FModel->SetData(FData.get());
  FUndo.SetSavePoint();
  FWidget->SetModel(FModel.get());
}

TWidgetRig::~TWidgetRig() {
  // The order matters: a widget in the caller's window outlives the rig and must not keep FModel,
  // and FModel was built on the widget's view, so it goes before FOwnWindow deletes that widget.
  FWidget->SetModel(nullptr);
  FModel->SetData(nullptr);
  FModel.reset();
  FWidget = nullptr;
  FOwnWindow.reset();
}

void TWidgetRig::Show() {
  QWidget* window = FWidget->window();
  window->show();
  window->activateWindow();
  FWidget->setFocus();
  if (!QTest::qWaitForWindowExposed(window)) ADD_FAILURE() << "the editor's window is not shown";
  QApplication::processEvents();
}

std::string TWidgetRig::Text() {
  WideString text;
  FData->GetAllText(text);
  return WideToUtf8(text);
}

std::string TWidgetRig::Bytes() {
  AnsiString bytes;
  FData->GetAllBytes(dfBytes, bytes);
  return bytes;
}

std::string TWidgetRig::State() {
  WideString text;
  FData->GetAllText(text);
  // Model offsets count bytes, but the loop below walks UTF-16 code units: byte 6 of UTF-16 data
  // is index 3.
  const int unit = FData->Format == dfUTF16LE || FData->Format == dfUTF16BE ? 2 : 1;
  const std::int64_t caret = FModel->Caret().Offset / unit;
  std::int64_t from = -1, to = -1;
  if (FModel->HasSelection()) {
    const std::int64_t a = OffsetOf(FModel->GetSelection().GetStart()) / unit;
    const std::int64_t b = OffsetOf(FModel->GetSelection().GetEnd()) / unit;
    from = std::min(a, b);
    to = std::max(a, b);
  }
  std::string out;
  // Runs one step past the last character so that marks at the end of the text are printed too.
  // For "abcdef" in UTF-16 with bytes 4 to 8 selected and the caret at 8, from is 2, to and caret
  // are 4, giving "ab«cd|»ef".
  for (std::int64_t i = 0; i <= static_cast<std::int64_t>(text.size()); ++i) {
    if (i == from) out += "\xc2\xab";
    if (i == caret) out += "|";
    if (i == to) out += "\xc2\xbb";
    if (i < static_cast<std::int64_t>(text.size())) out += WideToUtf8(WideStringView(&text[i], 1));
  }
  return out;
}

int TWidgetRig::CharWidth() { return FModel->AvgCharWidth(); }

int TWidgetRig::LineHeight() { return FModel->LineHeight(); }

// No scroll offset enters the sum, so line and column count from the first cell of the page, right
// of the margin and below the header. With cells of 8 x 16, Cell(2, 3) lies 24 right of and 32
// below that cell.
QPoint TWidgetRig::Cell(int line, int column) {
  const TRect& page = FWidget->View().PageRect;
  return QPoint(page.Left + FModel->MarginWidth() + column * CharWidth(),
                page.Top + FModel->HeaderHeight() + line * LineHeight());
}

}  // namespace scandroft::test
