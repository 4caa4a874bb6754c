// The file selector pane in the window, offscreen, over a fixture tree:
// marking and its images, validation that finds a deep faulty folder, the
// path box, listings kept current, selection files, and a run from folders
// included with the mouse.
#include <sys/stat.h>

#include <filesystem>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include "app/panes/file_selector_rules.h"
#include "app/window/file_selector_tree.h"
#include "app/window/frame_action.h"
#include "app/window/frame_assistant.h"
#include "app/window/frame_file_selector.h"
#include "app/window/frame_results.h"
#include "app/window/popup_external_editors.h"
#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "tests/app/window/window_rig.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own small tree in a temporary folder, opens the window and drives the pane by
// actions, keys or the mouse, then reads the outcome back from the selection, the model and the
// assistant text. A test has to call Open before anything else, since Item, ImageOf and IndexOf
// all go through FPane, which is null until then. The mark actions work on the selected node, so a
// test selects first and triggers afterwards. Items and indexes are looked up by path when needed,
// which keeps the checks valid after the tree has changed.
class FileSelectorPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindowTests();
    fs::create_directories(FDir / "tree/top/mid/deep");
    fs::create_directories(FDir / "tree/other");
    // Later tests count on these contents: one match in a.txt, none in b.txt, two in c.txt and one
    // in d.txt.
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
  // `relative` starts with a slash, and an empty one gives the root of the fixture tree. The
  // result can be null, so tests check it before they use it.
  TFSItem* Item(const std::string& relative) {
    return FPane->FileSelection().FindItem(Tree() + relative, false, true, false);
  }
  int ImageOf(TFSItem* item) {
    const QModelIndex index = FPane->Model()->FindOrAddNode(item);
    return index.data(TFileSelectorModel::StateImageRole).toInt();
  }
  // Asked for again at each use, because a QModelIndex is not meant to be kept while rows come and
  // go. An invalid index is a result too: the "Matched" test reads it as a node that is not shown.
  QModelIndex IndexOf(TFSItem* item) { return FPane->Model()->FindOrAddNode(item); }

  TTempDir FDir;
  TScriptedPresenter FPresenter;
  // Declared after FDir and FPresenter, so the window is destroyed before the presenter and the
  // folder it works with.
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
  // A file directly in the marked folder gets the same image as the ancestors, while the subfolder
  // beside it shows siGoverned. c.txt lies above the mark and stays siNone.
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
  // Triggered on the parent, so it has to reach both the mark on mid and the exclusion on b.txt
  // one level further down.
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
  // The mark and the mask are set on the item itself, not through the pane's actions, so the
  // folder is never selected on the way. The inclusion and the tree are then brought up to date by
  // hand.
  deep->SetMarks(true, false);
  deep->SetMasks(u"(unclosed", u"", true);
  deep->UpdateIncluded(true, false);
  FPane->RebuildTree(false);
  // With no current node and everything collapsed, the selection and the expanded parent checked
  // below can only come from the validation.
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
  // No Return is pressed: the selection follows the text as it is typed.
  QTest::keyClicks(edit, QString::fromStdString(Tree() + "/top/mid/b.txt"));
  EXPECT_EQ(FPane->SelectedItem(), Item("/top/mid/b.txt"));
  edit->selectAll();
  // none.txt does not exist, so the box settles on the deepest part of the path that does, the
  // folder, and expands it. That is why Down then lands on d.txt, the folder's only child.
  QTest::keyClicks(edit, QString::fromStdString(Tree() + "/other/none.txt"));
  TFSItem* other = Item("/other");
  EXPECT_EQ(FPane->SelectedItem(), other);
  EXPECT_TRUE(FPane->Tree()->isExpanded(IndexOf(other)));
  // Up and Down walk the tree from the box.
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(FPane->SelectedItem(), Item("/other/d.txt"));
  EXPECT_EQ(edit->text().toStdString(), Tree() + "/other/d.txt");
}

