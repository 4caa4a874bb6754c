// The reader's view of its input: the bytes of a stream from its position
// at creation to its end, held in a sliding window of 262,144 bytes and
// decoded character by character (by the data layer's decoding rules) in
// the format found by the byte order mark or the XML declaration.
// Positions count from the first byte after the mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/data_format.h"

namespace scandroft {
class TStream;
}

namespace scandroft::xmlsource {

int MinBytesPerChar(TVXDataFormat Format);

// A cursor is a byte position.
using Cursor = std::int64_t;

class XmlSource {
 public:
  static constexpr int kWindow = 262144;

  // Reads a byte order mark, if any; without one the format is UTF-8.
  explicit XmlSource(TStream& Stream);

  TVXDataFormat Format() const { return Format_; }
  int MinBytes() const { return MinBytes_; }
  bool HasByteOrderMark() const { return BomLength_ > 0; }
  // Switches the decoding; a fixed-width format drops a trailing partial
  // character from the size.
  void SetFormat(TVXDataFormat Format);
  std::int64_t Size() const { return Size_; }

  // True when at least Count bytes exist from position 0.
  bool HasBytes(std::int64_t Count) const { return Count <= Size_; }

  bool AtEnd() const { return Pos >= Size_; }
  // The next character; the caller checks AtEnd first.
  char16_t ReadNext() {
    // The decoder looks up to 4 bytes ahead and, inside a surrogate pair,
    // 2 back; a rewind may also have left the window behind.
    if ((Pos + 4 > WindowEnd() && WindowEnd() < Size_) || (Pos < WindowStart + 4 && WindowStart > 0))
      Load();
    return Decoder.Next([this](std::int64_t P) { return Window[static_cast<std::size_t>(P - WindowStart)]; },
                        Pos, Size_);
  }

  Cursor Save() const { return Pos; }
  // Back to a cursor saved a few characters ago.
  void Restore(Cursor C) { Pos = C; }
  void Rewind();

  std::int64_t BytePos() const { return Pos; }

  // Reads characters up to and including an ASCII terminator of up to
  // three characters; with Collect the characters before it are appended.
  // False at the end of the data.
  bool SkipPast(const char* Terminator, std::u16string* Collect);

 private:
  std::int64_t WindowEnd() const { return WindowStart + static_cast<std::int64_t>(Window.size()); }
  // Moves the window to start a little before the cursor.
  void Load();

  TStream& Stream;
  std::int64_t StreamStart = 0;  // stream offset of position 0
  std::int64_t StreamSize = 0;   // bytes from position 0 to the stream's end
  std::vector<std::uint8_t> Window;
  std::int64_t WindowStart = 0;
  int BomLength_ = 0;
  std::int64_t Pos = 0;
  std::int64_t Size_ = 0;
  TVXDataFormat Format_ = dfUTF8;
  int MinBytes_ = 1;
  TVXCharDecoder Decoder;
};

}  // namespace scandroft::xmlsource
