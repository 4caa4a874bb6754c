/*
 * Checks the windowed stream reader in three ways: which reads reach the stream, which text and
 * bytes come back, and whether its results match other data classes over the same bytes. A
 * recording memory stream stands under the reader and logs the position and count of each read, so
 * the tests can pin down where a window is placed and when it is bypassed. Its hook runs inside a
 * read, which lets a test abort a search halfway. The comparison tests drive the reader, a big
 * buffer and a buffered block chain with equal cursors and require equal results and equal final
 * positions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/stream_reader_data.h"
#include "foundations/unicode/data_format.h"
#include "foundations/xml_writer/xml_writer.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "tests/support/data_contents.h"

using namespace scandroft;

namespace {

// The read positions expected below fix this at 262144: 600000 bytes are two full windows and a
// rest of 600000 - 524288 = 75712.
constexpr std::int64_t kWin = TVXEditorDataStreamReader::kWindowSize;

using test::ByteList;

// A memory stream that records each read as (position, count) and can run a
// hook before each read.
class RecordingStream : public TMemoryStream {
 public:
  explicit RecordingStream(const TBytes& bytes) {
    WriteBuffer(bytes.data(), bytes.size());
    // Writing leaves the position at the end, so it is rewound for tests that read from the
    // current position.
    SetPosition(0);
  }
  std::size_t Read(void* buffer, std::size_t count) override {
    // The read is recorded before the hook runs, so a hook that looks at Reads.size() already
    // counts the read in progress.
    Reads.emplace_back(Position(), static_cast<std::int64_t>(count));
    if (BeforeRead) BeforeRead();
    return TMemoryStream::Read(buffer, count);
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> Reads;
  std::function<void()> BeforeRead;
};

using Reads = std::vector<std::pair<std::int64_t, std::int64_t>>;

// The letters 'a' to 'w' repeat with period 23, so '!' does not occur and can serve as a needle. A
// window length is no multiple of 23 (262144 % 23 is 13), so bytes taken from the wrong window
// show up as wrong letters.
TBytes Pattern(std::size_t n) {
  TBytes d(n);
  for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<std::uint8_t>('a' + i % 23);
  return d;
}

}  // namespace

struct BomCase {
  TBytes Data;
  std::int64_t Start;
  TVXDataFormat Given;
  bool DetectBOM;
  TVXDataFormat Format;
  std::int64_t StreamStart, Size;
  bool HasBOM;
};

TEST(StreamReaderData, ConstructionRecognisesByteOrderMarks) {
  // The first row starts at offset 1 and has a three byte mark there, so the data begins at 1 + 3
  // = 4 and 11 - 4 = 7 bytes remain. The second row is a mark with nothing after it, giving size
  // 0. In the fourth, seven bytes of UTF-16 are cut to six, dropping the half character. The last
  // keeps FF FE as data because detection is off.
  const BomCase cases[] = {
      {ByteList({'x', 0xEF, 0xBB, 0xBF, 1, 2, 3, 4, 5, 6, 7}), 1, dfBytes, true, dfUTF8, 4, 7, true},
      {ByteList({0xFF, 0xFE}), 0, dfBytes, true, dfUTF16LE, 2, 0, true},
      {ByteList({0, 0, 0xFE, 0xFF, 0, 0, 0, 0x41}), 0, dfBytes, true, dfUTF32BE, 4, 4, true},
      {ByteList({1, 2, 3, 4, 5, 6, 7}), 0, dfUTF16LE, false, dfUTF16LE, 0, 6, false},
      {ByteList({0xFF, 0xFE, 0x41, 0}), 0, dfWin1252, false, dfWin1252, 0, 4, false},
  };
  for (const BomCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Data.size() << " bytes from " << c.Start);
    RecordingStream s(c.Data);
    TVXEditorDataStreamReader d(s, c.Start, c.Data.size() - c.Start, c.Given, c.DetectBOM);
    EXPECT_EQ(d.Format, c.Format);
    EXPECT_EQ(d.StreamStart(), c.StreamStart);
    EXPECT_EQ(d.Size, c.Size);
    EXPECT_EQ(d.HasByteOrderMark, c.HasBOM);
    // A window start of -1 means that no window is loaded yet; looking for a mark does not load
    // one.
    EXPECT_EQ(d.WindowStart(), -1);
    // Without detection the constructor must leave the stream untouched.
    if (!c.DetectBOM) {
      EXPECT_TRUE(s.Reads.empty());
    }
  }
}

TEST(StreamReaderData, ReadingForwardLoadsConsecutiveWindows) {
  RecordingStream s(Pattern(600000));
  TVXEditorDataStreamReader d(s, 0, 600000, dfBytes, false);
  WideString text;
  d.GetAllText(text);
  EXPECT_EQ(text.size(), 600000u);
  // Going forward, each window starts where the previous one ended, and the last is shortened to
  // the end of the range, so no byte is read twice.
  EXPECT_EQ(s.Reads, (Reads{{0, kWin}, {kWin, kWin}, {2 * kWin, 75712}}));
}

TEST(StreamReaderData, ReadingBackwardLoadsWindowsEndingAtTheByteNeeded) {
  RecordingStream s(Pattern(600000));
  TVXEditorDataStreamReader d(s, 0, 600000, dfBytes, false);
  TVXDataCursor c(600000);
  EXPECT_EQ(d.ReadPrevious(c), 'a' + 599999 % 23);
  EXPECT_EQ(d.ReadPrevious(c), 'a' + 599998 % 23);
  // The first step back needs byte 599999 and loads just that one. The second needs 599998, which
  // lies before the window, so a full window is placed with that byte as its last: it starts at
  // 599998 - 262143 = 337855.
  EXPECT_EQ(s.Reads, (Reads{{599999, 1}, {599998 - (kWin - 1), kWin}}));
}

TEST(StreamReaderData, BackwardSearchPlacesTheWindowToEndAtTheCursor) {
  TBytes data = Pattern(600000);
  data[10] = '!';
  RecordingStream s(data);
  TVXEditorDataStreamReader d(s, 0, 600000, dfBytes, false);
  TVXDataCursor c(600000);
  // A limit below the cursor makes the search run backward. The result is then the edge of the
  // match nearer to the starting point, 11, and the cursor stops at the other edge, 10.
  EXPECT_EQ(d.FindBytes(ByteList({'!'}), c, 0), 11);
  EXPECT_EQ(c.Position, 10);
  ASSERT_GE(s.Reads.size(), 2u);
  EXPECT_EQ(s.Reads[0], (std::pair<std::int64_t, std::int64_t>(337857, 262143)));
  // The second window must end exactly where the first began (600000 - 262143 = 337857); a gap
  // there could hide a match.
  EXPECT_EQ(s.Reads[1].first + s.Reads[1].second, 337857);
}

TEST(StreamReaderData, RangesOutsideTheWindowComeStraightFromTheStream) {
  const TBytes data = Pattern(600000);
  RecordingStream s(data);
  TVXEditorDataStreamReader d(s, 0, 600000, dfBytes, false);
  TVXDataCursor c(100);
  d.ReadNext(c);  // window 100 .. 100 + kWin
  const auto loaded = std::make_pair(d.WindowStart(), d.WindowLength());
  TBytes got;
  c.Position = kWin;
  // The loaded window ends at 262244, so of the 200 bytes from 262144 the first 100 are inside it
  // and the rest are not.
  d.GetBytes(c, got, kWin + 200);  // straddles the window's end
  EXPECT_EQ(got, TBytes(data.begin() + kWin, data.begin() + kWin + 200));
  // A range that does not fit must leave the window where it was, so that a large copy does not
  // throw away what nearby reads are using.
  EXPECT_EQ(std::make_pair(d.WindowStart(), d.WindowLength()), loaded);

  const std::size_t readsBefore = s.Reads.size();
  c.Position = 200;
  d.GetBytes(c, got, 300);  // inside the window: no read
  EXPECT_EQ(got, TBytes(data.begin() + 200, data.begin() + 300));
  TMemoryStream out;
  // Start and end are both 500, so nothing is written; the final comparison of the output would
  // show any extra byte.
  d.SaveRangeToStream(out, TVXDataCursor(500), 500);  // empty: nothing
  d.SaveRangeToStream(out, TVXDataCursor(300), 310);
  EXPECT_EQ(s.Reads.size(), readsBefore);
  // These ten bytes lie beyond the window and have to come from the stream, after the read count
  // has been checked.
  d.SaveRangeToStream(out, TVXDataCursor(599990), 600000);
  EXPECT_EQ(out.ToString(), std::string(data.begin() + 300, data.begin() + 310) +
                                std::string(data.begin() + 599990, data.end()));

  TMemoryStream all;
  d.SaveToStream(all);
  EXPECT_EQ(all.Size(), 600000);
  // 230000 is a multiple of 23, so both places carry the same letters. In the next check the
  // places differ by one byte and 'a' already meets 'b'.
  EXPECT_TRUE(d.SameText(TVXDataCursor(0), TVXDataCursor(23 * 10000), 300000, 600000));
  EXPECT_FALSE(d.SameText(TVXDataCursor(0), TVXDataCursor(1), 10, 600000));
}

TEST(StreamReaderData, CopyIsABigBufferAndEditsHaveNoEffect) {
  RecordingStream s(ByteList({0xEF, 0xBB, 0xBF, 'a', 'b', 'c'}));
  TVXEditorDataStreamReader d(s, 0, 6, dfBytes, true);
  // Positions count from after the mark, so 1 to 3 is "bc" although those bytes are at 4 and 5 in
  // the stream.
  TVXDataCursor c(1);
  auto copy = d.Copy(c, 3);
  ASSERT_NE(dynamic_cast<TVXEditorDataBigBuffer*>(copy.get()), nullptr);
  copy->InsertText(c, u"zz");
  d.InsertText(c, u"zz");
  WideString t;
  copy->GetAllText(t);
  EXPECT_EQ(t, u"bc");
  d.GetAllText(t);
  EXPECT_EQ(t, u"abc");
  // The leading 3 counts the header bytes after it: the format's number and the two caller bytes 7
  // and 8. The form without a header ends in a zero character instead, one byte wide for UTF-8.
  EXPECT_EQ(d.CreateClipboardData(true, 7, 8), ByteList({3, 1, 7, 8, 'a', 'b', 'c'}));
  EXPECT_EQ(d.CreateClipboardData(false, 0, 0), ByteList({'a', 'b', 'c', 0}));
}

// The data element holds the same bytes as a big buffer over the same range
// writes, and those are the stream's bytes in hexadecimal: across window
// reloads, after a skipped byte order mark, from an offset into the stream,
// and for no bytes at all.
TEST(StreamReaderData, WriteToXMLWritesWhatABigBufferWrites) {
  auto element = [](TVXEditorDataBinary& data) {
    TMemoryStream out;
    TVXXMLWriter writer(out, false);
    writer.OpenElement("data");
    data.WriteToXML(writer);
    writer.CloseElement("data");
    writer.Flush();
    return out.ToString();
  };
  auto hex = [](const TBytes& bytes, std::size_t from, std::size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = from; i < from + count; ++i) {
      text += kDigits[bytes[i] >> 4];
      text += kDigits[bytes[i] & 15];
    }
    return text;
  };
  TBytes withMark = ByteList({0xEF, 0xBB, 0xBF});
  // 2 * 262144 + 1234 bytes need three windows, so the hexadecimal output has to continue across
  // two reloads.
  const TBytes longData = Pattern(2 * kWin + 1234);
  withMark.insert(withMark.end(), longData.begin(), longData.end());
  struct Case {
    TBytes Data;
    std::int64_t Start, Size;
    TVXDataFormat Format;
    bool DetectBOM;
    // Number of mark bytes at the start of the range; they are left out of the expected
    // hexadecimal digits.
    std::size_t MarkSize;
  };
  const Case cases[] = {
      {longData, 0, static_cast<std::int64_t>(longData.size()), dfBytes, false, 0},
      {withMark, 0, static_cast<std::int64_t>(withMark.size()), dfUTF8, true, 3},
      {longData, 1000, kWin + 8, dfUTF16LE, false, 0},
      {longData, 5, 0, dfUTF8, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Start) + "+" + std::to_string(c.Size));
    RecordingStream stream(c.Data);
    TVXEditorDataStreamReader reader(stream, c.Start, c.Size, c.Format, c.DetectBOM);
    // CreateFromStream is given no start offset and reads from the current position, so the stream
    // is placed here, after the reader's constructor may have moved it.
    stream.SetPosition(c.Start);
    auto buffer = TVXEditorDataBigBuffer::CreateFromStream(stream, c.Size, c.Format, c.DetectBOM);
    const std::string expected = element(*buffer);
    EXPECT_EQ(element(reader), expected);
    const std::string start = "<data format=\"" + std::string(DataFormatNames[reader.Format]) + "\"";
    const std::size_t count = static_cast<std::size_t>(c.Size) - c.MarkSize;
    // Without content the element closes itself; otherwise each byte gives two digits, high half
    // first, so 'a' becomes 61.
    EXPECT_EQ(expected, count == 0 ? start + "/>"
                                   : start + ">" + hex(c.Data, c.Start + c.MarkSize, count) + "</data>");
  }
}

// A file that shrank behind the reader's back raises instead of showing
// stale bytes of an earlier window.
TEST(StreamReaderData, AStreamShorterThanTheRangeRaises) {
  RecordingStream s(Pattern(300000));
  TVXEditorDataStreamReader d(s, 0, 400000, dfBytes, false);
  TVXDataCursor c(0);
  // The range up to 200000 lies inside the first window, which the 300000 byte stream can still
  // fill, so this search ends normally. Going on to 400000 needs a second window that the stream
  // cannot fill, and that raises.
  EXPECT_EQ(d.FindBytes(ByteList({'!'}), c, 200000), -1);
  EXPECT_THROW(d.FindBytes(ByteList({'!'}), c, 400000), EReadError);
}

TEST(StreamReaderData, AbortDuringASearchStopsItWhereTheScanStood) {
  RecordingStream s(Pattern(600000));
  TVXEditorDataStreamReader reader(s, 0, 600000, dfBytes, false);
  // The abort arrives while the second window is being read. The first has been scanned by then,
  // so the cursor is left at its end and not at the limit.
  s.BeforeRead = [&] {
    if (s.Reads.size() == 2) reader.Abort();
  };
  TVXDataCursor c(0);
  EXPECT_EQ(reader.FindBytes(ByteList({'!'}), c, 600000), -1);
  EXPECT_EQ(c.Position, kWin);
  std::int64_t other = 0;
  c.Position = 0;
  // Clearing the log restarts the hook's count, so this search too is aborted during its second
  // read.
  s.Reads.clear();
  const std::vector<TBytes> ps = {ByteList({'!'})};
  EXPECT_EQ(reader.FindAnyBytes(ps, c, 600000, other), -1);
  EXPECT_EQ(other, -1);
  EXPECT_EQ(c.Position, kWin);
}

// Every read operation of the stream reader gives what a big buffer over the
// same bytes gives, at random places, many of them near window edges; the
// buffered block chain (which shares the decoders and searches) reads and
// searches alike across its block edges.
TEST(StreamReaderData, AgreesWithTheBigBufferEverywhere) {
  // The seed is fixed, so a failure comes back with the same positions and needles.
  std::mt19937 rng(99);
  const std::int64_t n = 2 * kWin + 5000;
  TBytes data(n);
  // UTF-8 text with sequences of every length, plus stray bytes.
  const TBytes pieces[] = {ByteList({'a'}), ByteList({0xC3, 0xA9}), ByteList({0xE2, 0x82, 0xAC}),
                           ByteList({0xF0, 0x9F, 0x98, 0x80}), ByteList({0x80}), ByteList({'Z'})};
  std::size_t i = 0;
  // The last piece may be cut off by the end of the data, so a sequence can also be incomplete
  // there.
  while (i < data.size()) {
    const TBytes& p = pieces[rng() % 6];
    for (std::uint8_t byte : p)
      if (i < data.size()) data[i++] = byte;
  }
  for (TVXDataFormat f : {dfUTF8, dfUTF16BE, dfUTF32LE, dfBytes}) {
    SCOPED_TRACE(int(f));
    RecordingStream s(data);
    TVXEditorDataStreamReader reader(s, 0, n, f, false);
    auto m = TVXEditorDataBigBuffer::Create(TBytes(data), f);
    // The reader cuts a partial last character when it is built; the big buffer is told to do it
    // here, so that both have the same size.
    m->TruncatePartialChar();
    ASSERT_EQ(reader.Size, m->Size);
    auto chain = TVXEditorDataBuffered::CreateFromBytes(
        AnsiString(data.begin(), data.begin() + m->Size), f);
    ASSERT_EQ(chain->Size, m->Size);
    // Picks a position from 8 bytes before to 7 bytes after one of the edges, clamped to the data.
    // A four byte sequence can thus begin on one side of an edge and end on the other.
    auto place = [&]() -> std::int64_t {
      const std::int64_t edges[] = {kWin, 2 * kWin, reader.Size / 2, 65536, 3 * 65536};
      return std::clamp<std::int64_t>(edges[rng() % 5] + std::int64_t(rng() % 16) - 8, 0, reader.Size);
    };
    for (int k = 0; k < 400; ++k) {
      // Half of the positions are near edges and half are spread evenly; the end position itself
      // can be drawn too.
      const std::int64_t p = rng() % 2 ? place() : std::int64_t(rng() % (reader.Size + 1));
      TVXDataCursor a(p), bm(p);
      switch (k % 6) {
        case 0:
          if (p < reader.Size) {
            TVXDataCursor cc(p);
            // A chain cursor also holds a block and an offset, which must be set from the position
            // before use. The reader and the big buffer are given the position alone.
            chain->LocateCursor(cc);
            const WideChar want = m->ReadNext(bm);
            EXPECT_EQ(reader.ReadNext(a), want);
            EXPECT_EQ(chain->ReadNext(cc), want);
            EXPECT_EQ(cc.Position, bm.Position);
          }
          break;
        case 1:
          if (p > 0) {
            TVXDataCursor cc(p);
            chain->LocateCursor(cc);
            const WideChar want = m->ReadPrevious(bm);
            EXPECT_EQ(reader.ReadPrevious(a), want);
            EXPECT_EQ(chain->ReadPrevious(cc), want);
            EXPECT_EQ(cc.Position, bm.Position);
          }
          break;
        case 2: {
          const bool fwd = rng() % 2;
          reader.AlignPosition(a, fwd);
          m->AlignPosition(bm, fwd);
          if (!fwd) {
            EXPECT_LE(a.Position, p);
          }
          break;
        }
        case 3: {
          const int count = rng() % 5;
          reader.Advance(a, count);
          m->Advance(bm, count);
          EXPECT_EQ(a.Position, bm.Position);
          // One step more than was taken forward, so the cursors pass the starting place and not
          // just return to it.
          reader.Retreat(a, count + 1);
          m->Retreat(bm, count + 1);
          break;
        }
        case 4: {
          // The end may fall up to 300 bytes before the start, so reversed ranges must also give
          // the same result in both classes.
          const std::int64_t e = std::clamp<std::int64_t>(p + std::int64_t(rng() % 600) - 300, 0, reader.Size);
          TBytes x, y;
          reader.GetBytes(a, x, e);
          m->GetBytes(bm, y, e);
          EXPECT_EQ(x, y);
          break;
        }
        case 5: {
          // A needle taken from the data near P, searched for both ways.
          const std::int64_t l = 1 + rng() % 6;
          // Clamped so that the whole needle lies inside the data; from and to are then chosen
          // around it, and a search in either direction has at least this match to find.
          const std::int64_t at = std::clamp<std::int64_t>(p, 0, reader.Size - l);
          const TBytes needle(data.begin() + at, data.begin() + at + l);
          const std::int64_t from = std::clamp<std::int64_t>(at - std::int64_t(rng() % 70000), 0, reader.Size);
          const std::int64_t to = std::clamp<std::int64_t>(at + l + std::int64_t(rng() % 70000), 0, reader.Size);
          for (bool fwd : {true, false}) {
            TVXDataCursor ca(fwd ? from : to), cb(fwd ? from : to), cc(fwd ? from : to);
            chain->LocateCursor(cc);
            const std::int64_t lim = fwd ? to : from;
            const std::int64_t want = m->FindBytes(needle, cb, lim);
            EXPECT_EQ(reader.FindBytes(needle, ca, lim), want);
            EXPECT_EQ(chain->FindBytes(needle, cc, lim), want);
            EXPECT_EQ(ca.Position, cb.Position);
            EXPECT_EQ(cc.Position, cb.Position);
            EXPECT_NE(ca.Position, lim);  // the needle is there
          }
          break;
        }
      }
      // Covers the cases that move the two cursors. The searches use cursors of their own, so
      // after them this holds by itself.
      EXPECT_EQ(a.Position, bm.Position);
    }
  }
}

TEST(StreamReaderData, ReadOnlyDataIsWholeUpToTheLimitAndWindowedAbove) {
  const TBytes data = ByteList({'x', 0xEF, 0xBB, 0xBF, 'a', 'b', 'c'});
  RecordingStream s(data);
  s.SetPosition(1);
  // Six bytes with a limit of six are still loaded whole. The requested dfWin1252 gives way to the
  // mark, and the size counts the three bytes after it.
  auto small = CreateReadOnlyData(s, 6, dfWin1252, 6);
  EXPECT_NE(dynamic_cast<TVXEditorDataBigBuffer*>(small.get()), nullptr);
  EXPECT_EQ(small->Format, dfUTF8);
  EXPECT_EQ(small->Size, 3);

  s.SetPosition(1);
  // The same six bytes exceed a limit of five. The mark counts towards the limit, since the
  // content alone, three bytes, would have fitted.
  auto large = CreateReadOnlyData(s, 6, dfWin1252, 5);
  auto* reader = dynamic_cast<TVXEditorDataStreamReader*>(large.get());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->StreamStart(), 4);
  EXPECT_EQ(reader->Format, dfUTF8);
  WideString t;
  large->GetAllText(t);
  EXPECT_EQ(t, u"abc");

  s.SetPosition(1);
  // The mark stays in the data here, 3 + 3 = 6 bytes. The reader's own constructor differs: with
  // DetectBOM set it recognises a mark for dfBytes as well.
  auto raw = CreateReadOnlyData(s, 6, dfBytes);  // no mark looked for
  EXPECT_EQ(raw->Format, dfBytes);
  EXPECT_EQ(raw->Size, 6);
}
