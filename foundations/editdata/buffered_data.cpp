/*
 * Keeps editor content as a doubly linked chain of byte blocks, each either held in memory or
 * bound to an offset in a shared source and read from there on demand. Loading builds the chain
 * and removes a recognised byte order mark; cursors then map a byte position to a block and an
 * offset inside it, and decoding, copying, saving and searching walk the chain from that point.
 * Readers generally pin a block before acquiring its bytes. Anything that frees blocks first
 * releases the pins held for search spans. SetupDataFormat has to follow a change of Format,
 * because cursor movement depends on the character width.
 */
#include "foundations/editdata/buffered_data.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "foundations/editdata/buffered_convert.h"
#include "foundations/unicode/encoding.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

namespace scandroft {

// ---- TVXStreamSource ----

TVXStreamSource::TVXStreamSource(std::unique_ptr<TStream> stream, bool seekable)
    : FStream(std::move(stream)), FSeekable(seekable) {
  if (auto* h = dynamic_cast<THandleStream*>(FStream.get())) FHandle = h->Handle();
  // A sequential stream may already be partly consumed, so counting starts at its current position
  // and matches the absolute offsets the blocks are bound to.
  if (!FSeekable) FReadPosition = FStream->Position();
}

TVXStreamSource::~TVXStreamSource() = default;

void TVXStreamSource::ReadAt(std::int64_t offset, std::uint8_t* buffer, std::int32_t count) {
  std::int32_t done = 0;
  // pread takes the offset as an argument and leaves the file position alone, so several threads
  // can read through one handle without the lock. Other streams have to seek first, so the lock
  // covers the seek together with its reads.
  if (FHandle >= 0) {
    while (done < count) {
      const ssize_t n = ::pread(FHandle, buffer + done, count - done, offset + done);
      if (n < 0) {
        // A signal interrupted the call before it read anything; the same range is simply tried
        // again.
        if (errno == EINTR) continue;
        throw EVXSourceRead(Format("Cannot read the file: %s", {SysErrorMessage(errno)}));
      }
      if (n == 0) break;
      done += static_cast<std::int32_t>(n);
    }
  } else {
    std::lock_guard<std::mutex> lock(FLock);
    FStream->SetPosition(offset);
    while (done < count) {
      const std::size_t n = FStream->Read(buffer + done, count - done);
      if (n == 0) break;
      done += static_cast<std::int32_t>(n);
    }
  }
  // Both branches leave their loop early at the end of the data. A short read has to raise, since
  // the caller would otherwise take the unfilled tail of the buffer for file content.
  if (done < count)
    throw EVXSourceRead(
        "The file has changed on disk: it is shorter than when it was opened");
}

std::int64_t TVXStreamSource::ReadPosition() const { return FReadPosition; }

void TVXStreamSource::ReadForward(std::uint8_t* buffer, std::int32_t count) {
  std::lock_guard<std::mutex> lock(FLock);
  std::int32_t done = 0;
  while (done < count) {
    const std::size_t n = FStream->Read(buffer + done, count - done);
    if (n == 0) break;
    done += static_cast<std::int32_t>(n);
  }
  // Bytes read before a premature end are counted too, so the position still agrees with the
  // stream when the exception leaves.
  FReadPosition += done;
  if (done < count) throw EVXSourceRead("The data source ended early");
}

// ---- Construction ----

TVXEditorDataBuffered::TVXEditorDataBuffered() {
  Format = dfUTF16LE;
  SetupDataFormat();
}

TVXEditorDataBuffered::~TVXEditorDataBuffered() {
  TVXEditorDataBuffered::Clear();
}

// The block's constructor receives the old FLast as its predecessor, so FLast may only be updated
// afterwards. The offset -1 marks the block as memory-only.
TVXDataBuffer* TVXEditorDataBuffered::AppendBlock(std::int32_t capacity) {
  auto* b = new TVXDataBuffer(FLast, -1, capacity);
  if (!FFirst) FFirst = b;
  FLast = b;
  return b;
}

std::unique_ptr<TVXEditorDataBuffered> TVXEditorDataBuffered::CreateFromBytes(
    const AnsiString& bytes, TVXDataFormat format) {
  auto data = std::make_unique<TVXEditorDataBuffered>();
  data->Format = format;
  data->SetupDataFormat();
  for (std::size_t at = 0; at < bytes.size(); at += kBlockSize) {
    const auto n = static_cast<std::int32_t>(std::min<std::size_t>(kBlockSize, bytes.size() - at));
    TVXDataBuffer* b = data->AppendBlock(n);
    std::memcpy(b->Bytes(), bytes.data() + at, n);
    b->Count = n;
  }
  data->Size = static_cast<std::int64_t>(bytes.size());
  return data;
}

std::unique_ptr<TVXEditorDataBuffered> TVXEditorDataBuffered::CreateFromText(WideStringView text,
                                                                             TVXDataFormat format) {
  return CreateFromBytes(EncodeText(text, format), format);
}

// The layout is a length byte n, then n header bytes (the format and up to two flags), then the
// content from index n + 1. With n = 3 the content starts at index 4, so a block of exactly 4
// bytes holds none and gives null. Flags the header is too short for stay 0.
std::unique_ptr<TVXEditorDataBuffered> TVXEditorDataBuffered::CreateFromClipboardData(
    const std::vector<std::uint8_t>& block, std::uint8_t& flag1, std::uint8_t& flag2) {
  flag1 = flag2 = 0;
  if (block.size() < 2) return nullptr;
  const std::size_t n = block[0];
  const int format = block[1];
  // Input from another process: a header as long as the block, or a format
  // this program does not know, is not ours.
  if (n == 0 || !IsDefinedFormat(format) || block.size() <= n + 1) return nullptr;
  if (n >= 2) flag1 = block[2];
  if (n >= 3) flag2 = block[3];
  AnsiString bytes(block.begin() + static_cast<std::ptrdiff_t>(n + 1), block.end());
  auto data = CreateFromBytes(bytes, static_cast<TVXDataFormat>(format));
  if (data->FixedCharWidth > 1) data->TruncatePartialChar();
  return data;
}

// ---- Source stream ----

void TVXEditorDataBuffered::FreeBlocks() {
  // The span pins refer to blocks that are about to be freed, so they have to go first.
  ReleaseSpanPins();
  TVXDataBuffer* b = FFirst;
  while (b) {
    // The successor is fetched before the block is freed, as the block can't be asked for it
    // afterwards.
    TVXDataBuffer* next = b->Next;
    b->FreeUnlinked();
    b = next;
  }
  FFirst = FLast = nullptr;
}

// With load false this is a query: it reads nothing and returns whether some bound block is not in
// memory. With load true each block is read in and unbound, and the result is false. Either way
// the source is dropped once no block is bound to it.
bool TVXEditorDataBuffered::LoadAllBlocks(bool load) {
  bool unloaded = false;
  for (TVXDataBuffer* b = FFirst; b; b = b->Next) {
    if (load) {
      b->MakeMemoryOnly(FSource.get());
    } else if (b->Bound() && !b->Loaded()) {
      unloaded = true;
    }
  }
  // Blocks still bound keep the source open through their data object; the
  // object itself gives it up only when nothing refers to it any more.
  if (load || !unloaded) {
    bool stillBound = false;
    for (TVXDataBuffer* b = FFirst; b && !stillBound; b = b->Next) stillBound = b->Bound();
    if (!stillBound) FSource.reset();
  }
  return load ? false : unloaded;
}

// Rebinds the chain to a source that holds the same content starting at offset: with offset 3, the
// block at position 100 gets source offset 103. The source must match the chain byte for byte,
// because blocks not in memory will later be read from it.
void TVXEditorDataBuffered::AttachStream(std::shared_ptr<TVXBlockSource> source, bool doRegister,
                                         std::int64_t offset) {
  for (TVXDataBuffer* b = FFirst; b; b = b->Next) {
    if (b->Loaded()) {
      if (b->Bound()) b->BindSource(false, b->Position() + offset);
      else b->BindSource(doRegister, b->Position() + offset);
    } else {
      b->SourceOffset = b->Position() + offset;
    }
  }
  FSource = std::move(source);
}

// Empties the data but keeps the first block, unbound and with a count of 0, ready for reuse. It
// is the one case where a chain holds an empty block. Blocks are deleted from the end, so FLast
// stays correct at each step.
void TVXEditorDataBuffered::ClearToFirstBlock() {
  ReleaseSpanPins();
  if (!FFirst) {
    Size = 0;
    FSource.reset();
    return;
  }
  while (FLast != FFirst) {
    TVXDataBuffer* prev = FLast->Prev;
    delete FLast;
    FLast = prev;
  }
  if (FFirst->Bound()) {
    if (FFirst->Loaded()) FFirst->Unbind();
    else FFirst->SourceOffset = -1;
  }
  FFirst->Count = 0;
  Size = 0;
  FSource.reset();
}

// Trims memory-only blocks with more than 32 spare bytes: capacity 100 with 60 used shrinks to 60,
// while 70 used is left alone. The capacity never goes below 1, even for an empty block.
void TVXEditorDataBuffered::CompactBlocks() {
  for (TVXDataBuffer* b = FFirst; b; b = b->Next)
    if (!b->Bound() && b->Capacity() - b->Count > 32) b->SetCapacity(std::max(b->Count, 1));
}

// ---- Cursors ----

void TVXEditorDataBuffered::Clear() {
  TVXEditorData::Clear();
  FreeBlocks();
  Size = 0;
  FSource.reset();
  HasByteOrderMark = false;
}

bool TVXEditorDataBuffered::IsValidPosition(const TVXDataCursor& c) {
  if (c.Position < 0 || c.Position > Size) return false;
  if (Size == 0) return c.Block == FFirst && c.BlockOffset == 0;
  if (!c.Block || c.BlockOffset < 0 || c.BlockOffset > c.Block->Count) return false;
  // A position on the border of two blocks belongs to the later one. With blocks of 10 and 5
  // bytes, position 10 is offset 0 of the second block; only position 15, the end of the data, may
  // sit at a block's full count.
  if (c.BlockOffset == c.Block->Count && c.Block != FLast) return false;
  if (c.Block->Position() + c.BlockOffset != c.Position) return false;
  return TVXEditorData::IsValidPosition(c);
}

void TVXEditorDataBuffered::EnterBlock(TVXDataBuffer* b) {
  if (b && b->Bound() && FSource) b->Load(*FSource);
}

// Finds the block from Position alone and ignores the cursor's old block, so it also serves
// cursors whose Block is null or stale. Block ends up null only when the chain is empty. Position
// must already lie between 0 and Size.
void TVXEditorDataBuffered::LocateCursor(TVXDataCursor& c) {
  TVXDataBuffer* b = FFirst;
  if (c.Position > 0 && FFirst) {
    // Whole groups first, from the nearer end, then the blocks of one.
    if (TVXBlockGroup* g = FFirst->Group()) {
      // With Size 1000, position 700 is searched for from the last group backwards and position
      // 300 from the first group forwards. FLast has a group here because only a block standing
      // alone may lack one.
      if (Size / 2 < c.Position) {
        g = FLast->Group();
        while (g->Prev && g->First->Position() > c.Position) g = g->Prev;
      } else {
        while (g->Next && g->Next->First->Position() <= c.Position) g = g->Next;
      }
      b = g->First;
    }
    while (b->Next && b->Next->Position() <= c.Position) b = b->Next;
  }
  c.Block = b;
  c.BlockOffset = b ? static_cast<std::int32_t>(c.Position - b->Position()) : 0;
  EnterBlock(b);
}

// Uses the cursor's block as the starting point of the search, so that block must still be in the
// chain. Positions are compared afresh, which corrects a cursor whose Position was changed by
// hand.
void TVXEditorDataBuffered::ResyncCursor(TVXDataCursor& c) {
  if (!c.Block) {
    LocateCursor(c);
    return;
  }
  PlaceCursor(c, c.Block);
}

// Walks from b to the block holding c.Position, which is cheap for short moves. The block is
// loaded only if it differs from b; a caller passing b is expected to have entered it already.
void TVXEditorDataBuffered::PlaceCursor(TVXDataCursor& c, TVXDataBuffer* b) {
  TVXDataBuffer* const start = b;
  while (b->Next && b->Next->Position() <= c.Position) b = b->Next;
  while (b->Prev && b->Position() > c.Position) b = b->Prev;
  c.Block = b;
  c.BlockOffset = static_cast<std::int32_t>(c.Position - b->Position());
  if (b != start) EnterBlock(b);
}

// ---- Byte fetch ----

std::uint8_t TVXEditorDataBuffered::NextByte(TVXDataCursor& c) {
  TVXDataBuffer* b = c.Block;
  std::uint8_t byte;
  {
    TVXBlockPin pin(b);
    byte = b->Acquire(FSource.get())[c.BlockOffset];
  }
  ++c.Position;
  // Crossing into the next block happens right away, which keeps the border rule of
  // IsValidPosition. At the end of the data the cursor stays in the last block, with its offset
  // equal to the count.
  if (++c.BlockOffset >= b->Count && c.Position < Size && b->Next) {
    c.Block = b->Next;
    c.BlockOffset = 0;
    EnterBlock(c.Block);
  }
  return byte;
}

// Needs Position above 0. Stepping back from offset 0 goes to the last byte of the previous block,
// for example from position 10 to offset 9 of a 10-byte block. The byte returned is the one the
// cursor then stands on.
std::uint8_t TVXEditorDataBuffered::PrevByte(TVXDataCursor& c) {
  if (--c.BlockOffset < 0) {
    c.Block = c.Block->Prev;
    c.BlockOffset = c.Block->Count - 1;
    EnterBlock(c.Block);
  }
  --c.Position;
  TVXBlockPin pin(c.Block);
  return c.Block->Acquire(FSource.get())[c.BlockOffset];
}

// Reads through a copy, so the cursor moves only if the byte really continues a UTF-8 sequence.
// The result 0 can't be mistaken for such a byte, since they run from 0x80 to 0xBF.
std::uint8_t TVXEditorDataBuffered::NextContinuationByte(TVXDataCursor& c) {
  if (c.Position >= Size) return 0;
  TVXDataCursor probe = c;
  const std::uint8_t byte = NextByte(probe);
  if (!IsContinuationByte(byte)) return 0;
  c = probe;
  return byte;
}

namespace {

// Bytes by position for the decoder: in the cursor's block directly, in the
// neighbouring blocks through a second pin.
class ChainBytes {
 public:
  // The home block's range and byte pointer are fetched once, so most lookups cost a comparison
  // and an index. FPin keeps that pointer usable for the object's whole life.
  ChainBytes(TVXDataBuffer* block, TVXBlockSource* source)
      : FSource(source), FHome(block), FPin(block) {
    FBase = block->Position();
    FEnd = FBase + block->Count;
    FBytes = block->Acquire(source);
  }
  std::uint8_t operator()(std::int64_t p) {
    if (p >= FBase && p < FEnd) return FBytes[p - FBase];
    return Far(p);
  }

