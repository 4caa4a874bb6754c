// Every data format decodes texts that other encoders (Python's codecs,
// glibc iconv) produced, forward and backward, in memory and through the
// stream window, with and without a byte order mark. The fixtures come from
// tools/gen/gen_decoding_fixtures.py.
#include <gtest/gtest.h>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/stream_reader_data.h"
#include "foundations/unicode/data_format.h"
#include "platform/streams.h"
#include "tests/support/file_io.h"

using namespace scandroft;

namespace {

std::string ReadFixture(const std::string& Name) {
  return test::ReadFile(std::string(SCANDROFT_BINARY_FIXTURES) + "/" + Name);
}

std::u16string FromUtf16Le(const std::string& S) {
  std::u16string T(S.size() / 2, u'\0');
  for (std::size_t i = 0; i < T.size(); ++i)
    T[i] = char16_t(std::uint8_t(S[2 * i]) | (std::uint8_t(S[2 * i + 1]) << 8));
  return T;
}

// Reads the whole data forward and backward; both must give Want and stop
// at the same places.
void ExpectDecodes(TVXEditorData& D, const std::u16string& Want) {
  std::u16string Fwd, Bwd;
  std::vector<std::int64_t> FwdStops{0}, BwdStops;
  TVXDataCursor C(0);
  while (C.Position < D.Size) {
    Fwd += D.ReadNext(C);
    FwdStops.push_back(C.Position);
  }
  C.Position = D.Size;
  while (C.Position > 0) {
    BwdStops.push_back(C.Position);
    Bwd += D.ReadPrevious(C);
  }
  BwdStops.push_back(0);
  std::reverse(Bwd.begin(), Bwd.end());
  std::reverse(BwdStops.begin(), BwdStops.end());
  EXPECT_EQ(Fwd, Want) << "forward";
  EXPECT_EQ(Bwd, Want) << "backward";
  EXPECT_EQ(FwdStops, BwdStops);
}

class Fixture : public ::testing::TestWithParam<int> {};

std::vector<int> DefinedFormats() {
  std::vector<int> R;
  for (int V = 0; V < kDataFormatCount; ++V)
    if (IsDefinedFormat(V)) R.push_back(V);
  return R;
}

}  // namespace

TEST_P(Fixture, DecodesTheReferenceText) {
  const auto Format = static_cast<TVXDataFormat>(GetParam());
  const std::string Name(DataFormatNames[Format]);
  const std::string Bytes = ReadFixture(Name + ".bin");
  const std::u16string Want = FromUtf16Le(ReadFixture(Name + ".u16"));
  ASSERT_FALSE(Want.empty()) << "no fixture for " << Name;

  auto Memory = TVXEditorDataBigBuffer::CreateFromString(Bytes, Format);
  ExpectDecodes(*Memory, Want);

  TCustomMemoryStream Stream(Bytes.data(), Bytes.size());
  TVXEditorDataStreamReader Window(Stream, 0, Bytes.size(), Format, Format != dfBytes);
  EXPECT_EQ(Window.Format, Format);
  ExpectDecodes(Window, Want);

  if (!IsBOMFormat(Format)) return;
  const std::string Marked = ReadFixture(Name + "-bom.bin");
  ASSERT_EQ(Marked.size(), Bytes.size() + BOMLength(Format));
  TCustomMemoryStream MarkedStream(Marked.data(), Marked.size());
  auto FromStream = TVXEditorDataBigBuffer::CreateFromStream(MarkedStream, Marked.size(),
                                                            dfWin1252, true);
  EXPECT_EQ(FromStream->Format, Format);
  EXPECT_TRUE(FromStream->HasByteOrderMark);
  ExpectDecodes(*FromStream, Want);
  TVXEditorDataStreamReader MarkedWindow(MarkedStream, 0, Marked.size(), dfWin1252, true);
  EXPECT_EQ(MarkedWindow.Format, Format);
  ExpectDecodes(MarkedWindow, Want);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, Fixture, ::testing::ValuesIn(DefinedFormats()),
                         [](const ::testing::TestParamInfo<int>& I) {
                           std::string N(DataFormatNames[I.param]);
                           for (char& C : N)
                             if (C == '-') C = '_';
                           return N;
                         });
