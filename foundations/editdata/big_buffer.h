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
  static std::unique_ptr<TVXEditorDataBigBuffer> Create(TBytes&& Bytes, TVXDataFormat Format);
  // Data over a copy of an 8-bit string's bytes.
  static std::unique_ptr<TVXEditorDataBigBuffer> CreateFromString(AnsiStringView Bytes,
                                                                  TVXDataFormat Format);
  // Data over the code units of Text in dfUTF16LE.
  static std::unique_ptr<TVXEditorDataBigBuffer> CreateFromText(WideStringView Text);
  // Data decoded from the hexadecimal digits that Source holds at Cursor;
  // white space (TAB, LF, CR, space) may stand anywhere between the digits,
  // and a lone last digit is dropped. The first other character ends the
  // digits and Cursor is left on it.
  static std::unique_ptr<TVXEditorDataBigBuffer> CreateFromHex(TVXDataCursor& Cursor,
                                                               TVXEditorData& Source,
                                                               TVXDataFormat Format);
  // Data over Size bytes read from the stream's position. With DetectBOM a
  // byte order mark at their start chooses the format and is skipped. A
  // stream that cannot deliver Size bytes raises EReadError.
  static std::unique_ptr<TVXEditorDataBigBuffer> CreateFromStream(TStream& Stream,
                                                                  std::int64_t Size,
                                                                  TVXDataFormat Format,
                                                                  bool DetectBOM);

  ~TVXEditorDataBigBuffer() override;

  void Clear() override;
  void LocateCursor(TVXDataCursor&) override {}
  void ResyncCursor(TVXDataCursor&) override {}
  WideChar ReadNext(TVXDataCursor& Cursor) override;
  WideChar ReadPrevious(TVXDataCursor& Cursor) override;
  void Advance(TVXDataCursor& Cursor, std::int32_t Count) override;
  void Retreat(TVXDataCursor& Cursor, std::int32_t Count) override;
  void AlignPosition(TVXDataCursor& Cursor, bool Forward) override;
  std::unique_ptr<TVXEditorData> Copy(TVXDataCursor& Cursor, std::int64_t EndPos) override;
  void GetBytesInFormat(TVXDataCursor& Cursor, TVXDataFormat Format, std::int64_t EndPos,
                        AnsiString& Bytes) override;
  void GetBytes(TVXDataCursor& Cursor, TBytes& Bytes, std::int64_t EndPos) override;
  // Byte for byte: False when B's range is shorter than A's.
  bool SameText(const TVXDataCursor& A, const TVXDataCursor& B, std::int64_t EndA,
                std::int64_t EndB) override;
  void SaveToStream(TStream& Stream) override;
  void SaveRangeToStream(TStream& Stream, const TVXDataCursor& Cursor,
                         std::int64_t EndPos) override;
  std::vector<std::uint8_t> CreateClipboardData(bool WithHeader, std::uint8_t Flag1,
                                                std::uint8_t Flag2) override;
  TVXByteSpan GetByteSpan(std::int64_t Position, std::int64_t Limit) override;
  void TruncatePartialChar() override;

  // The stored bytes (a skipped byte order mark excluded).
  TByteView Bytes() const {
    return TByteView(DataBytes.data() + DataOffset, static_cast<std::size_t>(Size));
  }
  // Index in DataBytes of data position 0: the length of a skipped mark.
  std::int64_t Offset() const { return DataOffset; }

 private:
  TVXEditorDataBigBuffer(TBytes&& Bytes, TVXDataFormat Format);

  std::uint8_t At(std::int64_t P) const { return DataBytes[DataOffset + P]; }
  // The range between two positions, clamped to 0 .. Size, low end first.
  void Range(std::int64_t A, std::int64_t B, std::int64_t& Lo, std::int64_t& Hi) const;

  TBytes DataBytes;
  std::int64_t DataOffset = 0;
  std::int64_t UsedLength = 0;
};

}  // namespace scandroft
