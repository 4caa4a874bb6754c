// Runs of search, find and stats actions over small folders: what the
// results hold per file, in each mode.
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/run/batch_runner.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"
#include "platform/files.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/file_io.h"
#include "ui/prefs/data_format_prefs.h"
#include "ui/prefs/prefs.h"

namespace scandroft::test {
namespace {

// Adds nothing to the base fixture but the name of the suite. Two of the base's helpers sum up a
// run: Counts maps each file's path below Dir to its number of matches, and Matched joins the
// names of the files found with commas.
class SearchRun : public TRunTest {};

// CountA and SectionsA are what a.txt must give; b.txt holds no match in any of the cases.
struct TSearchCase {
  const char* Name;
  bool WholeWords;
  TExecutionMode Mode;
  int CountA;
  int SectionsA;  // -1: not checked
};

TEST_F(SearchRun, LiteralMatchesPerFileAndModeTable) {
  const TSearchCase cases[] = {
      {"plain", false, emPreview, 3, 3},
      {"whole words", true, emPreview, 2, 2},
      {"quick keeps counts only", false, emQuick, 3, 0},
      {"execute as preview", false, emExecute, 3, 3},
  };
  // Without case all three lines match once, so matches and sections are both 3. Whole words drop
  // "Concat", which leaves 2. A quick run still counts 3 but records no section.
  Put("a.txt", "cat\nConcat\nCAT dog\n");
  Put("b.txt", "dog\n");
  for (const TSearchCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetLiteral(Action, atSearch, "cat");
    Action.WholeWords = c.WholeWords;
    TRunOutcome out = Run(c.Mode);
    ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
    EXPECT_EQ(Counts(out), (std::map<std::string, int>{{"a.txt", c.CountA}, {"b.txt", 0}}));
    EXPECT_EQ(Matched(out), "a.txt");
    TResultsFile* a = Record(out, Dir / "a.txt");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->SectionCount(), c.SectionsA);
    // A search writes nothing, so even an execute run has nothing to undo.
    EXPECT_FALSE(out.UndoRecord);
  }
}

// Without a progress bar the walk looks up no listed file: each searched
// file's size and date come from its opening, and the folders' included
// sizes come out as a run that listed them finds.
TEST_F(SearchRun, AWalkWithoutProgressLooksUpNoFileAndLearnsSizesOnOpening) {
  Put("a.txt", "cat cat\n");
  Put("sub/b.txt", "a longer line without it\n");
  Put("sub/deeper/c.txt", "cat\n");
  TReadDirectoryOptions typesOnly;
  typesOnly.TypesOnly = true;
  // Where the file system does not give the type with the name, the walk has to look an entry up
  // to tell a file from a folder. The count of 0 expected below could not hold there, so the test
  // is skipped.
  for (const TFileInfo& e : ReadDirectory(Dir.Path(), typesOnly).Entries)
    if (!e.TypeOnly) GTEST_SKIP() << "this file system gives no entry types";
  for (const bool progress : {false, true}) {
    SCOPED_TRACE(progress ? "with progress" : "without progress");
    SetLiteral(Action, atSearch, "cat");
    // The callback does nothing. Setting it is what asks for progress, and a position in bytes
    // needs the sizes of the files before they are opened.
    Core.OnProgressPosition = progress ? std::function<void(std::int64_t)>([](std::int64_t) {}) : nullptr;
    // The counter runs on across runs, so the difference is taken around this one.
    const std::uint64_t before = ListedEntriesExamined();
    TRunOutcome out = Run(emQuick);
    const std::uint64_t examined = ListedEntriesExamined() - before;
    ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
    EXPECT_EQ(Counts(out), (std::map<std::string, int>{{"a.txt", 2}, {"sub/b.txt", 0}, {"sub/deeper/c.txt", 1}}));
    if (progress) EXPECT_GE(examined, 3u);
    else EXPECT_EQ(examined, 0u);
    auto* root = dynamic_cast<TFSFolder*>(out.FileSelection->FindItem(Dir.Path(), true, false, false));
    ASSERT_TRUE(root);
    // The three files hold 8, 25 and 4 bytes: 37 for the root and 29 for sub, which includes the
    // folder below it. Both rounds must reach the same sums, whether the sizes came from the
    // listing or from opening the files.
    EXPECT_EQ(root->IncludedSize(), 8 + 25 + 4);
    EXPECT_EQ(root->FindFolder("sub")->IncludedSize(), 25 + 4);
    auto* a = dynamic_cast<TFSFile*>(out.FileSelection->FindItem(Dir / "a.txt", true, false, false));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->FileSize(), 8);
    EXPECT_EQ(a->FileDate(), FileAge(Dir / "a.txt"));
  }
}

