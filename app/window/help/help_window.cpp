/*
 * Shows the help pages of a local folder in a text browser, with a tree of contents beside it and
 * a search in the page. Clicks in the tree and calls from outside go through ShowTopic, links go
 * through OpenLink, and Back and Forward use the browser's own history. All of these end in a new
 * source for the browser, and its sourceChanged signal leads to PageShown, which selects the
 * matching row, so the tree follows the browser however the page was reached. An empty folder is
 * settled in the constructor: the window then shows a message and ShowTopic opens nothing.
 */
#include "app/window/help/help_window.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/panes/help_topics.h"
#include "app/window/common/theme_icon.h"
#include "editor_controls/qt/qt_errors.h"
#include "ui/controls/web_link.h"

namespace scandroft {

namespace {

// The parent owns the button. An "&" in the text gives an Alt key; the find buttons pass an empty
// text and so show their icon alone.
QToolButton* Button(QWidget* parent, const char* name, const char* text, const char* tip, QIcon icon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(tip);
  button->setIcon(std::move(icon));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  return button;
}

// "repeat.html#limit" of a page of the folder; empty for anything else.
std::string PageOf(const QUrl& url, const std::string& folder) {
  // The folder is compared as plain text and cut off by its length, so it must end in "/": with
  // "/opt/help/", the file "/opt/help/repeat.html" gives "repeat.html". An empty folder would be a
  // prefix of every path and is ruled out first.
  if (!url.isLocalFile() || folder.empty()) return {};
  const QString file = url.toLocalFile();
  const QString base = QString::fromStdString(folder);
  if (!file.startsWith(base)) return {};
  std::string page = file.mid(base.size()).toStdString();
  if (url.hasFragment()) page += "#" + url.fragment().toStdString();
  return page;
}

}  // namespace

TFormHelp::TFormHelp(const std::string& folder, QWidget* parent)
    : QWidget(parent, Qt::Window), FFolder(folder) {
  setObjectName("FormHelp");
  setWindowTitle("Scandroft Help");
  resize(980, 680);

  BtnBack = Button(this, "BtnBack", "&Back", "Back to the page shown before (Alt+Left)",
                   ThemeIcon("go-previous", QStyle::SP_ArrowBack));
  BtnForward = Button(this, "BtnForward", "&Forward", "Forward again (Alt+Right)",
                      ThemeIcon("go-next", QStyle::SP_ArrowForward));
  BtnContents = Button(this, "BtnContents", "&Contents", "The contents page",
                       ThemeIcon("go-home", QStyle::SP_DirHomeIcon));
  auto* findLabel = new QLabel("F&ind in page:", this);
  EditFind = new QLineEdit(this);
  EditFind->setObjectName("EditFind");
  EditFind->setClearButtonEnabled(true);
  EditFind->setPlaceholderText("Ctrl+F");
  findLabel->setBuddy(EditFind);
  BtnFindPrevious = Button(this, "BtnFindPrevious", "", "Previous place (Shift+F3)",
                           ThemeIcon("go-up", QStyle::SP_ArrowUp));
  BtnFindNext = Button(this, "BtnFindNext", "", "Next place (F3, Enter)",
                       ThemeIcon("go-down", QStyle::SP_ArrowDown));
  LabelFind = new QLabel(this);
  LabelFind->setObjectName("LabelFind");

  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(0, 0, 0, 0);
  bar->addWidget(BtnBack);
  bar->addWidget(BtnForward);
  bar->addWidget(BtnContents);
  bar->addStretch(1);
  bar->addWidget(findLabel);
  bar->addWidget(EditFind, 0);
  bar->addWidget(BtnFindPrevious);
  bar->addWidget(BtnFindNext);
  bar->addWidget(LabelFind);
  EditFind->setMinimumWidth(220);

  Contents = new QTreeWidget(this);
  Contents->setObjectName("Contents");
  Contents->setHeaderHidden(true);
  Contents->setRootIsDecorated(true);
  // The latest level 0 row, under which deeper entries are hung. Levels 0, 1, 1, 0, 1 give two top
  // rows with two children and one child. An entry of a deeper level that comes before any section
  // becomes a top row itself.
  QTreeWidgetItem* section = nullptr;
  for (const THelpContentsEntry& entry : HelpContents()) {
    auto* item = entry.Level > 0 && section ? new QTreeWidgetItem(section) : new QTreeWidgetItem(Contents);
    if (entry.Level == 0) section = item;
    item->setText(0, entry.Title);
    // The page name travels with the row: a click hands it to ShowTopic, and PageShown compares it
    // with the page on show.
    item->setData(0, Qt::UserRole, QString(entry.Page));
  }
  Contents->expandAll();

  Browser = new QTextBrowser(this);
  Browser->setObjectName("Browser");
  // Links are followed here: pages of the folder in this window, web
  // addresses by the desktop.
  Browser->setOpenLinks(false);
  if (!FFolder.empty()) Browser->setSearchPaths({QString::fromStdString(FFolder)});

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName("Splitter");
  splitter->addWidget(Contents);
  splitter->addWidget(Browser);
  // Only the browser takes the room gained when the window grows; the contents keep their width.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({240, 740});

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(splitter, 1);

  connect(BtnBack, &QToolButton::clicked, Browser, &QTextBrowser::backward);
  connect(BtnForward, &QToolButton::clicked, Browser, &QTextBrowser::forward);
  connect(BtnContents, &QToolButton::clicked, this, [this] { ShowTopic(kHelpContentsPage); });
  connect(Browser, &QTextBrowser::backwardAvailable, BtnBack, &QToolButton::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, BtnForward, &QToolButton::setEnabled);
  connect(Browser, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& url) { GuardQtEvent([&] { OpenLink(url); }); });
  connect(Browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) { PageShown(url); });
  // Clicking and activating are both connected, so Enter works in the tree too. Where the desktop
  // activates on a single click both signals arrive, and the second call finds its page already
  // current.
  connect(Contents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    ShowTopic(item->data(0, Qt::UserRole).toString().toStdString());
  });
  connect(Contents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    ShowTopic(item->data(0, Qt::UserRole).toString().toStdString());
  });
  connect(EditFind, &QLineEdit::returnPressed, this, [this] { FindInPage(false); });
  connect(EditFind, &QLineEdit::textChanged, this, [this] { LabelFind->clear(); });
  connect(BtnFindNext, &QToolButton::clicked, this, [this] { FindInPage(false); });
  connect(BtnFindPrevious, &QToolButton::clicked, this, [this] { FindInPage(true); });
  const struct {
    QKeySequence Keys;
    std::function<void()> Run;
  } keys[] = {
      {QKeySequence::Find, [this] { EditFind->setFocus(); EditFind->selectAll(); }},
      {QKeySequence(Qt::Key_F3), [this] { FindInPage(false); }},
      {QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindInPage(true); }},
      {QKeySequence::Back, [this] { Browser->backward(); }},
      {QKeySequence::Forward, [this] { Browser->forward(); }},
      {QKeySequence(Qt::Key_Escape), [this] { close(); }},
  };
  // connect copies key.Run, so the shortcuts go on working after the local table is gone. The
  // window owns the shortcuts.
  for (const auto& key : keys) {
    auto* shortcut = new QShortcut(key.Keys, this);
    connect(shortcut, &QShortcut::activated, this, key.Run);
  }
  // The browser reports backwardAvailable and forwardAvailable as its history changes, so the
  // state before the first page has to be set by hand.
  BtnBack->setEnabled(false);
  BtnForward->setEnabled(false);
  if (FFolder.empty()) ShowMissingFolder();
}

