/*
 * Keeps the folds, line marks and paragraph styles of a text on the right paragraphs while it is
 * edited, and answers which display lines the collapsed folds hide. Fold ranges come in as byte
 * offsets or paragraph pairs, are merged into two linked lists over the same fold objects, and
 * then get their nesting levels. Edits shift or remove folds in place, and a change to folds or
 * line tables drops the hidden-line index. Visible-line queries rebuild that index as far as they
 * need under FFoldLock, then search it by bisection. Edit handlers must look up paragraphs in the
 * old tables before the base class updates them.
 */
#include "editor_controls/ide/editor_ide.h"

#include <algorithm>
#include <bit>

#include "editor_controls/ide/file_navigator_parser.h"
#include "editor_controls/ide/indent_folding.h"
#include "editor_model/base_view.h"
#include "editor_model/timers.h"
#include "foundations/editdata/offset_corrector.h"

namespace scandroft {

TVXEditorIDE::TVXEditorIDE(TVXEditorBaseView* view) : TVXEditorSyntax(view) {
  LineMarks.fill(-1);
  // Timers come from the view's host, so a model without a view has a null FFoldTimer.
  if (view) FFoldTimer = view->Host().Timers().CreateTimer([this] { FoldTimerTick(); });
}

// The order matters: the indentation thread also uses the fold lists, so it is freed before
// ClearFolds deletes the folds.
TVXEditorIDE::~TVXEditorIDE() {
  SetNavigatorTree(nullptr);
  if (FNavigator) StopParser(*FNavigator);
  FreeIndentThread();
  FFoldTimer.reset();
  ClearFolds();
}

// ---- The fold lists ----

void TVXEditorIDE::ClearFolds() {
  TCriticalSectionGuard guard(FFoldLock);
  // Both lists link the same objects, so walking the start order alone frees each fold once; the
  // end list is merely reset.
  for (TFoldingPoint* fold = FFirstFold; fold;) {
    TFoldingPoint* next = fold->NextByStart;
    delete fold;
    fold = next;
  }
  FFirstFold = FFirstFoldByEnd = nullptr;
  FoldsChanged();
}

// The caller holds FFoldLock, passes the direct predecessor in start order (null for the head),
// and reads fold->NextByStart beforehand, because fold is deleted here.
void TVXEditorIDE::RemoveFold(TFoldingPoint* fold, TFoldingPoint* prevByStart) {
  (prevByStart ? prevByStart->NextByStart : FFirstFold) = fold->NextByStart;
  // The predecessor in end order is not known, so it is searched for from the head, at a cost
  // linear in the number of folds.
  TFoldingPoint** link = &FFirstFoldByEnd;
  while (*link && *link != fold) link = &(*link)->NextByEnd;
  if (*link) *link = fold->NextByEnd;
  // Folds whose header lies within the removed one lose an enclosing level. Removing 2..9 lowers
  // the level of 4..6 but not of 12..15, where the walk stops because headers ascend.
  for (TFoldingPoint* next = fold->NextByStart;
       next && next->FirstParagraph <= fold->LastParagraph; next = next->NextByStart)
    --next->Level;
  delete fold;
  FoldsChanged();
}

// The stack holds the last paragraphs of the folds still open at the current header, so its size
// gives the level. For 0..10, 2..5 and 7..9 the levels are 0, 1 and 1: the 5 is popped before 7 is
// pushed.
void TVXEditorIDE::ComputeFoldLevels() {
  TCriticalSectionGuard guard(FFoldLock);
  std::vector<std::int32_t> ends;
  TFoldingPoint* prev = nullptr;
  for (TFoldingPoint* fold = FFirstFold; fold;) {
    while (!ends.empty() && ends.back() < fold->FirstParagraph) ends.pop_back();
    TFoldingPoint* next = fold->NextByStart;
    if (ends.size() < kMaxFoldDepth) {
      ends.push_back(fold->LastParagraph);
      fold->Level = static_cast<std::int32_t>(ends.size()) - 1;
      prev = fold;
    } else {
      // The dropped fold is neither pushed nor made prev, so later folds are measured and unlinked
      // as if it had not been there.
      RemoveFold(fold, prev);  // nested too deep
    }
    fold = next;
  }
}

// Recomputes levels with the same stack as ComputeFoldLevels but never frees a fold: one with 64
// folds open around it is given level 63 and is not pushed.
void TVXEditorIDE::LevelsAfterRemoval() {
  std::vector<std::int32_t> ends;
  for (TFoldingPoint* fold = FFirstFold; fold; fold = fold->NextByStart) {
    while (!ends.empty() && ends.back() < fold->FirstParagraph) ends.pop_back();
    if (ends.size() < kMaxFoldDepth) {
      ends.push_back(fold->LastParagraph);
      fold->Level = static_cast<std::int32_t>(ends.size()) - 1;
    } else {
      fold->Level = kMaxFoldDepth - 1;
    }
  }
}

void TVXEditorIDE::RemoveFolds(bool state) {
  TCriticalSectionGuard guard(FFoldLock);
  // prev moves on only over folds that stay, so it remains the direct predecessor RemoveFold
  // needs.
  TFoldingPoint* prev = nullptr;
  for (TFoldingPoint* fold = FFirstFold; fold;) {
    TFoldingPoint* next = fold->NextByStart;
    if (fold->Collapsed == state)
      RemoveFold(fold, prev);
    else
      prev = fold;
    fold = next;
  }
  LevelsAfterRemoval();
}

void TVXEditorIDE::ApplyFoldRanges(const std::vector<std::int64_t>& firsts,
                                   const std::vector<std::int64_t>& lasts, bool collapsed) {
  {
    TCriticalSectionGuard guard(FFoldLock);
    // The cursor is kept from pair to pair, so pairs in ascending order cost one pass over the
    // start list; a smaller first sends it back to the head.
    TFoldingPoint* c = FFirstFold;
    const std::size_t count = std::min(firsts.size(), lasts.size());
    for (std::size_t i = 0; i < count; ++i) {
      const auto first = static_cast<std::int32_t>(firsts[i]);
      const auto last = static_cast<std::int32_t>(lasts[i]);
      // A fold must hide at least one paragraph after its header, so single-paragraph pairs are
      // ignored.
      if (last <= first) continue;
      TrimFoldsEndingOn(first);
      // The cursor: the last fold whose header is at or before first.
      if (!c || first < c->FirstParagraph) c = FFirstFold;
      // A null c means first precedes every header, so a new fold becomes the head of the start
      // list. A null e below means the same for the end list.
      if (c && first < c->FirstParagraph) c = nullptr;
      while (c && c->NextByStart && c->NextByStart->FirstParagraph <= first) c = c->NextByStart;
      if (c && first == c->FirstParagraph && last == c->LastParagraph) continue;  // exists
      // Where last goes in the end order: behind every fold ending at or after it.
      TFoldingPoint* e = FFirstFoldByEnd;
      if (e && last > e->LastParagraph) e = nullptr;
      while (e && e->NextByEnd && e->NextByEnd->LastParagraph >= last) e = e->NextByEnd;
      if (!c || c->FirstParagraph != first) {
        // Level -1 is a placeholder until ComputeFoldLevels runs below, under the same lock.
        auto* fold = new TFoldingPoint(first, last, -1, collapsed);
        TFoldingPoint*& startLink = c ? c->NextByStart : FFirstFold;
        fold->NextByStart = startLink;
        startLink = fold;
        TFoldingPoint*& endLink = e ? e->NextByEnd : FFirstFoldByEnd;
        fold->NextByEnd = endLink;
        endLink = fold;
        continue;
      }
      if (collapsed) c->Collapsed = true;
      if (last != c->LastParagraph) {
        c->LastParagraph = last;
        // When e is c itself, the fold already stands behind all that end at or after last and
        // before those that end earlier, so its place holds. Otherwise it is unlinked first and
        // e's link is read only afterwards, since that link may have pointed to c.
        if (e != c) {
          TFoldingPoint** link = &FFirstFoldByEnd;
          while (*link != c) link = &(*link)->NextByEnd;
          *link = c->NextByEnd;
          TFoldingPoint*& endLink = e ? e->NextByEnd : FFirstFoldByEnd;
          c->NextByEnd = endLink;
          endLink = c;
        }
      }
    }
    ComputeFoldLevels();
    FoldsChanged();
  }
  // The inner block ends before this call so that its guard is released before the repaint is
  // requested.
  InvalidatePageFromAnyThread();
}

// Folds ending on header are adjacent in the descending end order, so the walk skips the
// later-ending ones and stops after that run. A fold 3..8 becomes 3..7 when header is 8. The
// caller holds FFoldLock.
void TVXEditorIDE::TrimFoldsEndingOn(std::int32_t header) {
  TFoldingPoint* fold = FFirstFoldByEnd;
  while (fold && fold->LastParagraph > header) fold = fold->NextByEnd;
  for (; fold && fold->LastParagraph == header; fold = fold->NextByEnd)
    if (fold->FirstParagraph < header) --fold->LastParagraph;
}

namespace {

// As TVXLineTable::Find, walking on from the record found before: ranges
// come in text order, so a million of them cost one pass over the table
// rather than two searches each.
std::int32_t FindFrom(const TVXLineTable& table, std::int64_t offset, std::int32_t from) {
  // The table's last record marks the end of the text, so the last real one is at Count() - 2.
  const std::int32_t last = table.Count() - 2;
  if (last < 1) return 0;
  // The hint serves only if it is a real record starting at or before offset; otherwise, or after
  // 64 steps forward, the table's own search takes over.
  if (from < 0 || from > last || table[from].Start > offset) return table.Find(offset);
  for (int steps = 0; from < last && table[from + 1].Start <= offset; ++from)
    if (++steps > 64) return table.Find(offset);
  return from;
}

}  // namespace

void TVXEditorIDE::SetFoldRanges(const std::vector<std::int64_t>& starts,
                                 const std::vector<std::int64_t>& ends, bool collapsed) {
  std::vector<std::int64_t> firsts, lasts;
  const std::size_t count = std::min(starts.size(), ends.size());
  // Stays -1 when no pair is a non-empty range; then there is no wait for the scan, and
  // ApplyFoldRanges gets empty lists.
  std::int64_t furthest = -1;
  for (std::size_t i = 0; i < count; ++i)
    if (starts[i] < ends[i]) furthest = std::max(furthest, ends[i]);
  if (furthest >= 0) {
    firsts.reserve(count);
    lasts.reserve(count);
    // One wait for the furthest end rather than one per lookup.
    TScanWait wait(*this);
    wait.ForOffset(furthest);
    const TVXLineTable& paragraphs = Paragraphs();
    std::int32_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (starts[i] >= ends[i]) continue;
      at = FindFrom(paragraphs, starts[i], at);
      firsts.push_back(at);
      // Ends are exclusive, so the last byte inside the range is looked up. With paragraphs
      // starting at 0, 10 and 20, the range 0..20 looks up 19 and ends on paragraph 1, not 2.
      at = FindFrom(paragraphs, ends[i] - 1, at);
      lasts.push_back(at);
    }
  }
  ApplyFoldRanges(firsts, lasts, collapsed);
}

