// Editor data: the byte store behind every text of the program.
//
// A TVXEditorData holds a sequence of bytes in one data format and gives
// character access in both directions, editing, copying and change
// notification of one attached editor model (IVXLinearEditor). Positions are
// signed 64-bit byte positions into the stored bytes (-1: none); characters
// are delivered as UTF-16 code units, decoded only when read.
//
// Threads: reads may run on the data's worker threads (TThreadVXEditData,
// editdata/worker_thread.h) while the editing thread also reads. Every edit
// runs inside BeginUpdate/EndUpdate, which pause the workers first; the
// listener is called on the editing thread inside that bracket. Abort() is
// the one call allowed from any thread.
//
// Ownership across the interface (std::unique_ptr makes every hand-over
// explicit):
//   - InsertData(cursor, source): `source` is a reference to the caller's
//     unique_ptr. When the listener takes the object over, `source` is null
//     afterwards; otherwise (no listener, or the content had to be
//     converted) the caller still owns it.
//   - InsertDataCopy, InsertText, InsertBytes, InsertRange never take the
//     caller's object; with a listener they hand it a new object holding
//     what was inserted.
//   - Extract returns the removed range; with a listener attached the
//     listener receives it in DataDeleted and Extract returns null.
//   - Copy, CopyRange and the variants' constructors return objects the
//     caller owns.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundations/unicode/data_format.h"
#include "foundations/unicode/string_tools.h"
#include "platform/strings.h"

namespace scandroft {

class TStream;
class TVXDataBuffer;       // a block of the buffered data
class TVXEditorData;
class TThreadVXEditData;   // editdata/worker_thread.h
class TVXWorkerLock;       // editdata/worker_lock.h

using TBytes = std::vector<std::uint8_t>;

// A position in editor data. Only the block-chain variants use Block and
// BlockOffset; every other variant reads and writes Position alone. A cursor
// is made by setting Position and calling LocateCursor; after Position was
// changed by arithmetic, ResyncCursor brings the block fields back in step.
struct TVXDataCursor {
  std::int64_t Position = 0;
  std::int32_t BlockOffset = 0;
  TVXDataBuffer* Block = nullptr;

  TVXDataCursor() = default;
  explicit TVXDataCursor(std::int64_t position) : Position(position) {}
};

// The change listener: the one editor model attached to a data object. The
// data never frees it. All calls come on the editing thread; DataDeleted,
// DataInserted and DataAppended come while the data's workers are paused,
// before the edit's cursor has been advanced, and hand the object over.
class IVXLinearEditor {
 public:
  virtual ~IVXLinearEditor() = default;
  // Never called by the data; users of the data ask it before editing.
  virtual bool CanModify() = 0;
  // After every insertion or removal announced below.
  virtual void NotifyDataChanged() = 0;
  // After the whole content was replaced or reinterpreted.
  virtual void DataReset() = 0;
  // After a range was removed; Position is its lower end.
  virtual void DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t position) = 0;
  // After data was inserted at Position.
  virtual void DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t position) = 0;
  // Instead of DataInserted when the data is in append mode.
  virtual void DataAppended(std::unique_ptr<TVXEditorData> inserted) = 0;
  // Before the whole content is replaced or reinterpreted; paired with DataReset.
  virtual void DataResetting() = 0;
};

// A run of stored bytes that can be read directly: Data[0 .. Size) are the
// bytes at Position .. Position + Size.
struct TVXByteSpan {
  const std::uint8_t* Data = nullptr;
  std::int64_t Position = 0;
  std::int64_t Size = 0;
};

class TVXEditorData {
 public:
  TVXEditorData();
  virtual ~TVXEditorData();
  TVXEditorData(const TVXEditorData&) = delete;
  TVXEditorData& operator=(const TVXEditorData&) = delete;

  // ---- Fields (public, as every user of the data reads them) ----
  TVXDataFormat Format = dfBytes;
  std::int32_t MinBytesPerChar = 0;  // 0 until the format has been set up
  std::int32_t MaxBytesPerChar = 0;
  std::int32_t FixedCharWidth = 0;   // 0 when the width varies
  // Byte length of each line-break kind (indexed by TVXLineBreakKind).
  std::array<std::int32_t, 8> LineBreakLengths{};
  IVXLinearEditor* Listener = nullptr;  // not owned
  bool Modified = false;
  bool ReadOnly = false;
  // Written from any thread by Abort(); polled by the searches.
  std::atomic<bool> AbortRequested{false};
  std::int64_t Size = 0;
  // Insertions of whole objects are announced with DataAppended.
  bool AppendMode = false;

