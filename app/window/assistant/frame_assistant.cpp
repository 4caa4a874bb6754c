#include "app/window/assistant/frame_assistant.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFontDatabase>
#include <QLabel>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/panes/html_text.h"
#include "app/window/form/form_scandroft.h"

namespace scandroft {

namespace {

TFrameAssistant* TheAssistant = nullptr;

// The window's controls carry their hints as HTML; a dialog's controls
// (the preferences) carry the plain "Title|text" form, shown here as ours.
std::string HintOf(const QWidget* focus) {
  if (!focus) return {};
  const QString tip = focus->statusTip();
  if (tip.isEmpty() || Qt::mightBeRichText(tip)) return tip.toStdString();
  return MakeHtmlHint(EscapeHtml(tip.toStdString())).StatusTip;
}

}  // namespace

TFrameAssistant* Assistant() { return TheAssistant; }

TFrameAssistant::TFrameAssistant(TFormScandroft& form) : TFrame(form, "FrameAssistant") {
  FLabel = new QLabel;
  FLabel->setObjectName("HTMLabel");
  FLabel->setTextFormat(Qt::RichText);
  FLabel->setWordWrap(true);
  FLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FLabel->setMargin(6);
  // The href comes as written ("Action.EditSearchText"), no URL parsing.
  FLabel->setOpenExternalLinks(false);
  FLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  connect(FLabel, &QLabel::linkActivated, this, [this](const QString& link) { LinkActivated(link); });
  FScroll = new QScrollArea;
  FScroll->setWidget(FLabel);
  FScroll->setWidgetResizable(true);
  FScroll->setFrameShape(QFrame::NoFrame);
  FScroll->setBackgroundRole(QPalette::Base);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FScroll);
  ApplyState();
  ApplyPreferences();
  TheAssistant = this;
  HookEvents();
}

TFrameAssistant::~TFrameAssistant() {
  disconnect(FFocusHook);
  if (TheAssistant == this) TheAssistant = nullptr;
}

void TFrameAssistant::HookEvents() {
  disconnect(FFocusHook);
  // Focus that enters from outside (the window activated, at start-up or
  // later) lands where it was: the text already shown (the welcome text at
  // first) stays. Moves inside the program show their hints.
  FFocusHook = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
    if (old) ActiveControlChanged();
  });
}

QString TFrameAssistant::Text() const { return FLabel->text(); }

void TFrameAssistant::ApplyState() {
  const QString text = QString::fromStdString(FState.Text());
  if (FLabel->text() != text) FLabel->setText(text);
}

bool TFrameAssistant::PanelVisible() const {
  // Shown in the layout, whether or not its tab is the front one.
  return Form().PanelAssistant->toggleViewAction()->isChecked();
}

void TFrameAssistant::ActiveControlChanged() {
  QWidget* focus = QApplication::focusWidget();
  FState.ActiveControlChanged(focus != nullptr, HintOf(focus));
  ApplyState();
}

void TFrameAssistant::ApplicationHint(const QString& hint) {
  FState.ApplicationHint(hint.toStdString());
  ApplyState();
}

void TFrameAssistant::ShowError(const std::string& title, const std::string& message) {
  FState.ShowError(title, message, PanelVisible());
  ApplyState();
  Form().ActionViewAssistant->trigger();
}

void TFrameAssistant::ResetHint() {
  QWidget* focus = QApplication::focusWidget();
  const TAssistantState::TPanelChange change = FState.ResetHint(focus != nullptr, HintOf(focus));
  ApplyState();
  if (change == TAssistantState::pcHide) Form().PanelAssistant->hide();
}

void TFrameAssistant::ShowWelcome() {
  FState.ShowWelcome();
  ApplyState();
}

void TFrameAssistant::ApplyPreferences() {
  FLabel->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

void TFrameAssistant::LinkActivated(const QString& link) {
  RunGuarded([&] {
    if (TAssistantState::IsClearError(link.toStdString()))
      ResetHint();
    else
      Form().ShowTopic(link.toStdString());
  });
}

}  // namespace scandroft