// ---- Hidden lines ----

std::int32_t TVXEditorIDE::FirstLineOfParagraph(std::int32_t paragraph) {
  // The end record is a valid argument: callers ask for the paragraph after a fold's last one, and
  // at the text's end that must give the line table's end record.
  paragraph = std::clamp(paragraph, 0, ParagraphRecCount() - 1);
  // Without wrapping both tables are the same object, and paragraph and line numbers agree.
  if (&Lines() == &Paragraphs()) return paragraph;
  if (paragraph == ParagraphRecCount() - 1) return LineRecCount() - 1;  // the end record
  return LineFromOffset(Paragraphs()[paragraph].Start);
}

void TVXEditorIDE::FoldsChanged() {
  TCriticalSectionGuard guard(FFoldLock);
  FHidden.Started = false;
  FHidden.Stretches.clear();
  FHidden.HiddenBefore.clear();
  // Next points into the fold list and may refer to a fold that has been freed, so it must go
  // along with the stretches.
  FHidden.Next = nullptr;
}

// Resumes at index.Next and keeps what earlier calls found, so a query further down pays only for
// the additional folds. The caller holds FFoldLock.
void TVXEditorIDE::ExtendHiddenIndex(std::int32_t line) {
  THiddenIndex& index = FHidden;
  // Only the outermost wait may start the wrap again (LinesRestarted drops
  // the index): it comes before the index is read.
  TScanWait wait(*this);
  wait.ForParagraph(0);
  if (!index.Started) {
    index.Started = true;
    index.Next = FFirstFold;
  }
  for (; index.Next; index.Next = index.Next->NextByStart) {
    const TFoldingPoint& fold = *index.Next;
    if (!fold.Collapsed) continue;
    wait.ForParagraph(fold.LastParagraph + 1);
    const std::int32_t first = FirstLineOfParagraph(fold.FirstParagraph) + 1;
    // Past line, only a stretch that joins the last one still counts.
    const bool joins = !index.Stretches.empty() && first <= index.Stretches.back().Last + 1;
    // Leaving the loop here keeps Next on this fold, so a later call for a higher line starts with
    // it.
    if (first > line && !joins) break;
    const std::int32_t last = FirstLineOfParagraph(fold.LastParagraph + 1) - 1;
    if (first > last) continue;
    if (joins) {
      // A nested fold can end before the stretch does, so the end may only grow.
      index.Stretches.back().Last = std::max(index.Stretches.back().Last, last);
    } else {
      // The previous stretch is final once a separate one begins, so its length can be added now.
      // Stretches 3..5 and 9..10 get 0 and 3.
      index.HiddenBefore.push_back(
          index.Stretches.empty()
              ? 0
              : index.HiddenBefore.back() + index.Stretches.back().Last - index.Stretches.back().First + 1);
      index.Stretches.push_back({first, last});
    }
  }
}

