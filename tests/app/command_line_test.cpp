// The command line parsed into files, an action, a selection and options.
#include "app/cmdline/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"
#include "model/stored/stored_files.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using Args = std::vector<std::string>;

// Parse reports bad arguments through ErrorMessage, so a test can still read the fields set before
// the error. When the result is used directly, as in Parsed(...)->EditorFile, the object lives
// until the end of that full expression.
std::unique_ptr<TScandroftCommandLine> Parsed(const Args& args) {
  auto line = std::make_unique<TScandroftCommandLine>();
  line->Parse(args);
  return line;
}

// The type is atReplace because a fresh action is atSearch, which lets a test tell a loaded action
// from a newly built one.
std::string SavedAction(const test::TTempDir& dir, const std::string& name,
                        const std::u16string& searchText) {
  TScandroftAction action;
  action.ActionType = atReplace;
  action.SearchText = searchText;
  std::string path = dir / name;
  SaveActionFile(path, nullptr, action);
  return path;
}

TEST(CommandLine, FileArgumentsGoByExtensionAndAbsolutePathsAreNoOptions) {
  // Extensions match in any letter case, yet the name is kept as typed: b.MXF becomes the file
  // selection. A .txt file has no kind of its own here and goes to the editor. Parse only records
  // these names, so the files need not exist.
  auto line = Parsed({"/home/u/a.mxa", "/home/u/b.MXF", "/x/c.mxr", "/x/d.mxl", "/x/e.mxu",
                      "/x/f.txt", "/x/g.mxa"});
  EXPECT_EQ(line->ErrorMessage, "");
  EXPECT_EQ(line->ActionFile, "/x/g.mxa");  // a later file of a kind replaces the earlier
  EXPECT_EQ(line->FileSelectionFile, "/home/u/b.MXF");
  EXPECT_EQ(line->ResultsFile, "/x/c.mxr");
  EXPECT_EQ(line->LibraryFile, "/x/d.mxl");
  EXPECT_EQ(line->UndoHistoryFile, "/x/e.mxu");
  EXPECT_EQ(line->EditorFile, "/x/f.txt");
}

TEST(CommandLine, OptionsTakeTheirPrefixesAndAnUnknownOneStopsParsing) {
  struct Case {
    Args Arguments;
    bool Preview, Execute, Quit;
    std::string Error;
  };
  // What was read before an unknown option stays in force, and nothing after it is read: in the
  // third row Preview is true and Execute false. The message shows the option with a slash even
  // when it was typed with a dash. A slash word counts as an option only if it is a known one,
  // such as "/quit".
  const Case cases[] = {
      {{"-preview", "--execute", "/quit"}, true, true, true, ""},
      {{"-PREVIEW", "/Quit"}, true, false, true, ""},
      {{"-preview", "-bogus", "-execute"}, true, false, false,
       "/bogus is not a valid Scandroft command line parameter"},
      {{"/bogus", "-execute"}, false, true, false, ""},  // "/bogus" is a file
      {{"--", "-execute"}, false, false, false, ""},      // options ended
  };
  for (const Case& c : cases) {
    auto line = Parsed(c.Arguments);
    SCOPED_TRACE(c.Arguments[0] + " " + c.Arguments[1]);
    EXPECT_EQ(line->Preview, c.Preview);
    EXPECT_EQ(line->Execute, c.Execute);
    EXPECT_EQ(line->Quit, c.Quit);
    EXPECT_EQ(line->ErrorMessage, c.Error);
  }
  EXPECT_EQ(Parsed({"/bogus"})->EditorFile, "/bogus");
  // After "--" the word "-execute" is an ordinary file name, and being relative it is made
  // absolute, hence the leading slash.
  EXPECT_EQ(Parsed({"--", "-execute"})->EditorFile.substr(0, 1), "/");
}

