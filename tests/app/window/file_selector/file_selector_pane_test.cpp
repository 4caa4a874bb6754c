// The file selector pane in the window, offscreen, over a fixture tree:
// marking and its images, validation that finds a deep faulty folder, the
// path box, listings kept current, selection files, and a run from folders
// included with the mouse.
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/panes/file_selector_rules.h"
#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/common/pane_favorites.h"
#include "app/window/common/popup_external_editors.h"
#include "app/window/file_selector/file_selector_tree.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "app/window/results/frame_results.h"
#include "app/window/undo/frame_undo.h"
#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/qt/network_login_form.h"
#include "model/selection/fs_item.h"
#include "model/selection/fs_network.h"
#include "model/selection/network_login.h"
#include "platform/dispatcher.h"
#include "platform/files.h"
#include "platform/exceptions.h"
#include "platform/network_browse.h"
#include "platform/network_paths.h"
#include "platform/settings.h"
#include "platform/streams.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"
#include "ui/favorites/favorites.h"
#include "ui/history/history_menu.h"
#include "ui/messenger/messenger.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

class FileSelectorPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindowTests();
    fs::create_directories(FDir / "tree/top/mid/deep");
    fs::create_directories(FDir / "tree/other");
    FDir.Write("tree/top/mid/deep/a.txt", "a needle\n");
    FDir.Write("tree/top/mid/b.txt", "no\n");
    FDir.Write("tree/top/c.txt", "needle needle\n");
    FDir.Write("tree/other/d.txt", "needle\n");
  }
  void Open(const std::vector<std::string>& arguments = {}) {
    FForm = OpenWindow(arguments);
    ASSERT_TRUE(WaitIdle(*FForm));
    FPane = FForm->FrameFileSelector;
  }
  std::string Tree() const { return FDir / "tree"; }
  TFSItem* Item(const std::string& relative) {
    return FPane->FileSelection().FindItem(Tree() + relative, false, true, false);
  }
  int ImageOf(TFSItem* item) {
    const QModelIndex index = FPane->Model()->FindOrAddNode(item);
    return index.data(TFileSelectorModel::StateImageRole).toInt();
  }
  QModelIndex IndexOf(TFSItem* item) { return FPane->Model()->FindOrAddNode(item); }

  TTempDir FDir;
  TScriptedPresenter FPresenter;
  std::unique_ptr<TFormScandroft> FForm;
  TFrameFileSelector* FPane = nullptr;
};

TEST_F(FileSelectorPaneTest, MarkingAFolderChangesTheImagesOfItsAncestorsAndItsFiles) {
  Open();
  TFSItem* mid = Item("/top/mid");
  ASSERT_NE(mid, nullptr);
  ASSERT_TRUE(FPane->SelectItem(mid));
  EXPECT_EQ(FPane->SelectedItem(), mid);
  EXPECT_EQ(ImageOf(Item("/top")), siNone);
  FPane->ActionMarkRecurse->trigger();
  EXPECT_TRUE(FPane->ActionMarkRecurse->isChecked());
  EXPECT_FALSE(FPane->ActionMark->isChecked());
  EXPECT_EQ(ImageOf(mid), siMarkedRecurse);
  EXPECT_EQ(ImageOf(Item("/top")), siPartly);
  EXPECT_EQ(ImageOf(Item("")), siPartly);
  EXPECT_EQ(ImageOf(Item("/top/mid/b.txt")), siPartly);
  EXPECT_EQ(ImageOf(Item("/top/mid/deep")), siGoverned);
  EXPECT_EQ(ImageOf(Item("/top/c.txt")), siNone);
  // Excluding a file below.
  ASSERT_TRUE(FPane->SelectItem(Item("/top/mid/b.txt")));
  FPane->ActionUnmark->trigger();
  EXPECT_EQ(ImageOf(Item("/top/mid/b.txt")), siExcluded);
  EXPECT_TRUE(FPane->ActionUnmark->isChecked());
  // Clearing the branch takes everything back.
  ASSERT_TRUE(FPane->SelectItem(Item("/top")));
  FPane->ActionClearRecurse->trigger();
  EXPECT_EQ(ImageOf(mid), siNone);
  EXPECT_EQ(ImageOf(Item("/top")), siNone);
  EXPECT_FALSE(FPane->FileSelection().HasMarks());
}