// The window is brought forward before the folder is looked at, so that the message about missing
// pages is seen as well. A page that is already current, "#" part included, is not set again.
void TFormHelp::ShowTopic(const std::string& page) {
  if (!isVisible()) show();
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (FFolder.empty()) return;
  if (page == CurrentPage()) return;
  // The fragment is set apart from the path, because fromLocalFile would take a "#" as part of the
  // file name. For "repeat.html#limit" hash is 11: the path ends in "repeat.html" and the fragment
  // is "limit". Without a "#", substr(0, npos) takes the whole name.
  const std::size_t hash = page.find('#');
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(FFolder + page.substr(0, hash)));
  if (hash != std::string::npos) url.setFragment(QString::fromStdString(page.substr(hash + 1)));
  Browser->setSource(url);
}

std::string TFormHelp::CurrentPage() const { return PageOf(Browser->source(), FFolder); }

bool TFormHelp::FindInPage(bool backward) {
  const QString text = EditFind->text();
  if (text.isEmpty()) return false;
  // No case flag is given, so the search ignores case. It starts at the browser's text cursor,
  // which a found place moves and selects; repeated calls therefore walk through the page.
  const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  bool found = Browser->find(text, flags);
  if (!found) {
    // Round the end of the page and once more.
    QTextCursor cursor = Browser->textCursor();
    // Forward goes on from the start and backward from the end. A text that occurs once is thus
    // found again at the same place and still counts as found.
    cursor.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    Browser->setTextCursor(cursor);
    found = Browser->find(text, flags);
  }
  LabelFind->setText(found ? QString() : "Not found");
  return found;
}

void TFormHelp::OpenLink(const QUrl& url) {
  // A relative link is resolved against the page on show, so "#limit" stays in that page and
  // "repeat.html" is looked for beside it.
  const QUrl target = Browser->source().resolved(url);
  if (target.isLocalFile()) {
    Browser->setSource(target);
  } else {
    OpenWebLink(target.toString().toStdString());
  }
}

void TFormHelp::PageShown(const QUrl& url) {
  LabelFind->clear();
  std::string page = PageOf(url, FFolder);
  // The rows are matched by page without the "#" part, so "repeat.html#limit" selects the row of
  // "repeat.html". When several rows hold the page, the first one wins.
  page = page.substr(0, page.find('#'));
  QTreeWidgetItemIterator it(Contents);
  for (; *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toString().toStdString() == page) break;
  const QSignalBlocker block(Contents);
  // *it is null when no row holds the page; the tree then loses its current row here and its
  // highlight below, instead of pointing at the page before.
  Contents->setCurrentItem(*it);
  if (!*it) Contents->clearSelection();
}

// The text is set as HTML and not as a source, so CurrentPage stays empty. The contents and their
// button are disabled because they lead to pages that cannot be opened.
void TFormHelp::ShowMissingFolder() {
  Contents->setEnabled(false);
  BtnContents->setEnabled(false);
  Browser->setHtml(
      "<h1>The help pages are missing</h1><p>Scandroft looks for them in the folder "
      "<code>help</code> beside the program and in <code>share/scandroft/help</code> of the "
      "installed program. Installing Scandroft again puts them back.</p><p>Meanwhile the "
      "assistant pane explains each control when it has the focus.</p>");
}

}  // namespace scandroft