TEST_F(SearchRun, LineSectionsAreNumberedAndHoldTheirLine) {
  Put("a.txt", "cat\r\nConcat\nno\nCAT dog cat\n");
  SetLiteral(Action, atSearch, "cat");
  TRunOutcome out = Run(emPreview);
  TResultsFile* a = Record(out, Dir / "a.txt");
  ASSERT_TRUE(a);
  ASSERT_EQ(a->SectionCount(), 3);
  const int lines[] = {1, 2, 4};
  const char* texts[] = {"cat", "Concat", "CAT dog cat"};
  for (int i = 0; i < 3; ++i) {
    TResultsSection* s = a->Sections(i);
    EXPECT_EQ(s->Number(), lines[i]);
    WideString text;
    s->Data()->GetAllText(text);
    // The section's text leaves out the line break, also the two-character one after the first
    // line.
    EXPECT_EQ(WideToUtf8(text), texts[i]);
  }
  ASSERT_EQ(a->Sections(2)->MatchCount(), 2);
  EXPECT_EQ(a->Sections(2)->Matches(1)->SectionStart(), 8);
  // The lines before take 5, 7 and 3 bytes with their breaks, so the fourth begins at 15, and its
  // second match, 8 characters in, is at 23 in the file.
  EXPECT_EQ(a->Sections(2)->Matches(1)->FileStart(), 8 + 5 + 7 + 3);
  EXPECT_EQ(WideToUtf8(a->Sections(2)->Matches(0)->Text()), "CAT");
}

TEST_F(SearchRun, HexSearchRowsOfSixteenBytes) {
  std::string bytes(64, '\x01');
  // The four bytes lie at 37 to 40, inside the third row of sixteen, so the one section runs from
  // 32 up to but not including 48.
  bytes.replace(37, 4, "\xDE\xAD\xBE\xEF");
  Put("b.bin", bytes);
  Action.ActionType = atSearch;
  Action.SearchType = stHex;
  Action.SearchBytes = "\xDE\xAD\xBE\xEF";
  TRunOutcome out = Run(emPreview);
  TResultsFile* f = Record(out, Dir / "b.bin");
  ASSERT_TRUE(f);
  ASSERT_EQ(f->SectionCount(), 1);
  EXPECT_EQ(f->Sections(0)->FileStart(), 32);
  EXPECT_EQ(f->Sections(0)->FileStop(), 48);
  EXPECT_TRUE(f->Binary());
}

// FindAll asks for all items somewhere in the file, SectionFindAll for all items within one
// section. Matched is the expected list of files in name order, joined with commas.
struct TFindCase {
  const char* Name;
  std::vector<std::string> Items;
  TSectionType Sections;
  bool SectionFindAll, FindAll, Invert;
  const char* Matched;
};

