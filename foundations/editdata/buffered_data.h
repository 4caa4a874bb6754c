// Buffered editor data: the editable kind, a chain of data blocks.
//
// The content is the byte sequence of the data in its own format (without a
// byte order mark), cut into blocks of at most 65,536 bytes (data_blocks.h).
// Characters are decoded only when read. A file can be bound lazily: its
// blocks are read when a cursor first enters them, and unchanged blocks may
// give their bytes back to the block cache and be read again later.
//
// The source of lazily bound blocks is shared: copies of a range (Copy) keep
// unloaded blocks bound to the same source, which stays open while any data
// object refers to it. A saved file is replaced by rename, so a source still
// reads the version it was opened on.
#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "foundations/editdata/binary_data.h"
#include "foundations/editdata/block_source.h"
#include "foundations/editdata/data_blocks.h"

namespace scandroft {

class TStream;

// A block source over a stream. File streams are read with pread, so
// readers on several threads never share a file position; other streams
// are read under a lock. The stream is owned when given as unique_ptr.
class TVXStreamSource final : public TVXBlockSource {
 public:
  TVXStreamSource(std::unique_ptr<TStream> stream, bool seekable);
  ~TVXStreamSource() override;
  bool Seekable() const override { return FSeekable; }
  void ReadAt(std::int64_t offset, std::uint8_t* buffer, std::int32_t count) override;
  std::int64_t ReadPosition() const override;
  void ReadForward(std::uint8_t* buffer, std::int32_t count) override;
  TStream& Stream() { return *FStream; }

 private:
  std::unique_ptr<TStream> FStream;
  bool FSeekable;
  int FHandle = -1;  // a descriptor for pread, -1 when the stream has none
  std::mutex FLock;
  std::int64_t FReadPosition = 0;
};

class TVXEditorDataBuffered : public TVXEditorDataBinary {
 public:
  // Empty data in UTF-16 LE.
  TVXEditorDataBuffered();
  ~TVXEditorDataBuffered() override;

  // The bytes as they are, in full blocks of 65,536 bytes.
  static std::unique_ptr<TVXEditorDataBuffered> CreateFromBytes(const AnsiString& bytes,
                                                                TVXDataFormat format);
  // A text encoded in Format (dfBytes: its UTF-16 LE bytes).
  static std::unique_ptr<TVXEditorDataBuffered> CreateFromText(WideStringView text,
                                                               TVXDataFormat format);
  // Source's characters from StartCursor to EndPos encoded in Format
  // (a character format). StartCursor is not moved.
  static std::unique_ptr<TVXEditorDataBuffered> CreateConverted(TVXEditorData& source,
                                                                const TVXDataCursor& startCursor,
                                                                std::int64_t endPos,
                                                                TVXDataFormat format);
  // The reverse of CreateClipboardData with a header; nullptr for a block
  // not of that form (bad header length, undefined format, no data).
  static std::unique_ptr<TVXEditorDataBuffered> CreateFromClipboardData(
      const std::vector<std::uint8_t>& block, std::uint8_t& flag1, std::uint8_t& flag2);

  // Replaces the content with the rest of Stream (from its position). With
  // Lazy the data takes Stream over (also when loading fails) and reads
  // blocks on demand; without, the caller keeps it.
  void LoadFromStream(std::unique_ptr<TStream> stream, bool lazy, bool seekable,
                      TVXDataFormat format);
  void LoadFromStream(TStream& stream, TVXDataFormat format);

  // Load: every bound block is read and made memory-only; the result is
  // false. Without Load nothing is read and the result tells whether some
  // block holds no bytes. Either way the source is given up afterwards
  // (blocks still bound keep it open).
  bool LoadAllBlocks(bool load);
  // Binds every block to Source at its position + Offset (after a save,
  // Source holds exactly the data's bytes after Offset bytes of mark).
  void AttachStream(std::shared_ptr<TVXBlockSource> source, bool doRegister, std::int64_t offset);
  // Empties the data but keeps the first block's bytes for reuse.
  void ClearToFirstBlock();
  // Trims blocks with more than 32 bytes of free room.
  void CompactBlocks();
  // Re-encodes the whole content in Format (a character format).
  void ConvertDataFormat(TVXDataFormat format);

