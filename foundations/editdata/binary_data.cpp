/*
 * Implements byte comparison, searching, hexadecimal output, format changes and saving for data
 * classes that supply their bytes through GetByteSpan. A search wraps the object in a TSpanRuns,
 * passes the cursor's position to the shared byte search routines and calls ResyncCursor before
 * returning the result. The longer searches also share AbortRequested, through which another
 * thread can stop them.
 */
#include "foundations/editdata/binary_data.h"

#include <string_view>

#include "foundations/xml_writer/xml_writer.h"
#include "platform/streams.h"

namespace scandroft {
namespace {

// The searches read the data through its byte spans.
class TSpanRuns final : public TVXByteRunSource {
 public:
  // Keeps a reference only, so the adapter must not outlive the data; the callers hold it on the
  // stack for one search.
  explicit TSpanRuns(TVXEditorData& data) : FData(data) {}
  TVXByteRun GetRun(std::int64_t pos, std::int64_t limit) override {
    const TVXByteSpan s = FData.GetByteSpan(pos, limit);
    // The span's own start is passed on, since it may differ from pos, as in a backward run.
    return {s.Data, s.Position, s.Size};
  }

 private:
  TVXEditorData& FData;
};

}  // namespace

bool TVXEditorDataBinary::MatchBytes(TByteView bytes, TVXDataCursor& cursor, std::int64_t limit) {
  TSpanRuns runs(*this);
  const bool r = MatchBytesIn(runs, bytes, cursor.Position, limit, MinBytesPerChar, false);
  // Needed after a mismatch too, because a failed comparison also moves the cursor.
  ResyncCursor(cursor);
  return r;
}

bool TVXEditorDataBinary::MatchBytesIgnoreCase(TByteView bytes, TVXDataCursor& cursor,
                                               std::int64_t limit) {
  TSpanRuns runs(*this);
  // The last argument folds the stored bytes only: stored "Abc" matches the pattern "ABC" but not
  // "abc".
  const bool r = MatchBytesIn(runs, bytes, cursor.Position, limit, MinBytesPerChar, true);
  ResyncCursor(cursor);
  return r;
}

std::int64_t TVXEditorDataBinary::FindBytes(TByteView bytes, TVXDataCursor& cursor,
                                            std::int64_t limit) {
  TSpanRuns runs(*this);
  TVXByteSearchOptions o;
  // Passed as a pointer so that an abort set during the search is seen.
  o.AbortRequested = &AbortRequested;
  const std::int64_t r = FindBytesIn(runs, bytes, cursor.Position, limit, o);
  ResyncCursor(cursor);
  return r;
}

std::int64_t TVXEditorDataBinary::FindBytesIgnoreCase(TByteView bytes, TVXDataCursor& cursor,
                                                      std::int64_t limit) {
  TSpanRuns runs(*this);
  TVXByteSearchOptions o;
  o.IgnoreCase = true;
  o.AbortRequested = &AbortRequested;
  const std::int64_t r = FindBytesIn(runs, bytes, cursor.Position, limit, o);
  ResyncCursor(cursor);
  return r;
}

std::int32_t TVXEditorDataBinary::FindAnyBytes(std::span<const TBytes> patterns,
                                               TVXDataCursor& cursor, std::int64_t limit,
                                               std::int64_t& otherEnd) {
  TSpanRuns runs(*this);
  TVXByteSearchOptions o;
  o.AbortRequested = &AbortRequested;
  // The result is an index into patterns, not a position; the place of the match comes back in
  // otherEnd and the cursor.
  const int r = FindAnyBytesIn(runs, patterns, cursor.Position, limit, otherEnd, o);
  ResyncCursor(cursor);
  return r;
}

std::int32_t TVXEditorDataBinary::FindAnyBytesIgnoreCase(std::span<const TBytes> patterns,
                                                         TVXDataCursor& cursor,
                                                         std::int64_t limit,
                                                         std::int64_t& otherEnd) {
  TSpanRuns runs(*this);
  TVXByteSearchOptions o;
  o.IgnoreCase = true;
  o.AbortRequested = &AbortRequested;
  const int r = FindAnyBytesIn(runs, patterns, cursor.Position, limit, otherEnd, o);
  ResyncCursor(cursor);
  return r;
}

void TVXEditorDataBinary::WriteToXML(TVXXMLWriter& writer) {
  writer.WriteRawAttribute("format", DataFormatNames[Format]);
  for (std::int64_t pos = 0; pos < Size;) {
    const TVXByteSpan s = GetByteSpan(pos, Size);
    // An empty span would leave pos unchanged and the loop would never end.
    if (s.Size <= 0) break;
    writer.WriteHexText(std::string_view(reinterpret_cast<const char*>(s.Data), s.Size));
    // A span may be shorter than requested, so pos moves by what was delivered. Each byte makes
    // two digits of its own, so the pieces join without a seam.
    pos += s.Size;
  }
}

void TVXEditorDataBinary::SetDataFormat(TVXDataFormat newFormat) {
  if (newFormat != Format) {
    // The listener hears this while the old format is still in place, and NotifyReset only once
    // format, derived values and Size agree again.
    NotifyResetting();
    Format = newFormat;
    SetupDataFormat();
    // FixedCharWidth already belongs to the new format here, so this must come after
    // SetupDataFormat.
    if (FixedCharWidth > 1) TruncatePartialChar();
    NotifyReset();
  } else if (MinBytesPerChar == 0) {
    SetupDataFormat();
  }
}

void TVXEditorDataBinary::SaveToStreamWithBOM(TStream& stream, bool writeBom) {
  const std::string_view mark = writeBom ? BOMBytes(Format) : std::string_view();
  // Saving without a mark clears the flag even if the source began with one.
  HasByteOrderMark = !mark.empty();
  if (HasByteOrderMark) stream.WriteBuffer(mark.data(), mark.size());
  SaveToStream(stream);
}

}  // namespace scandroft