TEST_F(FileSelectorPaneTest, ABadMaskOnADeepUnopenedFolderIsOpenedSelectedAndExplained) {
  Open({"-search", "-literal", "-searchtext", "needle"});
  FPane->FileSelection().SetGlobalMasks({u"", u"", false, false});
  auto* deep = dynamic_cast<TFSFolder*>(Item("/top/mid/deep"));
  ASSERT_NE(deep, nullptr);
  deep->SetMarks(true, false);
  deep->SetMasks(u"(unclosed", u"", true);
  deep->UpdateIncluded(true, false);
  FPane->RebuildTree(false);
  FPane->Tree()->setCurrentIndex({});
  FPane->Tree()->collapseAll();
  FForm->FrameAction->ActionPreview->trigger();
  ASSERT_TRUE(WaitIdle(*FForm));
  EXPECT_FALSE(FForm->Running());
  EXPECT_EQ(FPane->SelectedItem(), deep);
  EXPECT_TRUE(FPane->Tree()->isExpanded(IndexOf(Item("/top/mid"))));
  EXPECT_TRUE(FForm->FrameAssistant->Text().contains("Invalid file mask")) << FForm->FrameAssistant->Text().toStdString();

  // Nothing marked at all.
  FPane->FileSelection().ClearMarks();
  FForm->FrameAction->ActionPreview->trigger();
  ASSERT_TRUE(WaitIdle(*FForm));
  EXPECT_TRUE(FForm->FrameAssistant->Text().contains("No files included in the search"));
  EXPECT_TRUE(FForm->FrameAssistant->Text().contains("HREF=\"FileSelector.Tree\""));
}

TEST_F(FileSelectorPaneTest, TypingAPathSelectsItsNodeOrOpensItsFolder) {
  Open();
  QLineEdit* edit = FPane->EditPath();
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromStdString(Tree() + "/top/mid/b.txt"));
  EXPECT_EQ(FPane->SelectedItem(), Item("/top/mid/b.txt"));
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromStdString(Tree() + "/other/none.txt"));
  TFSItem* other = Item("/other");
  EXPECT_EQ(FPane->SelectedItem(), other);
  EXPECT_TRUE(FPane->Tree()->isExpanded(IndexOf(other)));
  // Up and Down walk the tree from the box.
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(FPane->SelectedItem(), Item("/other/d.txt"));
  EXPECT_EQ(edit->text().toStdString(), Tree() + "/other/d.txt");
}

// A typed path deep in a long folder ends with its node in sight.
TEST_F(FileSelectorPaneTest, ATypedPathScrollsItsNodeIntoView) {
  for (int i = 0; i < 300; ++i) fs::create_directories(FDir / ("tree/many/d" + std::to_string(1000 + i)));
  FDir.Write("tree/many/d1250/z.txt", "z\n");
  Open();
  QTreeView* tree = FPane->Tree();
  QLineEdit* edit = FPane->EditPath();
  for (const std::string path : {"/many/d1250", "/many/d1250/z.txt", "/many/d1010", "/many/d1299"}) {
    SCOPED_TRACE(path);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(Tree() + path));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(FPane->SelectedItem(), Item(path));
    // The view lays its rows out from the event loop, later under load.
    const auto inSight = [&] { return tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())); };
    EXPECT_TRUE(WaitUntil(inSight, 5000))
        << tree->visualRect(tree->currentIndex()).top() << " of " << tree->viewport()->height();
  }
}