TEST(CommandLine, OrderDecidesWhetherAnActionFileIsChanged) {
  test::TTempDir dir;
  const std::string file = SavedAction(dir, "a.mxa", u"old");
  // The option needs an action to change, so the file named before it is loaded at once. Its type
  // atReplace survives, "old" becomes "new", and ActionFile is emptied because nothing is left to
  // load.
  auto fileFirst = Parsed({file, "-searchtext", "new"});
  ASSERT_EQ(fileFirst->ErrorMessage, "");
  ASSERT_TRUE(fileFirst->Action);
  EXPECT_EQ(fileFirst->Action->ActionType, atReplace);
  EXPECT_EQ(fileFirst->Action->SearchText, u"new");
  EXPECT_EQ(fileFirst->ActionFile, "");

  // With no file named yet, the option changes a newly built action. The file that follows is only
  // recorded in ActionFile, so the search text "new" is not merged into it.
  auto optionFirst = Parsed({"-searchtext", "new", file});
  ASSERT_TRUE(optionFirst->Action);
  EXPECT_EQ(optionFirst->Action->ActionType, atSearch);  // a fresh action
  EXPECT_EQ(optionFirst->ActionFile, file);               // loaded later
}

TEST(CommandLine, SearchTypeFollowsTheTextAndByteOptions) {
  struct Case {
    TSearchType Before;
    std::string Option;
    TSearchType After;
  };
  // A text option turns hex into literal but leaves regex as regex, and a byte option makes any of
  // these types hex. List types fall back to their single form, while delimited ones stay
  // delimited: stHexDelimited with searchtext gives stLiteralDelimited. The delimiter options go
  // the other way and turn a single or list type into its delimited form.
  const Case cases[] = {
      {stLiteralList, "searchtext", stLiteral},   {stRegexList, "searchtext", stRegex},
      {stHex, "searchtext", stLiteral},           {stHexList, "searchtext", stLiteral},
      {stHexDelimited, "searchtext", stLiteralDelimited},
      {stRegexDelimited, "searchtext", stRegexDelimited},
      {stRegex, "searchbytes", stHex},            {stRegexDelimited, "replacebytes", stHexDelimited},
      {stLiteralDelimited, "regex", stRegexDelimited}, {stHexList, "literal", stLiteral},
      {stHex, "delimitsearch", stHexDelimited},   {stRegexList, "delimitprefix", stRegexDelimited},
      {stLiteral, "delimitreplace", stLiteralDelimited},
  };
  for (const Case& c : cases) {
    TScandroftCommandLine line;
    // The starting type has to be set before Parse, so the line is built here and not through
    // Parsed. GetAction gives the same action that Parse then changes.
    line.GetAction().SearchType = c.Before;
    // The one argument suits every option in the table: it is valid hex for the byte options and
    // plain text for the others.
    line.Parse({"-" + c.Option, "41 6a"});
    SCOPED_TRACE(c.Option + " from " + std::to_string(c.Before));
    EXPECT_EQ(line.ErrorMessage, "");
    EXPECT_EQ(line.Action->SearchType, c.After);
  }
  TScandroftCommandLine line;
  // Digits pair up across characters that are skipped: the 4 and the 1 around "g" make 41, then 6A
  // makes 6a. The replacement "/r/" looks like a path but is taken as plain text.
  line.Parse({"-searchbytes", "4g1 6A-7", "-delimitsearch", "-x-", "-replacetext", "/r/"});
  EXPECT_EQ(line.Action->SearchBytes, "\x41\x6a");  // "g" and the odd "7" dropped
  EXPECT_EQ(line.Action->SearchDelimiter, "-x-");   // arguments may begin with "-"
  EXPECT_EQ(line.Action->Replacement, u"/r/");
}

TEST(CommandLine, FlagsTakeExactlyOneAsTrue) {
  // "yes" and "01" count as false and raise no error, the same rule that IsTrueArgument follows.
  auto line = Parsed({"-optcase", "1", "-optwords", "yes", "-optdotall", "1", "-optnonoverlap",
                      "0", "-optinvert", "1", "-optadaptive", "01"});
  const TScandroftAction& action = *line->Action;
  EXPECT_TRUE(action.CaseSensitive);
  EXPECT_FALSE(action.WholeWords);
  EXPECT_TRUE(action.DotAll);
  EXPECT_FALSE(action.Concurrent);
  EXPECT_TRUE(action.InvertResults);
  EXPECT_FALSE(action.CaseAdaptive);
}

