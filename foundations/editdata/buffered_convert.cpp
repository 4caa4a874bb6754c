// Re-encoding editor data into another data format.
#include <algorithm>
#include <cstring>

#include "foundations/editdata/buffered_data.h"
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
  std::pair<TVXDataBuffer*, TVXDataBuffer*> Release() {
    auto chain = std::make_pair(FFirst, FLast);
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

std::unique_ptr<TVXEditorDataBuffered> TVXEditorDataBuffered::CreateConverted(
    TVXEditorData& source, const TVXDataCursor& startCursor, std::int64_t endPos,
    TVXDataFormat format) {
  const TVXCharEncoder encoder(format);
  auto data = std::make_unique<TVXEditorDataBuffered>();
  data->Format = format;
  data->SetupDataFormat();
  TVXDataCursor c = startCursor;
  source.ResyncCursor(c);
  {
    ChainWriter writer(encoder, std::max(source.MinBytesPerChar, 1), data->MaxBytesPerChar);
    while (c.Position < endPos) writer.Put(source, c, endPos);
    auto [first, last] = writer.Release();
    data->FFirst = first;
    data->FLast = last;
  }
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
  const int oldFormat = Format;
  if (IsSingleByteCodePage(format) && IsSingleByteCodePage(oldFormat)) {
    // Byte for byte.
    const WideChar* table = CodePageToUnicode(static_cast<TVXDataFormat>(oldFormat));
    for (TVXDataBuffer* b = FFirst; b; b = b->Next) {
      b->MakeMemoryOnly(FSource.get());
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
    LocateCursor(reader);
    TVXDataBuffer* w = FFirst;
    w->MakeMemoryOnly(FSource.get());
    std::int32_t wo = 0;
    while (reader.Position < Size) {
      const WideChar ch = ReadNext(reader);
      if (wo == w->Count) {
        w = w->Next;
        w->MakeMemoryOnly(FSource.get());
        wo = 0;
      }
      encoder.Encode(ch, w->Bytes() + wo);
      ++wo;
    }
    w->Count = wo;
    while (w->Next) delete w->Next;
    FLast = w;
    // Blocks emptied at the front are impossible: the writer starts in the
    // first block and every character gives one byte.
    for (TVXDataBuffer* b = FFirst; b && b->Next; b = b->Next) b->Next->Position = b->Position + b->Count;
    RecountSize();
  } else {
    // Rebuild, releasing old blocks once the reader is past them.
    ChainWriter writer(encoder, MinBytesPerChar, MaxBytesOf(format));
    TVXDataCursor reader(0);
    LocateCursor(reader);
    while (reader.Position < Size) {
      if (writer.Put(*this, reader, Size)) {
        // The decoder may look a few bytes back; keep a margin.
        while (FFirst != reader.Block && FFirst->Next != reader.Block &&
               FFirst->Position + FFirst->Count + 8 <= reader.Position) {
          TVXDataBuffer* next = FFirst->Next;
          delete FFirst;
          FFirst = next;
        }
      }
    }
    FreeBlocks();
    auto [first, last] = writer.Release();
    FFirst = first;
    FLast = last;
    RecountSize();
  }
  Format = format;
  SetupDataFormat();
  if (FixedCharWidth > 1) TruncatePartialChar();
  NotifyReset();
}

}  // namespace scandroft
