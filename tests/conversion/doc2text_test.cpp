// The doc2text tool: what it prints and its exit status.
#include <gtest/gtest.h>

#include <string>

#include "tests/conversion/conversion_test_support.h"
#include "tests/conversion/document_builders.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

// Runs the tool with its temporary files in tmpdir; standard error joins
// the output.
TRun Doc2Text(const std::string& tmpdir, const std::string& args) {
  // The arguments go into the command line unquoted, so the shell splits them at spaces: one
  // string can carry several options, but a path inside it must hold no space. Only the temporary
  // directory is quoted.
  return RunProgram("TMPDIR='" + tmpdir + "' " DOC2TEXT_PATH " " + args + " 2>&1");
}

// The exit status separates three outcomes: 0 when the file was converted or passed over as
// ordinary, 1 when a conversion failed, 2 when the command line itself was wrong.
TEST(Doc2Text, PrintsKindTextAndTheCacheAnswer) {
  TTempDir dir;
  TRun run = Doc2Text(dir.Path(), "--twice " + Fixture("two_pages.pdf"));
  EXPECT_EQ(run.Status, 0);
  // With --twice the text is expected once; the second conversion adds only the line saying where
  // its answer came from.
  EXPECT_EQ(run.Out, "kind 1 (PDF)\n" + kTwoPagesText + "second conversion: from the cache\n");
  run = Doc2Text(dir.Path(), Fixture("locked.pdf"));
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out,
            "kind 1 (PDF)\npassword-protected: This file is password-protected.  Scandroft cannot "
            "read password-protected documents\n");
  run = Doc2Text(dir.Path(), Fixture("garbage.pdf"));
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "kind 1 (PDF)\nerror: The file is not a PDF document.\n");
  run = Doc2Text(dir.Path(), Fixture("make_pdfs.py"));
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "kind 0 (none)\nnot converted: read as an ordinary file\n");
  // No file at all and an unknown option both end with 2, so a caller can tell misuse from an
  // unreadable document.
  EXPECT_EQ(Doc2Text(dir.Path(), "").Status, 2);
  EXPECT_EQ(Doc2Text(dir.Path(), "--bogus x.pdf").Status, 2);
  // Checked after all the runs, which share one directory, so files left behind by a failing run
  // would show up too.
  EXPECT_TRUE(MxrFiles(dir.Path()).empty());
}

TEST(Doc2Text, WordProcessorDocuments) {
  TTempDir dir;
  const struct {
    const char* Name;
    // A std::string and not a C string, because the built documents contain zero bytes.
    std::string Bytes;
    const char* Out;
  } cases[] = {
      {"a.doc", BuildWord97({{u"Word text\r"}, {u"caf\u00E9", true}}),
       "kind 2 (Word)\nWord text\r\ncaf\u00E9"},
      {"b.wpd", BuildWordPerfect("Perfect"), "kind 3 (WordPerfect)\nPerfect\r\n"},
      {"c.wri", BuildWrite({{"Write\r\n"}}), "kind 4 (Write)\nWrite\r\n\r\n"},
  };
  for (const auto& c : cases) {
    const TRun run = Doc2Text(dir.Path(), dir.Write(c.Name, c.Bytes));
    EXPECT_EQ(run.Status, 0) << c.Name;
    EXPECT_EQ(run.Out, c.Out) << c.Name;
  }
  EXPECT_TRUE(MxrFiles(dir.Path()).empty());
}

// Every word-processor reader gives each output kind.
TEST(Doc2Text, OutputKindsOfEachReader) {
  TTempDir dir;
  // The byte 0xCF between the words is expected as a space in plain text, as \line in RTF and as
  // <br> in HTML.
  const std::string wpd = dir.Write("b.wpd", BuildWordPerfect("Perfect\xCF" "line"));
  const std::string wri = dir.Write("c.wri", BuildWrite({{"Write\r\n"}}));
  const struct {
    std::string Args;
    const char* Has;
  } cases[] = {
      {"--output text " + wpd, "Perfect line\r\n"},
      {"--output rtf " + wpd, "Perfect\r\n\\line line"},
      {"--output html " + wpd, "<p>Perfect<br>\r\nline</p>"},
      {"--output text " + wri, "Write\r\n\r\n"},
      {"--output rtf " + wri, "\\pard {\\fs24 Write}\\par"},
      {"--output html " + wri, "<p>Write</p>"},
  };
  for (const auto& c : cases) {
    const TRun run = Doc2Text(dir.Path(), c.Args);
    EXPECT_EQ(run.Status, 0) << c.Args;
    // Only a typical fragment is looked for, which leaves the markup around it free to change.
    EXPECT_NE(run.Out.find(c.Has), std::string::npos) << c.Args << ": " << run.Out;
  }
  TRun run = Doc2Text(dir.Path(), "--output rtf " + Fixture("two_pages.pdf"));
  EXPECT_EQ(run.Status, 1);
  // The whole output is compared, so no "kind" line may come before this refusal.
  EXPECT_EQ(run.Out, "error: only Word, WordPerfect and Write documents have the output kinds\n");
  run = Doc2Text(dir.Path(), "--output text --macros " + wpd);
  EXPECT_EQ(run.Status, 1);
  // Together with --output the message names Word alone; --macros by itself, tested below, also
  // accepts Excel workbooks.
  EXPECT_EQ(run.Out, "error: only Word documents have macros\n");
}

// --macros lists the macro modules of a workbook, and of a Word file.
TEST(Doc2Text, MacrosOfWorkbooksAndWordFiles) {
  TTempDir dir;
  const std::vector<TVBATestModule> modules = {{"Module1", "Sub Run()\r\nEnd Sub\r\n"}};
  // The project streams come first and the workbook stream joins them, so both end up in one
  // compound file.
  auto book = BuildVBAProject(modules, u"_VBA_PROJECT_CUR");
  book.push_back({u"Workbook", BuildBiffWorkbook("", {{"S", ""}})});
  const std::string xls = dir.Write("m.xls", BuildCompoundFile(book).Image);
  const std::string rule = "'" + std::string(35, '=') + "\r\n";
  TRun run = Doc2Text(dir.Path(), "--macros " + xls);
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, rule + "'  Macro(s) from Module1\r\n" + rule + "Sub Run()\r\nEnd Sub\r\n\r\n");

  TWordOptions options;
  options.ExtraStreams = BuildVBAProject(modules);
  const std::string doc = dir.Write("m.doc", BuildWord97({{u"Text\r"}}, options));
  run = Doc2Text(dir.Path(), "--macros " + doc);
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find("  Macro(s) from Module1\r\nSub Run()\r\n"), std::string::npos) << run.Out;
  // The document's own text must stay out of a macro listing.
  EXPECT_EQ(run.Out.find("Text"), std::string::npos) << run.Out;

  run = Doc2Text(dir.Path(), "--macros " + dir.Write("b.wpd", BuildWordPerfect("Perfect")));
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "error: only Word documents and Excel workbooks have macros\n");
  // Giving --macros twice counts as a wrong command line, even though the workbook is readable.
  EXPECT_EQ(Doc2Text(dir.Path(), "--macros --macros " + xls).Status, 2);
}

}  // namespace
}  // namespace scandroft::test