// Which files a find lists, by its items, sections, find-all and invert:
// inverting lists exactly the files the same find without it leaves out.
TEST_F(SearchRun, FindModesTable) {
  Put("fA", "xx A xx");
  Put("fB", "B");
  Put("fAB", "B and A");
  // Here A and B stand on different lines, while fAB has them on one. This file therefore passes a
  // find-all over the file but fails when one line must hold every item.
  Put("fA2", "A\nB\n");
  Put("f0", "none");
  const std::vector<std::string> one = {"A"}, two = {"A", "B"};
  const TFindCase cases[] = {
      {"one item", one, scWholeFile, false, false, false, "fA,fA2,fAB"},
      {"one item, invert", one, scWholeFile, false, false, true, "f0,fB"},
      {"one item, find-all", one, scWholeFile, false, true, false, "fA,fA2,fAB"},
      {"one item, invert find-all", one, scWholeFile, false, true, true, "f0,fB"},
      {"any", two, scWholeFile, false, false, false, "fA,fA2,fAB,fB"},
      {"find-all", two, scWholeFile, false, true, false, "fA2,fAB"},
      {"invert", two, scWholeFile, false, false, true, "f0"},
      {"invert find-all", two, scWholeFile, false, true, true, "f0,fA,fB"},
      {"lines, any", two, scLine, false, false, false, "fA,fA2,fAB,fB"},
      {"lines, invert", two, scLine, false, false, true, "f0"},
      {"lines, invert find-all", two, scLine, false, true, true, "f0,fA,fB"},
      {"lines holding every item", two, scLine, true, false, false, "fAB"},
      {"lines holding every item, invert", two, scLine, true, false, true, "f0,fA,fA2,fB"},
  };
  // How the items are applied and whether details are kept must not change which files are listed,
  // so each of the 13 cases runs in four ways against the same expected list.
  for (bool concurrent : {true, false})
    for (const TFindCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (concurrent ? " concurrent" : " one by one"));
      SetList(Action, atFind, c.Items);
      Action.CaseSensitive = true;
      Action.Concurrent = concurrent;
      Action.SectionType = c.Sections;
      Action.SectionFindAll = c.SectionFindAll;
      Action.FindAll = c.FindAll;
      Action.InvertResults = c.Invert;
      for (TExecutionMode mode : {emPreview, emQuick}) {
        TRunOutcome out = Run(mode);
        EXPECT_EQ(Matched(out), c.Matched) << "mode " << int(mode);
      }
    }
}

TEST_F(SearchRun, InvertedLineSectionsRecordTheLinesWithoutMatches) {
  // The lines span 0 to 3, 4 to 6 and 7 to 10 without their breaks. The middle one holds the match
  // and drops out.
  Put("a.txt", "one\nxx\ntwo\n");
  SetLiteral(Action, atSearch, "x");
  Action.SectionType = scLine;
  Action.InvertResults = true;
  TRunOutcome out = Run(emPreview);
  TResultsFile* a = Record(out, Dir / "a.txt");
  ASSERT_TRUE(a);
  ASSERT_EQ(a->SectionCount(), 2);
  EXPECT_EQ(a->Sections(0)->FileStart(), 0);
  EXPECT_EQ(a->Sections(0)->FileStop(), 3);
  EXPECT_EQ(a->Sections(1)->FileStart(), 7);
  // An inverted section has no real match to show, so it carries a single one that ends where the
  // line ends, at 10.
  ASSERT_EQ(a->Sections(1)->MatchCount(), 1);
  EXPECT_EQ(a->Sections(1)->Matches(0)->FileStop(), 10);
}

TEST_F(SearchRun, SectionsFromTheSectioningPartAndSplits) {
  Put("a.txt", "<p>cat</p><p>dog</p><p>cat cat</p>");
  struct {
    TSectionType Type;
    const char* Search;
    int Sections, Matches;
  } cases[] = {{scSection, "<p>.*?</p>", 2, 3}, {scSplit, "</?p>", 2, 3}};
  // The same text is cut in two ways. With scSection the pattern matches the sections themselves,
  // with scSplit it matches what separates them. Either way the part with "dog" has no match and
  // is not recorded, which leaves 2 sections with 1 and 2 matches.
  for (const auto& c : cases) {
    SetLiteral(Action, atSearch, "cat");
    Action.SectionType = c.Type;
    Action.SectionSearchType = stRegex;
    Action.SectionSearchText = Utf8ToWide(c.Search);
    TRunOutcome out = Run(emPreview);
    TResultsFile* a = Record(out, Dir / "a.txt");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->SectionCount(), c.Sections);
    EXPECT_EQ(a->MatchCount(), c.Matches);
  }
}

TEST_F(SearchRun, AFileGoneBeforeItIsOpenedIsAnErrorAndTheRunGoesOn) {
  Put("1.txt", "cat");
  const std::string gone = Put("2.txt", "cat");
  Put("3.txt", "cat");
  Core.OnProgressSearch = [&](const std::string& name, std::int64_t) {
    // The hook is called once the file has been listed but before it is opened, so removing it
    // here leaves the run with a name that no longer leads anywhere.
    if (name == gone) ::unlink(gone.c_str());
  };
  SetLiteral(Action, atSearch, "cat");
  TRunOutcome out = Run(emPreview);
  // The error belongs to the file's own record. The run as a whole stays without one and still
  // searches 3.txt.
  EXPECT_EQ(out.Results->ErrorType(), etNone);
  EXPECT_EQ(Record(out, gone)->ErrorType(), etFileOpen);
  EXPECT_EQ(Matched(out), "1.txt,3.txt");
}

