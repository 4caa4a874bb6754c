/*
 * Runs the print preview dialog: a settings panel beside a scrollable page, drawn by a printer
 * object over a Qt print device. Control signals, keys and the wheel end in small handlers that
 * change the printer and then reread its state into the labels, buttons and page range. The
 * printer holds the page number, zoom, font and page count, so the controls are refreshed from it
 * after a change. Children's keys and wheel turns pass through eventFilter first. The controls
 * must exist before the printer, which is built on the page widget.
 */
#include "editor_controls/print/qt/print_preview.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "editor_controls/print/editor_printer.h"
#include "editor_controls/print/qt/print_page_widget.h"
#include "editor_controls/print/qt/qt_print_device.h"
#include "editor_controls/qt/qt_errors.h"
#include "platform/exceptions.h"

namespace scandroft {

namespace {

// Limits for a typed size; the default stands in when the text is no number.
constexpr int kMinFontSize = 5;
constexpr int kMaxFontSize = 99;
constexpr int kDefaultFontSize = 10;
// The dialog keeps this far inside the screen's work area.
constexpr int kScreenGap = 32;

QToolButton* ToolButton(const QString& text, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setToolTip(tip);
  button->setAutoRaise(true);
  return button;
}

// A spin box's range, its value kept inside, enabled when there is a choice.
void SetSpinRange(QSpinBox& spin, int minimum, int maximum) {
  // The upper bound is raised to the lower one if needed. QSpinBox moves its value into the new
  // range and signals the change, so handlers may run from here.
  spin.setRange(minimum, std::max(minimum, maximum));
  spin.setEnabled(spin.minimum() != spin.maximum());
}

}  // namespace

TVXEditorPrintPreview::TVXEditorPrintPreview(QWidget* parent)
    : QDialog(parent), FDevice(std::make_unique<TQtPrintDevice>()) {
  setWindowTitle(tr("Print Preview"));
  BuildControls();
  // The printer takes the device and the page widget, so both exist by now. The widget learns of
  // its printer only afterwards.
  FPrinter = std::make_unique<TVXEditorPrinter>(*FDevice, FPage);
  FPage->SetPrinter(FPrinter.get());
  FPrinter->SetDraggableMargins(true);
  FPrinter->SetZoom(50);
  FPrinter->OnMarginChanged = [this](TVXEditorBaseView&) { PrinterMarginChanged(); };
  // The event's position is relative to the page, which itself moves when panned; mapped to
  // ScrollBox it stays steady during the drag.
  FPage->OnMouseMove = [this](QMouseEvent* event) {
    ScrollBoxMouseMove(FPage->mapTo(ScrollBox, event->position().toPoint()), event->buttons());
  };
  FPage->setFocus();
}

TVXEditorPrintPreview::~TVXEditorPrintPreview() {
  // The page widget goes with the scroll area, after the printer.
  FPage->SetPrinter(nullptr);
}

void TVXEditorPrintPreview::BuildControls() {
  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName("ScrollBox");
  ScrollBox->setAlignment(Qt::AlignCenter);
  ScrollBox->setBackgroundRole(QPalette::Dark);
  FPage = new TPrintPageWidget;
  ScrollBox->setWidget(FPage);
  // The printer sets the page's size through SetPreviewSize, so the scroll area must not stretch
  // it.
  ScrollBox->setWidgetResizable(false);

  PanelSettings = new QWidget(this);
  PanelSettings->setObjectName("PanelSettings");
  auto* panel = new QVBoxLayout(PanelSettings);

  auto* pages = new QHBoxLayout;
  BtnPageFirst = ToolButton("|<", tr("First page (Ctrl+Page Up)"), PanelSettings);
  BtnPageUp = ToolButton("<", tr("Previous page (Page Up)"), PanelSettings);
  LabelPage = new QLabel(PanelSettings);
  LabelPage->setAlignment(Qt::AlignCenter);
  BtnPageDown = ToolButton(">", tr("Next page (Page Down)"), PanelSettings);
  BtnPageLast = ToolButton(">|", tr("Last page (Ctrl+Page Down)"), PanelSettings);
  for (QWidget* w : {static_cast<QWidget*>(BtnPageFirst), static_cast<QWidget*>(BtnPageUp),
                     static_cast<QWidget*>(LabelPage), static_cast<QWidget*>(BtnPageDown),
                     static_cast<QWidget*>(BtnPageLast)})
    pages->addWidget(w, w == LabelPage ? 1 : 0);
  panel->addLayout(pages);

  auto* zoom = new QHBoxLayout;
  BtnZoomOut = ToolButton("-", tr("Zoom out"), PanelSettings);
  LabelZoom = new QLabel(PanelSettings);
  LabelZoom->setAlignment(Qt::AlignCenter);
  BtnZoomIn = ToolButton("+", tr("Zoom in"), PanelSettings);
  zoom->addWidget(BtnZoomOut);
  zoom->addWidget(LabelZoom, 1);
  zoom->addWidget(BtnZoomIn);
  panel->addLayout(zoom);

  ComboFont = new QComboBox(PanelSettings);
  ComboFont->setObjectName("ComboFont");
  ComboSize = new QComboBox(PanelSettings);
  ComboSize->setObjectName("ComboSize");
  ComboSize->setEditable(true);
  // A typed size is used but not added to the list.
  ComboSize->setInsertPolicy(QComboBox::NoInsert);
  // Digits only, but the pattern also admits an empty text, which ComboSizeChange has to handle.
  ComboSize->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]*"), ComboSize));
  for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72})
    ComboSize->addItem(QString::number(size));
  auto* font = new QHBoxLayout;
  font->addWidget(ComboFont, 1);
  font->addWidget(ComboSize);
  panel->addWidget(new QLabel(tr("Font:"), PanelSettings));
  panel->addLayout(font);

  auto* range = new QGridLayout;
  LabelFrom = new QLabel(tr("From page:"), PanelSettings);
  SpinFrom = new QSpinBox(PanelSettings);
  LabelTo = new QLabel(tr("To page:"), PanelSettings);
  SpinTo = new QSpinBox(PanelSettings);
  // Pages count from 1. The upper bounds follow in UpdatePageLabel once the page count is known.
  SpinFrom->setMinimum(1);
  SpinTo->setMinimum(1);
  range->addWidget(LabelFrom, 0, 0);
  range->addWidget(SpinFrom, 0, 1);
  range->addWidget(LabelTo, 1, 0);
  range->addWidget(SpinTo, 1, 1);
  panel->addLayout(range);

  RadioPagesAll = new QRadioButton(tr("All pages"), PanelSettings);
  RadioPagesOdd = new QRadioButton(tr("Odd pages"), PanelSettings);
  RadioPagesEven = new QRadioButton(tr("Even pages"), PanelSettings);
  RadioPagesAll->setChecked(true);
  auto* parity = new QButtonGroup(this);
  for (QRadioButton* radio : {RadioPagesAll, RadioPagesOdd, RadioPagesEven}) {
    parity->addButton(radio);
    panel->addWidget(radio);
  }
  CheckReversed = new QCheckBox(tr("Reversed order"), PanelSettings);
  CheckSelectionOnly = new QCheckBox(tr("Selection only"), PanelSettings);
  panel->addWidget(CheckReversed);
  panel->addWidget(CheckSelectionOnly);
  panel->addStretch(1);

  BtnPrint = new QPushButton(tr("&Print"), PanelSettings);
  BtnPrint->setDefault(true);
  BtnPrintSetup = new QPushButton(tr("Printer &Setup..."), PanelSettings);
  BtnClose = new QPushButton(tr("Close"), PanelSettings);
  panel->addWidget(BtnPrint);
  panel->addWidget(BtnPrintSetup);
  panel->addWidget(BtnClose);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(PanelSettings);
  layout->addWidget(ScrollBox, 1);
  resize(900, 760);

  // Signals are connected only after the controls are filled: adding the sizes already changes the
  // edit text, and ComboSizeChange would then reach for a printer that is not built yet. The
  // wrapper keeps exceptions from leaving a slot, which Qt does not support.
  auto guard = [](auto handler) { return [handler] { GuardQtEvent(handler); }; };
  connect(BtnPageUp, &QToolButton::clicked, this, guard([this] { BtnPageUpClick(); }));
  connect(BtnPageDown, &QToolButton::clicked, this, guard([this] { BtnPageDownClick(); }));
  connect(BtnPageFirst, &QToolButton::clicked, this, guard([this] { BtnPageFirstClick(); }));
  connect(BtnPageLast, &QToolButton::clicked, this, guard([this] { BtnPageLastClick(); }));
  connect(BtnZoomIn, &QToolButton::clicked, this, guard([this] { BtnZoomInClick(); }));
  connect(BtnZoomOut, &QToolButton::clicked, this, guard([this] { BtnZoomOutClick(); }));
  // This signal comes only from a choice by the user, while the size box below reports each change
  // of its text, typed or set by code.
  connect(ComboFont, &QComboBox::textActivated, this, guard([this] { ComboFontChange(); }));
  connect(ComboSize, &QComboBox::editTextChanged, this, guard([this] { ComboSizeChange(); }));
  connect(SpinFrom, &QSpinBox::valueChanged, this, guard([this] { SpinFromChange(); }));
  connect(RadioPagesAll, &QRadioButton::clicked, this, guard([this] { RadioPagesAllClick(); }));
  connect(RadioPagesOdd, &QRadioButton::clicked, this, guard([this] { RadioPagesOddClick(); }));
  connect(RadioPagesEven, &QRadioButton::clicked, this, guard([this] { RadioPagesEvenClick(); }));
  connect(CheckSelectionOnly, &QCheckBox::clicked, this,
          guard([this] { CheckSelectionOnlyClick(); }));
  connect(BtnPrint, &QPushButton::clicked, this, guard([this] { BtnPrintClick(); }));
  connect(BtnPrintSetup, &QPushButton::clicked, this, guard([this] { BtnPrintSetupClick(); }));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

  ScrollBox->installEventFilter(this);
  ScrollBox->viewport()->installEventFilter(this);
  // Comes last because it reaches only the children that exist now. ScrollBox and its viewport are
  // met a second time, but Qt keeps a filter once per object, so their events are not handled
  // twice.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// ---- Showing ----

