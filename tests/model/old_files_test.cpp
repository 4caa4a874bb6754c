// Files of versions 1 and 2 (fixtures/old, made by make_old_files.py from
// the byte layout), loaded through the stored-file loaders.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundations/unicode/data_format.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "model/stored/old_files.h"
#include "model/stored/stored_files.h"
#include "foundations/xml_reader/xml_reader.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

namespace scandroft {
namespace {

// Loads stored files of the two oldest formats and compares the actions and selections they yield,
// field by field. Each load fills the fixture's FSelection, replacing what the load before left
// there, so checks on a selection have to come before the next load. The marked folders are
// flattened into one string and exceptions are turned into their messages, which lets both be
// compared as text. The last test needs no fixture file and feeds the header check from memory.
std::string Old(const std::string& name) { return std::string(MODEL_FIXTURES) + "/old/" + name; }

class OldFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // Text in these files is decoded by the system code page, a global. It is pinned to
    // Windows-1252, where the byte E9 is "é", so the results do not depend on the machine, and
    // TearDown restores it.
    FSaved = SystemDataFormat;
    SystemDataFormat = dfWin1252;
  }
  void TearDown() override { SystemDataFormat = FSaved; }

  // The action of an old file, with its selection in FSelection.
  std::unique_ptr<TScandroftAction> Action(const std::string& name) {
    std::unique_ptr<TScandroftAction> action;
    LoadActionFile(Old(name), FSelection, action);
    // An ASSERT cannot be used in a function that returns a value, so a missing selection is
    // reported but does not stop the test.
    EXPECT_NE(FSelection, nullptr);
    return action;
  }

