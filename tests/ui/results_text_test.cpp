// The results text: golden texts over a table of option tuples, appends
// during a run against one rebuild, the lookups from a run back to a file
// or match, the messages view per error code and the hex lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "editor_controls/syntax/syntax_data.h"
#include "foundations/editdata/big_buffer.h"
#include "model/results/results.h"
#include "model/stored/stored_files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "tests/ui/results_fixture.h"
#include "tests/ui/results_text_golden.h"
#include "ui/results/marked_text.h"
#include "ui/results/scandroft_data.h"

namespace scandroft {
namespace {

// The path points into the source folder, so an update run rewrites the file kept beside this test
// and not a copy in the build folder.
const std::string kGoldenPath = std::string(UI_TEST_SOURCE_DIR) + "/results_text_golden.txt";

// The arguments come in the order of the numbers in a golden name, so Opt(3, 1, 2, 0) on the
// replace sample is the entry "replace 3 1 2 0 0 0".
TResultsOptions Opt(int display, int group, int totals, int replace, int sortFiles = 0,
                    int sortMatches = 0) {
  TResultsOptions o;
  o.Display = static_cast<TResultsDisplayOption>(display);
  o.Group = static_cast<TResultsGroupOption>(group);
  o.Totals = static_cast<TResultsTotalsOption>(totals);
  o.Replace = static_cast<TResultsReplaceOption>(replace);
  o.SortFiles = static_cast<TResultsSortFilesOption>(sortFiles);
  o.SortMatches = static_cast<TResultsSortMatchesOption>(sortMatches);
  return o;
}

// Each Display and Replace, Group 0, 1, 2, 3, 5 and Totals 0, 1, 2, 4, 5
// appear; not every combination.
const std::vector<TGoldenRow> kRows = {
    {"replace", Opt(0, 0, 0, 0)},
    {"replace", Opt(1, 2, 1, 0)},
    {"replace", Opt(1, 1, 2, 0, 1)},
    {"replace", Opt(2, 0, 0, 0)},
    {"replace", Opt(2, 1, 1, 1)},
    {"replace", Opt(3, 1, 2, 0)},
    {"replace", Opt(3, 1, 2, 3)},
    {"replace", Opt(4, 1, 4, 2)},
    {"replace", Opt(4, 2, 0, 0)},
    {"replace", Opt(5, 3, 5, 3)},
    {"replace", Opt(5, 1, 2, 1)},
    {"replace", Opt(2, 3, 1, 0, 0, 1)},
    {"replace", Opt(2, 5, 5, 0, 0, 3)},
    {"collect", Opt(2, 3, 4, 0, 0, 1)},
    {"collect", Opt(3, 1, 2, 0)},
    {"collect", Opt(2, 5, 2, 0, 0, 1)},
    {"collect", Opt(1, 1, 1, 0)},
};

// Any name other than "collect" builds the replace sample.
void Build(const std::string& name, TResultsSample& sample) {
  if (name == "collect")
    BuildCollectSample(sample);
  else
    BuildReplaceSample(sample);
}

// The null action leaves out the heading that AHeadingComesFirstWithAnAction expects, so the
// golden texts start with the results themselves.
std::string Written(TResultsSample& sample, const TResultsOptions& options) {
  TScandroftData data;
  data.SetResults(sample.Results.get());
  data.SetOptions(options);
  data.WriteResults(nullptr);
  return MarkedText(data);
}

TEST(ResultsText, GoldenTextsForATableOfOptions) {
  std::map<std::string, std::string> golden = ReadGoldenTexts(kGoldenPath);
  std::map<std::string, std::string> actual;
  for (const TGoldenRow& row : kRows) {
    // Each row gets a fresh sample, so nothing that writing one row does to the results can reach
    // the next.
    TResultsSample sample;
    Build(row.Sample, sample);
    actual[GoldenName(row)] = Written(sample, row.Options);
  }
  // An update run compares the new texts with themselves, so the loop below passes; the changes
  // then have to be judged from the rewritten file.
  if (std::getenv("SCANDROFT_UPDATE_GOLDEN")) {
    WriteGoldenTexts(kGoldenPath, actual);
    golden = actual;
  }
  for (const auto& [name, text] : actual) {
    // This has to stop the test before golden[name] is read, because operator[] would add an empty
    // text for a missing name. Entries in the file that no row produces are not looked at.
    ASSERT_TRUE(golden.count(name)) << name << " has no golden text";
    EXPECT_EQ(text, golden[name]) << name;
  }
}

// The tool prints a row's golden text from the results saved in a file.
TEST(ResultsText, TheToolPrintsTheGoldenTextOfASavedResultsFile) {
  TResultsSample sample;
  BuildReplaceSample(sample);
  test::TTempDir dir;
  const std::string file = dir / "F.mxr";
  // The file is saved with default options while the command line asks for 3, 1 and 2, so the
  // output shows that the tool applies its own arguments.
  SaveResultsFile(file, sample.Selection, sample.Action, *sample.Results, TResultsOptions());
  std::map<std::string, std::string> golden = ReadGoldenTexts(kGoldenPath);
  const test::TRun run = test::RunProgram(std::string(RESULTSTEXT_PATH) +
                                          " --display 3 --group 1 --totals 2 " + file);
  EXPECT_EQ(run.Status, 0);
  // The key must belong to a row of kRows. For an unknown name the map would return an empty text,
  // and the comparison would fail without saying why.
  EXPECT_EQ(run.Out, golden[GoldenName({"replace", Opt(3, 1, 2, 0)})]);
  // A display number outside the known ones must end the tool with status 2 and not fall back to
  // some other display.
  const test::TRun bad = test::RunProgram(std::string(RESULTSTEXT_PATH) + " --display 9 " + file);
  EXPECT_EQ(bad.Status, 2);
}

TEST(ResultsText, AHeadingComesFirstWithAnAction) {
  TResultsSample sample;
  BuildReplaceSample(sample);
  TScandroftData data;
  data.SetResults(sample.Results.get());
  data.SetOptions(Opt(0, 0, 0, 0));
  data.WriteResults(&sample.Action);
  const std::string text = MarkedText(data);
  // Searching backwards from position 0 can only match at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(text.rfind("Scandroft Results\n=================\n\n", 0), 0u) << text;
  // The two bytes C2 AB are the opening mark in UTF-8, and the number after it is the run's style.
  // The literal is split there because a hex escape would otherwise swallow the digits that
  // follow. The 6 matches are 1 in blob.bin, 3 in notes.txt and 2 in steps.txt; the file with an
  // error and the one without matches are not counted.
  EXPECT_NE(text.find("\n\n\xC2\xAB" "11:TOTAL:    6 matches in 3 files\xC2\xBB\n"),
            std::string::npos)
      << text;
  EXPECT_FALSE(data.Modified);
}

class ResultsAppend : public ::testing::TestWithParam<TResultsOptions> {};

// A view appends after every file of a run; at the end it must show what
// one rebuild shows: text, runs, objects and folds.
TEST_P(ResultsAppend, AppendsGiveTheTextOfOneRebuild) {
  for (const std::string name : {"replace", "collect"}) {
    TResultsSample sample;
    TScandroftData appended;
    // These lists play the part of the view, which takes over the fold ranges after each append
    // and keeps them itself.
    std::vector<std::int64_t> starts, stops;
    auto afterFile = [&] {
      // A leading totals line that changes length moves the folds already
      // handed over, as the view's folds move with the edit.
      const bool leading = GetParam().Totals == rtoBefore || GetParam().Totals == rtoBeforeGroup;
      // Run 0 is the leading totals line, so run 1 starts where it ends, and the difference before
      // and after the append is the change in its length. If run 1 moves from 30 to 32, each fold
      // already taken over moves by 2. With fewer than two runs there is nothing behind the line
      // to move.
      const std::int64_t before = leading && appended.RunCount() > 1 ? appended.RunStart(1) : 0;
      appended.AppendResults();
      const std::int64_t after = leading && appended.RunCount() > 1 ? appended.RunStart(1) : 0;
      for (std::int64_t& at : starts) at += after - before;
      for (std::int64_t& at : stops) at += after - before;
      // The new ranges are added after the shift, since they already count from the text as it
      // stands after the append. Shifting them too would move them twice.
      starts.insert(starts.end(), appended.FoldStarts().begin(), appended.FoldStarts().end());
      stops.insert(stops.end(), appended.FoldStops().begin(), appended.FoldStops().end());
      // Clearing hands the ranges over: the next append then reports its own folds alone, and none
      // is taken twice.
      appended.ClearFoldRanges();
    };
    // The view rebuilds at the start of the run, before any file.
    auto begin = [&] {
      // The builder creates sample.Results itself, so the data can be attached only from inside a
      // callback, once the first file is in.
      appended.SetResults(sample.Results.get());
      appended.SetOptions(GetParam());
      appended.WriteResults(nullptr);
    };
    bool begun = false;
    auto each = [&] {
      if (!begun) {
        // The first file is already in; a rebuild with it, as a view
        // shown mid-run does.
        begin();
        begun = true;
        // After the rebuild the lists are assigned, not extended, because a rebuild reports the
        // folds of the whole text.
        starts = appended.FoldStarts();
        stops = appended.FoldStops();
        appended.ClearFoldRanges();
        return;
      }
      afterFile();
    };
    if (name == "collect")
      BuildCollectSample(sample, each);
    else
      BuildReplaceSample(sample, each);

    // The reference is written in one go from the finished results, with the same options and
    // again without a heading.
    TScandroftData rebuilt;
    rebuilt.SetResults(sample.Results.get());
    rebuilt.SetOptions(GetParam());
    rebuilt.WriteResults(nullptr);
    SCOPED_TRACE(name);
    EXPECT_EQ(MarkedText(appended), MarkedText(rebuilt));
    // The loop reads both objects by the same index, so a difference in the number of runs has to
    // stop the test here.
    ASSERT_EQ(appended.RunCount(), rebuilt.RunCount());
    for (int i = 0; i < rebuilt.RunCount(); ++i) {
      EXPECT_EQ(appended.RunStart(i), rebuilt.RunStart(i)) << i;
      EXPECT_EQ(appended.RunStyle(i), rebuilt.RunStyle(i)) << i;
      EXPECT_TRUE(appended.RunObject(i) == rebuilt.RunObject(i)) << i;
    }
    EXPECT_EQ(starts, rebuilt.FoldStarts());
    EXPECT_EQ(stops, rebuilt.FoldStops());
    EXPECT_EQ(appended.Size, rebuilt.Size);
  }
}

// Group 5 is absent because appends add no text for it, which
// AppendWithGroupByMatchAddsNothingUntilARebuild covers. Totals 2 and 5 appear as well as 0, 1 and
// 4, so the shift of the folds is tried along with cases that need none.
INSTANTIATE_TEST_SUITE_P(Options, ResultsAppend,
                         ::testing::Values(Opt(3, 1, 0, 0), Opt(5, 2, 1, 3), Opt(2, 3, 2, 0, 0, 1),
                                           Opt(1, 1, 4, 0), Opt(4, 0, 5, 2), Opt(0, 0, 1, 0),
                                           Opt(3, 4, 2, 1)));

TEST(ResultsText, AppendWithGroupByMatchAddsNothingUntilARebuild) {
  TResultsSample sample;
  TScandroftData data;
  bool first = true;
  BuildReplaceSample(sample, [&] {
    // The first callback comes after bad.txt, which has no matches, so this rebuild writes no
    // text. The later callbacks append, and the text must stay empty although files with matches
    // have arrived by then.
    if (first) {
      data.SetResults(sample.Results.get());
      data.SetOptions(Opt(2, 5, 0, 0, 0, 1));
      data.WriteResults(nullptr);
      first = false;
    } else {
      data.AppendResults();
    }
  });
  EXPECT_EQ(MarkedText(data), "");
  data.WriteResults(nullptr);
  EXPECT_NE(MarkedText(data), "");
}

// Runs of one file's block in Display 3, Totals 2: the header, the number
// columns and matches, the count line.
TEST(ResultsText, LookupsFromARunBackToItsFileAndMatch) {
  TResultsSample sample;
  BuildReplaceSample(sample);
  TScandroftData data;
  data.SetResults(sample.Results.get());
  data.SetOptions(Opt(3, 1, 2, 0));
  data.WriteResults(nullptr);
  // Files are indexed in the order they were added: bad.txt 0, blob.bin 1, empty.txt 2, notes.txt
  // 3, steps.txt 4.
  TResultsFile* notes = sample.Results->Files(3);
  int header = -1, count = -1, firstNumber = -1;
  // The count and number runs are taken only once the header of notes.txt has been seen; without
  // that condition they would be those of blob.bin, which stands above it.
  for (int i = 0; i < data.RunCount(); ++i) {
    if (data.RunObject(i).File() == notes && data.RunStyle(i) == rtsFileName) header = i;
    if (header >= 0 && count < 0 && data.RunStyle(i) == rtsCount) count = i;
    if (header >= 0 && firstNumber < 0 && data.RunStyle(i) == rtsSection) firstNumber = i;
  }
  ASSERT_GE(header, 0);
  ASSERT_GT(count, header);
  EXPECT_EQ(data.GetMatchAtLine(header), nullptr) << "a file header";
  // The second section of notes.txt has a single match, so this is the last one in the file and
  // the nearest above the count line.
  EXPECT_EQ(data.GetMatchAtLine(count), notes->Sections(1)->Matches(0)) << "count after the last";
  // The blanks in front of the first number column: before the first match.
  EXPECT_EQ(data.GetMatchAtLine(firstNumber - 1), notes->Sections(0)->Matches(0));
  EXPECT_EQ(data.GetFileAtLine(count), notes);
  // An index past the end leads to the last file, and not to null.
  EXPECT_EQ(data.GetFileAtLine(data.RunCount() + 10), sample.Results->Files(4));
  // Although bad.txt is file 0, it has an error and no sections, and the view starts with the next
  // file.
  EXPECT_EQ(data.GetFileAtLine(0), sample.Results->Files(1)) << "blob.bin is first";
}

struct TMessageCase {
  TErrorType Code;
  const char* Text;
};

TEST(ResultsText, MessagesViewWordsEachFileError) {
  // "boom" is the detail passed to SetError. It follows the fixed wording in most rows, stands
  // first for etTargetFail and etBackupFail, where the fixed sentence comes after it, and is the
  // whole text for etZipOpen.
  const TMessageCase cases[] = {
      {etFileException, "An unexpected error occurred when processing file /m/f.txt\nboom"},
      {etFileOpen, "Unable to open file /m/f.txt\nThis file will be skipped\nboom"},
      {etFileRead, "Unable to read file /m/f.txt\nThis file will be skipped\nboom"},
      {etFileOpenWrite, "Unable to obtain write access to file /m/f.txt\nThe replacements that "
                        "should have been made will not be saved into this file\nboom"},
      {etFileWrite, "An error occurred when trying to save the replacements into file /m/f.txt.  "
                    "You will have to restore this file from a backup\nboom"},
      {etTargetFail, "boom\nThe replacements that should have been made will not be saved into "
                     "this file"},
      {etBackupFail, "boom\nThe replacements that should have been made will not be saved into "
                     "this file"},
      {etZipOpen, "boom"},
      {etUnzip, "Unable to extract file  from archive /m/f.txt\nThis file will be skipped\nboom"},
      {etBackupNotFound, "Backup file /m/f.txt not found.  This file will not be restored\nboom"},
      {etUndoFailed, "Unable to restore file from the backup /m/f.txt\nboom"},
      {etConvertReadOnly, "The file /m/f.txt is stored in a proprietary file format.  While "
                          "Scandroft can decode the file to search through its text, Scandroft "
                          "cannot make replacements in files using proprietary formats\nThis file "
                          "will be skipped\nboom"},
      {etConvertError, "The file /m/f.txt is stored in a proprietary file format.  An error "
                       "occured while trying to decode the file\nThis file will be skipped\nboom"},
      {etConvertPassword, "The file /m/f.txt is password-protected.  Scandroft cannot read "
                          "password-protected documents\nThis file will be skipped\nboom"},
  };
  for (const TMessageCase& c : cases) {
    // Selection, action and results are new for each code, so the expected text can be the
    // complete output: the path in style 5, then the message in style 4.
    TScandroftFileSelection selection;
    TScandroftAction action;
    action.ActionType = atReplace;
    TScandroftResults results;
    results.SetAction(action);
    TResultsFile* file = results.AddFile(dynamic_cast<TFSFile*>(
        selection.Root()->FindOrCreateChild("/m/f.txt", false, true, false)));
    file->SetError(c.Code, "boom");
    TScandroftData data;
    data.SetResults(&results);
    data.WriteFileMessages();
    EXPECT_EQ(MarkedText(data), "\xC2\xAB" "5:/m/f.txt\xC2\xBB\n\xC2\xAB" "4:" + std::string(c.Text) +
                                    "\xC2\xBB\n")
        << int(c.Code);
  }
}

// A message in two sentences (what failed, then why) shows them on two
// lines, as the listing joins them on one.
TEST(ResultsText, MessagesViewBreaksAMessageBetweenItsSentences) {
  TScandroftFileSelection selection;
  TScandroftAction action;
  action.ActionType = atReplace;
  TScandroftResults results;
  results.SetAction(action);
  TResultsFile* file =
      results.AddFile(dynamic_cast<TFSFile*>(selection.Root()->FindOrCreateChild("/m/f.txt", false, true, false)));
  // The line break inside the message must come out as a plain break within the same run. The
  // marks below therefore open once before "Unable" and close once after the added sentence.
  file->SetError(etTargetFail, "Unable to create target file \"/t/f.txt\"\r\nThis run already put \"/n/f.txt\" there");
  TScandroftData data;
  data.SetResults(&results);
  data.WriteFileMessages();
  EXPECT_EQ(MarkedText(data), "\xC2\xAB" "5:/m/f.txt\xC2\xBB\n\xC2\xAB" "4:Unable to create target file \"/t/f.txt\"\n"
                              "This run already put \"/n/f.txt\" there\nThe replacements that should have been made "
                              "will not be saved into this file\xC2\xBB\n");
}

TEST(ResultsText, MessagesViewRunErrorsAndSkippedBinaryFiles) {
  TResultsSample sample;
  BuildReplaceSample(sample);
  // An error set on the results belongs to the run and not to a file, so it is expected ahead of
  // the file errors, with no path line above it.
  sample.Results->SetError(etRegexTooComplexExtra, "/data/notes.txt");
  // File 2 is empty.txt. It has no error, and it must show up after the hint about binary files,
  // in style 12 and without a path line of its own.
  sample.Results->Files(2)->SetSkippedBinary(true);
  TScandroftData data;
  data.SetResults(sample.Results.get());
  data.ShowSkippedBinaryFiles = true;
  data.WriteFileMessages();
  EXPECT_EQ(MarkedText(data),
            "\xC2\xAB" "4:The extra processing regular expression is too complex when applied to "
            "/data/notes.txt\nLook up \"catastrophic backtracking\" in Scandroft's help file to "
            "learn how to avoid this situation.\xC2\xBB\n"
            "\xC2\xAB" "5:/data/bad.txt\xC2\xBB\n"
            "\xC2\xAB" "4:Unable to open file /data/bad.txt\nThis file will be skipped\n"
            "Permission denied\xC2\xBB\n"
            "Turn on the option Search through Binary Files in the File Selector menu if you want "
            "to search through binary files.\nSince this option is off, binary files are being "
            "skipped, and indicated below.\nIf Scandroft incorrectly detects certain files as "
            "binary, change the Text Encoding settings in the Preferences.\n"
            "\xC2\xAB" "12:Binary file /data/empty.txt skipped\xC2\xBB\n");
}

// What the reading of a searched document passed over shows as a warning
// under its file; a file with an error shows the error alone.
TEST(ResultsText, MessagesViewNoticesOfSearchedDocuments) {
  TScandroftFileSelection selection;
  TScandroftAction action;
  TScandroftResults results;
  results.SetAction(action);
  auto add = [&](const char* path) {
    return results.AddFile(
        dynamic_cast<TFSFile*>(selection.Root()->FindOrCreateChild(path, false, true, false)));
  };
  TResultsFile* read = add("/m/a.pdf");
  // Two notices on one file must share a single style 12 run, one notice to a line, under one path
  // line.
  read->AddNotice("Page 3 of the PDF document cannot be read and was skipped.");
  read->AddNotice("Page 9 of the PDF document cannot be read and was skipped.");
  TResultsFile* failed = add("/m/b.pdf");
  failed->AddNotice("never shown");
  failed->SetError(etConvertError, "boom");
  // A file with neither an error nor a notice must leave no trace in the messages, which the last
  // check confirms.
  add("/m/c.pdf");
  TScandroftData data;
  data.SetResults(&results);
  data.WriteFileMessages();
  const std::string text = MarkedText(data);
  // A result of 0 means that the text begins with this block, so nothing may stand above the first
  // file.
  EXPECT_EQ(text.find("\xC2\xAB" "5:/m/a.pdf\xC2\xBB\n\xC2\xAB" "12:Page 3 of the PDF document "
                      "cannot be read and was skipped.\nPage 9 of the PDF document cannot be read "
                      "and was skipped.\xC2\xBB\n"),
            0u)
      << text;
  EXPECT_NE(text.find("5:/m/b.pdf"), std::string::npos) << text;
  EXPECT_EQ(text.find("never shown"), std::string::npos) << text;
  EXPECT_EQ(text.find("c.pdf"), std::string::npos) << text;
}

TEST(ResultsText, RelativePathsFollowTheSearchedFolder) {
  TResultsSample sample;
  BuildReplaceSample(sample);
  // Marking the folder gives the paths their base, so /data/notes.txt shows as notes.txt. It has
  // to happen before WriteResults. The backup and target lie in /out, outside the marked folder,
  // and are still expected by name alone.
  sample.Selection.Root()->FindOrCreateChild("/data", true, false, false)->SetMarks(true, false);
  TScandroftData data;
  data.SetResults(sample.Results.get());
  data.SetOptions(Opt(1, 1, 0, 0));
  data.RelativePaths = true;
  data.ShowBackupFiles = true;
  data.WriteResults(nullptr);
  EXPECT_EQ(MarkedText(data),
            "\xC2\xAB" "5:blob.bin\xC2\xBB\n"
            "\xC2\xAB" "5:notes.txt\xC2\xBB\nBACKUP:   \xC2\xAB" "7:notes.~txt\xC2\xBB\n"
            "TARGET:   \xC2\xAB" "6:notes.txt\xC2\xBB\n"
            "\xC2\xAB" "5:steps.txt\xC2\xBB\n");
}

// A rebuild reserves its object table as one slab of blocks: every run
// across the block boundaries still leads to its own file or section, and
// the next rebuild keeps the blocks.
TEST(ResultsText, ManyFilesKeepTheirObjectsAcrossTableBlocks) {
  TScandroftResults results;
  // The line has 21 bytes with its line break, so section m covers m * 21 to m * 21 + 21. For m =
  // 1 that is 21 to 42, and "word" lies at 25 to 29 in the file but at 4 to 8 in the section.
  const std::string line = "the word found here\r\n";
  for (int f = 0; f < 3000; ++f) {
    // No selection is involved here: the file is added without an item and gets its name by hand.
    TResultsFile* file = results.AddFile(nullptr);
    file->SetFileName("/data/file" + std::to_string(f) + ".txt");
    for (int m = 0; m < 2; ++m)
      file->AddSection(TVXEditorDataBigBuffer::CreateFromString(line, dfUTF8), m + 1, m * 21,
                       m * 21 + 21, -1, u"")
          ->AddMatch(-1, u"", m * 21 + 4, m * 21 + 8, 4, 8);
    results.CountFile(file);
  }
  TScandroftData data;
  data.SetResults(&results);
  data.SetOptions(Opt(3, 1, 2, 0));
  data.WriteResults(nullptr);
  // More than two blocks of runs are needed for the loop below to cross block boundaries; with a
  // shorter text the test would prove nothing about them.
  ASSERT_GT(data.RunCount(), int(2 * TScandroftDataBase::kObjectBlock));
  EXPECT_EQ(data.ObjectCapacity() % TScandroftDataBase::kObjectBlock, 0u);
  int files = 0, sections = 0;
  TResultsFile* current = nullptr;
  // The file of the latest header is remembered, and each section run must lead back to it. An
  // entry misplaced at a block boundary would point to a neighbouring file and fail here.
  for (int i = 0; i < data.RunCount(); ++i) {
    const TRunObject object = data.RunObject(i);
    if (data.RunStyle(i) == rtsFileName) {
      ASSERT_EQ(object.File(), results.Files(files)) << i;
      current = object.File();
      ++files;
    } else if (data.RunStyle(i) == rtsSection) {
      ASSERT_NE(object.Section(), nullptr) << i;
      EXPECT_EQ(object.Section()->File(), current) << i;
      ++sections;
    }
  }
  EXPECT_EQ(files, 3000);
  // Each of the 3000 files has two sections and each section gives one number run, hence 6000.
  EXPECT_EQ(sections, 6000);
  WideString text;
  data.GetAllText(text);
  EXPECT_NE(text.find(u"2 matches in /data/file2999.txt\r\n"), WideString::npos);
  // The results are unchanged, so a second rebuild needs the same number of runs and must neither
  // add nor give up blocks.
  const std::size_t capacity = data.ObjectCapacity();
  data.WriteResults(nullptr);
  EXPECT_EQ(data.ObjectCapacity(), capacity);
}

TEST(ResultsText, TheObjectTableGrowsInBlocks) {
  TScandroftData data;
  // An unused object holds no table at all; the first piece brings in a whole block, not a single
  // entry.
  EXPECT_EQ(data.ObjectCapacity(), 0u);
  data.AppendPiece(u"a", 0);
  EXPECT_EQ(data.ObjectCapacity(), TScandroftDataBase::kObjectBlock);
  // Together with the first piece this makes kObjectBlock + 1 pieces, one more than a block holds,
  // so exactly one further block is due.
  for (std::size_t i = 0; i < TScandroftDataBase::kObjectBlock; ++i) data.AppendPiece(u"b", 1);
  EXPECT_EQ(data.ObjectCapacity(), 2 * TScandroftDataBase::kObjectBlock);
}

}  // namespace
}  // namespace scandroft