void TVXEditorPrintPreview::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  GuardQtEvent([this] {
    FitToScreen();
    BtnPrint->setFocus();
    // Sets the spin boxes' upper bounds, so it has to run before the range is put to its full
    // extent below.
    UpdateSettings();
    // Going back to page 1 also lowers the least value SpinTo accepts, through SpinFromChange.
    SpinFrom->setValue(1);
    SpinTo->setValue(SpinTo->maximum());
    CheckSelectionOnly->setEnabled(FPrinter->HasSelection());
    FPrinted = false;
  });
}

void TVXEditorPrintPreview::hideEvent(QHideEvent* event) {
  // A tooltip is a window of its own and could otherwise outlast the dialog.
  FPrinter->HideMarginHint();
  QDialog::hideEvent(event);
}

// Taller than the work area: as tall as it, and wider by a vertical scroll
// bar while that still fits; else wider: as wide, and taller by a
// horizontal bar.
void TVXEditorPrintPreview::FitToScreen() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const int maxHeight = area.height() - kScreenGap;
  const int maxWidth = area.width() - kScreenGap;
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  QSize size = this->size();
  if (size.height() > maxHeight) {
    size.setHeight(maxHeight);
    // The extra width makes up for the vertical bar that the lost height brings. With a work area
    // 700 high the limit is 668, so a dialog of 900 by 760 becomes 900 plus the bar by 668.
    size.setWidth(size.width() <= maxWidth ? std::min(size.width() + bar, maxWidth) : maxWidth);
  } else if (size.width() > maxWidth) {
    size.setWidth(maxWidth);
    size.setHeight(std::min(size.height() + bar, maxHeight));
  }
  resize(size);
}

