// Read-only editor data over a range of a stream that is never loaded whole:
// at most 262,144 bytes of it sit in a window inside the object, reloaded
// whenever a byte outside it is needed. Files of any size can be read and
// searched with the memory of one window.
//
// The stream is not owned: its creator keeps it open while the data lives
// and frees it afterwards. Every fetch may move the stream's position, so
// one object (and its stream) is used by one thread at a time; only Abort()
// may come from another thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "foundations/editdata/binary_data.h"

namespace scandroft {

class TStream;

class TVXEditorDataStreamReader : public TVXEditorDataBinaryReadOnly {
 public:
  static constexpr std::int64_t kWindowSize = 262144;

  // Data over the Size bytes of Stream from offset Start. With DetectBOM a
  // byte order mark at Start chooses the format and is skipped; without it
  // the stream is not touched here.
  TVXEditorDataStreamReader(TStream& stream, std::int64_t start, std::int64_t size,
                            TVXDataFormat format, bool detectBom);
  ~TVXEditorDataStreamReader() override;

  // Forgets the stream (it is not freed).
  void Clear() override;
  void LocateCursor(TVXDataCursor&) override {}
  void ResyncCursor(TVXDataCursor&) override {}
  WideChar ReadNext(TVXDataCursor& cursor) override;
  WideChar ReadPrevious(TVXDataCursor& cursor) override;
  void Advance(TVXDataCursor& cursor, std::int32_t count) override;
  void Retreat(TVXDataCursor& cursor, std::int32_t count) override;
  void AlignPosition(TVXDataCursor& cursor, bool forward) override;
  // A big buffer holding a copy of the range.
  std::unique_ptr<TVXEditorData> Copy(TVXDataCursor& cursor, std::int64_t endPos) override;
  void GetBytesInFormat(TVXDataCursor& cursor, TVXDataFormat format, std::int64_t endPos,
                        AnsiString& bytes) override;
  // From the window when the range lies inside it, else straight from the
  // stream without disturbing the window.
  void GetBytes(TVXDataCursor& cursor, TBytes& bytes, std::int64_t endPos) override;
  bool SameText(const TVXDataCursor& a, const TVXDataCursor& b, std::int64_t endA,
                std::int64_t endB) override;
  void SaveToStream(TStream& dest) override;
  void SaveRangeToStream(TStream& dest, const TVXDataCursor& cursor,
                         std::int64_t endPos) override;
  std::vector<std::uint8_t> CreateClipboardData(bool withHeader, std::uint8_t flag1,
                                                std::uint8_t flag2) override;
  // A run of the window (reloaded first when the byte next to Position in
  // the direction of Limit lies outside it).
  TVXByteSpan GetByteSpan(std::int64_t position, std::int64_t limit) override;
  void TruncatePartialChar() override;

  // Stream offset of data position 0.
  std::int64_t StreamStart() const { return FStreamStart; }
  // Data position of the window's first byte (-1 while nothing is loaded)
  // and its number of valid bytes.
  std::int64_t WindowStart() const { return FWindowStart; }
  std::int64_t WindowLength() const { return FWindowLength; }

 private:
  // The byte at data position P, reloading the window around it first when
  // it lies outside: starting at P when P lies at or past the window's
  // start, else ending at P.
  std::uint8_t ByteAt(std::int64_t p) {
    if (p >= FWindowStart && p < FWindowStart + FWindowLength) return FWindow[p - FWindowStart];
    if (p < 0 || p >= Size) return 0;
    LoadWindow(p >= FWindowStart ? p : p - (kWindowSize - 1));
    return FWindow[p - FWindowStart];
  }
  void LoadWindow(std::int64_t start);
  bool InWindow(std::int64_t lo, std::int64_t hi) const {
    return FWindowStart >= 0 && lo >= FWindowStart && hi <= FWindowStart + FWindowLength;
  }
  void ReadRange(std::int64_t lo, std::int64_t hi, std::uint8_t* into);
  void Range(std::int64_t a, std::int64_t b, std::int64_t& lo, std::int64_t& hi) const;

  TStream* FStream;
  std::int64_t FStreamStart;
  std::int64_t FWindowStart = -1;
  std::int64_t FWindowLength = 0;
  std::array<std::uint8_t, kWindowSize> FWindow;
};

// Read-only data over the Size bytes of Stream from its position, as the
// action engine reads a file: held whole in a big buffer up to Limit bytes
// (by default InMemoryLimit(3)), through a stream reader above it. A byte
// order mark is looked for unless Format is dfBytes. The stream must outlive
// a stream reader.
std::unique_ptr<TVXEditorDataBinary> CreateReadOnlyData(TStream& stream, std::int64_t size,
                                                        TVXDataFormat format,
                                                        std::int64_t limit = -1);

}  // namespace scandroft
