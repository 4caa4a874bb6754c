// Read-only editor data whose whole content lies in one byte array: bytes
// already in memory (clipboard, drag and drop), files read whole, the
// hexadecimal data elements of stored files, and copies taken from other
// read-only data.
#pragma once

#include <cstdint>
#include <memory>

#include "foundations/editdata/binary_data.h"

namespace scandroft {

class TStream;

class TVXEditorDataBigBuffer : public TVXEditorDataBinaryReadOnly {
 public:
  // Data over Bytes itself, taken over without a copy.
  static std::unique_ptr<TVXEditorDataBigBuffer> Create(TBytes&& bytes, TVXDataFormat format);
  // Data over a copy of an 8-bit string's bytes.
  static std::unique_ptr<TVXEditorDataBigBuffer> CreateFromString(AnsiStringView bytes,
                                                                  TVXDataFormat format);
  // Data over the code units of Text in dfUTF16LE.
  static std::unique_ptr<TVXEditorDataBigBuffer> CreateFromText(WideStringView text);
  // Data decoded from the hexadecimal digits that Source holds at Cursor;
  // white space (TAB, LF, CR, space) may stand anywhere between the digits,
  // and a lone last digit is dropped. The first other character ends the
  // digits and Cursor is left on it.
  static std::unique_ptr<TVXEditorDataBigBuffer> CreateFromHex(TVXDataCursor& cursor,
                                                               TVXEditorData& source,
                                                               TVXDataFormat format);
  // Data over Size bytes read from the stream's position. With DetectBOM a
  // byte order mark at their start chooses the format and is skipped. A
  // stream that cannot deliver Size bytes raises EReadError.
  static std::unique_ptr<TVXEditorDataBigBuffer> CreateFromStream(TStream& stream,
                                                                  std::int64_t size,
                                                                  TVXDataFormat format,
                                                                  bool detectBom);

  // The same, reading into buffer, which the data takes over: it only
  // grows, so a buffer given back by TakeBuffer reads the next stream
  // without new memory. The data is the first size bytes.
  static std::unique_ptr<TVXEditorDataBigBuffer> CreateFromStreamReusing(TStream& stream,
                                                                         std::int64_t size,
                                                                         TVXDataFormat format,
                                                                         bool detectBom,
                                                                         TBytes&& buffer);
  // Gives the byte array up for reuse; the data is empty afterwards.
  TBytes TakeBuffer();
  ~TVXEditorDataBigBuffer() override;

  void Clear() override;
  void LocateCursor(TVXDataCursor&) override {}
  void ResyncCursor(TVXDataCursor&) override {}
  WideChar ReadNext(TVXDataCursor& cursor) override;
  WideChar ReadPrevious(TVXDataCursor& cursor) override;
  void Advance(TVXDataCursor& cursor, std::int32_t count) override;
  void Retreat(TVXDataCursor& cursor, std::int32_t count) override;
  void AlignPosition(TVXDataCursor& cursor, bool forward) override;
  std::unique_ptr<TVXEditorData> Copy(TVXDataCursor& cursor, std::int64_t endPos) override;
  void GetBytesInFormat(TVXDataCursor& cursor, TVXDataFormat format, std::int64_t endPos,
                        AnsiString& bytes) override;
  void GetBytes(TVXDataCursor& cursor, TBytes& bytes, std::int64_t endPos) override;
  // Byte for byte: False when B's range is shorter than A's.
  bool SameText(const TVXDataCursor& a, const TVXDataCursor& b, std::int64_t endA,
                std::int64_t endB) override;
  void SaveToStream(TStream& stream) override;
  void SaveRangeToStream(TStream& stream, const TVXDataCursor& cursor,
                         std::int64_t endPos) override;
  std::vector<std::uint8_t> CreateClipboardData(bool withHeader, std::uint8_t flag1,
                                                std::uint8_t flag2) override;
  TVXByteSpan GetByteSpan(std::int64_t position, std::int64_t limit) override;
  void TruncatePartialChar() override;

  // The stored bytes (a skipped byte order mark excluded).
  TByteView Bytes() const {
    return TByteView(FDataBytes.data() + FDataOffset, static_cast<std::size_t>(Size));
  }
  // Index in DataBytes of data position 0: the length of a skipped mark.
  std::int64_t Offset() const { return FDataOffset; }

 private:
  TVXEditorDataBigBuffer(TBytes&& bytes, TVXDataFormat format);

  std::uint8_t At(std::int64_t p) const { return FDataBytes[FDataOffset + p]; }
  // The range between two positions, clamped to 0 .. Size, low end first.
  void Range(std::int64_t a, std::int64_t b, std::int64_t& lo, std::int64_t& hi) const;

  TBytes FDataBytes;
  std::int64_t FDataOffset = 0;
  std::int64_t FUsedLength = 0;
};

}  // namespace scandroft