  // ---- Virtual operations ----
  // Whether the bound file changed since it was loaded or saved.
  virtual bool HasChangedOnDisk();
  // Removes the whole content without notifying the listener. The base stops
  // and frees every registered worker; variants call it first, then drop
  // their storage.
  virtual void Clear();
  virtual bool IsValidPosition(const TVXDataCursor& cursor);
  // Fills the block fields of a cursor from its Position.
  virtual void LocateCursor(TVXDataCursor& cursor) = 0;
  // Brings block and offset into step after Position was changed.
  virtual void ResyncCursor(TVXDataCursor& cursor) = 0;
  // Decodes the character at the cursor and moves past it (cursor < Size).
  virtual WideChar ReadNext(TVXDataCursor& cursor) = 0;
  // Moves count characters forward, never beyond Size.
  virtual void Advance(TVXDataCursor& cursor, std::int32_t count) = 0;
  // Moves back over the character ending at the cursor and returns it
  // (cursor > 0).
  virtual WideChar ReadPrevious(TVXDataCursor& cursor) = 0;
  // Moves count characters back, never below 0.
  virtual void Retreat(TVXDataCursor& cursor, std::int32_t count) = 0;
  // Clamps to 0 .. Size and moves a position inside a character to that
  // character's end (forward) or start.
  virtual void AlignPosition(TVXDataCursor& cursor, bool forward) = 0;
  // Removes the bytes from the cursor to endPos (either order); the cursor
  // stays. With a listener the removal goes through Extract.
  virtual void Delete(TVXDataCursor& cursor, std::int64_t endPos) = 0;
  // Removes the range and returns it as a new object of the same family.
  // With a listener attached the object goes to DataDeleted and the result
  // is null.
  virtual std::unique_ptr<TVXEditorData> Extract(TVXDataCursor& cursor, std::int64_t endPos) = 0;
  // Inserts the content of source (converted when the formats differ) and
  // moves the cursor past it. See the ownership notes at the top.
  virtual void InsertData(TVXDataCursor& cursor, std::unique_ptr<TVXEditorData>& source) = 0;
  // As InsertData; the caller keeps source.
  virtual void InsertDataCopy(TVXDataCursor& cursor, TVXEditorData& source) = 0;
  // Inserts source's range sourceCursor .. sourceEnd.
  virtual void InsertRange(TVXDataCursor& cursor, TVXEditorData& source,
                           TVXDataCursor& sourceCursor, std::int64_t sourceEnd) = 0;
  // Inserts text encoded in this data's format; the cursor ends after it.
  virtual void InsertText(TVXDataCursor& cursor, WideStringView text) = 0;
  // Inserts bytes already in this data's format; the cursor ends after them.
  virtual void InsertBytes(TVXDataCursor& cursor, const TBytes& bytes) = 0;
  // Inserts bytes given in another format (dfBytes: raw bytes), converted
  // to this data's format. The base decodes them and inserts the text.
  virtual void InsertBytesAs(TVXDataCursor& cursor, const AnsiString& bytes, TVXDataFormat format);
  // A new object of the same family and format holding the range.
  virtual std::unique_ptr<TVXEditorData> Copy(TVXDataCursor& cursor, std::int64_t endPos) = 0;
  // The decoded text from the cursor to endPos; the cursor does not move.
  virtual void GetText(const TVXDataCursor& cursor, WideString& text, std::int64_t endPos);
  virtual void GetAllText(WideString& text);
  // The range encoded in another format (dfBytes and this data's own format
  // give the stored bytes).
  virtual void GetBytesInFormat(TVXDataCursor& cursor, TVXDataFormat format,
                                std::int64_t endPos, AnsiString& bytes);
  // The raw stored bytes of the range.
  virtual void GetBytes(TVXDataCursor& cursor, TBytes& bytes, std::int64_t endPos) = 0;
  // True when the characters from a to endA equal those at the same distance
  // from b and b's range does not end first; exact; cursors do not move.
  virtual bool SameText(const TVXDataCursor& a, const TVXDataCursor& b,
                        std::int64_t endA, std::int64_t endB) = 0;
  // Remembers the current date of the bound file.
  virtual void UpdateFileDate();
  // Writes all stored bytes, never a byte order mark.
  virtual void SaveToStream(TStream& stream) = 0;
  virtual void SaveRangeToStream(TStream& stream, const TVXDataCursor& cursor,
                                 std::int64_t endPos) = 0;
  // With header: 3, Format, flag1, flag2, then the stored bytes; without:
  // the stored bytes and MinBytesPerChar zero bytes.
  virtual std::vector<std::uint8_t> CreateClipboardData(bool withHeader, std::uint8_t flag1,
                                                        std::uint8_t flag2) = 0;

