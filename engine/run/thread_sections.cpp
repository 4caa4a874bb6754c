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
  start = m.MatchStart.Position;
  stop = m.MatchEnd.Position;
  if (!IsRegexSearchType(m.SearchType)) return true;
  const TPatternReplacement* r = m.CurrentReplacer ? m.CurrentReplacer->Replacements[0].get() : nullptr;
  if (!r || !r->FFirst) return false;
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
  if (A.ActionType == atReplace && MultiPass()) FCorrector = std::make_unique<TOffsetCorrector>();
  FSectionNumber = 0;
  switch (A.SectionType) {
    case scLine: SearchLineSections(false); break;
    case scLineBreaks: SearchLineSections(true); break;
    default: SearchMatchSections(); break;
  }
  if (Aborting() || FFileDecided || FOutputAborted) return;
  FinishFileResults();
  CheckTooComplex(Core.SectionMatcher.get(), etRegexTooComplexSection);
}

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
      stop = c.Position;
      const WideChar ch = data.ReadNext(c);
      if (IsLineBreakChar(ch)) {
        broke = true;
        if (ch == u'\r' && c.Position < data.Size) {
          TVXDataCursor next = c;
          if (data.ReadNext(next) == u'\n') c = next;
        }
        break;
      }
      stop = c.Position;
    }
    ++FSectionNumber;
    const std::int64_t end = withBreaks ? c.Position : stop;
    if (end > start) SearchSection(start, end, -1);
    (void)broke;
  }
  if (A.ActionType == atReplace && !Aborting()) FlushOutput(false);
}

void TScandroftThread::SearchMatchSections() {
  TScandroftMatcher& s = *Core.SectionMatcher;
  TScandroftPlaceholders& ps = Core.CompileContext.Placeholders();
  const std::int32_t passes = s.PatternCount;
  for (std::int32_t q = 0; q < passes; ++q) {
    TVXEditorData* data = FInput.get();
    TVXDataCursor pos(0), limit(data->Size);
    data->LocateCursor(pos);
    data->LocateCursor(limit);
    std::int64_t pieceStart = 0;
    while (true) {
      if (Aborting() || FFileDecided || FOutputAborted) return;
      for (auto& p : ps.SectionNumbers) {
        IsHexSearchType(A.SearchType) ? FormatPlaceholderNumberAnsi(*p, FSectionNumber + 1)
                                      : FormatPlaceholderNumber(*p, FSectionNumber + 1);
      }
      if (!ps.SectionNumbers.empty()) s.UpdatePlaceholderTexts(false, KindSet({pkSectionNumber}));
      if (!s.FindMatch(*data, limit, q, pos, 0)) break;
      const std::int64_t ms = s.MatchStart.Position, me = s.MatchEnd.Position;
      const std::int32_t item = s.MatchedItem;
      if (A.SectionType == scSplit) {
        if (ms > pieceStart) {
          ++FSectionNumber;
          SearchSection(pieceStart, ms, -1);
        }
        pieceStart = me;
      } else if (A.SectionType == scSection) {
        if (me > ms) {
          s.KeepGroupTexts();
          ++FSectionNumber;
          SearchSection(ms, me, item);
        }
      } else {
        std::int64_t cs = 0, ce = 0;
        if (CollectRange(s, cs, ce) && ce > cs) {
          s.KeepGroupTexts();
          ++FSectionNumber;
          SearchSection(cs, ce, item);
        }
      }
      if (me >= data->Size) break;
      pos = s.MatchEnd;
      data->LocateCursor(pos);
      if (me == ms) data->ReadNext(pos);
    }
    if (Aborting() || FFileDecided || FOutputAborted) return;
    if (A.SectionType == scSplit && pieceStart < FInput->Size) {
      ++FSectionNumber;
      SearchSection(pieceStart, FInput->Size, -1);
    }
    if (A.ActionType == atReplace) FlushOutput(q + 1 < passes);
  }
}