 private:
  // Serves positions outside the home block, such as the rest of a character split between two
  // blocks. One such block is remembered at a time; pinning another replaces it, and the search
  // starts from the last one used. The position must lie within the data, because the walk simply
  // stops at the chain's ends.
  std::uint8_t Far(std::int64_t p) {
    if (!FOther || p < FOther->Position() || p >= FOther->Position() + FOther->Count) {
      TVXDataBuffer* b = FOther ? FOther : FHome;
      while (b->Next && b->Position() + b->Count <= p) b = b->Next;
      while (b->Prev && b->Position() > p) b = b->Prev;
      FOtherPin.Pin(b);
      FOther = b;
      FOtherBytes = b->Acquire(FSource);
    }
    return FOtherBytes[p - FOther->Position()];
  }

  TVXBlockSource* FSource;
  TVXDataBuffer* FHome;
  TVXBlockPin FPin;
  std::int64_t FBase, FEnd;
  const std::uint8_t* FBytes;
  TVXDataBuffer* FOther = nullptr;
  TVXBlockPin FOtherPin;
  const std::uint8_t* FOtherBytes = nullptr;
};

}  // namespace

template <bool Forward>
WideChar TVXEditorDataBuffered::Decode(TVXDataCursor& c) {
  // A cursor without a block is located first. If it still has none the data is empty, and 0 is
  // returned.
  if (!c.Block) LocateCursor(c);
  if (!c.Block) return 0;
  const TVXCharDecoder& decoder = Decoder();
  std::int64_t pos = c.Position;
  WideChar ch;
  {
    // The inner scope ends the pins before PlaceCursor runs, which may load another block. The
    // decoder moves pos itself; the result is then clamped to the data, so a damaged sequence at
    // either end can't carry the cursor outside.
    ChainBytes at(c.Block, FSource.get());
    ch = Forward ? decoder.Next(at, pos, Size) : decoder.Previous(at, pos, Size);
  }
  if (pos < 0) pos = 0;
  if (pos > Size) pos = Size;
  c.Position = pos;
  PlaceCursor(c, c.Block);
  return ch;
}

WideChar TVXEditorDataBuffered::ReadNext(TVXDataCursor& c) { return Decode<true>(c); }

WideChar TVXEditorDataBuffered::ReadPrevious(TVXDataCursor& c) { return Decode<false>(c); }

// Without a fixed width each character has to be decoded to learn its length. With one, the target
// is computed: from position 10, three characters of width 2 lead to 16, or to Size if that is
// nearer. The 64-bit product keeps large counts from overflowing.
void TVXEditorDataBuffered::Advance(TVXDataCursor& c, std::int32_t count) {
  if (FixedCharWidth == 0) {
    for (std::int32_t i = 0; i < count && c.Position < Size; ++i) ReadNext(c);
    return;
  }
  const std::int64_t target = std::min(c.Position + std::int64_t{count} * FixedCharWidth, Size);
  if (!c.Block) {
    c.Position = target;
    LocateCursor(c);
    return;
  }
  c.Position = target;
  // A jump to the end goes straight to the last block instead of walking every block in between.
  // FLast is null when there is no data.
  if (target == Size) {
    const bool moved = c.Block != FLast;
    c.Block = FLast;
    c.BlockOffset = FLast ? FLast->Count : 0;
    if (moved) EnterBlock(FLast);
    return;
  }
  PlaceCursor(c, c.Block);
}

// Mirrors Advance and stops at position 0: with width 2, five characters back from position 6
// gives 0.
void TVXEditorDataBuffered::Retreat(TVXDataCursor& c, std::int32_t count) {
  if (FixedCharWidth == 0) {
    for (std::int32_t i = 0; i < count && c.Position > 0; ++i) ReadPrevious(c);
    return;
  }
  const std::int64_t target = std::max<std::int64_t>(c.Position - std::int64_t{count} * FixedCharWidth, 0);
  c.Position = target;
  if (!c.Block) {
    LocateCursor(c);
    return;
  }
  PlaceCursor(c, c.Block);
}

// Moves a position that may fall inside a character to a character border and gives the cursor a
// matching block. Positions outside the data are clamped to its start or end first.
void TVXEditorDataBuffered::AlignPosition(TVXDataCursor& c, bool forward) {
  if (c.Position <= 0 || Size == 0) {
    c.Position = 0;
    c.Block = FFirst;
    c.BlockOffset = 0;
    EnterBlock(FFirst);
    return;
  }
  if (c.Position >= Size) {
    c.Position = Size;
    c.Block = FLast;
    c.BlockOffset = FLast->Count;
    EnterBlock(FLast);
    return;
  }
  if (FixedCharWidth > 0) {
    // With width 4, position 10 has remainder 2 and becomes 12 going forward or 8 going back.
    // Rounding up can pass the end when the data stops in a partial character, hence the clamp
    // that follows.
    const std::int64_t r = c.Position % FixedCharWidth;
    if (r > 0) c.Position = forward ? c.Position - r + FixedCharWidth : c.Position - r;
    if (c.Position > Size) c.Position = Size;
    LocateCursor(c);
    return;
  }
  LocateCursor(c);
  if (Format == dfUTF8) {
    // A byte that is not a continuation byte starts a character, so the position is already good.
    // Otherwise the cursor runs past the remaining continuation bytes; that is the forward answer,
    // and the backward one is found by decoding back from there.
    TVXDataCursor probe = c;
    if (!IsContinuationByte(NextByte(probe))) return;
    c = probe;
    while (c.Position < Size) {
      probe = c;
      if (!IsContinuationByte(NextByte(probe))) break;
      c = probe;
    }
    if (!forward) {
      ReadPrevious(c);
      // The middle of a four-byte sequence is where its low surrogate starts;
      // the character starts two bytes earlier.
      if (c.Position >= 2 && c.Position < Size) {
        // Suppose a four-byte sequence fills positions 1 to 4 and the cursor began at 2. The scan
        // stops at 5, the first step back gives 3, the low surrogate's place, and the check at 1
        // finds the sequence, so a second step reaches 1.
        bool middle;
        {
          ChainBytes at(c.Block, FSource.get());
          middle = TVXCharDecoder::FourByteAt(at, c.Position - 2, Size) != 0;
        }
        if (middle) ReadPrevious(c);
      }
    }
    return;
  }
  // Double-byte: count the lead-capable bytes right before the position.
  const TVXCharDecoder& decoder = Decoder();
  if (decoder.Kind != TVXDecodeKind::Dbcs) return;
  // A byte that cannot lead always ends a character, so the lead-capable bytes after it pair up
  // from there. An even count means the position is already on a border; an odd count means it
  // splits a pair.
  TVXDataCursor walk = c;
  std::int64_t k = 0;
  bool reachedStart = true;
  while (walk.Position > 0) {
    if (!decoder.CanLead(PrevByte(walk))) {
      reachedStart = false;
      break;
    }
    ++k;
  }
  if (k % 2 == 0) return;
  if (reachedStart && forward) ++c.Position;
  else --c.Position;
  ResyncCursor(c);
}

// ---- Loading and saving ----

void TVXEditorDataBuffered::RecountSize() {
  // Relies on the last block's own position, so the positions along the chain have to be right
  // before this is called.
  Size = FLast ? FLast->Position() + FLast->Count : 0;
}

void TVXEditorDataBuffered::DetectByteOrderMark(TVXDataFormat defaultFormat) {
  TVXByteOrderMark mark;
  if (FFirst && Size > 0) {
    std::uint8_t head[4] = {0, 0, 0, 0};
    TVXBlockPin pin(FFirst);
    const std::uint8_t* d = FFirst->Acquire(FSource.get());
    // The first block may hold fewer than four bytes; the rest of head stays zero.
    std::memcpy(head, d, std::min<std::int32_t>(4, FFirst->Count));
    mark = RecogniseByteOrderMark(head, Size);
  }
  if (mark.Length == 0) {
    Format = defaultFormat;
    HasByteOrderMark = false;
  } else {
    Format = mark.Format;
    HasByteOrderMark = true;
    // The file holds nothing but the mark, so the chain is dropped altogether rather than left
    // with an empty block.
    if (mark.Length >= Size) {
      FreeBlocks();
      FSource.reset();
    } else {
      // The mark is not part of the content: its bytes leave the first block, and the later blocks
      // move down by the same amount. After a 3-byte mark, a block at position 100 is at 97.
      FFirst->DeleteBytes(0, mark.Length);
      if (FFirst->Next) FFirst->Next->ShiftPositions(-mark.Length);
    }
    RecountSize();
  }
  SetupDataFormat();
  if (FixedCharWidth > 1) TruncatePartialChar();
}

void TVXEditorDataBuffered::LoadFromStream(std::unique_ptr<TStream> stream, bool lazy,
                                           bool seekable, TVXDataFormat format) {
  NotifyResetting();
  // Sends NotifyReset on each way out, exceptions included, so it stays paired with the
  // NotifyResetting above.
  struct ResetOnExit {
    TVXEditorDataBuffered* Data;
    ~ResetOnExit() { Data->NotifyReset(); }
  } resetOnExit{this};
  Clear();
  try {
    // Loading begins at the stream's current position, not at its start. That position is added to
    // each bound block's source offset but not to its position in the data.
    const std::int64_t start = stream->Position();
    const std::int64_t size = stream->Size() - start;
    TStream* raw = stream.get();
    if (lazy) FSource = std::make_shared<TVXStreamSource>(std::move(stream), seekable);
    for (std::int64_t r = 0; r < size; r += kBlockSize) {
      const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(kBlockSize, size - r));
      TVXDataBuffer* b;
      if (lazy) {
        // A lazy block records its offset and count but has no capacity yet; its bytes are read
        // when something first needs them.
        b = new TVXDataBuffer(FLast, start + r, 0);
        if (!FFirst) FFirst = b;
        FLast = b;
      } else {
        b = AppendBlock(kBlockSize);
        raw->ReadBuffer(b->Bytes(), n);
      }
      b->Count = n;
    }
    // Size has to be set before the mark is looked for, since DetectByteOrderMark tests it.
    Size = size;
    if (size == 0 || format == dfBytes) {
      Format = format;
      SetupDataFormat();
    } else {
      DetectByteOrderMark(format);
    }
  } catch (...) {
    // A failed load leaves empty data in the requested format rather than a partial chain, and the
    // caller still gets the exception.
    Clear();
    Format = format;
    SetupDataFormat();
    throw;
  }
}

