// Favourites: sorted folders and entries with their case rules, moves as the
// maintain dialog drags them, freshen, the store layout, and importing a
// folder tree, links included.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "platform/settings.h"
#include "tests/support/temp_dir.h"
#include "ui/favorites/favorites.h"
#include "ui/favorites/favorites_import.h"

namespace scandroft {
namespace {

using test::TTempDir;

// The caller owns the folder until TFavoritesFolder::AddFolder accepts it.
std::unique_ptr<TFavoritesFolder> Folder(const std::string& caption) {
  return std::make_unique<TFavoritesFolder>(caption);
}

// Returned as the base type that AddItem takes. The caption of such an entry is its whole path,
// which is what Shape prints.
std::unique_ptr<TFavoritesEntry> File(const std::string& name) {
  return std::make_unique<TFavoritesFile>(name);
}

// "[sub1[...] sub2 | file1 file2]"
std::string Shape(const TFavoritesFolder& folder) {
  // Subfolders are written recursively before the bar and entries after it, both in stored order,
  // so one string compares nesting and sorting at once. An empty folder "b" gives "b[|]".
  std::string text = folder.Caption + "[";
  for (int i = 0; i < folder.FolderCount(); ++i) text += (i ? " " : "") + Shape(folder.Folders(i));
  text += "|";
  for (int j = 0; j < folder.ItemCount(); ++j) text += (j ? " " : "") + folder.Items(j).GetCaption();
  return text + "]";
}

TFavoritesFolder* AddFolder(TFavoritesFolder& parent, const std::string& caption) {
  auto folder = Folder(caption);
  // Taken before the call, because an accepted folder leaves the local pointer and belongs to the
  // parent from then on. A refused one is freed on return, and the caller gets null.
  TFavoritesFolder* raw = folder.get();
  return parent.AddFolder(folder) ? raw : nullptr;
}

TEST(FavoritesTest, SortingAndCaseRules) {
  TFavoritesFolder root;
  // The names go in unsorted, so the expected shape shows that AddItem itself finds each one's
  // place.
  for (const char* name : {"/b.txt", "/a.txt", "/C.txt", "/A.txt"}) root.AddItem(File(name));
  // Files sort ignoring case with a byte-wise tie-break; only the same
  // name replaces, so "a.txt" and "A.txt" stay two files.
  EXPECT_EQ(Shape(root), "[|/A.txt /a.txt /b.txt /C.txt]");
  // This name is there already, byte for byte, so the new entry takes the old one's place and the
  // count stays 4.
  root.AddItem(File("/a.txt"));
  EXPECT_EQ(root.ItemCount(), 4);

  EXPECT_NE(AddFolder(root, "Work"), nullptr);
  EXPECT_NE(AddFolder(root, "archive"), nullptr);
  auto twin = Folder("WORK");
  EXPECT_FALSE(root.AddFolder(twin));  // captions compare ignoring case
  ASSERT_NE(twin, nullptr);            // the refused folder stays with the caller
  // "archive" stands before "Work" although "W" is the smaller byte: folders sort ignoring case as
  // well.
  EXPECT_EQ(Shape(root), "[archive[|] Work[|]|/A.txt /a.txt /b.txt /C.txt]");
  // A null from FindFolder therefore does not mean that AddFolder would accept the caption: "work"
  // is not found here, yet it clashes with "Work".
  EXPECT_EQ(root.FindFolder("work"), nullptr);  // finding is exact
  EXPECT_NE(root.FindItem("/A.txt"), nullptr);
  EXPECT_EQ(root.FindItem("/c.txt"), nullptr);
}

TEST(FavoritesTest, DraggingMovesAsTheDialogAllows) {
  TFavoritesFolder root;
  TFavoritesFolder* a = AddFolder(root, "a");
  TFavoritesFolder* child = AddFolder(*a, "child");
  TFavoritesFolder* b = AddFolder(root, "b");
  AddFolder(*b, "A");
  root.AddItem(File("/f1"));
  // MoveFavorites is told what to move by address. This pointer stays good through the next calls
  // because none of them moves the entry.
  const TFavoritesData* f1 = &root.Items(0);

  // Into its own child: nothing moves.
  EXPECT_TRUE(MoveFavorites(root, {a}, *child));
  // The call returned true although nothing moved, so the result does not tell whether the tree
  // changed.
  EXPECT_EQ(Shape(root), "[a[child[|]|] b[A[|]|]|/f1]");
  // Into a folder with a subfolder of its caption (ignoring case): stays.
  EXPECT_TRUE(MoveFavorites(root, {a}, *b));
  // "b" already holds "A", and two captions in one folder must differ in more than case.
  EXPECT_EQ(Shape(root), "[a[child[|]|] b[A[|]|]|/f1]");
  // Onto its own folder: refused, the dialog says so.
  EXPECT_FALSE(MoveFavorites(root, {f1}, root));
  // An entry and a folder move.
  TFavoritesFolder* bA = b->FindFolder("A");
  // The target lies inside "b", not inside "a", so both moves are allowed. "a" takes its child
  // along, and it does not clash with the "A" it lands in, since captions are compared within one
  // folder.
  EXPECT_TRUE(MoveFavorites(root, {f1, a}, *bA));
  EXPECT_EQ(Shape(root), "[b[A[a[child[|]|]|/f1]|]|]");
}

TEST(FavoritesTest, FreshenRemovesMissingFilesAndEmptiedFoldersUpwards) {
  TTempDir dir;
  const std::string kept = dir.Write("kept", "x");
  const std::string doomed = dir.Write("doomed", "x");
  TFavoritesFolder root;
  TFavoritesFolder* outer = AddFolder(root, "outer");
  TFavoritesFolder* inner = AddFolder(*outer, "inner");
  // This is the sole entry of "inner", and "inner" is all that "outer" holds. Dropping the missing
  // file empties "inner", and dropping "inner" empties "outer", so both folders must go in one
  // pass.
  inner->AddItem(File(doomed));
  root.AddItem(File(kept));
  root.AddItem(File(""));
  // Freshen goes by what is on the disk, so the file has to be gone before the call.
  ASSERT_EQ(::unlink(doomed.c_str()), 0);
  EXPECT_FALSE(root.Freshen());
  EXPECT_EQ(Shape(root), "[|" + kept + "]");
}

TEST(FavoritesTest, ThreeLevelsRoundTripThroughTheStore) {
  TFavorites favorites;
  TFavoritesFolder& root = favorites.Root();
  TFavoritesFolder* one = AddFolder(root, "one");
  TFavoritesFolder* two = AddFolder(*one, "two");
  two->AddItem(File("/deep/file"));
  one->AddItem(File("/mid/file"));
  AddFolder(root, "empty");
  root.AddItem(File("/top/file"));
  TMemIniFile ini("");
  favorites.SaveToIni(ini, "Fav");
  // Counts direct subfolders: "empty" and "one", but not "two", which lies a level deeper.
  EXPECT_EQ(ini.ReadInteger("Fav", "FolderCount", -1), 2);
  // A section name spells the path from the root: "F" and a position for each folder, "I" and a
  // position for an item. "empty" sorts before "one", so "one" is F1, "two" inside it F1F0, and
  // its first item F1F0I0.
  EXPECT_EQ(ini.ReadString("FavF1F0I0", "File", ""), "/deep/file");
  EXPECT_EQ(ini.ReadString("FavF1", "Caption", ""), "one");

  TFavorites loaded;
  int images = 0;
  // Each call hands out the next number, starting at 1, so the 1 read below shows that /deep/file
  // was the first entry asked about.
  loaded.SetOnGetImageIndex([&](const TFavoritesData&) { return ++images; });
  loaded.LoadFromIni(ini, "Fav");
  EXPECT_EQ(Shape(loaded.Root()), Shape(root));
  EXPECT_EQ(loaded.Root().Folders(1).Folders(0).Items(0).GetImageIndex(), 1);
  // The clone is a tree of its own that belongs to the caller.
  std::unique_ptr<TFavoritesFolder> copy = loaded.CloneRoot();
  EXPECT_EQ(Shape(*copy), Shape(root));
}

// Damaged counts in the store: every favourite that is there is kept, a
// missing one leaves no blank entry, and a huge count costs no time.
TEST(FavoritesTest, AStoreWithDamagedCountsKeepsEveryFavourite) {
  TFavorites favorites;
  TFavoritesFolder* one = AddFolder(favorites.Root(), "one");
  one->AddItem(File("/one/a"));
  favorites.Root().AddItem(File("/top/a"));
  favorites.Root().AddItem(File("/top/b"));
  favorites.Root().AddItem(File("/top/c"));
  TMemIniFile saved("");
  favorites.SaveToIni(saved, "Fav");
  struct TCase {
    const char* Name;
    // Runs on a fresh copy of the saved store, so the damage of one case does not reach the next.
    std::function<void(TMemIniFile&)> Damage;
    const char* Shape;
  } cases[] = {
      {"as saved", [](TMemIniFile&) {}, "[one[|/one/a]|/top/a /top/b /top/c]"},
      {"counts not numbers",
       [](TMemIniFile& ini) {
         // Neither text reads as a number, so the loader has to go by the sections that are there.
         ini.WriteString("Fav", "FolderCount", "?");
         ini.WriteString("Fav", "ItemCount", "three");
       },
       "[one[|/one/a]|/top/a /top/b /top/c]"},
      {"counts missing",
       [](TMemIniFile& ini) {
         // One count is missing at the root and one a level down, so the recovery has to work in
         // nested folders too.
         ini.DeleteKey("Fav", "FolderCount");
         ini.DeleteKey("FavF0", "ItemCount");
       },
       "[one[|/one/a]|/top/a /top/b /top/c]"},
      {"huge counts",
       [](TMemIniFile& ini) {
         // Looping up to this number would take two billion lookups, so loading must end where the
         // stored sections do.
         ini.WriteInteger("Fav", "FolderCount", 2000000000);
         ini.WriteInteger("Fav", "ItemCount", 2000000000);
       },
       "[one[|/one/a]|/top/a /top/b /top/c]"},
      {"an item's section gone", [](TMemIniFile& ini) { ini.EraseSection("FavI1"); },
       "[one[|/one/a]|/top/a /top/c]"},
  };
  for (const TCase& c : cases) {
    TMemIniFile ini("");
    for (const std::string& section : saved.ReadSections())
      for (const auto& [key, value] : saved.ReadSectionValues(section)) ini.WriteString(section, key, value);
    c.Damage(ini);
    TFavorites loaded;
    // In the last case FavI1, which is /top/b, is erased between two others. The loader has to
    // step over the gap and still reach /top/c.
    loaded.LoadFromIni(ini, "Fav");
    EXPECT_EQ(Shape(loaded.Root()), c.Shape) << c.Name;
  }
}

TEST(FavoritesTest, MenuOfTheRootAndOfAFolder) {
  TFavorites favorites;
  favorites.SEmpty = "(empty)";
  favorites.SAdd = "Add";
  favorites.SMaintain = "Organise...";
  favorites.SFreshen = "Freshen";
  // The callback hands over ownership, and the add command puts the entry into the folder.
  favorites.OnGetItemToAdd = [&] { return std::unique_ptr<TFavoritesData>(File("/current")); };
  favorites.OnMaintainFavorites = [] {};
  std::vector<TMenuItem> items = favorites.MenuItems(favorites.Root());
  ASSERT_EQ(items.size(), 2u);  // empty root: no maintain and freshen
  EXPECT_EQ(items[0].Caption, "(empty)");
  EXPECT_FALSE(items[0].Enabled);
  EXPECT_EQ(items[1].Caption, "Add");
  // Adds to the tree but leaves this vector as it was; a menu has to be built anew to show the
  // change.
  items[1].OnClick();
  EXPECT_EQ(Shape(favorites.Root()), "[|/current]");

  TFavoritesFolder* sub = AddFolder(favorites.Root(), "sub");
  AddFolder(*sub, "deeper");
  std::string selected;
  favorites.OnSelectItem = [&](const TFavoritesEntry& e) { selected = e.GetCaption(); };
  // The order is fixed: subfolders, entries, then the commands. Here that is "sub", "/current",
  // "Add", "Organise..." and "Freshen".
  items = favorites.MenuItems(favorites.Root());
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].Caption, "sub");
  ASSERT_TRUE(items[0].SubItems);
  // SubItems is a function, so a submenu's items are made when it is called. The maintain and
  // freshen commands belong to the root's menu and are absent here.
  std::vector<TMenuItem> subItems = items[0].SubItems();
  ASSERT_EQ(subItems.size(), 2u);  // its own subfolder and the add command
  EXPECT_EQ(subItems[0].Caption, "deeper");
  items[1].OnClick();
  EXPECT_EQ(selected, "/current");
  EXPECT_EQ(items[3].Caption, "Organise...");
  EXPECT_FALSE(items[3].BeginGroup);
  EXPECT_EQ(items[4].Caption, "Freshen");
}

