#include "foundations/editdata/binary_data.h"

#include <string_view>

#include "foundations/xml_writer/xml_writer.h"
#include "platform/streams.h"

namespace scandroft {
namespace {

// The searches read the data through its byte spans.
class TSpanRuns final : public TVXByteRunSource {
 public:
  explicit TSpanRuns(TVXEditorData& Data) : Data_(Data) {}
  TVXByteRun GetRun(std::int64_t Pos, std::int64_t Limit) override {
    const TVXByteSpan S = Data_.GetByteSpan(Pos, Limit);
    return {S.Data, S.Position, S.Size};
  }

 private:
  TVXEditorData& Data_;
};

}  // namespace

bool TVXEditorDataBinary::MatchBytes(TByteView Bytes, TVXDataCursor& Cursor, std::int64_t Limit) {
  TSpanRuns Runs(*this);
  const bool R = MatchBytesIn(Runs, Bytes, Cursor.Position, Limit, MinBytesPerChar, false);
  ResyncCursor(Cursor);
  return R;
}

bool TVXEditorDataBinary::MatchBytesIgnoreCase(TByteView Bytes, TVXDataCursor& Cursor,
                                               std::int64_t Limit) {
  TSpanRuns Runs(*this);
  const bool R = MatchBytesIn(Runs, Bytes, Cursor.Position, Limit, MinBytesPerChar, true);
  ResyncCursor(Cursor);
  return R;
}

std::int64_t TVXEditorDataBinary::FindBytes(TByteView Bytes, TVXDataCursor& Cursor,
                                            std::int64_t Limit) {
  TSpanRuns Runs(*this);
  TVXByteSearchOptions O;
  O.AbortRequested = &AbortRequested;
  const std::int64_t R = FindBytesIn(Runs, Bytes, Cursor.Position, Limit, O);
  ResyncCursor(Cursor);
  return R;
}

std::int64_t TVXEditorDataBinary::FindBytesIgnoreCase(TByteView Bytes, TVXDataCursor& Cursor,
                                                      std::int64_t Limit) {
  TSpanRuns Runs(*this);
  TVXByteSearchOptions O;
  O.IgnoreCase = true;
  O.AbortRequested = &AbortRequested;
  const std::int64_t R = FindBytesIn(Runs, Bytes, Cursor.Position, Limit, O);
  ResyncCursor(Cursor);
  return R;
}

std::int32_t TVXEditorDataBinary::FindAnyBytes(std::span<const TBytes> Patterns,
                                               TVXDataCursor& Cursor, std::int64_t Limit,
                                               std::int64_t& OtherEnd) {
  TSpanRuns Runs(*this);
  TVXByteSearchOptions O;
  O.AbortRequested = &AbortRequested;
  const int R = FindAnyBytesIn(Runs, Patterns, Cursor.Position, Limit, OtherEnd, O);
  ResyncCursor(Cursor);
  return R;
}

std::int32_t TVXEditorDataBinary::FindAnyBytesIgnoreCase(std::span<const TBytes> Patterns,
                                                         TVXDataCursor& Cursor,
                                                         std::int64_t Limit,
                                                         std::int64_t& OtherEnd) {
  TSpanRuns Runs(*this);
  TVXByteSearchOptions O;
  O.IgnoreCase = true;
  O.AbortRequested = &AbortRequested;
  const int R = FindAnyBytesIn(Runs, Patterns, Cursor.Position, Limit, OtherEnd, O);
  ResyncCursor(Cursor);
  return R;
}

void TVXEditorDataBinary::WriteToXML(TVXXMLWriter& Writer) {
  Writer.WriteRawAttribute("format", DataFormatNames[Format]);
  for (std::int64_t Pos = 0; Pos < Size;) {
    const TVXByteSpan S = GetByteSpan(Pos, Size);
    if (S.Size <= 0) break;
    Writer.WriteHexText(std::string_view(reinterpret_cast<const char*>(S.Data), S.Size));
    Pos += S.Size;
  }
}

void TVXEditorDataBinary::SetDataFormat(TVXDataFormat NewFormat) {
  if (NewFormat != Format) {
    NotifyResetting();
    Format = NewFormat;
    SetupDataFormat();
    if (FixedCharWidth > 1) TruncatePartialChar();
    NotifyReset();
  } else if (MinBytesPerChar == 0) {
    SetupDataFormat();
  }
}

void TVXEditorDataBinary::SaveToStreamWithBOM(TStream& Stream, bool WriteBOM) {
  const std::string_view Mark = WriteBOM ? BOMBytes(Format) : std::string_view();
  HasByteOrderMark = !Mark.empty();
  if (HasByteOrderMark) Stream.WriteBuffer(Mark.data(), Mark.size());
  SaveToStream(Stream);
}

}  // namespace scandroft
