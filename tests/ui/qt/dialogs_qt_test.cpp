// The history and favourites maintain dialogs, the history combo box, the
// menus filled as they open and the folder picker, offscreen.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/support/temp_dir.h"
#include "ui/qt/favorites_qt.h"
#include "ui/qt/history_qt.h"
#include "ui/qt/small_controls_qt.h"

namespace scandroft::test {
namespace {

// Drives the history, favourites and folder-picking widgets through clicks, keys and direct calls,
// and compares what they hold with short text forms. The maintain dialogs are filled from a menu
// or favourites object, edit their own state and write back when Apply is called, so tests look at
// both sides. Questions asked by the favourites dialog go to a scripted presenter, installed
// globally for one test and then removed. The folder picker is one shared dialog, so its state
// carries over between tests.
std::vector<std::string> Texts(const TCustomHistoryMenu& menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < menu.Count(); ++i) texts.push_back(menu.Items(i));
  return texts;
}

// Makes the given rows the whole selection. They must exist, because item returns null past the
// end and the result is dereferenced.
void Select(QListWidget& list, std::initializer_list<int> rows) {
  list.clearSelection();
  for (int row : rows) list.item(row)->setSelected(true);
}

TEST(HistoryDialogTest, ReorderRemoveAndApply) {
  TestApp();
  THistoryMenu menu;
  // The newest entry goes on top, so the list starts as 0, 1, 2, 3, 4, 5 and row numbers equal the
  // texts.
  for (const char* t : {"5", "4", "3", "2", "1", "0"}) menu.Add(t);
  std::vector<std::string> opened;
  menu.OnMaintainOpen = [&](const std::vector<THistoryRow>& rows) {
    for (const THistoryRow& r : rows) opened.push_back(r.Text);
  };
  TFormHistoryMenu form;
  form.Fill(menu);
  QListWidget& list = *form.List();
  EXPECT_FALSE(form.BtnUp()->isEnabled());
  Select(list, {2, 4});
  EXPECT_TRUE(form.BtnUp()->isEnabled());
  EXPECT_FALSE(form.BtnOpen()->isEnabled());  // two rows, one at a time
  // The selected rows are gathered into one block that starts one above the first of them: 2 and 4
  // land in rows 1 and 2 and stay selected.
  form.BtnUp()->click();
  EXPECT_EQ(form.RowTexts(), (std::vector<std::string>{"0", "2", "4", "1", "3", "5"}));
  EXPECT_TRUE(list.item(1)->isSelected() && list.item(2)->isSelected());
  // With true the block goes all the way to the bottom instead of one row.
  form.MoveDown(true);
  EXPECT_EQ(form.RowTexts(), (std::vector<std::string>{"0", "1", "3", "5", "2", "4"}));
  Select(list, {0});
  // The target counts rows before the move: row 3 holds 5, so 0 ends up just in front of 5, at row
  // 2.
  form.DropSelectionBefore(3);  // what a drop on row 3 does
  EXPECT_EQ(form.RowTexts(), (std::vector<std::string>{"1", "3", "0", "5", "2", "4"}));
  form.BtnOpen()->click();
  EXPECT_EQ(opened, (std::vector<std::string>{"0"}));
  Select(list, {1, 3});
  QTest::keyClick(&list, Qt::Key_Delete);
  EXPECT_EQ(form.RowTexts(), (std::vector<std::string>{"1", "0", "2", "4"}));
  EXPECT_EQ(Texts(menu).size(), 6u);  // nothing changes before OK
  form.Apply();
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"1", "0", "2", "4"}));
}

TEST(HistoryDialogTest, ComboMovesACaseVariantUpAndKeepsTheSelection) {
  TestApp();
  THistoryComboBox combo;
  // The limit on visible items also caps the history: four texts go in and three stay, newest
  // first.
  combo.setMaxVisibleItems(3);
  for (const char* t : {"alpha", "beta", "gamma", "delta"}) {
    combo.setEditText(t);
    combo.AddToHistory();
  }
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(0), "delta");
  combo.setEditText("BETA");
  combo.lineEdit()->setSelection(1, 2);
  // BETA matches beta without regard to case, so the old entry gives way to the new spelling at
  // the top and the count stays at 3.
  combo.AddToHistory();
  EXPECT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(0), "BETA");
  EXPECT_EQ(combo.currentText(), "BETA");
  EXPECT_EQ(combo.lineEdit()->selectionStart(), 1);
  EXPECT_EQ(combo.lineEdit()->selectedText(), "ET");
}

