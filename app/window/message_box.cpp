/*
 * Shows a messenger's message as a modal dialog and hands back the modal result of the button that
 * ended it. Present picks the thread; ShowDialog builds the widgets from the messenger, runs the
 * dialog and copies the choice and the edit line back through the caller's references. The dialog
 * is built anew for each message, so nothing is kept from one call to the next.
 */
#include "app/window/message_box.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

namespace scandroft {

namespace {

// Numbers outside 2 to 5 give a null icon, and ShowDialog then leaves the picture out.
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

int ShowDialog(const TMessenger& messenger, std::string& editText, int& choiceIndex) {
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(QString::fromStdString(messenger.Caption.empty() ? "Scandroft"
                                                                         : messenger.Caption));
  auto* text = new QLabel(QString::fromStdString(messenger.Text()));
  // Messages carry file names and reader output: never read them as markup.
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setMinimumWidth(360);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* top = new QHBoxLayout;
  const QIcon icon = Picture(messenger.BitmapType);
  if (!icon.isNull()) {
    auto* picture = new QLabel;
    picture->setPixmap(icon.pixmap(32, 32));
    top->addWidget(picture, 0, Qt::AlignTop);
  }
  top->addWidget(text, 1);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(top);
  QComboBox* choices = nullptr;
  if (!messenger.Choices.empty()) {
    choices = new QComboBox;
    for (const std::string& c : messenger.Choices) choices->addItem(QString::fromStdString(c));
    choices->setCurrentIndex(messenger.ChoiceIndex);
    layout->addWidget(choices);
  }
  QLineEdit* edit = nullptr;
  if (messenger.Edit.Visible) {
    edit = new QLineEdit(QString::fromStdString(messenger.Edit.Text));
    layout->addWidget(edit);
  }
  auto* buttons = new QDialogButtonBox;
  int result = mrCancel;
  bool hasCancel = false;
  // Until a click, result holds the answer for Escape. With a Yes button and a No button marked
  // Cancel it starts as No's result; a click on Yes overwrites it, Escape leaves it. Hidden
  // buttons are passed over.
  for (const TMessengerButton& b : messenger.Buttons) {
    if (!b.Visible) continue;
    QPushButton* button =
        buttons->addButton(QString::fromStdString(b.Caption), QDialogButtonBox::ActionRole);
    button->setEnabled(b.Enabled);
    button->setDefault(b.Default);
    hasCancel = hasCancel || b.Cancel;
    // A copy for the lambda to capture by value: this local ends with its turn of the loop, long
    // before the click.
    const int modalResult = b.ModalResult;
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &result, modalResult] {
      result = modalResult;
      dialog.accept();
    });
    // Escape answers with the cancel button, as the standard-error form would.
    if (b.Cancel) result = b.ModalResult;
  }
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted && !hasCancel) {
    // Closed without a cancel button: the default one answers.
    for (const TMessengerButton& b : messenger.Buttons)
      if (b.Visible && b.Default) result = b.ModalResult;
  }
  // Copied back however the dialog closed, so the caller has to look at the result first.
  if (choices) choiceIndex = choices->currentIndex();
  if (edit) editText = edit->text().toStdString();
  return result;
}

}  // namespace

int TMessageBoxPresenter::Present(const TMessenger& messenger, std::string& editText,
                                  int& choiceIndex) {
  // A blocking queued call to one's own thread would deadlock, so on the GUI thread the dialog
  // runs directly.
  if (QThread::currentThread() == qApp->thread())
    return ShowDialog(messenger, editText, choiceIndex);
  // Widgets live on the GUI thread: another thread waits there for the answer.
  int result = mrCancel;
  // The lambda may refer to this stack frame, as the call returns only after it has run. The GUI
  // thread must not be waiting for the calling thread meanwhile, or both hang.
  QMetaObject::invokeMethod(
      qApp, [&] { result = ShowDialog(messenger, editText, choiceIndex); },
      Qt::BlockingQueuedConnection);
  return result;
}

}  // namespace scandroft