void TVXEditorDataBuffered::LoadFromStream(TStream& stream, TVXDataFormat format) {
  // Lets a borrowed stream pass through the overload that takes ownership: destroying the wrapper
  // leaves Inner alone. Loading can't be lazy here, because the caller's stream need not outlive
  // this call.
  struct NotOwned : TStream {
    explicit NotOwned(TStream& s) : Inner(s) {}
    std::size_t Read(void* b, std::size_t n) override { return Inner.Read(b, n); }
    std::size_t Write(const void* b, std::size_t n) override { return Inner.Write(b, n); }
    std::int64_t Seek(std::int64_t o, TSeekOrigin origin) override { return Inner.Seek(o, origin); }
    std::int64_t Size() override { return Inner.Size(); }
    void SetSize(std::int64_t size) override { Inner.SetSize(size); }
    TStream& Inner;
  };
  LoadFromStream(std::make_unique<NotOwned>(stream), false, true, format);
}

void TVXEditorDataBuffered::SaveToStream(TStream& stream) {
  if (Size == 0) return;
  TVXDataCursor c(0);
  c.Block = FFirst;
  SaveRangeToStream(stream, c, Size);
}

void TVXEditorDataBuffered::SaveRangeToStream(TStream& stream, const TVXDataCursor& cursor,
                                              std::int64_t endPos) {
  std::int64_t pos = cursor.Position;
  TVXDataBuffer* b = cursor.Block;
  if (!b) {
    TVXDataCursor c(pos);
    LocateCursor(c);
    b = c.Block;
  }
  std::vector<std::uint8_t> buffer;
  // Each block contributes the part that overlaps the range. With 10-byte blocks, positions 8 to
  // 13 give 2 bytes from offset 8 of the first block and 3 from offset 0 of the second.
  for (; b && pos < endPos; b = b->Next) {
    const std::int64_t from = pos - b->Position();
    const std::int64_t n = std::min<std::int64_t>(b->Count - from, endPos - pos);
    if (n <= 0) continue;
    TVXBlockPin pin(b);
    const std::uint8_t* d = b->Bytes();
    // A sequential source can't be read at an arbitrary offset, so a block still missing from
    // memory goes through Acquire instead of the direct read below.
    if (!d && b->Bound() && !SourceSeekable()) d = b->Acquire(FSource.get());
    if (d) {
      stream.WriteBuffer(d + from, static_cast<std::size_t>(n));
    } else {
      // Straight from the source, leaving the cache alone.
      buffer.resize(static_cast<std::size_t>(n));
      FSource->ReadAt(b->SourceOffset + from, buffer.data(), static_cast<std::int32_t>(n));
      stream.WriteBuffer(buffer.data(), buffer.size());
    }
    pos += n;
  }
}