  // ---- TVXEditorData ----
  void Clear() override;
  bool IsValidPosition(const TVXDataCursor& cursor) override;
  void LocateCursor(TVXDataCursor& cursor) override;
  void ResyncCursor(TVXDataCursor& cursor) override;
  WideChar ReadNext(TVXDataCursor& cursor) override;
  void Advance(TVXDataCursor& cursor, std::int32_t count) override;
  WideChar ReadPrevious(TVXDataCursor& cursor) override;
  void Retreat(TVXDataCursor& cursor, std::int32_t count) override;
  void AlignPosition(TVXDataCursor& cursor, bool forward) override;
  void Delete(TVXDataCursor& cursor, std::int64_t endPos) override;
  std::unique_ptr<TVXEditorData> Extract(TVXDataCursor& cursor, std::int64_t endPos) override;
  void InsertData(TVXDataCursor& cursor, std::unique_ptr<TVXEditorData>& source) override;
  void InsertDataCopy(TVXDataCursor& cursor, TVXEditorData& source) override;
  void InsertRange(TVXDataCursor& cursor, TVXEditorData& source, TVXDataCursor& sourceCursor,
                   std::int64_t sourceEnd) override;
  void InsertText(TVXDataCursor& cursor, WideStringView text) override;
  void InsertBytes(TVXDataCursor& cursor, const TBytes& bytes) override;
  // A block chain of the bytes, inserted whole (a listener takes it over).
  void InsertBytesAs(TVXDataCursor& cursor, const AnsiString& bytes, TVXDataFormat format) override;
  std::unique_ptr<TVXEditorData> Copy(TVXDataCursor& cursor, std::int64_t endPos) override;
  void GetBytesInFormat(TVXDataCursor& cursor, TVXDataFormat format, std::int64_t endPos,
                        AnsiString& bytes) override;
  void GetBytes(TVXDataCursor& cursor, TBytes& bytes, std::int64_t endPos) override;
  bool SameText(const TVXDataCursor& a, const TVXDataCursor& b, std::int64_t endA,
                std::int64_t endB) override;
  void SaveToStream(TStream& stream) override;
  void SaveRangeToStream(TStream& stream, const TVXDataCursor& cursor,
                         std::int64_t endPos) override;
  std::vector<std::uint8_t> CreateClipboardData(bool withHeader, std::uint8_t flag1,
                                                std::uint8_t flag2) override;
  TVXByteSpan GetByteSpan(std::int64_t position, std::int64_t limit) override;

  // ---- TVXEditorDataBinary ----
  void TruncatePartialChar() override;

  // Byte fetch at a cursor (callers keep the cursor inside the data).
  std::uint8_t NextByte(TVXDataCursor& cursor);
  std::uint8_t PrevByte(TVXDataCursor& cursor);
  std::uint8_t NextContinuationByte(TVXDataCursor& cursor);

  // ---- The chain, for tests and the other buffered modules ----
  TVXDataBuffer* FirstBlock() const { return FFirst; }
  TVXDataBuffer* LastBlock() const { return FLast; }
  const std::shared_ptr<TVXBlockSource>& SourceStream() const { return FSource; }
  bool SourceSeekable() const { return FSource && FSource->Seekable(); }
  // Throws std::logic_error naming the first broken chain invariant.
  void CheckInvariants() const;

 protected:
  // Bytes put into the chain at the cursor; no bracket, no notification.
  void InsertRawBytes(TVXDataCursor& cursor, const std::uint8_t* buffer, std::int64_t count);
  // A cursor entering a block: a bound block is touched or loaded.
  void EnterBlock(TVXDataBuffer* block);
  // Frees every block and gives the source up.
  void FreeBlocks();
  void SetSource(std::shared_ptr<TVXBlockSource> source) { FSource = std::move(source); }
  // Spans handed out by GetByteSpan stay pinned until the same thread asks
  // again; an edit releases them all first (the readers are paused then).
  void ReleaseSpanPins();
  void DetectByteOrderMark(TVXDataFormat defaultFormat);
  // Sets Size from the chain.
  void RecountSize();

  TVXDataBuffer* FFirst = nullptr;
  TVXDataBuffer* FLast = nullptr;
  std::shared_ptr<TVXBlockSource> FSource;

 private:
  friend class TVXBufferedEditor;
  friend class TVXBufferedChain;
  // Decodes one character forward or backward at the cursor.
  template <bool Forward>
  WideChar Decode(TVXDataCursor& cursor);
  // Puts the cursor on the lower end of the range and EndPos on the higher.
  void OrderRange(TVXDataCursor& cursor, std::int64_t& endPos);
  // Moves a cursor whose Position changed to the block holding it.
  void PlaceCursor(TVXDataCursor& cursor, TVXDataBuffer* from);
  // Appends a new memory-only block with the given capacity.
  TVXDataBuffer* AppendBlock(std::int32_t capacity);
  // Building a new object (Extract, Copy): a block moved over from another
  // chain, a copy of part of one (Expected: bytes still to come, for the
  // size of new blocks), an unloaded block bound to the shared source.
  void AppendMoved(TVXDataBuffer* block, const std::shared_ptr<TVXBlockSource>& source);
  void AppendCopy(TVXDataBuffer* from, std::int32_t begin, std::int32_t end,
                  TVXBlockSource* source, std::int64_t expected);
  void AppendBound(std::int64_t sourceOffset, std::int32_t count);
  // Links the blocks of S in at the cursor.
  void InsertChain(TVXDataCursor& cursor, TVXEditorDataBuffered& s);
  // InsertData and InsertDataCopy: HandOver is the caller's pointer that the
  // listener may take (null: the listener gets a copy).
  void InsertWhole(TVXDataCursor& cursor, TVXEditorData& source,
                   std::unique_ptr<TVXEditorData>* handOver, bool copyForListener);

  std::mutex FSpanPinsLock;
  std::vector<std::pair<std::thread::id, std::unique_ptr<TVXBlockPin>>> FSpanPins;
};

}  // namespace scandroft
