// A replacement is written in the format its file was read in: a binary
// file gets one byte per character, Unicode files their own form; a
// character the file's format cannot hold leaves the file unchanged with an
// error.
#include <gtest/gtest.h>

#include "engine/run/batch_runner.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/selection/file_selection.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/file_io.h"

namespace scandroft::test {
namespace {

using ReplaceEncodingRun = TRunTest;

// NULs at an even and an odd place: binary.
const std::string kBinary("\0\0\x01\xff", 4);

TEST_F(ReplaceEncodingRun, TheReplacementTakesTheFormatTheFileWasReadIn) {
  struct TCase {
    const char* Name;
    std::string Before;
    bool Regex;
    const char* Search;
    const char* Replacement;
    std::string After;  // empty: an error, the file unchanged
  };
  const TCase cases[] = {
      {"binary", kBinary + " <nil> tail", false, "<nil>", "<NIL>", kBinary + " <NIL> tail"},
      {"binary, Latin-1 letter", kBinary + " <nil>", false, "<nil>", "<\xc3\xbc>", kBinary + " <\xfc>"},
      {"binary, regex group", kBinary + " K\xfc" "bel", true, "K(.)bel", "[\\1]", kBinary + " [\xfc]"},
      {"binary, beyond one byte", kBinary + " <nil>", false, "<nil>", "<\xe2\x82\xac>", ""},
      {"UTF-8", "Der K\xc3\xbc" "bel\n", false, "K\xc3\xbc" "bel", "K\xc3\x9c" "BEL \xe2\x82\xac",
       "Der K\xc3\x9c" "BEL \xe2\x82\xac\n"},
      {"UTF-16 LE with its mark", std::string("\xff\xfeK\0\xfc\0b\0", 8), false, "K\xc3\xbc" "b", "\xe2\x82\xac",
       std::string("\xff\xfe\xac\x20", 4)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Put("f.bin", c.Before);
    if (c.Regex) SetRegex(Action, atReplace, c.Search, c.Replacement);
    else SetLiteral(Action, atReplace, c.Search, c.Replacement);
    Action.TargetType = ttSame;
    Action.BackupType = btNone;
    const TRunOutcome out = RunSearchingBinary(emExecute, true);
    const TResultsFile* record = Record(out, path);
    ASSERT_NE(record, nullptr);
    if (c.After.empty()) {
      EXPECT_EQ(ReadFile(path), c.Before);
      EXPECT_EQ(record->ErrorType(), etTargetFail);
      EXPECT_NE(record->ErrorMessage().find("cannot hold"), std::string::npos) << record->ErrorMessage();
      EXPECT_EQ(Leftovers(), "");
    } else {
      EXPECT_EQ(record->ErrorType(), etNone) << record->ErrorMessage();
      EXPECT_EQ(ReadFile(path), c.After);
    }
  }
}

}  // namespace
}  // namespace scandroft::test
