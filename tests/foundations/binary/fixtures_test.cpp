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

std::string ReadFixture(const std::string& name) {
  return test::ReadFile(std::string(SCANDROFT_BINARY_FIXTURES) + "/" + name);
}

// Builds each unit from two bytes, low byte first, so the result doesn't depend on the host's byte
// order: AC 20 gives U+20AC. The casts to uint8_t matter where char is signed, since a negative
// low byte would otherwise fill the high half with ones. An odd last byte is dropped.
std::u16string FromUtf16Le(const std::string& s) {
  std::u16string t(s.size() / 2, u'\0');
  for (std::size_t i = 0; i < t.size(); ++i)
    t[i] = char16_t(std::uint8_t(s[2 * i]) | (std::uint8_t(s[2 * i + 1]) << 8));
  return t;
}

// Reads the whole data forward and backward; both must give Want and stop
// at the same places.
void ExpectDecodes(TVXEditorData& d, const std::u16string& want) {
  std::u16string fwd, bwd;
  // Forward stops are recorded after each read and backward stops before it, so 0 is seeded here
  // and appended to the other list below. For a two-byte character and then a one-byte one, both
  // end as 0, 2, 3.
  std::vector<std::int64_t> fwdStops{0}, bwdStops;
  TVXDataCursor c(0);
  while (c.Position < d.Size) {
    fwd += d.ReadNext(c);
    fwdStops.push_back(c.Position);
  }
  // Restarts from the exact end, so a forward read that overshot can't shift the backward pass.
  c.Position = d.Size;
  while (c.Position > 0) {
    bwdStops.push_back(c.Position);
    bwd += d.ReadPrevious(c);
  }
  bwdStops.push_back(0);
  std::reverse(bwd.begin(), bwd.end());
  std::reverse(bwdStops.begin(), bwdStops.end());
  EXPECT_EQ(fwd, want) << "forward";
  EXPECT_EQ(bwd, want) << "backward";
  EXPECT_EQ(fwdStops, bwdStops);
}

class Fixture : public ::testing::TestWithParam<int> {};

std::vector<int> DefinedFormats() {
  std::vector<int> r;
  for (int v = 0; v < kDataFormatCount; ++v)
    if (IsDefinedFormat(v)) r.push_back(v);
  return r;
}

}  // namespace

TEST_P(Fixture, DecodesTheReferenceText) {
  const auto format = static_cast<TVXDataFormat>(GetParam());
  const std::string name(DataFormatNames[format]);
  const std::string bytes = ReadFixture(name + ".bin");
  const std::u16string want = FromUtf16Le(ReadFixture(name + ".u16"));
  // An empty text with empty data would pass the checks below without a single read.
  ASSERT_FALSE(want.empty()) << "no fixture for " << name;

  auto memory = TVXEditorDataBigBuffer::CreateFromString(bytes, format);
  ExpectDecodes(*memory, want);

  TCustomMemoryStream stream(bytes.data(), bytes.size());
  TVXEditorDataStreamReader window(stream, 0, bytes.size(), format, format != dfBytes);
  EXPECT_EQ(window.Format, format);
  ExpectDecodes(window, want);

  if (!IsBOMFormat(format)) return;
  const std::string marked = ReadFixture(name + "-bom.bin");
  // The marked file must be the same text plus its mark, so the same expected text applies.
  ASSERT_EQ(marked.size(), bytes.size() + BOMLength(format));
  TCustomMemoryStream markedStream(marked.data(), marked.size());
  // Windows-1252 is passed as a wrong guess, so the format can only come out right if the mark
  // decided it. Decoding from position 0 must then give the text without the mark.
  auto fromStream = TVXEditorDataBigBuffer::CreateFromStream(markedStream, marked.size(),
                                                            dfWin1252, true);
  EXPECT_EQ(fromStream->Format, format);
  EXPECT_TRUE(fromStream->HasByteOrderMark);
  ExpectDecodes(*fromStream, want);
  TVXEditorDataStreamReader markedWindow(markedStream, 0, marked.size(), dfWin1252, true);
  EXPECT_EQ(markedWindow.Format, format);
  ExpectDecodes(markedWindow, want);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, Fixture, ::testing::ValuesIn(DefinedFormats()),
                         [](const ::testing::TestParamInfo<int>& I) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and they must stay unique after the replacement.
                           std::string N(DataFormatNames[I.param]);
                           for (char& C : N)
                             if (C == '-') C = '_';
                           return N;
                         });