std::int64_t TVXEditorIDE::HiddenBelow(std::int32_t line) const {
  const std::vector<THiddenLines>& s = FHidden.Stretches;
  // The stretches starting before line; only the last may reach past it.
  const auto k = std::partition_point(s.begin(), s.end(),
                                      [&](const THiddenLines& h) { return h.First < line; }) -
                 s.begin();
  if (k == 0) return 0;
  const THiddenLines& h = s[static_cast<std::size_t>(k - 1)];
  return FHidden.HiddenBefore[static_cast<std::size_t>(k - 1)] + std::min(line, h.Last + 1) - h.First;
}

std::int64_t TVXEditorIDE::NthVisibleLine(std::int64_t n) const {
  const std::vector<THiddenLines>& s = FHidden.Stretches;
  const std::vector<std::int64_t>& before = FHidden.HiddenBefore;
  // The stretches with at most n visible lines before them lie before it.
  std::size_t k = 0;
  for (std::size_t step = std::bit_floor(s.size() + 1); step > 0; step /= 2)
    if (k + step <= s.size() && s[k + step - 1].First - before[k + step - 1] <= n) k += step;
  return k == 0 ? n : n + before[k - 1] + s[k - 1].Last - s[k - 1].First + 1;
}

// Stretches never overlap, so only the last one starting at or before line can hold it. The
// pointer goes into the index's vector and is good only until the index is next extended or
// dropped.
const TVXEditorIDE::THiddenLines* TVXEditorIDE::StretchAt(std::int32_t line) const {
  const std::vector<THiddenLines>& s = FHidden.Stretches;
  auto at = std::partition_point(s.begin(), s.end(),
                                 [&](const THiddenLines& h) { return h.First <= line; });
  if (at == s.begin() || (at - 1)->Last < line) return nullptr;
  return &*(at - 1);
}