TEST_F(FileSelectorPaneTest, ANewFileShowsAtOnceOrAfterTheRunThatLockedTheSelection) {
  Open();
  TFSItem* other = Item("/other");
  ASSERT_TRUE(FPane->SelectItem(other));
  FPane->Tree()->expand(IndexOf(other));
  TFileSelectorModel& model = *FPane->Model();
  // An opened folder is listed from the event loop.
  ASSERT_TRUE(WaitUntil([&] { return model.rowCount(IndexOf(other)) == 1; }, 5000));
  FDir.Write("tree/other/new.txt", "x");
  EXPECT_TRUE(WaitUntil([&] { return model.rowCount(IndexOf(other)) == 2; }, 5000));
  FPane->LockSelection();
  FDir.Write("tree/other/later.txt", "x");
  WaitUntil([] { return false; }, 500);
  EXPECT_EQ(model.rowCount(IndexOf(other)), 2);
  FPane->UnlockSelection();
  EXPECT_TRUE(WaitUntil([&] { return model.rowCount(IndexOf(other)) == 3; }, 5000));
  fs::remove(FDir / "tree/other/new.txt");
  EXPECT_TRUE(WaitUntil([&] { return model.rowCount(IndexOf(other)) == 2; }, 5000));
}

// A changed folder is read again on another thread: the loop runs on while
// the read waits, the rows follow once it is done, and changes that came
// meanwhile are read once more.
TEST_F(FileSelectorPaneTest, AChangedFolderIsReadOffTheMainThreadWhileTheLoopRuns) {
  Open();
  TFSItem* other = Item("/other");
  ASSERT_TRUE(FPane->SelectItem(other));
  FPane->Tree()->expand(IndexOf(other));
  TFileSelectorModel& model = *FPane->Model();
  ASSERT_TRUE(WaitUntil([&] { return model.rowCount(IndexOf(other)) == 1; }, 5000));
  const std::thread::id mainThread = std::this_thread::get_id();
  std::mutex lock;
  bool release = false;
  std::atomic<int> reads{0}, readsOnMain{0};
  model.SetFolderRead([&](const std::string& path, const std::function<bool()>& keepGoing) {
    if (std::this_thread::get_id() == mainThread) ++readsOnMain;
    ++reads;
    for (;;) {
      {
        std::lock_guard<std::mutex> hold(lock);
        if (release || !keepGoing()) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ReadDisplayListing(path, keepGoing);
  });
  FDir.Write("tree/other/new.txt", "x");
  ASSERT_TRUE(WaitUntil([&] { return reads > 0; }, 5000));
  // While the read waits, more changes come and the loop keeps running.
  FDir.Write("tree/other/more.txt", "x");
  bool fired = false;
  QTimer::singleShot(50, [&] { fired = true; });
  EXPECT_TRUE(WaitUntil([&] { return fired; }, 2000));
  EXPECT_EQ(model.rowCount(IndexOf(other)), 1);
  {
    std::lock_guard<std::mutex> hold(lock);
    release = true;
  }
  EXPECT_TRUE(WaitUntil([&] { return model.rowCount(IndexOf(other)) == 3; }, 5000));
  fs::remove(FDir / "tree/other/new.txt");
  EXPECT_TRUE(WaitUntil([&] { return model.rowCount(IndexOf(other)) == 2; }, 5000));
  EXPECT_EQ(readsOnMain, 0);
  EXPECT_EQ(FPane->FileSelection().FindItem(Tree() + "/other/new.txt", false, false, false), nullptr);
}

// Rows that come above the first visible row, or go, leave that row where
// it is; a right click acts on the row the button went down on.
TEST_F(FileSelectorPaneTest, RowsComingAboveTheFirstVisibleRowLeaveItInPlace) {
  for (int i = 0; i < 200; ++i) fs::create_directories(FDir / ("tree/many/m" + std::to_string(1000 + i)));
  Open();
  QTreeView* tree = FPane->Tree();
  TFileSelectorModel& model = *FPane->Model();
  TFSItem* many = Item("/many");
  ASSERT_TRUE(FPane->SelectItem(Item("/many/m1100")));
  tree->scrollTo(IndexOf(Item("/many/m1100")), QAbstractItemView::PositionAtTop);
  const auto topItem = [&] { return model.Item(tree->indexAt(QPoint(1, 1))); };
  ASSERT_EQ(topItem(), Item("/many/m1100"));
  const int place = tree->visualRect(IndexOf(Item("/many/m1105"))).top();
  for (int i = 0; i < 30; ++i) fs::create_directories(FDir / ("tree/many/a" + std::to_string(i)));
  // The view settles from the event loop once the rows are in.
  const auto settled = [&](int rows) {
    return model.rowCount(IndexOf(many)) == rows && topItem() == Item("/many/m1100") &&
           tree->visualRect(IndexOf(Item("/many/m1105"))).top() == place;
  };
  EXPECT_TRUE(WaitUntil([&] { return settled(230); }, 10000)) << model.rowCount(IndexOf(many));
  for (int i = 0; i < 30; i += 2) fs::remove(FDir / ("tree/many/a" + std::to_string(i)));
  EXPECT_TRUE(WaitUntil([&] { return settled(215); }, 10000)) << model.rowCount(IndexOf(many));

  // The button goes down on m1105; the rows move before the menu comes.
  const QPoint at = tree->visualRect(IndexOf(Item("/many/m1105"))).center();
  QTest::mousePress(tree->viewport(), Qt::RightButton, {}, at);
  tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->value() + 3);
  ASSERT_NE(model.Item(tree->indexAt(at)), Item("/many/m1105"));
  const std::string menu = PoppedUpMenu([&] {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
  });
  QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, at);
  EXPECT_NE(menu.find("Include File or Folder"), std::string::npos) << menu;
  EXPECT_EQ(FPane->SelectedItem(), Item("/many/m1105"));
  FPane->ActionMark->trigger();
  EXPECT_EQ(ImageOf(Item("/many/m1105")), siMarked);
}

