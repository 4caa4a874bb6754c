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
  TVXStreamSource(std::unique_ptr<TStream> Stream, bool Seekable);
  ~TVXStreamSource() override;
  bool Seekable() const override { return seekable_; }
  void ReadAt(std::int64_t Offset, std::uint8_t* Buffer, std::int32_t Count) override;
  std::int64_t ReadPosition() const override;
  void ReadForward(std::uint8_t* Buffer, std::int32_t Count) override;
  TStream& Stream() { return *stream_; }

 private:
  std::unique_ptr<TStream> stream_;
  bool seekable_;
  int handle_ = -1;  // a descriptor for pread, -1 when the stream has none
  std::mutex lock_;
  std::int64_t readPosition_ = 0;
};

class TVXEditorDataBuffered : public TVXEditorDataBinary {
 public:
  // Empty data in UTF-16 LE.
  TVXEditorDataBuffered();
  ~TVXEditorDataBuffered() override;

  // The bytes as they are, in full blocks of 65,536 bytes.
  static std::unique_ptr<TVXEditorDataBuffered> CreateFromBytes(const AnsiString& Bytes,
                                                                TVXDataFormat Format);
  // A text encoded in Format (dfBytes: its UTF-16 LE bytes).
  static std::unique_ptr<TVXEditorDataBuffered> CreateFromText(WideStringView Text,
                                                               TVXDataFormat Format);
  // Source's characters from StartCursor to EndPos encoded in Format
  // (a character format). StartCursor is not moved.
  static std::unique_ptr<TVXEditorDataBuffered> CreateConverted(TVXEditorData& Source,
                                                                const TVXDataCursor& StartCursor,
                                                                std::int64_t EndPos,
                                                                TVXDataFormat Format);
  // The reverse of CreateClipboardData with a header; nullptr for a block
  // not of that form (bad header length, undefined format, no data).
  static std::unique_ptr<TVXEditorDataBuffered> CreateFromClipboardData(
      const std::vector<std::uint8_t>& Block, std::uint8_t& Flag1, std::uint8_t& Flag2);

  // Replaces the content with the rest of Stream (from its position). With
  // Lazy the data takes Stream over (also when loading fails) and reads
  // blocks on demand; without, the caller keeps it.
  void LoadFromStream(std::unique_ptr<TStream> Stream, bool Lazy, bool Seekable,
                      TVXDataFormat Format);
  void LoadFromStream(TStream& Stream, TVXDataFormat Format);

  // Load: every bound block is read and made memory-only; the result is
  // false. Without Load nothing is read and the result tells whether some
  // block holds no bytes. Either way the source is given up afterwards
  // (blocks still bound keep it open).
  bool LoadAllBlocks(bool Load);
  // Binds every block to Source at its position + Offset (after a save,
  // Source holds exactly the data's bytes after Offset bytes of mark).
  void AttachStream(std::shared_ptr<TVXBlockSource> Source, bool Register, std::int64_t Offset);
  // Empties the data but keeps the first block's bytes for reuse.
  void ClearToFirstBlock();
  // Trims blocks with more than 32 bytes of free room.
  void CompactBlocks();
  // Re-encodes the whole content in Format (a character format).
  void ConvertDataFormat(TVXDataFormat Format);

  // ---- TVXEditorData ----
  void Clear() override;
  bool IsValidPosition(const TVXDataCursor& Cursor) override;
  void LocateCursor(TVXDataCursor& Cursor) override;
  void ResyncCursor(TVXDataCursor& Cursor) override;
  WideChar ReadNext(TVXDataCursor& Cursor) override;
  void Advance(TVXDataCursor& Cursor, std::int32_t Count) override;
  WideChar ReadPrevious(TVXDataCursor& Cursor) override;
  void Retreat(TVXDataCursor& Cursor, std::int32_t Count) override;
  void AlignPosition(TVXDataCursor& Cursor, bool Forward) override;
  void Delete(TVXDataCursor& Cursor, std::int64_t EndPos) override;
  std::unique_ptr<TVXEditorData> Extract(TVXDataCursor& Cursor, std::int64_t EndPos) override;
  void InsertData(TVXDataCursor& Cursor, std::unique_ptr<TVXEditorData>& Source) override;
  void InsertDataCopy(TVXDataCursor& Cursor, TVXEditorData& Source) override;
  void InsertRange(TVXDataCursor& Cursor, TVXEditorData& Source, TVXDataCursor& SourceCursor,
                   std::int64_t SourceEnd) override;
  void InsertText(TVXDataCursor& Cursor, WideStringView Text) override;
  void InsertBytes(TVXDataCursor& Cursor, const TBytes& Bytes) override;
  // A block chain of the bytes, inserted whole (a listener takes it over).
  void InsertBytesAs(TVXDataCursor& Cursor, const AnsiString& Bytes, TVXDataFormat Format) override;
  std::unique_ptr<TVXEditorData> Copy(TVXDataCursor& Cursor, std::int64_t EndPos) override;
  void GetBytesInFormat(TVXDataCursor& Cursor, TVXDataFormat Format, std::int64_t EndPos,
                        AnsiString& Bytes) override;
  void GetBytes(TVXDataCursor& Cursor, TBytes& Bytes, std::int64_t EndPos) override;
  bool SameText(const TVXDataCursor& A, const TVXDataCursor& B, std::int64_t EndA,
                std::int64_t EndB) override;
  void SaveToStream(TStream& Stream) override;
  void SaveRangeToStream(TStream& Stream, const TVXDataCursor& Cursor,
                         std::int64_t EndPos) override;
  std::vector<std::uint8_t> CreateClipboardData(bool WithHeader, std::uint8_t Flag1,
                                                std::uint8_t Flag2) override;
  TVXByteSpan GetByteSpan(std::int64_t Position, std::int64_t Limit) override;

