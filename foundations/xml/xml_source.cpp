/*
 * Turns a byte stream into UTF-16 code units, one per ReadNext call. The constructor drops a byte
 * order mark and picks the format, which SetFormat can change later without moving the cursor.
 * Available calls Fill when the window is too short, and Byte then indexes the window unchecked,
 * so the bytes must be secured first. AtEnd does that for the fixed width of the format, and the
 * multi-byte decoders ask again for the rest of a sequence.
 */
#include "foundations/xml/xml_source.h"

#include <algorithm>
#include <cstring>

#include "foundations/xml/xml_codepages.h"

namespace scandroft::xmlsource {

int MinBytesPerChar(TVXDataFormat Format) {
  switch (Format) {
    case dfUTF16LE:
    case dfUTF16BE: return 2;
    case dfUTF32LE:
    case dfUTF32BE: return 4;
    default: return 1;
  }
}

XmlSource::XmlSource(TStream& Stream) : Stream(Stream) {
  Fill(4);
  const std::size_t n = Window.size();
  const std::uint8_t* b = Window.data();
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    Format_ = dfUTF8, BomLength_ = 3;
  } else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    // FF FE also begins the UTF-32LE mark, so the two zero bytes behind it are tested before
    // UTF-16LE is settled on.
    if (n >= 4 && b[2] == 0 && b[3] == 0)
      Format_ = dfUTF32LE, BomLength_ = 4;
    else
      Format_ = dfUTF16LE, BomLength_ = 2;
  } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    Format_ = dfUTF16BE, BomLength_ = 2;
  } else if (n >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) {
    Format_ = dfUTF32BE, BomLength_ = 4;
  }
  // With the mark erased, position 0 is the first byte after it.
  Window.erase(Window.begin(), Window.begin() + BomLength_);
  SetFormat(Format_);
}

void XmlSource::SetFormat(TVXDataFormat Format) {
  Format_ = Format;
  MinBytes_ = MinBytesPerChar(Format);
  Width_ = MinBytes_;
  SingleByte = SingleByteTable(Format);
}

// Drops what lies more than 64 bytes behind the cursor, then reads blocks until the window reaches
// End or the stream ends. With the cursor at 1000 and WindowStart at 0, 936 bytes go and
// WindowStart becomes 936. A saved cursor older than that can no longer be restored.
bool XmlSource::Fill(std::int64_t End) {
  // Keep a few characters behind the cursor for Restore.
  std::int64_t keep = std::max<std::int64_t>(WindowStart, Cur.Pos - 64);
  std::size_t drop = static_cast<std::size_t>(keep - WindowStart);
  if (drop > 0) {
    Window.erase(Window.begin(), Window.begin() + static_cast<std::ptrdiff_t>(drop));
    WindowStart = keep;
  }
  while (WindowStart + static_cast<std::int64_t>(Window.size()) < End && !StreamEnded) {
    std::size_t old = Window.size();
    Window.resize(old + kWindow);
    std::int32_t got = Stream.Read(Window.data() + old, kWindow);
    // A short read is not the end of the stream; only a count of zero or less is.
    if (got <= 0) {
      got = 0;
      StreamEnded = true;
    }
    Window.resize(old + static_cast<std::size_t>(got));
  }
  return WindowStart + static_cast<std::int64_t>(Window.size()) >= End;
}

char16_t XmlSource::ReadNext() {
  const std::int64_t p = Cur.Pos;
  switch (Format_) {
    case dfUTF8: return DecodeUtf8();
    case dfUTF16LE:
      Cur.Pos += 2;
      return static_cast<char16_t>(Byte(p) | Byte(p + 1) << 8);
    case dfUTF16BE:
      Cur.Pos += 2;
      return static_cast<char16_t>(Byte(p) << 8 | Byte(p + 1));
    case dfUTF32LE:
    case dfUTF32BE: {
      const bool le = Format_ == dfUTF32LE;
      char32_t v = le ? (Byte(p) | Byte(p + 1) << 8 | Byte(p + 2) << 16 | char32_t(Byte(p + 3)) << 24)
                      : (char32_t(Byte(p)) << 24 | Byte(p + 1) << 16 | Byte(p + 2) << 8 | Byte(p + 3));
      if (v >= 0x10000 && v <= 0x10FFFF) {
        // Outside the Basic Multilingual Plane: a surrogate pair.
        v -= 0x10000;
        // Pos stays put after the high half, so the same four bytes are decoded again for the low
        // half. U+1F600 less 0x10000 is 0xF600, which gives 0xD83D first and 0xDE00 next.
        if (!Cur.Low) {
          Cur.Low = true;
          return static_cast<char16_t>(0xD800 + (v >> 10));
        }
        Cur.Low = false;
        Cur.Pos += 4;
        return static_cast<char16_t>(0xDC00 + (v & 0x3FF));
      }
      Cur.Pos += 4;
      return static_cast<char16_t>(v);
    }
    case dfWin932:
    case dfWin936:
    case dfWin949:
    case dfWin950: return DecodeDoubleByte();
    default: {
      Cur.Pos += 1;
      std::uint8_t b = Byte(p);
      return SingleByte ? SingleByte[b] : b;
    }
  }
}

