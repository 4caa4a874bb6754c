/*
 * Shows a TMessenger as a modal dialog and returns the chosen result. Present brings the call to
 * the GUI thread, and Execute creates the form, publishes it in messenger.Form and runs it.
 * Arrange measures the texts with Qt, lets ArrangeMessenger compute the geometry and places the
 * widgets accordingly. Edit text and choice go back to the caller only when a button gave the
 * answer.
 */
#include "ui/qt/messenger_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QThread>

#include "editor_controls/qt/qt_errors.h"
#include "ui/qt/dravik_progress_widget.h"

namespace scandroft {

namespace {

QIcon Picture(int bitmapType) {
  QStyle* style = QApplication::style();
  switch (bitmapType) {
    case 2: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case 3: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case 4: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case 5: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    default: return {};
  }
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Clears the messenger's form pointer however the dialog ends.
struct TFormScope {
  const TMessenger& Messenger;
  ~TFormScope() { Messenger.Form = nullptr; }
};

}  // namespace

TMessengerForm::TMessengerForm(const TMessenger& messenger, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      FMessenger(messenger) {
  setObjectName("MessengerForm");
  FImage = new QLabel(this);
  FLabel = new QLabel(this);
  // Messages carry file names and reader output: never read them as markup.
  FLabel->setTextFormat(Qt::PlainText);
  FLabel->setWordWrap(true);
  FLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Leaves right-clicks on the message to the dialog, whose own menu offers the copy action.
  FLabel->setContextMenuPolicy(Qt::NoContextMenu);
  FEdit = new QLineEdit(this);
  FGauge = new TDravikProgress(this);
  auto* copy = new QAction(tr("Copy message"), this);
  copy->setShortcut(QKeySequence::Copy);
  // Lets the copy shortcut work while a child of the dialog has the focus.
  copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(copy, &QAction::triggered, this, [this] {
    GuardQtEvent([&] { QApplication::clipboard()->setText(FLabel->text()); });
  });
  addAction(copy);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  Arrange();
}

TMessengerForm::~TMessengerForm() {
  // Clears the pointer only if it still names this form, not one that has taken its place.
  if (FMessenger.Form == this) FMessenger.Form = nullptr;
}

// Can run again on the same form: choices and buttons are deleted and made anew, the other widgets
// are reused. The font is set first, because the measurements below depend on it.
void TMessengerForm::Arrange() {
  const TMessenger& m = FMessenger;
  QFont messageFont = font();
  messageFont.setPointSize(m.FontSize);
  setFont(messageFont);
  const QFontMetrics fm(messageFont);

  TMessengerMetrics metrics;
  metrics.TextWidth = [&](const std::string& text) { return fm.horizontalAdvance(Q(text)); };
  metrics.LabelHeight = [&](const std::string& text, int width) {
    // The label serves as a measuring tool here, so its real text is set only after the layout is
    // known.
    FLabel->setText(Q(text));
    return FLabel->heightForWidth(width);
  };
  const QIcon icon = Picture(m.BitmapType);
  if (!icon.isNull()) {
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    metrics.Image = {size, size};
    FImage->setPixmap(icon.pixmap(size, size));
  }
  const QScreen* screen = QApplication::primaryScreen();
  // The parent's screen takes precedence over the primary one.
  if (parentWidget() && parentWidget()->screen()) screen = parentWidget()->screen();
  if (screen) metrics.Screen = {screen->geometry().width(), screen->geometry().height()};
  metrics.EditHeight = FEdit->sizeHint().height();
  metrics.ChoiceHeight = QRadioButton("x").sizeHint().height();

  FLayout = ArrangeMessenger(m, metrics);

  FImage->setVisible(FLayout.ImageVisible);
  FImage->setGeometry(ToQRect(FLayout.Image));
  FLabel->setText(Q(FLayout.LabelText));
  FLabel->setGeometry(ToQRect(FLayout.Label));
  FLabel->setVisible(!FLayout.LabelText.empty());

  FGauge->setVisible(FLayout.GaugeVisible);
  if (FLayout.GaugeVisible) {
    FGauge->setGeometry(ToQRect(FLayout.Gauge));
    FGauge->SetColorBack(m.Gauge.BackColor);
    FGauge->SetColorFront(m.Gauge.ForeColor);
    FGauge->setToolTip(Q(m.Gauge.Hint));
    SetGauge(m.Gauge.MinValue, m.Gauge.MaxValue, m.Gauge.Progress);
  }

  FEdit->setVisible(FLayout.EditVisible);
  if (FLayout.EditVisible) {
    FEdit->setGeometry(ToQRect(FLayout.EditBox));
    FEdit->setText(Q(m.Edit.Text));
    // A limit of 0 or less means none was set, and QLineEdit's own default of 32767 applies.
    FEdit->setMaxLength(m.Edit.MaxLength > 0 ? m.Edit.MaxLength : 32767);
    FEdit->setEchoMode(m.Edit.Password ? QLineEdit::Password : QLineEdit::Normal);
    FEdit->setToolTip(Q(m.Edit.Hint));
  }

  for (QRadioButton* choice : FChoices) delete choice;
  FChoices.clear();
  for (std::size_t i = 0; i < FLayout.Choices.size(); ++i) {
    auto* choice = new QRadioButton(Q(m.Choices[i]), this);
    choice->setGeometry(ToQRect(FLayout.Choices[i]));
    FChoices.push_back(choice);
  }
  // ChoiceIndex must be a valid index into the choices whenever there are any.
  if (!FChoices.empty()) FChoices[m.ChoiceIndex]->setChecked(true);

  for (QPushButton*& button : FButtons) {
    delete button;
    button = nullptr;
  }
  QFont buttonFont = messageFont;
  if (!m.ButtonLayout.ParentFont) buttonFont.setPointSize(m.ButtonLayout.FontSize);
  for (std::size_t k = 0; k < FLayout.Buttons.size(); ++k) {
    // k counts the buttons laid out, index is the button's place in the messenger. If ButtonIndex
    // holds 0 and 2, the second button is stored in FButtons[2], named Button3, and reports clicks
    // as 2.
    const int index = FLayout.ButtonIndex[k];
    const TMessengerButton& b = m.Buttons[index];
    auto* button = new QPushButton(Q(b.Caption), this);
    button->setObjectName(QString("Button%1").arg(index + 1));
    button->setGeometry(ToQRect(FLayout.Buttons[k]));
    button->setFont(buttonFont);
    button->setEnabled(b.Enabled);
    button->setToolTip(Q(b.Hint));
    // Keeps the default mark from following the focus; keyPressEvent decides what Enter presses.
    button->setAutoDefault(false);
    button->setDefault(static_cast<int>(k) == FLayout.FocusButton);
    connect(button, &QPushButton::clicked, this, [this, index] { ButtonClick(index); });
    FButtons[index] = button;
  }

  if (FLayout.FocusEdit) {
    FEdit->setFocus();
    FEdit->selectAll();
  } else if (FLayout.FocusButton >= 0) {
    FButtons[FLayout.ButtonIndex[FLayout.FocusButton]]->setFocus();
  }
  setFixedSize(FLayout.Client.Width, FLayout.Client.Height);
  move(FLayout.Position.X, FLayout.Position.Y);
  setWindowTitle(Q(m.Caption.empty() ? "Scandroft" : m.Caption));
  if (m.Color != clBtnFace && !IsSystemColor(m.Color)) {
    QPalette palette = this->palette();
    // The lowest byte is red: 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF. System colours
    // keep the normal palette.
    palette.setColor(QPalette::Window, QColor(m.Color & 0xFF, (m.Color >> 8) & 0xFF, (m.Color >> 16) & 0xFF));
    setPalette(palette);
  }
}

// The handler runs before ModalResult is read, so it can still change the outcome. A button with
// mrNone only runs the handler and leaves the dialog open. FAnswered tells Execute to take over
// the edit text and the choice.
void TMessengerForm::ButtonClick(int index) {
  GuardQtEvent([&] {
    const TMessengerButton& b = FMessenger.Buttons[index];
    if (FMessenger.OnButtonClick) FMessenger.OnButtonClick(index);
    if (b.ModalResult == mrNone) return;
    FResult = b.ModalResult;
    FAnswered = true;
    done(b.ModalResult);
  });
}

// Escape and the window's close box end up here. The first enabled cancel button is clicked as if
// by the user, so its handler runs and it counts as an answer; with mrNone the dialog stays open.
void TMessengerForm::reject() {
  for (int i = 0; i < 5; ++i) {
    const TMessengerButton& b = FMessenger.Buttons[i];
    if (FButtons[i] && b.Cancel && b.Enabled) return FButtons[i]->click();
  }
  // No cancel button: the answer nobody gives, without taking the edit
  // text or the choice.
  const int answer = FMessenger.DefaultAnswerButton();
  // A negative index means there is no default answer, and mrCancel is returned.
  FResult = answer >= 0 ? FMessenger.Buttons[answer].ModalResult : mrCancel;
  FAnswered = false;
  QDialog::done(FResult);
}

// Plain Enter presses the focused button, or else the one EnterButton names if it is enabled. The
// key is used up even when nothing is pressed, so QDialog does not act on it as well.
void TMessengerForm::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && event->modifiers() == Qt::NoModifier) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    for (QPushButton* button : FButtons)
      if (button && button == focused) return button->click();
    const int target = FMessenger.EnterButton();
    if (target >= 0 && FButtons[target] && FButtons[target]->isEnabled()) FButtons[target]->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TMessengerForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  GuardQtEvent([&] {
    if (FMessenger.OnShow) FMessenger.OnShow();
  });
}

// OnHide runs before Qt handles the event, whereas OnShow runs after it.
void TMessengerForm::hideEvent(QHideEvent* event) {
  GuardQtEvent([&] {
    if (FMessenger.OnHide) FMessenger.OnHide();
  });
  QDialog::hideEvent(event);
}

// Returns -1 when no choice is checked or there are none.
int TMessengerForm::CheckedChoice() const {
  for (int i = static_cast<int>(FChoices.size()) - 1; i >= 0; --i)
    if (FChoices[i]->isChecked()) return i;
  return -1;
}

QString TMessengerForm::MessageText() const { return FLabel->text(); }

std::string TMessengerForm::EditText() const { return FEdit->text().toStdString(); }

void TMessengerForm::SetEditText(const std::string& text) { FEdit->setText(Q(text)); }

void TMessengerForm::SetGauge(int minValue, int maxValue, int progress) {
  // Keeps the range at least one wide: a minimum and maximum of 5 become 5 to 6.
  FGauge->SetMaxValue(std::max(maxValue, minValue + 1));
  FGauge->SetMinValue(minValue);
  FGauge->SetProgress(progress);
}

void TMessengerForm::CheckChoice(int index) {
  if (index >= 0 && index < static_cast<int>(FChoices.size())) FChoices[index]->setChecked(true);
}

int TMessengerForm::Execute(const TMessenger& messenger, std::string& editText, int& choiceIndex) {
  // Declared before the form and so destroyed after it, which clears the pointer even when an
  // exception leaves this function.
  TFormScope scope{messenger};
  TMessengerForm form(messenger, QApplication::activeWindow());
  messenger.Form = &form;
  form.exec();
  if (form.Answered()) {
    if (messenger.Edit.Visible) editText = form.EditText();
    if (!messenger.Choices.empty()) choiceIndex = form.CheckedChoice();
  }
  return form.Result();
}

int TMessengerFormPresenter::Present(const TMessenger& messenger, std::string& editText,
                                     int& choiceIndex) {
  // A blocking call queued to one's own thread would wait for itself forever, so the GUI thread
  // runs the dialog directly.
  if (QThread::currentThread() == qApp->thread())
    return TMessengerForm::Execute(messenger, editText, choiceIndex);
  // Widgets live on the GUI thread: another thread waits there for the answer.
  int result = mrCancel;
  std::exception_ptr error;
  // The references captured here stay valid because the calling thread is blocked until the lambda
  // ends. An exception must not pass through Qt's event loop, so it is stored and thrown again in
  // the calling thread.
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        try {
          result = TMessengerForm::Execute(messenger, editText, choiceIndex);
        } catch (...) {
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (error) std::rethrow_exception(error);
  return result;
}

}  // namespace scandroft