TEST_F(SearchRun, ARegexTooComplexEndsTheRunNamingTheFile) {
  Put("1.txt", "aa");
  // The nested repeats can split the 90 letters in an exponential number of ways, and the "!"
  // makes all of them fail, so the engine gives up at its limit. The plain "aa" before it matches
  // at once.
  const std::string hard = Put("2.txt", std::string(90, 'a') + "!");
  SetRegex(Action, atSearch, "^(a+)+$");
  TRunOutcome out = Run(emPreview);
  EXPECT_EQ(out.Results->ErrorType(), etRegexTooComplexSearch);
  // Unlike a file that cannot be opened, this error is set on the results as a whole, and its
  // message is just the path. What was found before it is kept.
  EXPECT_EQ(out.Results->ErrorMessage(), hard);
  EXPECT_EQ(Record(out, Dir / "1.txt")->MatchCount(), 1);
}

// Files of one size in a row: nothing the search learnt of one file may
// steer it in the next (a match went missing, or the run never ended).
TEST_F(SearchRun, FilesOfOneSizeInARowAreEachSearchedAfresh) {
  // Each pair puts what the pattern looks for in different places. For the number pattern, A has
  // "2." with no digit after it and so no match, while B opens with "1.5". A start or a failure
  // remembered from A would give B a wrong count.
  const struct {
    const char* Regex;
    bool CaseSensitive;
    const char* A;
    const char* B;
    int CountA, CountB;
  } cases[] = {
      {"b.*", true, "xyzabcdef", "abcdefxyz", 1, 1},
      {"a\\d", false, "ab", "cd", 0, 0},
      {"1\\d", false, "ab", "cd", 0, 0},
      {"[0-9]+\\.[0-9]+", true, "v. 1 2.x", "1.5 and .", 0, 1},
      {"\\w+\\(", true, "f (g) h(", "f(g) h ( ", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Regex);
    Put("a.txt", c.A);
    Put("b.txt", c.B);
    SetRegex(Action, atSearch, c.Regex);
    Action.CaseSensitive = c.CaseSensitive;
    TRunOutcome out = Run(emPreview);
    ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
    EXPECT_EQ(Counts(out), (std::map<std::string, int>{{"a.txt", c.CountA}, {"b.txt", c.CountB}}));
  }
}

TEST_F(SearchRun, AResultsOnlySelectionWithoutAMatchWarns) {
  Put("a.txt", "dog");
  SetLiteral(Action, atSearch, "cat");
  // The selection is built by hand because it needs the results-only flag, which is set before
  // Core is given the selection.
  TScandroftFileSelection selection;
  MarkFolderRecursive(selection, Dir.Path());
  selection.SetSearchResults(true);
  Core.SetFileSelection(selection);
  Core.SetAction(Action);
  Core.Prepare();
  TRunOutcome out = RunBatch(Core, emPreview);
  EXPECT_EQ(out.Results->ErrorType(), etWarnNoResults);
}

TEST_F(SearchRun, BinaryFilesAreSkippedUnlessSearchedAndStillCountAsDone) {
  Put("b.bin", std::string("cat\0\0\0cat", 9));
  Put("t.txt", "cat");
  SetLiteral(Action, atSearch, "cat");
  std::int64_t total = -1;
  // The callback gets the position reached so far, not a step, so the last value it stores is the
  // total.
  Core.OnProgressPosition = [&](std::int64_t t) { total = t; };
  TRunOutcome out = Run(emPreview);
  // The binary file's 9 bytes count although it was skipped, and with the 3 of t.txt they make 12.
  // Otherwise the progress would stop short of the end.
  EXPECT_EQ(total, 12);
  TResultsFile* b = Record(out, Dir / "b.bin");
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->SkippedBinary());
  EXPECT_EQ(b->MatchCount(), 0);
  EXPECT_EQ(Matched(out), "t.txt");
}

