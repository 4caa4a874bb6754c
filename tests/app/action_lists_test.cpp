// The action pane's item lists: the four operations over the parallel
// arrays of an item kind, in text and byte form, and the list line texts.
#include "app/panes/action_lists.h"

#include <gtest/gtest.h>

namespace scandroft {
namespace {

// Items named by one letter: search text "a", replacements "a1" "a2" "a3",
// label "La", enabled unless the letter is upper case.
template <class S>
struct TItems {
  std::vector<bool> Flags;
  std::vector<AnsiString> Labels;
  std::vector<S> T1, T2, T3, T4;

  explicit TItems(const std::string& letters) {
    for (char c : letters) {
      Flags.push_back(c >= 'a');
      Labels.push_back(std::string("L") + c);
      T1.push_back(Str(std::string(1, c)));
      T2.push_back(Str(std::string(1, c) + "1"));
      T3.push_back(Str(std::string(1, c) + "2"));
      T4.push_back(Str(std::string(1, c) + "3"));
    }
  }
  static S Str(const std::string& s) {
    if constexpr (std::is_same_v<S, WideString>) return Utf8ToWide(s);
    else return s;
  }
  TSearchItemPack<S> Pack(int texts) {
    TSearchItemPack<S> p{&Flags, &Labels, &T1};
    if (texts >= 2) p.Texts2 = &T2;
    if (texts >= 3) p.Texts3 = &T3;
    if (texts >= 4) p.Texts4 = &T4;
    return p;
  }
  // The order of the items as letters ("_" for a new one), with texts 2
  // to 4 and the label checked to have followed.
  std::string Order(int texts) const {
    std::string out;
    for (std::size_t i = 0; i < T1.size(); ++i) {
      std::string t1;
      if constexpr (std::is_same_v<S, WideString>) t1 = WideToUtf8(T1[i]);
      else t1 = T1[i];
      if (t1.empty()) {
        out += Flags[i] && Labels[i].empty() ? "_" : "?";
        continue;
      }
      out += t1;
      const std::string want2 = texts >= 2 ? t1 + "1" : "";
      std::string got2;
      if constexpr (std::is_same_v<S, WideString>) got2 = WideToUtf8(T2[i]);
      else got2 = T2[i];
      if (texts >= 2 && got2 != want2) out += "!";
      if (Labels[i] != "L" + t1) out += "#";
    }
    return out;
  }
};

template <class S>
class ItemListOps : public ::testing::Test {};
using ItemKinds = ::testing::Types<WideString, AnsiString>;
TYPED_TEST_SUITE(ItemListOps, ItemKinds);

TYPED_TEST(ItemListOps, MoveInsertAndDeleteKeepTheArraysTogether) {
  enum Op { Up, Down, Insert, Delete };
  struct Case {
    const char* Items;
    int Current;
    Op Operation;
    int Texts;
    const char* Order;
    int CurrentAfter;
  };
  const Case cases[] = {
      {"abc", 0, Up, 4, "abc", 0},       // first item: nothing, not even the index
      {"abc", 2, Down, 4, "abc", 2},     // last item: nothing
      {"abc", 1, Up, 4, "bac", 0},
      {"abc", 1, Down, 2, "acb", 2},
      {"abc", 1, Insert, 4, "ab_c", 2},  // after the current item, and current
      {"abc", 2, Insert, 1, "abc_", 3},
      {"abc", 2, Delete, 4, "ab", 1},    // the last: the one before becomes current
      {"abc", 0, Delete, 3, "bc", 0},    // else the index stays, on the next item
      {"aBc", 1, Delete, 2, "ac", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Items) + " op " + std::to_string(c.Operation) + " at " +
                 std::to_string(c.Current));
    TItems<TypeParam> items(c.Items);
    auto pack = items.Pack(c.Texts);
    int current = c.Current;
    switch (c.Operation) {
      case Up: MoveItemUp(current, pack); break;
      case Down: MoveItemDown(current, pack); break;
      case Insert:
        pack.Grow();
        InsertItem(current, pack);
        break;
      case Delete:
        DeleteItem(current, pack);
        pack.Shrink();
        break;
    }
    EXPECT_EQ(items.Order(c.Texts), c.Order);
    EXPECT_EQ(current, c.CurrentAfter);
    EXPECT_EQ(items.Flags.size(), items.T1.size());
    EXPECT_EQ(items.Labels.size(), items.T1.size());
  }
}

TYPED_TEST(ItemListOps, TextsAfterAMissingArrayAreNotTouched) {
  TItems<TypeParam> items("abc");
  TSearchItemPack<TypeParam> pack{&items.Flags, &items.Labels, &items.T1, nullptr, &items.T3,
                                  &items.T4};
  int current = 0;
  MoveItemDown(current, pack);
  EXPECT_EQ(items.T1[0], TItems<TypeParam>::Str("b"));
  EXPECT_EQ(items.T3[0], TItems<TypeParam>::Str("a2"));
  EXPECT_EQ(items.T4[0], TItems<TypeParam>::Str("a3"));
  pack.Grow();
  EXPECT_EQ(items.T3.size(), 3u);
  EXPECT_EQ(items.T1.size(), 4u);
}

TYPED_TEST(ItemListOps, InsertedItemIsEnabledAndEmpty) {
  TItems<TypeParam> items("AB");
  auto pack = items.Pack(4);
  int current = 0;
  pack.Grow();
  InsertItem(current, pack);
  ASSERT_EQ(current, 1);
  EXPECT_TRUE(items.Flags[1]);
  EXPECT_FALSE(items.Flags[2]);  // B kept its flag while moving down
  EXPECT_EQ(items.Labels[1], "");
  EXPECT_TRUE(items.T4[1].empty());
  EXPECT_EQ(items.T4[2], TItems<TypeParam>::Str("B3"));
}

TEST(ItemListText, SearchTextsCountCharactersNotBytes) {
  const std::string twenty = "abcdefghijklmnopqrst";
  const std::string euro = "\xE2\x82\xAC";  // three bytes, one character
  struct Case {
    std::string Text, Shown;
  };
  const Case cases[] = {
      {twenty, twenty},
      {twenty + "u", twenty + "..."},
      {"", ""},
      {twenty.substr(0, 19) + euro, twenty.substr(0, 19) + euro},
      {twenty.substr(0, 19) + euro + "x", twenty.substr(0, 19) + euro + "..."},
      {twenty + euro, twenty + "..."},
      {std::string(20, 'x').replace(0, 1, euro) + "yy", std::string(20, 'x').replace(0, 1, euro) + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(SearchItemDisplayText(c.Text), c.Shown) << c.Text;
  // A character beyond the basic plane is one character in UTF-16 too.
  const WideString clef = u"\U0001D11E";
  WideString text;
  for (int i = 0; i < 20; ++i) text += clef;
  EXPECT_EQ(SearchItemDisplayText(text), WideToUtf8(text));
  EXPECT_EQ(SearchItemDisplayText(text + u"!"), WideToUtf8(text) + "...");
}

TEST(ItemListText, ByteItemsShowTenBytesInHex) {
  EXPECT_EQ(BinaryItemDisplayText(std::string("\x00\x01\xAB\xFF\x10\x20\x30\x40\x50\x60", 10)),
            "0001ABFF102030405060");
  EXPECT_EQ(BinaryItemDisplayText(std::string("\x00\x01\xAB\xFF\x10\x20\x30\x40\x50\x60\x7F", 11)),
            "0001ABFF102030405060...");
  EXPECT_EQ(BinaryItemDisplayText(""), "");
  EXPECT_EQ(ListLineText(0, "", BinaryItemDisplayText("\x0A")), "1: 0A");
  EXPECT_EQ(ListLineText(2, "Dates", "\\d+"), "3: Dates");
  EXPECT_EQ(ListLineText(9, "", ""), "10: ");
}

}  // namespace
}  // namespace scandroft