  // Stored bytes readable in place for the searches' fast path: a span that
  // starts at `position` (position < limit) or ends at it (position > limit),
  // kept within the range between the two. Variants that hold bytes in
  // memory return a run of them (it may stop short of limit, for example at
  // a block end); an empty span means "not available here", and the search
  // reads characters instead. A variant that gives spans must decode its
  // bytes as char_decoding.h does for its Format (the searches rely on it).
  // The span stays valid until the next edit or the next call on this
  // object from the same thread.
  virtual TVXByteSpan GetByteSpan(std::int64_t position, std::int64_t limit);

  // ---- Non-virtual operations ----
  // Listener DataResetting, Clear, listener DataReset.
  void Reset();
  // 0 <= pos <= Size, on a multiple of FixedCharWidth when that is fixed.
  bool CheckPosition(std::int64_t pos) const;
  // Fills the width fields and LineBreakLengths from Format; an undefined
  // format leaves them as they are.
  void SetupDataFormat();

  void AppendData(std::unique_ptr<TVXEditorData>& source);
  void AppendRange(TVXEditorData& source, TVXDataCursor& sourceCursor, std::int64_t sourceEnd);
  void AppendText(WideStringView text);
  void DeleteRange(std::int64_t posA, std::int64_t posB);
  std::unique_ptr<TVXEditorData> CopyRange(std::int64_t posA, std::int64_t posB);
  void GetRangeText(WideString& text, std::int64_t posA, std::int64_t posB);
  void GetRangeBytes(TBytes& bytes, std::int64_t posA, std::int64_t posB);
  void GetRangeBytesInFormat(TVXDataFormat format, AnsiString& bytes, std::int64_t posA,
                             std::int64_t posB);
  void GetAllBytes(TVXDataFormat format, AnsiString& bytes);
  void InsertDataAt(std::int64_t pos, std::unique_ptr<TVXEditorData>& source);
  void InsertDataCopyAt(std::int64_t pos, TVXEditorData& source);
  void InsertTextAt(std::int64_t pos, WideStringView text);
  void InsertBytesAt(std::int64_t pos, const TBytes& bytes);
  void InsertBytesAsAt(std::int64_t pos, const AnsiString& bytes, TVXDataFormat format);

  // The case pattern of the range's letters (cmUpper, cmLower, cmTitle,
  // cmSentence or cmNone); the cursor does not move (editor_data_text.cpp).
  TCaseMode DetectCase(const TVXDataCursor& cursor, std::int64_t endPos);
  // Rewrites the CR and LF breaks in place in style (lbsCRLF, lbsLF, lbsCR),
  // each change a single Delete or InsertText; FF, NEL, LS and PS stay.
  void ConvertLineBreaks(int style);
  // Looks at the first 65,536 bytes and switches the format (through
  // SetDataFormat, so a listener sees each switch) to UTF-8 or UTF-16 by
  // their byte patterns (detectUnicode), or to dfBytes for binary data.
  // True only when the data was judged binary. Data whose format carries a
  // byte order mark, and data outside the binary family, stay as they are
  // (detect_format.cpp).
  bool DetectDataFormat(bool reportBinary, bool detectUnicode);

