// The results view without a window: rebuilds, appends while a run goes on
// (past 100,000 matches as a file list), plain text, and a view attached
// while the totals line at the top is rewritten.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor_controls/ide/editor_ide.h"
#include "foundations/editdata/big_buffer.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "tests/editor_model/support/test_view_host.h"
#include "tests/ui/results_fixture.h"
#include "ui/results/marked_text.h"
#include "ui/results/results_parsers.h"
#include "ui/results/results_views.h"
#include "ui/results/scandroft_data.h"

namespace scandroft {
namespace {

// Puts every match on the same four characters of one stored line, so count alone sets how many
// there are, and even 100,000 of them share a single section and buffer.
TResultsFile* AddFileWithMatches(TScandroftResults& results, const std::string& name, int count) {
  TResultsFile* file = results.AddFile(nullptr);
  file->SetFileName(name);
  TResultsSection* section = file->AddSection(
      TVXEditorDataBigBuffer::CreateFromString("word\r\n", dfUTF8), 1, 0, 6, -1, u"");
  for (int i = 0; i < count; ++i) section->AddMatch(-1, u"", 0, 4, 0, 4);
  results.CountFile(file);
  return file;
}

class ResultsView : public ::testing::Test {
 protected:
  // The order of these members matters: FView is created from FHost, and destruction runs
  // backwards, so FParser goes first, then the view, then the host. TearDown therefore takes the
  // parser off the view while both still exist.
  test::TTestViewHost FHost;
  std::unique_ptr<TScandroftResultsEditor> FView = TScandroftResultsEditor::Create(FHost);
  TSyntaxParserScandroft FParser;
  void SetUp() override { FView->SetParser(&FParser); }
  void TearDown() override { FView->SetSyntaxParser(nullptr); }
};

// The switch keeps what is already shown: the rows of a.txt stay in detail, and b.txt is appended
// as its name alone. It changes the view's own options, not the caller's, so the same options
// object still asks for rdoMatch afterwards.
TEST_F(ResultsView, PastAHundredThousandMatchesARunGoesOnAsAFileList) {
  TScandroftAction action;
  TScandroftResults results;
  results.SetAction(action);
  AddFileWithMatches(results, "/a.txt", 2);
  TResultsOptions options;
  options.Display = rdoMatch;
  options.Group = rgoFile;
  FView->ShowResults(&results, options);
  EXPECT_EQ(MarkedText(FView->Data()), "«5:/a.txt»\n«1:word»\n«1:word»\n");
  // 2 + 100,000 = 100,002 matches, past the limit; the two shown before were far below it.
  AddFileWithMatches(results, "/b.txt", 100000);
  FView->RefreshResults();
  EXPECT_EQ(FView->Data().Options().Display, rdoFile);
  EXPECT_EQ(MarkedText(FView->Data()), "«5:/a.txt»\n«1:word»\n«1:word»\n«5:/b.txt»\n");
  // A rebuild with the stored options shows the details again.
  FView->ShowResults(&results, options);
  EXPECT_EQ(FView->Data().Options().Display, rdoMatch);
  EXPECT_GT(FView->IDE().LineRecCount(), 100000);
}

// BuildReplaceSample calls back while the results grow. The first call has to be ShowResults,
// which hands over the results and options; RefreshResults takes no arguments and goes on from
// what the view already has.
TEST_F(ResultsView, AppendsWithTheViewAttachedMatchOneRebuild) {
  TResultsSample sample;
  TResultsOptions options;
  options.Display = rdoMatchNumber;
  options.Group = rgoFile;
  options.Totals = rtoBeforeGroup;
  bool first = true;
  BuildReplaceSample(sample, [&] {
    if (first)
      FView->ShowResults(sample.Results.get(), options);
    else
      FView->RefreshResults();
    first = false;
  });
  // Text and folds are both taken before the rebuild below replaces what the appends left in the
  // view.
  const std::string appended = MarkedText(FView->Data());
  int folds = 0;
  for (TFoldingPoint* fold = FView->IDE().FirstFold(); fold; fold = fold->NextByStart) ++folds;
  FView->ShowResults(sample.Results.get(), options);
  EXPECT_EQ(appended, MarkedText(FView->Data()));
  EXPECT_EQ(folds, 3);
  EXPECT_EQ(FView->IDE().LineRecCount() > 0, true);
}

TEST_F(ResultsView, ShowTextIsPlainWhileTheParserIsAssigned) {
  TResultsSample sample;
  BuildReplaceSample(sample);
  FView->ShowResults(sample.Results.get(), TResultsOptions());
  FView->ShowText(u"just words\r\nand more");
  // Two getters tell the state apart: SyntaxParser() is the one at work now, null for plain text,
  // while Parser() is the one kept from SetParser, which the next ShowResults puts back.
  EXPECT_EQ(FView->SyntaxParser(), nullptr);
  EXPECT_EQ(FView->Parser(), &FParser);
  EXPECT_EQ(MarkedText(FView->Data()), "just words\nand more");
  // The next rebuild colours again.
  FView->ShowResults(sample.Results.get(), TResultsOptions());
  EXPECT_EQ(FView->SyntaxParser(), &FParser);
  EXPECT_EQ(MarkedText(FView->Data()), "«11:TOTAL:    6 matches in 3 files»\n");
}

// A stopped run's totals and messages say that it stopped, and after which
// file; a whole run's say nothing of it.
TEST_F(ResultsView, AnAbortedRunSaysSoInItsTotalsAndMessages) {
  struct {
    const char* Name;
    bool Aborted;
    std::string After;
    std::string Totals;   // the whole totals line, marked
    std::string Message;  // the messages view, marked
  } cases[] = {
      {"whole", false, "", "«11:TOTAL:    3 matches in 2 files»\n", ""},
      {"after a file", true, "/a.txt",
       "«11:TOTAL:    3 matches in 2 files  (incomplete: aborted after /a.txt)»\n",
       "«12:The action was aborted after /a.txt.  The results are incomplete: the files after it "
       "were not searched, or only in part.»\n"},
      {"before any file", true, "",
       "«11:TOTAL:    3 matches in 2 files  (incomplete: aborted before any file was searched)»\n",
       "«12:The action was aborted before any file was searched to its end.  The results are "
       "incomplete.»\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TScandroftAction action;
    TScandroftResults results;
    results.SetAction(action);
    AddFileWithMatches(results, "/a.txt", 2);
    AddFileWithMatches(results, "/b.txt", 1);
    // Called only for a stopped run, after the files are counted: the counts are the same in all
    // three cases, and only the note behind them differs.
    if (c.Aborted) results.SetAborted(c.After);
    TResultsOptions options;
    // With rdoNone the files and matches are left out, so the whole text can be compared with the
    // totals line alone.
    options.Display = rdoNone;
    FView->ShowResults(&results, options);
    EXPECT_EQ(MarkedText(FView->Data()), c.Totals);
    FView->ShowFileMessages(&results, options);
    EXPECT_EQ(MarkedText(FView->Data()), c.Message);
  }
}

}  // namespace
}  // namespace scandroft
