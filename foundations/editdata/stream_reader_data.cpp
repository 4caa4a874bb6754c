/*
 * Reads a stream through one movable window. The constructor settles where the data starts and how
 * long it is; from then on positions count from the byte after any byte order mark, and
 * FStreamStart is added just before a seek. Character steps fetch bytes through ByteAt, which
 * moves the window, while range reads that don't fit the window go to the stream and leave it as
 * it was. Clear sets Size to 0, so the save and range methods return before they touch the null
 * stream.
 */
#include "foundations/editdata/stream_reader_data.h"

#include <algorithm>

#include "foundations/editdata/big_buffer.h"
#include "foundations/unicode/data_format.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

namespace scandroft {

TVXEditorDataStreamReader::TVXEditorDataStreamReader(TStream& stream, std::int64_t start,
                                                     std::int64_t dataSize, TVXDataFormat fmt,
                                                     bool detectBom)
    : FStream(&stream), FStreamStart(start) {
  dataSize = std::max<std::int64_t>(dataSize, 0);
  if (detectBom && dataSize > 0) {
    const std::int64_t n = std::min<std::int64_t>(dataSize, 4);
    stream.SetPosition(start);
    // FWindow is only scratch space here: FWindowStart is still -1, so these bytes don't count as
    // loaded and are read again when needed.
    stream.ReadBuffer(FWindow.data(), static_cast<std::size_t>(n));
    const TVXByteOrderMark mark = RecogniseByteOrderMark(FWindow.data(), dataSize);
    if (mark.Length) {
      fmt = mark.Format;
      // Start and size move together to make the byte after the mark position 0: with a 2-byte
      // mark, 7 bytes at offset 0 become 5 at offset 2.
      FStreamStart += mark.Length;
      dataSize -= mark.Length;
      HasByteOrderMark = true;
    }
  }
  Format = fmt;
  Size = dataSize;
  SetupDataFormat();
  // Comes after the mark is taken off, as the remainder counts from the first real character: at
  // width 2 those 5 bytes become 4.
  if (FixedCharWidth > 1) TruncatePartialChar();
}

TVXEditorDataStreamReader::~TVXEditorDataStreamReader() { Clear(); }

void TVXEditorDataStreamReader::Clear() {
  TVXEditorDataBinaryReadOnly::Clear();
  Size = 0;
  FStream = nullptr;
  HasByteOrderMark = false;
  FWindowStart = -1;
  FWindowLength = 0;
}

// A short read means the stream no longer holds the range (the file shrank
// behind our back): that raises, so no stale window bytes are ever read.
void TVXEditorDataStreamReader::LoadWindow(std::int64_t start) {
  if (!FStream) throw EReadError("The stream of the data is gone");
  start = std::max<std::int64_t>(start, 0);
  // The last window is shorter: with Size 300000 and start 262144 it holds 37856 bytes.
  const std::int64_t length = std::min(kWindowSize, Size - start);
  // Marked empty before the read and valid only after it, so a read that raises can't leave old
  // bounds over partly overwritten bytes.
  FWindowStart = -1;
  FWindowLength = 0;
  if (length <= 0) return;
  FStream->SetPosition(FStreamStart + start);
  FStream->ReadBuffer(FWindow.data(), static_cast<std::size_t>(length));
  FWindowStart = start;
  FWindowLength = length;
}

void TVXEditorDataStreamReader::ReadRange(std::int64_t lo, std::int64_t hi, std::uint8_t* into) {
  if (hi <= lo) return;
  if (InWindow(lo, hi)) {
    std::copy(FWindow.begin() + (lo - FWindowStart), FWindow.begin() + (hi - FWindowStart), into);
    return;
  }
  if (!FStream) throw EReadError("The stream of the data is gone");
  FStream->SetPosition(FStreamStart + lo);
  FStream->ReadBuffer(into, static_cast<std::size_t>(hi - lo));
}

// Takes the ends in either order and cuts both to the data: 10 and 4 with Size 8 give lo = 4, hi =
// 8.
void TVXEditorDataStreamReader::Range(std::int64_t a, std::int64_t b, std::int64_t& lo,
                                      std::int64_t& hi) const {
  lo = std::clamp<std::int64_t>(std::min(a, b), 0, Size);
  hi = std::clamp<std::int64_t>(std::max(a, b), 0, Size);
}

// A character may straddle the window's end: ByteAt then reloads from the first byte outside, and
// the decoder needn't know of windows.
WideChar TVXEditorDataStreamReader::ReadNext(TVXDataCursor& cursor) {
  return Decoder().Next([this](std::int64_t p) { return ByteAt(p); }, cursor.Position, Size);
}

WideChar TVXEditorDataStreamReader::ReadPrevious(TVXDataCursor& cursor) {
  return Decoder().Previous([this](std::int64_t p) { return ByteAt(p); }, cursor.Position, Size);
}

void TVXEditorDataStreamReader::Advance(TVXDataCursor& cursor, std::int32_t count) {
  AdvanceWith([this](std::int64_t p) { return ByteAt(p); }, cursor, count);
}

void TVXEditorDataStreamReader::Retreat(TVXDataCursor& cursor, std::int32_t count) {
  RetreatWith([this](std::int64_t p) { return ByteAt(p); }, cursor, count);
}

// UTF-8 aligns as in memory, walking back over the continuation bytes:
// stepping forward over them and then back one character would land past
// the position in malformed text.
void TVXEditorDataStreamReader::AlignPosition(TVXDataCursor& cursor, bool forward) {
  cursor.Position = Decoder().Align([this](std::int64_t p) { return ByteAt(p); },
                                    cursor.Position, Size, forward);
}

std::unique_ptr<TVXEditorData> TVXEditorDataStreamReader::Copy(TVXDataCursor& cursor,
                                                               std::int64_t endPos) {
  TBytes bytes;
  GetBytes(cursor, bytes, endPos);
  return TVXEditorDataBigBuffer::Create(std::move(bytes), Format);
}

void TVXEditorDataStreamReader::GetBytesInFormat(TVXDataCursor& cursor, TVXDataFormat fmt,
                                                 std::int64_t endPos, AnsiString& bytes) {
  // The base class converts only between two different formats that are both not dfBytes;
  // otherwise the raw bytes are the answer.
  if (fmt != Format && fmt != dfBytes && Format != dfBytes) {
    TVXEditorData::GetBytesInFormat(cursor, fmt, endPos, bytes);
    return;
  }
  std::int64_t lo, hi;
  Range(cursor.Position, endPos, lo, hi);
  bytes.resize(static_cast<std::size_t>(hi - lo));
  ReadRange(lo, hi, reinterpret_cast<std::uint8_t*>(bytes.data()));
}

void TVXEditorDataStreamReader::GetBytes(TVXDataCursor& cursor, TBytes& bytes,
                                         std::int64_t endPos) {
  std::int64_t lo, hi;
  Range(cursor.Position, endPos, lo, hi);
  bytes.resize(static_cast<std::size_t>(hi - lo));
  ReadRange(lo, hi, bytes.data());
}

bool TVXEditorDataStreamReader::SameText(const TVXDataCursor& a, const TVXDataCursor& b,
                                         std::int64_t endA, std::int64_t endB) {
  const std::int64_t n = endA - a.Position;
  // The second range may be longer; only its first n bytes are compared.
  if (endB - b.Position < n) return false;
  if (n <= 0) return true;
  TVXDataCursor ca = a, cb = b;
  TBytes bytesA, bytesB;
  GetBytes(ca, bytesA, endA);
  GetBytes(cb, bytesB, b.Position + n);
  return bytesA == bytesB;
}

void TVXEditorDataStreamReader::SaveToStream(TStream& dest) {
  if (Size <= 0) return;
  FStream->SetPosition(FStreamStart);
  dest.CopyFrom(*FStream, Size);
}

void TVXEditorDataStreamReader::SaveRangeToStream(TStream& dest, const TVXDataCursor& cursor,
                                                  std::int64_t endPos) {
  std::int64_t lo, hi;
  Range(cursor.Position, endPos, lo, hi);
  if (hi <= lo) return;
  if (InWindow(lo, hi)) {
    dest.WriteBuffer(FWindow.data() + (lo - FWindowStart), static_cast<std::size_t>(hi - lo));
    return;
  }
  FStream->SetPosition(FStreamStart + lo);
  dest.CopyFrom(*FStream, hi - lo);
}

std::vector<std::uint8_t> TVXEditorDataStreamReader::CreateClipboardData(bool withHeader,
                                                                         std::uint8_t flag1,
                                                                         std::uint8_t flag2) {
  const std::size_t head = withHeader ? 4 : 0;
  // Header and terminator exclude each other: 10 bytes of data make a block of 14 with the header,
  // or 12 without it when MinBytesPerChar is 2. The block starts zeroed, so the terminator needs
  // no write.
  const std::size_t tail = withHeader ? 0 : static_cast<std::size_t>(std::max(MinBytesPerChar, 0));
  std::vector<std::uint8_t> block(head + static_cast<std::size_t>(Size) + tail, 0);
  if (withHeader) {
    block[0] = 3;
    block[1] = static_cast<std::uint8_t>(Format);
    block[2] = flag1;
    block[3] = flag2;
  }
  if (Size > 0) {
    FStream->SetPosition(FStreamStart);
    FStream->ReadBuffer(block.data() + head, static_cast<std::size_t>(Size));
  }
  return block;
}

// The span may be shorter than the range, as it stops at the window's edge: it begins at lo going
// forward and ends at hi going back. It points into FWindow, so the next reload overwrites its
// bytes.
TVXByteSpan TVXEditorDataStreamReader::GetByteSpan(std::int64_t position, std::int64_t limit) {
  std::int64_t lo, hi;
  Range(position, limit, lo, hi);
  if (hi <= lo) return {};
  if (position < limit) {
    if (!InWindow(lo, lo + 1)) LoadWindow(lo);
    const std::int64_t end = std::min(hi, FWindowStart + FWindowLength);
    return {FWindow.data() + (lo - FWindowStart), lo, end - lo};
  }
  if (!InWindow(hi - 1, hi)) {
    // Past the window (or none loaded): a window that ends at the cursor;
    // before it: one that ends at the byte needed.
    const bool past = FWindowStart < 0 || hi - 1 >= FWindowStart + FWindowLength;
    // With nothing loaded and hi = 600000 the start is 337857, which takes in byte 600000 at the
    // cursor as well; coming from a later window it is 337856, and byte 599999 is the last.
    // LoadWindow raises a negative start to 0.
    LoadWindow(past ? hi - (kWindowSize - 1) : hi - kWindowSize);
  }
  const std::int64_t begin = std::max(lo, FWindowStart);
  return {FWindow.data() + (begin - FWindowStart), begin, hi - begin};
}

void TVXEditorDataStreamReader::TruncatePartialChar() {
  if (FixedCharWidth > 1) Size -= Size % FixedCharWidth;
}

std::unique_ptr<TVXEditorDataBinary> CreateReadOnlyData(TStream& stream, std::int64_t size,
                                                        TVXDataFormat format, std::int64_t limit) {
  if (limit < 0) limit = InMemoryLimit(3);
  const bool detectBom = format != dfBytes;
  // The size compared still includes a byte order mark. A limit of 0 sends everything but empty
  // data to the reader.
  if (size <= limit)
    return TVXEditorDataBigBuffer::CreateFromStream(stream, size, format, detectBom);
  return std::make_unique<TVXEditorDataStreamReader>(stream, stream.Position(), size, format,
                                                     detectBom);
}

}  // namespace scandroft
