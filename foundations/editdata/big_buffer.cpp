#include "foundations/editdata/big_buffer.h"

#include <algorithm>

#include "platform/streams.h"

namespace scandroft {
namespace {

bool IsHexBlank(WideChar C) { return C == '\t' || C == '\n' || C == '\r' || C == ' '; }

int HexValue(WideChar C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

}  // namespace

TVXEditorDataBigBuffer::TVXEditorDataBigBuffer(TBytes&& Bytes, TVXDataFormat Fmt)
    : DataBytes(std::move(Bytes)) {
  UsedLength = static_cast<std::int64_t>(DataBytes.size());
  Size = UsedLength;
  Format = Fmt;
  SetupDataFormat();
}

TVXEditorDataBigBuffer::~TVXEditorDataBigBuffer() { Clear(); }

std::unique_ptr<TVXEditorDataBigBuffer> TVXEditorDataBigBuffer::Create(TBytes&& Bytes,
                                                                       TVXDataFormat Format) {
  return std::unique_ptr<TVXEditorDataBigBuffer>(
      new TVXEditorDataBigBuffer(std::move(Bytes), Format));
}

std::unique_ptr<TVXEditorDataBigBuffer> TVXEditorDataBigBuffer::CreateFromString(
    AnsiStringView Bytes, TVXDataFormat Format) {
  return Create(TBytes(Bytes.begin(), Bytes.end()), Format);
}

std::unique_ptr<TVXEditorDataBigBuffer> TVXEditorDataBigBuffer::CreateFromText(
    WideStringView Text) {
  TBytes Bytes(Text.size() * 2);
  for (std::size_t i = 0; i < Text.size(); ++i) {
    Bytes[2 * i] = static_cast<std::uint8_t>(Text[i] & 0xFF);
    Bytes[2 * i + 1] = static_cast<std::uint8_t>(Text[i] >> 8);
  }
  return Create(std::move(Bytes), dfUTF16LE);
}

std::unique_ptr<TVXEditorDataBigBuffer> TVXEditorDataBigBuffer::CreateFromHex(
    TVXDataCursor& Cursor, TVXEditorData& Source, TVXDataFormat Format) {
  TBytes Bytes;
  Bytes.reserve(65536);  // grows geometrically from there
  const std::int64_t End = Source.Size;
  // The next character that is not white space, or -1 at the end.
  auto NextDigit = [&]() -> int {
    while (Cursor.Position < End) {
      const WideChar C = Source.ReadNext(Cursor);
      if (!IsHexBlank(C)) return HexValue(C) >= 0 ? HexValue(C) : -2;
    }
    return -1;
  };
  bool EndedOnCharacter = false;
  while (Cursor.Position < End) {
    const int High = NextDigit();
    if (High < 0) {
      EndedOnCharacter = High == -2;
      break;
    }
    const int Low = NextDigit();
    if (Low < 0) {
      EndedOnCharacter = Low == -2;
      break;
    }
    Bytes.push_back(static_cast<std::uint8_t>(High * 16 + Low));
  }
  // Leave the cursor on the character that ended the digits.
  if (EndedOnCharacter) Source.Retreat(Cursor, 1);
  Bytes.shrink_to_fit();
  auto Data = Create(std::move(Bytes), Format);
  if (Data->FixedCharWidth > 1) Data->TruncatePartialChar();
  return Data;
}

std::unique_ptr<TVXEditorDataBigBuffer> TVXEditorDataBigBuffer::CreateFromStream(
    TStream& Stream, std::int64_t Size, TVXDataFormat Format, bool DetectBOM) {
  TBytes Bytes(static_cast<std::size_t>(std::max<std::int64_t>(Size, 0)));
  if (!Bytes.empty()) Stream.ReadBuffer(Bytes.data(), Bytes.size());
  TVXByteOrderMark Mark;
  if (DetectBOM && !Bytes.empty())
    Mark = RecogniseByteOrderMark(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  auto Data = Create(std::move(Bytes), Mark.Length ? Mark.Format : Format);
  if (Mark.Length) {
    Data->DataOffset = Mark.Length;
    Data->Size -= Mark.Length;
    Data->HasByteOrderMark = true;
  }
  if (Data->FixedCharWidth > 1) Data->TruncatePartialChar();
  return Data;
}

void TVXEditorDataBigBuffer::Clear() {
  TVXEditorDataBinaryReadOnly::Clear();
  Size = 0;
  UsedLength = 0;
  DataOffset = 0;
  HasByteOrderMark = false;
}

WideChar TVXEditorDataBigBuffer::ReadNext(TVXDataCursor& Cursor) {
  return Decoder().Next([this](std::int64_t P) { return At(P); }, Cursor.Position, Size);
}

WideChar TVXEditorDataBigBuffer::ReadPrevious(TVXDataCursor& Cursor) {
  return Decoder().Previous([this](std::int64_t P) { return At(P); }, Cursor.Position, Size);
}

void TVXEditorDataBigBuffer::Advance(TVXDataCursor& Cursor, std::int32_t Count) {
  AdvanceWith([this](std::int64_t P) { return At(P); }, Cursor, Count);
}

void TVXEditorDataBigBuffer::Retreat(TVXDataCursor& Cursor, std::int32_t Count) {
  RetreatWith([this](std::int64_t P) { return At(P); }, Cursor, Count);
}

void TVXEditorDataBigBuffer::AlignPosition(TVXDataCursor& Cursor, bool Forward) {
  Cursor.Position =
      Decoder().Align([this](std::int64_t P) { return At(P); }, Cursor.Position, Size, Forward);
}

void TVXEditorDataBigBuffer::Range(std::int64_t A, std::int64_t B, std::int64_t& Lo,
                                   std::int64_t& Hi) const {
  Lo = std::clamp<std::int64_t>(std::min(A, B), 0, Size);
  Hi = std::clamp<std::int64_t>(std::max(A, B), 0, Size);
}

std::unique_ptr<TVXEditorData> TVXEditorDataBigBuffer::Copy(TVXDataCursor& Cursor,
                                                            std::int64_t EndPos) {
  TBytes Bytes;
  GetBytes(Cursor, Bytes, EndPos);
  return Create(std::move(Bytes), Format);
}

void TVXEditorDataBigBuffer::GetBytesInFormat(TVXDataCursor& Cursor, TVXDataFormat Fmt,
                                              std::int64_t EndPos, AnsiString& Bytes) {
  if (Fmt != Format && Fmt != dfBytes && Format != dfBytes) {
    TVXEditorData::GetBytesInFormat(Cursor, Fmt, EndPos, Bytes);
    return;
  }
  std::int64_t Lo, Hi;
  Range(Cursor.Position, EndPos, Lo, Hi);
  Bytes.assign(reinterpret_cast<const char*>(DataBytes.data() + DataOffset + Lo), Hi - Lo);
}

void TVXEditorDataBigBuffer::GetBytes(TVXDataCursor& Cursor, TBytes& Bytes, std::int64_t EndPos) {
  std::int64_t Lo, Hi;
  Range(Cursor.Position, EndPos, Lo, Hi);
  Bytes.assign(DataBytes.begin() + DataOffset + Lo, DataBytes.begin() + DataOffset + Hi);
}

bool TVXEditorDataBigBuffer::SameText(const TVXDataCursor& A, const TVXDataCursor& B,
                                      std::int64_t EndA, std::int64_t EndB) {
  const std::int64_t N = EndA - A.Position;
  if (EndB - B.Position < N) return false;
  if (N <= 0) return true;
  if (A.Position < 0 || B.Position < 0 || EndA > Size || B.Position + N > Size) return false;
  return std::equal(DataBytes.begin() + DataOffset + A.Position,
                    DataBytes.begin() + DataOffset + EndA,
                    DataBytes.begin() + DataOffset + B.Position);
}

void TVXEditorDataBigBuffer::SaveToStream(TStream& Stream) {
  if (Size > 0) Stream.WriteBuffer(DataBytes.data() + DataOffset, static_cast<std::size_t>(Size));
}

void TVXEditorDataBigBuffer::SaveRangeToStream(TStream& Stream, const TVXDataCursor& Cursor,
                                               std::int64_t EndPos) {
  std::int64_t Lo, Hi;
  Range(Cursor.Position, EndPos, Lo, Hi);
  if (Hi > Lo) Stream.WriteBuffer(DataBytes.data() + DataOffset + Lo, static_cast<std::size_t>(Hi - Lo));
}

std::vector<std::uint8_t> TVXEditorDataBigBuffer::CreateClipboardData(bool WithHeader,
                                                                      std::uint8_t Flag1,
                                                                      std::uint8_t Flag2) {
  const TByteView Content = Bytes();
  const std::size_t Head = WithHeader ? 4 : 0;
  const std::size_t Tail = WithHeader ? 0 : static_cast<std::size_t>(std::max(MinBytesPerChar, 0));
  std::vector<std::uint8_t> Block(Head + Content.size() + Tail, 0);
  if (WithHeader) {
    Block[0] = 3;
    Block[1] = static_cast<std::uint8_t>(Format);
    Block[2] = Flag1;
    Block[3] = Flag2;
  }
  std::copy(Content.begin(), Content.end(), Block.begin() + Head);
  return Block;
}

TVXByteSpan TVXEditorDataBigBuffer::GetByteSpan(std::int64_t Position, std::int64_t Limit) {
  std::int64_t Lo, Hi;
  Range(Position, Limit, Lo, Hi);
  return {DataBytes.data() + DataOffset + Lo, Lo, Hi - Lo};
}

void TVXEditorDataBigBuffer::TruncatePartialChar() {
  if (FixedCharWidth <= 1) return;
  const std::int64_t R = Size % FixedCharWidth;
  Size -= R;
  UsedLength -= R;
}

}  // namespace scandroft
