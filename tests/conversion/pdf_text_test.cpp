#include "conversion/pdf/pdf_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <regex>
#include <set>

#include "platform/files.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/support/file_io.h"
#include "tests/support/run_program.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using test::Fixture;
using test::ReadFile;

// Every page in order, one form feed between them, for plain and
// compressed content streams alike.
TEST(PdfText, PagesInOrderWithOneFormFeed) {
  test::TTempDir dir;
  const std::string target = CreateTempFile(dir.Path(), "mxr");
  for (const char* name : {"two_pages.pdf", "compressed.pdf"}) {
    std::string detail;
    ASSERT_EQ(convertPDF(Fixture(name), target, &detail), prConverted) << name << detail;
    EXPECT_EQ(ReadFile(target), test::kTwoPagesText) << name;
  }
}

// The text goes into the existing file: same inode, its mode 0600 kept, an
// older content replaced.
TEST(PdfText, WritesIntoTheExistingTarget) {
  test::TTempDir dir;
  const std::string target = CreateTempFile(dir.Path(), "mxr");
  test::WriteFile(target, std::string(5000, 'x'));
  struct stat before, after;
  ASSERT_EQ(stat(target.c_str(), &before), 0);
  ASSERT_EQ(convertPDF(Fixture("two_pages.pdf"), target), prConverted);
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(target), test::kTwoPagesText);
}

TEST(PdfText, FailuresSayWhy) {
  test::TTempDir dir;
  const std::string target = CreateTempFile(dir.Path(), "mxr");
  const struct {
    std::string Source;
    TPdfResult Result;
    bool Detail;
  } cases[] = {
      {Fixture("locked.pdf"), prLocked, false},
      {Fixture("garbage.pdf"), prNotPdf, false},
      {Fixture("truncated.pdf"), prDamaged, true},
      {Fixture("bitflip.pdf"), prDamaged, true},
      {dir / "missing.pdf", prCannotOpen, true},
      {dir.Path(), prCannotOpen, true},  // a folder
  };
  for (const auto& c : cases) {
    std::string detail;
    EXPECT_EQ(convertPDF(c.Source, target, &detail), c.Result) << c.Source;
    if (c.Detail) {
      EXPECT_FALSE(detail.empty()) << c.Source;
    }
  }
  std::string detail;
  EXPECT_EQ(convertPDF(Fixture("two_pages.pdf"), dir / "no-such-target", &detail), prCannotWrite);
  EXPECT_FALSE(FileExists(dir / "no-such-target"));  // never created
  EXPECT_FALSE(detail.empty());
}

// The "wordN" of each page a text holds.
std::set<std::string> Words(const std::string& text) {
  static const std::regex word("word[0-9]+");
  return {std::sregex_token_iterator(text.begin(), text.end(), word), std::sregex_token_iterator()};
}

// A damaged copy gives every page poppler's own pdftotext gives: poppler
// complains and reads on, and so do we. A copy pdftotext reads nothing of
// fails with us too.
TEST(PdfText, DamagedCopiesGiveWhatPdftotextGives) {
  if (test::RunProgram("command -v pdftotext").Status != 0) {
    if (test::MustRunEveryTest()) FAIL() << "pdftotext (poppler-utils) is not installed";
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  }
  const std::string good = ReadFile(Fixture("forty_pages.pdf"));
  std::vector<std::pair<std::string, std::string>> damages = {
      {"%PDF-1.4", "%PDF_1.4"},  // the header
      {"/PageMode", "XPageMode"},  // a key of the catalog
      {"38 0 R 40", "38 0 R 4X"},  // a page in the middle of the tree's list
  };
  std::vector<std::string> copies;
  for (const auto& [from, to] : damages) {
    std::string copy = good;
    const std::size_t at = copy.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    copies.push_back(copy.replace(at, from.size(), to));
  }
  std::mt19937 random(20261217);
  for (int i = 0; i < 40; ++i) {
    std::string copy = good;
    copy[random() % copy.size()] = "X0 /<>[]()R"[random() % 11];
    copies.push_back(copy);
  }
  test::TTempDir dir;
  const std::string target = CreateTempFile(dir.Path(), "mxr");
  const std::string source = dir / "damaged.pdf";
  for (std::size_t i = 0; i < copies.size(); ++i) {
    test::WriteFile(source, copies[i]);
    const std::set<std::string> expected = Words(test::RunProgram("pdftotext '" + source + "' - 2>/dev/null").Out);
    std::string detail;
    std::vector<std::string> notices;
    const TPdfResult result = convertPDF(source, target, &detail, &notices);
    if (expected.empty()) {
      EXPECT_NE(result, prConverted) << "copy " << i;
    } else {
      ASSERT_EQ(result, prConverted) << "copy " << i << ": " << detail;
      EXPECT_EQ(Words(ReadFile(target)), expected) << "copy " << i;
    }
  }
  // The header's copy says what was wrong with it, and still gives all 40.
  test::WriteFile(source, copies[0]);
  std::vector<std::string> notices;
  ASSERT_EQ(convertPDF(source, target, nullptr, &notices), prConverted);
  EXPECT_EQ(Words(ReadFile(target)).size(), 40u);
  ASSERT_FALSE(notices.empty());
  EXPECT_NE(notices[0].find("no valid header"), std::string::npos) << notices[0];
}

bool PopplerLoaded() {
  return ReadFile("/proc/self/maps").find("libpoppler") != std::string::npos;
}

// poppler comes in with the first PDF, not with the program. A fresh child
// runs the check: this process may have converted one already.
TEST(PdfText, PopplerIsLoadedByTheFirstPdf) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool before = PopplerLoaded();
        test::TTempDir dir;
        const std::string target = CreateTempFile(dir.Path(), "mxr");
        const bool converted = convertPDF(Fixture("two_pages.pdf"), target) == prConverted &&
                               ReadFile(target) == test::kTwoPagesText;
        std::exit(before ? 3 : !converted ? 4 : !PopplerLoaded() ? 5 : 0);
      },
      testing::ExitedWithCode(0), "");
}

// poppler complains about damaged files; none of it reaches the terminal.
TEST(PdfText, PopplerStaysSilent) {
  test::TTempDir dir;
  const std::string target = CreateTempFile(dir.Path(), "mxr");
  const std::string captured = dir / "stderr";
  fflush(stderr);
  const int saved = dup(2);
  const int capture = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(saved, 0);
  ASSERT_GE(capture, 0);
  dup2(capture, 2);
  close(capture);
  for (const char* name : {"truncated.pdf", "bitflip.pdf", "locked.pdf", "garbage.pdf"})
    convertPDF(Fixture(name), target);
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  EXPECT_EQ(ReadFile(captured), "");
}

}  // namespace
}  // namespace scandroft