// ---- Labels ----

void TVXEditorPrintPreview::UpdateSettings() {
  UpdatePageLabel();
  UpdateZoomLabel();
  const TFontSpec& font = FPrinter->Font();
  const QString name = QString::fromStdString(font.Name);
  {
    // Clearing and refilling the list changes the current index; the block keeps these steps from
    // looking like choices.
    const QSignalBlocker block(ComboFont);
    ComboFont->clear();
    for (const std::string& family : FPrinter->FontNames())
      ComboFont->addItem(QString::fromStdString(family));
    // The match ignores case. A font the device does not list is appended, so the box still shows
    // the one in use.
    int index = ComboFont->findText(name, Qt::MatchFixedString);
    if (index < 0) {
      ComboFont->addItem(name);
      index = ComboFont->count() - 1;
    }
    ComboFont->setCurrentIndex(index);
  }
  // While the user types, the text is left alone: typing the 2 of 24 sets the font to the minimum
  // of 5, and writing that back would spoil the entry.
  if (!ComboSize->hasFocus()) {
    // Setting the text would otherwise call ComboSizeChange, which calls this method again.
    const QSignalBlocker block(ComboSize);
    ComboSize->setEditText(QString::number(std::abs(font.Size)));
  }
}

void TVXEditorPrintPreview::UpdatePageLabel() {
  const int page = FPrinter->Page();
  const int count = FPrinter->PageCount();
  BtnPageFirst->setEnabled(page > 1);
  BtnPageUp->setEnabled(page > 1);
  BtnPageDown->setEnabled(page < count);
  BtnPageLast->setEnabled(page < count);
  LabelPage->setText(tr("Page %1 of %2").arg(page).arg(count));
  const int last = std::max(1, count);
  // SpinFrom goes first. If 8 is cut to 4 because only 4 pages remain, its signal lowers SpinTo's
  // minimum to 4 as well; with the old minimum of 8, SpinTo's range could not shrink to the new
  // last page.
  SetSpinRange(*SpinFrom, SpinFrom->minimum(), last);
  // A range that ended on the last page keeps ending there.
  const bool atEnd = SpinTo->value() == SpinTo->maximum();
  // The question whether the range ended on the last page is settled before this line moves the
  // maximum. With 10 pages growing to 12, an end of 10 becomes 12 and an end of 7 stays 7.
  SetSpinRange(*SpinTo, SpinTo->minimum(), last);
  if (atEnd || SpinTo->value() > last) SpinTo->setValue(last);
}

