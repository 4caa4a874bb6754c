// Searching a whole file: the passes of the main part, what each match
// does by action type, the line (or 16-byte row) sections of the results,
// placeholders, and deciding whether the file counts.
#include <algorithm>

#include "engine/matching/compile_context.h"
#include "engine/matching/scandroft_matcher.h"
#include "engine/run/scandroft_core.h"
#include "engine/run/scandroft_thread.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/eight_bit_text.h"
#include "foundations/editdata/offset_corrector.h"
#include "foundations/unicode/conversion_flag.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/types/exceptions.h"

namespace scandroft {

namespace {

// Bytes the position must move beyond since the last report: with the last report at 0, a match at
// 1048576 reports nothing and one at 1048577 does.
constexpr std::int64_t kProgressStep = 1048576;
// Matches counted per call when they are only counted: few enough that
// progress and the abort checks between calls come often.
constexpr std::int64_t kCountBatch = 65536;

}  // namespace

// SearchFile keeps an offset corrector for a replacement when this holds, as a pass that reads an
// earlier pass's output no longer sees the positions of the original file.
bool TScandroftThread::MultiPass() const {
  return (Core.MainMatcher && Core.MainMatcher->PatternCount > 1) ||
         (Core.SectionMatcher && Core.SectionMatcher->PatternCount >= 2);
}

void TScandroftThread::ProgressAt(std::int64_t position) {
  if (position - LastProgressAt <= kProgressStep) return;
  LastProgressAt = FileBytes = position;
  SyncProgressSearch();
}

// Each call may use up one of the matches still to be kept in full, so a match must ask once. With
// FKeepLeft at 2, two calls return false; the third sets OverLimit, and later calls return true at
// once. Quick mode leaves the allowance untouched.
bool TScandroftThread::CountsOnly() {
  if (Mode == emQuick || OverLimit) return true;
  if (FKeepLeft <= 0) {
    OverLimit = true;
    return true;
  }
  --FKeepLeft;
  return false;
}

// Accepts an empty matcher, so callers can pass the optional extra matcher without testing it
// first.
void TScandroftThread::CheckTooComplex(TScandroftMatcher* matcher, TErrorType type) {
  if (matcher && matcher->TooComplex) throw EScandroftOverallException("", type);
}

// Runs one pass per pattern. The item flags and the match count gathered by the passes are what
// FinishFileResults judges the file by, so the flags are cleared first.
void TScandroftThread::SearchFile() {
  std::fill(FFileItems.begin(), FFileItems.end(), false);
  ForgetLines();
  FWindowSections.clear();
  FCorrector.reset();
  if (A.ActionType == atReplace && Mode != emQuick && MultiPass()) FCorrector = std::make_unique<TOffsetCorrector>();
  TScandroftMatcher& m = *Core.MainMatcher;
  const std::int32_t passes = m.PatternCount;
  for (std::int32_t p = 0; p < passes && !Aborting(); ++p) {
    SearchPass(p, passes);
    // Both cases skip FinishFileResults: a decided file was already counted, or ruled out, in
    // HandleMatch, and a refused output leaves nothing to finish.
    if (FFileDecided || FOutputAborted) return;
    // Finding all needs a match of every pattern, so the first one without a match settles it.
    // FinishFileResults then sees its flag unset and clears the lists.
    if (A.ActionType == atSearch && passes > 1 && A.UsesFindAll() && !FFileItems[std::size_t(p)]) break;
    // With three passes the argument is true, true, false: the first two outputs are reopened as
    // FInput, the last one is closed. SearchPass therefore has to take its data and limit from
    // FInput anew.
    if (A.ActionType == atReplace) FlushOutput(p + 1 < passes);
  }
  if (Aborting()) return;
  FinishFileResults();
  // Checked after the results are settled, so the exception leaves with this file's matches
  // already recorded.
  CheckTooComplex(&m, etRegexTooComplexSearch);
}

// Walks one pattern over the input from 0 to its end. Each round either counts a batch or finds
// one match and hands it to HandleMatch, whose false result ends the pass.
void TScandroftThread::SearchPass(std::int32_t pass, std::int32_t passCount) {
  TScandroftMatcher& m = *Core.MainMatcher;
  TScandroftPlaceholders& ps = Core.CompileContext.Placeholders();
  TVXEditorData& data = *FInput;
  TVXDataCursor pos(0), limit(data.Size);
  data.LocateCursor(pos);
  data.LocateCursor(limit);
  // The input may be the previous pass's output by now, where remembered line positions no longer
  // apply.
  ForgetLines();
  const TScandroftMatcher::TSearching searching(m, data);
  const bool many = CountsManyAtOnce();
  while (!Aborting()) {
    // Tested on each round because the allowance can run out midway: with 100 matches left to
    // keep, the first 100 go through HandleMatch one by one and the rest are counted in batches.
    if (many && (Mode == emQuick || OverLimit || FKeepLeft <= 0)) {
      if (!CountMatchBatch(pass, passCount, pos, limit)) break;
      continue;
    }
    // Done before the search, since the numbers go into the main matcher's own texts too: they are
    // those of the match about to be found.
    if (!ps.MatchCounters.empty()) SetCounterPlaceholders();
    if (!m.FindMatch(*FInput, limit, pass, pos, 0)) break;
    // With several passes the position starts over at 0 each time and would not show how far the
    // file has come.
    if (passCount == 1) ProgressAt(m.MatchStart.Position);
    if (!HandleMatch(pass)) break;
    if (m.MatchEnd.Position >= FInput->Size) break;
    const bool empty = m.MatchEnd.Position == m.MatchStart.Position;
    pos = m.MatchEnd;
    FInput->LocateCursor(pos);
    // An empty match leaves the position where it was; without reading one character on, the same
    // empty match would be found again without end.
    if (empty) FInput->ReadNext(pos);
    // The extra matcher runs while a match is handled, so it is checked after each one; the check
    // below the loop covers the rounds that left by a break.
    CheckTooComplex(Core.ExtraMatcher.get(), etRegexTooComplexExtra);
  }
  CheckTooComplex(Core.ExtraMatcher.get(), etRegexTooComplexExtra);
}

// True when no match needs individual handling: nothing is replaced or collected, no extra matcher
// runs, and no placeholder takes its value from a match, its line or its number.
bool TScandroftThread::CountsManyAtOnce() const {
  const TScandroftPlaceholders& ps = Core.CompileContext.Placeholders();
  return Core.CountManyAtOnce && A.ActionType == atSearch && !Core.ExtraMatcher && ps.MatchCounters.empty() &&
         ps.MatchValues.empty() && ps.SectionValues.empty() && ps.GroupPositions.empty() &&
         Core.MainMatcher->CountsInOneCall();
}

// Returns whether the pass should go on, with pos moved to where the next batch starts. Found and
// Counted are tested apart, because a batch may find matches and count none of them.
bool TScandroftThread::CountMatchBatch(std::int32_t pass, std::int32_t passCount, TVXDataCursor& pos,
                                       const TVXDataCursor& limit) {
  TScandroftMatcher& m = *Core.MainMatcher;
  // Empty matches of a search are no results (HandleMatch passes them by).
  const TScandroftMatcher::TCounted c = m.CountMatches(*FInput, limit, pass, pos, 0, kCountBatch, false);
  if (c.Counted > 0) {
    FFileItems[std::size_t(pass)] = true;
    FFileMatches += c.Counted;
    FResultsFile->AddMatchCount(std::int32_t(c.Counted));
    // Outside quick mode a batch runs only once nothing more may be kept, so a match counted here
    // is over the limit, just as in CountsOnly.
    if (Mode != emQuick) OverLimit = true;
  }
  if (c.Found == 0) return false;
  if (passCount == 1) ProgressAt(m.MatchStart.Position);
  if (!c.More) return false;
  const bool empty = m.MatchEnd.Position == m.MatchStart.Position;
  pos = m.MatchEnd;
  FInput->LocateCursor(pos);
  if (empty) FInput->ReadNext(pos);
  return true;
}

// Returns whether the pass should look for another match. On false, FFileDecided and
// FOutputAborted tell SearchFile to leave the file; with neither set, only this pass is over.
bool TScandroftThread::HandleMatch(std::int32_t pass) {
  TScandroftMatcher& m = *Core.MainMatcher;
  const std::int32_t item = m.MatchedItem;
  if (A.ActionType == atFind) {
    // One match settles the file here: it counts, or with inverted results it is ruled out and so
    // is not counted.
    if (m.ItemCount < 2 || (!A.UsesFindAll() && !A.InvertResults)) {
      if (!A.InvertResults) Core.Results->CountFile(FResultsFile);
      FFileDecided = true;
      return false;
    }
    FFileItems[std::size_t(item)] = true;
    // One occurrence per item is enough; a file found in every item it
    // needs is decided here, or an item searched alone never decides it.
    if (CountFileResults(false)) {
      FFileDecided = true;
      return false;
    }
    // When the items are searched together, the same pass must go on to meet the others; otherwise
    // this item is done and the next pass takes the next one.
    return m.Concurrent;
  }
  const bool empty = m.MatchEnd.Position == m.MatchStart.Position;
  // Leaves the item flag unset, so empty matches alone do not make a file count. A replacement
  // goes on, since it can insert text at an empty match.
  if (empty && A.ActionType == atSearch) return true;
  if (Core.ExtraMatcher) m.KeepGroupTexts();
  TScandroftPlaceholders& ps = Core.CompileContext.Placeholders();
  if (!ps.SectionValues.empty()) SetLinePlaceholders(m.MatchStart.Position, m.MatchEnd.Position);
  if (!ps.MatchValues.empty() || !ps.GroupPositions.empty()) {
    std::int64_t lineStart = 0, lineStop = FInput->Size;
    // Finding the line costs a search around the match, so it is done only when a placeholder
    // needs it; otherwise the bounds stay those of the whole file.
    if (ps.NeedsContext) LineAround(m.MatchStart.Position, m.MatchEnd.Position, lineStart, lineStop);
    SetMatchPlaceholders(lineStart, lineStop);
  }
  switch (A.ActionType) {
    case atReplace: ReplaceMatch(pass); return !FOutputAborted;
    case atCollect: CollectMatch(pass); return !FOutputAborted;
    default: RecordSearchMatch(pass); return true;
  }
}

void TScandroftThread::RecordSearchMatch(std::int32_t pass) {
  TScandroftMatcher& m = *Core.MainMatcher;
  const std::int64_t start = m.MatchStart.Position, stop = m.MatchEnd.Position;
  // The flag and the count are set before the limit is asked, so a file whose matches are all over
  // the limit still counts as found.
  FFileItems[std::size_t(m.MatchedItem)] = true;
  ++FFileMatches;
  if (CountsOnly()) {
    FResultsFile->AddMatchCount(1);
    return;
  }
  if (!A.UsesGroupMatches()) {
    std::int64_t dataStart = 0, dataStop = 0;
    TResultsSection* section = LineSectionFor(start, stop, dataStart, dataStop);
    const std::int32_t step = m.PatternCount > 1 ? pass : -1;
    section->AddMatch(step, m.Labels[std::size_t(m.MatchedItem)], start, stop, dataStart, dataStop);
    return;
  }
  WideString text;
  FInput->GetRangeText(text, start, stop);
  // When all items are required, the file may yet turn out not to count, so its texts stay in its
  // own list until FinishFileResults merges or clears them. Otherwise grouped texts go straight to
  // the list of the whole run.
  if (!A.GroupFiles || (A.UsesFindAll() && m.ItemCount >= 2)) {
    FResultsFile->AddUniqueMatch(text, A.CaseSensitive);
  } else {
    Core.Results->AddUniqueMatch(text, A.CaseSensitive);
    FResultsFile->AddMatchCount(1);
  }
}

// Gives the format in which text for this input is built. FEightBitText is negative until the
// input was examined, then 1 or 0; the examination is needed only for UTF-8 without a byte order
// mark.
TVXDataFormat TScandroftThread::TextFormat(TVXDataFormat format) {
  if (format == dfBytes) return dfISO8859_1;
  if (format != dfUTF8 || FInputHadBOM) return format;
  // Known once per file, on the first replacement only: most files never
  // take one.
  if (FEightBitText < 0 && FInput) FEightBitText = ReadsAsEightBitText(*FInput) ? 1 : 0;
  if (FEightBitText != 1) return format;
  return EightBitTextFormat();
}

// Leaves the text for the current match in FOutputData, which is reused while the format stays the
// same. The later format choices override the earlier: the input's, then the target encoding when
// collecting, then bytes for a hexadecimal search.
void TScandroftThread::BuildMatchReplacement(bool collect) {
  TScandroftMatcher& m = *Core.MainMatcher;
  const bool hex = IsHexSearchType(A.SearchType);
  TVXDataFormat format = TextFormat(FInput->Format);
  if (collect && A.TargetEncoding != dfBytes) format = A.TargetEncoding;
  if (hex) format = dfBytes;
  if (!FOutputData || FOutputData->Format != format)
    FOutputData = TVXEditorDataBuffered::CreateFromBytes("", format);
  else
    FOutputData->ClearToFirstBlock();
  const bool empty = m.MatchEnd.Position == m.MatchStart.Position;
  // The flag is shared by all conversions and must be cleared here, so that the test further down
  // speaks of this match alone.
  ConversionLostCharacters = false;
  if (collect && !m.HasReplacement) {
    TVXDataCursor from(m.MatchStart.Position);
    FInput->LocateCursor(from);
    FOutputData->AppendRange(*FInput, from, m.MatchEnd.Position);
  } else if (m.CaseAdaptive && !empty) {
    // An empty match has no letters whose case could be followed, so it takes the plain
    // replacement.
    m.AdaptReplacementCase(*FInput, *FOutputData);
  } else {
    m.BuildReplacement(*FOutputData);
  }
  if (FOutputData->Size > 0 && Core.ExtraMatcher) Core.ExtraMatcher->ApplyExtraProcessing(*FOutputData, 0);
  if (!collect && ConversionLostCharacters) FLostCharacters = true;
  // Comes last, so that line breaks brought in by the replacement or the extra processing are
  // converted as well.
  if (collect && FOutputData->Size > 0 && A.TargetLineBreakStyle != lbSame)
    FOutputData->ConvertLineBreaks(A.TargetLineBreakStyle);
}

// FLastCopied is how far the input is dealt with, FOutputPosition how long the output is. From 0,
// a match at 10 to 13 replaced by 5 bytes moves them to 13 and 15; a next match at 20 then starts
// at 15 + 7 = 22 in the output.
void TScandroftThread::ReplaceMatch(std::int32_t pass) {
  TScandroftMatcher& m = *Core.MainMatcher;
  const std::int64_t start = m.MatchStart.Position, stop = m.MatchEnd.Position;
  // A preview with one pattern needs no file and just adds up the positions; with several, the
  // next pass has to read this one's output.
  const bool writing = !(Mode == emPreview && m.PatternCount == 1);
  FFileItems[std::size_t(m.MatchedItem)] = true;
  if (writing && !FOutput) {
    if (!NextOutputFile()) return;
  }
  if (writing) CopyInputTo(start);
  else {
    FOutputPosition += start - FLastCopied;
    FLastCopied = start;
  }
  BuildMatchReplacement(false);
  const std::int64_t length = FOutputData->Size;
  // An empty match replaced by nothing changes nothing and is not counted.
  if (stop > start || length > 0) {
    ++FFileMatches;
    if (CountsOnly()) {
      FResultsFile->AddMatchCount(1);
    } else {
      const std::int64_t targetStart = FOutputPosition;
      std::int64_t fileStart = start, fileStop = stop;
      if (FCorrector) {
        // Replacements already made in this pass are in the corrector too, so the output position
        // is what maps back to the original file. Both ends are mapped before this replacement is
        // added, or it would shift its own match.
        fileStart = FCorrector->Uncorrect(targetStart);
        fileStop = FCorrector->Uncorrect(targetStart + (stop - start));
        FCorrector->AddReplacement(targetStart, stop - start, length);
      }
      const std::int32_t index = FCorrector ? FCorrector->Count() : 0;
      std::int64_t dataStart = 0, dataStop = 0;
      TResultsSection* section = LineSectionFor(start, stop, dataStart, dataStop);
      const std::int64_t sectionStart = section->FileStart();
      const std::int32_t step = m.PatternCount > 1 ? pass : -1;
      TResultsMatch* match = section->AddMatch(step, m.Labels[std::size_t(m.MatchedItem)], fileStart, fileStop,
                                               dataStart, dataStop);
      WideString replacement;
      FOutputData->GetAllText(replacement);
      match->SetTarget(index, replacement, targetStart, targetStart + length);
      // The section's first match fixes its target start; later ones keep it. For a line at 100 to
      // 130 with a match at 110 to 113 replaced at 115 by 5 bytes, the start is 115 - 10 = 105 and
      // the stop 120 + 17 = 137.
      const std::int64_t sectionTargetStart =
          section->TargetStart() || section->TargetStop() ? section->TargetStart()
                                                          : targetStart - (start - sectionStart);
      section->SetOffsets(index, sectionTargetStart, targetStart + length + (section->FileStop() - stop));
    }
  }
  // Must follow the results above, which take the target start from FOutputPosition before this
  // moves it.
  if (writing) WriteOutput(*FOutputData);
  else FOutputPosition += length;
  FLastCopied = stop;
}

void TScandroftThread::CollectMatch(std::int32_t pass) {
  (void)pass;
  TScandroftMatcher& m = *Core.MainMatcher;
  const std::int64_t start = m.MatchStart.Position, stop = m.MatchEnd.Position;
  FFileItems[std::size_t(m.MatchedItem)] = true;
  BuildMatchReplacement(true);
  // A match whose text came out empty is neither written nor counted, though its item remains
  // marked as found.
  if (FOutputData->Size == 0) return;
  ++FFileMatches;
  if (A.UsesGroupMatches()) {
    WideString text;
    FOutputData->GetAllText(text);
    if (!A.GroupFiles) {
      FResultsFile->AddUniqueMatch(text, A.CaseSensitive);
    } else {
      Core.Results->AddUniqueMatch(text, A.CaseSensitive);
      FResultsFile->AddMatchCount(1);
    }
    return;
  }
  const bool written = Mode != emPreview && A.TargetType != ttNone;
  std::int64_t targetStart = FOutputPosition;
  if (written) {
    WriteCollected(*FOutputData);
    if (FOutputAborted) return;
    // Counted back from the end, because WriteCollected may open a new output or put a delimiter
    // first: from 40, a delimiter of 2 and a text of 8 end at 50, so the text starts at 42.
    targetStart = FOutputPosition - FOutputData->Size;
  }
  if (CountsOnly()) {
    FResultsFile->AddMatchCount(1);
    return;
  }
  std::int64_t dataStart = 0, dataStop = 0;
  TResultsSection* section = LineSectionFor(start, stop, dataStart, dataStop);
  TResultsMatch* match =
      section->AddMatch(-1, m.Labels[std::size_t(m.MatchedItem)], start, stop, dataStart, dataStop);
  WideString text;
  FOutputData->GetAllText(text);
  match->SetTarget(0, text, targetStart, targetStart + FOutputData->Size);
}

// ---- placeholders ----------------------------------------------------------

void TScandroftThread::SetCounterPlaceholders() {
  // The numbers are for the coming match, hence the added 1: with 12 matches in the results and 3
  // in this file, the run number is 16 and the file number 4.
  TScandroftPlaceholders& ps = Core.CompileContext.Placeholders();
  const bool hex = IsHexSearchType(A.SearchType);
  for (auto& p : ps.MatchCounters) {
    std::int64_t value = 0;
    switch (p->Kind) {
      case pkMatchNumber: value = Core.Results->MatchCount() + FFileMatches + 1; break;
      case pkMatchFileNumber: value = FFileMatches + 1; break;
      default: value = FSectionMatchNumber + 1; break;
    }
    hex ? FormatPlaceholderNumberAnsi(*p, value) : FormatPlaceholderNumber(*p, value);
  }
  const TPlaceholderKinds kinds = KindSet({pkMatchNumber, pkMatchFileNumber, pkMatchSectionNumber});
  for (TScandroftMatcher* m : {Core.MainMatcher.get(), Core.ExtraMatcher.get()})
    if (m) m->UpdatePlaceholderTexts(false, kinds);
}

void TScandroftThread::SetMatchPlaceholders(std::int64_t sectionStart, std::int64_t sectionStop) {
  TScandroftMatcher& m = *Core.MainMatcher;
  SetMatchPlaceholders(m.MatchStart.Position, m.MatchEnd.Position, sectionStart, sectionStop, true);
}

void TScandroftThread::SetMatchPlaceholders(std::int64_t start, std::int64_t stop, std::int64_t sectionStart,
                                            std::int64_t sectionStop, bool groups) {
  TScandroftMatcher& m = *Core.MainMatcher;
  TScandroftPlaceholders& ps = Core.CompileContext.Placeholders();
  const bool hex = IsHexSearchType(A.SearchType);
  TVXEditorData& data = *FInput;
  auto setText = [&](TPatternPlaceholder& p, std::int64_t from, std::int64_t to) {
    // An empty range clears the value, so that a match at the start of its line does not keep the
    // left part of an earlier match.
    if (to <= from) {
      hex ? p.ClearValueAnsi() : p.ClearValue();
    } else if (hex) {
      AnsiString bytes;
      data.GetRangeBytesInFormat(dfBytes, bytes, from, to);
      p.SetValueAnsi(bytes);
    } else {
      WideString text;
      data.GetRangeText(text, from, to);
      p.SetValue(text);
    }
  };
  auto setNumber = [&](TScandroftPlaceholder& p, std::int64_t v) {
    hex ? FormatPlaceholderNumberAnsi(p, v) : FormatPlaceholderNumber(p, v);
  };
  for (auto& p : ps.MatchValues) {
    switch (p->Kind) {
      case pkMatch: setText(*p, start, stop); break;
      case pkSectionLeft:
      case pkLineLeft: setText(*p, sectionStart, start); break;
      case pkSectionRight:
      case pkLineRight: setText(*p, stop, sectionStop); break;
      case pkMatchStart: setNumber(*p, start); break;
      case pkMatchStop: setNumber(*p, stop); break;
      default: break;
    }
  }
  if (groups) {
    if (!ps.GroupPositions.empty()) m.FillGroupPositions();
  } else {
    // Without groups to read, the positions of an earlier match must not linger.
    for (auto& p : ps.GroupPositions) hex ? p->ClearValueAnsi() : p->ClearValue();
  }
  const TPlaceholderKinds kinds = KindSet({pkSectionLeft, pkSectionRight, pkLineLeft, pkLineRight, pkMatch,
                                           pkMatchStart, pkMatchStop, pkGroupStart, pkGroupStop});
  m.UpdatePlaceholderTexts(true, kinds);
  if (Core.ExtraMatcher) Core.ExtraMatcher->UpdatePlaceholderTexts(false, kinds);
}

void TScandroftThread::SetSectionPlaceholders(std::int64_t start, std::int64_t stop, std::int64_t number) {
  TScandroftPlaceholders& ps = Core.CompileContext.Placeholders();
  if (ps.SectionValues.empty()) return;
  const bool hex = IsHexSearchType(A.SearchType);
  for (auto& p : ps.SectionValues) {
    switch (p->Kind) {
      case pkSectionNumber:
      case pkLineNumber: hex ? FormatPlaceholderNumberAnsi(*p, number) : FormatPlaceholderNumber(*p, number); break;
      case pkSection:
      case pkLine:
        if (hex) {
          AnsiString bytes;
          FInput->GetRangeBytesInFormat(dfBytes, bytes, start, stop);
          p->SetValueAnsi(bytes);
        } else {
          WideString text;
          FInput->GetRangeText(text, start, stop);
          p->SetValue(text);
        }
        break;
      default: break;
    }
  }
  const TPlaceholderKinds kinds = KindSet({pkSection, pkSectionNumber, pkLine, pkLineNumber});
  for (TScandroftMatcher* m : {Core.MainMatcher.get(), Core.ExtraMatcher.get()})
    if (m) m->UpdatePlaceholderTexts(false, kinds);
}

void TScandroftThread::SetLinePlaceholders(std::int64_t start, std::int64_t stop) {
  // A file searched whole has the line (a binary file the 16-byte row) of
  // each match for its section, numbered as the results number it.
  std::int64_t lineStart = 0, lineStop = 0;
  LineAround(start, stop, lineStart, lineStop);
  // Further matches on the same line need no new text and, above all, no new count of lines.
  if (lineStart == FPlaceholderLineStart && lineStop == FPlaceholderLineStop) return;
  FPlaceholderLineStart = lineStart;
  FPlaceholderLineStop = lineStop;
  // Numbers start at 1: the row at offset 32 is 32 / 16 + 1 = 3.
  const std::int64_t number = FInput->Format == dfBytes ? lineStart / 16 + 1 : CountLinesTo(lineStart);
  SetSectionPlaceholders(lineStart, lineStop, number);
}

// ---- deciding the file ------------------------------------------------------

bool TScandroftThread::CountFileResults(bool final) {
  // Returns whether the file is decided. Normally a hit counts the file; with inverted results a
  // hit rules it out, and a miss counts it only on the final call, as a later item may still
  // match.
  const bool any = std::find(FFileItems.begin(), FFileItems.end(), true) != FFileItems.end();
  const bool every = std::find(FFileItems.begin(), FFileItems.end(), false) == FFileItems.end();
  const bool hit = A.UsesFindAll() ? every : any;
  if (!A.InvertResults) {
    if (hit) Core.Results->CountFile(FResultsFile);
    return hit;
  }
  if (hit) return true;
  if (final) Core.Results->CountFile(FResultsFile);
  return false;
}

void TScandroftThread::FinishFileResults() {
  TScandroftResults& results = *Core.Results;
  if (A.ActionType == atFind) {
    // Files found normally were counted in HandleMatch; an inverted one can be counted only now
    // that no more matches can come.
    if (A.InvertResults) CountFileResults(true);
  } else if (FResultsFile->MatchCount() > 0 || FFileMatches > 0) {
    if (FCorrector) {
      // Later passes moved what earlier ones wrote, so the recorded target offsets are brought in
      // line with the final output before the file is counted.
      FResultsFile->CorrectTargetOffsets(*FCorrector);
      results.CountFile(FResultsFile);
    } else if (A.ActionType == atCollect && A.UsesGroupMatches() && !A.GroupFiles) {
      FResultsFile->GroupUniqueMatches(A.CaseSensitive, false);
      // Rare texts go before the file is judged, so a file left without any is neither counted nor
      // written.
      FResultsFile->DropRareUniqueMatches(A.CollectMinimum);
      if (FResultsFile->UniqueMatchCount() > 0) {
        results.CountFile(FResultsFile);
        if (Mode != emPreview && (A.TargetType == ttSame || A.TargetType == ttCopyModified))
          WriteCollectedUnique(false);
      }
    } else if (!A.UsesFindAll()) {
      results.CountFile(FResultsFile);
    } else if (std::find(FFileItems.begin(), FFileItems.end(), false) != FFileItems.end()) {
      FResultsFile->ClearLists();
    } else {
      // The texts RecordSearchMatch held back join the run's list here, once every item is known
      // to have matched.
      if (A.UsesGroupMatches() && A.GroupFiles) FResultsFile->MergeUniqueMatches(A.CaseSensitive);
      results.CountFile(FResultsFile);
    }
  }
  FCorrector.reset();
}

}  // namespace scandroft
