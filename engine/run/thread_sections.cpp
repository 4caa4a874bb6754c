// Searching a file section by section: lines, lines with their breaks, the
// pieces between or the matches of the sectioning part, or a group of its
// matches; and what one section does with its matches (find-all within the
// section, inverted results, whole-section replacement).
#include <algorithm>

#include "engine/matching/compile_context.h"
#include "engine/matching/scandroft_matcher.h"
#include "engine/run/scandroft_core.h"
#include "engine/run/scandroft_thread.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/offset_corrector.h"
#include "foundations/unicode/conversion_flag.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/types/exceptions.h"
#include "pattern/engine/matcher.h"
#include "pattern/engine/replacement.h"

namespace scandroft {

namespace {

// Where the collect text of a section-collect item puts the section: the
// span of the group it names (the whole match when it names none). False
// when that group took no part in the match.
bool CollectRange(TScandroftMatcher& m, std::int64_t& start, std::int64_t& stop) {
  // The whole match stands unless a group token below narrows it, so a caller sees usable offsets
  // even for search types without groups.
  start = m.MatchStart.Position;
  stop = m.MatchEnd.Position;
  if (!IsRegexSearchType(m.SearchType)) return true;
  // A regex part without a first replacement, or with one that holds no tokens, gives no range at
  // all, so its matches make no section.
  const TPatternReplacement* r = m.CurrentReplacer ? m.CurrentReplacer->Replacements[0].get() : nullptr;
  if (!r || !r->FFirst) return false;
  // The first token that refers to a group decides, and group tokens after it are not looked at. A
  // group that matched empty text still gives true here, and the caller drops it by testing for a
  // non-empty range.
  for (const TReplaceToken* t = r->FFirst; t; t = t->FNext) {
    if (!t->FGroup) continue;
    start = t->FGroup->GetLastStart();
    stop = t->FGroup->GetLastEnd();
    return start >= 0 && stop >= start;
  }
  return true;
}

}  // namespace

void TScandroftThread::SearchSections() {
  std::fill(FFileItems.begin(), FFileItems.end(), false);
  FCorrector.reset();
  // The corrector exists just for replace runs with several passes. SectionSourceOffset and
  // WriteSectionText take a null pointer to mean that offsets in the file being read are already
  // those of the original.
  if (A.ActionType == atReplace && MultiPass()) FCorrector = std::make_unique<TOffsetCorrector>();
  FSectionNumber = 0;
  switch (A.SectionType) {
    case scLine: SearchLineSections(false); break;
    case scLineBreaks: SearchLineSections(true); break;
    default: SearchMatchSections(); break;
  }
  // A stopped, decided or given-up file leaves before its results are finished.
  if (Aborting() || FFileDecided || FOutputAborted) return;
  FinishFileResults();
  CheckTooComplex(Core.SectionMatcher.get(), etRegexTooComplexSection);
}

// Cuts the file into lines in one pass and searches each that is not empty. The cursor runs over
// the break in both modes, and withBreaks just chooses whether the section ends before or after
// it.
void TScandroftThread::SearchLineSections(bool withBreaks) {
  TVXEditorData& data = *FInput;
  TVXDataCursor c(0);
  data.LocateCursor(c);
  while (c.Position < data.Size) {
    if (Aborting() || FFileDecided || FOutputAborted) return;
    const std::int64_t start = c.Position;
    std::int64_t stop = start;
    bool broke = false;
    while (c.Position < data.Size) {
      // stop is set before each character is read and moved past it just when it is no break, so
      // it ends up at the end of the line's text. With one byte per character, "ab\r\ncd" gives
      // start 0, stop 2 and cursor 4, so the first section is 0 to 2, or 0 to 4 with breaks.
      stop = c.Position;
      const WideChar ch = data.ReadNext(c);
      if (IsLineBreakChar(ch)) {
        broke = true;
        if (ch == u'\r' && c.Position < data.Size) {
          // The look ahead uses a copy of the cursor, so a lone carriage return does not swallow
          // the first character of the next line.
          TVXDataCursor next = c;
          if (data.ReadNext(next) == u'\n') c = next;
        }
        break;
      }
      stop = c.Position;
    }
    // Empty lines are counted although they are not searched, which keeps section numbers equal to
    // line numbers: in "a\n\nb" the line "b" is section 3.
    ++FSectionNumber;
    const std::int64_t end = withBreaks ? c.Position : stop;
    if (end > start) SearchSection(start, end, -1);
    (void)broke;
  }
  // Lines are cut in a single pass, so false tells the flush that no further pass over the file
  // follows.
  if (A.ActionType == atReplace && !Aborting()) FlushOutput(false);
}

// Runs each pattern of the sectioning part as its own pass over the file, handing each section to
// SearchSection as it is found. Section numbers run on from one pass to the next.
void TScandroftThread::SearchMatchSections() {
  TScandroftMatcher& s = *Core.SectionMatcher;
  TScandroftPlaceholders& ps = Core.CompileContext.Placeholders();
  const std::int32_t passes = s.PatternCount;
  for (std::int32_t q = 0; q < passes; ++q) {
    // Taken anew for each pass, because a replace flushes its output in between and the next pass
    // reads the changed file.
    TVXEditorData* data = FInput.get();
    TVXDataCursor pos(0), limit(data->Size);
    data->LocateCursor(pos);
    data->LocateCursor(limit);
    std::int64_t pieceStart = 0;
    while (true) {
      if (Aborting() || FFileDecided || FOutputAborted) return;
      // The sectioning pattern may itself contain the section number, so it must hold the number
      // the next section would get before FindMatch runs. A match that makes no section leaves the
      // number as it is for the next try.
      for (auto& p : ps.SectionNumbers) {
        IsHexSearchType(A.SearchType) ? FormatPlaceholderNumberAnsi(*p, FSectionNumber + 1)
                                      : FormatPlaceholderNumber(*p, FSectionNumber + 1);
      }
      if (!ps.SectionNumbers.empty()) s.UpdatePlaceholderTexts(false, KindSet({pkSectionNumber}));
      if (!s.FindMatch(*data, limit, q, pos, 0)) break;
      const std::int64_t ms = s.MatchStart.Position, me = s.MatchEnd.Position;
      const std::int32_t item = s.MatchedItem;
      // Here the matches are separators. Splitting "a,,b" at commas gives 0 to 1 as section 1 and
      // 3 to 4 as section 2; the empty piece between the commas is neither searched nor numbered.
      if (A.SectionType == scSplit) {
        if (ms > pieceStart) {
          ++FSectionNumber;
          SearchSection(pieceStart, ms, -1);
        }
        pieceStart = me;
      } else if (A.SectionType == scSection) {
        if (me > ms) {
          // Group texts are kept before SearchSection sets off further searches.
          s.KeepGroupTexts();
          ++FSectionNumber;
          SearchSection(ms, me, item);
        }
      } else {
        std::int64_t cs = 0, ce = 0;
        // The range may be a group inside the match, but the search for the next section goes on
        // from the end of the whole match.
        if (CollectRange(s, cs, ce) && ce > cs) {
          s.KeepGroupTexts();
          ++FSectionNumber;
          SearchSection(cs, ce, item);
        }
      }
      // Without this stop, an empty match at the end of the file would be found again and again.
      if (me >= data->Size) break;
      pos = s.MatchEnd;
      data->LocateCursor(pos);
      // After an empty match the cursor steps over one character, or the next search would find
      // the same match.
      if (me == ms) data->ReadNext(pos);
    }
    if (Aborting() || FFileDecided || FOutputAborted) return;
    // The text after the last separator is a piece too; a file without a separator is searched as
    // one section.
    if (A.SectionType == scSplit && pieceStart < FInput->Size) {
      ++FSectionNumber;
      SearchSection(pieceStart, FInput->Size, -1);
    }
    if (A.ActionType == atReplace) FlushOutput(q + 1 < passes);
  }
}

// One section while its passes run and when it is decided.
struct TScandroftThread::TSectionRun {
  // Offsets in the file being read, with Stop exclusive. Item stays -1 for lines and for the
  // pieces of a split, which have no sectioning item behind them.
  std::int64_t Start = 0, Stop = 0;
  std::int32_t Item = -1;
  WideString Label;  // of the sectioning item
  bool FindAllItems = false;  // find-all over the items within the section
  // Null until SectionEntry is first asked for it, so a section with nothing to show adds no entry
  // to the results.
  TResultsSection* Entry = nullptr;
  // The section's own edits, pass after pass, in offsets from its start.
  TOffsetCorrector Edits;
  // The last pass whose searched text was stored as a step, which keeps a pass with many matches
  // from storing it more than once.
  std::int32_t StepAdded = -1;
  // The held members collect results while a find-all is open. RecordHeldBack passes them on, and
  // they vanish with this object if the section fails.
  std::int64_t HeldCount = 0;
  std::vector<WideString> HeldUnique;
  std::vector<std::unique_ptr<TVXEditorDataBuffered>> HeldCollect;
  // Null while the current pass has replaced nothing, which is how the end of the pass knows there
  // is no new text to take over.
  std::unique_ptr<TVXEditorDataBuffered> PassOut;   // the current pass's new text
  std::int64_t Copied = 0;                          // of the pass's text, into PassOut
  std::unique_ptr<TVXEditorDataBuffered> NewText;   // what replaces the section
  std::unique_ptr<TVXEditorData> PassText;          // what a later pass searches
  std::unique_ptr<TVXEditorDataBuffered> WholeText; // a match's replacement standing for the section
};

TResultsSection* TScandroftThread::SectionEntry(TSectionRun& s) {
  // Created on first use, with the section's text as it stands in the input at that moment.
  if (!s.Entry)
    s.Entry = FResultsFile->AddSection(FInput->CopyRange(s.Start, s.Stop), std::int32_t(FSectionNumber), s.Start,
                                       s.Stop, s.Item, s.Label);
  return s.Entry;
}

// Offset local of the section as it stands in the file being read, back in
// the file before any pass changed it.
std::int64_t TScandroftThread::SectionSourceOffset(const TSectionRun& s, std::int64_t local) const {
  if (!FCorrector) return s.Start + local;
  // The sum is the place the section will have in the output once the untouched text before it is
  // copied, and the corrector undoes the edits from there. With FOutputPosition 90, FLastCopied
  // 100, Start 120 and local 5, offset 115 is mapped back.
  return FCorrector->Uncorrect(FOutputPosition + (s.Start - FLastCopied) + local);
}

// Searches one section in two stages: SearchSectionPasses runs the main part and records or holds
// matches, then the code after it decides whether the section counts as a whole and writes its new
// text.
void TScandroftThread::SearchSection(std::int64_t start, std::int64_t stop, std::int32_t sectionItem) {
  TScandroftMatcher& m = *Core.MainMatcher;
  // With several sectioning patterns the start offsets would jump back to the front of the file at
  // each pass, so progress is not taken from them.
  if (!Core.SectionMatcher || Core.SectionMatcher->PatternCount == 1) ProgressAt(start);
  SetSectionPlaceholders(start, stop, FSectionNumber);
  TSectionRun s;
  s.Start = start;
  s.Stop = stop;
  s.Item = sectionItem;
  // With fewer than two items a find-all asks nothing more than an ordinary match does, so the
  // holding back is skipped.
  s.FindAllItems = A.UsesSectionFindAll() && m.ItemCount >= 2;
  if (s.FindAllItems) std::fill(FSectionItems.begin(), FSectionItems.end(), false);
  if (sectionItem >= 0 && Core.SectionMatcher) s.Label = Core.SectionMatcher->Labels[std::size_t(sectionItem)];
  FSectionMatchNumber = 0;
  bool inverted = false, wholeSection = false;
  // False means that the file is decided or the output was given up, so nothing of this section is
  // recorded or written any more.
  if (!SearchSectionPasses(s, inverted, wholeSection)) return;
  CheckTooComplex(&m, etRegexTooComplexSearch);
  if (Aborting()) return;

  // ---- the end of the section ----
  bool qualifies = false;
  if (s.FindAllItems) {
    const bool every = std::find(FSectionItems.begin(), FSectionItems.end(), false) == FSectionItems.end();
    if (A.ActionType == atFind) {
      if (every) {
        // One section that holds all items satisfies the whole file, so each file item is marked
        // before the file's results are counted.
        std::fill(FFileItems.begin(), FFileItems.end(), true);
        if (CountFileResults(false)) FFileDecided = true;
      }
      return;
    }
    // Equal values mean failure: an item is missing in a normal run, or all were found in an
    // inverted one. The entry and the new text made so far are dropped, and the held results go
    // with s.
    if (every == A.InvertResults) {
      if (s.Entry) FResultsFile->DeleteSection(s.Entry);
      s.NewText.reset();
      return;
    }
    if (A.ReplaceSections) qualifies = true;
    else if (!RecordHeldBack(s)) return;
  } else if (A.InvertResults) {
    // An inverted section counts when no match was found in it. A find action decides on the
    // file's items instead and takes no sections.
    qualifies = !inverted && A.ActionType != atFind;
  } else {
    qualifies = wholeSection;
  }
  if (qualifies && !QualifySection(s)) return;
  // Does something just for a replace that produced new text, so the other actions may pass
  // through here.
  WriteSectionText(s);
}

// Runs each pattern of the main part over the section. In a replace, the text one pass leaves is
// what the next one searches. Returns false when the caller must drop the section, and otherwise
// reports through inverted and wholeSection what the matches mean for it.
bool TScandroftThread::SearchSectionPasses(TSectionRun& s, bool& inverted, bool& wholeSection) {
  TScandroftMatcher& m = *Core.MainMatcher;
  TScandroftPlaceholders& ps = Core.CompileContext.Placeholders();
  const bool replaceSections = A.ReplaceSections && !s.FindAllItems;
  bool sectionDone = false;
  for (std::int32_t p = 0; p < m.PatternCount && !sectionDone && !Aborting(); ++p) {
    TVXEditorData& data = s.PassText ? *s.PassText : *FInput;
    // Offsets count from the start of the file while FInput is searched, but from the start of the
    // section once an earlier pass has left changed text.
    const std::int64_t from = s.PassText ? 0 : s.Start, to = s.PassText ? s.PassText->Size : s.Stop;
    TVXDataCursor pos(from), limit(to);
    data.LocateCursor(pos);
    data.LocateCursor(limit);
    s.PassOut.reset();
    s.Copied = from;
    while (!Aborting()) {
      if (!ps.MatchCounters.empty()) SetCounterPlaceholders();
      if (!m.FindMatch(data, limit, p, pos, from)) break;
      const std::int64_t ms = m.MatchStart.Position, me = m.MatchEnd.Position;
      const std::int32_t item = m.MatchedItem;
      bool endPass = false;
      if (A.ActionType == atFind) {
        (s.FindAllItems ? FSectionItems : FFileItems)[std::size_t(item)] = true;
        if (!s.FindAllItems && CountFileResults(false)) {
          FFileDecided = true;
          return false;
        }
        // Unless the patterns run concurrently, pass p looks for item p alone, so one hit is
        // enough. A concurrent pass may still meet other items and goes on.
        endPass = !m.Concurrent;
      } else if (A.InvertResults) {
        // A single match rules out an inverted section, so without find-all the remaining passes
        // are skipped.
        inverted = true;
        if (!s.FindAllItems) {
          sectionDone = true;
          break;
        }
        FSectionItems[std::size_t(item)] = true;
        endPass = !m.Concurrent;
      } else if (replaceSections) {
        // The match stands for the section: its replacement, with its
        // groups and placeholders, is built now while they hold.
        if (!ps.MatchValues.empty() || !ps.GroupPositions.empty()) SetMatchPlaceholders(from, to);
        s.WholeText = TVXEditorDataBuffered::CreateFromBytes(
            "", IsHexSearchType(A.SearchType) ? dfBytes
                : A.ActionType == atCollect && A.TargetEncoding != dfBytes ? A.TargetEncoding
                                                                             : TextFormat(FInput->Format));
        // Cleared first, so that what is read afterwards comes from this replacement alone.
        ConversionLostCharacters = false;
        if (m.HasReplacement) m.BuildReplacement(*s.WholeText);
        if (A.ActionType == atReplace && ConversionLostCharacters) FLostCharacters = true;
        wholeSection = true;
        sectionDone = true;
        break;
      } else if (s.FindAllItems && A.ReplaceSections) {
        // Matches just tick off items here. The replacement is built in QualifySection, once it is
        // known that the section qualifies.
        FSectionItems[std::size_t(item)] = true;
        endPass = !m.Concurrent;
      } else if (!(me == ms && A.ActionType == atSearch)) {
        if (s.FindAllItems) FSectionItems[std::size_t(item)] = true;
        FFileItems[std::size_t(item)] = true;
        ++FSectionMatchNumber;
        if (Core.ExtraMatcher) m.KeepGroupTexts();
        if (!ps.MatchValues.empty() || !ps.GroupPositions.empty()) SetMatchPlaceholders(from, to);
        if (!SectionMatch(s, data, p, from, to)) return false;
        CheckTooComplex(Core.ExtraMatcher.get(), etRegexTooComplexExtra);
      }
      if (endPass || me >= to) break;
      pos = m.MatchEnd;
      data.LocateCursor(pos);
      if (me == ms) data.ReadNext(pos);
    }
    if (s.PassOut) {
      // Copies the text after the last match, which no replacement has carried over. A pass
      // without a match leaves PassOut null and the earlier PassText and NewText in force.
      TVXDataCursor c(s.Copied);
      data.LocateCursor(c);
      s.PassOut->AppendRange(data, c, to);
      if (p + 1 < m.PatternCount) {
        auto copy = TVXEditorDataBuffered::CreateFromBytes("", s.PassOut->Format);
        TVXDataCursor rc(0);
        s.PassOut->LocateCursor(rc);
        copy->AppendRange(*s.PassOut, rc, s.PassOut->Size);
        // data may refer to the old PassText, which this assignment destroys, so it must not be
        // read after this line.
        s.PassText = std::move(copy);
      }
      s.NewText = std::move(s.PassOut);
    }
    // A missing item already settles the find-all, so later passes could not change the outcome.
    if (s.FindAllItems && !m.Concurrent && !FSectionItems[std::size_t(p)]) break;
  }
  return true;
}

// A match of the main part in a section, by action type; false when the
// output was given up.
bool TScandroftThread::SectionMatch(TSectionRun& s, TVXEditorData& data, std::int32_t p, std::int64_t from,
                                    std::int64_t to) {
  TScandroftMatcher& m = *Core.MainMatcher;
  const std::int64_t ms = m.MatchStart.Position, me = m.MatchEnd.Position;
  // Asked once per match: each kept match takes a place.
  auto countOnly = [this] { return CountsOnly(); };
  // A single pass needs no step, and -1 marks its matches as belonging to none.
  const std::int32_t step = m.PatternCount > 1 ? p : -1;
  const WideString& label = m.Labels[std::size_t(m.MatchedItem)];
  if (A.ActionType == atReplace) {
    // 8-bit text read as UTF-8 stays in that format through the passes, so
    // its bytes are copied, never re-encoded; its replacements go in as the
    // bytes they were written in.
    const bool eightBit = data.Format == dfUTF8 && TextFormat(dfUTF8) != dfUTF8;
    if (!s.PassOut) s.PassOut = TVXEditorDataBuffered::CreateFromBytes("", eightBit ? dfUTF8 : TextFormat(data.Format));
    TVXDataCursor c(s.Copied);
    data.LocateCursor(c);
    // Carries over the unmatched text since the previous match, so that the size of PassOut is
    // then the place of the replacement.
    s.PassOut->AppendRange(data, c, ms);
    BuildMatchReplacement(false);
    // Where the replacement goes in the section's text as this pass leaves
    // it; earlier edits map it back to the section as read.
    const std::int64_t at = s.PassOut->Size, length = FOutputData->Size;
    // An empty match replaced by nothing changes nothing, so it is neither counted nor recorded.
    if (me > ms || length > 0) {
      ++FFileMatches;
      // Must come before AddReplacement, so that just earlier edits are undone. If an earlier
      // match of 3 became 5 and this one stands at 10 in the searched text, at is 12 and maps back
      // to 10.
      const std::int64_t fileStart = SectionSourceOffset(s, s.Edits.Uncorrect(at));
      const std::int64_t fileStop = SectionSourceOffset(s, s.Edits.Uncorrect(at + (me - ms)));
      s.Edits.AddReplacement(at, me - ms, length);
      if (countOnly()) {
        s.FindAllItems ? void(++s.HeldCount) : FResultsFile->AddMatchCount(1);
      } else {
        // Each pass that replaced keeps the text it searched.
        if (step >= 0 && s.StepAdded < p) {
          SectionEntry(s)->AddStep(data.CopyRange(from, to), p, label);
          s.StepAdded = p;
        }
        TResultsMatch* match = SectionEntry(s)->AddMatch(step, label, fileStart, fileStop, ms - from, me - from);
        WideString replacement;
        FOutputData->GetAllText(replacement);
        // The edit count includes this replacement, and the target offsets count from the start of
        // the section. WriteSectionText later turns both into values for the whole file.
        match->SetTarget(s.Edits.Count(), replacement, at, at + length);
      }
    }
    std::unique_ptr<TVXEditorDataBuffered> bytes;
    if (eightBit) {
      AnsiString written;
      FOutputData->GetAllBytes(FOutputData->Format, written);
      bytes = TVXEditorDataBuffered::CreateFromBytes(written, dfBytes);
    }
    TVXEditorData& replacement = bytes ? *bytes : *FOutputData;
    TVXDataCursor rc(0);
    replacement.LocateCursor(rc);
    s.PassOut->AppendRange(replacement, rc, replacement.Size);
    s.Copied = me;
    return true;
  }
  const std::int64_t fileStart = s.PassText ? s.Start + ms : ms, fileStop = s.PassText ? s.Start + me : me;
  if (A.ActionType == atCollect) {
    BuildMatchReplacement(true);
    // A match that yields no text is neither counted nor written.
    if (FOutputData->Size == 0) return true;
    ++FFileMatches;
    WideString text;
    FOutputData->GetAllText(text);
    if (A.UsesGroupMatches()) {
      if (s.FindAllItems) s.HeldUnique.push_back(text);
      else if (!A.GroupFiles) FResultsFile->AddUniqueMatch(text, A.CaseSensitive);
      else {
        // When files are grouped, the unique texts gather in the results of the whole run, and the
        // file keeps just a count.
        Core.Results->AddUniqueMatch(text, A.CaseSensitive);
        FResultsFile->AddMatchCount(1);
      }
    } else if (s.FindAllItems) {
      // A copy is held, since the next match builds its text in FOutputData again.
      s.HeldCollect.push_back(TVXEditorDataBuffered::CreateFromBytes("", FOutputData->Format));
      TVXDataCursor rc(0);
      FOutputData->LocateCursor(rc);
      s.HeldCollect.back()->AppendRange(*FOutputData, rc, FOutputData->Size);
    } else {
      std::int64_t targetStart = FOutputPosition;
      if (Mode != emPreview && A.TargetType != ttNone) {
        WriteCollected(*FOutputData);
        if (FOutputAborted) return false;
        // Measured back from the position after the write: 8 bytes that end at position 50 have
        // their target at 42 to 50.
        targetStart = FOutputPosition - FOutputData->Size;
      }
      if (countOnly()) FResultsFile->AddMatchCount(1);
      else
        SectionEntry(s)
            ->AddMatch(step, label, fileStart, fileStop, fileStart - s.Start, fileStop - s.Start)
            ->SetTarget(0, text, targetStart, targetStart + FOutputData->Size);
    }
    return true;
  }
  ++FFileMatches;
  if (countOnly()) {
    s.FindAllItems ? void(++s.HeldCount) : FResultsFile->AddMatchCount(1);
  } else if (A.UsesGroupMatches()) {
    WideString text;
    data.GetRangeText(text, ms, me);
    if (s.FindAllItems) s.HeldUnique.push_back(text);
    else if (!A.GroupFiles || A.UsesFindAll()) FResultsFile->AddUniqueMatch(text, A.CaseSensitive);
    else {
      Core.Results->AddUniqueMatch(text, A.CaseSensitive);
      FResultsFile->AddMatchCount(1);
    }
  } else {
    SectionEntry(s)->AddMatch(step, label, fileStart, fileStop, fileStart - s.Start, fileStop - s.Start);
  }
  return true;
}

// What a section decided with find-all over its items held back; false
// when the output was given up.
bool TScandroftThread::RecordHeldBack(TSectionRun& s) {
  // Called once the find-all has succeeded, to pass on what SectionMatch held in the order in
  // which it was found.
  FResultsFile->AddMatchCount(std::int32_t(s.HeldCount));
  for (const WideString& text : s.HeldUnique) {
    if (!A.GroupFiles || A.UsesFindAll()) FResultsFile->AddUniqueMatch(text, A.CaseSensitive);
    else {
      Core.Results->AddUniqueMatch(text, A.CaseSensitive);
      FResultsFile->AddMatchCount(1);
    }
  }
  for (auto& text : s.HeldCollect) {
    if (Mode != emPreview && A.TargetType != ttNone) WriteCollected(*text);
    if (FOutputAborted) return false;
    if (Mode == emQuick || OverLimit) FResultsFile->AddMatchCount(1);
  }
  return true;
}

// A section that qualifies as a whole: one match spanning it, and for
// replace and collect the part's text in its place. False when nothing
// more is to be done with it.
bool TScandroftThread::QualifySection(TSectionRun& s) {
  TScandroftMatcher& m = *Core.MainMatcher;
  const std::int64_t start = s.Start, stop = s.Stop;
  const bool hex = IsHexSearchType(A.SearchType);
  const bool built = A.ActionType == atReplace || (A.ActionType == atCollect && m.HasReplacement);
  // WholeText is missing when the section qualified through inversion or find-all, where no single
  // match supplied a replacement.
  if (built && !s.WholeText) {
    // No match stands for the section: the single replacement is built as
    // for a match that is the whole section, its groups empty.
    TScandroftPlaceholders& ps = Core.CompileContext.Placeholders();
    if (!ps.MatchCounters.empty()) SetCounterPlaceholders();
    if (!ps.MatchValues.empty() || !ps.GroupPositions.empty()) SetMatchPlaceholders(start, stop, start, stop, false);
  }
  ++FFileMatches;
  // Asked once per match: each kept match takes a place.
  auto countOnly = [this] { return CountsOnly(); };
  if (A.ActionType == atSearch || A.ActionType == atStats) {
    if (countOnly()) FResultsFile->AddMatchCount(1);
    else SectionEntry(s)->AddMatch(-1, {}, start, stop, 0, stop - start);
    return true;
  }
  if (A.ActionType != atReplace && A.ActionType != atCollect) return true;
  const TVXDataFormat format =
      hex ? dfBytes
          : (A.ActionType == atCollect && A.TargetEncoding != dfBytes ? A.TargetEncoding : TextFormat(FInput->Format));
  ConversionLostCharacters = false;
  std::unique_ptr<TVXEditorDataBuffered> text;
  // Without a replacement, collect takes the section's own text.
  if (A.ActionType == atCollect && !m.HasReplacement) {
    text = TVXEditorDataBuffered::CreateFromBytes("", format);
    TVXDataCursor c(start);
    FInput->LocateCursor(c);
    text->AppendRange(*FInput, c, stop);
  } else if (s.WholeText) {
    text = std::move(s.WholeText);
    // The case is adapted to the section, not to the match that supplied the replacement, because
    // the section is what gets replaced.
    if (m.CaseAdaptive && !hex && text->Size > 0) {
      WideString sectionText, replacement;
      FInput->GetRangeText(sectionText, start, stop);
      text->GetAllText(replacement);
      text = TVXEditorDataBuffered::CreateFromBytes("", format);
      text->InsertTextAt(0, AdaptCase(sectionText, replacement));
    }
  } else if (hex) {
    text = TVXEditorDataBuffered::CreateFromBytes("", format);
    text->InsertBytesAsAt(0, m.UnmatchedSingleReplacementAnsi(), dfBytes);
  } else {
    text = TVXEditorDataBuffered::CreateFromBytes("", format);
    WideString replacement = m.UnmatchedSingleReplacement();
    if (m.CaseAdaptive) {
      WideString sectionText;
      FInput->GetRangeText(sectionText, start, stop);
      replacement = AdaptCase(sectionText, replacement);
    }
    text->InsertTextAt(0, replacement);
  }
  if (text->Size > 0 && Core.ExtraMatcher) Core.ExtraMatcher->ApplyExtraProcessing(*text, 0);
  if (A.ActionType == atReplace && ConversionLostCharacters) FLostCharacters = true;
  WideString collected;
  if (A.ActionType == atCollect) {
    // Line breaks are converted before the text is written and measured, since the conversion can
    // change its size.
    if (text->Size > 0 && A.TargetLineBreakStyle != lbSame) text->ConvertLineBreaks(A.TargetLineBreakStyle);
    if (text->Size == 0) return false;
    std::int64_t targetStart = FOutputPosition;
    if (Mode != emPreview && A.TargetType != ttNone) {
      WriteCollected(*text);
      if (FOutputAborted) return false;
      targetStart = FOutputPosition - text->Size;
    }
    text->GetAllText(collected);
    if (countOnly()) FResultsFile->AddMatchCount(1);
    else
      SectionEntry(s)->AddMatch(-1, {}, start, stop, 0, stop - start)->SetTarget(0, collected, targetStart,
                                                                                targetStart + text->Size);
    // Collected text has already gone out, so there is no section text left for WriteSectionText.
    return false;
  }
  // Both edges are mapped before the edit is added. A section of 20 that becomes 12 is then one
  // edit at 0 with old length 20 and new length 12.
  const std::int64_t fileStart = SectionSourceOffset(s, 0), fileStop = SectionSourceOffset(s, stop - start);
  s.Edits.AddReplacement(0, stop - start, text->Size);
  text->GetAllText(collected);
  if (countOnly()) FResultsFile->AddMatchCount(1);
  else
    SectionEntry(s)->AddMatch(-1, {}, fileStart, fileStop, 0, stop - start)
        ->SetTarget(s.Edits.Count(), collected, 0, text->Size);
  s.NewText = std::move(text);
  return true;
}

// A replace action's changed section goes to the output. Its edits join
// the file's offset corrector there, so what later passes over the file
// change corrects its target offsets too.
void TScandroftThread::WriteSectionText(TSectionRun& s) {
  if (A.ActionType != atReplace || !s.NewText) return;
  const bool writing = !(Mode == emPreview && Core.MainMatcher->PatternCount == 1);
  if (writing && !FOutput && !NextOutputFile()) return;
  // The untouched text before the section goes out first, so that FOutputPosition is then where
  // the section's new text begins.
  CopyInputTo(s.Start);
  const std::int64_t targetStart = FOutputPosition;
  // Translates a number of section edits into a number of file edits. If the corrector held 4 and
  // each of 3 edits adds one, index is 4, 5, 6, 7, and a match stored with 2 gets 6. Without a
  // corrector it is all zeros.
  std::vector<std::int32_t> index(std::size_t(s.Edits.Count()) + 1, 0);
  if (FCorrector) {
    index[0] = FCorrector->Count();
    for (std::int32_t k = 0; k < s.Edits.Count(); ++k) {
      FCorrector->Add(targetStart + s.Edits[k].Position, s.Edits[k].Delta);
      index[std::size_t(k) + 1] = FCorrector->Count();
    }
  }
  WriteOutput(*s.NewText);
  if (s.Entry && Mode != emQuick) {
    s.Entry->SetOffsets(index.back(), targetStart, FOutputPosition);
    for (int i = 0; i < s.Entry->MatchCount(); ++i) {
      TResultsMatch* match = s.Entry->Matches(i);
      // Clamped to the table, so that a match with an index outside it takes the nearest end.
      const std::size_t k = std::min<std::size_t>(std::size_t(std::max(0, match->CorrectorIndex())), index.size() - 1);
      // Moves the target range from the start of the section to its place in the output.
      match->SetTarget(index[k], match->Replacement(), targetStart + match->TargetStart(),
                       targetStart + match->TargetStop());
    }
  }
  // The old text of the section counts as dealt with, so the next copy of untouched input starts
  // behind it.
  FLastCopied = s.Stop;
}

}  // namespace scandroft
