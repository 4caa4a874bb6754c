/*
 * Turns regex source into UTF-16 units and keeps the byte position each came from, so that errors
 * can be reported in the bytes of the source. Text with units of one width needs only a start and
 * a step; decoded UTF-8 and editor data fill a table of positions. That table has one entry more
 * than there are units, for the end of the text.
 */
#include "pattern/syntax/regex_text.h"

#include <algorithm>

#include "foundations/editdata/editor_data.h"

namespace scandroft {

TRegexText::TRegexText(WideStringView text, std::int64_t startPos, int bytesPerUnit)
    : FUnits(text), FStart(startPos), FStep(bytesPerUnit), FMinBytes(bytesPerUnit) {}

TRegexText TRegexText::FromUtf8(std::string_view bytes, std::int64_t startPos) {
  TRegexText t;
  t.FMinBytes = 1;
  t.FStart = startPos;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // One byte is one unit here, so no table is filled. Empty input also takes this way out.
  if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; })) {
    t.FUnits.assign(bytes.begin(), bytes.end());
    return t;
  }
  // The bounds test makes a sequence cut off by the end of the input count as malformed.
  auto cont = [&](std::size_t i) { return i < bytes.size() && (byte(i) & 0xC0) == 0x80; };
  // Sized once and cut back: a byte never gives more than one unit.
  t.FUnits.resize(bytes.size());
  t.FPositions.resize(bytes.size() + 1);
  char16_t* units = t.FUnits.data();
  std::int64_t* positions = t.FPositions.data();
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned b = byte(i);
    const std::int64_t p = startPos + std::int64_t(i);
    if (b < 0x80) {
      units[n] = char16_t(b);
      positions[n++] = p;
      ++i;
      continue;
    }
    // Stands unless a whole sequence is accepted below; a bad byte thus gives one U+FFFD, and
    // decoding resumes at the next byte.
    char32_t c = 0xFFFD;
    std::size_t len = 1;
    if (b >= 0xC2 && b < 0xE0 && cont(i + 1)) {
      c = ((b & 0x1F) << 6) | (byte(i + 1) & 0x3F);
      len = 2;
    } else if (b >= 0xE0 && b < 0xF0 && cont(i + 1) && cont(i + 2)) {
      char32_t v = ((b & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
      // Rejects overlong forms: E0 80 80 would decode to 0.
      if (v >= 0x800) {
        c = v;
        len = 3;
      }
    } else if (b >= 0xF0 && b < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      char32_t v = ((b & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) |
                   ((byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F);
      if (v >= 0x10000 && v <= 0x10FFFF) {
        c = v;
        len = 4;
      }
    }
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600 and becomes D83D DE00; the low half is placed two bytes into the
      // four-byte sequence.
      units[n] = char16_t(0xD800 + ((c - 0x10000) >> 10));
      positions[n++] = p;
      units[n] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
      positions[n++] = p + 2;
    } else {
      units[n] = char16_t(c);
      positions[n++] = p;
    }
    i += len;
  }
  t.FUnits.resize(n);
  t.FPositions.resize(n + 1);
  t.FPositions[n] = startPos + std::int64_t(bytes.size());
  return t;
}

TRegexText TRegexText::FromData(TVXEditorData& data, std::int64_t startPos, std::int64_t endPos) {
  TRegexText t;
  t.FMinBytes = data.MinBytesPerChar > 0 ? data.MinBytesPerChar : 1;
  t.FPositions.clear();
  TVXDataCursor cursor(startPos);
  data.LocateCursor(cursor);
  int stalled = 0;  // the second half of a surrogate pair may come without a move
  // Two reads in a row that do not advance end the loop, so it cannot spin when the data stops
  // before endPos.
  while (cursor.Position < endPos && stalled < 2) {
    const std::int64_t p = cursor.Position;
    const WideChar c = data.ReadNext(cursor);
    stalled = cursor.Position <= p ? stalled + 1 : 0;
    t.FUnits.push_back(c);
    t.FPositions.push_back(p);
  }
  // The end entry never lies before the start, even for a reversed range.
  t.FPositions.push_back(std::max(endPos, startPos));
  return t;
}

}  // namespace scandroft