void TVXEditorPrintPreview::UpdateZoomLabel() {
  const int zoom = FPrinter->Zoom();
  BtnZoomIn->setEnabled(zoom < TVXEditorPrinter::kMaxZoom);
  BtnZoomOut->setEnabled(zoom > TVXEditorPrinter::kMinZoom);
  LabelZoom->setText(QString::number(zoom) + "%");
}

// ---- Handlers ----

void TVXEditorPrintPreview::BtnPageUpClick() {
  // The Page Up key calls this whatever the button's state, so on page 1 SetPage is passed 0.
  FPrinter->SetPage(FPrinter->Page() - 1);
  UpdatePageLabel();
}

void TVXEditorPrintPreview::BtnPageDownClick() {
  // Likewise the Page Down key can pass one more than the page count.
  FPrinter->SetPage(FPrinter->Page() + 1);
  UpdatePageLabel();
}

void TVXEditorPrintPreview::BtnPageFirstClick() {
  FPrinter->SetPage(1);
  UpdatePageLabel();
}

void TVXEditorPrintPreview::BtnPageLastClick() {
  FPrinter->SetPage(FPrinter->PageCount());
  UpdatePageLabel();
}

void TVXEditorPrintPreview::BtnZoomInClick() {
  FPrinter->ZoomIn();
  UpdateZoomLabel();
}

void TVXEditorPrintPreview::BtnZoomOutClick() {
  FPrinter->ZoomOut();
  UpdateZoomLabel();
}

void TVXEditorPrintPreview::ComboFontChange() {
  // The font is copied, changed and set as a whole, so its size and other properties are kept.
  TFontSpec font = FPrinter->Font();
  font.Name = ComboFont->currentText().toStdString();
  FPrinter->SetFont(font);
  // A new font can change the page count, so the page range is refreshed along with the font
  // boxes.
  UpdateSettings();
}