  // ---- TVXEditorDataBinary ----
  void TruncatePartialChar() override;

  // Byte fetch at a cursor (callers keep the cursor inside the data).
  std::uint8_t NextByte(TVXDataCursor& Cursor);
  std::uint8_t PrevByte(TVXDataCursor& Cursor);
  std::uint8_t NextContinuationByte(TVXDataCursor& Cursor);

  // ---- The chain, for tests and the other buffered modules ----
  TVXDataBuffer* FirstBlock() const { return first_; }
  TVXDataBuffer* LastBlock() const { return last_; }
  const std::shared_ptr<TVXBlockSource>& SourceStream() const { return source_; }
  bool SourceSeekable() const { return source_ && source_->Seekable(); }
  // Throws std::logic_error naming the first broken chain invariant.
  void CheckInvariants() const;

 protected:
  // Bytes put into the chain at the cursor; no bracket, no notification.
  void InsertRawBytes(TVXDataCursor& Cursor, const std::uint8_t* Buffer, std::int64_t Count);
  // A cursor entering a block: a bound block is touched or loaded.
  void EnterBlock(TVXDataBuffer* Block);
  // Frees every block and gives the source up.
  void FreeBlocks();
  void SetSource(std::shared_ptr<TVXBlockSource> Source) { source_ = std::move(Source); }
  // Spans handed out by GetByteSpan stay pinned until the same thread asks
  // again; an edit releases them all first (the readers are paused then).
  void ReleaseSpanPins();
  void DetectByteOrderMark(TVXDataFormat DefaultFormat);
  // Sets Size from the chain.
  void RecountSize();

  TVXDataBuffer* first_ = nullptr;
  TVXDataBuffer* last_ = nullptr;
  std::shared_ptr<TVXBlockSource> source_;

 private:
  friend class TVXBufferedEditor;
  friend class TVXBufferedConverter;
  // Decodes one character forward or backward at the cursor.
  template <bool Forward>
  WideChar Decode(TVXDataCursor& Cursor);
  // Puts the cursor on the lower end of the range and EndPos on the higher.
  void OrderRange(TVXDataCursor& Cursor, std::int64_t& EndPos);
  // Moves a cursor whose Position changed to the block holding it.
  void PlaceCursor(TVXDataCursor& Cursor, TVXDataBuffer* From);
  // Appends a new memory-only block with the given capacity.
  TVXDataBuffer* AppendBlock(std::int32_t Capacity);
  // Building a new object (Extract, Copy): a block moved over from another
  // chain, a copy of part of one (Expected: bytes still to come, for the
  // size of new blocks), an unloaded block bound to the shared source.
  void AppendMoved(TVXDataBuffer* Block, const std::shared_ptr<TVXBlockSource>& Source);
  void AppendCopy(TVXDataBuffer* From, std::int32_t Begin, std::int32_t End,
                  TVXBlockSource* Source, std::int64_t Expected);
  void AppendBound(std::int64_t SourceOffset, std::int32_t Count);
  // Links the blocks of S in at the cursor.
  void InsertChain(TVXDataCursor& Cursor, TVXEditorDataBuffered& S);
  // InsertData and InsertDataCopy: HandOver is the caller's pointer that the
  // listener may take (null: the listener gets a copy).
  void InsertWhole(TVXDataCursor& Cursor, TVXEditorData& Source,
                   std::unique_ptr<TVXEditorData>* HandOver, bool CopyForListener);

  std::mutex spanPinsLock_;
  std::vector<std::pair<std::thread::id, std::unique_ptr<TVXBlockPin>>> spanPins_;
};

}  // namespace scandroft