TEST_F(SearchRun, EmptyMainPartMatchesEveryFile) {
  Put("a.txt", "x");
  Put("b.txt", "");
  Action.ActionType = atFind;
  Action.SearchType = stLiteral;
  Action.SearchText.clear();
  TRunOutcome out = Run(emPreview);
  // An empty search text means there is nothing to search for, so files are listed without regard
  // to their content. That includes b.txt, which is empty.
  EXPECT_FALSE(Core.HasSearch);
  EXPECT_EQ(Matched(out), "a.txt,b.txt");
}

// A file goes through the window when it is above the in-memory limit, or
// above the size read whole; either way its matches are those of the file
// read whole.
TEST_F(SearchRun, WindowedFilesGiveTheSameMatchesAsFilesInMemory) {
  std::string text(1300 * 1024, 'x');
  // The ten digits are laid across the 256 KiB mark at 262144 and, in the next line, across the 1
  // MiB mark at 1048576, so a window ending at such a mark would cut the match in two.
  text.replace(262140, 10, "0123456789");
  text.replace(1048570, 10, "0123456789");
  // The letters stand at 7, 1007 and so on up to 1299007 and do not touch the digits, which makes
  // 1300 matches and 2 more for the digits.
  for (int i = 0; i < 1300; ++i) text[std::size_t(i) * 1000 + 7] = 'Q';
  Put("big.txt", text);
  SetRegex(Action, atSearch, "0123456789|Q");
  Action.CaseSensitive = true;
  Core.WholeReadLimit = -1;
  TRunOutcome whole = Run(emPreview);
  TResultsFile* a = Record(whole, Dir / "big.txt");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->MatchCount(), 1302);
  struct TWay {
    const char* Name;
    std::int64_t InMemoryLimit, WholeReadLimit;
  };
  // A limit of -1 switches that limit off, so each of the ways is windowed for one reason alone.
  // The third takes the default from a fresh core because the test has already changed the one in
  // Core.
  for (const TWay& way : {TWay{"above the in-memory limit", 1 << 16, -1},
                          TWay{"above the whole read", -1, 1 << 16},
                          TWay{"above the default whole read", -1, TScandroftCore().WholeReadLimit}}) {
    SCOPED_TRACE(way.Name);
    Core.InMemoryLimitOverride = way.InMemoryLimit;
    Core.WholeReadLimit = way.WholeReadLimit;
    TRunOutcome windowed = Run(emPreview);
    TResultsFile* b = Record(windowed, Dir / "big.txt");
    ASSERT_TRUE(b);
    // The counts are asserted before the loop, which uses the section numbers of one result to
    // reach into the other.
    ASSERT_EQ(b->MatchCount(), a->MatchCount());
    ASSERT_EQ(b->SectionCount(), a->SectionCount());
    for (int i = 0; i < a->SectionCount(); ++i)
      for (int j = 0; j < a->Sections(i)->MatchCount(); ++j)
        EXPECT_EQ(a->Sections(i)->Matches(j)->FileStart(), b->Sections(i)->Matches(j)->FileStart());
  }
}