void TVXEditorPrintPreview::ComboSizeChange() {
  bool ok = false;
  int size = ComboSize->currentText().toInt(&ok);
  // An empty box, as when the user clears it to type a new size, gives 10 points for the moment.
  // Numbers are then held between 5 and 99, so 120 becomes 99.
  if (!ok) size = kDefaultFontSize;
  SetFontSize(std::clamp(size, kMinFontSize, kMaxFontSize));
  UpdateSettings();
}

void TVXEditorPrintPreview::SetFontSize(int size) {
  TFontSpec font = FPrinter->Font();
  // An unchanged size stops here, which spares the printer a needless SetFont.
  if (font.Size == size) return;
  font.Size = size;
  FPrinter->SetFont(font);
}

void TVXEditorPrintPreview::SpinFromChange() {
  // The end can't come before the start: choosing 5 while the end is 3 raises the end to 5. On the
  // last page the end has one possible value and is disabled.
  SetSpinRange(*SpinTo, SpinFrom->value(), SpinTo->maximum());
}

// The three values are those WrongParity tests: 0 for all pages, 1 for odd, 2 for even. They
// matter to printing only, so the preview and page count stay as they are.
void TVXEditorPrintPreview::RadioPagesAllClick() { FPrinter->PageSet = 0; }

void TVXEditorPrintPreview::RadioPagesOddClick() { FPrinter->PageSet = 1; }

void TVXEditorPrintPreview::RadioPagesEvenClick() { FPrinter->PageSet = 2; }

void TVXEditorPrintPreview::CheckSelectionOnlyClick() {
  FPrinter->SetSelectionOnly(CheckSelectionOnly->isChecked());
  // Printing only the selection changes how many pages there are.
  UpdatePageLabel();
}

// Moved margins change how much text a page holds, so the page count is read again.
void TVXEditorPrintPreview::PrinterMarginChanged() { UpdatePageLabel(); }

void TVXEditorPrintPreview::StopMessage(const std::string& text) {
  const std::string caption = windowTitle().toStdString();
  // A handler, when set, takes over the message; otherwise the text travels as an exception to the
  // common error report.
  if (OnStopMessage)
    OnStopMessage(caption, text);
  else
    ReportQtError(std::make_exception_ptr(Exception(text)));
}

void TVXEditorPrintPreview::BtnPrintClick() {
  const int from = SpinFrom->value();
  const int to = SpinTo->value();
  // Asked before anything is sent, since PrintPages itself returns silently for a single page of
  // the wrong parity.
  const WideString warning = TVXEditorPrinter::ParityWarning(FPrinter->PageSet, from, to);
  if (!warning.empty()) {
    StopMessage(WideToUtf8(warning));
    return;
  }
  // Reversed order just swaps the ends; PrintPages counts downwards when the first is the larger.
  if (CheckReversed->isChecked())
    FPrinter->PrintPages(to, from);
  else
    FPrinter->PrintPages(from, to);
  // An exception from PrintPages skips this line and leaves the dialog open.
  FPrinted = true;
  // Only printing the whole document closes the dialog. After a partial job it stays for another
  // range, and the page label is refreshed because printing moves the printer's current page.
  if (from == 1 && to == FPrinter->PageCount() && FPrinter->PageSet == 0) {
    accept();
  } else {
    FPage->update();
    UpdatePageLabel();
  }
}

