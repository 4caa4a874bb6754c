// Re-encoding editor data into another data format.
#include "foundations/editdata/buffered_convert.h"

#include <algorithm>
#include <cstring>

#include "foundations/unicode/code_pages.h"
#include "foundations/unicode/encoding.h"

namespace scandroft {

namespace {

bool IsSingleByteCodePage(int format) { return format >= dfWin1250 && format <= dfEBCDIC1026; }

// The most bytes one code unit takes in a format.
std::int32_t MaxBytesOf(TVXDataFormat format) {
  switch (format) {
    case dfUTF8: return 3;
    case dfUTF32LE:
    case dfUTF32BE: return 4;
    case dfUTF16LE:
    case dfUTF16BE: return 2;
    default: return IsDBCSFormat(format) ? 2 : 1;
  }
}

// Appends encoded characters to a chain of new memory-only blocks, each
// sized for the most bytes the rest of the source can need.
class ChainWriter {
 public:
  ChainWriter(const TVXCharEncoder& encoder, std::int32_t sourceMinBytes, std::int32_t maxBytes)
      : FEncoder(encoder), FSourceMin(sourceMinBytes), FMaxBytes(maxBytes) {}
  ~ChainWriter() {
    while (FFirst) {
      TVXDataBuffer* next = FFirst->Next;
      FFirst->FreeUnlinked();
      FFirst = next;
    }
  }

  // Reads one character at c (below endPos) and writes it; a surrogate
  // pair becomes one character where the target has a form for it.
  // Returns true when a new block was started.
  bool Put(TVXEditorData& source, TVXDataCursor& c, std::int64_t endPos) {
    std::uint8_t bytes[2 * kMaxEncodedChar];
    const WideChar ch = source.ReadNext(c);
    int n;
    const TVXDataFormat target = FEncoder.Format();
    const bool pairs = target == dfUTF8 || target == dfUTF32LE || target == dfUTF32BE;
    if (pairs && IsHighSurrogate(ch) && c.Position < endPos) {
      TVXDataCursor ahead = c;
      const WideChar low = source.ReadNext(ahead);
      if (IsLowSurrogate(low)) {
        c = ahead;
        n = FEncoder.EncodePair(ch, low, bytes);
      } else {
        n = FEncoder.Encode(ch, bytes);
      }
    } else {
      n = FEncoder.Encode(ch, bytes);
    }
    bool started = false;
    if (!FLast || FLast->Count >= FEncoder.FillLimit() || FLast->Count + n > FLast->Capacity()) {
      const std::int64_t rest = std::max<std::int64_t>(endPos - c.Position, 0);
      const std::int64_t need = (rest / FSourceMin) * FMaxBytes + n;
      const auto capacity = static_cast<std::int32_t>(std::min<std::int64_t>(kBlockSize, need));
      FLast = new TVXDataBuffer(FLast, -1, capacity);
      if (!FFirst) FFirst = FLast;
      started = true;
    }
    std::memcpy(FLast->Bytes() + FLast->Count, bytes, n);
    FLast->Count += n;
    return started;
  }

  // Hands the chain over.
  TVXBlockChain Release() {
    const TVXBlockChain chain{FFirst, FLast};
    FFirst = FLast = nullptr;
    return chain;
  }

 private:
  const TVXCharEncoder& FEncoder;
  std::int32_t FSourceMin, FMaxBytes;
  TVXDataBuffer* FFirst = nullptr;
  TVXDataBuffer* FLast = nullptr;
};

}  // namespace

TVXBlockChain EncodeChain(TVXEditorData& source, TVXDataCursor& cursor, std::int64_t endPos,
                          const TVXCharEncoder& encoder) {
  source.ResyncCursor(cursor);
  ChainWriter writer(encoder, std::max(source.MinBytesPerChar, 1), MaxBytesOf(encoder.Format()));
  while (cursor.Position < endPos) writer.Put(source, cursor, endPos);
  return writer.Release();
}

void RecodeBlocks(TVXEditorData& data, IVXBlockList& blocks, const TVXCharEncoder& encoder) {
  const TVXDataFormat format = encoder.Format();
  const int oldFormat = data.Format;
  if (IsSingleByteCodePage(format) && IsSingleByteCodePage(oldFormat)) {
    // Byte for byte.
    const WideChar* table = CodePageToUnicode(static_cast<TVXDataFormat>(oldFormat));
    for (TVXDataBuffer* b = blocks.FirstBlock(); b; b = b->Next) {
      blocks.MakeMemoryOnly(b);
      std::uint8_t* d = b->Bytes();
      for (std::int32_t i = 0; i < b->Count; ++i) {
        std::uint8_t out;
        encoder.Encode(table ? table[d[i]] : WideChar(d[i]), &out);
        d[i] = out;
      }
    }
  } else if (IsSingleByteCodePage(format) && oldFormat != dfUTF8) {
    // In place: one byte per character, so the writer never overtakes the
    // reader. (UTF-8 is rebuilt: its decoder looks back into bytes the
    // writer may have replaced.)
    TVXDataCursor reader(0);
    data.LocateCursor(reader);
    TVXDataBuffer* w = blocks.FirstBlock();
    blocks.MakeMemoryOnly(w);
    std::int32_t wo = 0;
    while (reader.Position < data.Size) {
      const WideChar ch = data.ReadNext(reader);
      if (wo == w->Count) {
        w = w->Next;
        blocks.MakeMemoryOnly(w);
        wo = 0;
      }
      encoder.Encode(ch, w->Bytes() + wo);
      ++wo;
    }
    w->Count = wo;
    blocks.CutAfter(w);
    // Blocks emptied at the front are impossible: the writer starts in the
    // first block and every character gives one byte.
    for (TVXDataBuffer* b = blocks.FirstBlock(); b && b->Next; b = b->Next)
      b->Next->SetPosition(b->Position() + b->Count);
  } else {
    // Rebuild, releasing old blocks once the reader is past them.
    ChainWriter writer(encoder, data.MinBytesPerChar, MaxBytesOf(format));
    TVXDataCursor reader(0);
    data.LocateCursor(reader);
    while (reader.Position < data.Size) {
      if (writer.Put(data, reader, data.Size)) {
        // The decoder may look a few bytes back; keep a margin.
        for (TVXDataBuffer* first = blocks.FirstBlock();
             first != reader.Block && first->Next != reader.Block &&
             first->Position() + first->Count + 8 <= reader.Position;
             first = blocks.FirstBlock())
          blocks.DropFirstBlock();
      }
    }
    blocks.ReplaceChain(writer.Release());
  }
}

}  // namespace scandroft