// A file larger than what format detection reads is judged by its start
// alone, whether it is read whole or through a window: binary ones are
// skipped (also unread), the others searched to their end.
TEST_F(SearchRun, LargerFilesAreJudgedByTheirStartReadWholeOrNot) {
  const std::size_t size = 100 * 1024;
  // Fills up to exactly 102400 bytes and ends in "cat". A head with "cat" in it therefore gives 2
  // matches if the file is searched to its end, and 1 if the search stops early.
  auto with = [&](std::string head, char fill) {
    std::string text = head + std::string(size - head.size() - 3, fill) + "cat";
    return text;
  };
  std::string late = with("cat ", 'x');
  // These NULs lie beyond the part that decides the format, so the file still has to count as text
  // and be searched past them.
  late[70000] = '\0';
  late[70001] = '\0';
  std::string wide;
  // A NUL after each letter gives UTF-16 with the low byte first and no mark. It has to be
  // recognised as text although half of its bytes are NULs.
  for (char c : with("cat ", 'y')) wide += std::string{c, '\0'};
  const std::string binary = with(std::string("cat\0\0\0x", 7), 'z');
  struct TFile {
    const char* Name;
    std::string Bytes;
    bool Skipped;
    int Matches;
  };
  const std::vector<TFile> files = {
      {"start.bin", binary, true, 0},
      {"late.bin", late, false, 2},
      {"wide.txt", wide, false, 2},
      // The declaration decides the encoding: text, whatever follows.
      {"decl.xml2", "<?xml version=\"1.0\"?>" + binary, false, 2},
      {"plain.txt", with("cat ", 'x'), false, 2},
  };
  for (const TFile& f : files) Put(f.Name, f.Bytes);
  SetLiteral(Action, atSearch, "cat");
  for (bool searchBinary : {false, true}) {
    SCOPED_TRACE(searchBinary ? "binary files searched" : "binary files skipped");
    TRunOutcome whole, windowed;
    for (TRunOutcome* out : {&whole, &windowed}) {
      // The first run reads the files in memory, the second sends them through the window, since
      // all are larger than 65536 bytes.
      Core.InMemoryLimitOverride = out == &whole ? -1 : 1 << 16;
      *out = RunSearchingBinary(emPreview, searchBinary);
    }
    for (const TFile& f : files) {
      SCOPED_TRACE(f.Name);
      TResultsFile* a = Record(whole, Dir / f.Name);
      TResultsFile* b = Record(windowed, Dir / f.Name);
      ASSERT_TRUE(a && b);
      EXPECT_EQ(a->SkippedBinary(), f.Skipped && !searchBinary);
      // With binary files searched, the table's count for start.bin no longer applies. The two
      // ways of reading are then compared just with each other.
      if (!searchBinary) {
        EXPECT_EQ(a->MatchCount(), f.Matches);
      }
      EXPECT_EQ(a->SkippedBinary(), b->SkippedBinary());
      EXPECT_EQ(a->Binary(), b->Binary());
      EXPECT_EQ(a->MatchCount(), b->MatchCount());
    }
  }
}

// Without case, U+212A KELVIN SIGN is a k and U+0130 an i: counted alike
// in UTF-8, UTF-16 and win1254 (where U+0130 is a byte of its own), however
// the search is written.
TEST_F(SearchRun, CharactersFoldingToAnAsciiLetterCountInEveryEncodingAndForm) {
  struct TForm {
    const char* Text;
    bool Regex;
    int Count;
  };
  // The text has a k in the first word and in "kai", which makes 2, and an i in all three words,
  // which makes 3. A form counts the same as a literal, as a regex and with the case written the
  // other way round.
  const TForm forms[] = {
      {"kelvin", false, 1},    {"kelvin", true, 1}, {"(?i)KELVIN", true, 1}, {"kelvin|zzz", true, 1},
      {"k", false, 2},         {"k", true, 2},      {"istanbul", false, 1},  {"ISTANBUL", true, 1},
      {"i", false, 3},         {"ai", false, 1},
  };
  const std::u16string text = u"\u212Aelvin \u0130stanbul kai\n";
  Put("u8.txt", WideToUtf8(text));
  std::string utf16 = "\xFF\xFE";
  // The low byte goes first, as the mark FF FE announces.
  for (char16_t c : text) utf16 += {char(c & 0xFF), char(c >> 8)};
  Put("u16.txt", utf16);
  TTempDir turkish;
  // This character set has no Kelvin sign, so an ordinary K takes its place and the expected
  // counts stay the same. The byte DD is U+0130. The file has a folder of its own because it is
  // read under a different default format.
  WriteFile(turkish / "tr.txt", "Kelvin \xDDstanbul kai\n");
  Preferences->DataFormats.clear();
  for (const TForm& f : forms) {
    SCOPED_TRACE(std::string(f.Text) + (f.Regex ? " regex" : " literal"));
    (f.Regex ? SetRegex : SetLiteral)(Action, atSearch, f.Text, "");
    Action.CaseSensitive = false;
    Preferences->DefaultDataFormat = dfUTF8;
    EXPECT_EQ(Counts(Run(emQuick)), (std::map<std::string, int>{{"u8.txt", f.Count}, {"u16.txt", f.Count}}));
    // The locale is changed after the UTF-8 run and set back at the end of the loop body, so the
    // next form starts under the usual one again.
    TScopedSystemFormat system(dfWin1254);
    Preferences->DefaultDataFormat = dfWin1254;
    TRunOutcome out = Run(emQuick, turkish.Path());
    ASSERT_EQ(out.Results->FileCount(), 1);
    EXPECT_EQ(out.Results->Files(0)->MatchCount(), f.Count);
  }
}

}  // namespace
}  // namespace scandroft::test
