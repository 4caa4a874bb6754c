// The stored-file envelope: which loader takes which kind of file, the
// messages for the others, versions, and files written and read again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundations/xml_reader/xml_reader.h"
#include "model/action/action.h"
#include "model/library/library.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "foundations/editdata/big_buffer.h"
#include "model/stored/stored_files.h"
#include "platform/exceptions.h"
#include "tests/support/file_io.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

// A minimal action element for splicing into wrappers by hand. Cases that leave it out meet the
// missing-child message for "action", so it has to stay loadable on its own.
const char kAction[] =
    "<action actiontype=\"search\" searchtype=\"regex\" concurrent=\"1\"><searchtext>x</searchtext>"
    "</action>";

// Both wrapper and version are pasted in raw: version brings its own leading space and may hold
// further attributes, and an empty one drops the attribute. The root name is used for the opening
// and the closing tag, so even a wrong root stays well formed. Envelope("<other/>") ends in
// <other/></mxr:scandroft>.
std::string Envelope(const std::string& wrapper, const std::string& root = "mxr:scandroft",
                     const std::string& version = " version=\"3.3\"") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root +
         " xmlns:mxr=\"urn:scandroft:stored-files:3.3\"" + version + ">" + wrapper + "</" + root +
         ">";
}

// What a loader gave: the objects it returned, or its error's message.
std::string Describe(const std::function<void()>& load) {
  // An empty result stands for success, which is why the helpers below test error.empty().
  // Exception types other than Exception pass through and fail the test.
  try {
    load();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

// The Load helpers turn a loader's outcome into one string, so tables can list successes and error
// messages in the same column. googletest builds a new fixture for each test, so FTemp starts
// empty every time.
class StoredFilesTest : public testing::Test {
 protected:
  // Writing to a name already used replaces the file, which the version table relies on when it
  // writes v.mxa again for each row.
  std::string Path(const std::string& name, const std::string& content) {
    return FTemp.Write(name, content);
  }

  // On failure the out pointer must still be null, so a caller never sees a half-read selection.
  // "nothing" marks a loader that returned without an error and without an object.
  std::string LoadSelection(const std::string& file) {
    std::unique_ptr<TScandroftFileSelection> selection;
    std::string error = Describe([&] { LoadFileSelectionFile(file, selection); });
    if (!error.empty()) {
      EXPECT_EQ(selection, nullptr) << "a failed load frees what it read";
      return error;
    }
    return selection ? "selection" : "nothing";
  }

  // The selection is optional in the outcome: "action" means the file held none,
  // "selection+action" that both objects came back. A failed load must leave both pointers null,
  // even if the selection was read before the fault was met.
  std::string LoadAction(const std::string& file) {
    std::unique_ptr<TScandroftFileSelection> selection;
    std::unique_ptr<TScandroftAction> action;
    std::string error = Describe([&] { LoadActionFile(file, selection, action); });
    if (!error.empty()) {
      EXPECT_TRUE(!selection && !action) << "a failed load frees what it read";
      return error;
    }
    return std::string(selection ? "selection+" : "") + (action ? "action" : "no action");
  }

  // Works as LoadAction does with a third object. The options are only passed along, as the loader
  // requires them; their values are not looked at here.
  std::string LoadResults(const std::string& file) {
    std::unique_ptr<TScandroftFileSelection> selection;
    std::unique_ptr<TScandroftAction> action;
    std::unique_ptr<TScandroftResults> results;
    TResultsOptions options;
    std::string error = Describe([&] { LoadResultsFile(file, selection, action, results, options); });
    if (!error.empty()) {
      EXPECT_TRUE(!selection && !action && !results) << "a failed load frees what it read";
      return error;
    }
    return std::string(selection ? "selection+" : "") + (action ? "action+" : "") +
           (results ? "results" : "no results");
  }

  test::TTempDir FTemp;
};

TEST_F(StoredFilesTest, EachLoaderTakesItsKindsAndNamesTheOthers) {
  // Each hint lists the kinds its loader accepts and follows the sentence naming the kind found. A
  // wrapper of no known kind, as in o.xml, gets no hint.
  const std::string selectionHint =
      "\r\n\r\nTo open a file selection, please select a Scandroft File Selection (*.mxf), "
      "Scandroft Action (*.mxa) or Scandroft Results (*.mxr) file.";
  const std::string actionHint =
      "\r\n\r\nTo open an action, please select a Scandroft Action (*.mxa) or Scandroft Results "
      "(*.mxr) file.";
  const std::string resultsHint = "\r\n\r\nPlease select a Scandroft Results file (*.mxr).";
  // The last three strings are what the Load helpers return for this file: the objects found, or
  // the complete error text.
  struct TCase {
    const char* Name;
    std::string Wrapper;
    std::string Selection, Action, Results;
  } cases[] = {
      {"s.mxf", "<fileselectionfile/>", "selection",
       "The file s.mxf is a Scandroft File Selection file." + actionHint,
       "The file s.mxf is a Scandroft File Selection file." + resultsHint},
      {"a.mxa", std::string("<actionfile><fileselection/>") + kAction + "</actionfile>",
       "selection", "selection+action", "The file a.mxa is a Scandroft Action file." + resultsHint},
      {"bare.mxa", std::string("<actionfile>") + kAction + "</actionfile>",
       "The Scandroft Action file bare.mxa does not contain a file selection.  Please select "
       "another Scandroft Action file, or a Scandroft File Selection file.",
       "action", "The file bare.mxa is a Scandroft Action file." + resultsHint},
      {"r.mxr",
       std::string("<resultsfile><fileselection/>") + kAction + "<results/></resultsfile>",
       "selection", "selection+action", "selection+action+results"},
      {"l.mxl", "<libraryfile/>", "The file l.mxl is a Scandroft Library file." + selectionHint,
       "The file l.mxl is a Scandroft Library file." + actionHint,
       "The file l.mxl is a Scandroft Library file." + resultsHint},
      {"u.mxu", "<undofile/>",
       "The file u.mxu contains the Scandroft Undo History." + selectionHint,
       "The file u.mxu contains the Scandroft Undo History." + actionHint,
       "The file u.mxu contains the Scandroft Undo History." + resultsHint},
      {"o.xml", "<other/>", "The file o.xml is not a Scandroft file",
       "The file o.xml is not a Scandroft file", "The file o.xml is not a Scandroft file"},
  };
  // One file is written per row and given to all three loaders, so the columns differ by loader
  // alone.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = Path(c.Name, Envelope(c.Wrapper));
    EXPECT_EQ(LoadSelection(file), c.Selection);
    EXPECT_EQ(LoadAction(file), c.Action);
    EXPECT_EQ(LoadResults(file), c.Results);
  }
}

// Versions 3.0, 3.1 and 3.3 load. 3.2 lies between accepted ones and is still refused, so a plain
// range check could not pass this table. The root's prefix does not matter, not even an undeclared
// one such as "other:", but the local name must match to the last letter. A missing version makes
// the file no Scandroft file at all.
TEST_F(StoredFilesTest, VersionsRootsAndMissingParts) {
  const std::string wrapper = std::string("<actionfile>") + kAction + "</actionfile>";
  const std::string newer =
      "This file v.mxa was created with a more recent version of Scandroft.\r\nPlease upgrade "
      "your copy of Scandroft.";
  // Outcome is compared with LoadAction's result for all rows; the last row is a results file
  // without results, which the action loader accepts because it needs no more than the action.
  struct TCase {
    std::string Content;
    std::string Outcome;
  } cases[] = {
      {Envelope(wrapper, "mxr:scandroft", " version=\"3.0\""), "action"},
      {Envelope(wrapper, "mxr:scandroft", " version=\"3.1\""), "action"},
      {Envelope(wrapper, "scandroft", " version=\"3.3\""), "action"},
      {Envelope(wrapper, "other:scandroft", " version=\"3.3\" extra=\"1\""), "action"},
      {Envelope(wrapper, "mxr:scandroft", " version=\"3.2\""), newer},
      {Envelope(wrapper, "mxr:scandroft", " version=\"2.0\""), newer},
      {Envelope(wrapper, "mxr:scandroft", ""), "The file v.mxa is not a Scandroft file"},
      {Envelope("", "mxr:scandroft"), "The file v.mxa is not a Scandroft file"},
      {Envelope(wrapper, "mxr:scandrofts"), "The file v.mxa is not a Scandroft file"},
      {Envelope("<actionfile/>"),
       "Missing required child element \"action\" for an element of type \"actionfile\""},
      {Envelope("<actionfile><fileselection/></actionfile>"),
       "Missing required child element \"action\" for an element of type \"actionfile\""},
      {Envelope(std::string("<resultsfile><fileselection/>") + kAction + "</resultsfile>"),
       "selection+action"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Content);
    EXPECT_EQ(LoadAction(Path("v.mxa", c.Content)), c.Outcome);
  }
  // Index 11 is the last row above, so a row inserted before it shifts this check to other
  // content. The results loader does demand the element the action loader passed over, and the
  // .mxa name does not matter, since the wrapper decides the kind.
  EXPECT_EQ(LoadResults(Path("v.mxa", cases[11].Content)),
            "Missing required child element \"results\" for an element of type \"resultsfile\"");
  // A results file without a selection gives the general missing-child message, unlike an action
  // file, where the selection may be absent and gets the wording seen for bare.mxa.
  EXPECT_EQ(LoadSelection(Path("v.mxa", Envelope("<resultsfile/>"))),
            "Missing required child element \"fileselection\" for an element of type "
            "\"resultsfile\"");
  // A file that cannot be opened is told apart by the exception's type, so this call does not go
  // through Describe, which keeps only the message.
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> action;
  EXPECT_THROW(LoadActionFile(FTemp / "missing.mxa", selection, action), EFOpenError);
}

// Thousands of nested folders in a selection used to overflow the stack of
// the recursive folder reader; every loader now gives the reader's error.
TEST_F(StoredFilesTest, DeeplyNestedFilesAreRefusedWithTheReadersError) {
  // The folders are closed again properly, so depth is the only thing wrong with the text and no
  // other parse error can hide the one expected.
  std::string drive = "<drive name=\"/\">";
  for (int i = 0; i < 30000; ++i) drive += "<folder name=\"d\">";
  for (int i = 0; i < 30000; ++i) drive += "</folder>";
  drive += "</drive>";
  const std::string folders = "<fileselection>" + drive + "</fileselection>";
  // The text stops before the number: the byte position depends on how long the wrapper in front
  // of the folders is, and that differs between the three files.
  const std::string refused = "Elements are nested deeper than 256 levels at byte position ";
  // A selection file holds the drive directly, while action and results files put it inside a
  // fileselection element; that is why drive and folders are kept as separate strings.
  const std::string mxf = Path("deep.mxf", Envelope("<fileselectionfile>" + drive + "</fileselectionfile>"));
  const std::string mxa = Path("deep.mxa", Envelope("<actionfile>" + folders + kAction + "</actionfile>"));
  const std::string mxr =
      Path("deep.mxr", Envelope("<resultsfile>" + folders + kAction + "<results/></resultsfile>"));
  // rfind with start 0 can match at the very beginning only, which makes it a prefix test. A
  // loader that succeeded would return "selection" or the like and fail here too.
  for (const std::string& error : {LoadSelection(mxf), LoadAction(mxa), LoadResults(mxr)})
    EXPECT_EQ(error.rfind(refused, 0), 0u) << error;
  // Nesting that stays inside the limit still loads.
  std::string shallow = "<fileselection><drive name=\"/\">";
  // With the root, actionfile, fileselection and drive around them, 200 folders reach a depth of
  // 204, below the limit of 256.
  for (int i = 0; i < 200; ++i) shallow += "<folder name=\"d\">";
  for (int i = 0; i < 200; ++i) shallow += "</folder>";
  shallow += "</drive></fileselection>";
  EXPECT_EQ(LoadAction(Path("ok.mxa", Envelope("<actionfile>" + shallow + kAction + "</actionfile>"))),
            "selection+action");
}

TEST_F(StoredFilesTest, ActionAndLibraryFilesWrittenAndReadAgain) {
  TScandroftAction action;
  // A replace action with letters outside ASCII sends both texts through the UTF-8 conversion in
  // each direction.
  action.ActionType = atReplace;
  action.SearchText = u"f\u00f6\u00f6";
  action.Replacement = u"bar";
  const std::string file = FTemp / "x.mxa";
  // Null for the selection writes a file without that element, so the load below has to leave
  // selection null.
  SaveActionFile(file, nullptr, action);
  const std::string first = test::ReadFile(file);
  // The declaration is 38 characters and its newline the 39th, so this also fixes a bare line feed
  // after it.
  EXPECT_EQ(first.substr(0, 39), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> read;
  LoadActionFile(file, selection, read);
  EXPECT_EQ(selection, nullptr);
  EXPECT_EQ(*read, action);
  // Equal objects could still be written differently. Comparing the bytes of the second save shows
  // that nothing is lost on reading and that the writer's output is repeatable.
  SaveActionFile(file, nullptr, *read);
  EXPECT_EQ(test::ReadFile(file), first);

  TScandroftLibrary library;
  library.Add(TScandroftLibraryAction::Clone(action));
  // The half has an exact binary form, so a difference after loading comes from the file format; a
  // writer keeping whole days would return 45000.
  library.Items(0).DateAdded = 45000.5;
  const std::string lib = FTemp / "x.mxl";
  SaveLibraryFile(lib, library);
  std::unique_ptr<TScandroftLibrary> loaded;
  LoadLibraryFile(lib, loaded);
  // Fatal on a wrong count, because Items(0) below would otherwise be asked for an entry that is
  // not there.
  ASSERT_EQ(loaded->Count(), 1);
  EXPECT_EQ(loaded->Items(0).SearchText, action.SearchText);
  EXPECT_DOUBLE_EQ(loaded->Items(0).DateAdded, 45000.5);
  const std::string libFirst = test::ReadFile(lib);
  SaveLibraryFile(lib, *loaded);
  EXPECT_EQ(test::ReadFile(lib), libFirst);
  // loaded still holds the library from the earlier call. The failed load must clear it rather
  // than leave the old object to be taken for the new file's content.
  EXPECT_EQ(Describe([&] { LoadLibraryFile(file, loaded); }),
            "The file x.mxa is a Scandroft Action file.\r\n\r\nPlease select a Scandroft Library "
            "file (*.mxl).");
  EXPECT_EQ(loaded, nullptr);
}

TEST_F(StoredFilesTest, AFailedSaveLeavesTheOldFileWhole) {
  const std::string file = Path("keep.mxa", "old content");
  // The callback throws in the middle of writing. The error has to come out with its own type, and
  // the output must not touch the file at this name until it is complete.
  EXPECT_THROW(WriteStoredFile(file, "actionfile",
                               [](TVXXMLWriter&) { throw EConvertError("half-way"); }),
               EConvertError);
  EXPECT_EQ(test::ReadFile(file), "old content");
  EXPECT_EQ(FTemp.Count(), 1) << "no temporary file left";
}

// Files of ordinary text, checked from the outside by Python's parser
// against the element trees of every kind.
TEST_F(StoredFilesTest, WrittenFilesParseAndFollowTheElementTrees) {
  // Declared before the results, which refer to a node of it, so it is destroyed after them. The
  // paths are names only; this test makes no such files on disk.
  TScandroftFileSelection selection;
  selection.FindItem("/data/src/", false, true, false)->SetMarks(true, false);
  TScandroftAction action;
  action.ActionType = atReplace;
  action.SearchType = stLiteralList;
  // The texts, replacements, labels and enabled flags are parallel lists joined by index. The
  // second entry has an empty label and a false flag, values a writer could drop and so shift the
  // rest.
  action.SearchTexts = {u"alpha", u"beta"};
  action.Replacements = {u"gamma", u"delta"};
  action.TextLabels = {"first", ""};
  action.TextEnabled = {true, false};
  action.TargetType = ttCopyModified;
  action.TargetLocation = "/out";
  // Markup characters and accented letters together test escaping and encoding in one element.
  action.Comments = u"r\u00e9sum\u00e9 <&>";
  TScandroftResults results;
  results.SetAction(action);
  results.SetMode(emExecute);
  auto* node = dynamic_cast<TFSFile*>(selection.FindItem("/data/src/a.txt", false, true, false));
  TResultsFile* file = results.AddFile(node);
  // The section covers all 10 bytes: "alpha" is 0 to 5 and "beta" 6 to 10, the ends being
  // exclusive. The first match carries step 0, the list's label and a target; the second has -1,
  // no label and no target, so both forms are written.
  TResultsSection* section = file->AddSection(
      TVXEditorDataBigBuffer::CreateFromString("alpha beta", dfUTF8), 1, 0, 10, 0, u"first");
  section->AddMatch(0, u"first", 0, 5, 0, 5)->SetTarget(0, u"gamma", 0, 5);
  section->AddMatch(-1, u"", 6, 10, 6, 10);
  // Counting and grouping come after the matches are added, as they work on what is there. "alpha"
  // and "beta" differ, so the first group read back below has a count of 1.
  results.CountFile(file);
  results.GroupUniqueMatches(true, false);
  TScandroftLibrary library;
  library.Add(TScandroftLibraryAction::Clone(action));

  // The order must agree with the wrappers array further down, which is matched by index. The two
  // action files differ in having a selection.
  const std::string files[] = {FTemp / "a.mxa", FTemp / "s.mxa", FTemp / "r.mxr", FTemp / "l.mxl",
                               FTemp / "f.mxf"};
  SaveActionFile(files[0], nullptr, action);
  SaveActionFile(files[1], &selection, action);
  SaveResultsFile(files[2], selection, action, results, TResultsOptions());
  SaveLibraryFile(files[3], library);
  SaveFileSelectionFile(files[4], selection);
  const std::string checker = std::string("python3 ") + MODEL_FIXTURES + "/check_stored_xml.py";
  std::string all;
  for (const std::string& f : files) all += " " + f;
  // Error output is joined to the normal output, so an empty Out also rules out a Python
  // traceback.
  const test::TRun run = test::RunProgram(checker + all + " 2>&1");
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Status, 0);

  // Each kind read and written again gives the same bytes, step 0 and the
  // unique counts of the results included.
  const char* wrappers[] = {"actionfile", "actionfile", "resultsfile", "libraryfile",
                            "fileselectionfile"};
  for (int i = 0; i < 5; ++i) {
    const test::TRun again = test::RunProgram(std::string(MODELTOOL_PATH) + " roundtrip " +
                                              files[i] + " 2>&1");
    EXPECT_EQ(again.Out, std::string(wrappers[i]) + ": written back byte for byte\n");
    EXPECT_EQ(again.Status, 0);
  }
  std::unique_ptr<TScandroftFileSelection> readSelection;
  std::unique_ptr<TScandroftAction> readAction;
  std::unique_ptr<TScandroftResults> readResults;
  TResultsOptions options;
  // The byte comparison ran in another process; this load looks at the objects themselves.
  LoadResultsFile(files[2], readSelection, readAction, readResults, options);
  EXPECT_EQ(readResults->Files(0)->SectionSteps(0)->SectionCount(), 1);
  EXPECT_EQ(readResults->UniqueMatches(0)->Count(), 1);
  // This compares pointers: the results must refer to the node in the selection loaded with them,
  // not to a separate one for the same path.
  EXPECT_EQ(readResults->Files(0)->SourceFile(),
            readSelection->FindItem("/data/src/a.txt", true, false, false));

  // The checker itself sees a fault: attributes out of order, a stray child.
  const std::string bad = Path("bad.mxr", Envelope(
      "<resultsfile><fileselection/>" + std::string(kAction) +
      "<results matchcount=\"0\" mode=\"preview\" matchedfilecount=\"0\" "
      "deletedmatchcount=\"0\" deleteduniquematchcount=\"0\"><stray/></results></resultsfile>",
      "mxr:scandroft", " version=\"3.3\""));
  // Without this run, a checker that accepted everything would pass the test. Both faults sit in
  // one file and both must be reported, so it has to go on after the first.
  const test::TRun refused = test::RunProgram(checker + " " + bad + " 2>&1");
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Out.find("attributes out of order"), std::string::npos) << refused.Out;
  EXPECT_NE(refused.Out.find("child stray not allowed"), std::string::npos) << refused.Out;
}