std::vector<std::uint8_t> TVXEditorDataBuffered::CreateClipboardData(bool withHeader,
                                                                     std::uint8_t flag1,
                                                                     std::uint8_t flag2) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(Size) + 4);
  // The leading 3 counts the header bytes after it, which is the layout CreateFromClipboardData
  // reads back.
  if (withHeader) out = {3, static_cast<std::uint8_t>(Format), flag1, flag2};
  for (TVXDataBuffer* b = FFirst; b; b = b->Next) {
    EnterBlock(b);
    TVXBlockPin pin(b);
    const std::uint8_t* d = b->Acquire(FSource.get());
    if (b->Count > 0) out.insert(out.end(), d, d + b->Count);
  }
  // Without a header the content is closed by zero bytes as wide as the smallest character: one
  // zero for single-byte formats, two for UTF-16.
  if (!withHeader) out.insert(out.end(), static_cast<std::size_t>(MinBytesPerChar), 0);
  return out;
}

// ---- Re-encoding ----

// The chain as re-encoding sees it.
class TVXBufferedChain final : public IVXBlockList {
 public:
  explicit TVXBufferedChain(TVXEditorDataBuffered& data) : FData(data) {}

  TVXDataBuffer* FirstBlock() override { return FData.FFirst; }
  void MakeMemoryOnly(TVXDataBuffer* block) override {
    block->MakeMemoryOnly(FData.FSource.get());
  }
  // FLast is left alone: RecodeBlocks never drops the block its reader stands in, so the chain
  // keeps at least that one.
  void DropFirstBlock() override {
    TVXDataBuffer* next = FData.FFirst->Next;
    delete FData.FFirst;
    FData.FFirst = next;
  }
  void CutAfter(TVXDataBuffer* last) override {
    while (last->Next) delete last->Next;
    FData.FLast = last;
  }
  // The old chain is freed first, which also clears both ends; the new blocks then belong to the
  // data.
  void ReplaceChain(TVXBlockChain chain) override {
    FData.FreeBlocks();
    FData.FFirst = chain.First;
    FData.FLast = chain.Last;
  }