// Enter in the path box includes what the typed path names: a folder with
// its subfolders, a file; a path that names nothing includes nothing.
TEST_F(FileSelectorPaneTest, EnterInThePathBoxIncludesWhatTheTypedPathNames) {
  Open();
  QLineEdit* edit = FPane->EditPath();
  struct TCase {
    const char* Path;
    const char* Item;
    int Image;
  };
  const TCase cases[] = {
      {"/top", "/top", siMarkedRecurse},
      {"/top/mid/", "/top/mid", siMarkedRecurse},
      {"/other/d.txt", "/other/d.txt", siMarked},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(Tree() + c.Path));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(FPane->SelectedItem(), Item(c.Item));
    EXPECT_EQ(ImageOf(Item(c.Item)), c.Image);
  }
  FPane->ActionClear->trigger();
  ASSERT_FALSE(FPane->FileSelection().HasMarks());
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromStdString(Tree() + "/other/none.txt"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(FPane->FileSelection().HasMarks());
  EXPECT_EQ(ImageOf(Item("/other")), siNone);
}

TEST_F(FileSelectorPaneTest, ASelectionFileRoundTripsAndAFailedSaveChangesNothing) {
  Open();
  auto* top = dynamic_cast<TFSFolder*>(Item("/top"));
  ASSERT_TRUE(FPane->SelectItem(top));
  FPane->ActionMarkRecurse->trigger();
  const std::string file = FDir / "sel.mxf";
  FPane->SaveFileSelectionFile(file);
  EXPECT_EQ(FPane->FileSelectionFileName(), file);
  const std::string saved = ReadFile(file);
  EXPECT_NE(saved.find("fileselectionfile"), std::string::npos);
  EXPECT_THROW(FPane->SaveFileSelectionFile(FDir / "missing/sel.mxf"), Exception);
  EXPECT_EQ(FPane->FileSelectionFileName(), file);
  EXPECT_EQ(ReadFile(file), saved);

  FPane->ActionClear->trigger();
  EXPECT_FALSE(FPane->FileSelection().HasMarks());
  EXPECT_EQ(FPane->FileSelectionFileName(), "");
  ASSERT_TRUE(FPane->OpenFileSelectionFile(file));
  EXPECT_TRUE(Item("/top")->Marked());
  EXPECT_EQ(FPane->SelectedItem(), Item("/top"));  // the first marked
  EXPECT_EQ(FPane->FileSelectionFileName(), file);
  // A damaged file leaves the selection as it was.
  const std::string bad = FDir.Write("bad.mxf", "<?xml version=\"1.0\"?><mxr:scandroft version=\"3.3\"><fileselectionfile>");
  EXPECT_FALSE(FPane->LoadFileSelectionFile(bad));
  EXPECT_TRUE(FForm->FrameAssistant->Text().contains("Unable to Open Scandroft File Selection"));
  EXPECT_TRUE(Item("/top")->Marked());
  EXPECT_EQ(FPane->FileSelectionFileName(), file);
}

