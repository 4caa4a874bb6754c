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
#include "ui/prefs/data_format_prefs.h"
#include "ui/prefs/prefs.h"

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

// 8-bit text read as UTF-8 (its high bytes not UTF-8, none of its
// characters of several bytes) takes its replacements a byte per character:
// the locale's 8-bit character set, Latin-1 under a UTF-8 locale. One UTF-8
// character anywhere in the file makes it UTF-8, stray bytes and all.
TEST_F(ReplaceEncodingRun, EightBitTextKeepsItsEncoding) {
  const std::string ascii(70000, 'a');
  struct TCase {
    const char* Name;
    TVXDataFormat System;
    std::string Before;
    const char* Replacement;
    std::string After;  // empty: an error, the file unchanged
  };
  const TCase cases[] = {
      {"8-bit", dfUTF8, "Der K\xfc" "bel\n", "K\xc3\x9c" "BEL", "Der K\xdc" "BEL\n"},
      {"8-bit, beyond Latin-1", dfUTF8, "Der K\xfc" "bel\n", "\xe2\x82\xac", ""},
      {"8-bit, a lead without its continuations", dfUTF8, "\xe4\xb8 K\xfc" "bel", "K\xc3\x9c" "BEL",
       "\xe4\xb8 K\xdc" "BEL"},
      {"UTF-8 with a stray byte", dfUTF8, "K\xc3\xbc" "bel \xff\n", "K\xc3\x9c" "BEL", "K\xc3\x9c" "BEL \xff\n"},
      {"UTF-8 far after the 8-bit letter", dfUTF8, "K\xfc" "bel " + ascii + " \xc3\xa9", "K\xc3\x9c" "BEL",
       "K\xc3\x9c" "BEL " + ascii + " \xc3\xa9"},
      {"ASCII", dfUTF8, "Kubel", "K\xc3\x9c" "BEL", "K\xc3\x9c" "BEL"},
      {"8-bit under an 8-bit locale", dfWin1252, "Der K\xfc" "bel\n", "\xe2\x82\xac", "Der \x80\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScopedSystemFormat system(c.System);
    // Read as UTF-8 under either locale, as a definition may ask.
    Preferences->DataFormats.clear();
    Preferences->DefaultDataFormat = dfUTF8;
    const std::string path = Put("f.txt", c.Before);
    SetRegex(Action, atReplace, "K(\xc3\xbc|u)bel", c.Replacement);
    Action.TargetType = ttSame;
    Action.BackupType = btNone;
    const TRunOutcome out = Run(emExecute);
    const TResultsFile* record = Record(out, path);
    ASSERT_NE(record, nullptr);
    if (c.After.empty()) {
      EXPECT_EQ(ReadFile(path), c.Before);
      EXPECT_EQ(record->ErrorType(), etTargetFail);
      EXPECT_NE(record->ErrorMessage().find("ISO-8859-1"), std::string::npos) << record->ErrorMessage();
      EXPECT_EQ(Leftovers(), "");
    } else {
      EXPECT_EQ(record->ErrorType(), etNone) << record->ErrorMessage();
      EXPECT_EQ(ReadFile(path), c.After);
    }
  }
}

// Replaced line by line, 8-bit text keeps every byte it does not replace,
// also high bytes that begin no whole UTF-8 character.
TEST_F(ReplaceEncodingRun, EightBitTextReplacedInSectionsKeepsItsBytes) {
  TScopedSystemFormat system(dfUTF8);
  Preferences->DataFormats.clear();
  Preferences->DefaultDataFormat = dfUTF8;
  const std::string before = "caf\xe9 x\n\xc3 K\xfc" "bel \xe4\xb8" "a\n";
  for (const TSectionType sections : {scWholeFile, scLine}) {
    SCOPED_TRACE(sections == scWholeFile ? "whole file" : "lines");
    const std::string path = Put("f.txt", before);
    SetLiteral(Action, atReplace, "K\xc3\xbc" "bel", "K\xc3\x9c" "BEL");
    Action.TargetType = ttSame;
    Action.BackupType = btNone;
    Action.SectionType = sections;
    const TRunOutcome out = Run(emExecute);
    const TResultsFile* record = Record(out, path);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ErrorType(), etNone) << record->ErrorMessage();
    EXPECT_EQ(ReadFile(path), "caf\xe9 x\n\xc3 K\xdc" "BEL \xe4\xb8" "a\n");
  }
}

// Collected replacements in the source's own encoding take the same form.
TEST_F(ReplaceEncodingRun, CollectedReplacementsOfEightBitTextKeepItsEncoding) {
  TScopedSystemFormat system(dfUTF8);
  Preferences->DataFormats.clear();
  Preferences->DefaultDataFormat = dfUTF8;
  TTempDir out;
  Put("f.txt", "Der K\xfc" "bel\n");
  SetRegex(Action, atCollect, "K(.)bel", "<\\1>");
  Action.TargetType = ttSingle;
  Action.TargetLocation = out / "out.txt";
  Action.TargetEncoding = dfBytes;
  const TRunOutcome run = Run(emExecute);
  ASSERT_EQ(run.Results->ErrorType(), etNone) << run.Results->ErrorMessage();
  EXPECT_EQ(ReadFile(out / "out.txt"), "<\xfc>");
}

}  // namespace
}  // namespace scandroft::test