 private:
  TVXEditorDataBuffered& FData;
};

// Works on a copy of startCursor, so the caller's cursor doesn't move. The new object is still
// empty when it takes over the encoded chain, so nothing has to be freed, and its size is then
// counted from the blocks.
std::unique_ptr<TVXEditorDataBuffered> TVXEditorDataBuffered::CreateConverted(
    TVXEditorData& source, const TVXDataCursor& startCursor, std::int64_t endPos,
    TVXDataFormat format) {
  const TVXCharEncoder encoder(format);
  auto data = std::make_unique<TVXEditorDataBuffered>();
  data->Format = format;
  data->SetupDataFormat();
  TVXDataCursor c = startCursor;
  const TVXBlockChain chain = EncodeChain(source, c, endPos, encoder);
  data->FFirst = chain.First;
  data->FLast = chain.Last;
  data->RecountSize();
  if (data->FixedCharWidth > 1) data->TruncatePartialChar();
  return data;
}

void TVXEditorDataBuffered::ConvertDataFormat(TVXDataFormat format) {
  if (format == Format) return;
  const TVXCharEncoder encoder(format);
  if (Size == 0) {
    SetDataFormat(format);
    return;
  }
  // Every block in memory first, so a read error leaves the data as it was.
  if (LoadAllBlocks(false)) LoadAllBlocks(true);
  NotifyResetting();
  ReleaseSpanPins();
  TVXBufferedChain chain(*this);
  // Format must still be the old one here, because the characters are decoded with it while they
  // are re-encoded. Size is recounted and Format switched only afterwards.
  RecodeBlocks(*this, chain, encoder);
  RecountSize();
  Format = format;
  SetupDataFormat();
  if (FixedCharWidth > 1) TruncatePartialChar();
  NotifyReset();
}