bool TVXEditorIDE::LineHidden(std::int32_t line) {
  if (!FoldsMatter()) return false;
  TCriticalSectionGuard guard(FFoldLock);
  ExtendHiddenIndex(line);
  return StretchAt(line) != nullptr;
}

std::int32_t TVXEditorIDE::CountVisibleLines(std::int32_t fromLine, std::int32_t toLine) {
  if (!FoldsMatter()) return TVXEditorText::CountVisibleLines(fromLine, toLine);
  if (fromLine == toLine) return 0;
  // Visible lines among from + 1 .. to, or minus those among to .. from - 1.
  const bool forward = toLine > fromLine;
  const std::int32_t low = forward ? fromLine + 1 : toLine;
  const std::int32_t high = forward ? toLine : fromLine - 1;
  TCriticalSectionGuard guard(FFoldLock);
  ExtendHiddenIndex(high);
  const std::int64_t visible = high - low + 1 - (HiddenBelow(high + 1) - HiddenBelow(low));
  return static_cast<std::int32_t>(forward ? visible : -visible);
}

// A count of 0 only moves a hidden line to a visible one. When a downward move reaches or passes
// the last line, a non-negative limit is returned in its place; with a negative limit the move
// stops at the last visible line.
std::int32_t TVXEditorIDE::MoveVisibleLine(std::int32_t line, std::int32_t count,
                                           std::int32_t limit) {
  if (!FoldsMatter()) return TVXEditorText::MoveVisibleLine(line, count, limit);
  const std::int32_t lastLine = LastLine();
  TCriticalSectionGuard guard(FFoldLock);
  if (count == 0) {
    ExtendHiddenIndex(line);
    const THiddenLines* s = StretchAt(line);
    if (!s) return line;
    // Onto the line after the folds, else back onto their header.
    return s->Last + 1 <= lastLine ? s->Last + 1 : s->First - 1;
  }
  if (count > 0) {
    if (line >= lastLine) return limit >= 0 ? limit : line;
    // The count-th visible line after line: each try takes in the folds up
    // to where it landed, until no further fold moves it.
    ExtendHiddenIndex(line + 1);
    const std::int64_t n = line + 1 - HiddenBelow(line + 1) + count - 1;
    std::int64_t result = NthVisibleLine(n);
    for (std::int64_t reached = line + 1; result > reached && reached < lastLine;) {
      reached = std::min<std::int64_t>(result, lastLine);
      ExtendHiddenIndex(static_cast<std::int32_t>(reached));
      result = NthVisibleLine(n);
    }
    if (result > lastLine || (result == lastLine && limit >= 0)) {
      if (limit >= 0) return limit;
      ExtendHiddenIndex(lastLine);
      const THiddenLines* s = StretchAt(lastLine);
      // If the last line is hidden, the move ends on the line above its stretch, but never above
      // the line it started from.
      return std::max(s ? s->First - 1 : lastLine, line);
    }
    return static_cast<std::int32_t>(result);
  }
  if (line <= 0) return 0;
  ExtendHiddenIndex(line);
  const std::int64_t n = line - HiddenBelow(line) + count;  // visible lines before the target
  return n <= 0 ? 0 : static_cast<std::int32_t>(NthVisibleLine(n));
}

