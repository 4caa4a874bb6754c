// Cursors, reading, loading, saving and the clipboard form of buffered data.
#include <gtest/gtest.h>

#include <random>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/editor_file.h"
#include "platform/streams.h"
#include "tests/foundations/buffered/test_sources.h"
#include "tests/support/data_contents.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using namespace test;

// Position kBlockSize could be written as the end of the first block or the start of the second;
// cursors must use the second form, so that equal positions have equal cursors. At the end of the
// data no later block exists, so there the offset equals the block's full length.
TEST(BufferedCursorTest, BoundariesBelongToTheLaterBlock) {
  auto data = TVXEditorDataBuffered::CreateFromBytes(std::string(2 * kBlockSize, 'a'), dfWin1252);
  TVXDataCursor c(kBlockSize);
  data->LocateCursor(c);
  EXPECT_EQ(c.Block, data->LastBlock());
  EXPECT_EQ(c.BlockOffset, 0);
  c.Position = 2 * kBlockSize;
  data->LocateCursor(c);
  EXPECT_EQ(c.Block, data->LastBlock());
  EXPECT_EQ(c.BlockOffset, kBlockSize);
  EXPECT_TRUE(data->IsValidPosition(c));
  // The cursor is put at the start by hand, with block, offset and position agreeing, so that
  // Advance and Retreat are tested without LocateCursor.
  c.BlockOffset = 0;
  c.Block = data->FirstBlock();
  c.Position = 0;
  data->Advance(c, kBlockSize);
  EXPECT_EQ(c.Block, data->LastBlock());
  EXPECT_EQ(c.BlockOffset, 0);
  data->Retreat(c, 1);
  EXPECT_EQ(c.Block, data->FirstBlock());
  EXPECT_EQ(c.BlockOffset, kBlockSize - 1);
}

TEST(BufferedCursorTest, ACharacterMayStraddleTwoBlocks) {
  std::string bytes(kBlockSize - 1, 'a');
  // The literal is split because the hexadecimal escape would otherwise take the b as another
  // digit.
  bytes += "\xE2\x82\xAC" "b";  // the euro sign crosses the boundary
  auto data = TVXEditorDataBuffered::CreateFromBytes(bytes, dfUTF8);
  TVXDataCursor c(kBlockSize - 1);
  data->LocateCursor(c);
  EXPECT_EQ(data->ReadNext(c), u'\u20AC');
  // The three byte character starts at kBlockSize - 1, so its end is at kBlockSize + 2, two bytes
  // into the second block. Reading back has to return to the first block.
  EXPECT_EQ(c.Position, kBlockSize + 2);
  EXPECT_EQ(c.Block, data->LastBlock());
  EXPECT_EQ(data->ReadPrevious(c), u'\u20AC');
  EXPECT_EQ(c.Position, kBlockSize - 1);
  EXPECT_EQ(c.Block, data->FirstBlock());
}

struct AlignCase {
  const char* Name;
  std::string Bytes;
  TVXDataFormat Format;
  std::int64_t Position;
  // Expected positions after aligning forward and backward. Forward can be smaller than Position,
  // as the Dbcs and Clamped cases show.
  std::int64_t Forward, Backward;
};

class AlignPositionTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignPositionTest, MovesToACharacterBoundary) {
  const AlignCase& t = GetParam();
  auto data = TVXEditorDataBuffered::CreateFromBytes(t.Bytes, t.Format);
  for (bool forward : {true, false}) {
    TVXDataCursor c(t.Position);
    // The cursor comes with a position but no block; the validity check below shows that
    // AlignPosition fills in the rest.
    data->AlignPosition(c, forward);
    EXPECT_EQ(c.Position, forward ? t.Forward : t.Backward) << (forward ? "forward" : "backward");
    EXPECT_TRUE(data->IsValidPosition(c));
  }
}

