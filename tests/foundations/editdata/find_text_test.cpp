#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/find_text_paths.h"
#include "foundations/editdata/wide_string_data.h"
#include "platform/strings.h"
#include "tests/foundations/editdata/data_wrappers.h"
#include "tests/foundations/editdata/find_text_reference.h"

namespace scandroft {
namespace {

using testing::SpanMode;
using testing::SpanWrapper;

// Every way the searches can reach the data: in place (byte path), in short
// runs, or character by character.
struct Variant {
  const char* Name;
  testing::TDataFactory Make;
};

std::unique_ptr<TVXEditorData> MakeBytes(const AnsiString& bytes, TVXDataFormat f) {
  return TVXEditorDataBigBuffer::CreateFromString(bytes, f);
}

std::unique_ptr<TVXEditorData> MakeWide(const AnsiString& bytes, TVXDataFormat) {
  WideString s(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = WideChar(std::uint8_t(bytes[2 * i]) | (std::uint8_t(bytes[2 * i + 1]) << 8));
  return std::make_unique<TVXEditorDataWideString>(s);
}

// Buffered data built by insertions of a few bytes each, front to back, so
// its content lies in several blocks.
std::unique_ptr<TVXEditorData> MakeBuffered(const AnsiString& bytes, TVXDataFormat f) {
  auto d = TVXEditorDataBuffered::CreateFromBytes("", f);
  for (std::size_t at = 0; at < bytes.size(); at += 5) {
    const AnsiString part = bytes.substr(at, 5);
    d->InsertBytesAt(static_cast<std::int64_t>(at), TBytes(part.begin(), part.end()));
  }
  return d;
}

std::vector<Variant> Variants() {
  return {
      {"in place", MakeBytes},
      {"buffered", MakeBuffered},
      {"short runs",
       [](const AnsiString& b, TVXDataFormat f) -> std::unique_ptr<TVXEditorData> {
         return std::make_unique<SpanWrapper>(MakeBytes(b, f), SpanMode::Chopped, 99);
       }},
      {"by character",
       [](const AnsiString& b, TVXDataFormat f) -> std::unique_ptr<TVXEditorData> {
         return std::make_unique<SpanWrapper>(MakeBytes(b, f), SpanMode::None);
       }},
  };
}

AnsiString Utf8(WideStringView s) { return WideToUtf8(s); }

TEST(FindText, ForwardAndBackwardInSingleByteData) {
  for (const Variant& v : Variants()) {
    SCOPED_TRACE(v.Name);
    auto d = v.Make("abcabd", dfWin1252);
    TVXDataCursor c(0);
    EXPECT_EQ(d->FindText(u"abd", c, 6), 3);
    EXPECT_EQ(c.Position, 6);
    TVXDataCursor b(6);
    EXPECT_EQ(d->FindText(u"abd", b, 0), 6);
    EXPECT_EQ(b.Position, 3);
    // The fall-back keeps a partial match.
    auto e = v.Make("aaab", dfWin1252);
    TVXDataCursor f(0);
    EXPECT_EQ(e->FindText(u"aab", f, 4), 1);
    // A limit inside the only occurrence.
    TVXDataCursor g(0);
    EXPECT_EQ(d->FindText(u"abd", g, 5), -1);
    EXPECT_EQ(g.Position, 5);
    TVXDataCursor h(6);
    EXPECT_EQ(d->FindText(u"abd", h, 4), -1);
  }
}

TEST(FindText, VariableWidthPositions) {
  for (const Variant& v : Variants()) {
    SCOPED_TRACE(v.Name);
    auto d = v.Make(Utf8(u"\u00e91\u00e91"), dfUTF8);  // C3 A9 31 C3 A9 31
    TVXDataCursor c(0);
    EXPECT_EQ(d->FindText(u"\u00e91", c, d->Size), 0);
    EXPECT_EQ(c.Position, 3);
    EXPECT_EQ(d->FindText(u"\u00e91", c, d->Size), 3);
    TVXDataCursor b(d->Size);
    EXPECT_EQ(d->FindText(u"1\u00e9", b, 0), 5);
    EXPECT_EQ(b.Position, 2);
  }
}

TEST(FindText, Utf16ResultsAreEven) {
  for (bool wide : {false, true}) {
    const WideString text = u"x\u00e9y\u00e9y";
    AnsiString bytes;
    for (WideChar c : text) bytes += char(c & 0xFF), bytes += char(c >> 8);
    auto d = wide ? MakeWide(bytes, dfUTF16LE) : MakeBytes(bytes, dfUTF16LE);
    TVXDataCursor c(0);
    EXPECT_EQ(d->FindText(u"\u00e9y", c, d->Size), 2);
    EXPECT_EQ(d->FindText(u"\u00e9y", c, d->Size), 6);
    EXPECT_EQ(c.Position, 10);
    TVXDataCursor b(d->Size);
    EXPECT_EQ(d->FindTextIgnoreCase(u"\u00e9y", b, 0), 10);
    EXPECT_EQ(b.Position, 6);
    // Bytes of a match at an odd distance are no match.
    auto odd = MakeWide(AnsiString("\x61\x62\x62\x63", 4), dfUTF16LE);  // U+6261 U+6362
    TVXDataCursor o(0);
    EXPECT_EQ(odd->FindText(u"\u6262", o, odd->Size), -1);
  }
}

TEST(FindText, IgnoreCaseComparesTheLowerCaseOfTheData) {
  for (const Variant& v : Variants()) {
    SCOPED_TRACE(v.Name);
    for (const char* data : {"xxABCxx", "xxaBcxx"}) {
      auto d = v.Make(data, dfUTF8);
      TVXDataCursor c(0);
      EXPECT_EQ(d->FindTextIgnoreCase(u"abc", c, d->Size), 2) << data;
      TVXDataCursor m(2);
      EXPECT_TRUE(d->MatchTextAtIgnoreCase(u"abc", m, d->Size)) << data;
      TVXDataCursor u(2);
      EXPECT_FALSE(d->MatchTextAtIgnoreCase(u"ABC", u, d->Size)) << data;
      TVXDataCursor f(0);
      EXPECT_EQ(d->FindTextIgnoreCase(u"ABC", f, d->Size), -1) << data;
    }
    // Characters outside ASCII whose lower case is ASCII still match.
    auto k = v.Make(Utf8(u"x\u212a\u0130"), dfUTF8);  // KELVIN SIGN, I WITH DOT
    TVXDataCursor c(0);
    EXPECT_EQ(k->FindTextIgnoreCase(u"ki", c, k->Size), 1);
  }
}

// C1 81 spells 'A' over-long: invalid bytes, so no path finds "AB" there.
TEST(FindText, OverLongUtf8FormsAreFoundAsTheCharacterPathReadsThem) {
  for (const Variant& v : Variants()) {
    SCOPED_TRACE(v.Name);
    auto d = v.Make("xx\xC1\x81" "Bxx", dfUTF8);
    TVXDataCursor c(0);
    EXPECT_EQ(d->FindText(u"AB", c, d->Size), -1);
  }
}

// The same far from the end of longer data: the vector check of the bytes
// must not judge by their last sixteen alone.
TEST(FindText, OverLongFormsEarlyInLongerData) {
  const AnsiString clean(40, 'z');
  for (std::size_t at : {0, 10, 17, 40}) {
    SCOPED_TRACE(at);
    auto d = MakeBytes(clean.substr(0, at) + "\xC1\x81" "B" + clean, dfUTF8);
    TVXDataCursor c(0);
    EXPECT_EQ(d->FindText(u"AB", c, d->Size), -1);
  }
}

TEST(FindText, MatchTextAtAndEqualsText) {
  for (const Variant& v : Variants()) {
    SCOPED_TRACE(v.Name);
    auto e = v.Make(Utf8(u"\u00e9"), dfUTF8);
    TVXDataCursor c(0);
    EXPECT_FALSE(e->MatchTextAt(u"\u00e9a", c, 2));
    auto d = v.Make("hello", dfWin1252);
    EXPECT_TRUE(d->EqualsText(u"hello"));
    EXPECT_FALSE(d->EqualsText(u"hell"));
    EXPECT_FALSE(d->EqualsText(u"hello!"));
    TVXDataCursor m(5);
    EXPECT_TRUE(d->MatchTextAt(u"llo", m, 0));
    EXPECT_EQ(m.Position, 2);
  }
}

TEST(FindText, FindTextFromReportsBothEnds) {
  auto d = MakeBytes("0123abc890", dfWin1252);
  std::int64_t at = -1, end = -1;
  ASSERT_TRUE(d->FindTextFrom(u"abc", at, 10, 0, end));
  EXPECT_EQ(at, 7);
  EXPECT_EQ(end, 4);
  ASSERT_TRUE(d->FindTextFrom(u"abc", at, 0, 10, end));
  EXPECT_EQ(at, 4);
  EXPECT_EQ(end, 7);
  at = end = 42;
  EXPECT_FALSE(d->FindTextFromIgnoreCase(u"xyz", at, 0, 10, end));
  EXPECT_EQ(at, 42);
  EXPECT_EQ(end, 42);
}

TEST(FindText, FindAnyTextTakesTheFirstToEnd) {
  for (const Variant& v : Variants()) {
    SCOPED_TRACE(v.Name);
    auto d = v.Make("abc", dfWin1252);
    std::int64_t pos = -1;
    const std::vector<WideString> a = {u"bc", u"abc"};
    TVXDataCursor c(0);
    EXPECT_EQ(d->FindAnyText(a, c, 3, pos), 0);
    EXPECT_EQ(pos, 1);
    const std::vector<WideString> b = {u"abc", u"bc"};
    TVXDataCursor c2(0);
    EXPECT_EQ(d->FindAnyText(b, c2, 3, pos), 0);
    EXPECT_EQ(pos, 0);
    // Backward the first to end going down wins.
    const std::vector<WideString> back = {u"ab", u"b"};
    TVXDataCursor c3(3);
    EXPECT_EQ(d->FindAnyText(back, c3, 0, pos), 1);
    EXPECT_EQ(pos, 2);
    const std::vector<WideString> upper = {u"zz", u"bc"};
    TVXDataCursor c4(0);
    EXPECT_EQ(d->FindAnyTextIgnoreCase(upper, c4, 3, pos), 1);
    const std::vector<WideString> none;
    TVXDataCursor c5(0);
    pos = 9;
    EXPECT_EQ(d->FindAnyText(none, c5, 3, pos), -1);
    EXPECT_EQ(pos, 9);
    EXPECT_EQ(c5.Position, 3);
  }
}

// Abort from another thread while a search runs: the search gives -1; the
// next one runs normally.
TEST(FindText, AbortFromAnotherThread) {
  for (SpanMode mode : {SpanMode::None, SpanMode::Chopped}) {
    AnsiString bytes(200000, 'a');
    bytes += "needle";
    auto d = std::make_unique<SpanWrapper>(MakeBytes(bytes, dfWin1252), mode);
    std::atomic<int> reads{0};
    std::atomic<bool> armed{true};
    d->OnRead = [&] {
      // Past the first reads, wait until the abort arrives.
      if (armed && ++reads == 100) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!d->AbortRequested.load() && std::chrono::steady_clock::now() < until)
          std::this_thread::yield();
      }
    };
    std::thread aborter([&] {
      while (reads.load() < 100) std::this_thread::yield();
      d->Abort();
    });
    TVXDataCursor c(0);
    EXPECT_EQ(d->FindText(u"needle", c, d->Size), -1);
    EXPECT_LT(c.Position, d->Size);
    aborter.join();
    armed = false;
    TVXDataCursor again(0);
    EXPECT_EQ(d->FindText(u"needle", again, d->Size), 200000);
  }
}

TEST(FindText, AbortBeforeTheSearchHasNoEffect) {
  auto d = MakeBytes("xxneedle", dfWin1252);
  d->Abort();
  TVXDataCursor c(0);
  EXPECT_EQ(d->FindText(u"needle", c, d->Size), 2);
}

// Random data in every decoder class, both directions, both case modes.
TEST(FindText, AgreesWithANaiveSearch) {
  const TVXDataFormat formats[] = {dfBytes, dfWin1252, dfKOI8R, dfUTF8,   dfUTF16LE,
                                   dfUTF16BE, dfUTF32LE, dfWin932};
  std::uint32_t seed = 1;
  for (const Variant& v : Variants()) {
    for (TVXDataFormat f : formats) {
      SCOPED_TRACE(std::string(v.Name) + " format " + std::to_string(f));
      testing::CheckFindTextAgainstNaive(v.Make, f, testing::PiecesFor(f), seed++, 150);
    }
  }
  testing::CheckFindTextAgainstNaive(MakeWide, dfUTF16LE, testing::PiecesFor(dfUTF16LE), 77, 300);
  // Well-formed UTF-8 only, where the byte path runs throughout.
  const std::vector<AnsiString> wellFormed = {"a", "a", "b", "A", "B", "i", "k", "\xC3\xA9",
                                              "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                              "\xC4\xB0", "\xE2\x84\xAA"};
  for (const Variant& v : Variants())
    testing::CheckFindTextAgainstNaive(v.Make, dfUTF8, wellFormed, seed++, 200);
}

// Long runs of few letters, so that the forward search's sixteen-byte steps
// meet near misses, hits at every offset in a step, and texts longer than a
// step; every occurrence is found in order, as a plain comparison finds it.
// Ignoring case, the text is in lower case and the data in both.
TEST(FindText, ForwardSearchFindsEveryOccurrenceInLongRuns) {
  std::mt19937 rng(5);
  for (TVXDataFormat format : {dfWin1252, dfUTF8}) {
    for (bool ignoreCase : {false, true}) {
      for (int round = 0; round < 150; ++round) {
        AnsiString hay(16 + rng() % 300, 'a');
        for (char& c : hay) c = "aabAB"[rng() % (ignoreCase ? 5 : 3)];
        const std::size_t m = 1 + rng() % 24;
        AnsiString text = hay.substr(rng() % hay.size(), m);
        auto lower = [](AnsiString s) {
          for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
          return s;
        };
        if (ignoreCase) text = lower(text);
        const AnsiString folded = ignoreCase ? lower(hay) : hay;
        std::vector<std::int64_t> got, want;
        for (std::size_t at = folded.find(text); at != AnsiString::npos; at = folded.find(text, at + 1))
          want.push_back(static_cast<std::int64_t>(at));
        auto d = MakeBytes(hay, format);
        for (TVXDataCursor c(0);;) {
          const WideString w = Utf8ToWide(text);
          const std::int64_t at = ignoreCase ? d->FindTextIgnoreCase(w, c, d->Size) : d->FindText(w, c, d->Size);
          if (at < 0) break;
          got.push_back(at);
          c.Position = at + 1;
        }
        ASSERT_EQ(got, want) << hay << " / " << text << (ignoreCase ? " ignoring case" : "");
      }
    }
  }
}

// One finder kept across texts, case modes and formats must find what a new
// one finds, and what the character path finds: what it prepared for one
// of them must never serve another.
TEST(FindText, AKeptFinderAgreesWithANewOne) {
  std::mt19937 rng(11);
  const TVXDataFormat formats[] = {dfWin1252, dfUTF8, dfUTF16LE, dfKOI8R};
  const WideString texts[] = {u"ab", u"aB", u"ba", u"b", u"abba", u"\u00e9b"};
  findtext::TBytesFinder kept;
  for (int round = 0; round < 600; ++round) {
    const TVXDataFormat format = formats[rng() % 4];
    AnsiString chars(20 + rng() % 200, 'a');
    for (char& c : chars) c = "abABab \xE9\xC9"[rng() % 9];
    AnsiString bytes;
    for (char c : chars) {
      bytes += c;
      if (format == dfUTF16LE) bytes += '\0';
    }
    auto d = MakeBytes(bytes, format);
    const WideString& text = texts[rng() % 6];
    const bool ignoreCase = rng() % 2 == 0;
    const std::int64_t unit = format == dfUTF16LE ? 2 : 1;
    const std::int64_t a = std::int64_t(rng() % chars.size()) * unit;
    const std::int64_t b = std::int64_t(rng() % (chars.size() + 1)) * unit;
    SCOPED_TRACE("round " + std::to_string(round));
    TVXDataCursor c1(a), c2(a), c3(a);
    d->LocateCursor(c1);
    d->LocateCursor(c2);
    d->LocateCursor(c3);
    std::int64_t f1 = -2, f2 = -2;
    const bool applies = kept.Find(*d, text, c1, b, ignoreCase, f1);
    ASSERT_EQ(applies, findtext::FindInBytes(*d, text, c2, b, ignoreCase, f2));
    if (!applies) continue;
    EXPECT_EQ(f1, f2);
    EXPECT_EQ(c1.Position, c2.Position);
    EXPECT_EQ(f1, findtext::FindByCharacters(*d, text, c3, b, ignoreCase));
    EXPECT_EQ(c1.Position, c3.Position);
  }
}

}  // namespace
}  // namespace scandroft