TEST(CommandLine, TargetAndBackupReadOnlyWhatTheirTypeNeeds) {
  struct Case {
    Args Arguments;
    TTargetType Target;
    TTargetDest Dest;
    std::string Location;
    bool Execute;
    std::string EditorFile;
    std::string Error;
  };
  // The arguments are type, destination and location, and reading stops as soon as the type needs
  // no more or the next word does not fit. Type 3 takes nothing further, so /x/f.txt is left over
  // as the editor file. In "-target 1 -execute" the type is kept, the destination stays at its
  // default and -execute works as an option. A number out of range, such as 9 for the type or 7
  // for the destination, is an error and not clamped.
  const Case cases[] = {
      {{"-target", "4", "0", "/out/all.txt"}, ttSingle, tdSingleFolder, "/out/all.txt", false, "", ""},
      {{"-target", "3", "/x/f.txt"}, ttNone, tdSingleFolder, "", false, "/x/f.txt", ""},
      // Delete reads no more, so the options after it still count.
      {{"-target", "6", "-execute", "-quit"}, ttDelete, tdSingleFolder, "", true, "", ""},
      {{"-target", "-execute"}, ttNone, tdSingleFolder, "", true, "", ""},
      {{"-target", "1", "-execute"}, ttCopyModified, tdSingleFolder, "", true, "", ""},
      {{"-target", "2", "1", "/out", "-execute"}, ttCopyAll, tdFolderTree, "/out", true, "", ""},
      {{"-target", "9"}, ttNone, tdSingleFolder, "", false, "",
       "9 is not a valid target type for /target (0 to 6)"},
      {{"-target", "1", "7", "/o"}, ttCopyModified, tdSingleFolder, "", false, "",
       "7 is not a valid target destination for /target (0 to 4)"},
  };
  for (const Case& c : cases) {
    auto line = Parsed(c.Arguments);
    SCOPED_TRACE(c.Arguments[1]);
    EXPECT_EQ(line->ErrorMessage, c.Error);
    // Rows with an error end here, so their other columns are not compared.
    if (!c.Error.empty()) continue;
    EXPECT_EQ(line->Action->TargetType, c.Target);
    EXPECT_EQ(line->Action->TargetDest, c.Dest);
    EXPECT_EQ(line->Action->TargetLocation, c.Location);
    EXPECT_EQ(line->Execute, c.Execute);
    EXPECT_EQ(line->EditorFile, c.EditorFile);
  }

  auto backup = Parsed({"-backup", "1", "2", "/bak"});
  EXPECT_EQ(backup->Action->BackupType, btSingleBak);
  EXPECT_EQ(backup->Action->BackupDest, bdFolderTree);
  EXPECT_EQ(backup->Action->BackupLocation, "/bak");
  // Type 0 makes no backup, so the location stays empty although a folder follows.
  auto none = Parsed({"-backup", "0", "2", "/bak"});
  EXPECT_EQ(none->Action->BackupType, btNone);
  EXPECT_EQ(none->Action->BackupLocation, "");
  // A bare -backup means btMultiBak, whereas a bare -target above means ttNone.
  EXPECT_EQ(Parsed({"-backup", "-quit"})->Action->BackupType, btMultiBak);
  EXPECT_EQ(Parsed({"-backup", "8"})->ErrorMessage,
            "8 is not a valid backup type for /backup (0 to 7)");
}

