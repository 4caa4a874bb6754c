// Clicks on the results text and the undo action text lead to the object
// and the name under the mouse; the colouring takes a results set's
// entries; the undo action text for each state of its files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/action/action.h"
#include "model/results/results.h"
#include "model/undo/undo_action.h"
#include "tests/ui/results_fixture.h"
#include "ui/colors/results_colors.h"
#include "ui/results/marked_text.h"
#include "ui/results/results_parsers.h"
#include "ui/results/results_preview.h"
#include "ui/results/scandroft_data.h"
#include "ui/results/undo_editor_data.h"

namespace scandroft {
namespace {

// The byte offset of the middle of the first occurrence of needle (after
// the start-th character).
std::int64_t At(TScandroftDataBase& data, const std::u16string& needle, std::size_t from = 0) {
  WideString all;
  data.GetAllText(all);
  const std::size_t found = all.find(needle, from);
  EXPECT_NE(found, WideString::npos) << WideToUtf8(needle);
  // Half the length keeps the click away from the edges of the piece. For a single character the
  // half is 0, so the offset is that of the character itself.
  return TextBytes(found + needle.size() / 2);
}

// Keeps the latest event as text, so that a test can compare object and name in one string. The
// handlers hold a pointer to the log, so it must stay in place while the parser can still call
// them.
struct TClickLog {
  std::string Last;
  void Attach(TSyntaxParserScandroft& parser) {
    // The name logged is the one FileName gives, whichever name was clicked; the kind tells them
    // apart, as 0 for the source, 1 for the target and 2 for the backup.
    parser.OnClickFile = [this](TResultsFile* f, TResultsClickKind kind) {
      Last = "file " + f->FileName() + " " + std::to_string(kind);
    };
    parser.OnClickMatch = [this](TResultsMatch* m, bool inTarget) {
      Last = "match " + WideToUtf8(m->Text()) + (inTarget ? " target" : " source");
    };
    parser.OnClickSection = [this](TResultsSection* s) {
      Last = "section " + std::to_string(s->Number());
    };
    parser.OnClickFileMatch = [this](TResultsUniqueFileMatch* u) {
      Last = "file match " + WideToUtf8(u->Text());
    };
    parser.OnClickGlobalMatch = [this](TResultsUniqueGlobalMatch* u) {
      Last = "global match " + WideToUtf8(u->Text());
    };
  }
};

TEST(ResultsClicks, EachPieceLeadsToItsObjectAndName) {
  TResultsSample sample;
  BuildReplaceSample(sample);
  TScandroftData data;
  data.SetResults(sample.Results.get());
  TResultsOptions options;
  options.Display = rdoMatchContextNumber;
  options.Group = rgoFile;
  options.Totals = rtoAfter;
  options.Replace = rroSeparate;
  data.SetOptions(options);
  // Set before WriteResults, since the backup name must be in the text to be clicked.
  data.ShowBackupFiles = true;
  data.WriteResults(nullptr);
  TSyntaxParserScandroft parser;
  TClickLog log;
  log.Attach(parser);

  struct TCase {
    std::u16string Needle;
    bool Handled;
    std::string Event;
  };
  // The labels lead nowhere, so the click is not handled and no event comes. "beta" is context and
  // not a match, so it leads to its section. "ALPHA" is the replacement, yet the event carries the
  // match it came from, "alpha", with the target flag set.
  const std::vector<TCase> cases = {
      {u"/data/notes.txt", true, "file /data/notes.txt 0"},
      {u"/out/notes.txt", true, "file /data/notes.txt 1"},
      {u"/out/notes.~txt", true, "file /data/notes.txt 2"},
      {u"TARGET", false, ""},
      {u"BACKUP", false, ""},
      {u"TOTAL", false, ""},
      {u"beta", true, "section 3"},
      {u"alpha", true, "match alpha source"},
      {u"ALPHA", true, "match alpha target"},
  };
  for (const TCase& c : cases) {
    // Emptied for each case, or an event left from the case before could hide that no handler ran.
    log.Last.clear();
    EXPECT_EQ(parser.ClickAtIn(data, At(data, c.Needle)), c.Handled) << WideToUtf8(c.Needle);
    EXPECT_EQ(log.Last, c.Event) << WideToUtf8(c.Needle);
  }
  // A match of a file that is its own target is in the target too.
  sample.Results->Files(4)->SetTargetFile(sample.Results->Files(4)->SourceFile());
  log.Last.clear();
  // The text is not written again between the change of the target and this click.
  EXPECT_TRUE(parser.ClickAtIn(data, At(data, u"two")));
  EXPECT_EQ(log.Last, "match two target");
}

TEST(ResultsClicks, CollectedTextsLeadToTheirUniqueMatches) {
  TResultsSample sample;
  BuildCollectSample(sample);
  TScandroftData data;
  data.SetResults(sample.Results.get());
  TResultsOptions options;
  options.Display = rdoMatch;
  // Grouped by file and match, a collected text stands for the equal matches within one file, so
  // the click gives a file match.
  options.Group = rgoFileMatch;
  options.SortMatches = rsmAlphaInc;
  data.SetOptions(options);
  data.WriteResults(nullptr);
  TSyntaxParserScandroft parser;
  TClickLog log;
  log.Attach(parser);
  EXPECT_TRUE(parser.ClickAtIn(data, At(data, u"z")));
  EXPECT_EQ(log.Last, "file match z");
  // The same data is written again with the matches of the files taken together. The click must
  // now lead to a global match, and no object of the first text may be reported.
  options.Group = rgoMatch;
  data.SetOptions(options);
  data.WriteResults(nullptr);
  EXPECT_TRUE(parser.ClickAtIn(data, At(data, u"x")));
  EXPECT_EQ(log.Last, "global match x");
}

TEST(ResultsColouring, StylesTakeTheirEntriesOfAResultsSet) {
  auto set = TSyntaxColors::Create<TSyntaxColorsScandroftWOB>();
  TSyntaxParserScandroft parser;
  parser.AssignColors(*set);
  using R = TSyntaxColorsScandroft;
  // Several styles share an entry: the three kinds of file name, 5 to 7, take one colour, as do
  // the pairs 8 and 9 and 10 and 11. The valid styles are 0 to 13, so 14 and -1 test both sides of
  // the range and fall back to plain text.
  const std::vector<std::pair<int, int>> table = {
      {0, R::kPlainText},      {1, R::kMatchedText},    {2, R::kReplacedText},
      {3, R::kCollectedText},  {4, R::kErrorMessage},   {5, R::kFileName},
      {6, R::kFileName},       {7, R::kFileName},       {8, R::kSectionNumber},
      {9, R::kSectionNumber},  {10, R::kMatchCount},    {11, R::kMatchCount},
      {12, R::kWarningMessage}, {13, R::kStepHeader},   {14, R::kPlainText},
      {-1, R::kPlainText},
  };
  EXPECT_EQ(parser.GetSyntaxColorCount(), 14);
  for (const auto& [style, entry] : table)
    EXPECT_TRUE(parser.GetSyntaxColors(style) == set->GetColors(entry)) << style;

  TSyntaxParserUndo undo;
  undo.AssignColors(*set);
  // The undo text has its own numbering: 1 to 3 are file names, 4 an error and 5 a warning, and 6
  // is already past the end.
  const std::vector<std::pair<int, int>> undoTable = {
      {0, R::kPlainText}, {1, R::kFileName},       {2, R::kFileName}, {3, R::kFileName},
      {4, R::kErrorMessage}, {5, R::kWarningMessage}, {6, R::kPlainText},
  };
  EXPECT_EQ(undo.GetSyntaxColorCount(), 6);
  for (const auto& [style, entry] : undoTable)
    EXPECT_TRUE(undo.GetSyntaxColors(style) == set->GetColors(entry)) << style;
}

// The preview's runs start where its pieces start: with a path of 31
// characters they fall on the offsets the colour page always had.
TEST(ResultsColouring, ThePreviewSampleRunsFollowItsPieces) {
  std::vector<std::pair<std::int64_t, int>> runs;
  std::int64_t at = 0;
  for (const auto& [piece, style] : ResultsPreviewPieces(u"C:\\My Documents\\source file.txt")) {
    runs.emplace_back(at, style);
    // Positions are bytes, two for each UTF-16 unit, so a run starts at twice the number of
    // characters before it.
    at += TextBytes(piece.size());
  }
  // The path is the run from 40 to 102: 62 bytes for its 31 characters. A path of another length
  // would move the offsets after it.
  const std::vector<std::pair<std::int64_t, int>> expected = {
      {0, 13},  {40, 5},  {102, 0}, {110, 8}, {112, 0}, {130, 1}, {140, 0}, {150, 8},
      {152, 0}, {180, 2}, {192, 3}, {202, 0}, {206, 11}, {258, 12}, {320, 4}};
  EXPECT_EQ(runs, expected);
  WideString text;
  for (const auto& piece : ResultsPreviewPieces(kPreviewSamplePath)) text += piece.first;
  // The path has a line to itself, and the section number is padded in front of its text.
  EXPECT_NE(text.find(u"\n/home/user/Documents/source file.txt\n   1  Search match."),
            WideString::npos);
}

// ---- The undo action text ----

struct TUndoRow {
  const char* Name;
  // Also decides the heading: a file that needs a backup is listed as MODIFIED, one that does not
  // as CREATED.
  bool BackupNeeded;
  UndoStatusFile Status;
  // The text after the description, with each coloured piece written as «style:text».
  const char* Expected;
};

// Makes a replace action with a single file in the given state, the smallest input that
// WriteAction can show.
std::unique_ptr<TUndoAction> OneFileAction(bool backupNeeded, UndoStatusFile status) {
  TScandroftAction definition;
  definition.ActionType = atReplace;
  definition.SearchText.assign(1, u'a');  // = u"a" trips a false -Wrestrict in GCC 12
  auto action = std::make_unique<TUndoAction>(nullptr, &definition);
  TUndoFileRecord record;
  record.TargetFile = "/t/a.txt";
  // A file without a backup has an empty name, in line with BackupNeeded.
  record.BackupFile = backupNeeded ? "/b/a.txt" : "";
  record.BackupNeeded = backupNeeded;
  // AddFile returns the file that the action itself holds, so the status set here is the one the
  // text is written from.
  TUndoFile& file = action->AddFile(record);
  file.Status = status;
  return action;
}

TEST(UndoActionText, EachStateOfAFileHasItsLines) {
  // Style 4 marks what prevents restoring and 5 what is only worth knowing. Two states stand out:
  // without a created backup the BACKUP line is missing although one was needed, and a deleted
  // target is mentioned for a created file but not for a changed one.
  const TUndoRow rows[] = {
      {"changed", true, usfOk, "\n\nMODIFIED: «2:/t/a.txt»\nBACKUP:   «3:/b/a.txt»"},
      {"backup drive gone", true, usfBackupDrive,
       "\n\nMODIFIED: «2:/t/a.txt»\nBACKUP:   «3:/b/a.txt»\n«4:The drive on which the backup "
       "file is stored is not available.  This file cannot be restored.»"},
      {"backup deleted", true, usfBackupDeleted,
       "\n\nMODIFIED: «2:/t/a.txt»\nBACKUP:   «3:/b/a.txt»\n«4:The backup file has been deleted."
       "  This file cannot be restored.»"},
      {"backup overwritten", true, usfBackupModified,
       "\n\nMODIFIED: «2:/t/a.txt»\nBACKUP:   «3:/b/a.txt»\n«4:The backup file has been "
       "overwritten.  This file cannot be restored.»"},
      {"no backup", true, usfNoBackupCreated,
       "\n\nMODIFIED: «2:/t/a.txt»\n«4:No backup file was created.  This file cannot be "
       "restored.»"},
      {"target drive gone", false, usfTargetDrive,
       "\n\nCREATED:  «2:/t/a.txt»\n«4:The drive on which the target file is stored is not "
       "available.  This file cannot be restored.»"},
      {"target overwritten", true, usfTargetModified,
       "\n\nMODIFIED: «2:/t/a.txt»\nBACKUP:   «3:/b/a.txt»\n«5:The target file has been "
       "overwritten.  Undoing this action will also undo later modifications to the target "
       "file.»"},
      {"created and deleted", false, usfTargetDeleted,
       "\n\nCREATED:  «2:/t/a.txt»\n«5:The target file has already been deleted.»"},
      {"changed and deleted", true, usfTargetDeleted,
       "\n\nMODIFIED: «2:/t/a.txt»\nBACKUP:   «3:/b/a.txt»"},
  };
  for (const TUndoRow& row : rows) {
    std::unique_ptr<TUndoAction> action = OneFileAction(row.BackupNeeded, row.Status);
    TUndoEditorData data;
    data.WriteAction(*action, false, false);
    const std::string description = WideToUtf8(action->GetDescription()) + "\n";
    std::string text = MarkedText(data);
    // A search from the back limited to position 0 tests whether the text starts with the
    // description. It must end the test on failure, since the substr below relies on that prefix.
    ASSERT_EQ(text.rfind(description, 0), 0u) << row.Name;
    // The description's own line breaks aside.
    std::string rest = text.substr(description.size());
    EXPECT_EQ(rest, row.Expected) << row.Name;
  }
}

TEST(UndoActionText, NotesInPlaceOfTheFiles) {
  std::unique_ptr<TUndoAction> action = OneFileAction(true, usfOk);
  const std::string description = WideToUtf8(action->GetDescription()) + "\n";
  TUndoEditorData data;
  // The last flag puts a note in place of the files, and the one before it chooses between
  // deleting backups and undoing.
  data.WriteAction(*action, true, true);
  EXPECT_EQ(MarkedText(data), description + "\n«5:This action's backup files are being deleted»");
  data.WriteAction(*action, false, true);
  EXPECT_EQ(MarkedText(data), description + "\n«5:This action is being undone»");
  // With both flags off the action's own status decides: once undone, it shows a plain line
  // instead of its files.
  action->Status = usaAllUndone;
  data.WriteAction(*action, false, false);
  EXPECT_EQ(MarkedText(data), description + "\nThis action has already been undone.");
}

TEST(UndoActionText, AClickOnANameReportsItsFileAndKind) {
  std::unique_ptr<TUndoAction> action = OneFileAction(true, usfOk);
  TUndoEditorData data;
  data.WriteAction(*action, false, false);
  TSyntaxParserUndo parser;
  TUndoFile* clicked = nullptr;
  int kind = -1;
  parser.OnClickFile = [&](TUndoFile* file, TResultsClickKind k) {
    clicked = file;
    kind = k;
  };
  EXPECT_TRUE(parser.ClickAtIn(data, At(data, u"/b/a.txt")));
  // The handler gets the action's own file object, not a copy, so a caller can act on it directly.
  EXPECT_EQ(clicked, &action->Files(0));
  EXPECT_EQ(kind, rckBackup);
  EXPECT_TRUE(parser.ClickAtIn(data, At(data, u"/t/a.txt")));
  EXPECT_EQ(kind, rckTarget);
  // Reset, so that a handler called by mistake in the next two clicks would change it.
  kind = -1;
  EXPECT_FALSE(parser.ClickAtIn(data, At(data, u"MODIFIED")));
  // Offset 0 lies in the description, which names no file that can be clicked.
  EXPECT_FALSE(parser.ClickAtIn(data, 0)) << "the description";
  EXPECT_EQ(kind, -1);
}

}  // namespace
}  // namespace scandroft
