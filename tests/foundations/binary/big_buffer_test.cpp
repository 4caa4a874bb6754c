/*
 * Checks a read-only data buffer that keeps its content as bytes in memory, from its creation out
 * of streams, strings, UTF-16 text or hexadecimal digits to searching, copying and writing it out.
 * Positions and sizes count content bytes, starting after a recognised byte order mark, while
 * Advance and Retreat step in UTF-16 units whatever the format. Range calls take a start cursor
 * and an end position, not a length. Edits are ignored, but Clear, SetDataFormat and TakeBuffer
 * still change the state of the object.
 */
#include <gtest/gtest.h>

#include "foundations/editdata/big_buffer.h"
#include "foundations/xml_writer/xml_writer.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "tests/foundations/editdata/recording_listener.h"
#include "tests/support/data_contents.h"

using namespace scandroft;

namespace {

using test::AllText;
using test::ByteList;

std::unique_ptr<TVXEditorDataBigBuffer> FromStream(const TBytes& bytes, TVXDataFormat format,
                                                   bool detectBom) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), bytes.size());
  // Writing leaves the position at the end; without going back to 0 there would be nothing to
  // read, and creation would raise.
  s.SetPosition(0);
  return TVXEditorDataBigBuffer::CreateFromStream(s, bytes.size(), format, detectBom);
}

}  // namespace

// Given is the format asked for and Format the one expected after detection. Size is in bytes,
// without the mark and without a partial last character.
struct StreamCase {
  TBytes Data;
  TVXDataFormat Given;
  bool DetectBOM;
  TVXDataFormat Format;
  std::int64_t Size;
  bool HasBOM;
  std::u16string Text;
};

TEST(BigBuffer, CreateFromStreamRecognisesByteOrderMarks) {
  // A mark overrides the given format, even dfBytes. An incomplete mark (EF BB) or detection
  // switched off leaves those bytes as content. Five bytes of UTF-16 give Size 4, as the odd last
  // byte is no character.
  const StreamCase cases[] = {
      // The UTF-32 mark wins over UTF-16 text starting with U+0000; two bytes
      // are less than a character.
      {ByteList({0xFF, 0xFE, 0, 0, 0x41, 0}), dfWin1252, true, dfUTF32LE, 0, true, u""},
      {ByteList({0, 0, 0xFE, 0xFF, 0, 0, 0, 0x41}), dfWin1252, true, dfUTF32BE, 4, true, u"A"},
      {ByteList({0xEF, 0xBB, 0xBF}), dfWin1252, true, dfUTF8, 0, true, u""},
      {ByteList({0xEF, 0xBB}), dfWin1252, true, dfWin1252, 2, false, u"\u00EF\u00BB"},
      {ByteList({0xFE, 0xFF, 0, 0x41, 0x20, 0xAC}), dfBytes, true, dfUTF16BE, 4, true, u"A\u20AC"},
      {ByteList({0xEF, 0xBB, 0xBF, 0x41}), dfBytes, false, dfBytes, 4, false, u"\u00EF\u00BB\u00BFA"},
      {ByteList({0x41, 0, 0x42, 0, 0x43}), dfUTF16LE, true, dfUTF16LE, 4, false, u"AB"},
      {ByteList({}), dfUTF8, true, dfUTF8, 0, false, u""},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case of " << c.Data.size() << " bytes, format "
                                      << int(c.Format));
    auto d = FromStream(c.Data, c.Given, c.DetectBOM);
    EXPECT_EQ(d->Format, c.Format);
    EXPECT_EQ(d->Size, c.Size);
    EXPECT_EQ(d->HasByteOrderMark, c.HasBOM);
    EXPECT_EQ(AllText(*d), c.Text);
    EXPECT_TRUE(d->ReadOnly);
  }
}

TEST(BigBuffer, AShortStreamRaisesInsteadOfPaddingWithZeros) {
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  s.SetPosition(0);
  // Ten bytes are asked for and three are there.
  EXPECT_THROW(TVXEditorDataBigBuffer::CreateFromStream(s, 10, dfBytes, false), EReadError);
}

