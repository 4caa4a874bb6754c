/*
 * Turns style numbers into colours and clicks into events for two kinds of generated text, results
 * and undo. AssignColors copies the colours out of a colour set, first in the constructor, and
 * GetSyntaxColors then maps each style to one of the copies, with related styles sharing one. A
 * click goes from ClickAt, which finds the attached data, to ClickAtIn, which looks up the run at
 * the position, takes the object tied to it and calls the matching handler if one is set.
 */
#include "ui/results/results_parsers.h"

#include <memory>

#include "model/results/results.h"
#include "ui/colors/results_colors.h"
#include "ui/results/scandroft_data.h"

namespace scandroft {

namespace {

// An index past the end of a shorter colour set leaves item as it was, so the parser keeps its
// earlier colour for that entry.
void CopyEntry(const TSyntaxColors& colors, int index, TSyntaxColor& item) {
  if (index < colors.Count()) item = colors.GetColors(index);
}

using R = TSyntaxColorsScandroft;

}  // namespace

// ---- Results ----

TSyntaxParserScandroft::TSyntaxParserScandroft() {
  AssignColors(*TSyntaxColors::Create<TSyntaxColorsScandroft>());
}

TSyntaxParserScandroft::~TSyntaxParserScandroft() = default;

// The reference is to the parser's own field, so a change made through it for rtsFileName also
// reaches target and backup names.
TSyntaxColor& TSyntaxParserScandroft::GetSyntaxColors(int index) {
  switch (index) {
    case rtsMatch: return FMatch;
    case rtsReplaced: return FReplaced;
    case rtsReplacement: return FCollected;
    case rtsError: return FError;
    case rtsFileName:
    case rtsTargetName:
    case rtsBackupName: return FFileName;
    case rtsSection:
    case 9: return FSection;
    case rtsUniqueCount:
    case rtsCount: return FCount;
    case rtsWarning: return FWarning;
    case rtsStepHeader: return FStepHeader;
    default: return FPlain;
  }
}

void TSyntaxParserScandroft::AssignColors(const TSyntaxColors& colors) {
  CopyEntry(colors, R::kPlainText, FPlain);
  CopyEntry(colors, R::kMatchedText, FMatch);
  CopyEntry(colors, R::kReplacedText, FReplaced);
  CopyEntry(colors, R::kCollectedText, FCollected);
  CopyEntry(colors, R::kErrorMessage, FError);
  CopyEntry(colors, R::kWarningMessage, FWarning);
  CopyEntry(colors, R::kFileName, FFileName);
  CopyEntry(colors, R::kSectionNumber, FSection);
  CopyEntry(colors, R::kMatchCount, FCount);
  CopyEntry(colors, R::kStepHeader, FStepHeader);
}

bool TSyntaxParserScandroft::ClickAt(TVXLinearEditor&, std::int64_t position) {
  // The cast gives null both without attached data and for data of another class; the click then
  // counts as not handled.
  auto* data = dynamic_cast<TScandroftDataBase*>(EditorData);
  return data && ClickAtIn(*data, position);
}

bool TSyntaxParserScandroft::ClickAtIn(TScandroftDataBase& data, std::int64_t position) {
  const int run = data.RunAt(position);
  const TRunObject object = data.RunObject(run);
  if (!object) return false;
  switch (object.Kind()) {
    case TRunObjectKind::GlobalMatch:
      if (OnClickGlobalMatch) OnClickGlobalMatch(object.GlobalMatch());
      break;
    case TRunObjectKind::FileMatch:
      if (OnClickFileMatch) OnClickFileMatch(object.FileMatch());
      break;
    case TRunObjectKind::File: {
      // The object says only which file was hit; the style says which of its names. A piece in
      // some other style fires nothing, yet the click still counts as handled.
      const std::int32_t style = data.RunStyle(run);
      if (!OnClickFile) break;
      if (style == rtsFileName)
        OnClickFile(object.File(), rckFile);
      else if (style == rtsTargetName)
        OnClickFile(object.File(), rckTarget);
      else if (style == rtsBackupName)
        OnClickFile(object.File(), rckBackup);
      break;
    }
    case TRunObjectKind::Section:
      if (OnClickSection) OnClickSection(object.Section());
      break;
    case TRunObjectKind::Match: {
      TResultsMatch* match = object.Match();
      // A replacement piece lies in the target by itself. For other pieces the file decides, and
      // the section and file pointers are tested before they are followed.
      const bool inTarget = data.RunStyle(run) == rtsReplacement ||
                            (match->Section() && match->Section()->File() &&
                             match->Section()->File()->TargetIsSource());
      if (OnClickMatch) OnClickMatch(match, inTarget);
      break;
    }
    default: break;
  }
  return true;
}

// ---- Undo ----

TSyntaxParserUndo::TSyntaxParserUndo() {
  AssignColors(*TSyntaxColors::Create<TSyntaxColorsScandroft>());
}

TSyntaxParserUndo::~TSyntaxParserUndo() = default;

TSyntaxColor& TSyntaxParserUndo::GetSyntaxColors(int index) {
  switch (index) {
    case 1:
    case 2:
    case 3: return FFileName;
    case 4: return FError;
    case 5: return FWarning;
    default: return FPlain;
  }
}

void TSyntaxParserUndo::AssignColors(const TSyntaxColors& colors) {
  CopyEntry(colors, R::kPlainText, FPlain);
  CopyEntry(colors, R::kErrorMessage, FError);
  CopyEntry(colors, R::kWarningMessage, FWarning);
  CopyEntry(colors, R::kFileName, FFileName);
}

bool TSyntaxParserUndo::ClickAt(TVXLinearEditor&, std::int64_t position) {
  auto* data = dynamic_cast<TScandroftDataBase*>(EditorData);
  return data && ClickAtIn(*data, position);
}

bool TSyntaxParserUndo::ClickAtIn(TScandroftDataBase& data, std::int64_t position) {
  const int run = data.RunAt(position);
  const TRunObject object = data.RunObject(run);
  if (!object) return false;
  const std::int32_t style = data.RunStyle(run);
  // The subtraction ties the styles to the order of TResultsClickKind: 1 becomes rckFile, 2
  // rckTarget and 3 rckBackup. Renumbering either side alone would report the wrong name.
  if (OnClickFile && style >= 1 && style <= 3)
    OnClickFile(object.UndoFile(), static_cast<TResultsClickKind>(style - 1));
  return true;
}

}  // namespace scandroft
