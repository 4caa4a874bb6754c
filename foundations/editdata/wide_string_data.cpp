/*
 * Keeps editor data as UTF-16 code units in FText and converts between byte positions and unit
 * indexes by halving and doubling; Size is kept at twice the length of FText. Insertions of every
 * kind end in InsertString and removals in Remove. Both open an update guard at the lowest
 * position touched, change FText, set the guard's Delta in bytes and then notify, or set Modified
 * themselves when no notification is sent. Character reads past either end give 0 instead of
 * failing.
 */
#include "foundations/editdata/wide_string_data.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "platform/streams.h"

namespace scandroft {

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Splits each unit by value instead of copying memory, so the low byte comes first on every host:
// 0x20AC is appended as AC, 20.
void AppendLE(TBytes& out, WideStringView s) {
  const std::size_t at = out.size();
  out.resize(at + 2 * s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    out[at + 2 * i] = static_cast<std::uint8_t>(s[i] & 0xFF);
    out[at + 2 * i + 1] = static_cast<std::uint8_t>(s[i] >> 8);
  }
}

}  // namespace

TVXEditorDataWideString::TVXEditorDataWideString(WideStringView text) : FText(text) {
  Format = dfUTF16LE;
  Size = 2 * static_cast<std::int64_t>(FText.size());
  SetupDataFormat();
}

TVXEditorDataWideString::~TVXEditorDataWideString() { Clear(); }

void TVXEditorDataWideString::SetText(WideStringView text) {
  if (text == WideStringView(FText)) return;
  NotifyResetting();
  // Only the base part is cleared: FText stays readable until assign, which matters when text is a
  // view of part of it.
  TVXEditorData::Clear();
  FText.assign(text);
  Size = 2 * static_cast<std::int64_t>(FText.size());
  Modified = false;
  NotifyReset();
}

void TVXEditorDataWideString::Clear() {
  TVXEditorData::Clear();
  FText.clear();
  Size = 0;
}

void TVXEditorDataWideString::LocateCursor(TVXDataCursor&) {}
void TVXEditorDataWideString::ResyncCursor(TVXDataCursor&) {}

// Moves on by 2 even at the end, where it returns 0: with Size 6, a read at 6 leaves the cursor at
// 8. A negative index becomes a huge unsigned one and fails the same bound test.
WideChar TVXEditorDataWideString::ReadNext(TVXDataCursor& cursor) {
  const std::size_t i = static_cast<std::size_t>(cursor.Position / 2);
  cursor.Position += 2;
  return i < FText.size() ? FText[i] : WideChar(0);
}

void TVXEditorDataWideString::Advance(TVXDataCursor& cursor, std::int32_t count) {
  // Unlike ReadNext this stops at Size, and it brings back a cursor that ReadNext left beyond it.
  // Code units are counted, so a surrogate pair takes two.
  cursor.Position = std::min(Size, cursor.Position + 2 * static_cast<std::int64_t>(count));
}

WideChar TVXEditorDataWideString::ReadPrevious(TVXDataCursor& cursor) {
  cursor.Position -= 2;
  const std::int64_t i = cursor.Position / 2;
  return i >= 0 && i < static_cast<std::int64_t>(FText.size()) ? FText[i] : WideChar(0);
}

void TVXEditorDataWideString::Retreat(TVXDataCursor& cursor, std::int32_t count) {
  cursor.Position = std::max<std::int64_t>(0, cursor.Position - 2 * static_cast<std::int64_t>(count));
}

// Only odd positions inside the text move: with Size 10, 5 becomes 6 or 4. A position between the
// halves of a surrogate pair is even and stays.
void TVXEditorDataWideString::AlignPosition(TVXDataCursor& cursor, bool forward) {
  if (cursor.Position <= 0) {
    cursor.Position = 0;
  } else if (cursor.Position >= Size) {
    cursor.Position = Size;
  } else if (cursor.Position & 1) {
    cursor.Position += forward ? 1 : -1;
  }
}