TEST(BigBuffer, CreateTakesTheBytesOverWithoutCopying) {
  TBytes bytes = ByteList({1, 2, 3});
  // Taken before the move, because afterwards the vector no longer owns the block; the same
  // address in the buffer proves that nothing was copied.
  const std::uint8_t* where = bytes.data();
  auto d = TVXEditorDataBigBuffer::Create(std::move(bytes), dfBytes);
  EXPECT_EQ(d->Bytes().data(), where);
  EXPECT_EQ(d->Size, 3);

  auto t = TVXEditorDataBigBuffer::CreateFromText(u"A\u20AC");
  EXPECT_EQ(t->Format, dfUTF16LE);
  // Text is stored as UTF-16 with the low byte first, so U+20AC becomes AC 20.
  EXPECT_EQ(TBytes(t->Bytes().begin(), t->Bytes().end()), ByteList({0x41, 0, 0xAC, 0x20}));
  auto s = TVXEditorDataBigBuffer::CreateFromString("\xC3\xA9", dfUTF8);
  EXPECT_EQ(AllText(*s), u"\u00E9");
}

struct HexCase {
  std::u16string Source;
  TVXDataFormat Format;
  TBytes Bytes;
  std::int64_t CursorAfter;  // in characters of the source
};

TEST(BigBuffer, CreateFromHexReadsDigitsUpToTheFirstOtherCharacter) {
  // White space may stand anywhere, even inside a pair: "4\t1a b" gives the digits 41 and AB. The
  // cursor stops on the first character that is neither digit nor white space, or at the end of
  // the source.
  const HexCase cases[] = {
      {u"41 42\n4<", dfBytes, ByteList({0x41, 0x42}), 7},  // the lone last digit is dropped
      {u"4\t1a b<x", dfBytes, ByteList({0x41, 0xAB}), 6},
      {u"<", dfBytes, ByteList({}), 0},
      {u"4142", dfBytes, ByteList({0x41, 0x42}), 4},          // the source ends: cursor at its end
      {u"410042<", dfUTF16LE, ByteList({0x41, 0}), 6},        // a trailing partial character dropped
      {u"  ", dfBytes, ByteList({}), 2},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(std::string(c.Source.begin(), c.Source.end()));
    auto src = TVXEditorDataBigBuffer::CreateFromText(c.Source);
    TVXDataCursor cur(0);
    auto d = TVXEditorDataBigBuffer::CreateFromHex(cur, *src, c.Format);
    EXPECT_EQ(TBytes(d->Bytes().begin(), d->Bytes().end()), c.Bytes);
    // The source is UTF-16, two bytes per character, so stopping at character 7 means position 14.
    EXPECT_EQ(cur.Position, 2 * c.CursorAfter);
    EXPECT_EQ(d->Format, c.Format);
  }
}

TEST(BigBuffer, EditingChangesNothingAndTellsNoListener) {
  auto d = TVXEditorDataBigBuffer::CreateFromString("abc", dfWin1252);
  scandroft::testing::RecordingListener l;
  d->Listener = &l;
  TVXDataCursor c(1);
  d->InsertText(c, u"xyz");
  d->Delete(c, 3);
  // Extract has nothing to hand over when it may not remove anything, hence null.
  EXPECT_EQ(d->Extract(c, 3), nullptr);
  d->InsertBytes(c, ByteList({1}));
  auto other = TVXEditorDataBigBuffer::CreateFromString("q", dfWin1252);
  // InsertData is given the owning pointer itself, so the test can see afterwards whether
  // ownership was taken.
  std::unique_ptr<TVXEditorData> owned = std::move(other);
  d->InsertData(c, owned);
  EXPECT_NE(owned, nullptr);  // the caller keeps it
  EXPECT_EQ(AllText(*d), u"abc");
  EXPECT_FALSE(d->Modified);
  EXPECT_TRUE(l.Events.empty());
  // The listener is destroyed before d, which is declared earlier, so d must let go of it first.
  d->Listener = nullptr;
}

