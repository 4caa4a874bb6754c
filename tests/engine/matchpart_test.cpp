// The matchpart tool: a main part compiled as a run would, its matches and
// replacements printed, compile faults with their edit box and range.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

// Each row runs the built program through the shell on one small file and checks the exit status
// and the start of the output. Match lines open with a zero-based start and an exclusive end: the
// first "cat" is 4 7, and the line feed at 12 puts "Cat" at 13 16.
TEST(MatchpartTool, PrintsMatchesReplacementsAndFaults) {
  test::TTempDir dir;
  const std::string file = dir.Write("notes.txt", "The cat sat.\nCat and CAT.\n");
  struct TCase {
    const char* Args;
    int Status;
    // Only a prefix of the real output, so an empty string accepts any output. Fault ranges count
    // two bytes per character: the empty item after "a=>b\r\n" starts at character 6, hence 12-12.
    const char* Out;
  } cases[] = {
      {"--search 'c(a)t' --replace '%MATCHN%:\\1:%MATCHSTART%'", 0, "4 7 0 1\t1:a:4\n13 16 0 1\t2:a:13\n21 24 0 1\t3:A:21\n"},
      {"--type literal --search cat --replace dog --adapt-case -w", 0, "4 7 0 1\tdog\n13 16 0 1\tDog\n21 24 0 1\tDOG\n"},
      {"--type literal-list --concurrent -c --item sat --label S --item CAT --item-replace '[%FILENAME%]'", 0,
       "8 11 0 S\t\n21 24 1 2\t[notes.txt]\n"},
      {"--type hex --search 636174 --replace 646F67 -c", 0, "4 7 0 1\t646F67\n"},
      {"--search 'c(a)t' --replace '\\1\\1' --extra-type literal --extra-search aa --extra-replace b", 0,
       "4 7 0 1\tb\n13 16 0 1\tb\n21 24 0 1\tb\n"},
      {"--type literal --search dog", 1, ""},
      {"--search 'a(' 2>&1", 2, "edit index 0, range 4-4:"},
      {"--type literal-delimited --search \"$(printf 'a=>b\\r\\n\\r\\nc=>d')\" --replace-delimiter '=>' --replace x 2>&1",
       2, "edit index 0, range 12-12: empty item\n"},
      {"--type literal --search '%MATCH%' 2>&1", 2, "edit index -, range 0-14: The placeholder MATCH"},
      {"--type nonsense 2>&1", 2, "matchpart: unknown search type"},
  };
  for (const TCase& c : cases) {
    // The file name goes last, after any 2>&1 in Args; the shell accepts a redirection in
    // mid-command.
    const test::TRun run = test::RunProgram(std::string(MATCHPART_PATH) + " " + c.Args + " '" + file + "'");
    EXPECT_EQ(run.Status, c.Status) << c.Args << "\n" << run.Out;
    EXPECT_EQ(run.Out.substr(0, std::strlen(c.Out)), c.Out) << c.Args;
  }
}

}  // namespace
}  // namespace scandroft
