// The line (or 16-byte row) sections of a search's results. A line longer
// than kLongLine characters is not kept whole: each match on it gets a
// section of its own holding a window of text around it, "…" where the
// line was cut, so results grow with the number of matches and never with
// the length of a line.
#include <algorithm>

#include "engine/run/scandroft_thread.h"
#include "foundations/editdata/big_buffer.h"
#include "model/action/action.h"
#include "model/results/results.h"

namespace scandroft {

namespace {

constexpr std::int64_t kLongLine = 4096;
// What a window keeps on either side of its match.
constexpr std::int64_t kWindowContext = 100;
// A longer match keeps its first and last this many characters.
constexpr std::int64_t kMatchHalf = kLongLine / 2;
constexpr WideChar kCut = u'\u2026';

// Moves pos forward by up to count characters, not past bound; the
// characters moved over.
std::int64_t StepForward(TVXEditorData& data, TVXDataCursor& pos, std::int64_t count, std::int64_t bound) {
  std::int64_t moved = 0;
  while (moved < count && pos.Position < bound) {
    data.ReadNext(pos);
    ++moved;
  }
  return moved;
}

void StepBackward(TVXEditorData& data, TVXDataCursor& pos, std::int64_t count, std::int64_t floor) {
  for (std::int64_t moved = 0; moved < count && pos.Position > floor; ++moved) data.ReadPrevious(pos);
}

}  // namespace

void TScandroftThread::ForgetLines() {
  // A pass may search another text than the last one did.
  FLineNumber = 1;
  FLineCountedTo = 0;
  FPlaceholderLineStart = FPlaceholderLineStop = -1;
  FLineSection = nullptr;
  FLineCacheStart = FLineCacheStop = -1;
  FWindowLineStart = FWindowStop = -1;
  FWindow = nullptr;
}

void TScandroftThread::LineAround(std::int64_t start, std::int64_t stop, std::int64_t& lineStart,
                                  std::int64_t& lineStop) {
  TVXEditorData& data = *FInput;
  if (data.Format == dfBytes) {
    lineStart = start / 16 * 16;
    lineStop = std::min<std::int64_t>((stop + 15) / 16 * 16, data.Size);
    if (lineStop == lineStart && lineStop < data.Size) lineStop = std::min<std::int64_t>(lineStart + 16, data.Size);
    return;
  }
  // Matches on one long line would each walk the whole line again.
  if (FLineCacheStart >= 0 && FLineCacheStart <= start && stop <= FLineCacheStop) {
    lineStart = FLineCacheStart;
    lineStop = FLineCacheStop;
    return;
  }
  TVXDataCursor c(start);
  data.LocateCursor(c);
  while (c.Position > 0) {
    if (FLineSkip.Backward(data, c, 0)) continue;
    TVXDataCursor before = c;
    if (IsLineBreakChar(data.ReadPrevious(before))) break;
    c = before;
  }
  lineStart = c.Position;
  c.Position = stop;
  data.LocateCursor(c);
  // A match that ends with a line break keeps that line.
  while (c.Position < data.Size) {
    if (FLineSkip.Forward(data, c, data.Size)) continue;
    TVXDataCursor after = c;
    if (IsLineBreakChar(data.ReadNext(after))) break;
    c = after;
  }
  lineStop = c.Position;
  // Only a line without a break inside may serve later matches.
  if (stop <= lineStop) {
    FLineCacheStart = lineStart;
    FLineCacheStop = lineStop;
  }
}

TResultsSection* TScandroftThread::LineSectionFor(std::int64_t start, std::int64_t stop, std::int64_t& dataStart,
                                                  std::int64_t& dataStop) {
  auto holds = [&](const TResultsSection* s) {
    return start >= s->FileStart() && stop <= s->FileStop() && (start < s->FileStop() || start == s->FileStart()) &&
           !FWindowSections.count(s);
  };
  auto found = [&](TResultsSection* s) {
    dataStart = start - s->FileStart();
    dataStop = stop - s->FileStart();
    return s;
  };
  if (FLineSection && holds(FLineSection)) return found(FLineSection);
  // A later match in the text after the last window's match joins it: that
  // text is the file's as it stands.
  if (FLineSection && FLineSection == FWindow && start >= FWindowMatchStop && stop <= FWindowStop) {
    WideString between;
    FInput->GetRangeText(between, FWindowMatchStop, start);
    dataStart = FWindowMatchData + static_cast<std::int64_t>(between.size()) * 2;
    FInput->GetRangeText(between, start, stop);
    dataStop = dataStart + static_cast<std::int64_t>(between.size()) * 2;
    FWindowMatchStop = stop;
    FWindowMatchData = dataStop;
    return FLineSection;
  }
  // A later pass may land in a section made by an earlier one.
  const int count = FResultsFile->SectionCount();
  if (count > 0 && !FCorrector) {
    int lo = 0, hi = count;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (FResultsFile->Sections(mid)->FileStart() <= start) lo = mid + 1;
      else hi = mid;
    }
    if (lo > 0) {
      TResultsSection* s = FResultsFile->Sections(lo - 1);
      if (holds(s)) return found(FLineSection = s);
    }
  }
  std::int64_t lineStart = 0, lineStop = 0;
  LineAround(start, stop, lineStart, lineStop);
  const std::int32_t number = LineNumberAt(lineStart);
  if (IsLongLine(lineStart, lineStop))
    return FLineSection = WindowSection(start, stop, lineStart, lineStop, number, dataStart, dataStop);
  // A file read whole keeps the line's bytes alone: what CopyRange would
  // hold, without a data object per line.
  if (const auto* whole = dynamic_cast<const TVXEditorDataBigBuffer*>(FInput.get()); whole && lineStop <= whole->Size) {
    const TByteView bytes = whole->Bytes().subspan(std::size_t(lineStart), std::size_t(lineStop - lineStart));
    FLineSection = FResultsFile->AddLineSection(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                                FInput->Format, number, lineStart, lineStop);
  } else {
    FLineSection = FResultsFile->AddSection(FInput->CopyRange(lineStart, lineStop), number, lineStart, lineStop, -1, {});
  }
  return found(FLineSection);
}

