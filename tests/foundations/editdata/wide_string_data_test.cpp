/*
 * Exercises the UTF-16 text object through its public calls: reading, cursor movement, deleting,
 * inserting, saving and conversion to other byte formats. Positions, sizes and range ends are byte
 * offsets, so a character takes two and "abc" has size 6. Many cases run with no listener and then
 * with a RecordingListener, because that decides who ends up owning a removed or inserted object.
 * The last few cases use a big-buffer object to cover formats other than UTF-16LE.
 */
#include "foundations/editdata/wide_string_data.h"

#include <gtest/gtest.h>

#include "foundations/editdata/big_buffer.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "tests/foundations/editdata/recording_listener.h"
#include "tests/support/data_contents.h"

namespace scandroft {
namespace {

using test::AllText;
using testing::RecordingListener;

TEST(WideStringData, CreateSetsFormatAndSize) {
  TVXEditorDataWideString empty;
  EXPECT_EQ(empty.Size, 0);
  EXPECT_EQ(empty.Format, dfUTF16LE);
  EXPECT_EQ(empty.FixedCharWidth, 2);
  EXPECT_EQ(empty.MinBytesPerChar, 2);
  TVXEditorDataWideString d(u"abc");
  EXPECT_EQ(d.Size, 6);
  EXPECT_FALSE(d.Modified);
}

TEST(WideStringData, ReadsForwardAndBackward) {
  TVXEditorDataWideString d(u"ab\u00e9");
  TVXDataCursor c(0);
  EXPECT_EQ(d.ReadNext(c), u'a');
  EXPECT_EQ(d.ReadNext(c), u'b');
  EXPECT_EQ(d.ReadNext(c), u'\u00e9');
  EXPECT_EQ(c.Position, 6);
  EXPECT_EQ(d.ReadPrevious(c), u'\u00e9');
  EXPECT_EQ(c.Position, 4);
  // Advance and Retreat count characters, not bytes, and stop at the ends: 10 characters from
  // offset 4 ends at 6, then 2 back gives 2, and 5 more back stops at 0.
  d.Advance(c, 10);
  EXPECT_EQ(c.Position, 6);
  d.Retreat(c, 2);
  EXPECT_EQ(c.Position, 2);
  d.Retreat(c, 5);
  EXPECT_EQ(c.Position, 0);
}

TEST(WideStringData, AlignPosition) {
  TVXEditorDataWideString d(u"abcdef");  // Size 12
  struct Case { std::int64_t Pos; bool Forward; std::int64_t Want; };
  // An odd offset moves to the character boundary on the side asked for, so 5 becomes 6 or 4.
  // Offsets outside the data are pulled to the nearest end, -3 to 0 and 16 to 12, and aligned ones
  // stay.
  for (const Case& k : {Case{5, true, 6}, Case{5, false, 4}, Case{-3, true, 0}, Case{16, false, 12},
                        Case{4, true, 4}, Case{12, true, 12}}) {
    TVXDataCursor c(k.Pos);
    d.AlignPosition(c, k.Forward);
    EXPECT_EQ(c.Position, k.Want) << k.Pos << (k.Forward ? " forward" : " backward");
  }
}

TEST(EditorData, CheckPositionOnFixedWidth) {
  TVXEditorDataWideString d(u"abcde");  // 10 bytes
  // The end of the data, 10 here, is a valid position; an offset inside a character, below zero or
  // past the end is not.
  for (std::int64_t p : {0, 4, 10}) EXPECT_TRUE(d.CheckPosition(p)) << p;
  for (std::int64_t p : {3, -2, 12}) EXPECT_FALSE(d.CheckPosition(p)) << p;
  EXPECT_TRUE(d.IsValidPosition(TVXDataCursor(8)));
}

TEST(EditorData, SetupDataFormatTable) {
  // Fixed is 0 in the rows where MinBytes and MaxBytes differ, which marks a format without a
  // single character width.
  struct Case { TVXDataFormat Format; int MinBytes, MaxBytes, Fixed; std::array<std::int32_t, 8> Breaks; };
  const Case cases[] = {
      {dfBytes, 1, 1, 1, {0, 2, 1, 1, 1, 1, 1, 1}},
      {dfUTF8, 1, 3, 0, {0, 2, 1, 1, 1, 2, 3, 3}},
      {dfUTF32BE, 4, 4, 4, {0, 8, 4, 4, 4, 4, 4, 4}},
      {dfUTF16BE, 2, 2, 2, {0, 4, 2, 2, 2, 2, 2, 2}},
      {dfKOI8U, 1, 1, 1, {0, 2, 1, 1, 1, 1, 1, 1}},
      {dfWin949, 1, 2, 0, {0, 2, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& k : cases) {
    TVXEditorDataWideString d;
    d.Format = k.Format;
    d.SetupDataFormat();
    EXPECT_EQ(d.MinBytesPerChar, k.MinBytes) << int(k.Format);
    EXPECT_EQ(d.MaxBytesPerChar, k.MaxBytes) << int(k.Format);
    EXPECT_EQ(d.FixedCharWidth, k.Fixed) << int(k.Format);
    EXPECT_EQ(d.LineBreakLengths, k.Breaks) << int(k.Format);
  }
  // Undefined values leave the fields alone (so a caller can reject them).
  for (int f : {2, 3, 54, 56, 99}) {
    TVXEditorDataWideString d;
    d.Format = static_cast<TVXDataFormat>(f);
    d.SetupDataFormat();
    // The 2 is what the constructor set up for UTF-16LE, so seeing it again shows the call changed
    // nothing.
    EXPECT_EQ(d.MinBytesPerChar, 2) << f;
  }
}

TEST(WideStringData, GetTextRanges) {
  TVXEditorDataWideString d(u"abcdef");
  WideString s;
  // The cursor and the other position may come in either order: 6 and 2 select bytes 2 to 6, which
  // is "bc".
  d.GetText(TVXDataCursor(6), s, 2);
  EXPECT_EQ(s, u"bc");
  // An empty range must clear the string, which still holds "bc" from the call before.
  d.GetRangeText(s, 4, 4);
  EXPECT_EQ(s, u"");
  d.GetRangeText(s, 12, 0);
  EXPECT_EQ(s, u"abcdef");
  TBytes b;
  d.GetRangeBytes(b, 2, 6);
  EXPECT_EQ(b, (TBytes{'b', 0, 'c', 0}));
  TVXEditorDataWideString empty;
  EXPECT_EQ(AllText(empty), u"");
  // Starts non-empty so that the check proves the call overwrites the result even when there is no
  // text.
  AnsiString bytes = "x";
  empty.GetAllBytes(dfUTF8, bytes);
  EXPECT_EQ(bytes, "");
  d.GetAllBytes(dfBytes, bytes);
  // The explicit length is needed because the literal contains zero bytes, and the string would
  // otherwise end after the first one.
  EXPECT_EQ(bytes, AnsiString("a\0b\0c\0d\0e\0f\0", 12));
}

TEST(WideStringData, DeleteWithoutListenerSetsModified) {
  TVXEditorDataWideString d(u"abcdef");
  // Deletes bytes 4 to 8, "cd", lying before the cursor. The cursor keeps its offset of 8, which
  // is now the end of the data.
  TVXDataCursor c(8);
  d.Delete(c, 4);
  EXPECT_EQ(AllText(d), u"abef");
  EXPECT_EQ(d.Size, 8);
  EXPECT_EQ(c.Position, 8);
  EXPECT_TRUE(d.Modified);
  // Of "abef" this removes bytes 2 to 6, "be", again with the ends given in reverse.
  d.DeleteRange(6, 2);
  EXPECT_EQ(AllText(d), u"af");
}

TEST(WideStringData, ExtractHandsTheRangeToTheListener) {
  TVXEditorDataWideString d(u"abcdef");
  RecordingListener l;
  d.Listener = &l;
  TVXDataCursor c(8);
  d.Delete(c, 4);
  // The removed text is handed over before the general change notification, and its position is
  // the lower end of the range, 4, not the cursor's 8.
  EXPECT_EQ(l.Summary(), "deleted@4:cd changed");
  EXPECT_TRUE(d.Modified);
  // Extract with a listener: the listener owns the range; the caller gets null.
  TVXDataCursor c2(0);
  EXPECT_EQ(d.Extract(c2, 2), nullptr);
  EXPECT_EQ(AllText(d), u"bef");
  // Both removals reached the listener: "cd" from Delete is the first object and "a" from Extract
  // the second.
  ASSERT_EQ(l.Owned.size(), 2u);
  EXPECT_EQ(AllText(*l.Owned[1]), u"a");
}

TEST(WideStringData, ExtractWithoutListenerGivesTheRangeToTheCaller) {
  TVXEditorDataWideString d(u"abcdef");
  TVXDataCursor c(2);
  // With no listener to take it, the removed range comes back as an object that the caller owns.
  auto removed = d.Extract(c, 6);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(AllText(*removed), u"bc");
  EXPECT_EQ(AllText(d), u"adef");
}

TEST(WideStringData, InsertTextMovesTheCursorAndNotifies) {
  TVXEditorDataWideString d(u"abc");
  RecordingListener l;
  d.Listener = &l;
  TVXDataCursor c(2);
  d.InsertText(c, u"xy");
  EXPECT_EQ(AllText(d), u"axybc");
  // The cursor ends behind the inserted text: 2 plus two characters of two bytes each.
  EXPECT_EQ(c.Position, 6);
  EXPECT_EQ(d.Size, 10);
  EXPECT_EQ(l.Summary(), "inserted@2:xy changed");
  EXPECT_TRUE(d.Modified);
}

TEST(WideStringData, InsertDataHandsTheSourceOverOnlyToAListener) {
  // Without a listener the caller keeps the source.
  TVXEditorDataWideString d(u"ab");
  std::unique_ptr<TVXEditorData> src = std::make_unique<TVXEditorDataWideString>(u"XY");
  TVXDataCursor c(2);
  d.InsertData(c, src);
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(AllText(d), u"aXYb");
  EXPECT_EQ(c.Position, 6);

  // With a listener the listener receives that very object.
  RecordingListener l;
  d.Listener = &l;
  // Remembered now because the next call leaves src null; the address then proves that the
  // listener got this object and not a copy.
  TVXEditorData* raw = src.get();
  d.InsertDataAt(0, src);
  EXPECT_EQ(src, nullptr);
  ASSERT_EQ(l.Events.size(), 2u);
  EXPECT_EQ(l.Events[0].Object, raw);
  EXPECT_EQ(l.Summary(), "inserted@0:XY changed");

  // In append mode the insertion is announced as an append and Modified is
  // left alone.
  d.Modified = false;
  d.AppendMode = true;
  std::unique_ptr<TVXEditorData> more = std::make_unique<TVXEditorDataWideString>(u"!");
  d.AppendData(more);
  EXPECT_EQ(more, nullptr);
  EXPECT_EQ(AllText(d), u"XYaXYb!");
  EXPECT_FALSE(d.Modified);
  // Index 2 is the first event after the "inserted" and "changed" pair from the insertion above.
  EXPECT_EQ(l.Events[2].Kind, "appended");
}

TEST(WideStringData, InsertDataCopyKeepsTheSource) {
  TVXEditorDataWideString d(u"ab");
  TVXEditorDataWideString src(u"Q");
  RecordingListener l;
  d.Listener = &l;
  d.InsertDataCopyAt(2, src);
  EXPECT_EQ(AllText(d), u"aQb");
  ASSERT_EQ(l.Owned.size(), 1u);
  // The listener takes ownership of what it receives, so it must get a separate object; src lives
  // on the stack and stays with the test.
  EXPECT_NE(l.Owned[0].get(), &src);
  // Inserting an object into itself copies its text first.
  d.Listener = nullptr;
  d.InsertDataCopyAt(0, d);
  EXPECT_EQ(AllText(d), u"aQbaQb");
}

TEST(WideStringData, InsertRangeAndBytes) {
  TVXEditorDataWideString d(u"ab");
  TVXEditorDataWideString src(u"0123");
  TVXDataCursor sc(2);
  TVXDataCursor c(2);
  // Copies source bytes 2 to 6, "12", to offset 2 of the target, between "a" and "b".
  d.InsertRange(c, src, sc, 6);
  EXPECT_EQ(AllText(d), u"a12b");
  d.Modified = false;
  TVXDataCursor c2(0);
  // The bytes are taken as stored UTF-16LE without conversion, so 0xAC, 0x20 becomes U+20AC.
  d.InsertBytes(c2, TBytes{'Z', 0, 0xAC, 0x20});
  EXPECT_EQ(AllText(d), u"Z\u20aca12b");
  EXPECT_EQ(c2.Position, 4);
  EXPECT_TRUE(d.Modified);
}

TEST(WideStringData, SetTextNotifiesOnlyOnChange) {
  TVXEditorDataWideString d(u"abc");
  RecordingListener l;
  d.Listener = &l;
  // Set by hand to show both outcomes: setting equal text leaves the flag alone, while setting new
  // text clears it.
  d.Modified = true;
  d.SetText(u"abc");
  EXPECT_TRUE(l.Events.empty());
  EXPECT_TRUE(d.Modified);
  d.SetText(u"hello");
  EXPECT_EQ(l.Summary(), "resetting reset");
  EXPECT_FALSE(d.Modified);
  EXPECT_EQ(d.Size, 10);
}

TEST(WideStringData, ResetEmptiesBetweenNotifications) {
  TVXEditorDataWideString d(u"abc");
  RecordingListener l;
  d.Listener = &l;
  d.Reset();
  // Emptying the object is reported as a reset, so no "deleted" event appears and no removed text
  // is handed over.
  EXPECT_EQ(l.Summary(), "resetting reset");
  EXPECT_EQ(d.Size, 0);
}

TEST(WideStringData, SameText) {
  TVXEditorDataWideString d(u"ababab");
  // The last two arguments are the ends of the two ranges. Bytes 0 to 4 and 4 to 8 are both "ab";
  // the next calls compare "ab" with the shorter "a" and with "ba".
  EXPECT_TRUE(d.SameText(TVXDataCursor(0), TVXDataCursor(4), 4, 8));
  EXPECT_FALSE(d.SameText(TVXDataCursor(0), TVXDataCursor(8), 4, 10));
  EXPECT_FALSE(d.SameText(TVXDataCursor(0), TVXDataCursor(2), 4, 6));
}

TEST(WideStringData, ClipboardBlocks) {
  TVXEditorDataWideString d(u"AB");
  // The plain form ends with a two-byte zero character; the other form puts four bytes in front of
  // the text and has no terminator.
  EXPECT_EQ(d.CreateClipboardData(false, 0, 0), (std::vector<std::uint8_t>{0x41, 0, 0x42, 0, 0, 0}));
  EXPECT_EQ(d.CreateClipboardData(true, 1, 0),
            (std::vector<std::uint8_t>{3, 6, 1, 0, 0x41, 0, 0x42, 0}));
}

TEST(WideStringData, SavesStoredBytes) {
  TVXEditorDataWideString d(u"A\u20acz");
  TMemoryStream all;
  d.SaveToStream(all);
  EXPECT_EQ(all.ToString(), AnsiString("A\0\xac\x20z\0", 6));
  TMemoryStream part;
  // Saves bytes 2 to 6 although the cursor is at the upper end, so the first character is left
  // out.
  d.SaveRangeToStream(part, TVXDataCursor(6), 2);
  EXPECT_EQ(part.ToString(), AnsiString("\xac\x20\x7a\0", 4));
  TMemoryStream none;
  TVXEditorDataWideString().SaveToStream(none);
  EXPECT_EQ(none.Size(), 0);
}

TEST(WideStringData, BytesInOtherFormats) {
  TVXEditorDataWideString d(u"a\u00e9\u20ac");
  AnsiString bytes;
  d.GetAllBytes(dfUTF8, bytes);
  EXPECT_EQ(bytes, "a\xC3\xA9\xE2\x82\xAC");
  // Bytes 2 to 6 hold the last two characters, and each becomes a single byte in this code page.
  d.GetRangeBytesInFormat(dfWin1252, bytes, 6, 2);
  EXPECT_EQ(bytes, "\xE9\x80");
  d.GetAllBytes(dfBytes, bytes);
  EXPECT_EQ(bytes, AnsiString("a\0\xE9\0\xAC\x20", 6));
}

TEST(WideStringData, InsertBytesAsConvertsAndKeepsOwnershipClear) {
  // Without a listener the temporary object is freed here (ASan checks).
  TVXEditorDataWideString d(u"ab");
  TVXDataCursor c(2);
  d.InsertBytesAs(c, "\xC3\xA9!", dfUTF8);
  EXPECT_EQ(AllText(d), u"a\u00e9!b");
  // The cursor moves by the stored size, not the source size: three UTF-8 bytes become two
  // characters, so 2 + 4 = 6.
  EXPECT_EQ(c.Position, 6);
  // With a listener the listener gets an object holding the inserted text.
  RecordingListener l;
  d.Listener = &l;
  d.InsertBytesAsAt(0, "\xE9", dfWin1252);
  EXPECT_EQ(AllText(d), u"\u00e9a\u00e9!b");
  ASSERT_EQ(l.Owned.size(), 1u);
  EXPECT_EQ(AllText(*l.Owned[0]), u"\u00e9");
}

TEST(EditorData, UndefinedFormatIsRefusedNotDividedBy) {
  // A format byte from outside that names no format leaves the widths unset.
  auto d = TVXEditorDataBigBuffer::CreateFromString("abc", static_cast<TVXDataFormat>(2));
  EXPECT_EQ(d->MinBytesPerChar, 0);
  WideString s;
  // Reading text raises an exception when the character width is 0, whereas the comparisons below
  // simply report no match.
  EXPECT_THROW(d->GetText(TVXDataCursor(0), s, 3), EInvalidOperation);
  TVXDataCursor c(0);
  EXPECT_FALSE(d->MatchTextAt(u"abcd", c, 3));
  EXPECT_FALSE(d->EqualsText(u"abcd"));
}

TEST(EditorData, TextPastTheEndStopsAtTheEnd) {
  const struct {
    const char* Bytes;
    TVXDataFormat Format;
    const char16_t* Text;
  } cases[] = {
      {"ab\xC3\xA9", dfUTF8, u"ab\u00e9"},
      {"a\0b\0", dfUTF16LE, u"ab"},
      {"xyz", dfWin1252, u"xyz"},
  };
  for (const auto& c : cases) {
    // The UTF-16 sample has zero bytes inside, so measuring it as a C string would give 1 instead
    // of 4.
    const std::size_t length = c.Format == dfUTF16LE ? 4 : std::char_traits<char>::length(c.Bytes);
    auto d = TVXEditorDataBigBuffer::CreateFromString(std::string(c.Bytes, length), c.Format);
    WideString s;
    d->GetText(TVXDataCursor(0), s, d->Size + 7);
    EXPECT_EQ(s, c.Text) << c.Bytes;
    TVXDataCursor last(d->Size);
    // Starting at the end must also empty s, which still holds the text from the first call.
    d->GetText(last, s, d->Size + 1);
    EXPECT_TRUE(s.empty());
  }
}

TEST(WideStringData, CopyRangeIsOwnedByTheCaller) {
  TVXEditorDataWideString d(u"hello");
  // Bytes 2 to 8 are "ell"; the copy keeps the source's format.
  auto part = d.CopyRange(8, 2);
  EXPECT_EQ(AllText(*part), u"ell");
  EXPECT_EQ(part->Format, dfUTF16LE);
}

}  // namespace
}  // namespace scandroft