// ---- Ranges ----

void TVXEditorDataBuffered::GetBytesInFormat(TVXDataCursor& cursor, TVXDataFormat format,
                                             std::int64_t endPos, AnsiString& bytes) {
  // Conversion is needed only between two different text formats. If either side is dfBytes, the
  // stored bytes are returned unchanged.
  if (format != Format && format != dfBytes && Format != dfBytes) {
    auto converted = CreateConverted(*this, cursor, endPos, format);
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(converted->Size));
    for (TVXDataBuffer* b = converted->FFirst; b; b = b->Next)
      bytes.append(reinterpret_cast<const char*>(b->Bytes()), b->Count);
    return;
  }
  TBytes raw;
  GetBytes(cursor, raw, endPos);
  bytes.assign(raw.begin(), raw.end());
}

// Replaces the contents of bytes and leaves the cursor where it was. An empty or reversed range
// gives no bytes.
void TVXEditorDataBuffered::GetBytes(TVXDataCursor& cursor, TBytes& bytes, std::int64_t endPos) {
  bytes.clear();
  if (endPos <= cursor.Position) return;
  bytes.reserve(static_cast<std::size_t>(endPos - cursor.Position));
  TVXDataCursor c = cursor;
  if (!c.Block) LocateCursor(c);
  std::int64_t pos = c.Position;
  for (TVXDataBuffer* b = c.Block; b && pos < endPos; b = b->Next) {
    const std::int64_t from = pos - b->Position();
    const std::int64_t n = std::min<std::int64_t>(b->Count - from, endPos - pos);
    if (n <= 0) continue;
    if (b != c.Block) EnterBlock(b);
    TVXBlockPin pin(b);
    const std::uint8_t* d = b->Acquire(FSource.get());
    bytes.insert(bytes.end(), d + from, d + from + n);
    pos += n;
  }
}