// Stored results keep no editor roles: loaded, every file gets the role
// the run gave it, so an editor opened on it shows its matches (a preview's
// source its matches, an executed replace's source the replaced text and
// its target the replacements, an overall collect target the collection,
// a backup nothing).
TEST_F(StoredFilesTest, LoadedResultsGiveEveryFileTheRoleOfTheRun) {
  // The three flags say which further files the run gave: a target and a backup for the file, and
  // one target for the whole run.
  struct TCase {
    const char* Name;
    TActionType Type;
    TExecutionMode Mode;
    bool FileTarget, Backup, OverallTarget;
  } cases[] = {
      {"search preview", atSearch, emPreview, false, false, false},
      {"replace preview", atReplace, emPreview, false, false, false},
      {"replace executed into copies", atReplace, emExecute, true, true, false},
      {"collect into one file", atCollect, emExecute, false, false, true},
      {"find", atFind, emExecute, true, false, false},
  };
  // The index is the part a path plays: 0 source, 1 target, 2 backup, 3 the overall target.
  const char* const kPaths[] = {"/data/src/a.txt", "/data/out/a.txt", "/data/bak/a.txt",
                                "/data/all.txt"};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScandroftFileSelection selection;
    selection.FindItem("/data/src/", false, true, false)->SetMarks(true, false);
    // Takes the selection as a parameter so that the same paths can be looked up in the one built
    // here and in the one loaded.
    auto node = [&](TScandroftFileSelection& s, int i) {
      return dynamic_cast<TFSFile*>(s.FindItem(kPaths[i], false, true, false));
    };
    TScandroftAction action;
    action.ActionType = c.Type;
    TScandroftResults results;
    results.SetAction(action);
    results.SetMode(c.Mode);
    TResultsFile* file = results.AddFile(node(selection, 0));
    TResultsSection* section = file->AddSection(
        TVXEditorDataBigBuffer::CreateFromString("alpha beta", dfUTF8), 1, 0, 10, 0, u"");
    section->AddMatch(-1, u"", 0, 5, 0, 5);
    results.CountFile(file);
    // The extra files are attached before the save, so the live selection has its roles in place
    // for the comparison after the load.
    if (c.FileTarget) file->SetTargetFile(node(selection, 1));
    if (c.Backup) file->SetBackupFile(node(selection, 2));
    if (c.OverallTarget) results.SetTargetFile(node(selection, 3));
    const std::string saved = FTemp / "roles.mxr";
    SaveResultsFile(saved, selection, action, results, TResultsOptions());

    std::unique_ptr<TScandroftFileSelection> readSelection;
    std::unique_ptr<TScandroftAction> readAction;
    std::unique_ptr<TScandroftResults> readResults;
    TResultsOptions options;
    LoadResultsFile(saved, readSelection, readAction, readResults, options);
    for (int i = 0; i < 4; ++i) {
      TFSFile* before = dynamic_cast<TFSFile*>(selection.FindItem(kPaths[i], true, false, false));
      // Paths the case did not use are skipped; a search preview compares the source alone. The
      // test looks at the original side only, so a file lost in loading fails at the assertion
      // below instead of being passed over.
      if (!before || !before->ResultsFile()) continue;
      TFSFile* after = dynamic_cast<TFSFile*>(readSelection->FindItem(kPaths[i], true, false, false));
      ASSERT_NE(after, nullptr) << kPaths[i];
      EXPECT_EQ(after->SyntaxRole(), before->SyntaxRole()) << kPaths[i];
      EXPECT_EQ(after->ResultsRole(), before->ResultsRole()) << kPaths[i];
    }
    // A fixed expectation beside the comparison, since the original and the loaded roles could
    // agree and both be wrong. Of the five rows only the executed replace expects smrReplaced; the
    // replace preview still expects smrMatch.
    EXPECT_EQ(node(*readSelection, 0)->SyntaxRole(),
              c.Type == atReplace && c.Mode == emExecute ? smrReplaced : smrMatch);
  }
}

}  // namespace
}  // namespace scandroft
