/*
 * Checks the undo history as it is built, saved as XML and read back. Actions enter through
 * AddAction, which gives the id, puts the action first and works out its status; SaveToStream
 * writes the history and CreateFromStream reads it into a new one, so the tests can compare
 * objects as well as text. Hand-written XML covers input such as missing ids, malformed elements
 * and foreign envelopes. ReadError turns the outcome of a read into one string, which lets the
 * refusal tests be tables of input and message.
 */
#include <gtest/gtest.h>

#include "foundations/xml_reader/xml_reader.h"
#include "model/action/action.h"
#include "model/action/description.h"
#include "model/model.h"
#include "model/selection/file_selection.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_status.h"
#include "platform/streams.h"
#include "tests/model/undo/undo_test_support.h"

namespace scandroft {
namespace {

using undotest::FileRecord;
using undotest::HistoryFrom;
using undotest::RunAction;
using undotest::Saved;
using undotest::UndoFile;

class UndoHistory : public testing::Test {
 protected:
  void SetUp() override { InitModel(); }
};

// An "undoaction" of an editor save with one file.
std::string EditorSave(const std::string& id, const std::string& file) {
  // The id goes in as ready attribute text with its leading blank, such as ` id="40"`, so an empty
  // string gives an action without an id.
  return "<undoaction" + id + " actiondate=\"2020-01-02T03:04:05\" undostatus=\"fully\">" +
         "<file targetfile=\"" + file + "\" targetage=\"2020-01-02T03:04:05\" targetsize=\"7\" "
         "undostatus=\"ok\"/></undoaction>";
}

TEST(UndoStatusNames, EveryValueReadsBackAndOthersAreRefused) {
  // The loop walks the values as consecutive integers, so its bounds have to move when a value is
  // added before usfOk or after usfUndone.
  for (int v = usfOk; v <= usfUndone; ++v) {
    const auto value = static_cast<UndoStatusFile>(v);
    EXPECT_EQ(StrToUndoStatusFile(StoredName(value)), value);
  }
  for (int v = usaFully; v <= usaAllUndone; ++v) {
    const auto value = static_cast<UndoStatusAction>(v);
    EXPECT_EQ(StrToUndoStatusAction(StoredName(value)), value);
  }
  EXPECT_EQ(StoredName(usfNoBackupCreated), "nobackupcreated");
  EXPECT_EQ(StoredName(usaAllDeleted), "alldeleted");
  struct Case {
    std::function<void()> Read;
    const char* Message;
  } cases[] = {
      {[] { StrToUndoStatusAction("done"); },
       "\"done\" is not a valid value for type \"UndoStatusAction\""},
      {[] { StrToUndoStatusFile("done"); },
       "\"done\" is not a valid value for type \"UndoStatusFile\""},
      {[] { StrToUndoStatusFile("OK"); }, "\"OK\" is not a valid value for type \"UndoStatusFile\""},
  };
  for (const Case& c : cases) {
    try {
      c.Read();
      // Reached when the name was accepted; without it a missing exception would let the case
      // pass.
      ADD_FAILURE() << c.Message;
    } catch (const EVXXMLReader& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

TEST_F(UndoHistory, FileOrderIsNewestFirstAndStaysSo) {
  TScandroftUndo history;
  history.AddAction(TUndoAction::CreateSingleFile(FileRecord("/d/a.txt", 1)));  // A, oldest
  history.AddAction(TUndoAction::CreateSingleFile(FileRecord("/d/b.txt", 2)));  // B
  const std::string xml = Saved(history);
  EXPECT_LT(xml.find("id=\"2\""), xml.find("id=\"1\""));
  std::unique_ptr<TScandroftUndo> back = HistoryFrom(xml);
  ASSERT_EQ(back->Count(), 2);
  // Reading has to keep the order of the file. If each action read were put in front, as AddAction
  // does, the history would be turned round at every load.
  EXPECT_EQ(back->Actions(0).Id, 2);
  EXPECT_EQ(back->Actions(0).Files(0).TargetFile, "/d/b.txt");
  EXPECT_EQ(back->Actions(1).Id, 1);
  EXPECT_EQ(back->MaxActionId, 2);
}

TEST_F(UndoHistory, IdsAreGivenFromTheOldestWhenMaxActionIdIsMissingOrZero) {
  // An absent maximum and a stored 0 are treated alike: neither tells which ids were given, so all
  // the actions are numbered anew.
  for (const std::string max : {"", "<maxactionid>0</maxactionid>"}) {
    std::unique_ptr<TScandroftUndo> history = HistoryFrom(UndoFile(
        max + EditorSave(" id=\"40\"", "/a") + EditorSave("", "/b") + EditorSave("", "/c")));
    ASSERT_EQ(history->Count(), 3);
    // The stored id 40 is dropped. The last action in the file is the oldest and gets 1, so "/c"
    // is 1, "/b" is 2 and "/a" is 3, which is also the new maximum.
    EXPECT_EQ(history->Actions(0).Id, 3);
    EXPECT_EQ(history->Actions(1).Id, 2);
    EXPECT_EQ(history->Actions(2).Id, 1);
    EXPECT_EQ(history->MaxActionId, 3);
  }
  // With a maximum the stored ids stay.
  std::unique_ptr<TScandroftUndo> kept =
      HistoryFrom(UndoFile("<maxactionid>41</maxactionid>" + EditorSave(" id=\"40\"", "/a")));
  EXPECT_EQ(kept->Actions(0).Id, 40);
  EXPECT_EQ(kept->MaxActionId, 41);
}

TEST_F(UndoHistory, AddActionGivesTheNextIdAndPutsItFirst) {
  std::unique_ptr<TScandroftUndo> history =
      HistoryFrom(UndoFile("<maxactionid>7</maxactionid>" + EditorSave(" id=\"3\"", "/a")));
  // The next id comes from the maximum and not from the highest id present: with 7 stored and only
  // action 3 left, the new action gets 7 + 1 = 8.
  TUndoAction& added = history->AddAction(TUndoAction::CreateSingleFile(FileRecord("/n", 0)));
  EXPECT_EQ(added.Id, 8);
  EXPECT_EQ(&history->Actions(0), &added);
  EXPECT_EQ(history->MaxActionId, 8);
  EXPECT_TRUE(added.StatusValid);
  EXPECT_TRUE(added.Files(0).StatusValid);
  // Ids are not given again after a deletion.
  EXPECT_TRUE(history->DeleteAction(8));
  // The second deletion finds nothing and says so. The maximum stays 8 throughout, so the next
  // action gets 9 although 8 is free again.
  EXPECT_FALSE(history->DeleteAction(8));
  EXPECT_EQ(history->AddAction(TUndoAction::CreateSingleFile(FileRecord("/m", 0))).Id, 9);
}

TEST_F(UndoHistory, AMissingBackupIsRecordedAndDecidesTheActionStatus) {
  TUndoFileRecord missing = FileRecord("/d/x.txt", 0);
  // An empty backup name is what marks the backup as missing; the record still says that one was
  // needed, as the backupneeded="1" in the saved text below shows.
  missing.BackupFile.clear();
  struct Case {
    std::vector<TUndoFileRecord> Files;
    UndoStatusAction Status;
  } cases[] = {
      {{missing}, usaNo},
      {{missing, missing}, usaNo},
      {{missing, FileRecord("/d/y.txt", 1)}, usaPartially},
      {{FileRecord("/d/y.txt", 1)}, usaFully},
  };
  // The status follows from how many files have their backup: none gives usaNo, one of two gives
  // usaPartially and all give usaFully. AddAction works it out, so the files have to be in the
  // action before it is handed over.
  for (const Case& c : cases) {
    std::unique_ptr<TUndoAction> action = TUndoAction::CreateSingleFile(c.Files[0]);
    for (std::size_t i = 1; i < c.Files.size(); ++i) action->AddFile(c.Files[i]);
    TScandroftUndo history;
    EXPECT_EQ(history.AddAction(std::move(action)).Status, c.Status);
  }
  TScandroftUndo history;
  history.AddAction(TUndoAction::CreateSingleFile(missing));
  EXPECT_EQ(history.Actions(0).Files(0).Status, usfNoBackupCreated);
  const std::string xml = Saved(history);
  // The attributes are matched as one run, which shows both their order and that no backup
  // attribute stands between them.
  EXPECT_NE(xml.find("targetsize=\"1000\" backupneeded=\"1\" undostatus=\"nobackupcreated\""),
            std::string::npos)
      << xml;
  EXPECT_EQ(xml.find("backupfile"), std::string::npos);
  EXPECT_EQ(xml.find("backupage"), std::string::npos);
  EXPECT_EQ(xml.find("backupsize"), std::string::npos);
  EXPECT_NE(xml.find("undostatus=\"no\""), std::string::npos);
}

TEST_F(UndoHistory, AnEditorSaveHasNeitherSelectionNorAction) {
  TUndoFileRecord record = FileRecord("/home/u/notes/todo.txt", 0);
  // With a source set, the caption takes the file name from it, without the directory.
  record.SourceFile = "/home/u/notes/todo.txt";
  TScandroftUndo history;
  history.AddAction(TUndoAction::CreateSingleFile(record));
  const TUndoAction& save = history.Actions(0);
  EXPECT_TRUE(save.IsEditorSave());
  EXPECT_EQ(save.GetCaption(), "Edit file \"todo.txt\"");
  EXPECT_EQ(save.GetDescription(), u"File saved in Scandroft's built-in editor:");
  const std::string xml = Saved(history);
  EXPECT_EQ(xml.find("<fileselection"), std::string::npos);
  // The opening bracket is part of the search, so the "undoaction" element that is there does not
  // match.
  EXPECT_EQ(xml.find("<action"), std::string::npos);
  // Without a source the caption names the target.
  record.SourceFile.clear();
  EXPECT_EQ(TUndoAction::CreateSingleFile(record)->GetCaption(), "Edit file \"todo.txt\"");
}

TEST_F(UndoHistory, ARunKeepsCopiesOfItsSelectionAndAction) {
  std::unique_ptr<TUndoAction> run = RunAction("/w", 0);
  ASSERT_TRUE(run->FileSelection && run->ActionDef);
  EXPECT_FALSE(run->IsEditorSave());
  EXPECT_EQ(run->FileSelection->IncludeMasks(), u"*.txt;*.md");
  EXPECT_EQ(run->ActionDef->SearchText, u"colour");
  // Caption and description are those of the action definition, not texts of the undo action's
  // own, unlike the fixed wording of an editor save.
  EXPECT_EQ(run->GetCaption(), GetDefaultLabel(*run->ActionDef));
  EXPECT_EQ(run->GetDescription(), run->ActionDef->GetDescription());
  TScandroftUndo history;
  // The move leaves run empty, so from here on the original is reached through the history.
  history.AddAction(std::move(run));
  std::unique_ptr<TScandroftUndo> back = HistoryFrom(Saved(history));
  const TUndoAction& read = back->Actions(0);
  ASSERT_TRUE(read.FileSelection && read.ActionDef);
  // The definitions are compared by value; the one read back is a separate object, so comparing
  // the pointers would fail.
  EXPECT_EQ(*read.ActionDef, *history.Actions(0).ActionDef);
  EXPECT_EQ(read.FileSelection->IncludeMasks(), u"*.txt;*.md");
  EXPECT_EQ(read.FileCount(), 2);
}

// An answer for a client that fetches file lists when it shows them: runs
// carry their number of files, an editor save its file (which names it);
// one action's answer carries it whole. A file never says "filecount".
TEST_F(UndoHistory, AHistoryWithoutFileListsKeepsCountsAndOneActionComesWhole) {
  TScandroftUndo history;
  history.AddAction(RunAction("/w", 0));
  history.AddAction(TUndoAction::CreateSingleFile(FileRecord("/home/u/todo.txt", 1)));
  history.AddAction(RunAction("/v", 2));
  // Actions(0) is the newest, the "/v" run with id 3, which now has three files. The count in the
  // summary has to include a file added after AddAction.
  history.Actions(0).AddFile(FileRecord("/v/third.txt", 3));
  EXPECT_EQ(Saved(history).find("filecount"), std::string::npos);

  TMemoryStream listed;
  history.SaveToStream(listed, true, true);
  // Writing leaves the stream at its end, so it has to be set back before it can be read.
  listed.SetPosition(0);
  std::unique_ptr<TScandroftUndo> summary = TScandroftUndo::CreateFromStream("/h/l.mxu", listed);
  ASSERT_EQ(summary->Count(), 3);
  struct Case {
    std::int32_t Id;
    int Files, Omitted;
  } cases[] = {{3, 0, 3}, {2, 1, 0}, {1, 0, 2}};
  // The run with id 3 has its three files left out and the one with id 1 its two, while the editor
  // save, id 2, keeps its single file and omits none. HasFiles is therefore false for the runs
  // alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    const TUndoAction& action = *summary->FindAction(c.Id);
    EXPECT_EQ(action.FileCount(), c.Files);
    EXPECT_EQ(action.OmittedFiles, c.Omitted);
    EXPECT_EQ(action.HasFiles(), c.Omitted == 0);
    EXPECT_EQ(action.GetCaption(), history.FindAction(c.Id)->GetCaption());
    // A date counts in days and is stored to the second. One second is 1/86400, about 1.16e-5, so
    // the tolerance is just over a second.
    EXPECT_NEAR(action.Date, history.FindAction(c.Id)->Date, 1.2e-5) << "to the second";
  }
  EXPECT_EQ(summary->MaxActionId, 3);

  // Id 99 is not in the history. Its answer is still a readable history with the maximum id, only
  // without an action, so an unknown id is no error.
  for (const std::int32_t id : {3, 99}) {
    TMemoryStream one;
    history.SaveActionToStream(one, id);
    one.SetPosition(0);
    std::unique_ptr<TScandroftUndo> read = TScandroftUndo::CreateFromStream("/h/one.mxu", one);
    EXPECT_EQ(read->MaxActionId, 3);
    if (id == 99) {
      EXPECT_EQ(read->Count(), 0);
      continue;
    }
    ASSERT_EQ(read->Count(), 1);
    EXPECT_EQ(read->Actions(0).Id, 3);
    ASSERT_EQ(read->Actions(0).FileCount(), 3);
    EXPECT_TRUE(read->Actions(0).HasFiles());
    // The file added last is still at index 2, so the answer keeps the order of the files.
    EXPECT_EQ(read->Actions(0).Files(2).TargetFile, "/v/third.txt");
    // It takes the place of the action without files.
    std::unique_ptr<TUndoAction> old = summary->ReplaceAction(0, read->ExtractAction(0));
    // ReplaceAction hands back the action it took out, still with its count of omitted files,
    // while the one extracted from the answer now belongs to the summary.
    EXPECT_EQ(old->OmittedFiles, 3);
    EXPECT_EQ(summary->FindAction(3)->FileCount(), 3);
  }
}

TEST_F(UndoHistory, WriteReadWriteIsByteIdentical) {
  TScandroftUndo history;
  // The ampersand in the path has to be escaped in the XML and come back as a plain character.
  history.AddAction(RunAction("/srv/data & co", 3));
  // Besides markup characters and a tab, the name holds the bytes FF and FE, which are not valid
  // UTF-8. File names are kept as bytes, so these have to survive too.
  TUndoFileRecord odd = FileRecord("/tmp/<\"quoted\">\t\xff\xfe name", 9);
  odd.SourceFile = "/src/\xc3\xa9t\xc3\xa9.txt";
  odd.Hexadecimal = true;
  history.AddAction(TUndoAction::CreateSingleFile(odd));
  TUndoFileRecord created = FileRecord("/new/file.txt", 4);
  created.BackupNeeded = false;
  std::unique_ptr<TUndoAction> two = RunAction("/x", 5);
  two->AddFile(created);
  // The statuses are set after AddAction, since it works out the action's status itself and would
  // replace one set earlier.
  history.AddAction(std::move(two)).Files(0).Status = usfTargetModified;
  history.Actions(0).Status = usaPartially;

  const std::string first = Saved(history);
  std::unique_ptr<TScandroftUndo> back = HistoryFrom(first);
  // Comparing the second save with the first finds a loss in any field that is written. The checks
  // below compare with the original values, because something dropped already in the first save
  // would be missing from both texts.
  EXPECT_EQ(Saved(*back), first);
  EXPECT_EQ(back->Actions(1).Files(0).TargetFile, odd.TargetFile);
  EXPECT_EQ(back->Actions(1).Files(0).SourceFile, odd.SourceFile);
  // This size is above 4294967296, or 2 to the 32nd, so it would come back changed if it passed
  // through a 32-bit number on the way.
  EXPECT_EQ(back->Actions(2).Files(0).BackupSize, 5000000003LL);
  // A status read from a file does not count as valid, whereas AddAction marks a new one as valid.
  EXPECT_FALSE(back->Actions(0).StatusValid);
  // An empty history too.
  TScandroftUndo empty;
  EXPECT_EQ(Saved(*HistoryFrom(Saved(empty))), Saved(empty));
}

// The message of the error that reading Xml raises.
std::string ReadError(const std::string& xml, const std::string& fileName = "/h/test.mxu") {
  // The prefix tells which class was caught, so a case fixes the kind of error as well as its
  // text. Exception is caught last and so gets only what is neither of the other two, such as the
  // integer conversion errors. A read that succeeds gives "(no error)", which lets accepted files
  // stand in the same tables.
  try {
    HistoryFrom(xml, fileName);
  } catch (const EScandroftUndo& e) {
    return "EScandroftUndo: " + e.Message();
  } catch (const EVXXMLReader& e) {
    return "EVXXMLReader: " + e.Message();
  } catch (const Exception& e) {
    return "Exception: " + e.Message();
  }
  return "(no error)";
}

// An action with a selection or an action definition needs both. One with neither is read as an
// editor save if it has a file; with no file either, the missing "fileselection" is reported.
TEST_F(UndoHistory, MalformedUndoFilesAreRefusedWithTheirMessage) {
  // The date is required, so the bodies carry it to reach the error they are about; the case that
  // expects the date error leaves it out.
  const std::string date = " actiondate=\"2020-01-02T03:04:05\"";
  const std::string file = "<file targetfile=\"/a\"/>";
  struct Case {
    std::string Body;
    std::string Message;
  } cases[] = {
      {"<undoaction" + date + "><action/></undoaction>",
       "EVXXMLReader: Missing required child element \"fileselection\" for an element of type "
       "\"UndoAction\""},
      {"<undoaction" + date + "></undoaction>",
       "EVXXMLReader: Missing required child element \"fileselection\" for an element of type "
       "\"UndoAction\""},
      {"<undoaction" + date + "><fileselection/>" + file + "</undoaction>",
       "EVXXMLReader: Missing required child element \"action\" for an element of type "
       "\"UndoAction\""},
      {"<undoaction" + date + " undostatus=\"done\">" + file + "</undoaction>",
       "EVXXMLReader: \"done\" is not a valid value for type \"UndoStatusAction\""},
      {"<undoaction" + date + "><file undostatus=\"done\"/></undoaction>",
       "EVXXMLReader: \"done\" is not a valid value for type \"UndoStatusFile\""},
      {"<undoaction id=\"1\">" + file + "</undoaction>",
       "EVXXMLReader: Missing required attribute actiondate for an element of type "
       "\"UndoAction\""},
      {"<undoaction" + date + " label=\"x\">" + file + "</undoaction>",
       "EVXXMLReader: \"label\" is not a valid attribute for an element of type \"UndoAction\""},
      {"<undoaction" + date + "><file size=\"1\"/></undoaction>",
       "EVXXMLReader: \"size\" is not a valid attribute for an element of type \"UndoFile\""},
      {"<undoaction" + date + "><file><x/></file></undoaction>",
       "EVXXMLReader: Elements of type \"UndoFile\" must not contain any child elements"},
      {"<undoaction" + date + ">" + file + "<note/></undoaction>",
       "EVXXMLReader: \"note\" is not a child element for an element of type \"UndoAction\""},
      {"<undoaction" + date + "><file></fil></undoaction>",
       "EVXXMLReader: Opening tag \"file\" does not correspond with closing tag \"fil\""},
      {"<undoaction" + date + ">" + file + "</undoactio>",
       "EVXXMLReader: Opening tag \"undoaction\" does not correspond with closing tag "
       "\"undoactio\""},
      {"<history/>",
       "EVXXMLReader: \"history\" is not a child element for an element of type \"undofile\""},
      {"<maxactionid>many</maxactionid>", "Exception: 'many' is not a valid integer value"},
      {"<undoaction id=\"x\"" + date + ">" + file + "</undoaction>",
       "Exception: 'x' is not a valid integer value"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(UndoFile(c.Body)), c.Message) << c.Body;
  // The document is spelled out here because the attribute sits on the "undofile" element itself,
  // which UndoFile's body argument cannot reach.
  EXPECT_EQ(ReadError("<?xml version=\"1.0\"?><scandroft version=\"3.3\"><undofile a=\"1\"/>"
                      "</scandroft>"),
            "EVXXMLReader: Elements of type \"undofile\" must not have any attributes");
}

// A history whose action's selection nests folders Levels deep: the
// reader refuses it before the recursive readers above it run out of stack.
TEST_F(UndoHistory, DeeplyNestedHistoriesAreRefusedWithTheReadersError) {
  const std::string date = " actiondate=\"2020-01-02T03:04:05\"";
  // 300 levels is a little over the limit of 256 and shows that the limit itself is what refuses;
  // 40000 is the depth meant to strain the stack of a recursive reader.
  for (int levels : {40000, 300}) {
    std::string body = "<undoaction" + date + "><fileselection><drive name=\"/\">";
    for (int i = 0; i < levels; ++i) body += "<folder name=\"d\">";
    for (int i = 0; i < levels; ++i) body += "</folder>";
    body += "</drive></fileselection><action/></undoaction>";
    const std::string error = ReadError(UndoFile(body));
    // Searching backwards from position 0 tests for a prefix, so the byte position that ends the
    // message stays open.
    EXPECT_EQ(error.rfind("EVXXMLReader: Elements are nested deeper than 256 levels at byte position ", 0), 0u)
        << levels << ": " << error;
  }
}

// The prefix of the outer element and its further attributes do not matter, but its name, its
// version and its child do. Versions are matched as exact text and not by size: "3.0", "3.1" and
// "3.3" are read, while "3.2", "2.0" and " 3.3" with a blank all get the message about a more
// recent version. A missing version or an unknown child gives the "not a Scandroft file" message.
TEST_F(UndoHistory, TheEnvelopeDecidesWhetherItIsAnUndoFile) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string hint = "\r\n\r\nPlease select a Scandroft Undo file (*.mxu).";
  // The messages name the file without its directory: "/home/u/undo/old.mxu" is passed in below
  // and "old.mxu" is expected.
  const std::string notOurs = "EScandroftUndo: The file old.mxu is not a Scandroft file";
  const std::string newer =
      "EScandroftUndo: This file old.mxu was created with a more recent version of "
      "Scandroft.\r\nPlease upgrade your copy of Scandroft.";
  struct Case {
    std::string Xml;
    std::string Result;
  } cases[] = {
      {"<mxr:scandroft version=\"3.3\"><undofile/></mxr:scandroft>", "(no error)"},
      {"<scandroft version=\"3.0\"><undofile/></scandroft>", "(no error)"},
      {"<x:scandroft xmlns:x=\"u\" version=\"3.1\" other=\"1\"><undofile/></x:scandroft>",
       "(no error)"},
      {"<scandroft version=\"3.2\"><undofile/></scandroft>", newer},
      {"<scandroft version=\"2.0\"><undofile/></scandroft>", newer},
      {"<scandroft version=\" 3.3\"><undofile/></scandroft>", newer},
      {"<scandroft><undofile/></scandroft>", notOurs},
      {"<scandroft version=\"3.3\"/>", notOurs},
      {"<scandroft version=\"3.3\"></scandroft>", notOurs},
      {"<undofile version=\"3.3\"/>", notOurs},
      {"<scandroft version=\"3.3\"><undohistory/></scandroft>", notOurs},
      {"<scandroft version=\"3.3\"><fileselectionfile/></scandroft>",
       "EScandroftUndo: The file old.mxu is a Scandroft File Selection file." + hint},
      {"<scandroft version=\"3.3\"><actionfile/></scandroft>",
       "EScandroftUndo: The file old.mxu is a Scandroft Action file." + hint},
      {"<scandroft version=\"3.3\"><resultsfile/></scandroft>",
       "EScandroftUndo: The file old.mxu is a Scandroft Results file." + hint},
      {"<scandroft version=\"3.3\"><libraryfile/></scandroft>",
       "EScandroftUndo: The file old.mxu is a Scandroft Library file." + hint},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadError(head + c.Xml, "/home/u/undo/old.mxu"), c.Result) << c.Xml;
  // No XML declaration.
  EXPECT_EQ(ReadError("<scandroft version=\"3.3\"><undofile/></scandroft>").rfind("EVXXMLReader: ", 0),
            0u);
}

TEST_F(UndoHistory, TheFactoryMakesTheObjectThatIsRead) {
  // The tag is a member the reader knows nothing of, so finding 42 in it afterwards shows that the
  // factory's own object came back.
  struct TTagged : TScandroftUndo {
    int Tag = 42;
  };
  const std::string xml = UndoFile("<maxactionid>5</maxactionid>" + EditorSave("", "/a"));
  TCustomMemoryStream stream(xml.data(), xml.size());
  std::unique_ptr<TScandroftUndo> history = TScandroftUndo::CreateFromStream(
      "h.mxu", stream, [] { return std::make_unique<TTagged>(); });
  // The cast gives null if the reader made a plain TScandroftUndo, and the assertion then stops
  // the test before the pointer is used.
  auto* tagged = dynamic_cast<TTagged*>(history.get());
  ASSERT_NE(tagged, nullptr);
  EXPECT_EQ(tagged->Tag, 42);
  // The maximum and the action have to be in this same object, so the content was read into it and
  // not into another one.
  EXPECT_EQ(tagged->MaxActionId, 5);
  EXPECT_EQ(tagged->Count(), 1);
}

}  // namespace
}  // namespace scandroft