// ---- Edits ----

std::int32_t TVXEditorIDE::ParagraphAtOrAfter(std::int64_t offset) {
  TScanWait wait(*this);
  wait.ForOffset(offset);
  std::int32_t paragraph = ParagraphFromOffset(offset);
  // With paragraphs starting at 0, 10 and 20, offset 10 gives 1 and offset 11 gives 2. Past the
  // last start, the result is the end record.
  if (Paragraphs()[paragraph].Start < offset) ++paragraph;
  return paragraph;
}

// With first 5, removedEnd 8 and delta -3, fold 2..9 becomes 2..6 and 9..12 becomes 6..9. Folds
// 2..6 and 6..10 go, because an end or a header was removed, and 2..4 is untouched.
void TVXEditorIDE::MoveFolds(std::int32_t first, std::int32_t removedEnd, std::int32_t delta) {
  TCriticalSectionGuard guard(FFoldLock);
  if (!FFirstFold) return;
  TFoldingPoint* prev = nullptr;
  for (TFoldingPoint* fold = FFirstFold; fold;) {
    TFoldingPoint* next = fold->NextByStart;
    bool gone = false;
    if (fold->FirstParagraph < first) {
      if (fold->LastParagraph >= removedEnd)
        fold->LastParagraph += delta;
      else
        gone = fold->LastParagraph >= first;
    } else if (fold->FirstParagraph < removedEnd) {
      gone = true;
    } else {
      fold->FirstParagraph += delta;
      fold->LastParagraph += delta;
    }
    if (gone)
      RemoveFold(fold, prev);
    else
      prev = fold;
    fold = next;
  }
  ComputeFoldLevels();
  FoldsChanged();
}

namespace {

// Marks a direct line edit while the base model handles it: LinesInserted
// and LinesDeleted move the folds themselves, so LinesChanged leaves them.
class TLineEditScope {
 public:
  explicit TLineEditScope(bool& flag) : FFlag(flag) { FFlag = true; }
  // Clears the flag on an exception too. It sets false rather than the former value, so scopes on
  // one flag must not nest.
  ~TLineEditScope() { FFlag = false; }
  TLineEditScope(const TLineEditScope&) = delete;
  TLineEditScope& operator=(const TLineEditScope&) = delete;