TEST(CommandLine, ResultsOptionsAreClampedAndStopAtTheFirstNonNumber) {
  // 9 is clamped down to the last display value and -1 up to the first group value. -1 is read as
  // a number in spite of its dash, while -execute ends the list and still works as an option.
  // Settings that were not reached keep the defaults of TResultsOptions.
  auto line = Parsed({"-resultsoptions", "9", "-1", "-execute"});
  EXPECT_TRUE(line->ResultsOptionsGiven);
  EXPECT_EQ(line->DisplayOptions.Display, rdoMatchContextNumber);
  EXPECT_EQ(line->DisplayOptions.Group, rgoNone);
  EXPECT_EQ(line->DisplayOptions.Totals, TResultsOptions().Totals);
  EXPECT_EQ(line->DisplayOptions.SortFiles, TResultsOptions().SortFiles);
  EXPECT_TRUE(line->Execute);
  // At most six numbers are taken. The two 9s are clamped to the last value of their settings, and
  // the seventh argument, 5, becomes a relative file name, which is why EditorFile ends in "/5".
  auto all = Parsed({"-resultsoptions", "1", "2", "3", "4", "9", "9", "5"});
  EXPECT_EQ(all->DisplayOptions.SortMatches, rsmTotalDec);
  EXPECT_EQ(all->DisplayOptions.Replace, rroSeparate);
  EXPECT_EQ(all->EditorFile.substr(all->EditorFile.size() - 2), "/5");
}

TEST(CommandLine, SaveTakesAnEncodingOnlyForTextFiles) {
  // For a text file the next word is read as the encoding, unless it is an option as in the -quit
  // case below, where UTF-8 is used.
  auto text = Parsed({"-save", "/o/out.txt", "win1252"});
  EXPECT_EQ(text->SaveFile, "/o/out.txt");
  EXPECT_EQ(text->SaveFormat, DataFormatFromName("win1252"));
  auto plain = Parsed({"-save", "/o/out.txt", "-quit"});
  EXPECT_EQ(plain->SaveFormat, dfUTF8);
  EXPECT_TRUE(plain->Quit);
  // A .mxr file takes no encoding, so the word after it is left as a file argument.
  auto results = Parsed({"-save", "/o/out.mxr", "/x/f.txt"});
  EXPECT_EQ(results->SaveFormat, dfBytes);
  EXPECT_EQ(results->EditorFile, "/x/f.txt");
  // An unknown encoding is an error and not a file name, and it stops parsing before -execute.
  auto bad = Parsed({"-save", "/o/out.txt", "klingon", "-execute"});
  EXPECT_EQ(bad->ErrorMessage, "klingon is not a valid data format");
  EXPECT_FALSE(bad->Execute);
}

TEST(CommandLine, SplitNamesJoinWhileTheyNameAFile) {
  test::TTempDir dir;
  const std::string spaced = dir.Write("my long name.txt", "x");
  // This is what arrives when a name with spaces is typed without quotes. The pieces are put
  // together again with single spaces because the joined name exists on disk.
  auto line = Parsed({dir / "my", "long", "name.txt", "-quit"});
  EXPECT_EQ(line->EditorFile, spaced);
  // Pieces that never name anything count one by one.
  auto apart = Parsed({dir / "a.mxa", dir / "b.mxf"});
  EXPECT_EQ(apart->ActionFile, dir / "a.mxa");
  EXPECT_EQ(apart->FileSelectionFile, dir / "b.mxf");
  // An existing folder is a folder to search, with its subfolders.
  auto folder = Parsed({dir.Path()});
  EXPECT_EQ(folder->ContextFolder, dir.Path());
  EXPECT_TRUE(folder->ContextFolderRecurse);
}

TEST(CommandLine, MasksNeedAllThreeArguments) {
  // The arguments are the include masks, the exclude masks and the regex flag. An empty exclude
  // mask still counts as an argument, so "" has to be given to reach the flag.
  auto full = Parsed({"-masks", "*.txt", "", "1"});
  ASSERT_TRUE(full->FileSelection);
  EXPECT_TRUE(full->FileSelection->GlobalMasks());
  EXPECT_EQ(full->FileSelection->IncludeMasks(), u"*.txt");
  EXPECT_TRUE(full->FileSelection->RegexMasks());
  auto shortOne = Parsed({"-masks", "*.txt", "x"});
  EXPECT_FALSE(shortOne->FileSelection);  // nothing changed, nothing built
  EXPECT_EQ(shortOne->EditorFile, "");    // the two tokens were skipped
}