char16_t XmlSource::DecodeUtf8() {
  const std::int64_t p = Cur.Pos;
  const std::uint8_t b = Byte(p);
  auto cont = [](std::uint8_t c) { return c >= 0x80 && c <= 0xBF; };
  if (b < 0x80) {
    Cur.Pos = p + 1;
    return b;
  }
  // Each following byte counts only when it is a continuation byte; one
  // that is not stays unread and counts as 0.
  auto take = [&](std::int64_t& q) -> unsigned {
    std::uint8_t c = Byte(q);
    if (!cont(c)) return 0;
    ++q;
    return c & 0x3F;
  };
  if (b >= 0xC0 && b <= 0xDF && Available(p + 2)) {
    std::int64_t q = p + 1;
    unsigned c = take(q);
    Cur.Pos = q;
    return static_cast<char16_t>((b & 0x1F) << 6 | c);
  }
  // E2 82 AC gives 2 << 12 | 2 << 6 | 0x2C, which is U+20AC.
  if (b >= 0xE0 && b <= 0xEF && Available(p + 3)) {
    std::int64_t q = p + 1;
    unsigned c1 = take(q);
    unsigned c2 = take(q);
    Cur.Pos = q;
    return static_cast<char16_t>((b & 0x0F) << 12 | c1 << 6 | c2);
  }
  if (b >= 0xF0 && b <= 0xF7 && Available(p + 4)) {
    std::int64_t q = p + 1;
    unsigned c1 = take(q);
    unsigned c2 = take(q);
    unsigned c3 = take(q);
    char32_t cp = char32_t(b & 0x07) << 18 | c1 << 12 | c2 << 6 | c3;
    if (q == p + 4 && cp >= 0x10000 && cp <= 0x10FFFF) {
      // A whole four-byte character: its surrogate pair, one unit per call.
      cp -= 0x10000;
      if (!Cur.Low) {
        Cur.Low = true;
        return static_cast<char16_t>(0xD800 + (cp >> 10));
      }
      Cur.Low = false;
      Cur.Pos = q;
      return static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
    Cur.Pos = q;
    return static_cast<char16_t>((b & 0x0F) << 12 | c1 << 6 | c2);
  }
  // A stray continuation byte, a lead byte of F8 or more, or a sequence cut off by the end of the
  // data comes out as the byte itself, and the cursor still moves on.
  Cur.Pos = p + 1;
  return b;
}

char16_t XmlSource::DecodeDoubleByte() {
  const std::int64_t p = Cur.Pos;
  const std::uint8_t b = Byte(p);
  DoubleByteTables t = DoubleByteTable(Format_);
  if (t.Lead && t.Lead[b] != 255 && Available(p + 2)) {
    std::uint8_t trail = Byte(p + 1);
    Cur.Pos = p + 2;
    if (trail < 0x40) return b;
    // Each row starts at trail byte 0x40, so row 2 with trail 0x41 is entry 2 * 192 + 1 = 385.
    return t.Rows[t.Lead[b] * 192 + (trail - 0x40)];
  }
  Cur.Pos = p + 1;
  if (b == 0x80) return 0x20AC;
  if (Format_ == dfWin932 && t.Single) return t.Single[b];
  return b;
}

bool XmlSource::SkipPast(const char* Terminator, std::u16string* Collect) {
  const std::size_t len = std::strlen(Terminator);
  // The three newest characters, the newest at index 2. The window slides by one each time, so
  // "--->" still ends a comment; seen keeps the initial zeros out of the comparison.
  char16_t last[3] = {0, 0, 0};
  std::size_t seen = 0;
  while (!AtEnd()) {
    char16_t c = ReadNext();
    if (Collect) Collect->push_back(c);
    last[0] = last[1];
    last[1] = last[2];
    last[2] = c;
    ++seen;
    if (seen >= len) {
      bool match = true;
      for (std::size_t i = 0; i < len; ++i)
        if (last[3 - len + i] != static_cast<char16_t>(Terminator[i])) match = false;
      if (match) {
        // The terminator was collected as it came in, so it is cut off again here.
        if (Collect) Collect->resize(Collect->size() - len);
        return true;
      }
    }
  }
  return false;
}

}  // namespace scandroft::xmlsource
