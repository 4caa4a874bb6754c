#include "foundations/editdata/stream_reader_data.h"

#include <algorithm>

#include "foundations/editdata/big_buffer.h"
#include "foundations/unicode/data_format.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

namespace scandroft {

TVXEditorDataStreamReader::TVXEditorDataStreamReader(TStream& Stream, std::int64_t Start,
                                                     std::int64_t DataSize, TVXDataFormat Fmt,
                                                     bool DetectBOM)
    : Stream_(&Stream), StreamStart_(Start) {
  DataSize = std::max<std::int64_t>(DataSize, 0);
  if (DetectBOM && DataSize > 0) {
    const std::int64_t N = std::min<std::int64_t>(DataSize, 4);
    Stream.SetPosition(Start);
    Stream.ReadBuffer(Window_.data(), static_cast<std::size_t>(N));
    const TVXByteOrderMark Mark = RecogniseByteOrderMark(Window_.data(), DataSize);
    if (Mark.Length) {
      Fmt = Mark.Format;
      StreamStart_ += Mark.Length;
      DataSize -= Mark.Length;
      HasByteOrderMark = true;
    }
  }
  Format = Fmt;
  Size = DataSize;
  SetupDataFormat();
  if (FixedCharWidth > 1) TruncatePartialChar();
}

TVXEditorDataStreamReader::~TVXEditorDataStreamReader() { Clear(); }

void TVXEditorDataStreamReader::Clear() {
  TVXEditorDataBinaryReadOnly::Clear();
  Size = 0;
  Stream_ = nullptr;
  HasByteOrderMark = false;
  WindowStart_ = -1;
  WindowLength_ = 0;
}

// A short read means the stream no longer holds the range (the file shrank
// behind our back): that raises, so no stale window bytes are ever read.
void TVXEditorDataStreamReader::LoadWindow(std::int64_t Start) {
  if (!Stream_) throw EReadError("The stream of the data is gone");
  Start = std::max<std::int64_t>(Start, 0);
  const std::int64_t Length = std::min(kWindowSize, Size - Start);
  WindowStart_ = -1;
  WindowLength_ = 0;
  if (Length <= 0) return;
  Stream_->SetPosition(StreamStart_ + Start);
  Stream_->ReadBuffer(Window_.data(), static_cast<std::size_t>(Length));
  WindowStart_ = Start;
  WindowLength_ = Length;
}

void TVXEditorDataStreamReader::ReadRange(std::int64_t Lo, std::int64_t Hi, std::uint8_t* Into) {
  if (Hi <= Lo) return;
  if (InWindow(Lo, Hi)) {
    std::copy(Window_.begin() + (Lo - WindowStart_), Window_.begin() + (Hi - WindowStart_), Into);
    return;
  }
  if (!Stream_) throw EReadError("The stream of the data is gone");
  Stream_->SetPosition(StreamStart_ + Lo);
  Stream_->ReadBuffer(Into, static_cast<std::size_t>(Hi - Lo));
}

void TVXEditorDataStreamReader::Range(std::int64_t A, std::int64_t B, std::int64_t& Lo,
                                      std::int64_t& Hi) const {
  Lo = std::clamp<std::int64_t>(std::min(A, B), 0, Size);
  Hi = std::clamp<std::int64_t>(std::max(A, B), 0, Size);
}

WideChar TVXEditorDataStreamReader::ReadNext(TVXDataCursor& Cursor) {
  return Decoder().Next([this](std::int64_t P) { return ByteAt(P); }, Cursor.Position, Size);
}

WideChar TVXEditorDataStreamReader::ReadPrevious(TVXDataCursor& Cursor) {
  return Decoder().Previous([this](std::int64_t P) { return ByteAt(P); }, Cursor.Position, Size);
}

void TVXEditorDataStreamReader::Advance(TVXDataCursor& Cursor, std::int32_t Count) {
  AdvanceWith([this](std::int64_t P) { return ByteAt(P); }, Cursor, Count);
}

void TVXEditorDataStreamReader::Retreat(TVXDataCursor& Cursor, std::int32_t Count) {
  RetreatWith([this](std::int64_t P) { return ByteAt(P); }, Cursor, Count);
}

// UTF-8 aligns as in memory, walking back over the continuation bytes:
// stepping forward over them and then back one character would land past
// the position in malformed text.
void TVXEditorDataStreamReader::AlignPosition(TVXDataCursor& Cursor, bool Forward) {
  Cursor.Position = Decoder().Align([this](std::int64_t P) { return ByteAt(P); },
                                    Cursor.Position, Size, Forward);
}

std::unique_ptr<TVXEditorData> TVXEditorDataStreamReader::Copy(TVXDataCursor& Cursor,
                                                               std::int64_t EndPos) {
  TBytes Bytes;
  GetBytes(Cursor, Bytes, EndPos);
  return TVXEditorDataBigBuffer::Create(std::move(Bytes), Format);
}

void TVXEditorDataStreamReader::GetBytesInFormat(TVXDataCursor& Cursor, TVXDataFormat Fmt,
                                                 std::int64_t EndPos, AnsiString& Bytes) {
  if (Fmt != Format && Fmt != dfBytes && Format != dfBytes) {
    TVXEditorData::GetBytesInFormat(Cursor, Fmt, EndPos, Bytes);
    return;
  }
  std::int64_t Lo, Hi;
  Range(Cursor.Position, EndPos, Lo, Hi);
  Bytes.resize(static_cast<std::size_t>(Hi - Lo));
  ReadRange(Lo, Hi, reinterpret_cast<std::uint8_t*>(Bytes.data()));
}

void TVXEditorDataStreamReader::GetBytes(TVXDataCursor& Cursor, TBytes& Bytes,
                                         std::int64_t EndPos) {
  std::int64_t Lo, Hi;
  Range(Cursor.Position, EndPos, Lo, Hi);
  Bytes.resize(static_cast<std::size_t>(Hi - Lo));
  ReadRange(Lo, Hi, Bytes.data());
}

bool TVXEditorDataStreamReader::SameText(const TVXDataCursor& A, const TVXDataCursor& B,
                                         std::int64_t EndA, std::int64_t EndB) {
  const std::int64_t N = EndA - A.Position;
  if (EndB - B.Position < N) return false;
  if (N <= 0) return true;
  TVXDataCursor CA = A, CB = B;
  TBytes BytesA, BytesB;
  GetBytes(CA, BytesA, EndA);
  GetBytes(CB, BytesB, B.Position + N);
  return BytesA == BytesB;
}

void TVXEditorDataStreamReader::SaveToStream(TStream& Dest) {
  if (Size <= 0) return;
  Stream_->SetPosition(StreamStart_);
  Dest.CopyFrom(*Stream_, Size);
}

void TVXEditorDataStreamReader::SaveRangeToStream(TStream& Dest, const TVXDataCursor& Cursor,
                                                  std::int64_t EndPos) {
  std::int64_t Lo, Hi;
  Range(Cursor.Position, EndPos, Lo, Hi);
  if (Hi <= Lo) return;
  if (InWindow(Lo, Hi)) {
    Dest.WriteBuffer(Window_.data() + (Lo - WindowStart_), static_cast<std::size_t>(Hi - Lo));
    return;
  }
  Stream_->SetPosition(StreamStart_ + Lo);
  Dest.CopyFrom(*Stream_, Hi - Lo);
}

std::vector<std::uint8_t> TVXEditorDataStreamReader::CreateClipboardData(bool WithHeader,
                                                                         std::uint8_t Flag1,
                                                                         std::uint8_t Flag2) {
  const std::size_t Head = WithHeader ? 4 : 0;
  const std::size_t Tail = WithHeader ? 0 : static_cast<std::size_t>(std::max(MinBytesPerChar, 0));
  std::vector<std::uint8_t> Block(Head + static_cast<std::size_t>(Size) + Tail, 0);
  if (WithHeader) {
    Block[0] = 3;
    Block[1] = static_cast<std::uint8_t>(Format);
    Block[2] = Flag1;
    Block[3] = Flag2;
  }
  if (Size > 0) {
    Stream_->SetPosition(StreamStart_);
    Stream_->ReadBuffer(Block.data() + Head, static_cast<std::size_t>(Size));
  }
  return Block;
}

TVXByteSpan TVXEditorDataStreamReader::GetByteSpan(std::int64_t Position, std::int64_t Limit) {
  std::int64_t Lo, Hi;
  Range(Position, Limit, Lo, Hi);
  if (Hi <= Lo) return {};
  if (Position < Limit) {
    if (!InWindow(Lo, Lo + 1)) LoadWindow(Lo);
    const std::int64_t End = std::min(Hi, WindowStart_ + WindowLength_);
    return {Window_.data() + (Lo - WindowStart_), Lo, End - Lo};
  }
  if (!InWindow(Hi - 1, Hi)) {
    // Past the window (or none loaded): a window that ends at the cursor;
    // before it: one that ends at the byte needed.
    const bool Past = WindowStart_ < 0 || Hi - 1 >= WindowStart_ + WindowLength_;
    LoadWindow(Past ? Hi - (kWindowSize - 1) : Hi - kWindowSize);
  }
  const std::int64_t Begin = std::max(Lo, WindowStart_);
  return {Window_.data() + (Begin - WindowStart_), Begin, Hi - Begin};
}

void TVXEditorDataStreamReader::TruncatePartialChar() {
  if (FixedCharWidth > 1) Size -= Size % FixedCharWidth;
}

std::unique_ptr<TVXEditorDataBinary> CreateReadOnlyData(TStream& Stream, std::int64_t Size,
                                                        TVXDataFormat Format, std::int64_t Limit) {
  if (Limit < 0) Limit = InMemoryLimit(3);
  const bool DetectBOM = Format != dfBytes;
  if (Size <= Limit)
    return TVXEditorDataBigBuffer::CreateFromStream(Stream, Size, Format, DetectBOM);
  return std::make_unique<TVXEditorDataStreamReader>(Stream, Stream.Position(), Size, Format,
                                                     DetectBOM);
}

}  // namespace scandroft
