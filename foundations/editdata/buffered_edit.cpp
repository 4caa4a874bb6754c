// Editing buffered data: removing, inserting and copying ranges.
//
// An edit touches only the blocks at its ends. Data from another buffered
// object is linked in as cloned blocks; blocks that still mirror a source
// are split, never written into, so they stay reloadable; copies of ranges
// keep unloaded blocks bound to the shared source instead of reading them.
#include <algorithm>
#include <cstring>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"

namespace scandroft {

namespace {

// Free room of a block that may be written into; a block that mirrors its
// source takes no bytes.
std::int32_t Room(const TVXDataBuffer* b) {
  return b->Bound() ? 0 : b->Capacity() - b->Count;
}

// Neighbouring memory-only blocks that together hold no more than this are
// joined after an edit, so that many small edits cannot cut the chain into
// ever smaller blocks (every walk over the chain would grow with them).
constexpr std::int32_t kJoinLimit = kBlockSize / 2;
// Pieces of a source at most this long are read into memory when they
// could join a neighbour.
constexpr std::int32_t kSmallBoundPiece = kBlockSize / 16;
// Insertions up to this size are copied into the blocks at the cursor
// instead of having a block of their own linked in.
constexpr std::int64_t kInPlaceLimit = kBlockSize / 2;

// After an edit: the blocks from `from` (which starts at `start`) up to
// `stop` get positions that follow from their predecessors, and `stop` and
// every later block, which the edit left alone, move by what `stop` moved.
// A `stop` that is not reached (nil, or no longer in the chain) means every
// block is walked, which is slow but right.
void FixPositions(TVXDataBuffer* from, std::int64_t start, TVXDataBuffer* stop) {
  TVXDataBuffer* b = from;
  for (; b && b != stop; b = b->Next) {
    b->SetPosition(start);
    start += b->Count;
  }
  if (b) b->ShiftPositions(start - b->Position());
}

}  // namespace

// Helpers with access to the chain.
class TVXBufferedEditor {
 public:
  explicit TVXBufferedEditor(TVXEditorDataBuffered& d) : Data(d) {}

  void Unlink(TVXDataBuffer* b) {
    if (Data.FFirst == b) Data.FFirst = b->Next;
    if (Data.FLast == b) Data.FLast = b->Prev;
    b->MoveAfter(nullptr);
  }

  // Links b between prev and prev's successor (prev null: at the front).
  void LinkAfter(TVXDataBuffer* b, TVXDataBuffer* prev) {
    if (prev) {
      b->MoveAfter(prev);
    } else {
      b->MoveBefore(Data.FFirst);
      Data.FFirst = b;
    }
    if (!b->Next) Data.FLast = b;
  }

  // Splits the cursor's block at its offset so that the cursor lies on a
  // block boundary; returns the blocks before and after that boundary.
  std::pair<TVXDataBuffer*, TVXDataBuffer*> Gap(TVXDataCursor& c) {
    TVXDataBuffer* b = c.Block;
    if (!b) {
      if (!Data.FFirst) return {nullptr, nullptr};
      Data.LocateCursor(c);
      b = c.Block;
    }
    const std::int32_t o = c.BlockOffset;
    if (o == 0) return {b->Prev, b};
    if (o >= b->Count) return {b, b->Next};
    if (!b->Bound()) {
      TVXBlockPin pin(b);
      b->Acquire(Data.FSource.get());
    }
    TVXDataBuffer* second = b->Split(o, kBlockSize);
    if (Data.FLast == b) Data.FLast = second;
    return {b, second};
  }

