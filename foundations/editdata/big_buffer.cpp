/*
 * Keeps read-only content in one contiguous byte array and serves reading, copying, comparing and
 * saving from it. The factories gather their bytes and go through Create, which moves the array
 * into the private constructor. Data position p lies at array index FDataOffset + p, and Size
 * counts only the bytes after a skipped byte order mark. The array can be longer than the content,
 * so code must go by Size and not by the array's length. Character steps hand At to the format's
 * decoder, while most range operations clamp their ends through Range first.
 */
#include "foundations/editdata/big_buffer.h"

#include <algorithm>

#include "platform/streams.h"

namespace scandroft {
namespace {

bool IsHexBlank(WideChar c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Gives -1 for a character that is no hexadecimal digit; both letter cases count, so 'b' and 'B'
// give 11.
int HexValue(WideChar c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

TVXEditorDataBigBuffer::TVXEditorDataBigBuffer(TBytes&& bytes, TVXDataFormat fmt)
    : FDataBytes(std::move(bytes)) {
  // The parameter has been moved from by now, so the length must come from the member.
  FUsedLength = static_cast<std::int64_t>(FDataBytes.size());
  Size = FUsedLength;
  Format = fmt;
  SetupDataFormat();
}

TVXEditorDataBigBuffer::~TVXEditorDataBigBuffer() { Clear(); }

std::unique_ptr<TVXEditorDataBigBuffer> TVXEditorDataBigBuffer::Create(TBytes&& bytes,
                                                                       TVXDataFormat format) {
  return std::unique_ptr<TVXEditorDataBigBuffer>(
      new TVXEditorDataBigBuffer(std::move(bytes), format));
}

std::unique_ptr<TVXEditorDataBigBuffer> TVXEditorDataBigBuffer::CreateFromString(
    AnsiStringView bytes, TVXDataFormat format) {
  return Create(TBytes(bytes.begin(), bytes.end()), format);
}

std::unique_ptr<TVXEditorDataBigBuffer> TVXEditorDataBigBuffer::CreateFromText(
    WideStringView text) {
  TBytes bytes(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The low byte goes first whatever the machine's byte order: 0x20AC is stored as AC 20.
    bytes[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
  }
  return Create(std::move(bytes), dfUTF16LE);
}

std::unique_ptr<TVXEditorDataBigBuffer> TVXEditorDataBigBuffer::CreateFromHex(
    TVXDataCursor& cursor, TVXEditorData& source, TVXDataFormat format) {
  TBytes bytes;
  bytes.reserve(65536);  // grows geometrically from there
  const std::int64_t end = source.Size;
  // The next character that is not white space, or -1 at the end.
  auto nextDigit = [&]() -> int {
    while (cursor.Position < end) {
      const WideChar c = source.ReadNext(cursor);
      // -2 marks a character that was read but is no digit, -1 the end of the source. The caller
      // must tell them apart, because only the first has moved the cursor too far.
      if (!IsHexBlank(c)) return HexValue(c) >= 0 ? HexValue(c) : -2;
    }
    return -1;
  };
  bool endedOnCharacter = false;
  while (cursor.Position < end) {
    const int high = nextDigit();
    if (high < 0) {
      endedOnCharacter = high == -2;
      break;
    }
    // When this digit is missing, the high one already read is dropped: "4A7G" yields the single
    // byte 4A and ends on G.
    const int low = nextDigit();
    if (low < 0) {
      endedOnCharacter = low == -2;
      break;
    }
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  // Leave the cursor on the character that ended the digits.
  if (endedOnCharacter) source.Retreat(cursor, 1);
  bytes.shrink_to_fit();
  auto data = Create(std::move(bytes), format);
  // Create keeps odd trailing bytes, so five decoded bytes in a two-byte format are cut to four
  // here.
  if (data->FixedCharWidth > 1) data->TruncatePartialChar();
  return data;
}

std::unique_ptr<TVXEditorDataBigBuffer> TVXEditorDataBigBuffer::CreateFromStream(
    TStream& stream, std::int64_t size, TVXDataFormat format, bool detectBom) {
  return CreateFromStreamReusing(stream, size, format, detectBom, TBytes());
}

std::unique_ptr<TVXEditorDataBigBuffer> TVXEditorDataBigBuffer::CreateFromStreamReusing(
    TStream& stream, std::int64_t size, TVXDataFormat format, bool detectBom, TBytes&& buffer) {
  // A negative size counts as 0, which leaves the stream untouched and gives empty data.
  const std::size_t count = static_cast<std::size_t>(std::max<std::int64_t>(size, 0));
  TBytes bytes = std::move(buffer);
  if (bytes.size() < count) bytes.resize(count);
  if (count) stream.ReadBuffer(bytes.data(), count);
  TVXByteOrderMark mark;
  // Only the count bytes just read are examined, so leftovers in a reused buffer cannot pass for a
  // mark.
  if (detectBom && count) mark = RecogniseByteOrderMark(bytes.data(), static_cast<std::int64_t>(count));
  auto data = Create(std::move(bytes), mark.Length ? mark.Format : format);
  // The constructor took the whole array as content. A reused buffer of 1000 bytes that received
  // 300 must report 300, or old bytes would show up behind the new ones.
  data->Size = data->FUsedLength = static_cast<std::int64_t>(count);
  if (mark.Length) {
    // The mark stays in the array and is stepped over: with a 3-byte UTF-8 mark in 10 bytes,
    // position 0 is index 3 and Size is 7.
    data->FDataOffset = mark.Length;
    data->Size -= mark.Length;
    data->HasByteOrderMark = true;
  }
  // Must follow the mark's subtraction, since the remainder is taken from Size.
  if (data->FixedCharWidth > 1) data->TruncatePartialChar();
  return data;
}

TBytes TVXEditorDataBigBuffer::TakeBuffer() {
  // Resets the sizes before the array leaves, so no position still refers to it. Clear keeps the
  // array itself, which therefore goes out at its full length.
  Clear();
  return std::move(FDataBytes);
}

void TVXEditorDataBigBuffer::Clear() {
  TVXEditorDataBinaryReadOnly::Clear();
  Size = 0;
  FUsedLength = 0;
  FDataOffset = 0;
  HasByteOrderMark = false;
}

WideChar TVXEditorDataBigBuffer::ReadNext(TVXDataCursor& cursor) {
  return Decoder().Next([this](std::int64_t p) { return At(p); }, cursor.Position, Size);
}

WideChar TVXEditorDataBigBuffer::ReadPrevious(TVXDataCursor& cursor) {
  return Decoder().Previous([this](std::int64_t p) { return At(p); }, cursor.Position, Size);
}

void TVXEditorDataBigBuffer::Advance(TVXDataCursor& cursor, std::int32_t count) {
  AdvanceWith([this](std::int64_t p) { return At(p); }, cursor, count);
}

void TVXEditorDataBigBuffer::Retreat(TVXDataCursor& cursor, std::int32_t count) {
  RetreatWith([this](std::int64_t p) { return At(p); }, cursor, count);
}

void TVXEditorDataBigBuffer::AlignPosition(TVXDataCursor& cursor, bool forward) {
  cursor.Position =
      Decoder().Align([this](std::int64_t p) { return At(p); }, cursor.Position, Size, forward);
}

// Accepts the ends in either order: with Size 8, the positions 10 and 4 give lo 4 and hi 8. Ends
// that both lie outside on the same side give an empty range.
void TVXEditorDataBigBuffer::Range(std::int64_t a, std::int64_t b, std::int64_t& lo,
                                   std::int64_t& hi) const {
  lo = std::clamp<std::int64_t>(std::min(a, b), 0, Size);
  hi = std::clamp<std::int64_t>(std::max(a, b), 0, Size);
}

std::unique_ptr<TVXEditorData> TVXEditorDataBigBuffer::Copy(TVXDataCursor& cursor,
                                                            std::int64_t endPos) {
  TBytes bytes;
  GetBytes(cursor, bytes, endPos);
  // The copy owns its bytes and starts without a byte order mark, since GetBytes counts from
  // behind the skipped one.
  return Create(std::move(bytes), Format);
}

void TVXEditorDataBigBuffer::GetBytesInFormat(TVXDataCursor& cursor, TVXDataFormat fmt,
                                              std::int64_t endPos, AnsiString& bytes) {
  // Stored bytes can be handed out unchanged when the formats agree or either side is dfBytes;
  // other pairs go to the base class.
  if (fmt != Format && fmt != dfBytes && Format != dfBytes) {
    TVXEditorData::GetBytesInFormat(cursor, fmt, endPos, bytes);
    return;
  }
  std::int64_t lo, hi;
  Range(cursor.Position, endPos, lo, hi);
  bytes.assign(reinterpret_cast<const char*>(FDataBytes.data() + FDataOffset + lo), hi - lo);
}

void TVXEditorDataBigBuffer::GetBytes(TVXDataCursor& cursor, TBytes& bytes, std::int64_t endPos) {
  std::int64_t lo, hi;
  Range(cursor.Position, endPos, lo, hi);
  bytes.assign(FDataBytes.begin() + FDataOffset + lo, FDataBytes.begin() + FDataOffset + hi);
}

bool TVXEditorDataBigBuffer::SameText(const TVXDataCursor& a, const TVXDataCursor& b,
                                      std::int64_t endA, std::int64_t endB) {
  // A's length decides how much is compared: A at 4..8 against B at 10..20 compares four bytes and
  // ignores the rest of B.
  const std::int64_t n = endA - a.Position;
  if (endB - b.Position < n) return false;
  if (n <= 0) return true;
  // Ranges reaching outside the content count as different instead of being clamped, which keeps
  // std::equal inside the stored content.
  if (a.Position < 0 || b.Position < 0 || endA > Size || b.Position + n > Size) return false;
  return std::equal(FDataBytes.begin() + FDataOffset + a.Position,
                    FDataBytes.begin() + FDataOffset + endA,
                    FDataBytes.begin() + FDataOffset + b.Position);
}

void TVXEditorDataBigBuffer::SaveToStream(TStream& stream) {
  if (Size > 0) stream.WriteBuffer(FDataBytes.data() + FDataOffset, static_cast<std::size_t>(Size));
}

void TVXEditorDataBigBuffer::SaveRangeToStream(TStream& stream, const TVXDataCursor& cursor,
                                               std::int64_t endPos) {
  std::int64_t lo, hi;
  Range(cursor.Position, endPos, lo, hi);
  if (hi > lo) stream.WriteBuffer(FDataBytes.data() + FDataOffset + lo, static_cast<std::size_t>(hi - lo));
}

std::vector<std::uint8_t> TVXEditorDataBigBuffer::CreateClipboardData(bool withHeader,
                                                                      std::uint8_t flag1,
                                                                      std::uint8_t flag2) {
  const TByteView content = Bytes();
  const std::size_t head = withHeader ? 4 : 0;
  // Without the header, zero bytes as wide as the smallest character follow the content. The
  // maximum stops a negative width from turning into a huge unsigned length.
  const std::size_t tail = withHeader ? 0 : static_cast<std::size_t>(std::max(MinBytesPerChar, 0));
  // The zero fill already supplies the tail, so only header and content are written below.
  std::vector<std::uint8_t> block(head + content.size() + tail, 0);
  if (withHeader) {
    block[0] = 3;
    block[1] = static_cast<std::uint8_t>(Format);
    block[2] = flag1;
    block[3] = flag2;
  }
  std::copy(content.begin(), content.end(), block.begin() + head);
  return block;
}

// The whole clamped range comes back as one run, starting at its low end even when limit lies
// below position. The pointer leads into the array itself and holds only while this data keeps
// that array.
TVXByteSpan TVXEditorDataBigBuffer::GetByteSpan(std::int64_t position, std::int64_t limit) {
  std::int64_t lo, hi;
  Range(position, limit, lo, hi);
  return {FDataBytes.data() + FDataOffset + lo, lo, hi - lo};
}

void TVXEditorDataBigBuffer::TruncatePartialChar() {
  if (FixedCharWidth <= 1) return;
  // Size 7 with width 2 leaves 1, so Size becomes 6. The byte stays in the array, but a later
  // format change does not bring it back.
  const std::int64_t r = Size % FixedCharWidth;
  Size -= r;
  FUsedLength -= r;
}

}  // namespace scandroft