TEST(HistoryDialogTest, MenusAreBuiltWhenTheyOpen) {
  TestApp();
  THistoryMenu history;
  history.MinMenuCount = 1;
  history.SEmpty = "(none)";
  history.SClear = "Clear";
  QMenu menu;
  menu.addAction("Owner's own");
  AttachHistoryMenu(menu, history);
  // The menu is filled by its aboutToShow signal, so emitting that is enough and nothing has to
  // pop up.
  emit menu.aboutToShow();
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_EQ(menu.actions()[0]->text(), "Owner's own");
  EXPECT_EQ(menu.actions()[1]->text(), "(none)");
  history.Add("/a/b.txt");
  // A second opening replaces what the first one filled in: (none) goes away while the owner's
  // action stays in front.
  emit menu.aboutToShow();
  QStringList texts;
  for (QAction* a : menu.actions()) texts << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(texts.join("|").toStdString(), "Owner's own|&0 /a/b.txt|-|Clear");

  TFavorites favorites;
  auto folder = std::make_unique<TFavoritesFolder>("Work");
  folder->AddItem(std::make_unique<TFavoritesFile>("/w/x.c"));
  favorites.Root().AddFolder(folder);
  QMenu fav;
  AttachFavoritesMenu(fav, favorites);
  emit fav.aboutToShow();
  ASSERT_EQ(fav.actions().size(), 1);
  QMenu* sub = fav.actions()[0]->menu();
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->actions().isEmpty());  // filled when it opens
  emit sub->aboutToShow();
  ASSERT_EQ(sub->actions().size(), 1);
  EXPECT_EQ(sub->actions()[0]->text(), "/w/x.c");
}

// Answers every question with OK and the given edit text.
class TScriptedPresenter : public IMessengerPresenter {
 public:
  // Logs the caption so that tests can tell which question came up. The last argument is left as
  // it came.
  int Present(const TMessenger& m, std::string& editText, int&) override {
    Asked.push_back(m.Caption);
    editText = Typed;
    return mrOk;
  }
  std::string Typed;
  std::vector<std::string> Asked;
};

// The presenter must be declared before this scope, so that the global pointer is cleared before
// the object it points to is destroyed.
struct TScriptScope {
  explicit TScriptScope(TScriptedPresenter& p) { SetMessengerPresenter(&p); }
  ~TScriptScope() { SetMessengerPresenter(nullptr); }
};

// Writes a folder as caption[folders|items], calling itself for subfolders. A root with an empty
// caption and one folder Work holding /w/x.c gives [Work[|/w/x.c]|]. Order is kept, so a
// comparison checks positions too.
std::string Shape(const TFavoritesFolder& folder) {
  std::string text = folder.Caption + "[";
  for (int i = 0; i < folder.FolderCount(); ++i) text += (i ? " " : "") + Shape(folder.Folders(i));
  text += "|";
  for (int j = 0; j < folder.ItemCount(); ++j) text += (j ? " " : "") + folder.Items(j).GetCaption();
  return text + "]";
}

TEST(FavoritesDialogTest, NewFolderRenameRemoveAndDrag) {
  TestApp();
  TScriptedPresenter presenter;
  TScriptScope scope(presenter);
  TFavorites favorites;
  favorites.Root().AddItem(std::make_unique<TFavoritesFile>("/x/one"));
  favorites.Root().AddItem(std::make_unique<TFavoritesFile>("/x/two"));
  TFormFavorites form;
  form.Fill(favorites);
  QTreeWidget& tree = *form.Tree();

  // The blanks around the name are trimmed before it becomes the caption.
  presenter.Typed = "  Projects  ";
  form.BtnNewFolder()->click();
  EXPECT_EQ(Shape(*form.Copy()), "[Projects[|]|/x/one /x/two]");
  EXPECT_EQ(presenter.Asked, (std::vector<std::string>{"New folder"}));
  presenter.Typed = "projects";  // the same name but for case: nothing added
  tree.clearSelection();
  form.NewFolder();
  EXPECT_EQ(form.Copy()->FolderCount(), 1);

  // Rename through F2 on the selected folder.
  tree.setCurrentItem(form.ItemOf(&form.Copy()->Folders(0)));
  presenter.Typed = "Archive";
  QTest::keyClick(&tree, Qt::Key_F2);
  EXPECT_EQ(Shape(*form.Copy()), "[Archive[|]|/x/one /x/two]");

  // Drag both files onto the folder.
  tree.clearSelection();
  // Making an item current selects it; the second file is then added to the selection, so both
  // travel in one drop.
  tree.setCurrentItem(form.ItemOf(form.Copy()->FindItem("/x/one")));
  form.ItemOf(form.Copy()->FindItem("/x/two"))->setSelected(true);
  form.DropOn(form.ItemOf(&form.Copy()->Folders(0)));
  EXPECT_EQ(Shape(*form.Copy()), "[Archive[|/x/one /x/two]|]");
  // Onto their own folder: the dialog says so and nothing moves.
  tree.setCurrentItem(form.ItemOf(form.Copy()->Folders(0).FindItem("/x/one")));
  // Dropping on a file means dropping into the folder that holds it, here Archive, where the
  // dragged file already is.
  form.DropOn(form.ItemOf(form.Copy()->Folders(0).FindItem("/x/two")));
  EXPECT_EQ(presenter.Asked.back(), "Favourites");
  EXPECT_EQ(Shape(*form.Copy()), "[Archive[|/x/one /x/two]|]");

  // Delete removes the selected entry.
  tree.clearSelection();
  tree.setCurrentItem(form.ItemOf(form.Copy()->Folders(0).FindItem("/x/two")));
  QTest::keyClick(&tree, Qt::Key_Delete);
  EXPECT_EQ(Shape(*form.Copy()), "[Archive[|/x/one]|]");

  EXPECT_EQ(Shape(favorites.Root()), "[|/x/one /x/two]");  // a copy until OK
  form.Apply();
  EXPECT_EQ(Shape(favorites.Root()), "[Archive[|/x/one]|]");

  // Enter opens the entry and closes the dialog.
  std::string opened;
  form.OnOpen = [&](const TFavoritesEntry& e) { opened = e.GetCaption(); };
  tree.setCurrentItem(form.ItemOf(form.Copy()->Folders(0).FindItem("/x/one")));
  QTest::keyClick(&tree, Qt::Key_Return);
  EXPECT_EQ(opened, "/x/one");
}