TEST(BigBuffer, RangesAndClipboardBlocks) {
  auto d = TVXEditorDataBigBuffer::CreateFromText(u"AB");
  // The plain block is the UTF-16 text followed by a two-byte zero terminator.
  EXPECT_EQ(d->CreateClipboardData(false, 0, 0), ByteList({0x41, 0, 0x42, 0, 0, 0}));
  EXPECT_EQ(d->CreateClipboardData(true, 1, 0), ByteList({3, 6, 1, 0, 0x41, 0, 0x42, 0}));

  // The content is "abcab" at positions 0 to 5; the three mark bytes have no positions.
  auto w = FromStream(ByteList({0xEF, 0xBB, 0xBF, 'a', 'b', 'c', 'a', 'b'}), dfBytes, true);
  TVXDataCursor c(1);
  TBytes got;
  // From 1 up to position 3, so two bytes, not three.
  w->GetBytes(c, got, 3);
  EXPECT_EQ(got, ByteList({'b', 'c'}));
  AnsiString raw;
  w->GetBytesInFormat(c, dfBytes, 4, raw);
  EXPECT_EQ(raw, "bca");
  auto copy = w->Copy(c, 3);
  EXPECT_EQ(AllText(*copy), u"bc");
  EXPECT_EQ(copy->Format, dfUTF8);
  EXPECT_TRUE(copy->ReadOnly);

  // SameText compares bytes; range B must not be shorter.
  EXPECT_TRUE(w->SameText(TVXDataCursor(0), TVXDataCursor(3), 2, 5));
  // The arguments are both starts, then both ends. Here "ab" is compared with the single byte from
  // 3 to 4. In the last of these checks both ranges are empty, which counts as equal.
  EXPECT_FALSE(w->SameText(TVXDataCursor(0), TVXDataCursor(3), 2, 4));
  EXPECT_FALSE(w->SameText(TVXDataCursor(0), TVXDataCursor(1), 2, 3));
  EXPECT_TRUE(w->SameText(TVXDataCursor(2), TVXDataCursor(0), 2, 0));

  TMemoryStream out;
  w->SaveRangeToStream(out, TVXDataCursor(3), 5);
  // An empty range writes nothing, so only "ab" from 3 to 5 reaches the stream.
  w->SaveRangeToStream(out, TVXDataCursor(2), 2);
  EXPECT_EQ(out.ToString(), "ab");
  TMemoryStream all;
  w->SaveToStreamWithBOM(all, true);
  EXPECT_EQ(all.ToString(), "\xEF\xBB\xBF" "abcab");
  EXPECT_TRUE(w->HasByteOrderMark);

  // Clear works in spite of ReadOnly and also forgets the mark.
  w->Clear();
  EXPECT_EQ(w->Size, 0);
  EXPECT_FALSE(w->HasByteOrderMark);
}

TEST(BigBuffer, SetDataFormatReinterpretsAndDropsAPartialCharacter) {
  auto d = TVXEditorDataBigBuffer::CreateFromString("ABCDE", dfWin1252);
  scandroft::testing::RecordingListener l;
  d->Listener = &l;
  // Setting the format it already has is no change, so the listener hears nothing.
  d->SetDataFormat(dfWin1252);
  EXPECT_TRUE(l.Events.empty());
  d->SetDataFormat(dfUTF16LE);
  EXPECT_EQ(l.Summary(), "resetting reset");
  EXPECT_EQ(d->Size, 4);
  // The same bytes are read in pairs, low byte first: 41 42 becomes U+4241. The fifth byte, E, has
  // no partner and drops out of Size.
  EXPECT_EQ(AllText(*d), u"\u4241\u4443");
  d->Listener = nullptr;
}

