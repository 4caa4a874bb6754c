// History lists and menus: captions, moves to the top, trimming with the
// objects freed, the store layout and the maintain dialog's reordering.
#include <gtest/gtest.h>

#include "platform/settings.h"
#include "tests/support/temp_dir.h"
#include "ui/history/history_list.h"
#include "ui/history/history_menu.h"
#include "ui/history/history_reorder.h"

namespace scandroft {
namespace {

using test::TTempDir;

TEST(HistoryTest, MakeCaption) {
  const std::string path60 = "/home/user/projects/scandroft/docs/a&b/notes/" + std::string(15, 'x');
  ASSERT_EQ(path60.size(), 60u);
  struct Case {
    std::string Text;
    // Picks the access key: 0 to 9 give a digit, 10 gives A and 15 gives F, while from 16 on the
    // caption has neither key nor prefix.
    int Index;
    bool TrimLeft;
    std::string Caption;
    // Counts the characters kept from the text. The prefix, the dots and doubled ampersands come
    // on top: of the 60 characters above, trimming left drops the 20 of "/home/user/projects/" and
    // keeps the last 40.
    int MaxLen = 40;
  };
  // An ampersand in the text is doubled, because a menu would otherwise take the next character as
  // the access key. Control characters are left out, so the tab and the trailing byte vanish from
  // "tabhere".
  const Case cases[] = {
      {"short", 0, false, "&0 short"},
      {path60, 3, true, "&3 ...scandroft/docs/a&&b/notes/" + std::string(15, 'x')},
      {path60, 10, false, "&A /home/user/projects/scandroft/docs/a&&b/n..."},
      {"tab\there\x01", 15, false, "&F tabhere"},
      {"seventeenth", 16, false, "seventeenth"},
      {"a&&b", 20, false, "a&&&&b"},
      // Characters, not bytes: a cut never splits one.
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 16, false, "\xc3\xa9\xc3\xa9...", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeCaption(c.Text, c.Index, c.MaxLen, c.TrimLeft), c.Caption) << c.Text;
}

// Adds one to the test's counter when destroyed, which shows when a menu frees an object. The
// counter is held by reference and must outlive the menu that owns the objects.
class TCounted : public THistoryObject {
 public:
  explicit TCounted(int& freed, int id = 0) : FFreed(freed), Id(id) {}
  ~TCounted() override { ++FFreed; }
  int& FFreed;
  int Id;
};

std::vector<std::string> Texts(const TCustomHistoryMenu& menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < menu.Count(); ++i) texts.push_back(menu.Items(i));
  return texts;
}

TEST(HistoryTest, AddMovesToTheTopAndTrimsFreeingObjects) {
  int freed = 0;
  {
    // The inner scope ends the menu's life before the final count of freed objects.
    THistoryMenu menu;
    // Counts down because each addition goes to the top: e15 goes in first and ends at the bottom,
    // e0 ends at the top. The sixteen entries fill the menu.
    for (int i = 15; i >= 0; --i)
      menu.AddObject("e" + std::to_string(i), std::make_unique<TCounted>(freed, i));
    ASSERT_EQ(menu.Count(), 16);
    EXPECT_EQ(menu.Items(0), "e0");

    menu.Add("e0");  // at the top already
    EXPECT_EQ(menu.Items(0), "e0");
    THistoryObject* fifth = menu.Objects(5);
    menu.Add("E5");  // found ignoring case; moves with its object, nothing trimmed
    // The stored spelling wins over the "E5" that was passed.
    EXPECT_EQ(menu.Items(0), "e5");
    EXPECT_EQ(menu.Objects(0), fifth);
    EXPECT_EQ(menu.Count(), 16);
    EXPECT_EQ(freed, 0);

    menu.Add("new");  // the sixteenth entry goes, its object freed
    EXPECT_EQ(menu.Count(), 16);
    EXPECT_EQ(menu.Items(0), "new");
    // An entry made by Add has no object.
    EXPECT_EQ(menu.Objects(0), nullptr);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(menu.IndexOf("e15"), -1);

    // Found by text: the stored object is freed and the new one takes its
    // place, the text stays.
    menu.AddObject("E3", std::make_unique<TCounted>(freed, 33));
    EXPECT_EQ(menu.Items(0), "e3");
    EXPECT_EQ(static_cast<TCounted*>(menu.Objects(0))->Id, 33);
    EXPECT_EQ(freed, 2);

    // Found by object when the menu compares objects.
    menu.OnCompare = [](const THistoryObject* a, const THistoryObject* b) {
      // The entry "new" has no object, so the comparison has to cope with null.
      return a && b && static_cast<const TCounted*>(a)->Id == static_cast<const TCounted*>(b)->Id;
    };
    menu.AddObject("other text", std::make_unique<TCounted>(freed, 7));
    // The Id 7 matches the object of e7, so that entry moves up although the texts differ. Its
    // text stays, "other text" is dropped, and the old object is the third to be freed.
    EXPECT_EQ(menu.Items(0), "e7");
    EXPECT_EQ(freed, 3);
    menu.Delete(0);
    EXPECT_EQ(freed, 4);
  }
  // Fifteen entries are left at this point, and "new" among them has no object.
  EXPECT_EQ(freed, 4 + 14);  // the fourteen objects left go with the menu
}

TEST(HistoryTest, AFileHistoryKeepsNamesThatDifferInCaseApart) {
  TFileHistoryMenu files;
  files.Add("/tmp/a.txt");
  files.Add("/tmp/A.txt");
  // The newest stands first. Linux file names are case-sensitive, so the two may be different
  // files.
  EXPECT_EQ(Texts(files), (std::vector<std::string>{"/tmp/A.txt", "/tmp/a.txt"}));
  THistoryMenu texts;
  texts.Add("abc");
  texts.Add("ABC");
  // The second Add finds the entry ignoring case and keeps its first spelling.
  EXPECT_EQ(Texts(texts), (std::vector<std::string>{"abc"}));
}

TEST(HistoryTest, FileHistoryFreshenDropsMissingFiles) {
  TTempDir dir;
  const std::string kept = dir.Write("kept.txt", "x");
  // Just a path: nothing is written there, so Freshen finds no such file.
  const std::string gone = dir / "gone.txt";
  TFileHistoryMenu files;
  files.Add(kept);
  files.Add(gone);
  files.Add(dir / "also-gone.txt");
  files.Freshen();
  EXPECT_EQ(Texts(files), (std::vector<std::string>{kept}));
}

TEST(HistoryTest, StoreLayoutAndLoadingLimits) {
  TMemIniFile ini("");
  ini.WriteInteger("H", "Count", 20);
  for (int i = 0; i < 20; ++i) ini.WriteString("H", "Item" + std::to_string(i), i == 2 ? "" : "t" + std::to_string(i));
  THistoryMenu menu;
  std::vector<int> asked;
  menu.OnLoadObjectFromIni = [&](const TCustomIniFile&, const std::string&, int index) {
    asked.push_back(index);
    // A null object is a valid answer; the entry is loaded without one.
    return std::unique_ptr<THistoryObject>();
  };
  menu.LoadFromIni(ini, "H");
  EXPECT_EQ(menu.Count(), 15);  // Item0..Item15, the empty one skipped
  // The skipped item is not made up for by reading Item16. Those after it move up one place, so
  // position 2 holds t3 and position 14 holds t15.
  EXPECT_EQ(menu.Items(2), "t3");
  EXPECT_EQ(menu.Items(14), "t15");
  // The callback runs once for each entry kept, not for the skipped one.
  EXPECT_EQ(asked.size(), 15u);

  // A leftover of a longer list; saving has to clear it, not just overwrite the items it writes.
  ini.WriteString("Out", "Item30", "stale");
  menu.SaveToIni(ini, "Out");
  EXPECT_FALSE(ini.ValueExists("Out", "Item30"));
  EXPECT_EQ(ini.ReadInteger("Out", "Count", 0), 15);
  EXPECT_EQ(ini.ReadString("Out", "Item0", ""), "t0");

  THistoryList list;
  list.Strings = {"T1", "mine"};
  list.MaxCount = 4;
  list.LoadFromIni(ini, "Out", false);  // adds what the list lacks, ignoring case
  // t0 is added, t1 is already there as "T1", and t3 brings the list to its MaxCount of 4, so t4
  // and the rest are left out.
  EXPECT_EQ(list.Strings, (std::vector<std::string>{"T1", "mine", "t0", "t3"}));
  list.LoadFromIni(ini, "Out", true);
  // With true the old strings go, and the first four stored ones take their place.
  EXPECT_EQ(list.Strings, (std::vector<std::string>{"t0", "t1", "t3", "t4"}));
}

// A damaged "Count" loses no item and costs no time.
TEST(HistoryTest, AStoreWithADamagedCountKeepsEveryItem) {
  struct TCase {
    const char* Count;  // nullptr: no such key
    // A readable count of zero or more is a limit, so "2" loads two of the three items and "0"
    // none. Any other value falls back to the items present, and a count that is too high ends
    // with them.
    int Expected;
  } cases[] = {
      {"x", 3}, {nullptr, 3}, {"-1", 3}, {"", 3}, {"2000000000", 3}, {"2", 2}, {"0", 0},
  };
  for (const TCase& c : cases) {
    TMemIniFile ini("");
    if (c.Count) ini.WriteString("H", "Count", c.Count);
    for (int i = 0; i < 3; ++i) ini.WriteString("H", "Item" + std::to_string(i), "t" + std::to_string(i));
    const std::string label = c.Count ? c.Count : "(none)";
    THistoryMenu menu;
    menu.LoadFromIni(ini, "H");
    // An assertion, because the next check reads the last expected position, which must exist.
    ASSERT_EQ(menu.Count(), c.Expected) << label;
    if (c.Expected > 0) {
      EXPECT_EQ(menu.Items(c.Expected - 1), "t" + std::to_string(c.Expected - 1)) << label;
    }
    THistoryList list;
    list.LoadFromIni(ini, "H", true);
    EXPECT_EQ(static_cast<int>(list.Strings.size()), c.Expected) << label;
  }
}

TEST(HistoryTest, ComboKeepsItsLengthAndMovesACaseVariantUp) {
  THistoryComboItems combo;
  combo.DropDownCount = 3;
  for (const char* text : {"one", "two", "three", "four"}) combo.AddToHistory(text);
  // DropDownCount is the limit: the fourth text pushes out "one", the oldest.
  EXPECT_EQ(combo.Items, (std::vector<std::string>{"four", "three", "two"}));
  EXPECT_TRUE(combo.AddToHistory("TWO"));
  // Unlike in the menus, the new spelling replaces the stored one.
  EXPECT_EQ(combo.Items, (std::vector<std::string>{"TWO", "four", "three"}));
  EXPECT_FALSE(combo.AddToHistory(""));

  TMemIniFile ini("");
  WriteHistorySection(ini, "C", {"a", "b", "c", "d", "e"});
  combo.LoadFromIni(ini, "C", true);
  // The limit of three holds for loading too, so "d" and "e" are dropped.
  EXPECT_EQ(combo.Items, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(HistoryTest, MenuItems) {
  THistoryMenu menu;
  menu.SEmpty = "(empty)";
  menu.SClear = "Clear";
  menu.SMaintain = "Maintain...";
  std::vector<TMenuItem> items = menu.MenuItems();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Caption, "(empty)");
  EXPECT_FALSE(items[0].Enabled);

  int chosen = -1;
  menu.OnHistory = [&](int index) { chosen = index; };
  menu.MaxMenuCount = 2;
  // Added in reverse, so "a" ends at the top.
  for (const char* t : {"c", "b", "a"}) menu.Add(t);
  items = menu.MenuItems();
  // Two entries, as MaxMenuCount allows, and two commands. "c" stays in the history without being
  // shown.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1].Caption, "&1 b");
  items[1].OnClick();
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(items[2].Caption, "Maintain...");
  // The first command after the entries starts a group; the one after it does not.
  EXPECT_TRUE(items[2].BeginGroup);
  EXPECT_EQ(items[3].Caption, "Clear");
  EXPECT_FALSE(items[3].BeginGroup);
  items[3].OnClick();
  // Clear empties the whole history, the entry that was not shown included.
  EXPECT_EQ(menu.Count(), 0);
}

TEST(HistoryTest, Reorder) {
  auto sel = [](std::initializer_list<int> rows) {
    std::vector<bool> s(6, false);
    for (int r : rows) s[r] = true;
    return s;
  };
  using V = std::vector<int>;
  struct Case {
    const char* Name;
    // The new order of the six rows: each place holds the number the row had before.
    V Got;
    V Expected;
  };
  // Selected rows close up into one block and keep their order. Up puts the block one place above
  // its first row, so {2, 4} starts at place 1; down puts it one place below its last row, so {2,
  // 4} ends at place 5. At the edge the block cannot go further but still closes up. A drop names
  // its target by the old numbering, and -1 means after the last row.
  const Case cases[] = {
      {"up", MoveRowsUp(sel({2, 4}), false), V{0, 2, 4, 1, 3, 5}},
      {"up from the top stays", MoveRowsUp(sel({0, 3}), false), V{0, 3, 1, 2, 4, 5}},
      {"Ctrl+up to the top", MoveRowsUp(sel({2, 4}), true), V{2, 4, 0, 1, 3, 5}},
      {"down", MoveRowsDown(sel({2, 4}), false), V{0, 1, 3, 5, 2, 4}},
      {"down by one", MoveRowsDown(sel({1, 2}), false), V{0, 3, 1, 2, 4, 5}},
      {"down at the end stays", MoveRowsDown(sel({5}), false), V{0, 1, 2, 3, 4, 5}},
      {"Ctrl+down to the end", MoveRowsDown(sel({0, 1}), true), V{2, 3, 4, 5, 0, 1}},
      {"drop before a later row", DropRowsBefore(sel({0, 2}), 4), V{1, 3, 0, 2, 4, 5}},
      {"drop before an earlier row", DropRowsBefore(sel({4, 5}), 1), V{0, 4, 5, 1, 2, 3}},
      {"drop on itself", DropRowsBefore(sel({3}), 3), V{0, 1, 2, 3, 4, 5}},
      {"drop below the rows", DropRowsBefore(sel({1}), -1), V{0, 2, 3, 4, 5, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Got, c.Expected) << c.Name;
}

}  // namespace
}  // namespace scandroft
