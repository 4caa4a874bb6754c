/*
 * Supplies the parts of editor data that do not depend on how a variant stores its bytes: reading
 * ranges as text or converted bytes, format widths, listener notices and position-based wrappers.
 * The wrappers make a cursor, pass it to LocateCursor and then call the cursor-based operation.
 * Text reading and position checks rely on the widths that SetupDataFormat derives from Format.
 */
#include "foundations/editdata/editor_data.h"

#include <algorithm>
#include <utility>

#include "foundations/editdata/worker_lock.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/encoding.h"
#include "platform/exceptions.h"

namespace scandroft {

namespace {
// Starts at 1, so no object gets identity 0. Relaxed order is enough because the numbers need only
// be distinct.
std::atomic<std::uint64_t> gNextIdentity{1};
}  // namespace

TVXEditorData::TVXEditorData() : FIdentity(gNextIdentity.fetch_add(1, std::memory_order_relaxed)) {}

// Variants call Clear() from their own destructors (this one can no longer
// reach their overrides); here the workers are stopped in case none did.
TVXEditorData::~TVXEditorData() { StopWorkers(); }

bool TVXEditorData::HasChangedOnDisk() { return false; }

// Workers stop before the edit count moves. The release order lets a thread that loads the new
// count with acquire also see the writes made before it.
void TVXEditorData::Clear() {
  StopWorkers();
  FEditCount.fetch_add(1, std::memory_order_release);
}

bool TVXEditorData::IsValidPosition(const TVXDataCursor& cursor) {
  return CheckPosition(cursor.Position);
}

// Replaces the text and works on a copy of the cursor, so the caller's does not move. An end at or
// before the cursor gives empty text.
void TVXEditorData::GetText(const TVXDataCursor& cursor, WideString& text, std::int64_t endPos) {
  text.clear();
  // Reading stops at the data's end: a stale end from a caller gives a short
  // text, never a reader stuck at the last position.
  endPos = std::min(endPos, Size);
  if (endPos <= cursor.Position) return;
  // Needed before the division below: a zero width would divide by zero. For 10 bytes of UTF-16
  // the reserve is 10 / 2 = 5 units.
  if (MinBytesPerChar <= 0) throw EInvalidOperation("Editor data has no valid data format");
  TVXDataCursor c = cursor;
  // An upper bound of the characters in the range; a decoder that gives two
  // code units for one sequence still fits, since each needs two bytes.
  text.reserve(static_cast<std::size_t>((endPos - c.Position) / MinBytesPerChar));
  while (c.Position < endPos) text.push_back(ReadNext(c));
}

void TVXEditorData::GetAllText(WideString& text) {
  if (Size == 0) {
    text.clear();
    return;
  }
  TVXDataCursor c(0);
  LocateCursor(c);
  GetText(c, text, Size);
}

void TVXEditorData::GetBytesInFormat(TVXDataCursor& cursor, TVXDataFormat format,
                                     std::int64_t endPos, AnsiString& bytes) {
  // The same format, or dfBytes, takes the stored bytes as they are, with no decoding that could
  // alter them.
  if (format == Format || format == dfBytes) {
    TBytes raw;
    GetBytes(cursor, raw, endPos);
    bytes.assign(raw.begin(), raw.end());
    return;
  }
  WideString text;
  // GetText reads only forwards and would give nothing for a reversed range, so a second cursor is
  // located at the lower end and reading runs up to the original position.
  if (endPos < cursor.Position) {
    TVXDataCursor low(endPos);
    LocateCursor(low);
    GetText(low, text, cursor.Position);
  } else {
    GetText(cursor, text, endPos);
  }
  bytes = EncodeText(text, format);
}

void TVXEditorData::UpdateFileDate() {}

// An empty span makes DetectDataFormat fall back to copying through GetRangeBytes.
TVXByteSpan TVXEditorData::GetByteSpan(std::int64_t, std::int64_t) { return {}; }

void TVXEditorData::NotifyResetting() {
  if (Listener) Listener->DataResetting();
}

void TVXEditorData::NotifyReset() {
  if (Listener) Listener->DataReset();
}

// The listener hears DataResetting while the old contents still stand and DataReset once Clear has
// run.
void TVXEditorData::Reset() {
  NotifyResetting();
  Clear();
  NotifyReset();
}

// The end of the data is a valid position. Fixed-width formats also need alignment: in UTF-16, 6
// passes and 7 fails. Variable-width formats have width 0 and skip that test, so a position inside
// a character passes.
bool TVXEditorData::CheckPosition(std::int64_t pos) const {
  if (pos < 0 || pos > Size) return false;
  return FixedCharWidth <= 1 || pos % FixedCharWidth == 0;
}

void TVXEditorData::SetupDataFormat() {
  // Kinds: none, CR LF, LF, CR, FF, NEL, LS, PS.
  const std::uint8_t f = Format;
  // 54 lies inside the range but is undefined. A format that matches no branch leaves the earlier
  // widths in place.
  if (f == dfBytes || (f >= dfWin1250 && f <= dfEBCDIC1026 && f != 54)) {
    MinBytesPerChar = 1, MaxBytesPerChar = 1, FixedCharWidth = 1;
    LineBreakLengths = {0, 2, 1, 1, 1, 1, 1, 1};
  } else if (f == dfUTF8) {
    MinBytesPerChar = 1, MaxBytesPerChar = 3, FixedCharWidth = 0;
    // Lengths are in bytes: NEL takes two in UTF-8, LS and PS three each.
    LineBreakLengths = {0, 2, 1, 1, 1, 2, 3, 3};
  } else if (f == dfUTF32LE || f == dfUTF32BE) {
    MinBytesPerChar = 4, MaxBytesPerChar = 4, FixedCharWidth = 4;
    LineBreakLengths = {0, 8, 4, 4, 4, 4, 4, 4};
  } else if (f == dfUTF16LE || f == dfUTF16BE) {
    MinBytesPerChar = 2, MaxBytesPerChar = 2, FixedCharWidth = 2;
    LineBreakLengths = {0, 4, 2, 2, 2, 2, 2, 2};
  } else if (f >= dfWin932 && f <= dfWin950) {
    MinBytesPerChar = 1, MaxBytesPerChar = 2, FixedCharWidth = 0;
    LineBreakLengths = {0, 2, 1, 1, 1, 1, 1, 1};
  }
}

// Ownership depends on the listener: with one, the removed data moves to it and the result is
// null; without one, the caller gets the data back.
std::unique_ptr<TVXEditorData> TVXEditorData::NotifyDeleted(std::unique_ptr<TVXEditorData> removed,
                                                            std::int64_t position) {
  Modified = true;
  if (!Listener) return removed;
  Listener->DataDeleted(std::move(removed), position);
  Listener->NotifyDataChanged();
  return nullptr;
}

void TVXEditorData::NotifyInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t position,
                                   bool appended) {
  if (!Listener) {
    Modified = true;
    return;
  }
  // With a listener, an append leaves Modified as it was, while an insertion sets it before
  // NotifyDataChanged. Without one, both set it and the inserted object is destroyed on return.
  if (appended) {
    Listener->DataAppended(std::move(inserted));
  } else {
    Listener->DataInserted(std::move(inserted), position);
    Modified = true;
  }
  Listener->NotifyDataChanged();
}

