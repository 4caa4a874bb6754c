// The byte start scans against the character scans: every match (and its
// first group) must be the same with the fast path on and off, over random
// data in several formats, whole, in short spans and as block chains.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "pattern/engine/matcher.h"
#include "pattern/engine/start_scan.h"
#include "pattern/syntax/regex_parser.h"
#include "pattern/syntax/regex_text.h"
#include "tests/foundations/editdata/data_wrappers.h"

namespace scandroft {
namespace {

using testing::SpanMode;
using testing::SpanWrapper;

// Literal-led, class-led, alternation and other starts, with characters
// whose case mappings leave ASCII (U+212A KELVIN SIGN folds to k, U+0130 to i).
const char* const kPatterns[] = {
    "a",        "ab",       "abc",         "cat",       "k",          "i",          "K\\d",
    "\xC3\xA9", "a-b",      "\\d-\\d",     "\\d{2}",    "[A-Z][a-z]+", "[^a-z\\s]", "cat|dog|b",
    "(?:ab|K)c?", "\\w+",   "b$",          "^a",        "a*",         "[\xC3\xA9K]", ".b",
    "(a)(b)?",  "%",        "\xE2\x84\xAA",   "k\\d?",     "(?:i|\\d)x", "[ki]+",      "\\s\\S",
    "ca|d[a-c]", "ki|i\\d",  "a+b|c\xC3\xA9", "(ab)|%a",
    ".*ab",     "[^c]*?bc", ".*k\\d",      "(?m)^\\s*a", "\\w+-1",   "[ab]{2,}c",
    "cab|cat|dog", "(?i)kai|ika", "a[bc]a|b\xC3\xA9x", "abc|ab",
};

struct TFormatCase {
  TVXDataFormat Format;
  const char* Name;
  bool Bytes;  // the byte paths may engage
};

const TFormatCase kFormats[] = {
    {dfUTF8, "UTF-8", true},          {dfWin1252, "win1252", true}, {dfWin1254, "win1254", true},
    {dfDOS864, "DOS 864", true},      {dfEBCDIC037, "EBCDIC 037", true},
    {dfUTF16LE, "UTF-16 LE", false},
};

// Random stored bytes: for UTF-8 a mix of ASCII, multi-byte characters and
// malformed or over-long sequences; otherwise letters and any byte.
std::string RandomBytes(std::mt19937& Rng, TVXDataFormat Format, std::size_t Atoms) {
  static const char* const kUtf8Atoms[] = {
      "a", "b", "c", "A", "B", "K", "k", "i", "I", "-", "1", "2", " ", "\n", "\r\n", "%", "x",
      "ab", "cat", "dog", "\xC3\xA9", "\xE2\x84\xAA", "\xC4\xB0", "\xF0\x9F\x98\x80",
      "\xC1\x81", "\xC0\xAB", "\xE0\x81\x81", "\xF0\x80\x81\x81", "\x80", "\xE2", "\xC3",
  };
  static const char kAscii[] = "abcABKki-12 \n%x";
  std::string S;
  if (Format == dfUTF16LE) {
    for (std::size_t I = 0; I < Atoms; ++I) {
      const char C = kAscii[Rng() % (sizeof kAscii - 1)];
      S += C;
      S += Rng() % 8 == 0 ? static_cast<char>(Rng() % 256) : '\0';
    }
    return S;
  }
  for (std::size_t I = 0; I < Atoms; ++I) {
    if (Format == dfUTF8) S += kUtf8Atoms[Rng() % std::size(kUtf8Atoms)];
    else if (Rng() % 3 == 0) S += static_cast<char>(Rng() % 256);
    else S += kAscii[Rng() % (sizeof kAscii - 1)];
  }
  return S;
}

enum class TShape { Whole, Chopped, Chain };

std::unique_ptr<TVXEditorData> MakeData(const std::string& Bytes, TVXDataFormat Format, TShape Shape,
                                        std::mt19937& Rng) {
  switch (Shape) {
    case TShape::Whole:
      return TVXEditorDataBigBuffer::Create(TBytes(Bytes.begin(), Bytes.end()), Format);
    case TShape::Chopped:
      return std::make_unique<SpanWrapper>(
          TVXEditorDataBigBuffer::Create(TBytes(Bytes.begin(), Bytes.end()), Format), SpanMode::Chopped, Rng());
    case TShape::Chain: {
      // Blocks split at random places, inside characters too.
      std::size_t From = std::min<std::size_t>(Bytes.size(), 1 + Rng() % 7);
      std::unique_ptr<TVXEditorData> Data = TVXEditorDataBuffered::CreateFromBytes(Bytes.substr(0, From), Format);
      while (From < Bytes.size()) {
        const std::size_t N = std::min<std::size_t>(Bytes.size() - From, 1 + Rng() % 9);
        std::unique_ptr<TVXEditorData> Piece = TVXEditorDataBuffered::CreateFromBytes(Bytes.substr(From, N), Format);
        Data->AppendData(Piece);
        From += N;
      }
      return Data;
    }
  }
  return nullptr;
}

TPattern* Compile(const char* Regex, bool CaseInsensitive) {
  TRegexParser Parser(false, false);
  return Parser.Parse(false, CaseInsensitive, false, TRegexText::FromUtf8(Regex));
}

void DescribeMatch(TPatternMatcher& M, std::string& Out) {
  Out += std::to_string(M.MatchStart()) + "-" + std::to_string(M.MatchEnd());
  if (TPatternGroup* G = TPatternGroup::FindByNumber(M.FPattern->FGroups, 1))
    Out += "(" + std::to_string(G->GetLastStart()) + "," + std::to_string(G->GetLastEnd()) + ")";
  Out += ' ';
}

std::string AllMatches(const char* Regex, bool CaseInsensitive, TVXEditorData& Data, bool ByteScan) {
  TPatternMatcher M(Compile(Regex, CaseInsensitive));
  M.FByteScan = ByteScan;
  std::string Out;
  for (bool Found = M.FindFirst(&Data); Found; Found = M.FindNext()) DescribeMatch(M, Out);
  return Out;
}

// Matches in a sub-range with narrower limits (a continued search too).
std::string RangeMatches(const char* Regex, bool CaseInsensitive, TVXEditorData& Data, bool ByteScan,
                         const std::int64_t (&Edges)[4], bool Continue) {
  TPatternMatcher M(Compile(Regex, CaseInsensitive));
  M.FByteScan = ByteScan;
  TVXDataCursor A(Edges[1]), B(Edges[2]);
  Data.AlignPosition(A, true);
  Data.AlignPosition(B, true);
  if (B.Position < A.Position) B = A;
  std::int64_t Lo = Edges[0], Hi = std::max(Edges[3], B.Position);
  Lo = std::min(Lo, A.Position);
  std::string Out;
  for (bool Found = M.FindInRange(A, B, Lo, Hi, &Data, Continue); Found; Found = M.FindNext())
    DescribeMatch(M, Out);
  return Out;
}

TEST(StartScanTest, ByteAndCharacterScansFindTheSameMatches) {
  std::mt19937 Rng(20261214);
  for (const TFormatCase& F : kFormats) {
    for (int Round = 0; Round < 12; ++Round) {
      const std::string Bytes = RandomBytes(Rng, F.Format, 20 + Rng() % 300);
      for (TShape Shape : {TShape::Whole, TShape::Chopped, TShape::Chain}) {
        std::unique_ptr<TVXEditorData> Data = MakeData(Bytes, F.Format, Shape, Rng);
        for (const char* Regex : kPatterns) {
          for (bool Icase : {false, true}) {
            SCOPED_TRACE(std::string(F.Name) + " shape " + std::to_string(int(Shape)) + " round " +
                         std::to_string(Round) + " /" + Regex + "/" + (Icase ? "i" : ""));
            ASSERT_EQ(AllMatches(Regex, Icase, *Data, true), AllMatches(Regex, Icase, *Data, false));
            std::int64_t Edges[4];
            for (std::int64_t& E : Edges) E = static_cast<std::int64_t>(Rng() % (Data->Size + 1));
            std::sort(std::begin(Edges), std::end(Edges));
            const bool Continue = Rng() % 2 == 0;
            ASSERT_EQ(RangeMatches(Regex, Icase, *Data, true, Edges, Continue),
                      RangeMatches(Regex, Icase, *Data, false, Edges, Continue));
          }
        }
      }
    }
  }
}

// Case-insensitive k finds the Kelvin sign in UTF-8, which no byte
// comparison with 'k' or 'K' would.
TEST(StartScanTest, FoldedLiteralFindsNonAsciiCaseVariant) {
  const std::string Bytes = "xx\xE2\x84\xAAyy k";
  auto Data = TVXEditorDataBigBuffer::Create(TBytes(Bytes.begin(), Bytes.end()), dfUTF8);
  EXPECT_EQ(AllMatches("k", true, *Data, true), "2-5 8-9 ");
  EXPECT_EQ(AllMatches("ky", true, *Data, true), "2-6 ");
}

// DOS 864 stores U+066A at byte 0x25, so '%' is not that byte there.
TEST(StartScanTest, CodePageBytesAreDecodedNotAssumedAscii) {
  const std::string Bytes = "a%b";
  auto Dos = TVXEditorDataBigBuffer::Create(TBytes(Bytes.begin(), Bytes.end()), dfDOS864);
  auto Win = TVXEditorDataBigBuffer::Create(TBytes(Bytes.begin(), Bytes.end()), dfWin1252);
  EXPECT_EQ(AllMatches("%", false, *Dos, true), AllMatches("%", false, *Dos, false));
  EXPECT_EQ(AllMatches("[%x]", false, *Dos, true), AllMatches("[%x]", false, *Dos, false));
  EXPECT_EQ(AllMatches("%", false, *Win, true), "1-2 ");
}

// Malformed UTF-8 reads differently backward (here as U+00DD, an upper-case
// letter) than forward (U+0740): the run before a text is found forward.
TEST(StartScanTest, RunBeforeATextIsReadForward) {
  const std::string Bytes = std::string(6, '\0') + "\xDD\xDD\xDD\xDD\xDDo";
  auto Data = TVXEditorDataBigBuffer::Create(TBytes(Bytes.begin(), Bytes.end()), dfUTF8);
  EXPECT_EQ(AllMatches("\\P{Lu}+o", false, *Data, true), "0-12 ");
  EXPECT_EQ(AllMatches("\\P{Lu}+o", false, *Data, false), "0-12 ");
}

// A list's first three characters may lie above ASCII: é is one byte in
// code page 1252 and two in UTF-8.
TEST(StartScanTest, StartTriplesTakeEachFormatsBytes) {
  const std::string Win = "xxb\xE9x cat";
  const std::string Utf8 = "xxb\xC3\xA9x cat";
  auto W = TVXEditorDataBigBuffer::Create(TBytes(Win.begin(), Win.end()), dfWin1252);
  auto U = TVXEditorDataBigBuffer::Create(TBytes(Utf8.begin(), Utf8.end()), dfUTF8);
  EXPECT_EQ(AllMatches("b\xC3\xA9x|cat|dog", false, *W, true), "2-5 6-9 ");
  EXPECT_EQ(AllMatches("b\xC3\xA9x|cat|dog", false, *U, true), "2-6 7-10 ");
}

TEST(StartScanTest, SkipTableEngagesOnlyForAsciiCompatibleSingleUnitFormats) {
  const auto None = [](WideChar) { return false; };
  const struct {
    TVXDataFormat Format;
    bool Usable;
  } Cases[] = {{dfUTF8, true}, {dfWin1252, true}, {dfEBCDIC037, true}, {dfBytes, true},
               {dfUTF16LE, false}, {dfUTF16BE, false}, {dfUTF32LE, false}, {dfWin932, false}};
  for (const auto& C : Cases) {
    TByteSkipTable Table;
    EXPECT_EQ(Table.Prepare(&C, C.Format, None), C.Usable) << int(C.Format);
  }
}

// A skip over a block chain stops at the accepted byte across block joins.
TEST(StartScanTest, SkipCrossesBlockJoins) {
  std::unique_ptr<TVXEditorData> Data = TVXEditorDataBuffered::CreateFromBytes("aaa", dfUTF8);
  for (const char* Piece : {"aa", "a", "aaab", "a"}) {
    std::unique_ptr<TVXEditorData> P = TVXEditorDataBuffered::CreateFromBytes(Piece, dfUTF8);
    Data->AppendData(P);
  }
  TByteSkipTable Table;
  ASSERT_TRUE(Table.Prepare(Data.get(), dfUTF8, [](WideChar C) { return C == u'b'; }));
  TVXDataCursor Pos(0);
  Data->LocateCursor(Pos);
  ASSERT_TRUE(Table.Skip(*Data, Pos, Data->Size));
  EXPECT_EQ(Pos.Position, 9);
  TVXDataCursor Check = Pos;
  EXPECT_EQ(Data->ReadNext(Check), u'b');
  EXPECT_FALSE(Table.Skip(*Data, Pos, Data->Size));
}

}  // namespace
}  // namespace scandroft
