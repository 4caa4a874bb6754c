/*
 * Checks the mapping between data formats and the positions at which they are chosen. Two
 * numberings are in play: list entries run from 0 to 55, and combo items are shifted up by one
 * because item 0 stands for dfBytes. Both directions are compared, and so is the handling of bad
 * values, where the list throws and the combo falls back.
 */
#include "ui/encoding_list.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/exceptions.h"

namespace scandroft {
namespace {

TEST(EncodingList, HoldsTheFiftySixChoosableFormatsInTheirOrder) {
  const struct {
    int Index;
    const char* Name;
  } cases[] = {{0, "utf8"},     {3, "utf16le"},  {4, "utf16be"},  {5, "win1250"},
               {13, "win1258"}, {14, "win874"},  {15, "win949"},  {16, "win932"},
               {17, "win936"},  {18, "win950"},  {19, "8859-1"},  {29, "8859-11"},
               {30, "8859-13"}, {33, "8859-16"}, {34, "dos437"},  {41, "dos860"},
               {48, "dos869"},  {49, "koi8r"},   {50, "koi8u"},   {51, "ebcdic037"},
               {55, "ebcdic1026"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DataFormatNames[EncodingListEntry(c.Index)], c.Name);
    EXPECT_EQ(EncodingListIndex(DataFormatFromName(c.Name)), c.Index);
  }
  // A set, so a format listed twice would leave fewer than 56 members and fail the count.
  std::set<int> seen;
  for (int i = 0; i < kEncodingListCount; ++i) {
    seen.insert(EncodingListEntry(i));
    EXPECT_FALSE(EncodingListCaption(i).empty());
    EXPECT_NE(EncodingListCaption(i), "Unknown encoding");
  }
  EXPECT_EQ(seen.size(), 56u);
  EXPECT_EQ(seen.count(dfBytes), 0u);
  EXPECT_THROW(EncodingListEntry(-1), ERangeError);
  EXPECT_THROW(EncodingListEntry(56), ERangeError);
}

TEST(EncodingList, ComboItemsPutValueZeroFirstAndFallBackAsAsked) {
  // Item 0 stands for value 0; a value outside the list takes the item the
  // caller names (the action pane's 0, the dialog's 1 for "utf8").
  const struct {
    // A plain int, so that values without a place in the list, such as 54 or -1, can be passed
    // too.
    int Format;
    int Absent;
    // For a listed format this is its entry plus one: utf16le is entry 3 and so item 4, ebcdic1026
    // entry 55 and so item 56.
    int Item;
  } cases[] = {{dfBytes, 1, 0},  {dfUTF8, 0, 1},      {dfUTF16LE, 0, 4},  {dfWin1252, 0, 8},
               {dfEBCDIC1026, 0, 56}, {2, 1, 1},     {2, 0, 0},          {54, 1, 1},
               {200, 0, 0},      {-1, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Format);
    EXPECT_EQ(EncodingComboItem(c.Format, c.Absent), c.Item);
  }
  EXPECT_EQ(EncodingComboFormat(0), dfBytes);
  // One step past either end gives dfBytes here, where EncodingListEntry would throw.
  EXPECT_EQ(EncodingComboFormat(-1), dfBytes);
  EXPECT_EQ(EncodingComboFormat(57), dfBytes);
  // The fallback 0 lies outside the loop's range, so a format that is not found cannot pass by
  // chance.
  for (int item = 1; item <= kEncodingListCount; ++item)
    EXPECT_EQ(EncodingComboItem(EncodingComboFormat(item), 0), item);
}

TEST(EncodingList, UnicodeFormatsAreOneToSeven) {
  for (int f : {1, 4, 5, 6, 7}) EXPECT_TRUE(IsUnicodeEncoding(f)) << f;
  for (int f : {0, 8, 10, 100}) EXPECT_FALSE(IsUnicodeEncoding(f)) << f;
}

}  // namespace
}  // namespace scandroft
