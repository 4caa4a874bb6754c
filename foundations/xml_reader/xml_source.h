// The reader's view of its input: the bytes of a stream from its position
// at creation to its end, held in a sliding window of 262,144 bytes and
// decoded character by character (by the data layer's decoding rules) in
// the format found by the byte order mark or the XML declaration.
// Positions count from the first byte after the mark.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <vector>

#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/data_format.h"

namespace scandroft {
class TStream;
}

namespace scandroft::xmlsource {

int MinBytesPerChar(TVXDataFormat format);

// A cursor is a byte position.
using Cursor = std::int64_t;

class XmlSource {
 public:
  static constexpr int kWindow = 262144;

  // Reads a byte order mark, if any; without one the format is UTF-8.
  explicit XmlSource(TStream& stream);

  TVXDataFormat Format() const { return FFormat; }
  int MinBytes() const { return FMinBytes; }
  bool HasByteOrderMark() const { return FBomLength > 0; }
  // Switches the decoding; a fixed-width format drops a trailing partial
  // character from the size.
  void SetFormat(TVXDataFormat format);
  std::int64_t Size() const { return FSize; }

  // True when at least Count bytes exist from position 0.
  bool HasBytes(std::int64_t count) const { return count <= FSize; }

  bool AtEnd() const { return FPos >= FSize; }
  // The next character; the caller checks AtEnd first.
  char16_t ReadNext() {
    // The decoder looks up to 4 bytes ahead and, inside a surrogate pair,
    // 2 back; a rewind may also have left the window behind.
    if ((FPos + 4 > WindowEnd() && WindowEnd() < FSize) || (FPos < FWindowStart + 4 && FWindowStart > 0))
      Load();
    auto at = [this](std::int64_t p) { return FWindow[static_cast<std::size_t>(p - FWindowStart)]; };
    // Nearly every byte of a stored file: ASCII is itself in UTF-8.
    if (FDecoder.Kind == TVXDecodeKind::UTF8 && FPos >= 0 && FPos < FSize && at(FPos) < 0x80) return at(FPos++);
    // Stored files write a lone surrogate (a name that is not UTF-8) as its
    // three bytes, which data reads as invalid: read it back as written.
    if (FDecoder.Kind == TVXDecodeKind::UTF8 && TVXCharDecoder::EncodedSurrogateAt(at, FPos, FSize) != 0) {
      const char16_t c = char16_t(0xD000 | ((at(FPos + 1) & 0x3F) << 6) | (at(FPos + 2) & 0x3F));
      FPos += 3;
      return c;
    }
    return FDecoder.Next(at, FPos, FSize);
  }

  // UTF-8 only: appends the ASCII characters from the cursor up to the
  // first stop, byte above 0x7F or the window's end, at most max of them,
  // and moves past them. Whatever ended the run is left for ReadNext.
  // Returns how many.
  std::size_t TakeAsciiRun(char stop1, char stop2, std::u16string& into, std::size_t max = SIZE_MAX);

  // UTF-8 only: appends the name characters (ASCII letters, digits, "_",
  // "-", ".") from the cursor up to the window's end and moves past them.
  std::size_t TakeNameRun(std::string& into);

  Cursor Save() const { return FPos; }
  // Back to a cursor saved a few characters ago.
  void Restore(Cursor c) { FPos = c; }
  void Rewind();

  std::int64_t BytePos() const { return FPos; }

  // Reads characters up to and including an ASCII terminator of up to
  // three characters; with Collect the characters before it are appended.
  // False at the end of the data.
  // With Collect, false too once more than limit characters are collected.
  bool SkipPast(const char* terminator, std::u16string* collect, std::size_t limit = SIZE_MAX);

 private:
  std::int64_t WindowEnd() const { return FWindowStart + static_cast<std::int64_t>(FWindow.size()); }
  // Moves the window to start a little before the cursor.
  void Load();

  TStream& FStream;
  std::int64_t FStreamStart = 0;  // stream offset of position 0
  std::int64_t FStreamSize = 0;   // bytes from position 0 to the stream's end
  std::vector<std::uint8_t> FWindow;
  std::int64_t FWindowStart = 0;
  int FBomLength = 0;
  std::int64_t FPos = 0;
  std::int64_t FSize = 0;
  TVXDataFormat FFormat = dfUTF8;
  int FMinBytes = 1;
  TVXCharDecoder FDecoder;
};

}  // namespace scandroft::xmlsource