 private:
  bool& FFlag;
};

}  // namespace

void TVXEditorIDE::LinesInserted(TVXEditorData& inserted, std::int64_t offset) {
  // A background run carries the generation it started with, so this makes its result stale.
  ++FEditGeneration;
  const bool tracked = FFirstFold || !FParagraphStyles.empty() || LineMarkNumberSet();
  // The paragraph and the old count must be taken before the base class updates the tables. With
  // no folds, marks or styles the lookup, which may wait for the scan, is skipped.
  const std::int32_t first = tracked ? ParagraphAtOrAfter(offset) : 0;
  const std::int32_t oldCount = ParagraphRecCount();
  {
    TLineEditScope inLineEdit(FInLineEdit);
    TVXEditorSyntax::LinesInserted(inserted, offset);
  }
  FoldsChanged();
  const std::int32_t added = ParagraphRecCount() - oldCount;
  if (added > 0 && tracked) {
    MoveMarksAndStyles(first, 0, added);
    GrowFolds(first, added);
  }
  if (FoldingEnabled) RestartFoldTimer();
}

void TVXEditorIDE::LinesDeleted(TVXEditorData& deleted, std::int64_t offset) {
  ++FEditGeneration;
  const bool tracked = FFirstFold || !FParagraphStyles.empty() || LineMarkNumberSet();
  const std::int32_t first = tracked ? ParagraphAtOrAfter(offset) : 0;
  const std::int32_t oldCount = ParagraphRecCount();
  {
    TLineEditScope inLineEdit(FInLineEdit);
    TVXEditorSyntax::LinesDeleted(deleted, offset);
  }
  FoldsChanged();
  const std::int32_t removed = oldCount - ParagraphRecCount();
  if (removed > 0 && tracked) {
    MoveMarksAndStyles(first, removed, 0);
    // With first 5 and two paragraphs removed, folds headed by 5 or 6 go and later ones move up by
    // two.
    MoveFolds(first, first + removed, -removed);
  }
  if (FoldingEnabled) RestartFoldTimer();
}

void TVXEditorIDE::ChangedBeforeCut(TVXEditorData& piece, std::int64_t offset, bool insertion) {
  ++FEditGeneration;
  FoldsChanged();  // the tables are cut back
  if (FFirstFold || !FParagraphStyles.empty() || LineMarkNumberSet()) {
    const TParagraphShift shift = ShiftOfChange(piece, offset, insertion);
    if (shift.Delta > 0) {
      MoveMarksAndStyles(shift.First, 0, shift.Delta);
      GrowFolds(shift.First, shift.Delta);
    } else if (shift.Delta < 0) {
      MoveMarksAndStyles(shift.First, -shift.Delta, 0);
      // Delta is negative here, so subtracting it gives the end of the removed paragraphs: First 5
      // and Delta -2 cover 5 and 6.
      MoveFolds(shift.First, shift.First - shift.Delta, shift.Delta);
    }
  }
  if (FoldingEnabled) RestartFoldTimer();
}

void TVXEditorIDE::LinesChanged(std::int32_t first, std::int32_t oldCount, std::int32_t newCount) {
  FoldsChanged();  // the tables changed
  TVXEditorSyntax::LinesChanged(first, oldCount, newCount);
  // In a direct edit LinesInserted or LinesDeleted moves the folds and has already counted the
  // change; doing it here as well would shift everything twice.
  if (FInLineEdit) return;
  ++FEditGeneration;
  // The recorded old starts are usable only if there is one for each replaced paragraph; otherwise
  // the whole block is treated as replaced, and folds starting or ending within it go.
  if (static_cast<std::int32_t>(FRescanned.OldStarts.size()) == oldCount) {
    FollowRescan(first, oldCount, newCount);
  } else {
    MoveMarksAndStyles(first, oldCount, newCount);
    MoveFolds(first, first + oldCount, newCount - oldCount);
  }
  if (FoldingEnabled && (FoldByIndentation || FNavigator)) RestartFoldTimer();
}