TEST_F(FileSelectorPaneTest, FoldersIncludedWithTheMouseAreSearchedAndShowTheirCounts) {
  Open({"-search", "-literal", "-searchtext", "needle"});
  QTreeView* tree = FPane->Tree();
  for (const char* folder : {"/top", "/other"}) {
    const QModelIndex index = IndexOf(Item(folder));
    ASSERT_TRUE(index.isValid());
    tree->scrollTo(index);
    const QRect rect = tree->visualRect(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(FPane->SelectedItem(), Item(folder));
    FPane->ActionMarkRecurse->trigger();
  }
  FForm->FrameAction->ActionPreview->trigger();
  ASSERT_TRUE(WaitIdle(*FForm));
  ASSERT_NE(FForm->FrameResults->Results(), nullptr);
  EXPECT_EQ(FForm->FrameResults->Results()->MatchedFileCount(), 3);
  EXPECT_TRUE(FPane->FileSelection().HasResults());
  EXPECT_EQ(IndexOf(Item("/top")).data().toString().toStdString(), "top (3, 2/3)");
  // "Matched" leaves out b.txt, which has none.
  FPane->ActionShowMatched->trigger();
  EXPECT_TRUE(FPane->ActionShowMatched->isChecked());
  EXPECT_FALSE(IndexOf(Item("/top/mid/b.txt")).isValid());
  EXPECT_TRUE(IndexOf(Item("/top/mid/deep/a.txt")).isValid());
  FPane->ActionShowAll->trigger();
  EXPECT_TRUE(IndexOf(Item("/top/mid/b.txt")).isValid());
}

// The counts follow the disk: backups a run made count while they are
// there, and no longer once an undo has deleted them.
TEST_F(FileSelectorPaneTest, AfterAnUndoTheCountsLeaveOutTheDeletedBackups) {
  Open({"-replace", "-literal", "-searchtext", "needle", "-replacetext", "pin", "-backup", "1", "0",
        "-folderrecurse", Tree() + "/top"});
  TFrameUndo& undo = *FForm->FrameUndo;
  FForm->ActionViewUndo->trigger();
  ASSERT_TRUE(WaitUntil([&] { return undo.HistoryReceived(); }, 20000));
  const int before = undo.List()->topLevelItemCount();
  FForm->FrameAction->ActionExecute->trigger();
  ASSERT_TRUE(WaitIdle(*FForm));
  ASSERT_TRUE(fs::exists(Tree() + "/top/c.txt.bak"));
  const std::string caption = IndexOf(Item("/top")).data().toString().toStdString();
  EXPECT_EQ(caption.substr(0, caption.find('/')), "top (3, 2");
  ASSERT_TRUE(WaitUntil([&] { return undo.List()->topLevelItemCount() == before + 1; }, 20000));
  ASSERT_TRUE(WaitUntil([&] { return undo.ActionUndo->isEnabled(); }, 20000));
  undo.ActionUndo->trigger();
  ASSERT_TRUE(WaitUntil([&] { return !fs::exists(Tree() + "/top/c.txt.bak"); }, 20000));
  EXPECT_TRUE(WaitUntil([&] { return IndexOf(Item("/top")).data().toString() == "top (3, 2/3)"; }, 20000))
      << IndexOf(Item("/top")).data().toString().toStdString();
}

TEST_F(FileSelectorPaneTest, AnArchiveMemberOpensUnderItsNameInAPrivateFolder) {
  Open();
  const std::string archive = FDir / "pack.zip";
  TListedVCLZip* zip = ArchiveList().OpenArchive(archive, true);
  ASSERT_NE(zip, nullptr);
  TMemoryStream in;
  in.WriteBuffer("member", 6);
  ASSERT_EQ(zip->ZipFromStream(in, "docs/name.txt"), 1);
  ArchiveList().ReleaseArchive(zip, true);
  const std::string copy = TPopupExternalEditors::ExtractArchived(archive + "::docs/name.txt");
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(fs::path(copy).filename(), "name.txt");
  EXPECT_EQ(ReadFile(copy), "member");
  struct stat st;
  ASSERT_EQ(stat(fs::path(copy).parent_path().parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The menu for the member offers the editor pane and the file manager.
  TPopupExternalEditors& menu = *FForm->PopupExternalEditorsFileSelector;
  menu.BuildForFile(archive + "::docs/name.txt", nullptr, 0, 0, 0, 0, nullptr);
  ASSERT_FALSE(menu.Items().empty());
  EXPECT_EQ(menu.Items().back().Caption, "Edit name.txt in Scandroft");
  EXPECT_EQ(menu.Folder(), FDir.Path() + "/");
}

// Runs an action once when the watched widget is shown.
class TOnShow : public QObject {
 public:
  std::function<void()> Action;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show && Action) {
      const std::function<void()> action = std::move(Action);
      Action = nullptr;
      action();
    }
    return false;
  }
};

// Opening a folder big enough that its listing looks for Esc while it
// reads: Esc stops it, the folder stays unlisted and closed, the progress
// goes; meanwhile a worker's call to the window waits for the listing's
// end. Then the folder opens whole.
TEST_F(FileSelectorPaneTest, EscStopsABigListingAndWorkersWaitForItsEnd) {
  constexpr int kCount = 10000;
  fs::create_directories(FDir / "tree/big");
  for (int i = 0; i < kCount; ++i) FDir.Write("tree/big/f" + std::to_string(i) + ".txt", "");
  Open();
  auto* big = dynamic_cast<TFSFolder*>(Item("/big"));
  ASSERT_NE(big, nullptr);
  QTreeView* tree = FPane->Tree();
  tree->show();
  TFileSelectorModel& model = *FPane->Model();
  // The folders above it are listed (they are small: nothing looks for Esc).
  ASSERT_TRUE(IndexOf(big).isValid());
  bool ran = false, ranAfterListing = false;
  // Both reach the window once the listing shows its progress: the
  // worker's call comes first.
  TOnShow onShow;
  FPane->findChild<QLabel*>("LabelGlob")->installEventFilter(&onShow);
  auto callAndPressEsc = [&] {
    MainThreadDispatcher().ForceQueue([&] {
      ran = true;
      ranAfterListing = !FPane->findChild<QLabel*>("LabelGlob")->isVisible();
    });
    QCoreApplication::postEvent(tree, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  };
  struct TWay {
    const char* Name;
    std::function<void()> Open;
  };
  const TWay ways[] = {
      // What a view does when the folder opens.
      {"opened in the tree", [&] {
         model.fetchMore(IndexOf(big));
         EXPECT_TRUE(WaitUntil([&] { return ran; }, 30000));
       }},
      {"a file in it selected", [&] { EXPECT_FALSE(FPane->SelectItem(Item("/big/f7.txt"))); }},
  };
  for (const TWay& way : ways) {
    ran = ranAfterListing = false;
    onShow.Action = callAndPressEsc;
    way.Open();
    EXPECT_FALSE(big->Scanned()) << way.Name;
    EXPECT_EQ(model.rowCount(IndexOf(big)), 0) << way.Name;
    EXPECT_FALSE(tree->isExpanded(IndexOf(big))) << way.Name;
    EXPECT_FALSE(FPane->findChild<QLabel*>("LabelGlob")->isVisible()) << way.Name;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << way.Name;
    EXPECT_TRUE(WaitUntil([&] { return ran; }, 5000)) << way.Name;
    EXPECT_TRUE(ranAfterListing) << way.Name;
  }
  model.fetchMore(IndexOf(big));
  EXPECT_TRUE(WaitUntil([&] { return model.rowCount(IndexOf(big)) == kCount; }, 30000));
  EXPECT_TRUE(big->Scanned());
}

// Answers the login question as told and counts it.
class TAnsweringLogin : public INetworkLogin {
 public:
  bool CanAsk() const override { return true; }
  bool Execute(const std::string& server, std::string& userName, std::string& password) override {
    Servers.push_back(server);
    userName = "me";
    password = "secret";
    return Ok;
  }
  bool Ok = true;
  std::vector<std::string> Servers;
};

// A server "files" that lists its share "docs" for the login me/secret
// only, mounted at a folder of the test.
class TLoginBrowser : public INetworkBrowser {
 public:
  explicit TLoginBrowser(std::string folder) : FFolder(std::move(folder)) {}
  std::string Unavailable() override { return {}; }
  TNetworkListing List(const std::string&, const TNetworkLogin* login) override {
    TNetworkListing listing;
    listing.Status = Allowed(login) ? nsOk : nsDenied;
    if (listing.Status == nsOk) listing.Entries = {{"docs", ""}};
    return listing;
  }
  TNetworkStatus Mount(const std::string&, const TNetworkLogin* login, std::string& localPath,
                       std::string&) override {
    localPath = FFolder;
    return Allowed(login) ? nsOk : nsDenied;
  }

 private:
  static bool Allowed(const TNetworkLogin* login) {
    return login && login->UserName == "me" && login->Password == "secret";
  }
  std::string FFolder;
};

// The window puts the login question in place (and takes it away again);
// a server that refuses the listing asks through it, and the login given
// lists its shares in the tree.
TEST_F(FileSelectorPaneTest, ARefusingServerAsksForALoginAndListsItsShares) {
  Open();
  EXPECT_NE(dynamic_cast<TFormNetworkLogin*>(NetworkLogin()), nullptr);
  TTempDir mount;
  mount.Write("a.txt", "x");
  SetNetworkShares(std::vector<TNetworkShare>{});
  TLoginBrowser browser(mount.Path());
  SetNetworkBrowser(&browser);
  TAnsweringLogin login;
  SetNetworkLogin(&login);
  TFSNetwork& network = *FPane->FileSelection().Network();
  TFSItem* server = network.AddServerByName("//files");
  ASSERT_NE(server, nullptr);
  FPane->Model()->fetchMore(IndexOf(server));
  TFSItem* docs = nullptr;
  EXPECT_TRUE(WaitUntil(
      [&] { return (docs = FPane->FileSelection().FindItem("//files/docs", true, false, false)) != nullptr; }, 5000));
  EXPECT_EQ(login.Servers, std::vector<std::string>{"files"});
  ASSERT_NE(docs, nullptr);
  EXPECT_TRUE(IndexOf(docs).isValid());
  // The share reads the folder it was mounted at.
  EXPECT_NE(FPane->FileSelection().FindItem("//files/docs/a.txt", true, true, true), nullptr);
  SetNetworkBrowser(nullptr);
  SetNetworkShares(std::nullopt);
  SetNetworkLogin(nullptr);
}

// Each window puts its own question in place; one closing hands the
// network to a window still open, whichever closes first, and leaves a
// question someone else installed alone.
TEST_F(FileSelectorPaneTest, ClosingOneOfTwoWindowsLeavesTheOtherOnesLoginQuestion) {
  const auto owner = [] {
    auto* dialog = dynamic_cast<TFormNetworkLogin*>(NetworkLogin());
    return dialog ? dialog->parent() : nullptr;
  };
  for (const bool newerFirst : {true, false}) {
    SCOPED_TRACE(newerFirst ? "newer closes first" : "older closes first");
    auto older = OpenWindow({});
    auto newer = OpenWindow({});
    ASSERT_TRUE(WaitIdle(*older) && WaitIdle(*newer));
    EXPECT_EQ(owner(), newer.get());
    std::unique_ptr<TFormScandroft>& first = newerFirst ? newer : older;
    std::unique_ptr<TFormScandroft>& second = newerFirst ? older : newer;
    first.reset();
    EXPECT_EQ(owner(), second.get());
    second.reset();
    EXPECT_EQ(NetworkLogin(), nullptr);
  }
  TAnsweringLogin login;
  auto form = OpenWindow({});
  SetNetworkLogin(&login);
  form.reset();
  EXPECT_EQ(NetworkLogin(), &login);
  SetNetworkLogin(nullptr);
}

// Marking, running and the selection files fill the histories; their
// entries do what their menus promise; the settings keep them and the
// favourites, and a gone selection file leaves its history.
TEST_F(FileSelectorPaneTest, HistoriesAndFavouritesFillUpActAndComeBackFromTheSettings) {
  Open({"-search", "-literal", "-searchtext", "needle"});
  ASSERT_TRUE(FPane->SelectItem(Item("/top")));
  FPane->ActionMarkRecurse->trigger();
  ASSERT_TRUE(FPane->SelectItem(Item("/other")));
  FPane->ActionUnmark->trigger();
  ASSERT_TRUE(FPane->SelectItem(Item("/top/c.txt")));
  FPane->ActionUnmark->trigger();  // a file: no path
  EXPECT_EQ(FPane->HistoryPath().Count(), 2);
  EXPECT_EQ(FPane->HistoryPath().Items(0), Tree() + "/other/");
  EXPECT_EQ(FPane->HistoryPath().Items(1), Tree() + "/top/");
  FPane->FileSelection().SetGlobalMasks({u"*.txt;ä*", u"b*", false, true});
  FForm->FrameAction->ActionPreview->trigger();
  ASSERT_TRUE(WaitIdle(*FForm));
  ASSERT_EQ(FPane->HistoryMasksInclude().Count(), 1);
  EXPECT_EQ(FPane->HistoryMasksInclude().Items(0), "*.txt;\xC3\xA4*");
  EXPECT_EQ(FPane->HistoryMasksExclude().Items(0), "b*");
  const std::string file = FDir / "sel.mxf";
  FPane->SaveFileSelectionFile(file);
  EXPECT_EQ(FPane->FileHistory().Items(0), file);

  // A path entry goes to the box and selects its folder; a mask entry
  // becomes the global masks.
  FPane->HistoryPath().OnHistory(1);
  EXPECT_EQ(FPane->SelectedItem(), Item("/top"));
  EXPECT_EQ(FPane->EditPath()->text().toStdString(), Tree() + "/top");
  FPane->FileSelection().SetGlobalMasks({u"", u"", false, true});
  FPane->RebuildTree(false);
  FPane->HistoryMasksInclude().OnHistory(0);
  EXPECT_EQ(FPane->FileSelection().IncludeMasks(), u"*.txt;ä*");

  FPane->Favorites().Favorites().Root().AddItem(std::make_unique<TFavoritesFile>(file));
  TMemIniFile store("");
  FPane->SaveSettings(store);
  auto second = OpenWindow({});
  ASSERT_TRUE(WaitIdle(*second));
  TFrameFileSelector& pane = *second->FrameFileSelector;
  pane.LoadSettings(store);
  EXPECT_EQ(pane.HistoryPath().Count(), 2);
  EXPECT_EQ(pane.HistoryPath().Items(0), Tree() + "/other/");
  EXPECT_EQ(pane.HistoryMasksInclude().Items(0), "*.txt;\xC3\xA4*");
  EXPECT_EQ(pane.HistoryMasksExclude().Items(0), "b*");
  EXPECT_EQ(pane.FileHistory().Items(0), file);
  ASSERT_EQ(pane.Favorites().Favorites().Root().ItemCount(), 1);
  EXPECT_EQ(pane.Favorites().Favorites().Root().Items(0).GetCaption(), file);

  // A selection file that is gone: the question is answered Cancel.
  fs::remove(file);
  FPresenter.Answers = {mrCancel};
  pane.FileHistory().OnHistory(0);
  EXPECT_TRUE(FPresenter.Saw("does not seem to exist any longer"));
  EXPECT_EQ(pane.FileHistory().Count(), 0);
}

}  // namespace
}  // namespace scandroft::test