TEST_F(FileSelectorPaneTest, ANewFileShowsAtOnceOrAfterTheRunThatLockedTheSelection) {
  Open();
  TFSItem* other = Item("/other");
  ASSERT_TRUE(FPane->SelectItem(other));
  FPane->Tree()->expand(IndexOf(other));
  TFileSelectorModel& model = *FPane->Model();
  const QModelIndex folder = IndexOf(other);
  ASSERT_EQ(model.rowCount(folder), 1);
  FDir.Write("tree/other/new.txt", "x");
  EXPECT_TRUE(WaitUntil([&] { return model.rowCount(IndexOf(other)) == 2; }, 5000));
  FPane->LockSelection();
  FDir.Write("tree/other/later.txt", "x");
  // The condition is never true, so this just runs the event loop for half a second. Without it
  // the unchanged count could merely mean that the change had not been handled yet.
  WaitUntil([] { return false; }, 500);
  EXPECT_EQ(model.rowCount(IndexOf(other)), 2);
  FPane->UnlockSelection();
  // The change made during the lock is caught up with: d.txt, new.txt and later.txt make three
  // rows.
  EXPECT_TRUE(WaitUntil([&] { return model.rowCount(IndexOf(other)) == 3; }, 5000));
  fs::remove(FDir / "tree/other/new.txt");
  EXPECT_TRUE(WaitUntil([&] { return model.rowCount(IndexOf(other)) == 2; }, 5000));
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
  // The target folder does not exist. The exception must leave both the remembered name and the
  // earlier file's bytes as they were.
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
  tree->show();
  for (const char* folder : {"/top", "/other"}) {
    const QModelIndex index = IndexOf(Item(folder));
    ASSERT_TRUE(index.isValid());
    // The click goes to viewport coordinates, and visualRect is only usable for a row that is
    // scrolled into view.
    tree->scrollTo(index);
    const QRect rect = tree->visualRect(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(FPane->SelectedItem(), Item(folder));
    FPane->ActionMarkRecurse->trigger();
  }
  FForm->FrameAction->ActionPreview->trigger();
  ASSERT_TRUE(WaitIdle(*FForm));
  ASSERT_NE(FForm->FrameResults->Results(), nullptr);
  // a.txt, c.txt and d.txt match; b.txt is searched without a match.
  EXPECT_EQ(FForm->FrameResults->Results()->MatchedFileCount(), 3);
  EXPECT_TRUE(FPane->FileSelection().HasResults());
  // Three matches (one in a.txt, two in c.txt), in two of the three files below the folder.
  EXPECT_EQ(IndexOf(Item("/top")).data().toString().toStdString(), "top (3, 2/3)");
  // "Matched" leaves out b.txt, which has none.
  FPane->ActionShowMatched->trigger();
  EXPECT_TRUE(FPane->ActionShowMatched->isChecked());
  EXPECT_FALSE(IndexOf(Item("/top/mid/b.txt")).isValid());
  EXPECT_TRUE(IndexOf(Item("/top/mid/deep/a.txt")).isValid());
  FPane->ActionShowAll->trigger();
  EXPECT_TRUE(IndexOf(Item("/top/mid/b.txt")).isValid());
}

TEST_F(FileSelectorPaneTest, AnArchiveMemberOpensUnderItsNameInAPrivateFolder) {
  Open();
  const std::string archive = FDir / "pack.zip";
  TListedVCLZip* zip = ArchiveList().OpenArchive(archive, true);
  ASSERT_NE(zip, nullptr);
  TMemoryStream in;
  in.WriteBuffer("member", 6);
  ASSERT_EQ(zip->ZipFromStream(in, "docs/name.txt"), 1);
  // Released before the member is extracted, which names the archive by its path and the member
  // after "::".
  ArchiveList().ReleaseArchive(zip, true);
  const std::string copy = TPopupExternalEditors::ExtractArchived(archive + "::docs/name.txt");
  ASSERT_FALSE(copy.empty());
  EXPECT_EQ(fs::path(copy).filename(), "name.txt");
  EXPECT_EQ(ReadFile(copy), "member");
  struct stat st;
  ASSERT_EQ(stat(fs::path(copy).parent_path().parent_path().c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: 0700 gives access to the owner
  // alone. The folder checked is two levels above the copy.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The menu for the member offers the editor pane and the file manager.
  TPopupExternalEditors& menu = *FForm->PopupExternalEditorsFileSelector;
  menu.BuildForFile(archive + "::docs/name.txt", nullptr, 0, 0, 0, 0, nullptr);
  ASSERT_FALSE(menu.Items().empty());
  EXPECT_EQ(menu.Items().back().Caption, "Edit name.txt in Scandroft");
  // The menu's folder is the one holding the archive, with a trailing slash, not the one the
  // member was extracted to.
  EXPECT_EQ(menu.Folder(), FDir.Path() + "/");
}

}  // namespace
}  // namespace scandroft::test
