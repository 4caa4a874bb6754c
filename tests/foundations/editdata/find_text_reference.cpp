#include "tests/foundations/editdata/find_text_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "foundations/unicode/unicode_tables.h"

namespace scandroft::testing {

namespace {

struct TDecoded {
  WideString Chars;
  std::vector<std::int64_t> Before, After;  // positions around each read
  std::int64_t Stop = 0;
};

TDecoded Decode(TVXEditorData& d, std::int64_t start, std::int64_t limit, bool ignoreCase) {
  TDecoded out;
  TVXDataCursor c(start);
  d.LocateCursor(c);
  const bool forward = start < limit;
  while (forward ? c.Position < limit : c.Position > limit) {
    out.Before.push_back(c.Position);
    WideChar ch = forward ? d.ReadNext(c) : d.ReadPrevious(c);
    if (ignoreCase) ch = UnicodeLowerTable[ch];
    out.Chars.push_back(ch);
    out.After.push_back(c.Position);
  }
  out.Stop = c.Position;
  return out;
}

std::string Hex(const AnsiString& s) {
  std::ostringstream o;
  for (unsigned char b : s) o << std::hex << (b < 16 ? "0" : "") << int(b) << ' ';
  return o.str();
}

std::string Units(WideStringView s) {
  std::ostringstream o;
  for (WideChar c : s) o << std::hex << int(c) << ' ';
  return o.str();
}

}  // namespace

TNaiveResult NaiveFind(TVXEditorData& d, WideStringView text, std::int64_t start,
                       std::int64_t limit, bool ignoreCase) {
  const bool forward = start < limit;
  const TDecoded dec = Decode(d, start, limit, ignoreCase);
  WideString pattern(text);
  if (!forward) std::reverse(pattern.begin(), pattern.end());
  const std::size_t n = pattern.size();
  for (std::size_t k = 0; k + n <= dec.Chars.size(); ++k) {
    if (dec.Chars.compare(k, n, pattern) == 0) return {dec.Before[k], dec.After[k + n - 1]};
  }
  return {-1, dec.Stop};
}

std::vector<AnsiString> PiecesFor(TVXDataFormat format) {
  auto ascii = std::vector<AnsiString>{"a", "a", "b", "b", "A", "B", "i", "k", "I", "K", " "};
  auto u16 = [&](std::initializer_list<char32_t> cps, bool be) {
    std::vector<AnsiString> out;
    for (char32_t cp : cps) {
      std::u16string units;
      if (cp >= 0x10000) {
        units += char16_t(0xD800 + ((cp - 0x10000) >> 10));
        units += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        units += char16_t(cp);
      }
      AnsiString s;
      for (char16_t u : units) {
        const char lo = char(u & 0xFF), hi = char(u >> 8);
        s += be ? hi : lo;
        s += be ? lo : hi;
      }
      out.push_back(s);
    }
    return out;
  };
  const std::initializer_list<char32_t> wide = {
      'a', 'a', 'b', 'b', 'A', 'B', 'i', 'k', 0xE9, 0xC9, 0x130, 0x212A, 0x4E00, 0x1F600, 0x0161};
  switch (format) {
    case dfUTF8: {
      auto p = ascii;
      for (const char* s : {"\xC3\xA9", "\xC3\x89", "\xC4\xB0", "\xE2\x84\xAA", "\xE2\x82\xAC",
                            "\xF0\x9F\x98\x80", "\xC1\x81", "\xC1\xA1", "\xE0\x41", "\xE0\x80\x81",
                            "\x80", "\xF0\x80\x81\x81", "\xFF", "\xC3"})
        p.push_back(s);
      return p;
    }
    case dfUTF16LE:
    case dfUTF16BE:
      return u16(wide, format == dfUTF16BE);
    case dfUTF32LE: {
      std::vector<AnsiString> out;
      for (char32_t cp : wide) {
        AnsiString s(4, '\0');
        for (int i = 0; i < 4; ++i) s[i] = char((cp >> (8 * i)) & 0xFF);
        out.push_back(s);
      }
      return out;
    }
    case dfWin932: {
      auto p = ascii;
      for (const char* s : {"\x82\xA0", "\x83\x41", "\x83\x61", "\x89\x82", "\x81\x5C", "\x8A\x8A"})
        p.push_back(s);
      return p;
    }
    default: {
      auto p = ascii;
      for (const char* s : {"\xC0", "\xE0", "\x8A", "\x9A", "\xDF", "\xFF", "\xC9", "\xE9"})
        p.push_back(s);
      return p;
    }
  }
}

void CheckFindTextAgainstNaive(const TDataFactory& make, TVXDataFormat format,
                               const std::vector<AnsiString>& pieces, std::uint32_t seed,
                               int rounds) {
  std::mt19937 rng(seed);
  for (int round = 0; round < rounds; ++round) {
    AnsiString bytes;
    const int count = static_cast<int>(rng() % 60);
    for (int i = 0; i < count; ++i) bytes += pieces[rng() % pieces.size()];
    std::unique_ptr<TVXEditorData> d = make(bytes, format);
    ASSERT_TRUE(d) << "the factory gave no data";
    const std::int64_t size = d->Size;
    const std::int64_t width = std::max<std::int32_t>(d->FixedCharWidth, 1);
    auto position = [&]() -> std::int64_t {
      switch (rng() % 6) {
        case 0: return 0;
        case 1: return size;
        default: {
          std::int64_t p = static_cast<std::int64_t>(rng() % (size + 1));
          if (rng() % 8) p -= p % width;  // mostly on a character boundary
          return p;
        }
      }
    };
    for (int q = 0; q < 8; ++q) {
      const bool ignoreCase = rng() % 2;
      // A text taken from the data (so it is found), sometimes altered.
      const TDecoded all = Decode(*d, 0, size, false);
      WideString text;
      if (!all.Chars.empty() && rng() % 5) {
        const std::size_t at = rng() % all.Chars.size();
        const std::size_t len = 1 + rng() % std::min<std::size_t>(4, all.Chars.size() - at);
        text = all.Chars.substr(at, len);
        if (rng() % 4 == 0) text[rng() % text.size()] = u'b';
      } else {
        text = rng() % 2 ? u"ab" : u"a";
      }
      if (ignoreCase && rng() % 4) text = WideLowerCase(text);
      std::int64_t start = position(), limit = position();
      const TNaiveResult want = NaiveFind(*d, text, start, limit, ignoreCase);
      TVXDataCursor c(start);
      d->LocateCursor(c);
      const std::int64_t got =
          ignoreCase ? d->FindTextIgnoreCase(text, c, limit) : d->FindText(text, c, limit);
      const std::string where = "seed " + std::to_string(seed) + " round " +
                                std::to_string(round) + "\n data: " + Hex(bytes) +
                                "\n text: " + Units(text) + "\n start " + std::to_string(start) +
                                " limit " + std::to_string(limit) +
                                (ignoreCase ? " ignoring case" : "");
      EXPECT_EQ(got, want.Found) << where;
      EXPECT_EQ(c.Position, want.Cursor) << where;

      std::int64_t foundAt = -7, cursorEnd = -7;
      const bool ok = ignoreCase ? d->FindTextFromIgnoreCase(text, foundAt, start, limit, cursorEnd)
                                 : d->FindTextFrom(text, foundAt, start, limit, cursorEnd);
      EXPECT_EQ(ok, want.Found >= 0) << where;
      if (want.Found >= 0) {
        EXPECT_EQ(foundAt, want.Found) << where;
        EXPECT_EQ(cursorEnd, want.Cursor) << where;
      } else {
        EXPECT_EQ(foundAt, -7) << where;
      }

      // MatchTextAt at the start: the text stands there, read in the
      // search direction.
      const TDecoded dec = Decode(*d, start, limit, ignoreCase);
      WideString expect = dec.Chars.substr(0, std::min(dec.Chars.size(), text.size()));
      if (start > limit) std::reverse(expect.begin(), expect.end());
      const std::int64_t unit = std::max<std::int32_t>(d->MinBytesPerChar, 1);
      const bool fits = std::abs(limit - start) / unit >= static_cast<std::int64_t>(text.size());
      const bool wantMatch = fits && expect == text;
      TVXDataCursor m(start);
      d->LocateCursor(m);
      const bool matched = ignoreCase ? d->MatchTextAtIgnoreCase(text, m, limit)
                                      : d->MatchTextAt(text, m, limit);
      EXPECT_EQ(matched, wantMatch) << where;
      if (matched) {
        EXPECT_EQ(m.Position, dec.After[text.size() - 1]) << where;
      }
    }
  }
}

}  // namespace scandroft::testing
