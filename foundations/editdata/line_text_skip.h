// Passing over the text of a line by its stored bytes. Where a format reads
// a byte as a whole character on its own (8-bit code pages, ASCII in UTF-8),
// a byte that reads as no line break is passed without decoding; every
// other byte is left to the caller's character reads, so a loop that reads
// characters and calls this between them ends where it ended before, only
// sooner. Other formats, and data that hands out no bytes, are not skipped.
#pragma once

#include <array>
#include <cstdint>

#include "foundations/editdata/editor_data.h"

namespace scandroft {

class TLineTextSkip {
 public:
  // Moves pos forward over such bytes, stopping before bound; pos must be on
  // a character start. True when it moved (pos is resynchronised then).
  bool Forward(TVXEditorData& data, TVXDataCursor& pos, std::int64_t bound);
  // The same backward, stopping at floor: pos lands after the last byte
  // before it that may begin a line break or a longer character.
  bool Backward(TVXEditorData& data, TVXDataCursor& pos, std::int64_t floor);
  // As Forward, and also over the ASCII breaks LF, VT, FF and CR, adding
  // one to breaks for each (a CR LF once): a line count then needs no
  // character reads between lines. It stops before a CR whose next byte it
  // cannot see (the caller reads it and decides), and before every byte
  // Forward would stop at.
  bool ForwardCounting(TVXEditorData& data, TVXDataCursor& pos, std::int64_t bound, std::int64_t& breaks);

 private:
  bool Prepare(TVXDataFormat format);

  bool FKnown = false;
  bool FUsable = false;
  TVXDataFormat FFormat = dfBytes;
  std::array<bool, 256> FPlain{};
  bool FAsciiPlain = false;  // bytes below 0x80 are plain unless 0x0A to 0x0D
  bool FAsciiBreaks = false;  // bytes 0x0A to 0x0D read as those characters
};

}  // namespace scandroft
