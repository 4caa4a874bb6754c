// Literal search over stored bytes against the search that reads one
// character at a time, in every data format, both directions and both case
// modes. Each search where the byte path applies must give the same match
// and leave the cursor where the character path leaves it; searches are
// repeated from where the last one stopped, as the pattern engine does.
//
// Input: byte 0 picks the format; byte 1 the case mode, the direction,
// whether the text is read out of the data itself and its length; bytes 2
// and 3 where the search starts and stops; then the text's characters (when
// not read from the data) and the data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/find_text_paths.h"
#include "foundations/foundations.h"
#include "foundations/unicode/data_format.h"
#include "foundations/unicode/unicode_tables.h"
#include "fuzz/fuzz_support.h"

using namespace scandroft;

namespace {

using fuzz::Check;

// Characters a text is made of: ASCII letters in both cases, letters whose
// lower case is ASCII or lies elsewhere (Kelvin sign, dotted I, sharp s),
// accented letters, a CJK character and an astral one's halves.
constexpr char16_t kAlphabet[] = {u'a', u'b', u'A', u'B', u'k', u'K', u'i', u'I', u's',
                                  u' ', u'\n', u'\r', 0x00E9, 0x00C9, 0x0130, 0x212A,
                                  0x00DF, 0x20AC, 0x0410, 0x0430, 0x65E5, 0xD83D, 0xDE00, 0};

WideString TextOf(const std::uint8_t* p, std::size_t n) {
  WideString text;
  for (std::size_t i = 0; i < n; ++i) text += kAlphabet[p[i] % (sizeof kAlphabet / sizeof kAlphabet[0])];
  return text;
}

// The characters the data gives from its middle on, as many as asked.
WideString TextFromData(TVXEditorData& d, std::size_t n, std::uint8_t where) {
  TVXDataCursor c(d.Size * where / 256);
  d.LocateCursor(c);
  WideString text;
  while (text.size() < n && c.Position < d.Size) text += static_cast<WideChar>(d.ReadNext(c));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFoundations();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<TVXDataFormat> kFormats = fuzz::DefinedFormats();
  if (size < 4) return 0;
  const TVXDataFormat format = kFormats[data[0] % kFormats.size()];
  const bool ignoreCase = data[1] & 1, backward = data[1] & 2, fromData = data[1] & 4;
  const std::size_t length = 1 + (data[1] >> 3) % 12;
  const std::uint8_t startAt = data[2], stopAt = data[3];
  std::size_t rest = size - 4;
  const std::uint8_t* p = data + 4;
  WideString text;
  if (!fromData) {
    const std::size_t n = std::min(length, rest);
    text = TextOf(p, n);
    p += n;
    rest -= n;
  }
  auto d = TVXEditorDataBigBuffer::CreateFromString(AnsiString(reinterpret_cast<const char*>(p), rest), format);
  if (fromData) text = TextFromData(*d, length, startAt);
  if (text.empty()) return 0;
  if (ignoreCase)
    for (WideChar& c : text) c = UnicodeLowerTable[c];

  TVXDataCursor cursor(d->Size * startAt / 256);
  d->LocateCursor(cursor);
  TVXDataCursor limitCursor(backward ? d->Size * (255 - stopAt) / 512 : d->Size * (256 + stopAt) / 512);
  d->LocateCursor(limitCursor);
  const std::int64_t limit = limitCursor.Position;
  if (backward ? limit > cursor.Position : limit < cursor.Position) return 0;
  for (int round = 0; round < 64 && cursor.Position != limit; ++round) {
    TVXDataCursor byBytes = cursor, byChars = cursor;
    std::int64_t found = -2;
    const bool applied = findtext::FindInBytes(*d, text, byBytes, limit, ignoreCase, found);
    const std::int64_t want = findtext::FindByCharacters(*d, text, byChars, limit, ignoreCase);
    if (applied) {
      Check(found == want);
      Check(byBytes.Position == byChars.Position);
    }
    if (want < 0) break;
    cursor = byChars;
  }
  return 0;
}