TEST(BigBuffer, ByteSearchesRunOverTheStoredBytes) {
  auto d = FromStream(ByteList({0xEF, 0xBB, 0xBF, 'x', 'x', 'a', 'b', 'c', 'a', 'b'}), dfBytes, true);
  TVXDataCursor c(0);
  // The content is "xxabcab". Searching forward returns the start of the match, 2, and leaves the
  // cursor at its end, 4.
  EXPECT_EQ(d->FindBytes(ByteList({'a', 'b'}), c, 7), 2);
  EXPECT_EQ(c.Position, 4);
  c.Position = 7;
  // A limit below the cursor searches backward, and the roles swap: the match's end, 7, is
  // returned and the cursor goes to its start, 5.
  EXPECT_EQ(d->FindBytesIgnoreCase(ByteList({'A', 'B'}), c, 0), 7);
  EXPECT_EQ(c.Position, 5);
  c.Position = 2;
  EXPECT_TRUE(d->MatchBytes(ByteList({'a', 'b', 'c'}), c, 7));
  EXPECT_EQ(c.Position, 5);
  c.Position = 0;
  std::int64_t other = 0;
  const std::vector<TBytes> ps = {ByteList({'c', 'a'}), ByteList({'x', 'a'})};
  // Ignoring case folds the data to upper case but not the patterns, so these two can never match.
  EXPECT_EQ(d->FindAnyBytesIgnoreCase(ps, c, 7, other), -1);  // lower-case patterns
  c.Position = 0;
  // "xa" ends at 3 and "ca" only at 6, so index 1 wins although "ca" is listed first; other
  // receives the start of the match.
  EXPECT_EQ(d->FindAnyBytes(ps, c, 7, other), 1);
  EXPECT_EQ(other, 1);
}

TEST(BigBuffer, AdvanceRetreatAndAlign) {
  auto u8 = TVXEditorDataBigBuffer::CreateFromString("a\xE2\x82\xAC\xF0\x9F\x98\x80z", dfUTF8);
  TVXDataCursor c(0);
  // The characters start at bytes 0, 1, 4 and 8 of 9. Two units pass "a" and the three-byte
  // character, ending at 4.
  u8->Advance(c, 2);
  EXPECT_EQ(c.Position, 4);
  u8->Advance(c, 1);  // the high surrogate
  // A four-byte character counts as two units, and the place between its halves is its byte 2,
  // here 4 + 2.
  EXPECT_EQ(c.Position, 6);
  u8->Advance(c, 50);
  EXPECT_EQ(c.Position, 9);
  // From 9 back over "z" to 8, then over the low surrogate to 6.
  u8->Retreat(c, 2);
  EXPECT_EQ(c.Position, 6);
  u8->Retreat(c, 50);
  EXPECT_EQ(c.Position, 0);
  c.Position = 2;
  // Position 2 lies inside the three-byte character; true moves it forward to the next character.
  u8->AlignPosition(c, true);
  EXPECT_EQ(c.Position, 4);

  auto u16 = TVXEditorDataBigBuffer::CreateFromText(u"abc");
  c.Position = 1;
  u16->Advance(c, 1);
  // In UTF-16 an odd start stays odd, 1 to 3; only the ends of the data limit the step.
  EXPECT_EQ(c.Position, 3);
  u16->Advance(c, 9);
  EXPECT_EQ(c.Position, 6);
  u16->Retreat(c, 9);
  EXPECT_EQ(c.Position, 0);

  // From between the halves of a UTF-32 pair, a step ends at a unit boundary.
  auto u32 = TVXEditorDataBigBuffer::CreateFromString(
      std::string("\x00\xF6\x01\x00\x41\0\0\0", 8), dfUTF32LE);
  c.Position = 2;
  u32->Advance(c, 2);
  // The first step finishes the low half and ends at 4, the second passes the four bytes of "A".
  EXPECT_EQ(c.Position, 8);
  c.Position = 2;
  u32->Retreat(c, 1);
  EXPECT_EQ(c.Position, 0);
}