  // Pause the workers before an edit at `position` / let them run on after
  // the size changed by `delta` (editdata/worker_thread.cpp). Every edit runs
  // between the two, on one thread; nested brackets pause only once.
  void BeginUpdate(std::int64_t position);
  void EndUpdate(std::int64_t delta);
  std::int32_t UpdateCount() const { return FUpdateCount; }
  // Grows with every finished edit and every Clear: a reader that kept what
  // it learnt of the bytes can tell whether they may have changed since.
  std::uint64_t EditCount() const { return FEditCount.load(std::memory_order_acquire); }
  // Never shared by two objects of one process, even when one is made where
  // another was freed: what a reader kept about an object's bytes is keyed
  // on this, never on its address.
  std::uint64_t Identity() const { return FIdentity; }
  // Number of registered workers (0 without a worker list).
  std::size_t WorkerCount();

  // ---- Literal search (editdata/find_text.cpp) ----
  // Texts are compared as UTF-16 code units. The IgnoreCase forms map every
  // data character through the Unicode lower-case table and compare it with
  // the text unchanged: callers pass the text in lower case. Searches run
  // forward when the cursor lies below limit, backward otherwise.

  // Makes a running search return as not found; callable from any thread.
  void Abort() { AbortRequested.store(true, std::memory_order_relaxed); }
  bool MatchTextAt(WideStringView text, TVXDataCursor& cursor, std::int64_t limit);
  bool MatchTextAtIgnoreCase(WideStringView text, TVXDataCursor& cursor, std::int64_t limit);
  // True when the whole content equals text.
  bool EqualsText(WideStringView text);
  // Result: forward the match start (the cursor left after the match),
  // backward the match end (the cursor left at its start); -1 when not found.
  std::int64_t FindText(WideStringView text, TVXDataCursor& cursor, std::int64_t limit);
  std::int64_t FindTextIgnoreCase(WideStringView text, TVXDataCursor& cursor, std::int64_t limit);
  // On success foundAt is FindText's result and cursorEnd the final cursor
  // position; on failure both are left unchanged.
  bool FindTextFrom(WideStringView text, std::int64_t& foundAt, std::int64_t start,
                    std::int64_t limit, std::int64_t& cursorEnd);
  bool FindTextFromIgnoreCase(WideStringView text, std::int64_t& foundAt, std::int64_t start,
                              std::int64_t limit, std::int64_t& cursorEnd);
  // Index of the text whose match ends first in the search direction (the
  // earliest in the list on a tie), -1 when none; matchPos gets the match's
  // other end as in FindText. Locates the cursor itself.
  std::int32_t FindAnyText(std::span<const WideString> texts, TVXDataCursor& cursor,
                           std::int64_t limit, std::int64_t& matchPos);
  std::int32_t FindAnyTextIgnoreCase(std::span<const WideString> texts, TVXDataCursor& cursor,
                                     std::int64_t limit, std::int64_t& matchPos);

 protected:
  // Hands a removed range to the listener (DataDeleted, Modified,
  // NotifyDataChanged) or, without a listener, sets Modified and gives the
  // object back.
  std::unique_ptr<TVXEditorData> NotifyDeleted(std::unique_ptr<TVXEditorData> removed,
                                               std::int64_t position);
  // Announces an insertion: DataAppended when `appended`, else DataInserted
  // and Modified; then NotifyDataChanged. Without a listener only Modified.
  void NotifyInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t position,
                      bool appended = false);
  void NotifyResetting();
  void NotifyReset();

 private:
  friend class TThreadVXEditData;
  friend class TVXUpdateGuard;

  // Worker registry (editdata/worker_thread.cpp): created by the first
  // worker, on the editing thread.
  std::unique_ptr<std::vector<TThreadVXEditData*>> FWorkers;
  std::unique_ptr<TVXWorkerLock> FWorkerLock;
  std::int32_t FUpdateCount = 0;
  std::atomic<std::uint64_t> FEditCount{0};
  const std::uint64_t FIdentity;
  void StopWorkers();
};

// BeginUpdate(position) on construction, EndUpdate(delta) on destruction,
// also when the edit throws. Set `Delta` once the size change is known.
class TVXUpdateGuard {
 public:
  TVXUpdateGuard(TVXEditorData& data, std::int64_t position) : FData(data) {
    FData.BeginUpdate(position);
  }
  ~TVXUpdateGuard() { FData.EndUpdate(Delta); }
  TVXUpdateGuard(const TVXUpdateGuard&) = delete;
  TVXUpdateGuard& operator=(const TVXUpdateGuard&) = delete;
  std::int64_t Delta = 0;

 private:
  TVXEditorData& FData;
};

}  // namespace scandroft
