// Reading editor data forward one character at a time, as ReadNext does,
// but decoding the stored bytes in place where the data lends them
// (GetByteSpan), which spares a virtual call and a cursor step per
// character on long lines. Nothing else may be asked of the data between
// two reads. Internal to the text model.
#pragma once

#include <cstdint>

#include "foundations/unicode/char_decoding.h"
#include "foundations/editdata/editor_data.h"

namespace scandroft {

// How many bytes from p (at most n) are printable ASCII (U+0020..U+007E);
// with tabs, tabs count among them and are added to *tabs.
std::int64_t PlainRun(const std::uint8_t* p, std::int64_t n, std::int64_t* tabs);
// How many bytes from p (at most n) are printable ASCII, line feeds or
// carriage returns: paragraphs of plain text and their breaks.
std::int64_t PlainLinesRun(const std::uint8_t* p, std::int64_t n);

class TVXCharReader {
 public:
  // Reads from `from`, a character start.
  TVXCharReader(TVXEditorData& data, std::int64_t from);

  std::int64_t Position() const { return FPos; }
  // Reading goes on at pos, a character start.
  void Seek(std::int64_t pos) {
    FPos = pos;
    if (FPos < FSafeLow || FPos >= FSafeHigh) FSafeLow = FSafeHigh = 0;
  }
  // The character at Position (which lies before the data's end); moves
  // past it.
  WideChar Next() {
    if (FPos >= FSafeLow && FPos < FSafeHigh) {
      const std::uint8_t* bytes = FBytes;
      const std::int64_t base = FBase;
      return FDecoder->Next([bytes, base](std::int64_t at) { return bytes[at - base]; }, FPos,
                            FData.Size);
    }
    return NextSlow();
  }
  // Printable ASCII (U+0020..U+007E) stored as itself in one byte each,
  // lent in place from Position on: how many such bytes follow (at most
  // limit), bytes pointing at the first; 0 where the format stores ASCII
  // otherwise or nothing is lent. Reading goes on with Seek.
  std::int64_t PlainBytes(std::int64_t limit, const std::uint8_t*& bytes);
  // The stored bytes from Position on, lent in place: how many (0 where
  // nothing is lent), bytes pointing at the first. A character starting
  // among them is held whole. Reading goes on with Seek.
  std::int64_t LentBytes(const std::uint8_t*& bytes);
  TVXDecodeKind Kind() const { return FDecoder->Kind; }
  // The format stores printable ASCII as itself, a byte each; and tab too.
  bool AsciiAsItself() const { return FAsciiAsItself; }
  bool TabAsItself() const { return FTabAsItself; }

 private:
  WideChar NextSlow();
  bool Lend();

  TVXEditorData& FData;
  const TVXCharDecoder* FDecoder;
  std::int64_t FPos;
  TVXDataCursor FCursor;
  bool FCursorValid = false;
  bool FNoSpans = false;
  bool FAsciiAsItself = false;
  bool FTabAsItself = false;
  const std::uint8_t* FBytes = nullptr;
  std::int64_t FBase = 0;
  // Positions whose character the lent bytes hold whole, with the bytes the
  // decoder may look at before and after it.
  std::int64_t FSafeLow = 0;
  std::int64_t FSafeHigh = 0;
};

}  // namespace scandroft