// In Utf8Pair the four byte sequence covers 1 to 5, so position 2 moves to 5 or back to 1. In
// DbcsAllLeads the bytes pair up from the start, 0 to 2, so position 1 moves to 2 or 0. Clamped
// asks for 7 in three bytes and gets 3 both ways.
INSTANTIATE_TEST_SUITE_P(
    Formats, AlignPositionTest,
    ::testing::Values(
        AlignCase{"Utf16", std::string(10, 'a'), dfUTF16LE, 5, 6, 4},
        AlignCase{"Utf8", "\xE2\x82\xAC", dfUTF8, 2, 3, 0},
        AlignCase{"Utf8Pair", "a\xF0\x9F\x98\x80" "b", dfUTF8, 2, 5, 1},
        AlignCase{"Clamped", "abc", dfWin1252, 7, 3, 3},
        // Between lead 0x82 and trail 0xA0 (0x41 cannot lead): back, even forward.
        AlignCase{"Dbcs", "\x41\x82\xA0", dfWin932, 2, 1, 1},
        // All bytes from the start can lead: the parity of the position decides.
        AlignCase{"DbcsAllLeads", "\x82\x82\x82", dfWin932, 1, 2, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// Reading forward and backward through a chain of many small blocks gives
// what the big buffer gives over the same bytes.
class ChainReadingTest : public ::testing::TestWithParam<TVXDataFormat> {};

// Makes at least n bytes; UTF-8 pieces are added whole, so the result can be up to three bytes
// longer. Stray and cut off sequences are mixed in on purpose. For the other formats about a
// quarter of the bytes are 0x82, a lead byte in dfWin932, which gives double byte characters and
// runs of leads.
std::string RandomText(std::mt19937& rng, TVXDataFormat format, std::size_t n) {
  static const char* const kUtf8[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80",
                                      "\xE2\x82", "\r\n"};
  std::string s;
  while (s.size() < n) {
    if (format == dfUTF8) s += kUtf8[rng() % 7];
    else s.push_back(static_cast<char>(rng() % 4 == 0 ? 0x82 : rng() % 256));
  }
  return s;
}

TEST_P(ChainReadingTest, ReadsAsTheBigBufferDoes) {
  const TVXDataFormat format = GetParam();
  // The file has more than four blocks, so with three allowed in memory, reading through it has to
  // drop blocks and load them again.
  SetMaxLoadedBlocks(3);
  std::mt19937 rng(format);
  TTempDir dir;
  // The fixed start keeps the random bytes from looking like a byte order mark, which would change
  // the format.
  std::string bytes = "AA" + RandomText(rng, format, 4 * kBlockSize);
  bytes.resize(bytes.size() & ~std::size_t{3});  // whole characters of every width
  WriteFile(dir / "f", bytes);
  TVXEditorFile data;
  TVXFileOpenOptions lazy;
  lazy.Lazy = lazy.LockFile = true;
  data.LoadFromFile(dir / "f", lazy, format);
  // Single bytes inserted into bound blocks split them: many boundaries.
  for (int i = 0; i < 300; ++i) {
    const std::int64_t at = rng() % (bytes.size() + 1);
    // One raw byte, not a whole character: it can break a UTF-8 sequence or shift the UTF-16 pairs
    // after it. The 300 insertions are an even number, so the UTF-16 data still ends on a whole
    // character.
    const char byte = RandomText(rng, format, 1)[0];
    TVXDataCursor c(at);
    data.LocateCursor(c);
    data.InsertBytes(c, TBytes{static_cast<std::uint8_t>(byte)});
    bytes.insert(at, 1, byte);
  }
  ASSERT_NO_THROW(data.CheckInvariants());
  ASSERT_TRUE(SameBytes(AllBytes(data), bytes));
  auto reference = TVXEditorDataBigBuffer::CreateFromString(bytes, format);
  TVXDataCursor a(0), b(0);
  data.LocateCursor(a);
  while (b.Position < reference->Size) {
    // The big buffer holds the bytes in one piece, so a difference here points to the chain's
    // handling of block boundaries.
    ASSERT_EQ(data.ReadNext(a), reference->ReadNext(b)) << "at " << b.Position;
    ASSERT_EQ(a.Position, b.Position);
    ASSERT_TRUE(data.IsValidPosition(a));
  }
  while (b.Position > 0) {
    // The chain's cursor goes back from where the forward pass left it, without being located
    // again, so an error built up while stepping would show.
    ASSERT_EQ(data.ReadPrevious(a), reference->ReadPrevious(b)) << "at " << b.Position;
    ASSERT_EQ(a.Position, b.Position);
  }
  // The limit is global and is set back for the tests that run afterwards.
  SetMaxLoadedBlocks(1000);
}

INSTANTIATE_TEST_SUITE_P(Formats, ChainReadingTest,
                         ::testing::Values(dfUTF8, dfUTF16LE, dfWin932, dfWin1252));

TEST(BufferedSearchTest, FindsBytesAcrossBlocksBothWays) {
  std::string bytes(3 * kBlockSize, '.');
  // Two bytes of the needle are in the first block and three in the second.
  bytes.replace(kBlockSize - 2, 5, "NEEDL");
  bytes.replace(2 * kBlockSize + 10, 5, "needl");
  auto data = TVXEditorDataBuffered::CreateFromBytes(bytes, dfWin1252);
  const TBytes pattern{'N', 'E', 'E', 'D', 'L'};
  TVXDataCursor c(0);
  data->LocateCursor(c);
  // Forward, the result is the start of the match and the cursor goes to its end, so the next
  // search continues behind it. That one ignores case and finds the lower case copy.
  EXPECT_EQ(data->FindBytes(pattern, c, data->Size), kBlockSize - 2);
  EXPECT_EQ(c.Position, kBlockSize + 3);
  EXPECT_TRUE(data->IsValidPosition(c));
  EXPECT_EQ(data->FindBytesIgnoreCase(pattern, c, data->Size), 2 * kBlockSize + 10);
  c.Position = data->Size;
  data->LocateCursor(c);
  // Backward, the exact search passes the lower case copy, returns the end of the match and leaves
  // the cursor at its start.
  EXPECT_EQ(data->FindBytes(pattern, c, 0), kBlockSize + 3);
  EXPECT_EQ(c.Position, kBlockSize - 2);
}

struct MarkCase {
  const char* Name;
  std::string Bytes;
  TVXDataFormat Requested, Format;
  std::string Content;
  bool Mark;
};

class LoadMarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(LoadMarkTest, RecognisesTheMark) {
  const MarkCase& t = GetParam();
  // Lazy and immediate loading must agree on the format, the mark and the content.
  for (bool lazy : {false, true}) {
    auto stream = std::make_unique<TMemoryStream>();
    stream->WriteBuffer(t.Bytes.data(), t.Bytes.size());
    stream->SetPosition(0);
    TVXEditorDataBuffered data;
    data.LoadFromStream(std::move(stream), lazy, true, t.Requested);
    EXPECT_EQ(data.Format, t.Format);
    EXPECT_EQ(data.HasByteOrderMark, t.Mark);
    EXPECT_EQ(AllBytes(data), t.Content);
    EXPECT_NO_THROW(data.CheckInvariants());
  }
}

// The mark overrides the requested format except for dfBytes, where it remains part of the
// content. PartialUtf16 has five bytes: two of mark, two of one character and a last one that is
// dropped. Its strings are given a length because they contain zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Marks, LoadMarkTest,
    ::testing::Values(MarkCase{"Utf8", "\xEF\xBB\xBF" "A", dfWin1252, dfUTF8, "A", true},
                      MarkCase{"MarkAlone", "\xFF\xFE", dfWin1252, dfUTF16LE, "", true},
                      MarkCase{"BytesIgnoreMarks", "\xFF\xFE" "A", dfBytes, dfBytes, "\xFF\xFE" "A", false},
                      MarkCase{"NoMark", "plain", dfWin1251, dfWin1251, "plain", false},
                      MarkCase{"PartialUtf16", std::string("\xFE\xFF\x00\x41\x00", 5), dfWin1252, dfUTF16BE,
                               std::string("\x00\x41", 2), true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(BufferedSaveTest, SavingAnUntouchedLazyFileLoadsNoBlock) {
  TTempDir dir;
  const std::string bytes = PatternBytes(5 * kBlockSize + 3);
  WriteFile(dir / "f", bytes);
  TVXEditorDataBuffered data;
  data.LoadFromStream(std::make_unique<TFileStream>(dir / "f", fmOpenRead), true, true, dfBytes);
  const auto before = BlockCacheStats();
  TMemoryStream out;
  data.SaveToStream(out);
  EXPECT_EQ(out.ToString(), bytes);
  // An unchanged load count shows that the save copied the file's bytes without passing them
  // through the block cache.
  EXPECT_EQ(BlockCacheStats().Loads, before.Loads);
  TVXDataCursor c(kBlockSize - 2);
  data.LocateCursor(c);
  TMemoryStream range;
  // The third argument is an end position, not a length: from kBlockSize - 2 to 2 * kBlockSize + 1
  // is kBlockSize + 3 bytes, touching three blocks.
  data.SaveRangeToStream(range, c, 2 * kBlockSize + 1);
  EXPECT_EQ(range.ToString(), bytes.substr(kBlockSize - 2, kBlockSize + 3));
}

TEST(ClipboardTest, TheTwoFormsOfTheBlock) {
  auto data = TVXEditorDataBuffered::CreateFromText(u"abc", dfUTF16LE);
  // Without a header the text ends in a zero character of the format's width, here two bytes. The
  // form with a header has no terminator, so its content is whatever follows the header.
  EXPECT_EQ(data->CreateClipboardData(false, 0, 0),
            (std::vector<std::uint8_t>{'a', 0, 'b', 0, 'c', 0, 0, 0}));
  const auto block = data->CreateClipboardData(true, 7, 9);
  EXPECT_EQ(block, (std::vector<std::uint8_t>{3, 6, 7, 9, 'a', 0, 'b', 0, 'c', 0}));
  std::uint8_t f1 = 0, f2 = 0;
  auto back = TVXEditorDataBuffered::CreateFromClipboardData(block, f1, f2);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Format, dfUTF16LE);
  EXPECT_EQ(AllBytes(*back), AllBytes(*data));
  EXPECT_EQ(f1, 7);
  EXPECT_EQ(f2, 9);
}

struct ClipCase {
  const char* Name;
  std::vector<std::uint8_t> Block;
  bool Valid;
  std::string Content;
};

class ClipboardInputTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipboardInputTest, AcceptsOnlyItsOwnForm) {
  const ClipCase& t = GetParam();
  // Both start at 5, so the zeros expected below prove that they are written even when the header
  // is too short to contain them.
  std::uint8_t f1 = 5, f2 = 5;
  auto data = TVXEditorDataBuffered::CreateFromClipboardData(t.Block, f1, f2);
  ASSERT_EQ(data != nullptr, t.Valid);
  if (data) {
    EXPECT_EQ(AllBytes(*data), t.Content);
    EXPECT_EQ(f1, 0);
    EXPECT_EQ(f2, 0);
  }
}

// The first byte is the number of header bytes that follow it. With {1, 10, 'x', 'y'} the header
// is just the format and the content starts at index 2. A header that leaves no content is
// refused: in {3, 10, 0, 0} it takes 1 + 3 = 4 bytes, the whole block. OddUtf16 is accepted, but
// its half character is cut.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ClipboardInputTest,
    ::testing::Values(ClipCase{"ShortHeader", {1, 10, 'x', 'y'}, true, "xy"},
                      ClipCase{"OddUtf16", {1, 6, 'x', 0, 'y'}, true, std::string("x\0", 2)},
                      ClipCase{"NoHeader", {0, 10, 'x'}, false, ""},
                      ClipCase{"HeaderAsLongAsTheBlock", {3, 10, 0, 0}, false, ""},
                      ClipCase{"HeaderLongerThanTheBlock", {200, 10, 'x'}, false, ""},
                      ClipCase{"UndefinedFormat", {1, 54, 'x'}, false, ""},
                      ClipCase{"FormatOutOfRange", {1, 200, 'x'}, false, ""},
                      ClipCase{"Empty", {}, false, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TruncateTest, DropsAWholeLastBlock) {
  std::string bytes(kBlockSize + 3, 'a');
  auto data = TVXEditorDataBuffered::CreateFromBytes(bytes, dfBytes);
  TVXDataCursor c(kBlockSize);
  data->LocateCursor(c);
  // Four byte characters leave a rest of three bytes, which is exactly what the second block
  // holds, so the block itself must go and not stay behind empty.
  data->SetDataFormat(dfUTF32LE);  // truncates the partial character
  EXPECT_EQ(data->Size, kBlockSize);
  EXPECT_EQ(data->FirstBlock(), data->LastBlock());
  EXPECT_NO_THROW(data->CheckInvariants());
}

TEST(ClearTest, ClearToFirstBlockKeepsItsBytes) {
  auto data = TVXEditorDataBuffered::CreateFromBytes(std::string(3 * kBlockSize, 'a'), dfBytes);
  // Kept to show later that the same block object is reused and not replaced by a new one.
  TVXDataBuffer* first = data->FirstBlock();
  data->ClearToFirstBlock();
  EXPECT_EQ(data->Size, 0);
  EXPECT_EQ(data->FirstBlock(), first);
  EXPECT_EQ(data->LastBlock(), first);
  // Size is 0 but the block's memory stays allocated, so new text can go in without another
  // allocation until CompactBlocks trims it to the two bytes in use.
  EXPECT_EQ(first->Capacity(), kBlockSize);
  data->AppendText(u"x");
  // Text appended to dfBytes data is stored as two bytes per character, low byte first.
  EXPECT_EQ(AllBytes(*data), std::string("x\0", 2));
  EXPECT_EQ(data->FirstBlock(), first);
  data->CompactBlocks();
  EXPECT_EQ(first->Capacity(), 2);
}

}  // namespace
}  // namespace scandroft

namespace scandroft {
namespace {

// A stream read only forward: entering a later block reads the earlier
// ones first, and every block read ends in memory.
TEST(SequentialSourceTest, BlocksAreReadInOrder) {
  const std::string bytes = test::PatternBytes(3 * kBlockSize + 7);
  auto stream = std::make_unique<TMemoryStream>();
  stream->WriteBuffer(bytes.data(), bytes.size());
  stream->SetPosition(0);
  TVXEditorDataBuffered data;
  // The third argument is false, so the source may not be repositioned and its blocks have to be
  // fetched in file order.
  data.LoadFromStream(std::move(stream), true, false, dfBytes);
  TVXDataCursor c(2 * kBlockSize + 3);
  data.LocateCursor(c);
  EXPECT_EQ(data.NextByte(c), static_cast<std::uint8_t>(bytes[2 * kBlockSize + 3]));
  // Reaching the third of the four blocks required reading the first two. The stream cannot go
  // back for them, so they are held in memory and no longer bound to it, while the last block is
  // still unread.
  EXPECT_FALSE(data.FirstBlock()->Bound());
  EXPECT_FALSE(data.FirstBlock()->Next->Bound());
  EXPECT_TRUE(data.LastBlock()->Bound());
  // Reading everything mixes blocks already in memory with the rest still to come from the stream,
  // and the order must stay right.
  EXPECT_TRUE(test::SameBytes(AllBytes(data), bytes));
}

}  // namespace
}  // namespace scandroft
