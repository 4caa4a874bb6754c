// Every action type against its targets and execution modes, on small
// trees on disk: which files changed and to what, their modes and dates,
// the backups and new files, no temporary file left, the undo record naming
// exactly the written files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "model/action/action.h"
#include "model/model.h"
#include "model/selection/file_selection.h"
#include "model/undo/undo_action.h"
#include "tests/engine/e2e/e2e_support.h"
#include "tests/engine/e2e/results_summary.h"
#include "tests/support/file_io.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "ui/prefs/prefs.h"

namespace scandroft::e2e {
namespace {

// Drives runaction through a table of rows, each describing a small tree, an action and what must
// be on disk afterwards. CheckRow builds the tree in a fresh temporary folder, snapshots it, runs
// the action and hands both snapshots' differences to CheckFiles, the undo and results files to
// CheckRecords, and whatever is special to the row to its More. Four builder functions supply the
// rows, AllRows joins them once, and the parameterized FixtureRows test picks one row by index.
// Building a row touches no disk: its closures get their paths from the TRunPlace passed in later.
struct TExpectFile {
  std::string Path;
  std::int64_t Matches = 0;  // -1: not checked
  // Compared even when Matches is -1, so a row that leaves the count open still pins the error;
  // the default demands a line without an error.
  int Error = 0;
  // When set, CheckFiles compares bytes and mode but not the date; a row that cares about the date
  // of a rewritten file looks at it in More.
  std::optional<std::string> After;  // none: bytes, mode and date unchanged
};

// One table entry. The builders fill it with designated initializers, which C++ accepts only in
// declaration order, so moving a field here breaks the rows that name it. Fields a row leaves out
// keep the defaults below.
struct TRow {
  std::string Name;
  // Feature name handed to Missing; a non-empty answer skips the row instead of failing it.
  std::string Needs;
  // A fault of the program this row shows, not mended yet: the row is
  // skipped with it as the reason.
  std::string Fault;
  std::vector<TFixtureFile> Files;
  // Required: CheckRow calls it without testing for an empty function, which would throw. It runs
  // on top of BaseAction, so it sets only what differs.
  std::function<void(TScandroftAction&, const TRunPlace&)> Edit;
  TExecutionMode Mode = emExecute;
  // A file left out here needs no output line, but if it existed before the run it must still be
  // untouched unless Removed names it.
  std::vector<TExpectFile> Expect;
  // New files the run made (targets, backups, lists); "{root}" in a text
  // stands for the tree's root, "*" for bytes More checks.
  std::map<std::string, std::string> Created;
  // Paths that must be gone after the run. Listing one also turns off the content comparison of
  // its Expect entry, while its output line is still compared.
  std::vector<std::string> Removed;
  // Relative paths in any order, since they are sorted before comparing. Not used for a preview;
  // empty in another mode means the newest undo record must name no file.
  std::vector<std::string> UndoTargets;
  int Status = 0;
  std::vector<std::string> Arguments;  // below the root; none: the root
  std::vector<std::string> Folders;    // empty folders made before the run
  // Runs after the files and folders are made (archives, a selection).
  std::function<void(TRunPlace&)> Prepare;
  // The files the results file marks as matched, when given.
  std::optional<std::vector<std::string>> Matched;
  std::vector<std::string> Options;
  // Needed where permission bits must bite: root reads a file of mode 0000 regardless.
  bool Unprivileged = false;
  std::function<void(TScandroftPrefs&)> Prefs;
  // Row-specific checks after the common ones.
  std::function<void(const TRunPlace&, const TRunResult&)> More;
};

// Each replacement restarts the search at the front, so the loop ends only if root does not itself
// contain the placeholder. With root "/tmp/t", "{root}/src/t1" becomes "/tmp/t/src/t1".
std::string WithRoot(std::string text, const std::string& root) {
  // 6 is the length of "{root}".
  for (std::size_t at; (at = text.find("{root}")) != std::string::npos;) text.replace(at, 6, root);
  return text;
}

// Starting point for the rows' actions. Backups are off because CheckFiles fails on a new file the
// row does not name; a row that turns them on must list the backup in Created.
TScandroftAction BaseAction() {
  TScandroftAction action;
  action.BackupType = btNone;
  action.CaseSensitive = true;
  return action;
}

// Reads only the newest action of the history, so call it before another run in the same place
// adds one. A missing history gives an empty list, which equals the empty UndoTargets of a row
// that writes nothing.
std::vector<std::string> RelativeUndoTargets(const TRunPlace& place) {
  std::vector<std::string> targets;
  for (const TUndoFileRecord& file : NewestUndoFiles(place.UndoFile()))
    targets.push_back(place.Relative(file.TargetFile));
  std::sort(targets.begin(), targets.end());
  return targets;
}

// Each file is as the row expects, every other one untouched, nothing
// made but what the row names, no temporary file left.
void CheckFiles(const TRow& row, const TRunPlace& place, const TRunResult& run,
                const std::map<std::string, TFileState>& before) {
  const auto after = Snapshot(place.Root());
  std::set<std::string> checked;
  for (const TExpectFile& expect : row.Expect) {
    // Marks the path as handled here, so the loop over the old snapshot below does not demand that
    // it stayed unchanged.
    checked.insert(expect.Path);
    const auto line = run.Files.find(expect.Path);
    if (line == run.Files.end()) {
      // Does not return: the state on disk is compared as well, so one run shows both problems.
      ADD_FAILURE() << expect.Path << " has no output line:\n" << run.Out;
    } else {
      if (expect.Matches >= 0) {
        EXPECT_EQ(line->second.Matches, expect.Matches) << expect.Path;
      }
      EXPECT_EQ(line->second.Error, expect.Error) << expect.Path << ": " << line->second.Message;
    }
    const auto was = before.find(expect.Path);
    const auto now = after.find(expect.Path);
    if (was == before.end()) continue;  // an archive member
    // That the file is gone is tested in the next loop; here there is nothing left to compare.
    if (std::find(row.Removed.begin(), row.Removed.end(), expect.Path) != row.Removed.end()) continue;
    // A fatal failure leaves CheckFiles at once, which protects the dereferences of now below.
    // CheckRow itself goes on with the records and More.
    ASSERT_NE(now, after.end()) << expect.Path << " is gone";
    // Compares the whole state, including the modification time to the nanosecond, so rewriting a
    // file with identical bytes is also caught when it changes the date.
    if (!expect.After) {
      EXPECT_TRUE(now->second == was->second) << expect.Path << " changed";
    } else {
      EXPECT_EQ(now->second.Bytes, *expect.After) << expect.Path;
      EXPECT_EQ(now->second.Mode, was->second.Mode) << expect.Path << ": mode bits lost";
    }
  }
  // Covers the files the row says nothing about, and the removed ones whether or not Expect lists
  // them.
  for (const auto& [path, state] : before) {
    const bool removed = std::find(row.Removed.begin(), row.Removed.end(), path) != row.Removed.end();
    const auto now = after.find(path);
    if (removed) {
      EXPECT_EQ(now, after.end()) << path << " should be gone";
    } else if (!checked.count(path)) {
      EXPECT_TRUE(now != after.end() && now->second == state) << path << " was not to change";
    }
  }
  // Starts as all files that are new since the first snapshot. The loop below takes out those the
  // row names, and what remains is an error. Snapshots hold regular files only, so a new empty
  // folder goes unnoticed.
  std::set<std::string> created;
  for (const auto& [path, state] : after)
    if (!before.count(path)) created.insert(path);
  for (const auto& [path, bytes] : row.Created) {
    const auto now = after.find(path);
    if (now == after.end()) {
      ADD_FAILURE() << path << " was not made";
      continue;
    }
    // A "*" entry requires only that the file exists; its content is left to More, for instance
    // where the order of lines is not fixed.
    if (bytes != "*") {
      EXPECT_EQ(now->second.Bytes, WithRoot(bytes, place.Root())) << path;
    }
    created.erase(path);
  }
  for (const std::string& path : created) ADD_FAILURE() << "unexpected new file " << path;
  // Comparing with an empty vector makes a failure print the leftover paths.
  EXPECT_EQ(TempLeftovers(place.Root()), std::vector<std::string>());

}

// The undo record names exactly the written targets (a preview writes
// none); the results mark the expected files matched.
void CheckRecords(const TRow& row, const TRunPlace& place) {
  // For a preview the file itself must be missing, not merely empty of actions, and the row's
  // UndoTargets is ignored.
  if (row.Mode == emPreview) {
    EXPECT_FALSE(test::PathExists(place.UndoFile())) << "a preview wrote an undo record";
  } else {
    std::vector<std::string> expected = row.UndoTargets;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(RelativeUndoTargets(place), expected);
  }
  if (row.Matched) {
    std::vector<std::string> matched;
    for (const std::string& path : MatchedFiles(place.ResultsFile())) matched.push_back(place.Relative(path));
    std::sort(matched.begin(), matched.end());
    // Only the found paths are sorted, so a row must write its Matched list in sorted order.
    EXPECT_EQ(matched, *row.Matched);
  }
}

// The order matters: Prepare and Edit need the tree's paths, the first snapshot must follow
// Prepare, and the run's files must be examined before More. A skip returns from here, which ends
// the test because nothing follows the call.
void CheckRow(const TRow& row) {
  SCOPED_TRACE(row.Name);
  if (const std::string missing = Missing(row.Needs); !missing.empty()) GTEST_SKIP() << missing;
  if (!row.Fault.empty()) GTEST_SKIP() << "known fault: " << row.Fault;
  test::TTempDir dir;
  TRunPlace place(dir.Path());
  MakeTree(place.Root(), row.Files);
  for (const std::string& folder : row.Folders) std::filesystem::create_directories(place.Path(folder));
  if (row.Prepare) row.Prepare(place);
  // Called for each row, even without an edit, so the program reads preferences written for this
  // place.
  place.SetPrefs(row.Prefs ? row.Prefs : [](TScandroftPrefs&) {});
  TScandroftAction action = BaseAction();
  // Runs after Prepare, and gets the place because target and backup locations are absolute paths
  // below a temporary root.
  row.Edit(action, place);
  std::vector<std::string> arguments;
  for (const std::string& argument : row.Arguments) arguments.push_back(place.Path(argument));
  // Taken after Prepare, so an archive made there counts as an old file that has to survive
  // unchanged rather than as an unexpected new one.
  const auto before = Snapshot(place.Root());

  const TRunResult run = place.Run(action, row.Mode, row.Options, arguments, 60, row.Unprivileged);
  // Not fatal: a wrong exit status is reported with both output streams, and the file comparisons
  // still follow.
  EXPECT_EQ(run.Status, row.Status) << run.Out << run.Err;
  CheckFiles(row, place, run, before);
  CheckRecords(row, place);
  // Must stay last. Some rows start a second run in the same place from here, which replaces the
  // results file and may change the tree and the undo history.
  if (row.More) row.More(place, run);
}


// The offsets in the rows below depend on this text: the lines span 0-3, 4-10 and 11-18, without
// their line breaks. Ignoring case it holds "cat" three times, at 0, 7 and 11.
const std::string kCats = "cat\nConcat\nCAT dog\n";

std::vector<TRow> SearchRows() {
  // Returns a closure that copies words, since the row calls it long after this builder has
  // returned.
  auto cat = [](bool words) {
    return [words](TScandroftAction& a, const TRunPlace&) {
      a.SearchType = stLiteral;
      a.SearchText = u"cat";
      a.CaseSensitive = false;
      a.WholeWords = words;
    };
  };
  const std::vector<TFixtureFile> files = {{"a.txt", kCats}, {"b.txt", "dog\n"}};
  std::vector<TRow> rows;
  rows.push_back({.Name = "01 literal, case off, preview",
                  .Needs = "search",
                  .Files = files,
                  .Edit = cat(false),
                  .Mode = emPreview,
                  .Expect = {{"a.txt", 3}, {"b.txt", 0}},
                  .More = [](const TRunPlace& place, const TRunResult&) {
                    EXPECT_EQ(SectionLines(place.ResultsFile(), place.Path("a.txt")),
                              "0-3:0-3|4-10:7-10|11-18:11-14");
                  }});
  // The "cat" inside "Concat" no longer counts, which leaves 2 of the 3 matches.
  rows.push_back({.Name = "02 whole words",
                  .Needs = "search",
                  .Files = files,
                  .Edit = cat(true),
                  .Mode = emPreview,
                  .Expect = {{"a.txt", 2}, {"b.txt", 0}}});
  rows.push_back({.Name = "03 quick: counts only",
                  .Needs = "search",
                  .Files = files,
                  .Edit = cat(false),
                  .Mode = emQuick,
                  .Expect = {{"a.txt", 3}, {"b.txt", 0}},
                  .More = [](const TRunPlace& place, const TRunResult&) {
                    // A quick run may leave no results file at all; if there is one, it must hold
                    // no sections for the file.
                    if (test::PathExists(place.ResultsFile())) {
                      EXPECT_EQ(SectionLines(place.ResultsFile(), place.Path("a.txt")), "");
                    }
                  }});
  // Inverting turns the lines without "x" into the results. "one" and "two" qualify and "xx" does
  // not, so the count is 2 although the text itself occurs only in the middle line.
  rows.push_back({.Name = "17 inverted line sections",
                  .Needs = "search",
                  .Files = {{"a.txt", "one\nxx\ntwo\n"}},
                  .Edit = [](TScandroftAction& a, const TRunPlace&) {
                    a.SearchType = stLiteral;
                    a.SearchText = u"x";
                    a.SectionType = scLine;
                    a.InvertResults = true;
                  },
                  .Mode = emPreview,
                  .Expect = {{"a.txt", 2}},
                  .More = [](const TRunPlace& place, const TRunResult&) {
                    EXPECT_EQ(SectionLines(place.ResultsFile(), place.Path("a.txt")), "0-3:0-3|7-10:7-10");
                  }});
  // The failing file lies between two good ones, so the count of 1 for c.txt shows that the run
  // went on after error 7. That one error is enough to make the exit status 1.
  rows.push_back({.Name = "19 unreadable middle file",
                  .Needs = "search",
                  .Files = {{"a.txt", "cat"}, {"b.txt", "cat", 0000}, {"c.txt", "cat"}},
                  .Edit = [](TScandroftAction& a, const TRunPlace&) {
                    a.SearchType = stLiteral;
                    a.SearchText = u"cat";
                  },
                  .Mode = emPreview,
                  .Expect = {{"a.txt", 1}, {"b.txt", 0, 7}, {"c.txt", 1}},
                  .Status = 1,
                  .Unprivileged = true});
  // "aab" matches with the group taking the first "a" and \1 the second. In 2.txt the "!" before
  // "b" rules out any match, but 40 letters can be split among the nested repeats in exponentially
  // many ways. Its output line is left unchecked, yet stderr must name the file and the status
  // must be 1.
  rows.push_back({.Name = "21 catastrophic regex",
                  .Needs = "search",
                  .Files = {{"1.txt", "aab"}, {"2.txt", std::string(40, 'a') + "!b"}},
                  .Edit = [](TScandroftAction& a, const TRunPlace&) {
                    a.SearchType = stRegex;
                    a.SearchText = u"(a+)+\\1b";
                  },
                  .Mode = emPreview,
                  .Expect = {{"1.txt", 1}},
                  .Status = 1,
                  .More = [](const TRunPlace& place, const TRunResult& run) {
                    EXPECT_NE(run.Err.find(place.Path("2.txt")), std::string::npos) << run.Err;
                  }});
  // Grows by lines of 100 bytes to 614400 bytes.
  std::string big;
  while (big.size() < 600 * 1024) big += std::string(99, '.') + "\n";
  // Overwrites 10 bytes with 10, so later offsets stay put, and none of the places covers a line
  // break. The middle one starts 4 bytes before 262144, which is 4 times the 65536 given as
  // --mem-limit, so the text spans that multiple.
  for (std::size_t at : {1000, 262140, 500000}) big.replace(at, 10, "needle_xyz");
  auto needle = [](TScandroftAction& a, const TRunPlace&) {
    a.SearchType = stLiteral;
    a.SearchText = u"needle_xyz";
  };
  rows.push_back({.Name = "22 windowed search equals the in-memory one",
                  .Needs = "search",
                  .Files = {{"big.txt", big}},
                  .Edit = needle,
                  .Mode = emPreview,
                  .Expect = {{"big.txt", 3}},
                  .Options = {"--mem-limit", "65536"},
                  .More = [needle](const TRunPlace& place, const TRunResult&) {
                    // Has to be read before the second run, which writes its results to the same
                    // file. The offsets must count from the start of the file, hence the literal
                    // 262140-262150.
                    const std::string windowed = SectionLines(place.ResultsFile(), place.Path("big.txt"));
                    EXPECT_NE(windowed.find(":262140-262150"), std::string::npos) << windowed;
                    TScandroftAction action = BaseAction();
                    needle(action, place);
                    // The same action without --mem-limit; its sections must be identical to those
                    // above.
                    EXPECT_EQ(place.Run(action, emPreview).Status, 0);
                    EXPECT_EQ(SectionLines(place.ResultsFile(), place.Path("big.txt")), windowed);
                  }});
  // No Arguments, because the run then goes over the selection carried by the action file instead
  // of the root. It ends with a run error and not with file lines, so Expect is empty; a.txt must
  // still be untouched.
  rows.push_back({.Name = "23 results-only selection without a match",
                  .Needs = "search",
                  .Files = {{"a.txt", "dog"}},
                  .Edit = [](TScandroftAction& a, const TRunPlace&) {
                    a.SearchType = stLiteral;
                    a.SearchText = u"cat";
                  },
                  .Mode = emPreview,
                  .Status = 1,
                  .Prepare = [](TRunPlace& place) {
                    auto selection = FolderSelection(place.Root());
                    selection->SetSearchResults(true);
                    place.UseActionSelection(selection);
                  },
                  .More = [](const TRunPlace&, const TRunResult& run) {
                    EXPECT_NE(run.Err.find("run error 5"), std::string::npos) << run.Err;
                  }});
  // The explicit length keeps all 64 bytes, including the zero written at offset 3. The searched
  // bytes occupy 37 up to 41.
  std::string bytes(64, '\x01');
  bytes[3] = '\0';
  bytes.replace(37, 4, "\xDE\xAD\xBE\xEF");
  rows.push_back({.Name = "24 hex search in a binary file",
                  .Needs = "search",
                  .Files = {{"b.bin", bytes}},
                  .Edit = [](TScandroftAction& a, const TRunPlace&) {
                    a.SearchType = stHex;
                    a.SearchBytes = "\xDE\xAD\xBE\xEF";
                  },
                  .Mode = emPreview,
                  .Expect = {{"b.bin", 1}},
                  .More = [](const TRunPlace& place, const TRunResult&) {
                    // In a binary file the section is the 16-byte row around the match: 37 rounds
                    // down to 32, and the row ends at 48.
                    EXPECT_EQ(SectionLines(place.ResultsFile(), place.Path("b.bin")), "32-48:37-41");
                  }});
  return rows;
}

// A literal replace of one text by another in the same file.
std::function<void(TScandroftAction&, const TRunPlace&)> Replace(const char16_t* from, const char16_t* to,
                                                                 TBackupType backup = btNone) {
  // Captures the bare pointers, so from and to must outlive the row; the callers pass string
  // literals. The closure assigns all these fields anew, so a row that wants others must call it
  // first and override afterwards.
  return [from, to, backup](TScandroftAction& a, const TRunPlace&) {
    a.ActionType = atReplace;
    a.SearchType = stLiteral;
    a.SearchText = from;
    a.Replacement = to;
    a.TargetType = ttSame;
    a.BackupType = backup;
  };
}

std::vector<TRow> ReplaceRows() {
  std::vector<TRow> rows;
  // With case off all four spellings match, and the replacement follows the case of each: "Cat"
  // gives "Dog", "CAT" gives "DOG", while the mixed "cAt" gets plain "dog".
  auto adaptive = [](TScandroftAction& a, const TRunPlace& place) {
    Replace(u"cat", u"dog", btMultiName)(a, place);
    a.CaseSensitive = false;
    a.CaseAdaptive = true;
  };
  rows.push_back({.Name = "04 case-adaptive replace with a numbered backup",
                  .Needs = "replace",
                  .Files = {{"a.txt", "cat Cat CAT cAt"}},
                  .Edit = adaptive,
                  .Expect = {{"a.txt", 4, 0, "dog Dog DOG dog"}},
                  .Created = {{"Backup 1 of a.txt", "cat Cat CAT cAt"}},
                  .UndoTargets = {"a.txt"},
                  .More = [adaptive](const TRunPlace& place, const TRunResult&) {
                    const auto files = Snapshot(place.Root());
                    // CheckFiles compares only the bytes of created files, so the backup's date
                    // needs its own test.
                    EXPECT_EQ(files.at("Backup 1 of a.txt").MTime.tv_sec, kFixtureTime) << "backup lost the date";
                    const auto undo = NewestUndoFiles(place.UndoFile());
                    ASSERT_EQ(undo.size(), 1u);
                    EXPECT_TRUE(undo[0].BackupNeeded);
                    EXPECT_EQ(undo[0].BackupFile, place.Path("Backup 1 of a.txt"));
                    // A second run numbers its backup on.
                    test::WriteFile(place.Path("a.txt"), "CAT");
                    // Starts from a fresh action but in the same place, where "Backup 1" already
                    // exists. The new backup must take number 2 and leave the first one as it was.
                    TScandroftAction again = BaseAction();
                    adaptive(again, place);
                    EXPECT_EQ(place.Run(again, emExecute).Status, 0);
                    EXPECT_EQ(test::ReadFile(place.Path("a.txt")), "DOG");
                    EXPECT_EQ(test::ReadFile(place.Path("Backup 2 of a.txt")), "CAT");
                    EXPECT_EQ(test::ReadFile(place.Path("Backup 1 of a.txt")), "cat Cat CAT cAt");
                  }});
  // The four matches are still counted, but with no After, no Created and preview mode, the file,
  // the folder and the undo history must show no trace of the run.
  rows.push_back({.Name = "05 replace preview writes nothing",
                  .Needs = "replace",
                  .Files = {{"a.txt", "cat Cat CAT cAt"}},
                  .Edit = adaptive,
                  .Mode = emPreview,
                  .Expect = {{"a.txt", 4}}});
  // Only a.txt may appear in the undo record; b.txt must keep even its date.
  rows.push_back({.Name = "06 unmatched file untouched",
                  .Needs = "replace",
                  .Files = {{"a.txt", "cat\n"}, {"b.txt", "dog\n"}},
                  .Edit = Replace(u"cat", u"dog"),
                  .Expect = {{"a.txt", 1, 0, "dog\n"}, {"b.txt", 0}},
                  .UndoTargets = {"a.txt"}});
  // Paths are rebuilt below D relative to the argument, so "src" drops out: src/x/a.txt goes to
  // D/x/a.txt. The unmatched b.txt is copied too, with its text as it was. Both sources stay
  // unchanged.
  rows.push_back({.Name = "07 copy all into a folder tree",
                  .Needs = "replace-copy",
                  .Files = {{"src/x/a.txt", "cat"}, {"src/y/b.txt", "dog"}},
                  .Edit = [](TScandroftAction& a, const TRunPlace& place) {
                    Replace(u"cat", u"dog")(a, place);
                    a.TargetType = ttCopyAll;
                    a.TargetDest = tdFolderTree;
                    a.TargetLocation = place.Path("D");
                  },
                  .Expect = {{"src/x/a.txt", 1}, {"src/y/b.txt", 0}},
                  .Created = {{"D/x/a.txt", "dog"}, {"D/y/b.txt", "dog"}},
                  .UndoTargets = {"D/x/a.txt", "D/y/b.txt"},
                  .Arguments = {"src"},
                  .More = [](const TRunPlace& place, const TRunResult&) {
                    // The targets did not exist before, so there was nothing to back up.
                    for (const TUndoFileRecord& file : NewestUndoFiles(place.UndoFile()))
                      EXPECT_FALSE(file.BackupNeeded) << file.TargetFile;
                  }});
  auto list = [](bool concurrent) {
    return [concurrent](TScandroftAction& a, const TRunPlace& place) {
      // Called for the common fields only; the search type and texts are replaced by the list
      // below. SearchTexts and Replacements pair up by position.
      Replace(u"", u"")(a, place);
      a.SearchType = stLiteralList;
      a.SearchTexts = {u"a", u"b"};
      a.Replacements = {u"b", u"c"};
      a.Concurrent = concurrent;
    };
  };
  // Each item works on the result of the one before: "ab" becomes "bb" through a to b, then "cc"
  // through b to c. The match count is left open.
  rows.push_back({.Name = "08 list replaced item after item",
                  .Needs = "replace",
                  .Files = {{"a.txt", "ab"}},
                  .Edit = list(false),
                  .Expect = {{"a.txt", -1, 0, "cc"}},
                  .UndoTargets = {"a.txt"}});
  // Both items look at the original text, so the "b" put in for "a" is not replaced again: "ab"
  // becomes "bc" with 2 matches.
  rows.push_back({.Name = "09 list replaced concurrently",
                  .Needs = "replace",
                  .Files = {{"a.txt", "ab"}},
                  .Edit = list(true),
                  .Expect = {{"a.txt", 2, 0, "bc"}},
                  .UndoTargets = {"a.txt"}});
  // The length 10 is needed because the text is full of zero bytes: 2 for the mark and 4
  // characters of 2. The literal is split after \xFE since the following "c" or "d" would
  // otherwise be read as part of the hex escape.
  rows.push_back({.Name = "10 UTF-16 keeps its encoding and mark",
                  .Needs = "replace",
                  .Files = {{"w.txt", std::string("\xFF\xFE" "c\0a\0t\0\n\0", 10)}},
                  .Edit = Replace(u"cat", u"dog"),
                  .Expect = {{"w.txt", 1, 0, std::string("\xFF\xFE" "d\0o\0g\0\n\0", 10)}},
                  .UndoTargets = {"w.txt"}});
  // CheckFiles compares the bytes, which would reveal an added mark, and the 0755 mode. The date
  // is kept only on account of the preference set here, so it is tested separately.
  rows.push_back({.Name = "11 script keeps mode, date and no mark",
                  .Needs = "replace",
                  .Files = {{"s.sh", "#!/bin/sh\necho foo\n", 0755}},
                  .Edit = Replace(u"foo", u"bar"),
                  .Expect = {{"s.sh", 1, 0, "#!/bin/sh\necho bar\n"}},
                  .UndoTargets = {"s.sh"},
                  .Prefs = [](TScandroftPrefs& prefs) { prefs.PreserveFileDate = true; },
                  .More = [](const TRunPlace& place, const TRunResult&) {
                    EXPECT_EQ(Snapshot(place.Root()).at("s.sh").MTime.tv_sec, kFixtureTime);
                  }});
  // The match number runs on from file to file: a.txt uses 1 and 2, so b.txt gets 3. This also
  // ties the row to a.txt being processed first.
  rows.push_back({.Name = "18 path and match placeholders",
                  .Needs = "replace",
                  .Files = {{"a.txt", "x x"}, {"b.txt", "x"}},
                  .Edit = Replace(u"x", u"%FILENAME%-%MATCHN%"),
                  .Expect = {{"a.txt", 2, 0, "a.txt-1 a.txt-2"}, {"b.txt", 1, 0, "b.txt-3"}},
                  .UndoTargets = {"a.txt", "b.txt"}});
  // "blocker" is a file, so no folder can be made below it. The match is counted, but without a
  // backup the replacement must not be written: a.txt has no After and UndoTargets is empty.
  rows.push_back({.Name = "20 backup folder under a file",
                  .Needs = "replace",
                  .Files = {{"a.txt", "cat"}, {"blocker", "not a folder"}},
                  .Edit = [](TScandroftAction& a, const TRunPlace& place) {
                    Replace(u"cat", u"dog", btSingleBak)(a, place);
                    a.BackupDest = bdSingleFolder;
                    a.BackupLocation = place.Path("blocker/sub");
                  },
                  .Expect = {{"a.txt", 1, 12}},
                  .Status = 1});
  // Like the row before, but it is the copy's own folder that cannot be made, which gives error 8
  // instead of 12.
  rows.push_back({.Name = "20b target folder under a file",
                  .Needs = "replace-copy",
                  .Files = {{"a.txt", "cat"}, {"blocker", "not a folder"}},
                  .Edit = [](TScandroftAction& a, const TRunPlace& place) {
                    Replace(u"cat", u"dog")(a, place);
                    a.TargetType = ttCopyModified;
                    a.TargetLocation = place.Path("blocker/sub");
                  },
                  .Expect = {{"a.txt", -1, 8}},
                  .Status = 1});
  // A member is addressed as archive::member. Such paths are not in the snapshot, so only their
  // output lines are compared. The good member is written below a folder named after the archive,
  // and the refused one makes the status 1 without stopping it.
  rows.push_back({.Name = "25 archive member leading out of the target folder",
                  .Needs = "replace-copy",
                  .Edit = [](TScandroftAction& a, const TRunPlace& place) {
                    Replace(u"cat", u"dog")(a, place);
                    a.TargetType = ttCopyModified;
                    a.TargetDest = tdFolderTree;
                    a.TargetLocation = place.Path("D");
                  },
                  // The member is refused by name, never extracted.
                  .Expect = {{"src/a.zip::ok.txt", 1}, {"src/a.zip::../x.txt", -1, 14}},
                  .Created = {{"D/a.zip/ok.txt", "dog"}},
                  .UndoTargets = {"D/a.zip/ok.txt"},
                  .Status = 1,
                  .Arguments = {"src"},
                  .Prepare = [](TRunPlace& place) {
                    std::filesystem::create_directories(place.Path("src"));
                    const test::TRun zip = test::RunProgram(
                        "python3 -c \"import zipfile, sys; z = zipfile.ZipFile(sys.argv[1], 'w'); "
                        "z.writestr('../x.txt', 'cat'); z.writestr('ok.txt', 'cat'); z.close()\" '" +
                        place.Path("src/a.zip") + "' 2>&1");
                    // A fatal failure here leaves only this closure; the run still follows, and
                    // its checks will fail as well.
                    ASSERT_EQ(zip.Status, 0) << zip.Out;
                  },
                  .More = [](const TRunPlace& place, const TRunResult& run) {
                    EXPECT_NE(run.Files.at("src/a.zip::../x.txt").Message.find("outside its folder"),
                              std::string::npos);
                    // This place is above the root, where the snapshots do not look, so CheckFiles
                    // could not notice a file there.
                    EXPECT_FALSE(test::PathExists(place.Root() + "/../x.txt"));
                    // Where "../x.txt" would land if it were joined to the member's folder
                    // D/a.zip.
                    EXPECT_FALSE(test::PathExists(place.Path("D/x.txt")));
                  }});
  return rows;
}

// Collects regex matches through a replacement into targetType.
std::function<void(TScandroftAction&, const TRunPlace&)> Collect(const char16_t* regex, const char16_t* text,
                                                                 TTargetType target) {
  // Captures pointers to the callers' literals. The location is set for each target type, though
  // the row that collects over the same file expects nothing to be made there.
  return [regex, text, target](TScandroftAction& a, const TRunPlace& place) {
    a.ActionType = atCollect;
    a.SearchType = stRegex;
    a.SearchText = regex;
    a.Replacement = text;
    a.TargetType = target;
    a.TargetLocation = place.Path("out/out.txt");
    a.TargetDelimiter = "\r\n";
  };
}

std::vector<TRow> CollectRows() {
  std::vector<TRow> rows;
  const std::vector<TFixtureFile> digits = {{"src/f1", "x1y22"}, {"src/f2", "3"}};
  // \0 stands for the whole match, so "x1y22" and "3" give <1>, <22> and <3>. The line feed style
  // turns the "\r\n" delimiter into "\n", which goes between the texts, also across files, but not
  // after the last.
  rows.push_back({.Name = "12 collect into one file, delimiter in the target style",
                  .Needs = "collect-single",
                  .Files = digits,
                  .Edit = [](TScandroftAction& a, const TRunPlace& place) {
                    Collect(u"\\d+", u"<\\0>", ttSingle)(a, place);
                    a.TargetLineBreakStyle = lbLF;
                  },
                  .Expect = {{"src/f1", 2}, {"src/f2", 1}},
                  .Created = {{"out/out.txt", "<1>\n<22>\n<3>"}},
                  .UndoTargets = {"out/out.txt"},
                  .Arguments = {"src"},
                  .Folders = {"out"}});
  // The "out" folder exists, so the missing file is due to the lack of matches and not to a
  // missing folder. Nothing was written, so the undo record must name nothing either.
  rows.push_back({.Name = "12b nothing collected, no file",
                  .Needs = "collect-single",
                  .Files = {{"src/f1", "xy"}},
                  .Edit = Collect(u"\\d+", u"<\\0>", ttSingle),
                  .Expect = {{"src/f1", 0}},
                  .Arguments = {"src"},
                  .Folders = {"out"}});
  const std::vector<TFixtureFile> letters = {{"src/f1", "a b a"}, {"src/f2", "b a"}};
  // Over both files "a" occurs 3 times and "b" 2 times. A minimum of 2 keeps both, the larger
  // total first, and 3 keeps only "a". The per-file counts of 3 and 2 do not depend on the
  // minimum.
  for (int minimum : {2, 3}) {
    rows.push_back({.Name = "13 grouped unique texts, minimum " + std::to_string(minimum),
                    .Needs = "collect-single",
                    .Files = letters,
                    .Edit = [minimum](TScandroftAction& a, const TRunPlace& place) {
                      Collect(u"\\w", u"\\0", ttSingle)(a, place);
                      a.GroupMatches = true;
                      a.GroupFiles = true;
                      a.CollectSort = rsmTotalDec;
                      a.CollectMinimum = minimum;
                    },
                    .Expect = {{"src/f1", 3}, {"src/f2", 2}},
                    .Created = {{"out/out.txt", minimum == 2 ? "a\r\nb" : "a"}},
                    .UndoTargets = {"out/out.txt"},
                    .Arguments = {"src"},
                    .Folders = {"out"}});
  }
  // The collected text becomes the entire file, so "keep" and "drop" disappear from it and survive
  // only in the .bak copy.
  rows.push_back({.Name = "14 collect over the same file",
                  .Needs = "collect",
                  .Files = {{"a.txt", "keep X drop"}},
                  .Edit = [](TScandroftAction& a, const TRunPlace& place) {
                    Collect(u"X", u"\\0", ttSame)(a, place);
                    a.BackupType = btSingleBak;
                  },
                  .Expect = {{"a.txt", 1, 0, "X"}},
                  .Created = {{"a.txt.bak", "keep X drop"}},
                  .UndoTargets = {"a.txt"}});
  return rows;
}

// The location is set for all target types; the rows for ttNone and ttDelete expect nothing to be
// made there. Match counts of files that are found are left open in the rows, with -1.
std::function<void(TScandroftAction&, const TRunPlace&)> Find(TTargetType target, const char* location = "D") {
  return [target, location](TScandroftAction& a, const TRunPlace& place) {
    a.ActionType = atFind;
    a.SearchType = stLiteral;
    a.SearchText = u"TODO";
    a.TargetType = target;
    a.TargetLocation = place.Path(location);
  };
}

std::vector<TRow> FindRows() {
  std::vector<TRow> rows;
  const std::vector<TFixtureFile> todo = {{"src/t1", "TODO"}, {"src/t2", "none"}};
  // Without a target nothing on disk tells what was found, so Matched reads it from the results
  // file.
  rows.push_back({.Name = "15a find, no target",
                  .Needs = "find",
                  .Files = todo,
                  .Edit = Find(ttNone),
                  .Expect = {{"src/t1", -1}, {"src/t2", 0}},
                  .Arguments = {"src"},
                  .Matched = std::vector<std::string>{"src/t1"}});
  // The list holds full paths, hence "{root}", and no delimiter follows the last entry.
  rows.push_back({.Name = "15b find into a list",
                  .Needs = "find-list",
                  .Files = todo,
                  .Edit = Find(ttSingle, "out/list.txt"),
                  .Expect = {{"src/t1", -1}, {"src/t2", 0}},
                  .Created = {{"out/list.txt", "{root}/src/t1"}},
                  .UndoTargets = {"out/list.txt"},
                  .Arguments = {"src"},
                  .Folders = {"out"}});
  // A copy leaves the source alone: src/t1 is not in Removed, so it must keep its bytes, mode and
  // date.
  rows.push_back({.Name = "15c find and copy",
                  .Needs = "find-copy",
                  .Files = todo,
                  .Edit = Find(ttCopyModified),
                  .Expect = {{"src/t1", -1}, {"src/t2", 0}},
                  .Created = {{"D/t1", "TODO"}},
                  .UndoTargets = {"D/t1"},
                  .Arguments = {"src"},
                  .Folders = {"D"}});
  // The undo record names the new place as its target, and SourceFile must hold the old path,
  // without which the file could not be moved back.
  rows.push_back({.Name = "15d find and move: undo knows the source",
                  .Needs = "find-move",
                  .Files = todo,
                  .Edit = Find(ttMove),
                  .Expect = {{"src/t1", -1}, {"src/t2", 0}},
                  .Created = {{"D/t1", "TODO"}},
                  .Removed = {"src/t1"},
                  .UndoTargets = {"D/t1"},
                  .Arguments = {"src"},
                  .Folders = {"D"},
                  .More = [](const TRunPlace& place, const TRunResult&) {
                    const auto undo = NewestUndoFiles(place.UndoFile());
                    ASSERT_EQ(undo.size(), 1u);
                    EXPECT_EQ(undo[0].SourceFile, place.Path("src/t1"));
                  }});
  // The deleted file must turn up in the private data home, not below the root, so Created stays
  // empty. UndoTargets is empty too: no target file is recorded for this delete.
  rows.push_back({.Name = "15e find and delete to the trash",
                  .Needs = "find-delete",
                  .Files = todo,
                  .Edit = Find(ttDelete),
                  .Expect = {{"src/t1", -1}, {"src/t2", 0}},
                  .Removed = {"src/t1"},
                  .Arguments = {"src"},
                  .More = [](const TRunPlace& place, const TRunResult&) {
                    // The desktop trash layout: the file itself under files, and a description of
                    // the same name plus .trashinfo under info.
                    EXPECT_EQ(test::ReadFile(place.DataHome() + "/Trash/files/t1"), "TODO");
                    EXPECT_TRUE(test::PathExists(place.DataHome() + "/Trash/info/t1.trashinfo"));
                  }});
  const std::vector<TFixtureFile> ab = {{"src/fA", "A"}, {"src/fB", "B"}, {"src/fAB", "A B"}, {"src/f0", "none"}};
  // With the texts A and B, the default lists files holding either one, and find all those holding
  // both. Inverting gives the complement: f0 alone, or f0, fA and fB. Listed must be in sorted
  // order because only the lines read back are sorted.
  struct TVariant {
    const char* Name;
    bool FindAll, Invert;
    std::vector<const char*> Listed;
  } variants[] = {{"default", false, false, {"fA", "fAB", "fB"}},
                  {"find all", true, false, {"fAB"}},
                  {"invert", false, true, {"f0"}},
                  {"invert find all", true, true, {"f0", "fA", "fB"}}};
  for (const TVariant& v : variants) {
    // No Expect here, so output lines are not compared; the sources must merely stay unchanged.
    // The list's text is left to More, which makes the order of its lines irrelevant.
    TRow row{.Name = std::string("16 find list, ") + v.Name,
             .Needs = "find-list",
             .Files = ab,
             .Edit = [v](TScandroftAction& a, const TRunPlace& place) {
               Find(ttSingle, "out/list.txt")(a, place);
               a.SearchType = stLiteralList;
               a.SearchTexts = {u"A", u"B"};
               a.FindAll = v.FindAll;
               a.InvertResults = v.Invert;
             },
             .Created = {{"out/list.txt", "*"}},
             .UndoTargets = {"out/list.txt"},
             .Arguments = {"src"},
             .Folders = {"out"}};
    std::vector<std::string> listed;
    for (const char* name : v.Listed) listed.push_back(std::string("src/") + name);
    // Copies listed, since the closure outlives this turn of the loop.
    row.More = [listed](const TRunPlace& place, const TRunResult&) {
      std::vector<std::string> got;
      const std::string text = test::ReadFile(place.Path("out/list.txt"));
      // Splits at the default "\r\n" delimiter. The last entry has none after it, so its end is
      // the end of the text, and start then moves past the size and ends the loop.
      for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        got.push_back(place.Relative(text.substr(start, end - start)));
        start = end + 2;
      }
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, listed);
    };
    rows.push_back(std::move(row));
  }
  return rows;
}

