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
  TVXEditorDataStreamReader(TStream& Stream, std::int64_t Start, std::int64_t Size,
                            TVXDataFormat Format, bool DetectBOM);
  ~TVXEditorDataStreamReader() override;

  // Forgets the stream (it is not freed).
  void Clear() override;
  void LocateCursor(TVXDataCursor&) override {}
  void ResyncCursor(TVXDataCursor&) override {}
  WideChar ReadNext(TVXDataCursor& Cursor) override;
  WideChar ReadPrevious(TVXDataCursor& Cursor) override;
  void Advance(TVXDataCursor& Cursor, std::int32_t Count) override;
  void Retreat(TVXDataCursor& Cursor, std::int32_t Count) override;
  void AlignPosition(TVXDataCursor& Cursor, bool Forward) override;
  // A big buffer holding a copy of the range.
  std::unique_ptr<TVXEditorData> Copy(TVXDataCursor& Cursor, std::int64_t EndPos) override;
  void GetBytesInFormat(TVXDataCursor& Cursor, TVXDataFormat Format, std::int64_t EndPos,
                        AnsiString& Bytes) override;
  // From the window when the range lies inside it, else straight from the
  // stream without disturbing the window.
  void GetBytes(TVXDataCursor& Cursor, TBytes& Bytes, std::int64_t EndPos) override;
  bool SameText(const TVXDataCursor& A, const TVXDataCursor& B, std::int64_t EndA,
                std::int64_t EndB) override;
  void SaveToStream(TStream& Dest) override;
  void SaveRangeToStream(TStream& Dest, const TVXDataCursor& Cursor,
                         std::int64_t EndPos) override;
  std::vector<std::uint8_t> CreateClipboardData(bool WithHeader, std::uint8_t Flag1,
                                                std::uint8_t Flag2) override;
  // A run of the window (reloaded first when the byte next to Position in
  // the direction of Limit lies outside it).
  TVXByteSpan GetByteSpan(std::int64_t Position, std::int64_t Limit) override;
  void TruncatePartialChar() override;

  // Stream offset of data position 0.
  std::int64_t StreamStart() const { return StreamStart_; }
  // Data position of the window's first byte (-1 while nothing is loaded)
  // and its number of valid bytes.
  std::int64_t WindowStart() const { return WindowStart_; }
  std::int64_t WindowLength() const { return WindowLength_; }

 private:
  // The byte at data position P, reloading the window around it first when
  // it lies outside: starting at P when P lies at or past the window's
  // start, else ending at P.
  std::uint8_t ByteAt(std::int64_t P) {
    if (P >= WindowStart_ && P < WindowStart_ + WindowLength_) return Window_[P - WindowStart_];
    if (P < 0 || P >= Size) return 0;
    LoadWindow(P >= WindowStart_ ? P : P - (kWindowSize - 1));
    return Window_[P - WindowStart_];
  }
  void LoadWindow(std::int64_t Start);
  bool InWindow(std::int64_t Lo, std::int64_t Hi) const {
    return WindowStart_ >= 0 && Lo >= WindowStart_ && Hi <= WindowStart_ + WindowLength_;
  }
  void ReadRange(std::int64_t Lo, std::int64_t Hi, std::uint8_t* Into);
  void Range(std::int64_t A, std::int64_t B, std::int64_t& Lo, std::int64_t& Hi) const;

  TStream* Stream_;
  std::int64_t StreamStart_;
  std::int64_t WindowStart_ = -1;
  std::int64_t WindowLength_ = 0;
  std::array<std::uint8_t, kWindowSize> Window_;
};

// Read-only data over the Size bytes of Stream from its position, as the
// action engine reads a file: held whole in a big buffer up to Limit bytes
// (by default InMemoryLimit(3)), through a stream reader above it. A byte
// order mark is looked for unless Format is dfBytes. The stream must outlive
// a stream reader.
std::unique_ptr<TVXEditorDataBinary> CreateReadOnlyData(TStream& Stream, std::int64_t Size,
                                                        TVXDataFormat Format,
                                                        std::int64_t Limit = -1);

}  // namespace scandroft