// Take first = 4, old starts 40, 50, 60 and 70, and an edit that replaced 45..60. Paragraph 4
// starts before the edit, so from is 5; the starts 50 and 60 are gone, so removed is 2. With three
// new paragraphs, added is 3 - 4 + 2 = 1.
void TVXEditorIDE::FollowRescan(std::int32_t first, std::int32_t oldCount,
                                std::int32_t newCount) {
  const TRescannedRegion& region = FRescanned;
  // As direct edits: from the first paragraph starting at or after the
  // edit, the paragraphs whose break the edit took go, then the new ones
  // come in.
  // The kept paragraph before the rebuilt ones holds the edit's start, and
  // is at it only at the text's start.
  std::int32_t from = first > 0 && Paragraphs()[first - 1].Start >= region.EditStart ? first - 1
                                                                                     : first;
  std::int32_t removed = 0;
  for (std::int32_t i = 0; i < oldCount; ++i) {
    const std::int64_t start = region.OldStarts[static_cast<std::size_t>(i)];
    if (start < region.EditStart) from = first + i + 1;
    if (start > region.EditStart && start <= region.OldEditEnd) ++removed;
  }
  const std::int32_t added = newCount - oldCount + removed;
  if (removed > 0) {
    MoveMarksAndStyles(from, removed, 0);
    MoveFolds(from, from + removed, -removed);
  }
  if (added > 0) {
    MoveMarksAndStyles(from, 0, added);
    GrowFolds(from, added);
  }
}

// The end order lets the walk stop at the first fold ending before first. With first 5 and added
// 2, fold 3..7 becomes 3..9, 5..8 becomes 7..10, and 1..4 stays. Both list orders and the nesting
// survive, so no levels are recomputed.
void TVXEditorIDE::GrowFolds(std::int32_t first, std::int32_t added) {
  TCriticalSectionGuard guard(FFoldLock);
  // Folds reaching the first moved paragraph grow; those starting there move.
  for (TFoldingPoint* fold = FFirstFoldByEnd; fold && fold->LastParagraph >= first;
       fold = fold->NextByEnd) {
    fold->LastParagraph += added;
    if (fold->FirstParagraph >= first) fold->FirstParagraph += added;
  }
  FoldsChanged();
}

void TVXEditorIDE::MoveMarksAndStyles(std::int32_t first, std::int32_t removed,
                                      std::int32_t added) {
  const std::int32_t delta = added - removed;
  bool kept = false;
  for (std::int32_t& mark : LineMarks) {
    if (mark < 0) continue;
    // The upper bound includes the paragraph just after the removed ones, which now stands at
    // first. With first 5 and two removed, marks on 5, 7 and 9 become 5, -1 and 7; the lowest mark
    // number wins.
    if (removed > 0 && mark >= first && mark <= first + removed) {
      // Marks on the paragraphs that went: the first stays, on first.
      mark = kept ? -1 : first;
      kept = true;
    } else if (removed > 0 ? mark > first + removed : mark >= first) {
      mark += delta;
    }
  }
  if (FParagraphStyles.empty()) return;
  // The style list can be shorter than the text, so both ends of the erased range are clamped to
  // its size; new paragraphs get style word 0.
  const auto at = static_cast<std::size_t>(std::min<std::int64_t>(first, FParagraphStyles.size()));
  const auto to = std::min(FParagraphStyles.size(), at + static_cast<std::size_t>(removed));
  FParagraphStyles.erase(FParagraphStyles.begin() + static_cast<std::ptrdiff_t>(at),
                         FParagraphStyles.begin() + static_cast<std::ptrdiff_t>(to));
  FParagraphStyles.insert(FParagraphStyles.begin() + static_cast<std::ptrdiff_t>(at),
                          static_cast<std::size_t>(added), 0u);
  FitParagraphStyles();
}

// ---- Painting without the folds ----

void TVXEditorIDE::PaintFrom(int firstLine, int lastLine, bool honourFolds) {
  // With the flag set FoldsMatter is false, so the visible-line methods fall through to the base
  // model for the length of this paint.
  FoldMappingOff = !honourFolds;
  try {
    TVXEditorSyntax::PaintFrom(firstLine, lastLine, honourFolds);
  } catch (...) {
    // Without this reset an exception while painting would leave the folds ignored in all later
    // line movement.
    FoldMappingOff = false;
    throw;
  }
  FoldMappingOff = false;
}

}  // namespace scandroft