TEST(FavoritesDialogTest, FilesFromTheFileDialogAndDroppedFoldersWithALoop) {
  TestApp();
  TTempDir dir;
  ASSERT_EQ(::mkdir((dir / "tree").c_str(), 0700), 0);
  dir.Write("tree/a.txt", "x");
  dir.Write("tree/A.txt", "x");
  // The link points back at its own folder, so a walk that followed it would enter the same folder
  // again and again.
  ASSERT_EQ(::symlink(".", (dir / "tree/self").c_str()), 0);
  TFavorites favorites;
  TFormFavoriteFiles form;
  form.Fill(favorites);
  // Takes the place of the file dialog. The names come back in reverse order and are expected
  // sorted.
  form.ChooseFiles = [] { return std::vector<std::string>{"/chosen/b", "/chosen/a"}; };
  form.BtnAddFiles()->click();
  EXPECT_EQ(Shape(*form.Copy()), "[|/chosen/a /chosen/b]");
  // The folder arrives as an entry with its files, the single file goes into the root although
  // tree lists it too, and the missing path adds nothing. The null target stands for the root.
  form.DropFiles({dir / "tree", dir / "tree/a.txt", dir / "missing"}, nullptr);
  EXPECT_EQ(Shape(*form.Copy()), "[tree[|" + (dir / "tree/A.txt") + " " + (dir / "tree/a.txt") +
                                     "]|/chosen/a /chosen/b " + (dir / "tree/a.txt") + "]");
}

TEST(FolderPickerDialogTest, TypingFollowsTheDeepestFolderAndClickingTypesIt) {
  TestApp();
  TTempDir dir;
  ASSERT_EQ(::mkdir((dir / "a").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir / "a/b").c_str(), 0700), 0);
  TFormDirSel& picker = FolderPickerDialog();
  EXPECT_EQ(&picker, &FolderPickerDialog());  // made once, kept
  // Only a and a/b exist, so the tree stops at a/b while the edit box keeps the part that is not
  // there yet.
  picker.Edit()->setText(QString::fromStdString(dir / "a/b/not/yet"));
  EXPECT_EQ(picker.TreePath(), dir / "a/b");
  EXPECT_EQ(picker.Edit()->text().toStdString(), dir / "a/b/not/yet");  // typing stays
  picker.SelectTreePath(dir / "a");
  // Moving the current item in code is not a click, so the signal the view would send is emitted
  // by hand.
  emit picker.Tree()->clicked(picker.Tree()->currentIndex());
  EXPECT_EQ(picker.Edit()->text().toStdString(), dir / "a");
}

// A typed folder stays in view while folders beside it are read and pushed
// in above it (here: made after it was shown), until the user moves in the
// tree.
TEST(FolderPickerDialogTest, ATypedFolderStaysInViewWhileFoldersArriveAboveIt) {
  TestApp();
  TTempDir dir;
  // Sorts after the s folders made below, which therefore come in above it and push it down.
  ASSERT_EQ(::mkdir((dir / "zz").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir / "zz/target").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir / "zz/target/inner").c_str(), 0700), 0);
  TFormDirSel& picker = FolderPickerDialog();
  picker.show();
  picker.Edit()->setText(QString::fromStdString(dir / "zz/target"));
  ASSERT_EQ(picker.TreePath(), dir / "zz/target");
  // Once the folder itself is read, the picker stops looking for it.
  picker.Tree()->expand(picker.Tree()->currentIndex());
  QTest::qWait(300);
  for (int i = 0; i < 80; ++i)
    ASSERT_EQ(::mkdir((dir / ("s" + std::to_string(100 + i))).c_str(), 0700), 0);
  QTreeView& tree = *picker.Tree();
  const QModelIndex parent = tree.currentIndex().parent().parent();
  // The 80 new folders and zz make 81 rows. The tree learns of them in its own time, hence the
  // wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tree.model()->rowCount(parent) >= 81; }, 10000));
  const auto inView = [&] {
    return tree.viewport()->rect().contains(tree.visualRect(tree.currentIndex()));
  };
  EXPECT_TRUE(QTest::qWaitFor(inView, 2000));
  // The dialog outlives the test, so it must not stay on screen for the next one.
  picker.hide();
}

}  // namespace
}  // namespace scandroft::test
