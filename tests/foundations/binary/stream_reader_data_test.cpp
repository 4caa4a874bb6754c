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

constexpr std::int64_t kWin = TVXEditorDataStreamReader::kWindowSize;

using test::ByteList;

// A memory stream that records each read as (position, count) and can run a
// hook before each read.
class RecordingStream : public TMemoryStream {
 public:
  explicit RecordingStream(const TBytes& Bytes) {
    WriteBuffer(Bytes.data(), Bytes.size());
    SetPosition(0);
  }
  std::size_t Read(void* Buffer, std::size_t Count) override {
    Reads.emplace_back(Position(), static_cast<std::int64_t>(Count));
    if (BeforeRead) BeforeRead();
    return TMemoryStream::Read(Buffer, Count);
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> Reads;
  std::function<void()> BeforeRead;
};

using Reads = std::vector<std::pair<std::int64_t, std::int64_t>>;

TBytes Pattern(std::size_t N) {
  TBytes D(N);
  for (std::size_t i = 0; i < N; ++i) D[i] = static_cast<std::uint8_t>('a' + i % 23);
  return D;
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
  const BomCase Cases[] = {
      {ByteList({'x', 0xEF, 0xBB, 0xBF, 1, 2, 3, 4, 5, 6, 7}), 1, dfBytes, true, dfUTF8, 4, 7, true},
      {ByteList({0xFF, 0xFE}), 0, dfBytes, true, dfUTF16LE, 2, 0, true},
      {ByteList({0, 0, 0xFE, 0xFF, 0, 0, 0, 0x41}), 0, dfBytes, true, dfUTF32BE, 4, 4, true},
      {ByteList({1, 2, 3, 4, 5, 6, 7}), 0, dfUTF16LE, false, dfUTF16LE, 0, 6, false},
      {ByteList({0xFF, 0xFE, 0x41, 0}), 0, dfWin1252, false, dfWin1252, 0, 4, false},
  };
  for (const BomCase& C : Cases) {
    SCOPED_TRACE(::testing::Message() << C.Data.size() << " bytes from " << C.Start);
    RecordingStream S(C.Data);
    TVXEditorDataStreamReader D(S, C.Start, C.Data.size() - C.Start, C.Given, C.DetectBOM);
    EXPECT_EQ(D.Format, C.Format);
    EXPECT_EQ(D.StreamStart(), C.StreamStart);
    EXPECT_EQ(D.Size, C.Size);
    EXPECT_EQ(D.HasByteOrderMark, C.HasBOM);
    EXPECT_EQ(D.WindowStart(), -1);
    if (!C.DetectBOM) {
      EXPECT_TRUE(S.Reads.empty());
    }
  }
}

TEST(StreamReaderData, ReadingForwardLoadsConsecutiveWindows) {
  RecordingStream S(Pattern(600000));
  TVXEditorDataStreamReader D(S, 0, 600000, dfBytes, false);
  WideString Text;
  D.GetAllText(Text);
  EXPECT_EQ(Text.size(), 600000u);
  EXPECT_EQ(S.Reads, (Reads{{0, kWin}, {kWin, kWin}, {2 * kWin, 75712}}));
}

TEST(StreamReaderData, ReadingBackwardLoadsWindowsEndingAtTheByteNeeded) {
  RecordingStream S(Pattern(600000));
  TVXEditorDataStreamReader D(S, 0, 600000, dfBytes, false);
  TVXDataCursor C(600000);
  EXPECT_EQ(D.ReadPrevious(C), 'a' + 599999 % 23);
  EXPECT_EQ(D.ReadPrevious(C), 'a' + 599998 % 23);
  EXPECT_EQ(S.Reads, (Reads{{599999, 1}, {599998 - (kWin - 1), kWin}}));
}

TEST(StreamReaderData, BackwardSearchPlacesTheWindowToEndAtTheCursor) {
  TBytes Data = Pattern(600000);
  Data[10] = '!';
  RecordingStream S(Data);
  TVXEditorDataStreamReader D(S, 0, 600000, dfBytes, false);
  TVXDataCursor C(600000);
  EXPECT_EQ(D.FindBytes(ByteList({'!'}), C, 0), 11);
  EXPECT_EQ(C.Position, 10);
  ASSERT_GE(S.Reads.size(), 2u);
  EXPECT_EQ(S.Reads[0], (std::pair<std::int64_t, std::int64_t>(337857, 262143)));
  EXPECT_EQ(S.Reads[1].first + S.Reads[1].second, 337857);
}

TEST(StreamReaderData, RangesOutsideTheWindowComeStraightFromTheStream) {
  const TBytes Data = Pattern(600000);
  RecordingStream S(Data);
  TVXEditorDataStreamReader D(S, 0, 600000, dfBytes, false);
  TVXDataCursor C(100);
  D.ReadNext(C);  // window 100 .. 100 + kWin
  const auto Loaded = std::make_pair(D.WindowStart(), D.WindowLength());
  TBytes Got;
  C.Position = kWin;
  D.GetBytes(C, Got, kWin + 200);  // straddles the window's end
  EXPECT_EQ(Got, TBytes(Data.begin() + kWin, Data.begin() + kWin + 200));
  EXPECT_EQ(std::make_pair(D.WindowStart(), D.WindowLength()), Loaded);

  const std::size_t ReadsBefore = S.Reads.size();
  C.Position = 200;
  D.GetBytes(C, Got, 300);  // inside the window: no read
  EXPECT_EQ(Got, TBytes(Data.begin() + 200, Data.begin() + 300));
  TMemoryStream Out;
  D.SaveRangeToStream(Out, TVXDataCursor(500), 500);  // empty: nothing
  D.SaveRangeToStream(Out, TVXDataCursor(300), 310);
  EXPECT_EQ(S.Reads.size(), ReadsBefore);
  D.SaveRangeToStream(Out, TVXDataCursor(599990), 600000);
  EXPECT_EQ(Out.ToString(), std::string(Data.begin() + 300, Data.begin() + 310) +
                                std::string(Data.begin() + 599990, Data.end()));

  TMemoryStream All;
  D.SaveToStream(All);
  EXPECT_EQ(All.Size(), 600000);
  EXPECT_TRUE(D.SameText(TVXDataCursor(0), TVXDataCursor(23 * 10000), 300000, 600000));
  EXPECT_FALSE(D.SameText(TVXDataCursor(0), TVXDataCursor(1), 10, 600000));
}

TEST(StreamReaderData, CopyIsABigBufferAndEditsHaveNoEffect) {
  RecordingStream S(ByteList({0xEF, 0xBB, 0xBF, 'a', 'b', 'c'}));
  TVXEditorDataStreamReader D(S, 0, 6, dfBytes, true);
  TVXDataCursor C(1);
  auto Copy = D.Copy(C, 3);
  ASSERT_NE(dynamic_cast<TVXEditorDataBigBuffer*>(Copy.get()), nullptr);
  Copy->InsertText(C, u"zz");
  D.InsertText(C, u"zz");
  WideString T;
  Copy->GetAllText(T);
  EXPECT_EQ(T, u"bc");
  D.GetAllText(T);
  EXPECT_EQ(T, u"abc");
  EXPECT_EQ(D.CreateClipboardData(true, 7, 8), ByteList({3, 1, 7, 8, 'a', 'b', 'c'}));
  EXPECT_EQ(D.CreateClipboardData(false, 0, 0), ByteList({'a', 'b', 'c', 0}));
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
  const TBytes longData = Pattern(2 * kWin + 1234);
  withMark.insert(withMark.end(), longData.begin(), longData.end());
  struct Case {
    TBytes Data;
    std::int64_t Start, Size;
    TVXDataFormat Format;
    bool DetectBOM;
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
    stream.SetPosition(c.Start);
    auto buffer = TVXEditorDataBigBuffer::CreateFromStream(stream, c.Size, c.Format, c.DetectBOM);
    const std::string expected = element(*buffer);
    EXPECT_EQ(element(reader), expected);
    const std::string start = "<data format=\"" + std::string(DataFormatNames[reader.Format]) + "\"";
    const std::size_t count = static_cast<std::size_t>(c.Size) - c.MarkSize;
    EXPECT_EQ(expected, count == 0 ? start + "/>"
                                   : start + ">" + hex(c.Data, c.Start + c.MarkSize, count) + "</data>");
  }
}

// A file that shrank behind the reader's back raises instead of showing
// stale bytes of an earlier window.
TEST(StreamReaderData, AStreamShorterThanTheRangeRaises) {
  RecordingStream S(Pattern(300000));
  TVXEditorDataStreamReader D(S, 0, 400000, dfBytes, false);
  TVXDataCursor C(0);
  EXPECT_EQ(D.FindBytes(ByteList({'!'}), C, 200000), -1);
  EXPECT_THROW(D.FindBytes(ByteList({'!'}), C, 400000), EReadError);
}

TEST(StreamReaderData, AbortDuringASearchStopsItWhereTheScanStood) {
  RecordingStream S(Pattern(600000));
  TVXEditorDataStreamReader D(S, 0, 600000, dfBytes, false);
  S.BeforeRead = [&] {
    if (S.Reads.size() == 2) D.Abort();
  };
  TVXDataCursor C(0);
  EXPECT_EQ(D.FindBytes(ByteList({'!'}), C, 600000), -1);
  EXPECT_EQ(C.Position, kWin);
  std::int64_t Other = 0;
  C.Position = 0;
  S.Reads.clear();
  const std::vector<TBytes> Ps = {ByteList({'!'})};
  EXPECT_EQ(D.FindAnyBytes(Ps, C, 600000, Other), -1);
  EXPECT_EQ(Other, -1);
  EXPECT_EQ(C.Position, kWin);
}

// Every read operation of the stream reader gives what a big buffer over the
// same bytes gives, at random places, many of them near window edges; the
// buffered block chain (which shares the decoders and searches) reads and
// searches alike across its block edges.
TEST(StreamReaderData, AgreesWithTheBigBufferEverywhere) {
  std::mt19937 Rng(99);
  const std::int64_t N = 2 * kWin + 5000;
  TBytes Data(N);
  // UTF-8 text with sequences of every length, plus stray bytes.
  const TBytes Pieces[] = {ByteList({'a'}), ByteList({0xC3, 0xA9}), ByteList({0xE2, 0x82, 0xAC}),
                           ByteList({0xF0, 0x9F, 0x98, 0x80}), ByteList({0x80}), ByteList({'Z'})};
  std::size_t I = 0;
  while (I < Data.size()) {
    const TBytes& P = Pieces[Rng() % 6];
    for (std::uint8_t Byte : P)
      if (I < Data.size()) Data[I++] = Byte;
  }
  for (TVXDataFormat F : {dfUTF8, dfUTF16BE, dfUTF32LE, dfBytes}) {
    SCOPED_TRACE(int(F));
    RecordingStream S(Data);
    TVXEditorDataStreamReader R(S, 0, N, F, false);
    auto M = TVXEditorDataBigBuffer::Create(TBytes(Data), F);
    M->TruncatePartialChar();
    ASSERT_EQ(R.Size, M->Size);
    auto Chain = TVXEditorDataBuffered::CreateFromBytes(
        AnsiString(Data.begin(), Data.begin() + M->Size), F);
    ASSERT_EQ(Chain->Size, M->Size);
    auto Place = [&]() -> std::int64_t {
      const std::int64_t Edges[] = {kWin, 2 * kWin, R.Size / 2, 65536, 3 * 65536};
      return std::clamp<std::int64_t>(Edges[Rng() % 5] + std::int64_t(Rng() % 16) - 8, 0, R.Size);
    };
    for (int K = 0; K < 400; ++K) {
      const std::int64_t P = Rng() % 2 ? Place() : std::int64_t(Rng() % (R.Size + 1));
      TVXDataCursor A(P), Bm(P);
      switch (K % 6) {
        case 0:
          if (P < R.Size) {
            TVXDataCursor Cc(P);
            Chain->LocateCursor(Cc);
            const WideChar Want = M->ReadNext(Bm);
            EXPECT_EQ(R.ReadNext(A), Want);
            EXPECT_EQ(Chain->ReadNext(Cc), Want);
            EXPECT_EQ(Cc.Position, Bm.Position);
          }
          break;
        case 1:
          if (P > 0) {
            TVXDataCursor Cc(P);
            Chain->LocateCursor(Cc);
            const WideChar Want = M->ReadPrevious(Bm);
            EXPECT_EQ(R.ReadPrevious(A), Want);
            EXPECT_EQ(Chain->ReadPrevious(Cc), Want);
            EXPECT_EQ(Cc.Position, Bm.Position);
          }
          break;
        case 2: {
          const bool Fwd = Rng() % 2;
          R.AlignPosition(A, Fwd);
          M->AlignPosition(Bm, Fwd);
          if (!Fwd) {
            EXPECT_LE(A.Position, P);
          }
          break;
        }
        case 3: {
          const int Count = Rng() % 5;
          R.Advance(A, Count);
          M->Advance(Bm, Count);
          EXPECT_EQ(A.Position, Bm.Position);
          R.Retreat(A, Count + 1);
          M->Retreat(Bm, Count + 1);
          break;
        }
        case 4: {
          const std::int64_t E = std::clamp<std::int64_t>(P + std::int64_t(Rng() % 600) - 300, 0, R.Size);
          TBytes X, Y;
          R.GetBytes(A, X, E);
          M->GetBytes(Bm, Y, E);
          EXPECT_EQ(X, Y);
          break;
        }
        case 5: {
          // A needle taken from the data near P, searched for both ways.
          const std::int64_t L = 1 + Rng() % 6;
          const std::int64_t At = std::clamp<std::int64_t>(P, 0, R.Size - L);
          const TBytes Needle(Data.begin() + At, Data.begin() + At + L);
          const std::int64_t From = std::clamp<std::int64_t>(At - std::int64_t(Rng() % 70000), 0, R.Size);
          const std::int64_t To = std::clamp<std::int64_t>(At + L + std::int64_t(Rng() % 70000), 0, R.Size);
          for (bool Fwd : {true, false}) {
            TVXDataCursor CA(Fwd ? From : To), CB(Fwd ? From : To), CC(Fwd ? From : To);
            Chain->LocateCursor(CC);
            const std::int64_t Lim = Fwd ? To : From;
            const std::int64_t Want = M->FindBytes(Needle, CB, Lim);
            EXPECT_EQ(R.FindBytes(Needle, CA, Lim), Want);
            EXPECT_EQ(Chain->FindBytes(Needle, CC, Lim), Want);
            EXPECT_EQ(CA.Position, CB.Position);
            EXPECT_EQ(CC.Position, CB.Position);
            EXPECT_NE(CA.Position, Lim);  // the needle is there
          }
          break;
        }
      }
      EXPECT_EQ(A.Position, Bm.Position);
    }
  }
}

TEST(StreamReaderData, ReadOnlyDataIsWholeUpToTheLimitAndWindowedAbove) {
  const TBytes Data = ByteList({'x', 0xEF, 0xBB, 0xBF, 'a', 'b', 'c'});
  RecordingStream S(Data);
  S.SetPosition(1);
  auto Small = CreateReadOnlyData(S, 6, dfWin1252, 6);
  EXPECT_NE(dynamic_cast<TVXEditorDataBigBuffer*>(Small.get()), nullptr);
  EXPECT_EQ(Small->Format, dfUTF8);
  EXPECT_EQ(Small->Size, 3);

  S.SetPosition(1);
  auto Large = CreateReadOnlyData(S, 6, dfWin1252, 5);
  auto* Reader = dynamic_cast<TVXEditorDataStreamReader*>(Large.get());
  ASSERT_NE(Reader, nullptr);
  EXPECT_EQ(Reader->StreamStart(), 4);
  EXPECT_EQ(Reader->Format, dfUTF8);
  WideString T;
  Large->GetAllText(T);
  EXPECT_EQ(T, u"abc");

  S.SetPosition(1);
  auto Raw = CreateReadOnlyData(S, 6, dfBytes);  // no mark looked for
  EXPECT_EQ(Raw->Format, dfBytes);
  EXPECT_EQ(Raw->Size, 6);
}