// The hexadecimal data element: the format's short name, then two upper-case
// digits per content byte (a skipped byte order mark is not content); the
// digits read back with CreateFromHex.
TEST(BigBuffer, WriteToXMLWritesTheContentAsHexadecimalDigits) {
  TBytes content = ByteList({0xEF, 0xBB, 0xBF, 0x00, 0x7F, 0xAB, 0x41});
  auto d = FromStream(content, dfBytes, true);
  TMemoryStream out;
  TVXXMLWriter w(out, false);
  w.OpenElement("data");
  d->WriteToXML(w);
  w.CloseElement("data");
  w.Flush();
  // The mark decides the format name but puts no digits of its own into the element.
  EXPECT_EQ(out.ToString(), "<data format=\"utf8\">007FAB41</data>");

  auto source = TVXEditorDataBigBuffer::CreateFromString(out.ToString(), dfUTF8);
  // The start tag is 20 bytes long, so this is the first digit; eight digits in one-byte
  // characters then end at 28.
  TVXDataCursor c(20);
  auto back = TVXEditorDataBigBuffer::CreateFromHex(c, *source, dfUTF8);
  EXPECT_EQ(TBytes(back->Bytes().begin(), back->Bytes().end()), ByteList({0x00, 0x7F, 0xAB, 0x41}));
  EXPECT_EQ(c.Position, 28);  // on the "<" of the end tag
}

// Another character format is a conversion (a supplementary character
// survives it byte-exact); dfBytes on either side gives the stored bytes.
TEST(BigBuffer, GetBytesInFormatConvertsOnlyBetweenCharacterFormats) {
  auto d = TVXEditorDataBigBuffer::CreateFromString("a\xC3\xA9\xF0\x9F\x98\x80", dfUTF8);
  AnsiString out;
  d->GetAllBytes(dfUTF16LE, out);
  // The length is given because the zero bytes would otherwise end the string early.
  EXPECT_EQ(out, std::string("a\0\xE9\0\x3D\xD8\x00\xDE", 8));
  d->GetAllBytes(dfBytes, out);
  EXPECT_EQ(out, "a\xC3\xA9\xF0\x9F\x98\x80");

  auto raw = TVXEditorDataBigBuffer::CreateFromString("\xE9", dfBytes);
  raw->GetAllBytes(dfUTF8, out);
  // Converting would have made two bytes, C3 A9, of this one.
  EXPECT_EQ(out, "\xE9");
}

TEST(BigBuffer, AReusedBufferHoldsOnlyTheNewStreamsBytes) {
  TBytes buffer;
  const std::string texts[] = {"a longer first text", "\xEF\xBB\xBFshort", "", "mid size"};
  const std::string expected[] = {"a longer first text", "short", "", "mid size"};
  for (int i = 0; i < 4; ++i) {
    TMemoryStream s;
    s.WriteBuffer(texts[i].data(), texts[i].size());
    s.SetPosition(0);
    // The buffer moves into the data object and comes back through TakeBuffer, so one block serves
    // all four rounds.
    auto data = TVXEditorDataBigBuffer::CreateFromStreamReusing(s, std::int64_t(texts[i].size()), dfWin1252, true,
                                                                std::move(buffer));
    // Size follows the new stream, not the buffer: in the third round it is 0 while the buffer
    // still has at least 19 bytes. Leftovers of the first text must not show.
    EXPECT_EQ(data->Size, std::int64_t(expected[i].size()));
    EXPECT_EQ(data->HasByteOrderMark, i == 1);
    std::u16string text;
    data->GetAllText(text);
    EXPECT_EQ(WideToUtf8(text), expected[i]);
    buffer = data->TakeBuffer();
    // Once its buffer is taken the object counts as empty.
    EXPECT_EQ(data->Size, 0);
    EXPECT_GE(buffer.size(), texts[0].size());  // never shrinks
  }
}