void TScandroftThread::SearchSection(std::int64_t start, std::int64_t stop, std::int32_t sectionItem) {
  TScandroftMatcher& m = *Core.MainMatcher;
  TScandroftPlaceholders& ps = Core.CompileContext.Placeholders();
  if (!Core.SectionMatcher || Core.SectionMatcher->PatternCount == 1) ProgressAt(start);
  SetSectionPlaceholders(start, stop, FSectionNumber);
  const bool sfa = A.UsesSectionFindAll() && m.ItemCount >= 2;
  const bool replaceSections = A.ReplaceSections && !sfa;
  if (sfa) std::fill(FSectionItems.begin(), FSectionItems.end(), false);
  const bool hex = IsHexSearchType(A.SearchType);
  WideString sectionLabel;
  if (sectionItem >= 0 && Core.SectionMatcher) sectionLabel = Core.SectionMatcher->Labels[std::size_t(sectionItem)];

  TResultsSection* entry = nullptr;
  auto entryFor = [&]() {
    if (!entry)
      entry = FResultsFile->AddSection(FInput->CopyRange(start, stop), std::int32_t(FSectionNumber), start, stop,
                                       sectionItem, sectionLabel);
    return entry;
  };
  // Held back until a section with find-all over its items is decided.
  std::int64_t heldCount = 0;
  std::vector<WideString> heldUnique;
  std::vector<std::unique_ptr<TVXEditorDataBuffered>> heldCollect;
  bool inverted = false, wholeSection = false, sectionDone = false;
  std::unique_ptr<TVXEditorDataBuffered> newText;  // a replacement's text of the section
  std::unique_ptr<TVXEditorData> passText;          // what a later pass searches
  FSectionMatchNumber = 0;

  for (std::int32_t p = 0; p < m.PatternCount && !sectionDone && !Aborting(); ++p) {
    TVXEditorData& data = passText ? *passText : *FInput;
    const std::int64_t from = passText ? 0 : start, to = passText ? passText->Size : stop;
    TVXDataCursor pos(from), limit(to);
    data.LocateCursor(pos);
    data.LocateCursor(limit);
    std::unique_ptr<TVXEditorDataBuffered> passOut;
    std::int64_t copied = from;
    while (!Aborting()) {
      if (!ps.MatchCounters.empty()) SetCounterPlaceholders();
      if (!m.FindMatch(data, limit, p, pos, from)) break;
      const std::int64_t ms = m.MatchStart.Position, me = m.MatchEnd.Position;
      const std::int32_t item = m.MatchedItem;
      bool endPass = false;
      if (A.ActionType == atFind) {
        (sfa ? FSectionItems : FFileItems)[std::size_t(item)] = true;
        if (!sfa && CountFileResults(false)) {
          FFileDecided = true;
          return;
        }
        endPass = !m.Concurrent;
      } else if (A.InvertResults) {
        inverted = true;
        if (!sfa) {
          sectionDone = true;
          break;
        }
        FSectionItems[std::size_t(item)] = true;
        endPass = !m.Concurrent;
      } else if (replaceSections) {
        wholeSection = true;
        sectionDone = true;
        break;
      } else if (sfa && A.ReplaceSections) {
        FSectionItems[std::size_t(item)] = true;
        endPass = !m.Concurrent;
      } else if (!(me == ms && A.ActionType == atSearch)) {
        if (sfa) FSectionItems[std::size_t(item)] = true;
        FFileItems[std::size_t(item)] = true;
        ++FSectionMatchNumber;
        if (Core.ExtraMatcher) m.KeepGroupTexts();
        if (!ps.MatchValues.empty() || !ps.GroupPositions.empty()) SetMatchPlaceholders(from, to);
        const std::int64_t fileStart = passText ? start + ms : ms, fileStop = passText ? start + me : me;
        const bool countOnly = Mode == emQuick || OverLimit;
        const std::int32_t step = m.PatternCount > 1 ? p : -1;
        const WideString& label = m.Labels[std::size_t(item)];
        if (A.ActionType == atReplace) {
          if (!passOut) passOut = TVXEditorDataBuffered::CreateFromBytes("", data.Format);
          TVXDataCursor c(copied);
          data.LocateCursor(c);
          passOut->AppendRange(data, c, ms);
          BuildMatchReplacement(false);
          if (me > ms || FOutputData->Size > 0) {
            ++FFileMatches;
            if (countOnly) {
              sfa ? void(++heldCount) : FResultsFile->AddMatchCount(1);
            } else {
              TResultsMatch* match = entryFor()->AddMatch(step, label, fileStart, fileStop, fileStart - start,
                                                          fileStop - start);
              WideString replacement;
              FOutputData->GetAllText(replacement);
              match->SetTarget(0, replacement, passOut->Size, passOut->Size + FOutputData->Size);
            }
          }
          TVXDataCursor rc(0);
          FOutputData->LocateCursor(rc);
          passOut->AppendRange(*FOutputData, rc, FOutputData->Size);
          copied = me;
        } else if (A.ActionType == atCollect) {
          BuildMatchReplacement(true);
          if (FOutputData->Size > 0) {
            ++FFileMatches;
            WideString text;
            FOutputData->GetAllText(text);
            if (A.UsesGroupMatches()) {
              if (sfa) heldUnique.push_back(text);
              else if (!A.GroupFiles) FResultsFile->AddUniqueMatch(text, A.CaseSensitive);
              else {
                Core.Results->AddUniqueMatch(text, A.CaseSensitive);
                FResultsFile->AddMatchCount(1);
              }
            } else if (sfa) {
              heldCollect.push_back(TVXEditorDataBuffered::CreateFromBytes("", FOutputData->Format));
              TVXDataCursor rc(0);
              FOutputData->LocateCursor(rc);
              heldCollect.back()->AppendRange(*FOutputData, rc, FOutputData->Size);
            } else {
              std::int64_t targetStart = FOutputPosition;
              if (Mode != emPreview && A.TargetType != ttNone) {
                WriteCollected(*FOutputData);
                if (FOutputAborted) return;
                targetStart = FOutputPosition - FOutputData->Size;
              }
              if (countOnly) FResultsFile->AddMatchCount(1);
              else
                entryFor()->AddMatch(step, label, fileStart, fileStop, fileStart - start, fileStop - start)
                    ->SetTarget(0, text, targetStart, targetStart + FOutputData->Size);
            }
          }
        } else {
          ++FFileMatches;
          if (countOnly) {
            sfa ? void(++heldCount) : FResultsFile->AddMatchCount(1);
          } else if (A.UsesGroupMatches()) {
            WideString text;
            data.GetRangeText(text, ms, me);
            if (sfa) heldUnique.push_back(text);
            else if (!A.GroupFiles || A.UsesFindAll()) FResultsFile->AddUniqueMatch(text, A.CaseSensitive);
            else {
              Core.Results->AddUniqueMatch(text, A.CaseSensitive);
              FResultsFile->AddMatchCount(1);
            }
          } else {
            entryFor()->AddMatch(step, label, fileStart, fileStop, fileStart - start, fileStop - start);
          }
        }
        CheckTooComplex(Core.ExtraMatcher.get(), etRegexTooComplexExtra);
      }
      if (endPass || me >= to) break;
      pos = m.MatchEnd;
      data.LocateCursor(pos);
      if (me == ms) data.ReadNext(pos);
    }
    if (passOut) {
      TVXDataCursor c(copied);
      data.LocateCursor(c);
      passOut->AppendRange(data, c, to);
      if (p + 1 < m.PatternCount) {
        auto copy = TVXEditorDataBuffered::CreateFromBytes("", passOut->Format);
        TVXDataCursor rc(0);
        passOut->LocateCursor(rc);
        copy->AppendRange(*passOut, rc, passOut->Size);
        passText = std::move(copy);
      }
      newText = std::move(passOut);
    }
    if (sfa && !m.Concurrent && !FSectionItems[std::size_t(p)]) break;
  }
  CheckTooComplex(&m, etRegexTooComplexSearch);
  if (Aborting()) return;

  // ---- the end of the section ----
  bool qualifies = false;
  if (sfa) {
    const bool every = std::find(FSectionItems.begin(), FSectionItems.end(), false) == FSectionItems.end();
    if (A.ActionType == atFind) {
      if (every) {
        std::fill(FFileItems.begin(), FFileItems.end(), true);
        if (CountFileResults(false)) FFileDecided = true;
      }
      return;
    }
    if (every == A.InvertResults) {
      if (entry) FResultsFile->DeleteSection(entry);
      newText.reset();
      return;
    }
    if (A.ReplaceSections) {
      qualifies = true;
    } else {
      FResultsFile->AddMatchCount(std::int32_t(heldCount));
      for (const WideString& text : heldUnique) {
        if (!A.GroupFiles || A.UsesFindAll()) FResultsFile->AddUniqueMatch(text, A.CaseSensitive);
        else {
          Core.Results->AddUniqueMatch(text, A.CaseSensitive);
          FResultsFile->AddMatchCount(1);
        }
      }
      for (auto& text : heldCollect) {
        if (Mode != emPreview && A.TargetType != ttNone) WriteCollected(*text);
        if (Mode == emQuick || OverLimit) FResultsFile->AddMatchCount(1);
      }
    }
  } else if (A.InvertResults) {
    qualifies = !inverted && A.ActionType != atFind;
  } else {
    qualifies = wholeSection;
  }

  if (qualifies) {
    ++FFileMatches;
    const bool countOnly = Mode == emQuick || OverLimit;
    if (A.ActionType == atReplace || A.ActionType == atCollect) {
      const TVXDataFormat format =
          hex ? dfBytes : (A.ActionType == atCollect && A.TargetEncoding != dfBytes ? A.TargetEncoding : FInput->Format);
      auto text = TVXEditorDataBuffered::CreateFromBytes("", format);
      if (A.ActionType == atCollect && !m.HasReplacement) {
        TVXDataCursor c(start);
        FInput->LocateCursor(c);
        text->AppendRange(*FInput, c, stop);
      } else if (hex) {
        AnsiString bytes = m.SinglePieces[0].empty() ? A.ReplacementBytes : JoinPiecesAnsi(m.SinglePieces[0]);
        text->InsertBytesAsAt(0, bytes, dfBytes);
      } else {
        WideString replacement = m.SinglePieces[0].empty() ? A.Replacement : JoinPieces(m.SinglePieces[0]);
        if (m.CaseAdaptive) {
          WideString sectionText;
          FInput->GetRangeText(sectionText, start, stop);
          replacement = AdaptCase(sectionText, replacement);
        }
        text->InsertTextAt(0, replacement);
      }
      if (text->Size > 0 && Core.ExtraMatcher) Core.ExtraMatcher->ApplyExtraProcessing(*text, 0);
      if (A.ActionType == atCollect) {
        if (text->Size > 0 && A.TargetLineBreakStyle != lbSame) text->ConvertLineBreaks(A.TargetLineBreakStyle);
        if (text->Size == 0) return;
        std::int64_t targetStart = FOutputPosition;
        if (Mode != emPreview && A.TargetType != ttNone) {
          WriteCollected(*text);
          if (FOutputAborted) return;
          targetStart = FOutputPosition - text->Size;
        }
        WideString collected;
        text->GetAllText(collected);
        if (countOnly) FResultsFile->AddMatchCount(1);
        else entryFor()->AddMatch(-1, {}, start, stop, 0, stop - start)->SetTarget(0, collected, targetStart,
                                                                                  targetStart + text->Size);
        return;
      }
      WideString replacement;
      text->GetAllText(replacement);
      if (countOnly) FResultsFile->AddMatchCount(1);
      else entryFor()->AddMatch(-1, {}, start, stop, 0, stop - start)->SetTarget(0, replacement, 0, text->Size);
      newText = std::move(text);
    } else if (A.ActionType == atSearch || A.ActionType == atStats) {
      if (countOnly) FResultsFile->AddMatchCount(1);
      else entryFor()->AddMatch(-1, {}, start, stop, 0, stop - start);
    }
  }

  if (A.ActionType != atReplace || !newText) return;
  const bool writing = !(Mode == emPreview && m.PatternCount == 1);
  if (writing && !FOutput && !NextOutputFile()) return;
  CopyInputTo(start);
  const std::int64_t targetStart = FOutputPosition;
  WriteOutput(*newText);
  if (entry && Mode != emQuick) {
    entry->SetOffsets(0, targetStart, FOutputPosition);
    // Replacements were placed within the section's new text.
    for (int i = 0; i < entry->MatchCount(); ++i) {
      TResultsMatch* match = entry->Matches(i);
      match->SetTarget(match->CorrectorIndex(), match->Replacement(), targetStart + match->TargetStart(),
                       targetStart + match->TargetStop());
    }
  }
  FLastCopied = stop;
}

}  // namespace scandroft