// Compares stored bytes, not decoded characters, and is true when range A ends without a
// difference, even if B goes on. An empty A therefore matches, while a B that ends first does not.
bool TVXEditorDataBuffered::SameText(const TVXDataCursor& cursorA, const TVXDataCursor& cursorB,
                                     std::int64_t endA, std::int64_t endB) {
  TVXDataCursor a = cursorA, b = cursorB;
  if (!a.Block) LocateCursor(a);
  if (!b.Block) LocateCursor(b);
  if (a.Position >= endA) return true;
  if (b.Position >= endB) return false;
  for (;;) {
    if (NextByte(a) != NextByte(b)) return false;
    if (a.Position >= endA) return true;
    if (b.Position >= endB) return false;
  }
}

void TVXEditorDataBuffered::TruncatePartialChar() {
  if (FixedCharWidth <= 1) return;
  std::int64_t r = Size % FixedCharWidth;
  if (r == 0) return;
  ReleaseSpanPins();
  Size -= r;
  // With width 4 and Size 10, two bytes are surplus. If the last block holds just one, it is
  // deleted and the block before it loses its final byte, leaving Size 8.
  while (FLast && FLast->Count <= r) {
    r -= FLast->Count;
    TVXDataBuffer* prev = FLast->Prev;
    delete FLast;
    FLast = prev;
  }
  if (!FLast) FFirst = nullptr;
  else if (r > 0) FLast->DeleteBytes(FLast->Count - static_cast<std::int32_t>(r), FLast->Count);
}