std::int32_t TScandroftThread::LineNumberAt(std::int64_t lineStart) {
  if (A.SectionType != scWholeFileCountLines || FInput->Format == dfBytes) return 0;
  return static_cast<std::int32_t>(CountLinesTo(lineStart));
}

std::int64_t TScandroftThread::CountLinesTo(std::int64_t lineStart) {
  // Counted on from the last place counted; a later pass that lands
  // earlier counts from the start again.
  if (lineStart < FLineCountedTo) {
    FLineCountedTo = 0;
    FLineNumber = 1;
  }
  TVXDataCursor c(FLineCountedTo);
  FInput->LocateCursor(c);
  while (c.Position < lineStart) {
    if (FLineSkip.ForwardCounting(*FInput, c, lineStart, FLineNumber)) continue;
    const WideChar ch = FInput->ReadNext(c);
    if (ch == u'\r' && c.Position < lineStart) {
      TVXDataCursor next = c;
      if (FInput->ReadNext(next) == u'\n') c = next;
      ++FLineNumber;
    } else if (IsLineBreakChar(ch)) {
      ++FLineNumber;
    }
  }
  FLineCountedTo = lineStart;
  return FLineNumber;
}

bool TScandroftThread::IsLongLine(std::int64_t lineStart, std::int64_t lineStop) {
  // No character takes less than one unit of the data.
  if (FInput->Format == dfBytes || lineStop - lineStart <= kLongLine) return false;
  TVXDataCursor c(lineStart);
  FInput->LocateCursor(c);
  return StepForward(*FInput, c, kLongLine + 1, lineStop) > kLongLine;
}

TResultsSection* TScandroftThread::WindowSection(std::int64_t start, std::int64_t stop, std::int64_t lineStart,
                                                 std::int64_t lineStop, std::int32_t number,
                                                 std::int64_t& dataStart, std::int64_t& dataStop) {
  TVXEditorData& data = *FInput;
  // Windows of one line do not overlap: one starts where the last ended
  // when its context would reach back into it.
  std::int64_t floor = lineStart;
  if (FWindowLineStart == lineStart) floor = std::max(floor, std::min(FWindowStop, start));
  TVXDataCursor from(start);
  data.LocateCursor(from);
  StepBackward(data, from, kWindowContext, floor);
  TVXDataCursor to(stop);
  data.LocateCursor(to);
  StepForward(data, to, kWindowContext, lineStop);

  // The window's text in UTF-16, whatever the file's format: "…" fits in
  // every one of them, and offsets follow from the text's length.
  WideString text, piece;
  if (from.Position > lineStart) text += kCut;
  data.GetRangeText(piece, from.Position, start);
  text += piece;
  const std::size_t matchAt = text.size();
  TVXDataCursor head(start);
  data.LocateCursor(head);
  StepForward(data, head, kMatchHalf, stop);
  TVXDataCursor tail(stop);
  data.LocateCursor(tail);
  StepBackward(data, tail, kMatchHalf, head.Position);
  if (tail.Position > head.Position) {
    data.GetRangeText(piece, start, head.Position);
    text += piece;
    text += kCut;
    data.GetRangeText(piece, tail.Position, stop);
  } else {
    data.GetRangeText(piece, start, stop);
  }
  text += piece;
  const std::size_t matchEnd = text.size();
  data.GetRangeText(piece, stop, to.Position);
  text += piece;
  if (to.Position < lineStop) text += kCut;

  dataStart = static_cast<std::int64_t>(matchAt) * 2;
  dataStop = static_cast<std::int64_t>(matchEnd) * 2;
  FWindowLineStart = lineStart;
  FWindowStop = to.Position;
  FWindowMatchStop = stop;
  FWindowMatchData = dataStop;
  FWindow = FResultsFile->AddSection(TVXEditorDataBigBuffer::CreateFromText(text), number, from.Position,
                                     to.Position, -1, {});
  FWindowSections.insert(FWindow);
  return FWindow;
}

}  // namespace scandroft
