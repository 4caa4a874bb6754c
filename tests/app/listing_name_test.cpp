// Names and messages as listings write them: control characters never
// reach a listing raw.
#include <gtest/gtest.h>

#include <string>

#include "app/batch/batch_output.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

TEST(ListingName, ControlCharactersTurnTheNameIntoShellQuoting) {
  struct Case {
    std::string Name, Shown;
  } cases[] = {
      {"/t/plain.txt", "/t/plain.txt"},
      // Quotes, backslashes, blanks and other scripts need nothing alone.
      {"/t/it's a \\ caf\xC3\xA9 \xE2\x80\xA8.txt", "/t/it's a \\ caf\xC3\xA9 \xE2\x80\xA8.txt"},
      {"/t/\xFF\xFE.txt", "/t/\xFF\xFE.txt"},
      {"/t/nl\nFAKE.txt:1:injected line", "$'/t/nl\\nFAKE.txt:1:injected line'"},
      {"/t/\x1B[31mred\a\b\t\v\f\r", "$'/t/\\033[31mred\\a\\b\\t\\v\\f\\r'"},
      {std::string("/t/nul\0x", 8), "$'/t/nul\\000x'"},
      {"/t/\x1F\x7F", "$'/t/\\037\\177'"},
      // C1 characters in UTF-8; U+00A0 after them is printable.
      {"/t/\xC2\x80\xC2\x9B\xC2\xA0", "$'/t/\\302\\200\\302\\233\xC2\xA0'"},
      // Once quoted, quote and backslash are escaped and stray bytes are octal.
      {"/t/it's\\\n\xFF\xC3\xA9", "$'/t/it\\'s\\\\\\n\\377\xC3\xA9'"},
      {"/t/a.zip::m\x1B.txt", "$'/t/a.zip::m\\033.txt'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ListingName(c.Name), c.Shown) << c.Name;
}

TEST(ListingName, MessagesKeepTheirTextOnOneLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"Cannot open \"a\nb\x1B\"", "Cannot open \"a\\nb\\033\""},
      {"it's \\ fine", "it's \\ fine"},
      // The sentences of a message, parted by CR LF, joined as sentences.
      {"Unable to create target file \"/t/a\"\r\nThis run already put \"/s/b\" there",
       "Unable to create target file \"/t/a\". This run already put \"/s/b\" there"},
      {"An unexpected error occurred.\r\nboom\r\n", "An unexpected error occurred. boom"},
      {"Cannot read \"x\":\r\nNo such file\ra", "Cannot read \"x\": No such file\\ra"},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(ListingMessage(message), shown) << message;
}

// The notes of a run stand above the results, each on a line that starts
// with "# ", which no result line can: those start with "/" or "$'".
TEST(ListingName, NotesOfTheRunAreLinesOfTheirOwn) {
  struct Case {
    const char* Name;
    bool Aborted;
    std::string After, Warning, Notes;
  } cases[] = {
      {"whole run", false, "", "", ""},
      {"past the limit", false, "", "Too many.", "# Too many.\n"},
      {"aborted after a file", true, "/t/a.txt", "",
       "# The run was aborted after /t/a.txt; the files after it were not searched, or only in "
       "part.\n"},
      // A name that would break the note's line is quoted, as in result lines.
      {"aborted after a name with a line break", true, "/t/nl\n/FAKE.txt", "Too many.",
       "# The run was aborted after $'/t/nl\\n/FAKE.txt'; the files after it were not searched, "
       "or only in part.\n# Too many.\n"},
      {"aborted before any file", true, "", "",
       "# The run was aborted before any file was searched to its end.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TScandroftResults results;
    TResultsFile* file = results.AddFile(nullptr);
    file->SetFileName("/t/a.txt");
    file->AddMatchCount(2);
    results.CountFile(file);
    if (c.Aborted) results.SetAborted(c.After);
    test::TTempDir dir;
    WriteResultsListing(results, dir / "list.txt", dfUTF8, c.Warning);
    EXPECT_EQ(test::ReadFile(dir / "list.txt"), c.Notes + "/t/a.txt:2\n");
  }
}

}  // namespace
}  // namespace scandroft