  // A block can take part in a join: memory-only, or a small piece of a
  // seekable source, which is read and unbound (a failed read keeps it
  // bound; joining is only an economy).
  bool Joinable(TVXDataBuffer* b) {
    if (!b->Bound()) return true;
    if (b->Count > kSmallBoundPiece || !Data.SourceSeekable()) return false;
    try {
      b->MakeMemoryOnly(Data.FSource.get());
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }

  // Joins b's successor into b when both are joinable and small together.
  bool JoinNext(TVXDataBuffer* b) {
    TVXDataBuffer* n = b->Next;
    if (!n) return false;
    const std::int32_t total = b->Count + n->Count;
    if (total > kJoinLimit || !Joinable(b) || !Joinable(n)) return false;
    if (b->Capacity() < total) {
      const std::int32_t grown = b->Capacity() + b->Capacity() / 2 + 64;
      b->SetCapacity(std::min(kBlockSize, std::max(total, grown)));
    }
    n->CopyRangeTo(0, n->Count, b->Count, b);
    Unlink(n);
    n->FreeUnlinked();
    return true;
  }

  // Joins small neighbours from the block before `near` (null: the first
  // block) up to the block that starts at or after `to`. Positions must be
  // fixed. Returns a block that survived, near the edit.
  TVXDataBuffer* JoinAround(TVXDataBuffer* near, std::int64_t to) {
    TVXDataBuffer* start = near ? (near->Prev ? near->Prev : near) : Data.FFirst;
    for (TVXDataBuffer* b = start; b && b->Position() <= to;)
      if (!JoinNext(b)) b = b->Next;
    return start;
  }

  // Places a cursor at pos after an edit, next to a block that survived.
  void PlaceAfterEdit(TVXDataCursor& c, std::int64_t pos, TVXDataBuffer* near) {
    c.Position = pos;
    if (!Data.FFirst) {
      c.Block = nullptr;
      c.BlockOffset = 0;
      return;
    }
    if (!near) near = Data.FFirst;
    Data.PlaceCursor(c, near);
    if (c.BlockOffset == c.Block->Count && c.Block->Next) {
      c.Block = c.Block->Next;
      c.BlockOffset = 0;
    }
    Data.EnterBlock(c.Block);
  }

  // Removes pos .. pos + n. With `into`, the removed bytes go there: whole
  // blocks are moved, parts copied.
  void Remove(TVXDataCursor& c, std::int64_t n, TVXEditorDataBuffered* into) {
    const std::int64_t pos = c.Position;
    if (!c.Block) Data.LocateCursor(c);
    TVXDataBuffer* b = c.Block;
    std::int32_t o = c.BlockOffset;
    if (b && o == b->Count && b->Next) {
      b = b->Next;
      o = 0;
    }
    TVXDataBuffer* before = o > 0 ? b : (b ? b->Prev : nullptr);
    while (n > 0 && b) {
      const std::int32_t a = b->Count - o;
      TVXDataBuffer* next = b->Next;
      if (a <= n && o == 0) {
        Unlink(b);
        if (into) {
          into->AppendMoved(b, Data.FSource);
        } else {
          b->FreeUnlinked();
        }
        n -= a;
        b = next;
        continue;
      }
      const std::int32_t to = a <= n ? b->Count : o + static_cast<std::int32_t>(n);
      if (into) into->AppendCopy(b, o, to, Data.FSource.get(), n);
      if (b->Bound() && o > 0 && to < b->Count) b->MakeMemoryOnly(Data.FSource.get());
      b->DeleteBytes(o, to);
      n -= to - o;
      b = next;
      o = 0;
    }
    FixPositions(before ? before : Data.FFirst, before ? before->Position() : 0, b);
    Data.RecountSize();
    PlaceAfterEdit(c, pos, JoinAround(before, pos));
  }

  TVXEditorDataBuffered& Data;
};

// ---- Pieces of a new data object built by Extract and Copy ----

void TVXEditorDataBuffered::AppendMoved(TVXDataBuffer* b,
                                        const std::shared_ptr<TVXBlockSource>& source) {
  b->SetPosition(FLast ? FLast->Position() + FLast->Count : 0);
  b->MoveAfter(FLast);
  if (!FFirst) FFirst = b;
  FLast = b;
  if (b->Bound()) FSource = source;
  Size += b->Count;
}

void TVXEditorDataBuffered::AppendCopy(TVXDataBuffer* from, std::int32_t begin, std::int32_t end,
                                       TVXBlockSource* source, std::int64_t expected) {
  TVXBlockPin pin(from);
  const std::uint8_t* bytes = from->Acquire(source) + begin;
  std::int32_t n = end - begin;
  while (n > 0) {
    if (!FLast || Room(FLast) == 0)
      AppendBlock(static_cast<std::int32_t>(std::clamp<std::int64_t>(expected, n, kBlockSize)));
    const std::int32_t k = std::min(n, Room(FLast));
    FLast->InsertBytes(FLast->Count, bytes, k, 0);
    bytes += k;
    n -= k;
    Size += k;
    expected -= k;
  }
}

void TVXEditorDataBuffered::AppendBound(std::int64_t sourceOffset, std::int32_t count) {
  auto* b = new TVXDataBuffer(FLast, sourceOffset, 0);
  b->Count = count;
  if (!FFirst) FFirst = b;
  FLast = b;
  Size += count;
}

// ---- Removing ----

void TVXEditorDataBuffered::OrderRange(TVXDataCursor& cursor, std::int64_t& endPos) {
  if (endPos >= cursor.Position) return;
  const std::int64_t start = endPos;
  endPos = cursor.Position;
  cursor.Position = start;
  ResyncCursor(cursor);
}

void TVXEditorDataBuffered::Delete(TVXDataCursor& cursor, std::int64_t endPos) {
  if (Listener) {
    Extract(cursor, endPos);
    return;
  }
  OrderRange(cursor, endPos);
  TVXUpdateGuard update(*this, cursor.Position);
  ReleaseSpanPins();  // the readers holding spans are paused now
  const std::int64_t n = endPos - cursor.Position;
  if (n > 0) TVXBufferedEditor(*this).Remove(cursor, n, nullptr);
  Modified = true;
  update.Delta = -n;
}

std::unique_ptr<TVXEditorData> TVXEditorDataBuffered::Extract(TVXDataCursor& cursor,
                                                              std::int64_t endPos) {
  OrderRange(cursor, endPos);
  TVXUpdateGuard update(*this, cursor.Position);
  ReleaseSpanPins();  // the readers holding spans are paused now
  const std::int64_t pos = cursor.Position;
  const std::int64_t n = endPos - pos;
  auto removed = std::make_unique<TVXEditorDataBuffered>();
  removed->Format = Format;
  removed->SetupDataFormat();
  if (n > 0) TVXBufferedEditor(*this).Remove(cursor, n, removed.get());
  update.Delta = -n;
  return NotifyDeleted(std::move(removed), pos);
}

// ---- Inserting ----

void TVXEditorDataBuffered::InsertRawBytes(TVXDataCursor& c, const std::uint8_t* buffer,
                                           std::int64_t count) {
  if (count <= 0) return;
  const std::int64_t pos = c.Position;
  TVXBufferedEditor edit(*this);
  TVXDataBuffer* b = c.Block;
  if (!b && FFirst) {
    LocateCursor(c);
    b = c.Block;
  }
  std::int32_t o = b ? c.BlockOffset : 0;
  if (b && o == 0 && b->Prev && Room(b->Prev) > 0) {
    b = b->Prev;
    o = b->Count;
  }
  TVXDataBuffer* touched = b ? b->Prev : nullptr;
  std::int64_t r = count;
  while (r > 0) {
    if (!b) {
      b = AppendBlock(kBlockSize);
      const auto k = static_cast<std::int32_t>(std::min<std::int64_t>(r, kBlockSize));
      b->InsertBytes(0, buffer, k, 0);
      buffer += k;
      r -= k;
      o = k;
      continue;
    }
    if (!b->Bound() && Room(b) < r && b->Capacity() < kBlockSize) {
      // A block below full size grows before anything is split.
      const std::int64_t grown = b->Capacity() + b->Capacity() / 2 + 64;
      b->SetCapacity(static_cast<std::int32_t>(
          std::min<std::int64_t>(kBlockSize, std::max<std::int64_t>(b->Count + r, grown))));
    }
    if (Room(b) >= r) {
      b->InsertBytes(o, buffer, static_cast<std::int32_t>(r), 0);
      o += static_cast<std::int32_t>(r);
      r = 0;
      break;
    }
    if (o == b->Count) {
      const auto k = static_cast<std::int32_t>(std::min<std::int64_t>(r, Room(b)));
      if (k > 0) {
        b->InsertBytes(o, buffer, k, 0);
        buffer += k;
        r -= k;
        o += k;
      }
      if (r > 0) {
        b = b->Next;
        o = 0;
        if (b) b->SetPosition(b->Prev->Position() + b->Prev->Count);
      }
      continue;
    }
    if (o > 0) {
      if (!b->Bound()) {
        TVXBlockPin pin(b);
        b->Acquire(FSource.get());
      }
      TVXDataBuffer* second = b->Split(o, kBlockSize);
      if (FLast == b) FLast = second;
      continue;
    }
    // At the start of a full (or bound) block: a new block before it.
    auto* fresh = new TVXDataBuffer(
        nullptr, -1, static_cast<std::int32_t>(std::clamp<std::int64_t>(r, 64, kBlockSize)));
    edit.LinkAfter(fresh, b->Prev);
    const auto k = static_cast<std::int32_t>(std::min<std::int64_t>(r, kBlockSize));
    fresh->InsertBytes(0, buffer, k, 0);
    buffer += k;
    r -= k;
  }
  // Blocks after the last one written to are as they were.
  FixPositions(touched ? touched : FFirst, touched ? touched->Position() : 0, b ? b->Next : nullptr);
  RecountSize();
  edit.PlaceAfterEdit(c, pos + count, edit.JoinAround(touched, pos + count));
}

void TVXEditorDataBuffered::InsertBytes(TVXDataCursor& cursor, const TBytes& bytes) {
  const std::int64_t pos = cursor.Position;
  TVXUpdateGuard update(*this, pos);
  ReleaseSpanPins();
  InsertRawBytes(cursor, bytes.data(), static_cast<std::int64_t>(bytes.size()));
  update.Delta = static_cast<std::int64_t>(bytes.size());
  if (Listener) {
    NotifyInserted(TVXEditorDataBigBuffer::Create(TBytes(bytes), Format), pos, false);
  } else {
    Modified = true;
  }
}

void TVXEditorDataBuffered::InsertChain(TVXDataCursor& c, TVXEditorDataBuffered& s) {
  TVXBufferedEditor edit(*this);
  const std::int64_t pos = c.Position;
  const bool keepsBlocks = FSource && s.FSource == FSource;
  if (Size > 0 && s.Size <= kInPlaceLimit && !keepsBlocks) {
    // A small piece goes into the blocks at the cursor: linking its blocks
    // in would split a block for every insertion.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(s.Size));
    for (TVXDataBuffer* sb = s.FFirst; sb; sb = sb->Next) {
      TVXBlockPin pin(sb);
      const std::uint8_t* from = sb->Acquire(s.FSource.get());
      bytes.insert(bytes.end(), from, from + sb->Count);
    }
    InsertRawBytes(c, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return;
  }
  if (!FSource && s.FSource) FSource = s.FSource;
  const bool shared = FSource && s.FSource == FSource;
  auto [prev, stop] = edit.Gap(c);
  // The one empty block of empty data takes the bytes (or goes below).
  if (FFirst && FFirst->Count == 0) {
    prev = FFirst;
    stop = nullptr;
  }
  TVXDataBuffer* firstChanged = prev;
  for (TVXDataBuffer* sb = s.FFirst; sb; sb = sb->Next) {
    if (sb->Count == 0) continue;
    const bool keepBound = shared && sb->Bound();
    if (!keepBound && prev && !prev->Bound() && prev->Count + sb->Count <= kBlockSize) {
      if (Room(prev) < sb->Count) {
        const std::int32_t grown = prev->Capacity() + prev->Capacity() / 2 + 64;
        prev->SetCapacity(std::min(kBlockSize, std::max(prev->Count + sb->Count, grown)));
      }
      TVXBlockPin pin(sb);
      sb->Acquire(s.FSource.get());
      sb->CopyRangeTo(0, sb->Count, prev->Count, prev);
      continue;
    }
    TVXDataBuffer* clone;
    if (keepBound) {
      clone = sb->Clone(nullptr, 0, true);
    } else {
      TVXBlockPin pin(sb);
      sb->Acquire(s.FSource.get());
      clone = new TVXDataBuffer(nullptr, -1, kBlockSize);
      sb->CopyRangeTo(0, sb->Count, 0, clone);
    }
    edit.LinkAfter(clone, prev);
    if (!firstChanged) firstChanged = clone;
    prev = clone;
  }
  if (FFirst && FFirst->Count == 0 && FFirst->Next) {
    TVXDataBuffer* empty = FFirst;
    edit.Unlink(empty);
    empty->FreeUnlinked();
    if (firstChanged == empty) firstChanged = nullptr;
  }
  TVXDataBuffer* from = firstChanged ? firstChanged : FFirst;
  FixPositions(from, from == FFirst ? 0 : from->Position(), stop);
  RecountSize();
  edit.PlaceAfterEdit(c, pos + s.Size, edit.JoinAround(firstChanged, pos + s.Size));
}

void TVXEditorDataBuffered::InsertWhole(TVXDataCursor& cursor, TVXEditorData& source,
                                        std::unique_ptr<TVXEditorData>* handOver,
                                        bool copyForListener) {
  const std::int64_t pos = cursor.Position;
  std::unique_ptr<TVXEditorData> converted;
  auto* binary = dynamic_cast<TVXEditorDataBinary*>(&source);
  if (!binary || (source.Format != Format && source.Format != dfBytes && Format != dfBytes)) {
    TVXDataCursor start(0);
    source.LocateCursor(start);
    converted = CreateConverted(source, start, source.Size, Format);
  }
  TVXEditorData& s = converted ? *converted : source;
  TVXUpdateGuard update(*this, pos);
  ReleaseSpanPins();
  if (auto* chain = dynamic_cast<TVXEditorDataBuffered*>(&s)) {
    if (s.Size > 0) InsertChain(cursor, *chain);
  } else {
    // A read-only byte source: its bytes, in this data's format.
    if (s.Format != Format) binary->SetDataFormat(Format);
    TBytes bytes;
    TVXDataCursor start(0);
    s.LocateCursor(start);
    s.GetBytes(start, bytes, s.Size);
    InsertRawBytes(cursor, bytes.data(), static_cast<std::int64_t>(bytes.size()));
  }
  update.Delta = s.Size;
  if (!Listener) {
    if (!AppendMode) Modified = true;
    return;
  }
  std::unique_ptr<TVXEditorData> given;
  if (converted) {
    given = std::move(converted);
  } else if (handOver && !copyForListener) {
    given = std::move(*handOver);
  } else {
    TVXDataCursor start(0);
    source.LocateCursor(start);
    given = source.Copy(start, source.Size);
  }
  NotifyInserted(std::move(given), pos, AppendMode);
}

void TVXEditorDataBuffered::InsertData(TVXDataCursor& cursor,
                                       std::unique_ptr<TVXEditorData>& source) {
  InsertWhole(cursor, *source, &source, false);
}

void TVXEditorDataBuffered::InsertDataCopy(TVXDataCursor& cursor, TVXEditorData& source) {
  InsertWhole(cursor, source, nullptr, true);
}

void TVXEditorDataBuffered::InsertRange(TVXDataCursor& cursor, TVXEditorData& source,
                                        TVXDataCursor& sourceCursor, std::int64_t sourceEnd) {
  std::unique_ptr<TVXEditorData> piece;
  auto* binary = dynamic_cast<TVXEditorDataBinary*>(&source);
  if (binary && (source.Format == Format || source.Format == dfBytes || Format == dfBytes))
    piece = source.Copy(sourceCursor, sourceEnd);
  else
    piece = CreateConverted(source, sourceCursor, sourceEnd, Format);
  InsertData(cursor, piece);
}

void TVXEditorDataBuffered::InsertText(TVXDataCursor& cursor, WideStringView text) {
  std::unique_ptr<TVXEditorData> piece = CreateFromText(text, Format);
  InsertData(cursor, piece);
}

void TVXEditorDataBuffered::InsertBytesAs(TVXDataCursor& cursor, const AnsiString& bytes,
                                          TVXDataFormat format) {
  std::unique_ptr<TVXEditorData> piece = CreateFromBytes(bytes, format);
  InsertData(cursor, piece);
}

// ---- Copying ----

std::unique_ptr<TVXEditorData> TVXEditorDataBuffered::Copy(TVXDataCursor& cursor,
                                                           std::int64_t endPos) {
  auto x = std::make_unique<TVXEditorDataBuffered>();
  x->Format = Format;
  x->SetupDataFormat();
  if (endPos <= cursor.Position) return x;
  TVXDataCursor c = cursor;
  if (!c.Block) LocateCursor(c);
  const bool lazy = SourceSeekable() && endPos - c.Position > kBlockSize;
  std::int64_t pos = c.Position;
  for (TVXDataBuffer* b = c.Block; b && pos < endPos; b = b->Next) {
    const auto from = static_cast<std::int32_t>(pos - b->Position());
    const auto to = static_cast<std::int32_t>(std::min<std::int64_t>(b->Count, endPos - b->Position()));
    if (to <= from) continue;
    if (lazy && b->Bound()) {
      x->AppendBound(b->SourceOffset + from, to - from);
      x->FSource = FSource;
    } else {
      x->AppendCopy(b, from, to, FSource.get(), endPos - pos);
    }
    pos += to - from;
  }
  return x;
}

}  // namespace scandroft