// Every file's line holds its whole error message: a message that holds a
// line break (a system error text under the engine's own) is printed on
// one line.
TEST(OutputLines, ErrorMessageStaysOnItsLine) {
  // The backup folder cannot be made because "blocker" is a file, which provokes error 12.
  // SplitLines counts output lines that were only the rest of a message, so 0 shows that the
  // message was not broken up.
  InitModel();
  if (const std::string missing = Missing("replace"); !missing.empty()) GTEST_SKIP() << missing;
  test::TTempDir dir;
  TRunPlace place(dir.Path());
  MakeTree(place.Root(), {{"a.txt", "cat"}, {"blocker", "not a folder"}});
  TScandroftAction action = BaseAction();
  Replace(u"cat", u"dog", btSingleBak)(action, place);
  action.BackupDest = bdSingleFolder;
  action.BackupLocation = place.Path("blocker/sub");
  const TRunResult run = place.Run(action, emExecute);
  EXPECT_EQ(run.Files.at("a.txt").Error, 12);
  EXPECT_EQ(run.SplitLines, 0) << run.Out;
}

// Built on first use and then shared. The number of tests, their names and the rows they run all
// come from this one vector, so an index means the same row in each.
const std::vector<TRow>& AllRows() {
  static const std::vector<TRow> rows = [] {
    std::vector<TRow> all;
    // The temporary vector returned by part() lives until the inner loop ends, so its rows can be
    // moved out rather than copied.
    for (auto part : {SearchRows, ReplaceRows, CollectRows, FindRows})
      for (TRow& row : part()) all.push_back(std::move(row));
    return all;
  }();
  return rows;
}

// The parameter is an index into AllRows, not the row itself.
class FixtureRows : public testing::TestWithParam<std::size_t> {};

// InitModel comes first because CheckRow creates actions and reads undo records.
TEST_P(FixtureRows, OnDisk) {
  InitModel();
  CheckRow(AllRows()[GetParam()]);
}

// Test names may hold only letters, digits and underscores, so "02 whole words" becomes
// "02_whole_words". Names must also stay unique after this, so two rows may not differ in
// punctuation alone. The cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Table, FixtureRows, testing::Range<std::size_t>(0, AllRows().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           std::string name;
                           for (char c : AllRows()[info.param].Name)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace scandroft::e2e