  std::string Error(const std::function<void()>& load) {
    try {
      // Only Exception and its descendants become text; anything else escapes and fails the test.
      load();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "(no error)";
  }

  // The marked folders of FSelection's tree, in tree order.
  std::string Marked() {
    std::string out;
    // A lambda cannot call itself by name, so it is held in a std::function captured by reference.
    // A folder is written before its subfolders, and one marked with recursion reads like
    // "/data/one/ (sub)|".
    std::function<void(const TFSFolder&)> walk = [&](const TFSFolder& folder) {
      if (folder.Marked())
        out += folder.GetPath(true) + (folder.RecurseMasks() ? " (sub)" : "") + "|";
      for (int i = 0; i < folder.FolderCount(); ++i) walk(*folder.Folders(i));
    };
    for (int i = 0; i < FSelection->DriveCount(); ++i) walk(*FSelection->Drives(i));
    return out;
  }

  std::unique_ptr<TScandroftFileSelection> FSelection;
  TVXDataFormat FSaved{};
};

TEST_F(OldFilesTest, AFileListMarksItsFoldersAndSkipsWhatCannotBePlaced) {
  LoadFileSelectionFile(Old("list-v2.mxf"), FSelection);
  ASSERT_NE(FSelection, nullptr);
  // The comma belongs to the folder name and must not split it into two folders.
  EXPECT_EQ(Marked(), "/data/one/ (sub)|/data/two, three/ (sub)|");
  EXPECT_TRUE(FSelection->GlobalMasks());
  EXPECT_EQ(FSelection->IncludeMasks(), u"*.txt;*.h");
  EXPECT_EQ(FSelection->ExcludeMasks(), u"");
  EXPECT_TRUE(FSelection->SearchArchives());

  LoadFileSelectionFile(Old("list-v2-exclude.mxf"), FSelection);
  // The folders of the first list are gone and recursion is off, so loading replaces the selection
  // and does not add to it.
  EXPECT_EQ(Marked(), "/data/one/|");
  EXPECT_EQ(FSelection->IncludeMasks(), u"");
  EXPECT_EQ(FSelection->ExcludeMasks(), u"*.bak");
  EXPECT_FALSE(FSelection->SearchArchives());

  // A file list of version 1 sits behind an action part.
  LoadFileSelectionFile(Old("list-v1.mxf"), FSelection);
  EXPECT_EQ(Marked(), "/v1/ (sub)|");
  EXPECT_TRUE(FSelection->SearchArchives()) << "an option of the action part";
}

TEST_F(OldFilesTest, VersionTwoActionsOfEveryType) {
  auto search = Action("search-v2.mxa");
  EXPECT_EQ(search->ActionType, atSearch);
  EXPECT_EQ(search->SearchType, stRegex);
  EXPECT_EQ(search->SearchText, u"caf\u00e9 (x)") << "code page 1252";
  EXPECT_TRUE(search->WholeWords);
  EXPECT_TRUE(search->CaseSensitive);
  EXPECT_TRUE(search->InvertResults);
  EXPECT_FALSE(search->DotAll);
  EXPECT_EQ(search->SectionType, scWholeFileCountLines);
  // Has to be checked here, since the next Action call replaces FSelection.
  EXPECT_EQ(Marked(), "/src/ (sub)|");

  auto replace = Action("replace-v2.mxa");
  EXPECT_EQ(replace->ActionType, atReplace);
  EXPECT_EQ(replace->SearchType, stLiteral);
  EXPECT_EQ(replace->Replacement, u"new");
  EXPECT_TRUE(replace->CaseAdaptive);
  EXPECT_EQ(replace->BackupType, btSingleBak);
  EXPECT_EQ(replace->BackupDest, bdSingleFolder);
  EXPECT_EQ(replace->BackupLocation, "/backups");
  EXPECT_EQ(replace->TargetType, ttCopyModified);
  EXPECT_EQ(replace->TargetDest, tdArchive);
  EXPECT_EQ(replace->TargetLocation, "/out/t.zip");

  auto collect = Action("collect-v2.mxa");
  EXPECT_EQ(collect->ActionType, atCollect);
  EXPECT_EQ(collect->CollectSort, rsmAlphaInc) << "old sort 2";
  EXPECT_TRUE(collect->GroupMatches);
  EXPECT_TRUE(collect->GroupFiles);
  EXPECT_EQ(collect->CollectMinimum, 3);
  EXPECT_EQ(collect->TargetType, ttNone) << "only replace actions take the target block";

  auto hex = Action("find-hex-v2.mxa");
  EXPECT_EQ(hex->ActionType, atFind);
  EXPECT_EQ(hex->SearchType, stHex);
  // The length is given because a string built from the bare literal would end at its zero byte
  // and be empty.
  EXPECT_EQ(hex->SearchBytes, std::string("\x00\xff", 2));
  EXPECT_TRUE(hex->DotAll);
}

TEST_F(OldFilesTest, ListsBecomeLiteralOrRegexLists) {
  auto literal = Action("list-literal-v2.mxa");
  EXPECT_EQ(literal->ActionType, atReplace);
  EXPECT_EQ(literal->SearchType, stLiteralList);
  EXPECT_TRUE(literal->CaseSensitive);
  EXPECT_EQ(literal->SearchTexts, (std::vector<WideString>{u"a.b", u"c"}));
  EXPECT_EQ(literal->Replacements, (std::vector<WideString>{u"x", u"y"}));
  // An item without a label gets an empty one, which keeps the label list as long as the list of
  // texts.
  EXPECT_EQ(literal->TextLabels, (std::vector<AnsiString>{"first", ""}));
  EXPECT_EQ(literal->TextEnabled, (std::vector<bool>{true, true}));
  EXPECT_FALSE(literal->Concurrent);
  EXPECT_EQ(literal->Comments, u"Pairs");
  EXPECT_EQ(literal->TargetType, ttNone);

  auto regex = Action("list-regex-v2.mxa");
  EXPECT_EQ(regex->SearchType, stRegexList);
  EXPECT_TRUE(regex->CaseSensitive);
  EXPECT_FALSE(regex->WholeWords);
  EXPECT_FALSE(regex->DotAll);
  // Options that differ between items move into the patterns. The first item is a literal whose
  // dot is escaped, the second ignores case through (?i), and the third gets (?s) and word
  // boundaries. Its group makes both boundaries apply to both alternatives; without it, \be|f\b
  // would tie each to only one.
  EXPECT_EQ(regex->SearchTexts,
            (std::vector<WideString>{u"a\\.b", u"(?i)c\\(d\\)", u"(?s)\\b(?:e|f)\\b"}));
}

TEST_F(OldFilesTest, VersionOneActions) {
  auto search = Action("search-v1.mxa");
  EXPECT_EQ(search->SearchType, stRegex);
  EXPECT_TRUE(search->CaseSensitive);
  EXPECT_EQ(Marked(), "/v1/ (sub)|");
  EXPECT_TRUE(FSelection->SearchArchives());
  EXPECT_EQ(FSelection->IncludeMasks(), u"*.txt");

  auto replace = Action("replace-v1.mxa");
  EXPECT_EQ(replace->ActionType, atReplace);
  EXPECT_EQ(replace->BackupType, btMultiBak);
  EXPECT_EQ(replace->TargetType, ttSame) << "version 1 has no target block";
  EXPECT_EQ(replace->BackupLocation, "");

  auto collect = Action("collect-v1.mxa");
  EXPECT_EQ(collect->CollectSort, rsmTotalDec);
  EXPECT_FALSE(collect->GroupFiles);
  EXPECT_EQ(collect->CollectMinimum, 0);

  auto list = Action("list-v1.mxa");
  EXPECT_EQ(list->SearchType, stRegexList) << "one item is not case sensitive";
  // CaseSensitive is one flag for the whole list, so a mix of items cannot stay a literal list. As
  // a regex list it is case sensitive, and y opts out with (?i).
  EXPECT_EQ(list->SearchTexts, (std::vector<WideString>{u"x", u"(?i)y"}));
  EXPECT_EQ(list->TextLabels, (std::vector<AnsiString>{"", ""}));
  EXPECT_EQ(list->Comments, u"Old list");
  EXPECT_EQ(list->BackupType, btSingleBak);
}

TEST_F(OldFilesTest, ResultsOfOldVersionsOpenOnlyAsActions) {
  // The same file opens here through the action loader, so the refusal below concerns loading it
  // as results and not its content.
  auto action = Action("results-v2.mxr");
  EXPECT_EQ(action->SearchText, u"x");
  std::unique_ptr<TScandroftAction> a;
  std::unique_ptr<TScandroftResults> results;
  TResultsOptions options;
  const std::string message =
      Error([&] { LoadResultsFile(Old("results-v2.mxr"), FSelection, a, results, options); });
  const std::string first =
      "The file results-v2.mxr is a Scandroft Results file saved with Scandroft 1.x or "
      "2.x.\r\n\r\nScandroft versions 3.0 and later";
  // Compares just the opening of the long message; the next check looks for a passage further on,
  // so the line breaks there are covered too.
  EXPECT_EQ(message.substr(0, first.size()), first);
  EXPECT_NE(message.find("coexist just fine on your computer.  \r\n\r\nTo execute"),
            std::string::npos);
  // The Action call above had filled FSelection, so null here shows that the refused load cleared
  // it.
  EXPECT_EQ(FSelection, nullptr);
}

TEST_F(OldFilesTest, DamagedAndUnknownFilesGiveClearErrors) {
  struct TCase {
    const char* File;
    const char* Message;
  } cases[] = {
      {"version3.mxa",
       "This file was created with a more recent version of Scandroft.  Please upgrade your copy "
       "of Scandroft."},
      {"version0.mxa",
       "This file was created with a more recent version of Scandroft.  Please upgrade your copy "
       "of Scandroft."},
      {"unknown-type.mxa",
       "An unknown action type was found in the file you are trying to open.  Most likely, the "
       "file has been damaged."},
      {"list-as-action.mxf",
       "To open an action, please select a Scandroft Action or Scandroft Results file."},
      {"bad-target.mxa",
       "An invalid value was found in the file you are trying to open.  Most likely, the file "
       "has been damaged."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    std::unique_ptr<TScandroftAction> action;
    EXPECT_EQ(Error([&] { LoadActionFile(Old(c.File), FSelection, action); }), c.Message);
    // A failed load must leave neither a selection nor an action behind, so the caller never gets
    // a half-read one.
    EXPECT_EQ(FSelection, nullptr);
    EXPECT_EQ(action, nullptr);
  }
  for (const char* file : {"truncated.mxa", "huge-length.mxa", "huge-count.mxa"}) {
    SCOPED_TRACE(file);
    std::unique_ptr<TScandroftAction> action;
    // Here the type of the exception is what counts: reading past the data has to end as a stream
    // error, with no action handed out.
    EXPECT_THROW(LoadActionFile(Old(file), FSelection, action), EReadError);
    EXPECT_EQ(action, nullptr);
  }
  // Shorter than the header: read as XML, which it is not.
  std::unique_ptr<TScandroftAction> action;
  EXPECT_THROW(LoadActionFile(Old("short.mxa"), FSelection, action), EVXXMLReader);
}

TEST(OldFiles, TheHeaderIsRecognisedOrTheStreamRewound) {
  // Twelve bytes: nine letters, the 1A byte and two more. The length is explicit, so it does not
  // depend on a terminating zero.
  const std::string old = std::string("Scandroft\x1a\x02\x02", 12);
  TCustomMemoryStream a(old.data(), old.size());
  EXPECT_TRUE(IsOldBinaryFile(a));
  // The check consumes the nine letters and the 1A byte, leaving the stream at the two bytes that
  // follow, ready for the loader.
  EXPECT_EQ(a.Position(), 10);
  const std::string xml = "<?xml version=\"1.0\"?>";
  TCustomMemoryStream b(xml.data(), xml.size());
  EXPECT_FALSE(IsOldBinaryFile(b));
  // Back at the start, so an XML reader that takes over sees the whole text.
  EXPECT_EQ(b.Position(), 0);
  // Three bytes are fewer than the ten the check consumes; a short stream must give false and be
  // rewound, not raise a read error.
  TCustomMemoryStream c(xml.data(), 3);
  EXPECT_FALSE(IsOldBinaryFile(c));
  EXPECT_EQ(c.Position(), 0);
}

}  // namespace
}  // namespace scandroft