std::unique_ptr<TVXEditorData> TVXEditorDataWideString::Remove(TVXDataCursor& cursor,
                                                               std::int64_t endPos, bool extract) {
  const std::int64_t lo = std::min(cursor.Position, endPos);
  const std::int64_t hi = std::max(cursor.Position, endPos);
  TVXUpdateGuard update(*this, lo);
  std::unique_ptr<TVXEditorData> removed;
  if (extract) removed = Copy(cursor, endPos);
  FText.erase(static_cast<std::size_t>(lo / 2), static_cast<std::size_t>(hi / 2 - lo / 2));
  Size = 2 * static_cast<std::int64_t>(FText.size());
  // Positions 4 to 10 take 3 units from index 2 and give -6. Delta must be set before the return,
  // as NotifyDeleted runs while the guard is still open.
  update.Delta = -(hi - lo);
  if (extract) return NotifyDeleted(std::move(removed), lo);
  Modified = true;
  return nullptr;
}

void TVXEditorDataWideString::Delete(TVXDataCursor& cursor, std::int64_t endPos) {
  // The removed part is copied only when there is a listener to receive it.
  Remove(cursor, endPos, Listener != nullptr);
}

std::unique_ptr<TVXEditorData> TVXEditorDataWideString::Extract(TVXDataCursor& cursor,
                                                                std::int64_t endPos) {
  return Remove(cursor, endPos, true);
}

void TVXEditorDataWideString::InsertString(TVXDataCursor& cursor, WideStringView s,
                                           std::unique_ptr<TVXEditorData>* handOver) {
  const std::int64_t p = cursor.Position;
  const std::int64_t n = 2 * static_cast<std::int64_t>(s.size());
  TVXUpdateGuard update(*this, p);
  FText.insert(static_cast<std::size_t>(p / 2), s);
  Size = 2 * static_cast<std::int64_t>(FText.size());
  update.Delta = n;
  if (Listener) {
    if (handOver) {
      // Ownership is passed on here, so nothing after this line may use the source object.
      NotifyInserted(std::move(*handOver), p, AppendMode);
    } else {
      NotifyInserted(std::make_unique<TVXEditorDataWideString>(s), p);
    }
  } else {
    Modified = true;
  }
  cursor.Position = p + n;
}

void TVXEditorDataWideString::InsertData(TVXDataCursor& cursor,
                                         std::unique_ptr<TVXEditorData>& source) {
  if (!source) return;
  if (auto* ws = dynamic_cast<TVXEditorDataWideString*>(source.get())) {
    // The source's text is copied first: the listener may free the source.
    const WideString s = ws->FText;
    // With a listener the source object itself is passed on; without one it stays with the caller,
    // as do sources of other classes, whose text is copied below.
    InsertString(cursor, s, Listener ? &source : nullptr);
    return;
  }
  WideString s;
  source->GetAllText(s);
  InsertText(cursor, s);
}

void TVXEditorDataWideString::InsertDataCopy(TVXDataCursor& cursor, TVXEditorData& source) {
  if (auto* ws = dynamic_cast<TVXEditorDataWideString*>(&source)) {
    const WideString s = ws->FText;  // source may be this object
    InsertString(cursor, s, nullptr);
    return;
  }
  WideString s;
  source.GetAllText(s);
  InsertText(cursor, s);
}

void TVXEditorDataWideString::InsertRange(TVXDataCursor& cursor, TVXEditorData& source,
                                          TVXDataCursor& sourceCursor, std::int64_t sourceEnd) {
  WideString s;
  // The text is taken out before anything is inserted, so source may be this object.
  source.GetText(sourceCursor, s, sourceEnd);
  InsertText(cursor, s);
}

void TVXEditorDataWideString::InsertText(TVXDataCursor& cursor, WideStringView text) {
  InsertString(cursor, text, nullptr);
}

void TVXEditorDataWideString::InsertBytes(TVXDataCursor& cursor, const TBytes& bytes) {
  // An odd last byte is dropped: 5 bytes make 2 units.
  WideString s(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<WideChar>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  InsertString(cursor, s, nullptr);
}

std::unique_ptr<TVXEditorData> TVXEditorDataWideString::Copy(TVXDataCursor& cursor,
                                                             std::int64_t endPos) {
  const std::int64_t lo = std::min(cursor.Position, endPos) / 2;
  const std::int64_t hi = std::max(cursor.Position, endPos) / 2;
  return std::make_unique<TVXEditorDataWideString>(
      WideStringView(FText).substr(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo)));
}

