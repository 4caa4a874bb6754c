// The window's own toolbar (the seven panes and the library search box)
// and the links the action pane's toolbar keeps of the run commands.
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolBar>

#include "app/window/action/frame_action.h"
#include "app/window/common/icons.h"
#include "app/window/common/toolbar_link.h"
#include "app/window/form/form_scandroft.h"
#include "app/window/library/frame_library.h"
#include "platform/settings.h"

namespace scandroft {

namespace {

// Both ways into the box's list keep to this cap: a new search pushes out the entries at the end,
// and loading skips what comes after the first twenty.
constexpr int kLibrarySearchHistoryMax = 20;

// Leaving the box shows the library's search text again: what was typed
// and not searched for yet is not lost, what was picked and dropped is.
class TSearchBoxFocus final : public QObject {
 public:
  // The box is the filter's parent and deletes it; the library pane is only borrowed and must
  // outlive the box's focus events.
  TSearchBoxFocus(QComboBox* box, TFrameLibrary* library) : QObject(box), FBox(box), FLibrary(library) {}

  // An editable combo box is its line edit's focus proxy, so watching the box itself is enough.
  // Returning false lets the box still handle its own focus-out.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) {
      const QString text = QString::fromStdString(FLibrary->SearchText());
      if (FBox->currentText() != text) {
        // Without the block, putting the text back would emit editTextChanged and start a
        // highlight in the library.
        const QSignalBlocker block(FBox);
        FBox->setEditText(text);
      }
    }
    return false;
  }

 private:
  QComboBox* FBox;
  TFrameLibrary* FLibrary;
};

}  // namespace

// Needs the seven view actions and FrameLibrary to exist already, since it adds their actions and
// connects to them.
void TFormScandroft::BuildMainToolbar() {
  ToolbarMain = addToolBar("Main");
  ToolbarMain->setObjectName("ToolbarMain");
  ToolbarMain->setIconSize(QSize(16, 16));
  ToolbarMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
  const struct {
    QAction* Command;
    TWindowIcon Icon;
  } panes[] = {
      {ActionViewFileSelector, icFileSelector}, {ActionViewAction, icAction},
      {ActionViewLibrary, icLibrary},           {ActionViewResults, icResults},
      {ActionViewEditor, icEditor},             {ActionViewUndo, icUndo},
      {ActionViewAssistant, icAssistant},
  };
  for (const auto& p : panes) {
    p.Command->setIcon(Icons().Icon(p.Icon));
    ToolbarMain->addAction(p.Command);
  }
  ToolbarMain->addSeparator();

  ComboLibrarySearch = new QComboBox;
  ComboLibrarySearch->setObjectName("ComboLibrarySearch");
  ComboLibrarySearch->setEditable(true);
  // Enter must not add an item by itself: entries come in through AddLibrarySearchHistory, which
  // keeps them unique and capped.
  ComboLibrarySearch->setInsertPolicy(QComboBox::NoInsert);
  ComboLibrarySearch->setMinimumContentsLength(16);
  // Like every toolbar control, no stop of the Tab order: the focus leaving
  // a pane never lands here unasked.
  ComboLibrarySearch->setFocusPolicy(Qt::ClickFocus);
  ComboLibrarySearch->lineEdit()->setPlaceholderText("Search the library");
  SetControlHint(ComboLibrarySearch, "Search library|Type a text to find the stored actions "
                                     "whose comments or description hold it; Enter finds the "
                                     "next one.");
  connect(ComboLibrarySearch, &QComboBox::editTextChanged, this, [this](const QString& text) {
    RunGuarded([&] { FrameLibrary->HighlightSearchText(text.toStdString()); });
  });
  connect(ComboLibrarySearch->lineEdit(), &QLineEdit::returnPressed, this, [this] {
    RunGuarded([this] {
      // Brings the enabled states up to date before isEnabled is read below, so Enter does not act
      // on an older state.
      FrameLibrary->UpdateCommands();
      QAction* next = FrameLibrary->ActionSearchForward;
      if (next->isEnabled()) next->trigger();
    });
  });
  ComboLibrarySearch->installEventFilter(new TSearchBoxFocus(ComboLibrarySearch, FrameLibrary));
  // The history grows from the searches the library reports, not from typing, so half-typed texts
  // stay out of it.
  FrameLibrary->OnSearch = [this](const std::string& text) { AddLibrarySearchHistory(text); };
  ToolbarMain->addWidget(ComboLibrarySearch);
  ToolbarMain->addAction(FrameLibrary->ActionSearchBackward);
  ToolbarMain->addAction(FrameLibrary->ActionSearchForward);
}

// Keeps the latest search first and each text once: with a, b, c in the list, searching b removes
// it at 1 and inserts it at 0, giving b, a, c.
void TFormScandroft::AddLibrarySearchHistory(const std::string& text) {
  if (text.empty()) return;
  const QString item = QString::fromStdString(text);
  const QSignalBlocker block(ComboLibrarySearch);
  const int at = ComboLibrarySearch->findText(item, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (at >= 0) ComboLibrarySearch->removeItem(at);
  // Trims to 19 before the insert, so the list ends at 20 at most.
  while (ComboLibrarySearch->count() >= kLibrarySearchHistoryMax)
    ComboLibrarySearch->removeItem(ComboLibrarySearch->count() - 1);
  ComboLibrarySearch->insertItem(0, item);
  ComboLibrarySearch->setCurrentIndex(0);
  // Removing items can change the current one and with it the edit text, so the searched text is
  // set again.
  ComboLibrarySearch->setEditText(item);
}

// Section "Library", "SearchHistory": the box's items, one per line.
void TFormScandroft::LoadLibrarySearchHistory() {
  const QSignalBlocker block(ComboLibrarySearch);
  ComboLibrarySearch->clear();
  const std::string history = FStore->ReadString("Library", "SearchHistory", "");
  std::size_t start = 0;
  while (start < history.size()) {
    std::size_t end = history.find('\n', start);
    if (end == std::string::npos) end = history.size();
    // Empty lines are dropped: "a\n\nb" gives a, then an empty stretch at 2, then b.
    if (end > start && ComboLibrarySearch->count() < kLibrarySearchHistoryMax)
      ComboLibrarySearch->addItem(QString::fromStdString(history.substr(start, end - start)));
    start = end + 1;
  }
  // The first item added to an empty combo box becomes current and fills the edit field; the box
  // should start blank.
  ComboLibrarySearch->setEditText({});
}

// Writes the items in list order with no newline at the end, so loading restores the latest search
// first. An empty list is stored as an empty string, which loads as no items.
void TFormScandroft::SaveLibrarySearchHistory() {
  std::string history;
  for (int i = 0; i < ComboLibrarySearch->count(); ++i)
    history += (i ? "\n" : "") + ComboLibrarySearch->itemText(i).toStdString();
  FStore->WriteString("Library", "SearchHistory", history);
}

void TFormScandroft::FindActionButtonLinks(TToolbarLink*& executeLink,
                                           TToolbarLink*& quickLink) const {
  // Cleared before the early return, so a caller gets null rather than leftover pointers and must
  // check for it.
  executeLink = quickLink = nullptr;
  // Asked while the pane is being made, too.
  if (!FrameAction) return;
  const auto* bar = FrameAction->findChild<QToolBar*>("ToolbarAction");
  executeLink = TToolbarLink::Find(bar, FrameAction->ActionExecute);
  quickLink = TToolbarLink::Find(bar, FrameAction->ActionQuickExecute);
}

}  // namespace scandroft