// ---- Byte spans for the searches ----

void TVXEditorDataBuffered::ReleaseSpanPins() {
  std::lock_guard<std::mutex> lock(FSpanPinsLock);
  FSpanPins.clear();
}

// Returns the longest run of bytes inside one block, from position towards limit. With 10-byte
// blocks, 8 towards 13 gives positions 8 and 9, while 13 towards 8 gives 10 to 12. The caller
// continues from the run's far end. Each thread has its own pin, so its span holds until its next
// non-empty request or ReleaseSpanPins.
TVXByteSpan TVXEditorDataBuffered::GetByteSpan(std::int64_t position, std::int64_t limit) {
  if (position == limit || !FFirst) return {};
  const bool forward = position < limit;
  // Going backwards, position is the exclusive end of the span, so the byte before it decides the
  // block.
  const std::int64_t probe = forward ? position : position - 1;
  std::lock_guard<std::mutex> lock(FSpanPinsLock);
  const auto me = std::this_thread::get_id();
  auto it = std::find_if(FSpanPins.begin(), FSpanPins.end(),
                         [&](const auto& e) { return e.first == me; });
  if (it == FSpanPins.end()) {
    FSpanPins.emplace_back(me, std::make_unique<TVXBlockPin>());
    it = FSpanPins.end() - 1;
  }
  // The block of the thread's previous span is the starting point, which makes a sequential search
  // step to a neighbour instead of searching the chain again.
  TVXDataBuffer* b = it->second->Block();
  if (!b) {
    TVXDataCursor c(probe);
    LocateCursor(c);
    b = c.Block;
  }
  while (b->Next && b->Position() + b->Count <= probe) b = b->Next;
  while (b->Prev && b->Position() > probe) b = b->Prev;
  if (b != it->second->Block()) {
    // The span before is done with: unpinned, a pass's last block is the one
    // the load drops, not a block kept from before the pass.
    it->second->Release();
    EnterBlock(b);
  }
  it->second->Pin(b);
  const std::uint8_t* d = b->Acquire(FSource.get());
  if (forward) {
    const std::int64_t end = std::min(b->Position() + b->Count, limit);
    return {d + (position - b->Position()), position, end - position};
  }
  const std::int64_t start = std::max(b->Position(), limit);
  return {d + (start - b->Position()), start, position - start};
}

// ---- Invariants ----

void TVXEditorDataBuffered::CheckInvariants() const {
  // The first broken rule raises std::logic_error. One walk along the chain checks links, groups
  // and positions together, with pos as the running sum of the counts.
  auto fail = [](const std::string& what) { throw std::logic_error("buffered data: " + what); };
  if (!FFirst != !FLast) fail("first and last block disagree");
  std::int64_t pos = 0;
  const TVXDataBuffer* prev = nullptr;
  int blocks = 0;
  const TVXBlockGroup* group = nullptr;
  std::int32_t members = 0;
  auto closeGroup = [&] {
    if (group && group->Count != members)
      fail("group counts " + std::to_string(group->Count) + " of " + std::to_string(members) +
           " blocks");
  };
  for (const TVXDataBuffer* b = FFirst; b; prev = b, b = b->Next) {
    ++blocks;
    if (b->Prev != prev) fail("broken back link at " + std::to_string(pos));
    if (!b->Group() && (b->Prev || b->Next)) fail("linked block without a group");
    if (b->Group() != group) {
      // Groups are contiguous runs, listed in chain order.
      closeGroup();
      // The first group must have no predecessor, and each later one must be its predecessor's
      // Next.
      if (group ? b->Group() != group->Next : b->Group() && b->Group()->Prev)
        fail("group out of order at " + std::to_string(pos));
      group = b->Group();
      members = 0;
      if (group && group->First != b) fail("group's first block is not its first");
    }
    ++members;
    if (b->Position() != pos) fail("block at " + std::to_string(pos) + " says " + std::to_string(b->Position()));
    if (b->Count < 0 || b->Count > kBlockSize) fail("block size " + std::to_string(b->Count));
    // Bound blocks are exempt, since a lazy block has its full count while its capacity is still
    // 0.
    if (!b->Bound() && b->Count > b->Capacity()) fail("memory block count above capacity");
    if (b->Count == 0 && (b != FFirst || b->Next)) fail("empty block in a chain");
    if (b->Bound() && !FSource) fail("bound block without a source");
    pos += b->Count;
  }
  closeGroup();
  if (group && group->Next) fail("a group after the chain's end");
  if (prev != FLast) fail("last block is not the chain's end");
  if (pos != Size) fail("size " + std::to_string(Size) + " but blocks hold " + std::to_string(pos));
}

}  // namespace scandroft