TEST(FavoritesTest, ImportingATreeWithALinkLoopEnds) {
  TTempDir dir;
  const std::string top = dir / "proj";
  ASSERT_EQ(::mkdir(top.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((top + "/src").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((top + "/.git").c_str(), 0700), 0);
  dir.Write("proj/readme", "x");
  dir.Write("proj/.hidden", "x");
  dir.Write("proj/src/main.c", "x");
  dir.Write("proj/.git/config", "x");
  // From "src" this link leads back to "proj", so an import that followed it would go round
  // proj/src/up/src/up without end.
  ASSERT_EQ(::symlink("..", (top + "/src/up").c_str()), 0);
  // A pipe is neither a regular file nor a folder, and it must not turn up among the entries.
  ASSERT_EQ(::mkfifo((top + "/pipe").c_str(), 0600), 0);

  TFavoritesFolder root;
  std::vector<std::string> seen;
  TFavoritesImport options;
  options.KeepGoing = [&](const std::string& folder) {
    seen.push_back(folder);
    // A brake for the test: if the loop were followed, the hundredth folder would stop the import,
    // which then returns false and fails the check instead of running on.
    return seen.size() < 100;
  };
  EXPECT_TRUE(ImportFavoritesFolder(root, top, options));
  // The two are "proj" and "src"; neither the hidden folder nor the link is entered.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(Shape(root), "[proj[src[|" + top + "/src/main.c]|" + top + "/readme]|]");

  // Again: nothing doubles.
  EXPECT_TRUE(ImportFavoritesFolder(root, top + "/"));
  // This time the path ended in a slash. The caption is still "proj" and no path gains a double
  // slash, so the imported names equal those present.
  EXPECT_EQ(Shape(root), "[proj[src[|" + top + "/src/main.c]|" + top + "/readme]|]");

  // Stopped: what was imported stays.
  TFavoritesFolder partial;
  options.KeepGoing = [](const std::string&) { return false; };
  // The callback says no at the first folder, before anything is added. False tells a stopped
  // import from a finished one.
  EXPECT_FALSE(ImportFavoritesFolder(partial, top, options));
  EXPECT_TRUE(partial.Empty());

  ImportFavoritesFile(root, top + "/readme");
  // The same name replaces the entry instead of adding a second. The copy inside "proj" is in
  // another folder and does not count.
  ImportFavoritesFile(root, top + "/readme");
  EXPECT_EQ(root.ItemCount(), 1);
}

}  // namespace
}  // namespace scandroft