void TVXEditorPrintPreview::BtnPrintSetupClick() {
  QPrintDialog dialog(&FDevice->Printer(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The device takes note of the new settings first, because the printer reads its metrics from
  // the device. Page count and fonts may differ afterwards, so all the controls are refreshed.
  FDevice->PrinterChanged();
  FPrinter->UpdatePrinterMetrics();
  UpdateSettings();
  FPage->update();
}

// ---- Keys, wheel, panning, resizing ----

bool TVXEditorPrintPreview::eventFilter(QObject* watched, QEvent* event) {
  bool handled = false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Handled keys stop here. A key the control ignores goes on to its parent, which has this
      // filter too, so an unconsumed Page Down could turn more than one page.
      GuardQtEvent([&] { handled = FormKeyDown(key->key(), key->modifiers()); });
      break;
    }
    case QEvent::Wheel:
      if (watched == ScrollBox->viewport() || watched == FPage) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Qt counts 120 units to a wheel notch, and fine wheels send less at a time. Three turns
        // of 40 make one notch; -180 makes one notch back and leaves -60 for the next event.
        FWheelRemainder += wheel->angleDelta().y();
        const int notches = FWheelRemainder / 120;
        FWheelRemainder -= notches * 120;
        GuardQtEvent([&] { FormMouseWheel(notches, wheel->modifiers()); });
        // Consumed even when no full notch came together, so the scroll area doesn't scroll by the
        // same turn as well.
        handled = true;
      }
      break;
    case QEvent::Resize:
      if (watched == ScrollBox) GuardQtEvent([this] { ScrollBoxResize(); });
      break;
    default:
      break;
  }
  return handled || QDialog::eventFilter(watched, event);
}

bool TVXEditorPrintPreview::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const bool ctrl = modifiers & Qt::ControlModifier;
  const bool keypad = modifiers & Qt::KeypadModifier;
  switch (key) {
    case Qt::Key_Home:
      // The key is left for the focused control and may pass this filter again at its parent;
      // going to the first page twice does no harm.
      BtnPageFirstClick();
      return false;  // the focused control has it too
    case Qt::Key_End:
      BtnPageLastClick();
      return false;
    case Qt::Key_PageUp:
      ctrl ? BtnPageFirstClick() : BtnPageUpClick();
      return true;
    case Qt::Key_PageDown:
      ctrl ? BtnPageLastClick() : BtnPageDownClick();
      return true;
    case Qt::Key_Plus:
      // Only the keypad's plus and minus zoom; those of the main keys stay with the focused
      // control.
      if (!keypad) return false;
      BtnZoomInClick();
      return true;
    case Qt::Key_Minus:
      if (!keypad) return false;
      BtnZoomOutClick();
      return true;
    default:
      return false;
  }
}

bool TVXEditorPrintPreview::FormMouseWheel(int notches, Qt::KeyboardModifiers modifiers) {
  // One step per notch, counting towards zero from either side; zero does nothing.
  for (; notches != 0; notches += notches > 0 ? -1 : 1) {
    if (modifiers & Qt::ControlModifier)
      notches > 0 ? BtnZoomInClick() : BtnZoomOutClick();
    else
      ScrollBox->verticalScrollBar()->triggerAction(notches > 0 ? QAbstractSlider::SliderSingleStepSub
                                                                : QAbstractSlider::SliderSingleStepAdd);
  }
  return true;
}

// The page follows the middle button: the mouse's place in the scroll
// area picks the same fraction of the scrollable range.
void TVXEditorPrintPreview::ScrollBoxMouseMove(const QPoint& point, Qt::MouseButtons buttons) {
  if (!(buttons & Qt::MiddleButton)) return;
  const QSize client = ScrollBox->viewport()->size();
  if (ScrollBox->height() > 0) {
    // The clamp covers a drag that leaves the scroll area. With a page 1000 high, a viewport of
    // 400 and the mouse halfway down, the bar goes to (1000 - 400) * 0.5 = 300. A page smaller
    // than the viewport gives a negative value, which the bar limits to its minimum.
    const double fraction = std::clamp(double(point.y()) / ScrollBox->height(), 0.0, 1.0);
    ScrollBox->verticalScrollBar()->setValue(
        static_cast<int>((FPage->height() - client.height()) * fraction));
  }
  if (ScrollBox->width() > 0) {
    const double fraction = std::clamp(double(point.x()) / ScrollBox->width(), 0.0, 1.0);
    ScrollBox->horizontalScrollBar()->setValue(
        static_cast<int>((FPage->width() - client.width()) * fraction));
  }
}

void TVXEditorPrintPreview::ScrollBoxResize() {
  const QSize client = ScrollBox->viewport()->size();
  // The viewport's size is passed, not the scroll area's, because scroll bars take room from the
  // page. The zoom label is read again in case the new area changes the zoom.
  FPrinter->SetVisibleArea(client.width(), client.height());
  UpdateZoomLabel();
}

}  // namespace scandroft