TEST(CommandLine, FoldersAreMarkedWithTheGlobalMasks) {
  test::TTempDir dir;
  // The comma in the name makes this folder a test of quoting, since a comma also separates the
  // names in the list.
  ASSERT_EQ(mkdir((dir / "a,b").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "c").c_str(), 0755), 0);
  // Semicolon and comma both separate, blanks around them are ignored, and the quotes keep "a,b"
  // in one piece. Folder c is named twice, which is accepted. The masks are given first, so they
  // are there to be copied to the folders when these are marked.
  auto line = Parsed({"-masks", "*.txt", "", "0", "-folderrecurse",
                      "\"" + (dir / "a,b") + "\";" + (dir / "c") + " , " + (dir / "c")});
  ASSERT_EQ(line->ErrorMessage, "");
  TScandroftFileSelection& selection = *line->FileSelection;
  for (const char* name : {"a,b", "c"}) {
    // The division binds before the plus, so the slash is added after the joined name, and the
    // folder is looked up with that trailing slash.
    auto* folder = dynamic_cast<TFSFolder*>(selection.FindItem(dir / name + "/", true, false, false));
    ASSERT_NE(folder, nullptr) << name;
    EXPECT_TRUE(folder->Marked());
    EXPECT_TRUE(folder->RecurseMasks());
    EXPECT_EQ(folder->IncludeMasks(), u"*.txt");
  }
  TScandroftCommandLine flat;
  // Plain -folder also adds the folder to the selection but leaves its subfolders out.
  flat.Parse({"-folder", dir / "c"});
  auto* folder =
      dynamic_cast<TFSFolder*>(flat.FileSelection->FindItem(dir / "c/", true, false, false));
  ASSERT_NE(folder, nullptr);
  EXPECT_FALSE(folder->RecurseMasks());
  // A name in the list that is no folder refuses the whole list.
  test::WriteFile(dir / "c/x.txt", "x");
  TScandroftCommandLine refused;
  refused.Parse({"-folderrecurse", (dir / "c") + ";" + (dir / "c") + "/x.txt"});
  EXPECT_EQ(refused.ErrorMessage, (dir / "c") + "/x.txt is not a folder.");
}

TEST(CommandLine, LoaderErrorsBecomeTheErrorMessage) {
  test::TTempDir dir;
  const std::string broken = dir.Write("broken.mxa", "<not xml");
  // A file name alone would only be recorded. The -searchtext after it forces the broken file to
  // be loaded inside Parse, and the failure then ends parsing before -execute, so a bad action
  // file is not run.
  auto line = Parsed({broken, "-searchtext", "x", "-execute"});
  // The wording comes from the loader, so only its presence is checked.
  EXPECT_NE(line->ErrorMessage, "");
  EXPECT_FALSE(line->Execute);
}

TEST(CommandLine, APendingResultsFileLoadsWithGivenOptionsKept) {
  test::TTempDir dir;
  TScandroftFileSelection selection;
  TScandroftAction action;
  action.SearchText = u"needle";
  TScandroftResults results;
  TResultsOptions stored;
  // The stored display differs from the one given on the command line, so the last check shows
  // which of the two wins.
  stored.Display = rdoFile;
  const std::string file = dir / "r.mxr";
  SaveResultsFile(file, selection, action, results, stored);
  // The 3 stands for rdoMatchNumber. Parse leaves the file pending in ResultsFile and only notes
  // the option.
  auto line = Parsed({file, "-resultsoptions", "3"});
  EXPECT_EQ(line->ResultsFile, file);
  // Loading brings in the stored action and empties ResultsFile, but must not overwrite display
  // options that were given on the command line.
  ASSERT_TRUE(line->LoadPendingResults());
  EXPECT_EQ(line->ResultsFile, "");
  EXPECT_EQ(line->Action->SearchText, u"needle");
  EXPECT_EQ(line->DisplayOptions.Display, rdoMatchNumber);
}

}  // namespace
}  // namespace scandroft
