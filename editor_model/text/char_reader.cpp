#include "editor_model/text/char_reader.h"

#include <algorithm>

namespace scandroft {

namespace {

// The decoder looks at most two bytes back (between the halves of a pair)
// and three ahead.
constexpr std::int64_t kLookBehind = 4;
constexpr std::int64_t kLookAhead = 4;
// Below this the data object reads instead: lending bytes costs more.
constexpr std::int64_t kMinLend = 64;

}  // namespace

TVXCharReader::TVXCharReader(TVXEditorData& data, std::int64_t from)
    : FData(data), FDecoder(&CharDecoderOf(data.Format)), FPos(from), FCursor(from) {}

bool TVXCharReader::Lend() {
  if (FNoSpans) return false;
  const std::int64_t from = std::max<std::int64_t>(FPos - kLookBehind, 0);
  TVXByteSpan span = FData.GetByteSpan(from, FData.Size);
  if (span.Size <= 0 || span.Position != from) {
    FNoSpans = true;
    return false;
  }
  FBytes = span.Data;
  FBase = span.Position;
  const std::int64_t end = span.Position + span.Size;
  FSafeLow = FBase == 0 ? 0 : FBase + kLookBehind;
  FSafeHigh = end == FData.Size ? end : end - kLookAhead;
  return FPos >= FSafeLow && FPos < FSafeHigh;
}

WideChar TVXCharReader::NextSlow() {
  if (FData.Size - FPos >= kMinLend && Lend()) return Next();
  FSafeLow = FSafeHigh = 0;  // reading through the data ends what it lent
  if (!FCursorValid || FCursor.Position != FPos) {
    FCursor.Position = FPos;
    if (FCursorValid)
      FData.ResyncCursor(FCursor);
    else
      FData.LocateCursor(FCursor);
    FCursorValid = true;
  }
  WideChar ch = FData.ReadNext(FCursor);
  FPos = FCursor.Position;
  return ch;
}

}  // namespace scandroft
