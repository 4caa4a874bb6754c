// The reader's view of its input: the bytes of a stream from its position
// at creation to its end, held in a sliding window, decoded character by
// character in the data format found by the byte order mark or the XML
// declaration. Positions count from the first byte after the mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundations/editdata/data_format.h"
#include "platform/stream.h"

namespace scandroft::xmlsource {

int MinBytesPerChar(TVXDataFormat Format);

// Where the next character starts. Low: Pos starts a four-byte character
// whose high surrogate was delivered and whose low surrogate comes next.
struct Cursor {
  std::int64_t Pos = 0;
  bool Low = false;
};

class XmlSource {
 public:
  static constexpr int kWindow = 262144;

  // Reads a byte order mark, if any; without one the format is UTF-8.
  explicit XmlSource(TStream& Stream);

  TVXDataFormat Format() const { return Format_; }
  int MinBytes() const { return MinBytes_; }
  bool HasByteOrderMark() const { return BomLength_ > 0; }
  void SetFormat(TVXDataFormat Format);

  // True when at least Count bytes exist from position 0.
  bool HasBytes(std::int64_t Count) { return Available(Count); }

  bool AtEnd() {
    if (Cur.Low) return false;
    return !Available(Cur.Pos + Width_);
  }
  // The next character; the caller checks AtEnd first.
  char16_t ReadNext();

  Cursor Save() const { return Cur; }
  // Back to a cursor saved a few characters ago.
  void Restore(const Cursor& C) { Cur = C; }
  void Rewind() { Cur = Cursor{}; }

  // Byte position for messages: the cursor, past a whole four-byte character
  // while its low surrogate is pending.
  std::int64_t BytePos() const { return Cur.Low ? Cur.Pos + 4 : Cur.Pos; }

  // Scans characters up to and including an ASCII terminator of two or
  // three characters; with Collect the characters before it are appended.
  // False at the end of the data.
  bool SkipPast(const char* Terminator, std::u16string* Collect);

 private:
  bool Available(std::int64_t End) {
    return End <= WindowStart + static_cast<std::int64_t>(Window.size()) || Fill(End);
  }
  bool Fill(std::int64_t End);
  std::uint8_t Byte(std::int64_t Pos) const {
    return Window[static_cast<std::size_t>(Pos - WindowStart)];
  }
  char16_t DecodeUtf8();
  char16_t DecodeDoubleByte();

  TStream& Stream;
  std::vector<std::uint8_t> Window;
  std::int64_t WindowStart = 0;  // data position of Window[0]
  bool StreamEnded = false;
  int BomLength_ = 0;
  Cursor Cur;
  TVXDataFormat Format_ = dfUTF8;
  int MinBytes_ = 1;
  int Width_ = 1;  // bytes per character for the end test: fixed width, else 1
  const char16_t* SingleByte = nullptr;
};

}  // namespace scandroft::xmlsource
