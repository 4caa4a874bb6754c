// Matches in their context (the section's text), the totals line and the
// appends of a running action.
#include <algorithm>

#include "foundations/editdata/editor_data.h"
#include "model/results/results.h"
#include "ui/results/results_text_support.h"
#include "ui/results/scandroft_data.h"

namespace scandroft {

namespace {

// Shared by WriteTotalsLine and AppendResults, so a replaced totals line reads like a newly
// written one.
constexpr std::u16string_view kTotalLabel = u"TOTAL:    ";

// Clamps the range to the data, and stop to at least start, so a reversed or outside range gives
// empty text.
WideString DataText(TVXEditorData& data, std::int64_t start, std::int64_t stop) {
  start = std::clamp<std::int64_t>(start, 0, data.Size);
  stop = std::clamp<std::int64_t>(stop, start, data.Size);
  WideString text;
  if (stop > start) data.GetRangeText(text, start, stop);
  return text;
}

}  // namespace

// step: the step whose matches to show (its text when it has one), -1 every
// match of a section without steps, -2 the matches of no step.
void TScandroftData::WriteContext(TResultsSection* section, std::int32_t step, TResultsMatch* one,
                                  bool binary) {
  // A single match given by the caller overrides step with its own, so that its context is read
  // from the text of the step it belongs to.
  std::vector<TResultsMatch*> matches;
  if (one) {
    matches.push_back(one);
    step = one->Step();
  } else if (step >= 0) {
    for (int i = 0; i < section->Steps(step)->MatchCount(); ++i)
      matches.push_back(section->Steps(step)->Matches(i));
  } else {
    for (int i = 0; i < section->MatchCount(); ++i)
      if (step == -1 || section->Matches(i)->Step() < 0) matches.push_back(section->Matches(i));
  }
  const bool numbered = FOptions.Display == rdoMatchContextNumber;
  TVXEditorData* data = nullptr;
  // A kept line is read through a passing data object: the view holds
  // the text it wrote, and the results need not hold the object too.
  std::unique_ptr<TVXEditorData> scratch;
  // A step's own text is preferred. When the step has none, or step is negative, the section's
  // text is used instead, and scratch must live until the end of the method because data may point
  // into it.
  if (step >= 0 && step < section->StepCount() && section->Steps(step)->Data())
    data = section->Steps(step)->Data();
  else
    data = section->ReadableData(scratch);
  if (!data) {
    // No text to put around the matches: they stand alone.
    for (TResultsMatch* match : matches) {
      // Without context each match gets a line of its own, and so its own section number.
      if (numbered) WriteSectionNumber(section, binary);
      WriteMatch(match, binary, numbered);
      EnsureLineBreak();
    }
    return;
  }

  bool anyReplacement = false, anyText = false;
  for (TResultsMatch* match : matches) {
    anyReplacement = anyReplacement || HasReplacement(match);
    anyText = anyText || !match->Text().empty();
  }
  const bool firstLine = ShowsMatchText();
  // Inline display needs text output and at least one match with text to stand behind. When it is
  // ruled out, for example in binary output, secondLine can still be true and the replacements get
  // a line of their own.
  const bool inline_ = FOptions.Replace == rroInline && !binary && anyText;
  const bool secondLine = FOptions.Replace != rroMatch && anyReplacement && !inline_;

  // One line of context with the matches as given by piece.
  auto writeLine = [&](bool replaced) {
    // End of the section text already shown. Context is written only from here on, which keeps the
    // line in text order.
    std::int64_t pos = 0;
    auto plain = [&](std::int64_t stop) {
      if (binary)
        HexAppend(RangeBytes(data, pos, stop, {}), rtsPlain, section, numbered);
      else
        AppendPiece(DataText(*data, pos, stop), rtsPlain, section);
    };
    auto piece = [&](const WideString& text, std::int64_t start, std::int64_t stop,
                     std::int32_t style, TResultsMatch* match, bool fromData) {
      if (binary)
        HexAppend(fromData ? RangeBytes(data, start, stop, text) : LowBytes(text), style, match,
                  numbered);
      else
        AppendPiece(text, style, match);
    };
    for (TResultsMatch* match : matches) {
      // Overlapping matches must not repeat context: after a match 2-6, one at 4-8 starts at 6,
      // gets no context before it and moves pos to 8. One at 3-5 starts and stops at 6, so pos
      // never goes back.
      const std::int64_t start = std::max(pos, match->SectionStart());
      plain(start);
      const std::int64_t stop = std::max(start, match->SectionStop());
      // On the replaced line a match without a replacement shows its own text, so the line reads
      // as the whole result.
      if (replaced && HasReplacement(match)) {
        piece(match->Replacement(), 0, 0, rtsReplacement, match, false);
      } else {
        piece(match->Text(), start, stop, MatchStyle(), match, true);
        // Inline, the replacement directly follows the match text, and the context then goes on
        // after the match.
        if (!replaced && inline_ && HasReplacement(match) && !match->Text().empty())
          piece(match->Replacement(), 0, 0, rtsReplacement, match, false);
      }
      pos = stop;
    }
    // The rest of the text after the last match, or all of it when there are no matches.
    plain(data->Size);
    if (binary)
      HexFlush();
    else
      EnsureLineBreak();
  };

  if (firstLine) {
    if (numbered) WriteSectionNumber(section, binary);
    writeLine(false);
  }
  if (secondLine) {
    // The section number is written once: when the first line already carries it, the second is
    // only indented, by ten blanks in text or through the pending flag in binary.
    if (numbered) {
      if (firstLine) {
        if (binary)
          FHexPendingIndent = true;
        else
          AppendPiece(Blanks(10), rtsPlain);
      } else {
        WriteSectionNumber(section, binary);
      }
    }
    writeLine(true);
  }
}

// ---- Totals ----

WideString TScandroftData::TotalsText() {
  WideString text;
  const std::int32_t files = FResults->MatchedFileCount();
  const std::int32_t matches = FResults->MatchCount();
  // A find action counts files only, so matches and groups are left out.
  if (FResults->ActionType() == atFind) {
    text = files == 1 ? WideString(u"1 file found") : Msg("%d files found", files);
  } else if (FOptions.Group == rgoFileMatch || FOptions.Group == rgoMatch) {
    // Groups are counted over all results for rgoMatch but per file for rgoFileMatch, so the same
    // match text in two files counts as one group in the first case and as two in the second.
    // Grouping runs before each count is read.
    int groups = 0;
    if (FOptions.Group == rgoMatch) {
      FResults->GroupUniqueMatches(FResults->CaseSensitive(), CollectAction());
      groups = FResults->UniqueMatchCount();
    } else {
      for (int i = 0; i < FResults->FileCount(); ++i) {
        TResultsFile* file = FResults->Files(i);
        file->GroupUniqueMatches(FResults->CaseSensitive(), CollectAction());
        groups += file->UniqueMatchCount();
      }
    }
    // Each mix of singular and plural has its own sentence. With 5 matches, 3 groups and 2 files
    // the last one gives "5 matches in 3 groups in 2 files".
    if (matches == 1)
      text = files == 1 ? WideString(u"1 match in 1 group in 1 file")
                        : Msg("1 match in 1 group in %d files", files);
    else if (groups == 1)
      text = files == 1 ? Msg("%0:d matches in 1 group in 1 file", matches)
                        : Msg("%0:d matches in 1 group in %1:d files", matches, files);
    else
      text = files == 1 ? Msg("%0:d matches in %1:d groups in 1 file", matches, groups)
                        : Msg("%0:d matches in %1:d groups in %2:d files", matches, groups, files);
    // Only the grouped totals hand on the deleted counts.
    WriteDropped(FResults->DeletedMatchCount(), FResults->DeletedUniqueMatchCount(), text);
  } else if (matches == 1) {
    text = files == 1 ? WideString(u"1 match in 1 file") : Msg("1 match in %d files", files);
  } else {
    text = files == 1 ? Msg("%d matches in 1 file", matches)
                      : Msg("%0:d matches in %1:d files", matches, files);
  }
  const int others = FResults->FileTotal() - files;
  // Depends on FNoteEmpty, which AppendResults sets before it asks for this text. With 10 files in
  // total and 7 matched, the note speaks of 3 other files.
  if (FNoteEmpty && others > 0)
    text += others == 1 ? WideString(u"  (1 other file without matches not listed)")
                        : Msg("  (%d other files without matches not listed)", others);
  // Counts of a stopped run must not read as the whole answer.
  if (FResults->Aborted())
    text += FResults->AbortedAfter().empty()
                ? WideString(u"  (incomplete: aborted before any file was searched)")
                : Msg("  (incomplete: aborted after %s)", Utf8ToWide(FResults->AbortedAfter()));
  return text;
}

// Written as a single run, which lets AppendResults replace or cut the totals by run index.
void TScandroftData::WriteTotalsLine() {
  AppendPiece(WideString(kTotalLabel) + TotalsText() + u"\r\n", rtsCount);
}

// ---- Appends ----

void TScandroftData::AppendResults() {
  if (!FResults) return;
  // These flags must be set before any totals text is made, as TotalsText reads FNoteEmpty. Files
  // without matches are either listed or, where files are shown at all, counted in the note.
  const bool fileOperation = FResults->ActionType() == atFind;
  FIncludeEmpty =
      (FOptions.Group == rgoFileVoid || FOptions.Group == rgoFileMatchVoid) && !fileOperation;
  const bool byMatch = FOptions.Display != rdoNone && !FileListMode() && FOptions.Group == rgoMatch;
  FNoteEmpty = !FIncludeEmpty && FOptions.Display != rdoNone && !byMatch;

  // What is shown stays; only its totals lines change.
  bool leading = TextEmpty() && (FOptions.Display == rdoNone || Before(FOptions.Totals));
  // The totals of an earlier append are out of date. With runs after it the line is replaced in
  // place; as the last run it is cut off and written again below, which is why leading is set.
  if (FLeadingTotalsRun >= 0 && FLeadingTotalsRun < RunCount()) {
    const WideString line = WideString(kTotalLabel) + TotalsText() + u"\r\n";
    if (FLeadingTotalsRun + 1 < RunCount()) {
      ReplaceRunText(FLeadingTotalsRun, line);
    } else {
      TruncateAtRun(FLeadingTotalsRun);
      leading = true;
    }
  }
  // Trailing totals are the last run. They are cut off so that new files follow the earlier ones,
  // and the flag is cleared so that the next append does not cut a run of results.
  if (FTrailingTotals && RunCount() > 0) {
    TruncateAtRun(RunCount() - 1);
    FTrailingTotals = false;
  }

  BeginAppend();
  if (leading) {
    // Taken before writing, when the run count is the index the totals line will get.
    FLeadingTotalsRun = RunCount();
    WriteTotalsLine();
  }
  if (FOptions.Display != rdoNone) {
    // Grouping by match over all files writes no files here, so only the totals change.
    if (FileListMode())
      WriteFiles(true);
    else if (!byMatch)
      WriteFiles(false);
    if (After(FOptions.Totals)) {
      WriteTotalsLine();
      FTrailingTotals = true;
    }
  }
  // Records how many files the results held at this append.
  FFilesWritten = FResults->FileCount();
  EndAppend();
}

// ---- Lookups ----

TResultsFile* TScandroftData::GetFileAtLine(int runIndex) const {
  const int count = RunCount();
  if (count == 0 || runIndex < 0) return nullptr;
  // The nearest run at or before the index that carries a file decides, so a line of context
  // belongs to the file above it. An index past the end counts as the last run.
  for (int i = std::min(runIndex, count - 1); i >= 0; --i)
    if (TResultsFile* file = RunObject(i).File()) return file;
  return nullptr;
}

TResultsMatch* TScandroftData::GetMatchAtLine(int runIndex) const {
  const int count = RunCount();
  if (count == 0 || runIndex < 0) return nullptr;
  // Looks upwards first, for the match that a line of context follows. A run with a file ends this
  // search, so that a match of the previous file is not returned.
  for (int i = std::min(runIndex, count - 1); i >= 0; --i) {
    const TRunObject object = RunObject(i);
    if (TResultsMatch* match = object.Match()) return match;
    if (object.File()) break;
  }
  // Then looks downwards, for context that stands before the first match of its file. It starts at
  // the same run, so a run with a file but no match gives null at once.
  for (int i = runIndex; i < count; ++i) {
    const TRunObject object = RunObject(i);
    if (TResultsMatch* match = object.Match()) return match;
    if (object.File()) return nullptr;
  }
  return nullptr;
}

}  // namespace scandroft