// ---- Wrappers ----

void TVXEditorData::AppendData(std::unique_ptr<TVXEditorData>& source) {
  TVXDataCursor c(Size);
  LocateCursor(c);
  InsertData(c, source);
}

void TVXEditorData::AppendRange(TVXEditorData& source, TVXDataCursor& sourceCursor,
                                std::int64_t sourceEnd) {
  TVXDataCursor c(Size);
  LocateCursor(c);
  InsertRange(c, source, sourceCursor, sourceEnd);
}

void TVXEditorData::AppendText(WideStringView text) {
  TVXDataCursor c(Size);
  LocateCursor(c);
  InsertText(c, text);
}

void TVXEditorData::DeleteRange(std::int64_t posA, std::int64_t posB) {
  // The two positions may come in either order: DeleteRange(9, 4) deletes from 4 to 9. The other
  // range wrappers sort theirs likewise.
  TVXDataCursor c(std::min(posA, posB));
  LocateCursor(c);
  Delete(c, std::max(posA, posB));
}

std::unique_ptr<TVXEditorData> TVXEditorData::CopyRange(std::int64_t posA, std::int64_t posB) {
  TVXDataCursor c(std::min(posA, posB));
  LocateCursor(c);
  return Copy(c, std::max(posA, posB));
}

void TVXEditorData::GetRangeText(WideString& text, std::int64_t posA, std::int64_t posB) {
  TVXDataCursor c(std::min(posA, posB));
  LocateCursor(c);
  GetText(c, text, std::max(posA, posB));
}

void TVXEditorData::GetRangeBytes(TBytes& bytes, std::int64_t posA, std::int64_t posB) {
  TVXDataCursor c(std::min(posA, posB));
  LocateCursor(c);
  GetBytes(c, bytes, std::max(posA, posB));
}

void TVXEditorData::GetRangeBytesInFormat(TVXDataFormat format, AnsiString& bytes,
                                          std::int64_t posA, std::int64_t posB) {
  TVXDataCursor c(std::min(posA, posB));
  LocateCursor(c);
  GetBytesInFormat(c, format, std::max(posA, posB), bytes);
}

void TVXEditorData::GetAllBytes(TVXDataFormat format, AnsiString& bytes) {
  // Empty data returns early, without locating a cursor or calling the encoder.
  if (Size == 0) {
    bytes.clear();
    return;
  }
  GetRangeBytesInFormat(format, bytes, 0, Size);
}

void TVXEditorData::InsertDataAt(std::int64_t pos, std::unique_ptr<TVXEditorData>& source) {
  TVXDataCursor c(pos);
  LocateCursor(c);
  InsertData(c, source);
}

void TVXEditorData::InsertDataCopyAt(std::int64_t pos, TVXEditorData& source) {
  TVXDataCursor c(pos);
  LocateCursor(c);
  InsertDataCopy(c, source);
}

void TVXEditorData::InsertTextAt(std::int64_t pos, WideStringView text) {
  TVXDataCursor c(pos);
  LocateCursor(c);
  InsertText(c, text);
}

void TVXEditorData::InsertBytesAt(std::int64_t pos, const TBytes& bytes) {
  TVXDataCursor c(pos);
  LocateCursor(c);
  InsertBytes(c, bytes);
}

void TVXEditorData::InsertBytesAs(TVXDataCursor& cursor, const AnsiString& bytes,
                                  TVXDataFormat format) {
  // Checked before decoding, so an undefined format leaves the data untouched. The bytes then go
  // in as text through InsertText, not as raw bytes.
  if (!IsDefinedFormat(format)) throw EInvalidOperation("Editor data has no valid data format");
  InsertText(cursor, DecodeText(bytes, format));
}

void TVXEditorData::InsertBytesAsAt(std::int64_t pos, const AnsiString& bytes,
                                    TVXDataFormat format) {
  TVXDataCursor c(pos);
  LocateCursor(c);
  InsertBytesAs(c, bytes, format);
}

}  // namespace scandroft
