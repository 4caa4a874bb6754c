/*
 * Keeps a text's colouring as a sorted list of style runs and splices recoloured windows into it,
 * so that an edit need not recolour everything. BeginParse records the edit and moves the valid
 * range, ParsedFrom to ParsedTo, to the new text, while the runs keep their old positions and
 * lookups translate. The range methods then choose a window, AddRun collects its runs in NewRuns,
 * and EndParse merges them and forgets the edit. The static variant writes straight to Runs, the
 * threaded one can abandon a parse, and the plug-in one builds on the runs of a wrapped data
 * object.
 */
#include "editor_controls/syntax/syntax_data.h"

#include <algorithm>

namespace scandroft {

namespace {

constexpr std::size_t kRunBlock = 4096;

// Index of the first run at or after position, from `from` on.
std::size_t FirstAtOrAfter(const std::vector<TSyntaxRun>& runs, std::size_t from,
                           std::int64_t position) {
  auto it = std::lower_bound(runs.begin() + static_cast<std::ptrdiff_t>(from), runs.end(),
                             position,
                             [](const TSyntaxRun& r, std::int64_t p) { return r.Position < p; });
  return static_cast<std::size_t>(it - runs.begin());
}

}  // namespace

// Capacity grows by at least half and is rounded up to whole blocks, so adding runs one at a time
// seldom reallocates. With capacity 4096 and size 5000, the larger of 5000 and 6144 is rounded up
// to 8192.
void TSyntaxData::Reserve(std::vector<TSyntaxRun>& runs, std::size_t size) {
  if (size <= runs.capacity()) return;
  const std::size_t grown = std::max(size, runs.capacity() + runs.capacity() / 2);
  runs.reserve((grown + kRunBlock - 1) / kRunBlock * kRunBlock);
}

// ---- Lookups ----

int TSyntaxData::FindRun(std::int64_t position) const {
  // The search skips run 0, so a position before the first run gives 0, as does an empty list;
  // callers that index Runs must rule out the empty list themselves. With runs at 0, 4 and 9,
  // position 7 gives 1 and position 9 gives 2.
  if (Runs.size() <= 1) return 0;
  auto it = std::upper_bound(Runs.begin() + 1, Runs.end(), position,
                             [](std::int64_t p, const TSyntaxRun& r) { return p < r.Position; });
  return static_cast<int>(it - Runs.begin()) - 1;
}

// Maps a position in the edited text to the numbering the runs still use. With 5 characters
// inserted at 10, position 20 becomes 15.
std::int64_t TSyntaxData::StoredPosition(std::int64_t position) const {
  return EditPos >= 0 && position > EditPos ? position - EditDelta : position;
}

// The opposite direction, for run starts. The clamp gathers runs from a removed stretch at the
// edit: with 5 characters removed at 10, a run stored at 12 gives 10, not 7.
std::int64_t TSyntaxData::CurrentPosition(std::int64_t stored) const {
  return EditPos >= 0 && stored >= EditPos ? std::max(stored + EditDelta, EditPos) : stored;
}

// Inserted text has no old position, so it is looked up at EditPos. With 5 characters inserted at
// 10, position 12 searches for 10; without the clamp it would search for 7 and could find an
// earlier run.
int TSyntaxData::FindRunShifted(std::int64_t position) const {
  if (EditPos >= 0 && position > EditPos)
    return FindRun(std::max(position - EditDelta, EditPos));
  return FindRun(position);
}

std::int32_t TSyntaxData::GetRunAt(std::int64_t& runStart, std::int64_t position) const {
  if (Runs.empty()) {
    runStart = 0;
    return 0;
  }
  const TSyntaxRun& run = Runs[static_cast<std::size_t>(FindRunShifted(position))];
  runStart = CurrentPosition(run.Position);
  return run.Style;
}

std::int32_t TSyntaxData::GetStyleAt(std::int64_t position) const {
  if (Runs.empty()) return -1;
  const std::int64_t stored = StoredPosition(position);
  const TSyntaxRun& run = Runs[static_cast<std::size_t>(FindRun(stored))];
  // Only the exact start of a run yields a style; a position inside a run gives -1.
  return run.Position == stored ? run.Style : -1;
}

std::int64_t TSyntaxData::GetNextRunStart(std::int32_t& style, std::int64_t position) const {
  const std::size_t next = static_cast<std::size_t>(FindRunShifted(position)) + 1;
  if (next >= Runs.size()) return -1;
  const std::int64_t start = CurrentPosition(Runs[next].Position);
  // Old runs can lie past the end of a shortened text, so they count as absent. On -1 the caller's
  // style is left untouched.
  if (start >= DataSize) return -1;
  style = Runs[next].Style;
  return start;
}

bool TSyntaxData::IsParsed(std::int64_t start, std::int64_t stop) const {
  return ParsedFrom >= 0 && start >= ParsedFrom && stop <= ParsedTo;
}

// ---- Copies ----

std::unique_ptr<TSyntaxData> TSyntaxData::CreateCopy() const {
  auto copy = std::make_unique<TSyntaxData>();
  copy->Assign(*this);
  return copy;
}

void TSyntaxData::Assign(const TSyntaxData& source) {
  TSyntaxDataLock readLock(source);
  TSyntaxDataLock writeLock(*this);
  // Only the runs are copied; the valid range and the edit fields of the target stay as they are.
  Runs = source.Runs;
}

// ---- Parse protocol ----

void TSyntaxData::ClearRuns() {
  TSyntaxDataLock lock(*this);
  Reserve(Runs, 1);
  // One default run stays so that lookups can index Runs[0]. The pair -1 and 0 marks an empty
  // valid range, which sends the next EndParse to ReplaceAll.
  Runs.assign(1, TSyntaxRun{});
  NewRuns.clear();
  ParsedFrom = -1;
  ParsedTo = 0;
}

void TSyntaxData::Clear() { ClearRuns(); }

void TSyntaxData::BeginParse(std::int64_t size, std::int64_t editPos, std::int64_t editEnd,
                             std::int64_t editDelta) {
  TSyntaxDataLock lock(*this);
  InParse = true;
  DataSize = size;
  EditPos = editPos;
  EditEnd = editEnd;
  EditDelta = editDelta;
  // From here on the valid range is in new positions but the runs are still in old ones; code that
  // compares the two must apply EditDelta.
  if (editPos >= 0 && ParsedFrom >= 0) MoveValidRange(editPos, editEnd, editDelta);
  NewRuns.clear();
  LastStyle = -1;
}

void TSyntaxData::MoveValidRange(std::int64_t editPos, std::int64_t editEnd,
                                 std::int64_t editDelta) {
  // The range is in positions from before the edit, which there covered
  // [editPos, storedEnd).
  const std::int64_t storedEnd = editEnd - editDelta;
  std::int64_t& from = ParsedFrom;
  std::int64_t& to = ParsedTo;
  auto nothing = [&] {
    from = -1;
    to = 0;
  };
  if (to <= editPos) return;
  // The unchanged front stays valid. If [10, 13) was replaced by 5 characters, editEnd is 15, the
  // delta 2 and storedEnd 13: a range 0 to 12 is cut to 0 to 10, and a range 0 to 40 becomes 0 to
  // 42.
  if (from < editPos) {
    to = to <= storedEnd ? editPos : to + editDelta;
    return;
  }
  // Colouring restarts at the range's start, so it must stay a place where
  // it can: the text start, or a place after unchanged text.
  if (from >= storedEnd) {
    from += editDelta;
    to += editDelta;
    if (from == editEnd && editPos > 0) nothing();
    return;
  }
  if (to <= storedEnd || editPos > 0) {
    nothing();
    return;
  }
  from = editEnd;
  to += editDelta;
}

// Fits the wanted window to the valid range so that the two join without a gap. ownRunsOnly
// matters to a derived class whose Clear also drops other data, as the plug-in variant's does.
void TSyntaxData::NegotiateRange(std::int64_t& start, std::int64_t& stop, std::int64_t editPos,
                                 std::int64_t editEnd, bool ownRunsOnly) {
  auto clear = [&] {
    if (ownRunsOnly)
      ClearRuns();
    else
      Clear();
  };
  const std::int64_t from = ParsedFrom;
  const std::int64_t to = ParsedTo;
  if (start >= to || stop <= from) {
    clear();
    return;
  }
  const bool touches = editPos >= 0 && (editPos >= from || editEnd >= from) && editPos <= to;
  if (touches) {
    if (start < from) {
      if (stop >= to) return;
      if (stop + kResumeLimit <= to)
        clear();  // too much valid text would follow the window
      else
        stop = to;
    } else if (start > editEnd && stop < to) {
      // An empty window tells EndParse that there is nothing to colour.
      stop = start;  // the window's runs only moved
    } else {
      std::int64_t resume;
      if (editPos == 0) {
        resume = 0;
      } else if (editPos == from) {
        resume = from;
      } else {
        // Colouring resumes one run before the run that holds the last character ahead of the
        // edit, since the edit may alter how that text splits into tokens. With runs at 0, 4 and 9
        // and an edit at 12, FindRun(11) gives 2 and colouring resumes at 4.
        const int holding = FindRun(editPos - 1);
        resume = holding == 0 ? from : Runs[static_cast<std::size_t>(holding) - 1].Position;
      }
      // Resuming too far ahead of the window would colour more text than was asked for, so the old
      // colouring is dropped instead.
      if (resume < start - kResumeLimit)
        clear();
      else if (resume < stop)
        start = resume;
      else
        stop = start;
    }
    return;
  }
  if (start >= from && stop >= to)
    start = to;  // only the tail
  else if (start <= from && stop <= to)
    stop = from;  // only the head
}

void TSyntaxData::GetParseRange(std::int64_t& start, std::int64_t& stop) {
  NegotiateRange(start, stop, EditPos, EditEnd, false);
}

void TSyntaxData::GetRestartRange(std::int64_t& start, std::int64_t& stop, std::int64_t min,
                                  std::int64_t max) const {
  if (EditPos < 0) {
    start = ParsedTo;
  } else if (start > ParsedTo) {
    start = ParsedTo;
  } else if (start < ParsedTo && start > min) {
    // Steps back to the start of the run holding the previous character, so that colouring does
    // not begin in the middle of it.
    GetRunAt(start, start - 1);
  }
  start = std::max(start, min);
  // Past the edit, the window is stretched to the next old run start, where the old runs can take
  // over; if there is none below max, it goes to the end of the valid range.
  if (stop < ParsedTo && stop > EditEnd) {
    std::int32_t style;
    const std::int64_t next = GetNextRunStart(style, stop);
    stop = next >= 0 && next < max ? next : ParsedTo;
  }
}

void TSyntaxData::AddRun(std::int32_t style, std::int64_t position) {
  NewRuns.push_back({position, style});
  LastStyle = style;
}

void TSyntaxData::SetParsedUpTo(std::int64_t position) {
  TSyntaxDataLock lock(*this);
  if (position >= ParsedTo) return;
  ParsedTo = position;
  // The run holding position goes too, not just those after it. This can leave Runs empty, which
  // EndParse handles through ReplaceAll. CutParsedAt, by contrast, keeps each run that starts
  // before position and at least one run.
  Runs.resize(static_cast<std::size_t>(std::max(FindRunShifted(position), 0)));
}

void TSyntaxData::CutParsedAt(std::int64_t position) {
  TSyntaxDataLock lock(*this);
  if (position >= ParsedTo) return;
  ParsedTo = position;
  std::size_t keep = Runs.size();
  while (keep > 1 && CurrentPosition(Runs[keep - 1].Position) >= position) --keep;
  Runs.resize(keep);
  if (ParsedTo <= ParsedFrom) {
    ParsedFrom = -1;
    ParsedTo = 0;
  }
}

// Drops the run holding the character before the edit and all later ones, and ends the valid range
// where that run began. With runs at 0, 4 and 9 and an edit at 12, the runs at 0 and 4 remain and
// ParsedTo is 9. It takes no lock itself; EndParse and AbortParse hold one around it.
void TSyntaxData::CutBeforeEdit() {
  const std::size_t holding =
      EditPos == 0 || Runs.empty() ? 0 : static_cast<std::size_t>(FindRun(EditPos - 1));
  ParsedTo = holding < Runs.size() ? Runs[holding].Position : 0;
  Runs.resize(holding);
  if (ParsedTo <= ParsedFrom) {
    ParsedFrom = -1;
    ParsedTo = 0;
  }
}

void TSyntaxData::ApplyPendingShift() {
  if (EditPos < 0 || EditDelta == 0) return;
  // Compacts in place, as write never overtakes read. With 5 characters removed at 10, runs at 12,
  // 14 and 20 become 10, 10 and 15, and the first two merge into one with the style of the run
  // from 14.
  std::size_t write = FirstAtOrAfter(Runs, 0, EditPos);
  for (std::size_t read = write; read < Runs.size(); ++read) {
    // Runs inside a removed stretch fold onto the removal; the last wins.
    const TSyntaxRun run{std::max(Runs[read].Position + EditDelta, EditPos), Runs[read].Style};
    if (write > 0 && Runs[write - 1].Position == run.Position)
      Runs[write - 1] = run;
    else
      Runs[write++] = run;
  }
  Runs.resize(write);
  // Text inserted at 0 comes before every old run.
  if (!Runs.empty() && Runs.front().Position > 0) Runs.insert(Runs.begin(), TSyntaxRun{});
}

void TSyntaxData::EndParse(std::int64_t start, std::int64_t stop) {
  TSyntaxDataLock lock(*this);
  if (Runs.empty() || ParsedFrom < 0 || (start <= ParsedFrom && stop >= ParsedTo))
    ReplaceAll(start, stop);
  else if (start == stop && NewRuns.empty())
    TrimEmptyWindow(start);
  else
    MergeWindow(start, stop);
  // Must come last: the branches above still need the edit fields that it resets.
  FinishParse();
}

void TSyntaxData::ReplaceAll(std::int64_t start, std::int64_t stop) {
  if (NewRuns.empty()) {
    Runs.assign(1, TSyntaxRun{});
  } else if (NewRuns.front().Position > 0) {
    // The new runs begin after the text start, so a default run is put in front to cover the text
    // before them.
    Runs.clear();
    Reserve(Runs, NewRuns.size() + 1);
    Runs.push_back(TSyntaxRun{});
    Runs.insert(Runs.end(), NewRuns.begin(), NewRuns.end());
  } else {
    Runs.swap(NewRuns);
  }
  ParsedFrom = start;
  ParsedTo = stop;
}

void TSyntaxData::TrimEmptyWindow(std::int64_t start) {
  if (EditPos < 0) return;
  // An edit right at the end of the range can still change the token
  // that ends there.
  if (EditPos <= ParsedTo &&
      ((EditPos > ParsedFrom && start < EditPos) || EditEnd >= ParsedFrom)) {
    CutBeforeEdit();
    return;
  }
  // The edit lies wholly before or after the valid range: the runs only
  // move.
  ApplyPendingShift();
}

void TSyntaxData::MergeWindow(std::int64_t start, std::int64_t stop) {
  const bool pending = EditPos >= 0;
  // A window that begins after the run the edit touches cannot vouch for
  // the runs between it and itself: the valid range restarts at the window.
  const bool restartFront =
      pending && (start > EditPos ||
                  (start == EditPos && EditPos > 0 && Runs[static_cast<std::size_t>(
                                                            FindRun(EditPos - 1))].Position < start));
  // One that ends at or before the edit's end leaves the edited text
  // uncoloured: the valid range ends with the window, or with the last old
  // run before the edit.
  const bool cutTail = pending && stop <= EditEnd;
  const std::int64_t delta = pending ? EditDelta : 0;

  // The result is built from old runs before i, then NewRuns, then old runs from j up to tailEnd.
  // A run that starts before the window is kept, because it still colours the text up to start.
  std::size_t i;
  if (restartFront || start < ParsedFrom) {
    i = 0;
  } else {
    i = static_cast<std::size_t>(FindRun(start));
    if (Runs[i].Position < start) ++i;
  }
  if (i == 0 && (restartFront || NewRuns.empty() || NewRuns.front().Position > 0)) {
    Runs[0] = TSyntaxRun{};
    i = 1;
  }

  std::size_t j;
  std::size_t tailEnd = Runs.size();
  std::int64_t tailDelta = delta;
  std::int64_t newTo;
  if (!cutTail) {
    // The runs are in old positions, so stop is converted first. With 5 characters inserted at 10
    // and stop at 20, the tail begins with the first run at or after 15, which moves to 20.
    j = FirstAtOrAfter(Runs, i, stop - delta);
    if (j < Runs.size() && !NewRuns.empty() && NewRuns.back().Position == Runs[j].Position + delta)
      NewRuns.pop_back();  // the old run takes over there
    newTo = std::max(ParsedTo, stop);
  } else if (restartFront) {
    j = tailEnd = Runs.size();
    newTo = stop;
  } else {
    // Old runs after the window stay while they lie before the edit.
    j = FirstAtOrAfter(Runs, i, stop);
    // The run holding the character before the edit is not kept, as the edit may have changed it;
    // the valid range ends no later than its start unless the window itself reaches further.
    const std::size_t cut =
        EditPos == 0 ? 0 : static_cast<std::size_t>(FindRun(EditPos - 1));
    tailEnd = std::max(j, cut);
    tailDelta = 0;
    newTo = tailEnd > j ? std::max(stop, std::min(ParsedTo, Runs[cut].Position)) : stop;
  }

  const std::size_t newCount = NewRuns.size();
  const std::size_t tailLength = tailEnd - j;
  const std::size_t dest = i + newCount;
  const std::size_t newSize = dest + tailLength;
  // Room is made before the data pointer is taken, since growing can move the storage.
  if (newSize > Runs.size()) {
    Reserve(Runs, newSize);
    Runs.resize(newSize);
  }
  // One pass moves the tail and applies the pending shift.
  TSyntaxRun* runs = Runs.data();
  // When the tail moves up it is copied from its end, otherwise from its front, so no run is
  // overwritten before it has been read.
  if (dest > j) {
    for (std::size_t k = tailLength; k-- > 0;)
      runs[dest + k] = {runs[j + k].Position + tailDelta, runs[j + k].Style};
  } else if (dest < j || tailDelta != 0) {
    for (std::size_t k = 0; k < tailLength; ++k)
      runs[dest + k] = {runs[j + k].Position + tailDelta, runs[j + k].Style};
  }
  // The new runs go in only after the tail has left their place, and the list is shortened only
  // after that.
  std::copy(NewRuns.begin(), NewRuns.end(), Runs.begin() + static_cast<std::ptrdiff_t>(i));
  Runs.resize(newSize);

  if (restartFront || ParsedFrom < 0 || ParsedFrom > start) ParsedFrom = start;
  ParsedTo = newTo;
}

void TSyntaxData::FinishParse() {
  // A last run at or past the end of the text colours nothing. The first run stays even for an
  // empty text.
  if (Runs.size() > 1 && Runs.back().Position >= DataSize) Runs.pop_back();
  InParse = false;
  EditPos = -1;
  EditEnd = -1;
  EditDelta = 0;
}

// ---- TSyntaxDataStatic ----

std::unique_ptr<TSyntaxData> TSyntaxDataStatic::CreateCopy() const {
  auto copy = std::make_unique<TSyntaxDataStatic>();
  copy->Assign(*this);
  return copy;
}

// The runs are already in Runs, so nothing is merged or shifted; only the valid range is recorded.
void TSyntaxDataStatic::EndParse(std::int64_t start, std::int64_t stop) {
  if (Runs.empty()) {
    Reserve(Runs, 1);
    Runs.assign(1, TSyntaxRun{});
  }
  ParsedFrom = start;
  ParsedTo = stop;
  InParse = false;
  EditPos = -1;
  EditEnd = -1;
  EditDelta = 0;
}

void TSyntaxDataStatic::AddRun(std::int32_t style, std::int64_t position) {
  Reserve(Runs, Runs.size() + 1);
  Runs.push_back({position, style});
  LastStyle = style;
}

// Lookups search by bisection, so delta must leave the positions in ascending order, also against
// the run before index.
void TSyntaxDataStatic::ShiftRuns(int index, std::int32_t delta) {
  for (std::size_t k = static_cast<std::size_t>(index); k < Runs.size(); ++k)
    Runs[k].Position += delta;
}

// ---- TSyntaxDataThreaded ----


void TSyntaxDataThreaded::AbortParse() {
  TSyntaxDataLock lock(*this);
  // The runs after the edit still have old positions, so they must go before the edit is
  // forgotten. An edit beyond the valid range leaves it as it is.
  if (EditPos >= 0 && EditPos <= ParsedTo) CutBeforeEdit();
  InParse = false;
  EditPos = -1;
  EditEnd = -1;
  EditDelta = 0;
}

// ---- TSyntaxDataPlugIn ----

TSyntaxDataPlugIn::TSyntaxDataPlugIn(std::unique_ptr<TSyntaxData> plugInData)
    : FPlugInData(std::move(plugInData)) {}

TSyntaxDataPlugIn::~TSyntaxDataPlugIn() { FPlugInData.reset(); }

std::unique_ptr<TSyntaxData> TSyntaxDataPlugIn::CreateCopy() const {
  auto copy = std::make_unique<TSyntaxDataPlugIn>(nullptr);
  copy->Assign(*this);
  return copy;
}

void TSyntaxDataPlugIn::Assign(const TSyntaxData& source) {
  // A source of another class throws std::bad_cast before anything here has changed.
  const auto& plugIn = dynamic_cast<const TSyntaxDataPlugIn&>(source);
  FPlugInData = plugIn.FPlugInData ? plugIn.FPlugInData->CreateCopy() : nullptr;
  TSyntaxData::Assign(source);
}

void TSyntaxDataPlugIn::Clear() {
  TSyntaxData::Clear();
  if (FPlugInData) FPlugInData->Clear();
}

void TSyntaxDataPlugIn::EndParse(std::int64_t start, std::int64_t stop) {
  // CopyRuns ends the parse itself, so a later EndParse must not merge over the copied runs.
  if (!InParse) return;
  if (EditPos >= 0 && !PlugInEdited && FPlugInData) {
    // The wrapped data has not been told of this edit, so it gets a parse with an empty window,
    // which moves or cuts its runs to suit.
    FPlugInData->BeginParse(DataSize, EditPos, EditEnd, EditDelta);
    FPlugInData->EndParse(start, start);
  }
  PlugInEdited = false;
  // Own runs past what the plug-in data covers cannot stay valid, so they are cut before the
  // window is merged.
  if (PlugInStart >= 0 && stop < PlugInStop)
    SetParsedUpTo(stop);
  else if (FPlugInData && ParsedTo > FPlugInData->ParsedTo)
    SetParsedUpTo(FPlugInData->ParsedTo);
  TSyntaxData::EndParse(start, stop);
}

void TSyntaxDataPlugIn::GetParseRange(std::int64_t& start, std::int64_t& stop, std::int64_t min,
                                      std::int64_t max) {
  if (PlugInStart < 0) {
    GetRestartRange(start, stop, min, max);
    return;
  }
  // The plug-in's range takes the place of the edit here: the window starts no later than that
  // range and is widened to run boundaries as in GetRestartRange.
  start = std::min(PlugInStart, ParsedTo);
  if (start < ParsedTo && start > min) GetRunAt(start, start - 1);
  start = std::max(start, min);
  if (stop < ParsedTo && stop > PlugInStop) {
    std::int32_t style;
    const std::int64_t next = GetNextRunStart(style, stop);
    stop = next >= 0 && next < max ? next : ParsedTo;
  }
}

// A non-empty plug-in range is treated as the edit. Only the own runs may be cleared, because the
// wrapped data's runs are still needed as the source.
void TSyntaxDataPlugIn::MergeRange(std::int64_t& start, std::int64_t& stop) {
  if (PlugInStart >= 0 && PlugInStart < PlugInStop)
    NegotiateRange(start, stop, PlugInStart, PlugInStop, true);
  else
    NegotiateRange(start, stop, EditPos, EditEnd, true);
}

void TSyntaxDataPlugIn::AddOverlayRun(std::int32_t styleOffset, std::int64_t start,
                                      std::int64_t stop) {
  const std::vector<TSyntaxRun>& wrapped = FPlugInData->Runs;
  const std::int32_t count = static_cast<std::int32_t>(wrapped.size());
  // OverlayIndex is kept between calls to avoid searching again, so calls must come in ascending
  // order; -1 makes the next call search. With wrapped runs at 0, 10 and 20 of styles 1, 2 and 3
  // and offset 100, the range 5 to 15 adds 101 at 5 and 102 at 10, leaving the index at the run at
  // 20.
  if (OverlayIndex == -1) OverlayIndex = FPlugInData->FindRun(start);
  while (OverlayIndex + 1 < count && wrapped[static_cast<std::size_t>(OverlayIndex) + 1].Position <= start)
    ++OverlayIndex;
  std::int64_t position = start;
  // The index may already be past the run that covers start, so the style comes from the run
  // before it. Continuing that example, a call from 17 adds 102 at 17 before reaching 20. With no
  // earlier run, the bare offset is used.
  if (OverlayIndex >= count || wrapped[static_cast<std::size_t>(OverlayIndex)].Position > start) {
    const std::int32_t before = std::min(OverlayIndex, count) - 1;
    AddRun(before >= 0 ? wrapped[static_cast<std::size_t>(before)].Style + styleOffset : styleOffset,
           start);
    if (OverlayIndex >= count) return;
    position = wrapped[static_cast<std::size_t>(OverlayIndex)].Position;
  }
  while (position < stop) {
    AddRun(wrapped[static_cast<std::size_t>(OverlayIndex)].Style + styleOffset, position);
    if (++OverlayIndex >= count) return;
    position = wrapped[static_cast<std::size_t>(OverlayIndex)].Position;
  }
}

void TSyntaxDataPlugIn::CopyRuns(std::int64_t start, std::int64_t stop) {
  TSyntaxDataLock lock(*this);
  const std::vector<TSyntaxRun>& wrapped = FPlugInData->Runs;
  const std::size_t i = static_cast<std::size_t>(FPlugInData->FindRun(start));
  std::size_t j = static_cast<std::size_t>(FPlugInData->FindRun(stop));
  // The run that reaches across stop is included, while one that starts exactly at stop is not.
  if (j < wrapped.size() && wrapped[j].Position < stop) ++j;
  Runs.clear();
  if (j > i) {
    Reserve(Runs, j - i);
    Runs.assign(wrapped.begin() + static_cast<std::ptrdiff_t>(i),
                wrapped.begin() + static_cast<std::ptrdiff_t>(j));
  }
  if (Runs.empty()) {
    ParsedFrom = stop;
    ParsedTo = stop;
  } else {
    // The first copied run may begin before start, so the valid range begins there too.
    ParsedFrom = Runs.front().Position;
    ParsedTo = std::max(Runs.back().Position, stop);
  }
  InParse = false;
}

}  // namespace scandroft