void TVXEditorDataWideString::GetText(const TVXDataCursor& cursor, WideString& text,
                                      std::int64_t endPos) {
  const std::int64_t lo = std::min(cursor.Position, endPos) / 2;
  const std::int64_t hi = std::max(cursor.Position, endPos) / 2;
  if (lo == 0 && hi == static_cast<std::int64_t>(FText.size())) {
    text = FText;
    return;
  }
  text.assign(FText, static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
}

void TVXEditorDataWideString::GetAllText(WideString& text) { text = FText; }

void TVXEditorDataWideString::GetBytes(TVXDataCursor& cursor, TBytes& bytes, std::int64_t endPos) {
  const std::int64_t lo = std::min(cursor.Position, endPos) / 2;
  const std::int64_t hi = std::max(cursor.Position, endPos) / 2;
  bytes.clear();
  AppendLE(bytes, WideStringView(FText).substr(static_cast<std::size_t>(lo),
                                               static_cast<std::size_t>(hi - lo)));
}

// Both ranges lie in this text, and the first sets the length: a longer second range matches if it
// starts with the first, and an empty first range matches whatever the second holds.
bool TVXEditorDataWideString::SameText(const TVXDataCursor& a, const TVXDataCursor& b,
                                       std::int64_t endA, std::int64_t endB) {
  std::int64_t pa = a.Position, pb = b.Position;
  while (pa < endA) {
    if (pb >= endB) return false;
    if (FText[pa / 2] != FText[pb / 2]) return false;
    pa += 2;
    pb += 2;
  }
  return true;
}

void TVXEditorDataWideString::SaveToStream(TStream& stream) {
  if (FText.empty()) return;
  SaveRangeToStream(stream, TVXDataCursor(0), Size);
}

void TVXEditorDataWideString::SaveRangeToStream(TStream& stream, const TVXDataCursor& cursor,
                                                std::int64_t endPos) {
  const std::int64_t lo = std::min(cursor.Position, endPos) / 2;
  const std::int64_t hi = std::max(cursor.Position, endPos) / 2;
  if (hi <= lo) return;
  // On a little-endian host the units already lie in memory in the format's byte order and go out
  // without a copy.
  if constexpr (kLittleEndian) {
    stream.WriteBuffer(FText.data() + lo, static_cast<std::size_t>(2 * (hi - lo)));
  } else {
    TBytes bytes;
    AppendLE(bytes, WideStringView(FText).substr(static_cast<std::size_t>(lo),
                                                 static_cast<std::size_t>(hi - lo)));
    stream.WriteBuffer(bytes.data(), bytes.size());
  }
}

std::vector<std::uint8_t> TVXEditorDataWideString::CreateClipboardData(bool withHeader,
                                                                       std::uint8_t flag1,
                                                                       std::uint8_t flag2) {
  TBytes out;
  out.reserve(FText.size() * 2 + 4);
  // Header or zero terminator, not both: two units make 8 bytes with the header, or 4 plus
  // MinBytesPerChar zeros without it.
  if (withHeader) out = {3, static_cast<std::uint8_t>(Format), flag1, flag2};
  AppendLE(out, FText);
  if (!withHeader) out.insert(out.end(), static_cast<std::size_t>(MinBytesPerChar), 0);
  return out;
}

TVXByteSpan TVXEditorDataWideString::GetByteSpan(std::int64_t position, std::int64_t limit) {
  // On a big-endian host the bytes in memory are not in the data's order, so no span is offered.
  if constexpr (!kLittleEndian) return {};
  const std::int64_t lo = std::clamp<std::int64_t>(std::min(position, limit), 0, Size);
  const std::int64_t hi = std::clamp<std::int64_t>(std::max(position, limit), 0, Size);
  // The whole clamped range comes back in one span, whichever direction was asked for; it points
  // into FText and holds only until the text changes.
  return {reinterpret_cast<const std::uint8_t*>(FText.data()) + lo, lo, hi - lo};
}

}  // namespace scandroft
