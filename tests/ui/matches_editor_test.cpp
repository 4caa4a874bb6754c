// The match editor without a window: a file on disk, results built in
// code, typing, navigation, replacing, undo and saving.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "conversion/converter.h"
#include "editor_controls/ide/editor_ide.h"
#include "editor_controls/schemes/cscs_list.h"
#include "editor_controls/schemes/cscs_parser.h"
#include "editor_model/undo.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/editor_file.h"
#include "foundations/unicode/data_format.h"
#include "model/action/action.h"
#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "model/results/results_file.h"
#include "model/undo/undo_action.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "tests/editor_model/support/recording_canvas.h"
#include "tests/editor_model/support/test_view_host.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"
#include "ui/editor/matches_editor.h"
#include "ui/editor/matches_models.h"
#include "ui/colors/results_colors.h"
#include "ui/prefs/installed_schemes.h"
#include "ui/prefs/prefs.h"
#include "ui/prefs/scheme_extensions.h"
#include "ui/ui.h"

namespace scandroft::test {
namespace {

// Results of a replace run over `text`: one section over the whole text,
// a match at each occurrence of word, replaced by replacement.
struct TRunFixture {
  TRunFixture(const std::string& text, const std::u16string& word,
              const std::u16string& replacement) {
    TScandroftAction action;
    action.ActionType = atReplace;
    Results.SetAction(action);
    File = Results.AddFile(nullptr);
    const auto size = static_cast<std::int64_t>(text.size());
    TResultsSection* s = File->AddSection(
        TVXEditorDataBuffered::CreateFromBytes(AnsiString(text), dfUTF8), 1, 0, size, -1, u"");
    s->SetOffsets(0, 0, size);
    const std::string w(word.begin(), word.end());
    for (std::size_t at = text.find(w); at != std::string::npos; at = text.find(w, at + 1)) {
      const auto a = static_cast<std::int64_t>(at), b = a + static_cast<std::int64_t>(w.size());
      TResultsMatch* m = s->AddMatch(-1, u"", a, b, a, b);
      m->SetTarget(0, replacement, a, b);
      m->SetTargetReplaced(false);
    }
  }
  std::vector<std::int64_t> Starts() const {
    std::vector<std::int64_t> starts;
    for (int i = 0; i < File->Sections(0)->MatchCount(); ++i)
      starts.push_back(File->Sections(0)->Matches(i)->FileStart());
    return starts;
  }
  TScandroftResults Results;
  TResultsFile* File;
};

class MatchesEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitModel();
    InitUi();
  }
  MatchesEditorTest() {
    Prefs()->DefaultBackupType = btSingleBak;
    Editor = TVXCustomEditorControl::New<TScandroftMatchesEditor>(Host);
    Editor->Resized(Host.Size.Width, Host.Size.Height);
    Editor->SetUndo(&Undo);
    Editor->OnSaveUndo = [this](TScandroftMatchesEditor&, std::unique_ptr<TUndoAction> action) {
      Saves.push_back(std::move(action));
    };
  }
  ~MatchesEditorTest() override { Editor.reset(); }

  TVXLinearEditor& Linear() { return *dynamic_cast<TVXLinearEditor*>(Editor->Model()); }
  std::string Text() {
    AnsiString bytes;
    Editor->FileData().GetAllBytes(Editor->FileData().Format, bytes);
    return bytes;
  }
  // Typed through the model, as a user types: each change lands in an undo step.
  void Type(std::int64_t at, const std::u16string& text) {
    auto& model = dynamic_cast<TVXEditorText&>(*Editor->Model());
    model.SetCaret(*model.CaretPosFromOffset(at));
    model.SelectOffsets(false, at, at);
    model.InsertTypedText(text);
  }

  void Paint() {
    TRecordingCanvas canvas;
    Editor->Paint({}, canvas);
  }
  // The shipped schemes installed for one test.
  struct TSchemes {
    explicit TSchemes(const std::string& none) : None(none) {
      ListInstalledSchemes(SCANDROFT_SCHEME_DIR);
      Prefs()->SchemeExtensions().Bind(InstalledSchemes());
    }
    ~TSchemes() {
      ListInstalledSchemes(None);
      Prefs()->SchemeExtensions().Bind(InstalledSchemes());
    }
    std::string None;
  };

  TTempDir Dir;
  TTestViewHost Host;
  TUndoBase Undo;
  std::unique_ptr<TScandroftMatchesEditor> Editor;
  std::vector<std::unique_ptr<TUndoAction>> Saves;
};

TEST_F(MatchesEditorTest, TypingBeforeAMatchMovesNoHighlightAndASaveCarriesTheEdits) {
  const std::string text = "one cat two cat three cat\n";
  const std::string path = Dir.Write("pets.txt", text);
  TRunFixture run(text, u"cat", u"tiger");
  Editor->OpenFile(path, &run.Results, run.File, smrMatch);
  EXPECT_TRUE(Editor->HasResults());
  EXPECT_TRUE(Editor->CorrectOnSave());
  EXPECT_TRUE(Editor->UsesMatchParser());

  Type(0, u"0123456789");
  Linear().ClampOffset(0);
  Editor->GotoMatch(false);
  EXPECT_EQ(Linear().GetSelStart(), 14);
  EXPECT_EQ(Linear().GetSelEnd(), 17);
  EXPECT_EQ(Linear().GetCaretOffset(), 17);
  Editor->GotoMatch(false);
  EXPECT_EQ(Linear().GetSelStart(), 22);

  Linear().ClampOffset(15);
  EXPECT_TRUE(Editor->HasMatchAtCaret());
  Editor->MakeReplacement(false);
  EXPECT_EQ(Text(), "0123456789one tiger two cat three cat\n");
  EXPECT_TRUE(run.File->Sections(0)->Matches(0)->SourceReplaced());
  ASSERT_GT(Undo.UndoCount(), 0);
  EXPECT_EQ(Undo.UndoList().back()->GetCaption(), "make replacement");
  EXPECT_EQ(Undo.UndoList().back()->GetDescription(),
            "replacing the search match \"cat\" with \"tiger\"");

  // Undo and redo go through the data notifications: the corrector follows.
  Undo.Undo();
  EXPECT_EQ(Text(), "0123456789one cat two cat three cat\n");
  EXPECT_TRUE(run.File->Sections(0)->Matches(0)->SourceReplaced()) << "kept as the step set it";
  Linear().ClampOffset(0);
  Editor->GotoMatch(false);
  EXPECT_EQ(Linear().GetSelStart(), 14);
  EXPECT_EQ(Linear().GetSelEnd(), 17);
  Undo.Redo();
  EXPECT_EQ(Text(), "0123456789one tiger two cat three cat\n");
  Linear().ClampOffset(20);
  Editor->GotoMatch(false);
  EXPECT_EQ(Linear().GetSelStart(), 24);
  EXPECT_EQ(Linear().GetSelEnd(), 27);
  // Backwards from a match's end: that match, the caret at its start; then
  // the replaced one before it.
  Editor->GotoMatch(true);
  EXPECT_EQ(Linear().GetCaretOffset(), 24);
  Editor->GotoMatch(true);
  EXPECT_EQ(Linear().GetSelStart(), 19);
  EXPECT_EQ(Linear().GetSelEnd(), 14);
  EXPECT_EQ(Linear().GetCaretOffset(), 14);

  Editor->Save();
  EXPECT_EQ(ReadFile(path), "0123456789one tiger two cat three cat\n");
  // Every later stored offset moved by 10 plus the length change (2).
  EXPECT_EQ(run.Starts(), (std::vector<std::int64_t>{14, 24, 34}));
  EXPECT_EQ(run.File->Sections(0)->Matches(1)->FileStop(), 27);
  EXPECT_EQ(Editor->Correction()->Corrector.Count(), 0);
  // The existing file got a backup and the owner one undo record.
  EXPECT_EQ(ReadFile(path + ".bak"), text);
  ASSERT_EQ(Saves.size(), 1u);

  // After the save stored and current offsets agree again.
  Linear().ClampOffset(20);
  Editor->GotoMatch(false);
  EXPECT_EQ(Linear().GetSelStart(), 24);
}

TEST_F(MatchesEditorTest, NavigationEndsAtTheDataEndsAndReplacingNeedsAReplaceRun) {
  const std::string text = "a cat\n";
  const std::string path = Dir.Write("a.txt", text);
  TRunFixture run(text, u"cat", u"dog");
  Editor->OpenFile(path, &run.Results, run.File, smrMatch);
  Linear().ClampOffset(5);
  Editor->GotoMatch(false);
  EXPECT_EQ(Linear().GetCaretOffset(), 6) << "the end of the data";
  Linear().ClampOffset(1);
  Editor->GotoMatch(true);
  EXPECT_EQ(Linear().GetCaretOffset(), 0);

  TScandroftAction search;
  search.ActionType = atSearch;
  run.Results.SetAction(search);
  Linear().ClampOffset(3);
  EXPECT_FALSE(Editor->HasMatchAtCaret());
  Linear().ClampOffset(0);
  Editor->MakeReplacement(false);  // no match here: nothing
  EXPECT_EQ(Text(), text);
  for (const auto& step : Undo.UndoList()) EXPECT_NE(step->GetCaption(), "make replacement");
}

// Modes 2 and 3 over a target that is its own source: a save corrects
// both sides.
TEST_F(MatchesEditorTest, ReplacedAndReplacementModesCorrectBothSidesOfTheirOwnTarget) {
  for (TSyntaxMatchRole mode : {smrReplaced, smrReplacement}) {
    SCOPED_TRACE(int(mode));
    const std::string text = "x cat y cat\n";
    const std::string path = Dir.Write("same.txt", text);
    for (bool ownTarget : {false, true}) {
      SCOPED_TRACE(ownTarget);
      TRunFixture run(text, u"cat", u"lion");
      TScandroftFileSelection selection;
      auto* node = dynamic_cast<TFSFile*>(
          selection.Root()->FindOrCreateChild("w/same.txt", false, true, false));
      ASSERT_NE(node, nullptr);
      if (ownTarget) {
        run.File->SetFileNode(frSource, node);
        run.File->SetTargetFile(node);
      }
      ASSERT_EQ(run.File->TargetIsSource(), ownTarget);
      Editor->OpenFile(path, &run.Results, run.File, mode);
      Type(0, u"++");
      Editor->Save();
      const TResultsMatch& second = *run.File->Sections(0)->Matches(1);
      // The shown side always moves; the other one when it is the same file.
      const std::int64_t moved = 10, kept = ownTarget ? 10 : 8;
      EXPECT_EQ(second.FileStart(), mode == smrReplaced ? moved : kept);
      EXPECT_EQ(second.TargetStart(), mode == smrReplaced ? kept : moved);
      WriteFile(path, text);
      run.File->SetFileNode(frSource, nullptr);
      run.File->SetTargetFile(nullptr);
      // This run's results end here, still linked: the next OpenFile must
      // let go of them before it reads its file.
      Undo.Clear();
    }
  }
}

TEST_F(MatchesEditorTest, ASaveKeepsTheMarkStateAndTakesNamesLiterally) {
  const std::string script = "#!/bin/sh\necho hi\n";
  const std::string path = Dir.Write("run.sh", script);
  Editor->OpenFile(path, nullptr, nullptr, smrNone);
  Type(script.size(), u"echo bye\n");
  Editor->Save();
  EXPECT_EQ(ReadFile(path), script + "echo bye\n") << "no byte order mark gained";
  EXPECT_EQ(Saves.size(), 1u);

  // A file with a mark keeps it.
  const std::string marked = Dir.Write("marked.txt", "\xEF\xBB\xBFhello\n");
  Editor->OpenFile(marked, nullptr, nullptr, smrNone);
  Type(0, u">");
  Editor->Save();
  EXPECT_EQ(ReadFile(marked), "\xEF\xBB\xBF>hello\n");
  // So does UTF-16 with its mark, which it needs to be read back at all.
  const std::string wide = Dir.Write("wide.txt", std::string("\xFF\xFEh\0i\0", 6));
  Editor->OpenFile(wide, nullptr, nullptr, smrNone);
  ASSERT_EQ(Editor->FileData().Format, dfUTF16LE);
  Type(0, u">");
  Editor->Save();
  EXPECT_EQ(ReadFile(wide), std::string("\xFF\xFE>\0h\0i\0", 8));

  // Placeholders in the name are the name.
  const std::string odd = Dir.Write("50%FOLDER%.txt", "abc");
  Editor->OpenFile(odd, nullptr, nullptr, smrNone);
  Type(0, u"z");
  Editor->Save();
  EXPECT_EQ(ReadFile(odd), "zabc");

  // A new file: no backup, no undo record.
  Saves.clear();
  Editor->SaveFile(Dir / "new.txt");
  EXPECT_EQ(ReadFile(Dir / "new.txt"), "zabc");
  EXPECT_FALSE(PathExists(Dir / "new.txt.bak"));
  EXPECT_TRUE(Saves.empty());
}

// An 8-bit file (read as UTF-8, its high bytes as themselves) takes typed
// characters in its own encoding; stored offsets follow the file's bytes.
TEST_F(MatchesEditorTest, ASaveWritesAnEightBitFileInItsOwnEncoding) {
  const TVXDataFormat saved = SystemDataFormat;
  const struct {
    TVXDataFormat System;
    std::u16string Typed;
    std::string Written;  // the typed text in the file
  } cases[] = {
      {dfUTF8, u"Gr\u00F6\u00DFe ", "Gr\xF6\xDF" "e "},
      {dfWin1252, u"\u20AC ", "\x80 "},
      {dfWin1252, u"a\u00E9", "a\xE9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Written);
    SystemDataFormat = c.System;
    const std::string text = "K\xE4se, one cat\n";
    const std::string path = Dir.Write("kaese.txt", text);
    TRunFixture run(text, u"cat", u"dog");
    Editor->OpenFile(path, &run.Results, run.File, smrMatch);
    ASSERT_EQ(Editor->FileData().Format, dfUTF8);
    Type(0, c.Typed);
    Editor->Save();
    EXPECT_EQ(ReadFile(path), c.Written + text);
    EXPECT_EQ(ReadFile(path + ".bak"), text);
    // The stored match lies where the file holds it, and the highlight
    // where the data does.
    const auto inFile = static_cast<std::int64_t>((c.Written + text).find("cat"));
    EXPECT_EQ(run.Starts(), (std::vector<std::int64_t>{inFile}));
    EXPECT_EQ(Editor->Correction()->Corrector.Correct(inFile), static_cast<std::int64_t>(Text().find("cat")));
    EXPECT_FALSE(Editor->FileData().Modified);
    // A second save writes the same bytes.
    Editor->Save();
    EXPECT_EQ(ReadFile(path), c.Written + text);
    DeleteFile(path + ".bak");
  }
  SystemDataFormat = saved;
}

TEST_F(MatchesEditorTest, ACharacterAnEightBitFileCannotHoldStopsTheSave) {
  const TVXDataFormat saved = SystemDataFormat;
  SystemDataFormat = dfUTF8;
  const std::string text = "K\xE4se\n";
  const std::string path = Dir.Write("k.txt", text);
  Editor->OpenFile(path, nullptr, nullptr, smrNone);
  Type(0, u"\u20AC");
  try {
    Editor->Save();
    ADD_FAILURE() << "saved";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("U+20AC"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(ReadFile(path), text);
  EXPECT_FALSE(PathExists(path + ".bak"));
  EXPECT_TRUE(Saves.empty());

  // UTF-8 files stay UTF-8.
  const std::string utf8 = Dir.Write("u.txt", "K\xC3\xA4se\n");
  Editor->OpenFile(utf8, nullptr, nullptr, smrNone);
  Type(0, u"\u20AC");
  Editor->Save();
  EXPECT_EQ(ReadFile(utf8), "\xE2\x82\xAC" "K\xC3\xA4se\n");
  SystemDataFormat = saved;
}

TEST_F(MatchesEditorTest, AFailingBackupLeavesFileAndResultsAsTheyWere) {
  const std::string text = "one cat\n";
  const std::string path = Dir.Write("b.txt", text);
  ASSERT_TRUE(ForceDirectories(Dir / "b.txt.bak"));  // where the backup would go
  TRunFixture run(text, u"cat", u"dog");
  Editor->OpenFile(path, &run.Results, run.File, smrMatch);
  Type(0, u"12345");
  EXPECT_THROW(Editor->Save(), Exception);
  EXPECT_EQ(ReadFile(path), text);
  EXPECT_EQ(run.Starts(), (std::vector<std::int64_t>{4}));
  EXPECT_GT(Editor->Correction()->Corrector.Count(), 0);
  EXPECT_TRUE(Saves.empty());
}

TEST_F(MatchesEditorTest, OpeningChoosesTheViewAndALoadErrorLeavesAnEmptyFile) {
  // Binary in the results: bytes in hex.
  const std::string bin = Dir.Write("data.bin", std::string("\x00\x01\x02zz", 5));
  TRunFixture run(std::string("\x00\x01\x02zz", 5), u"zz", u"");
  run.File->SetBinary(true);
  Editor->OpenFile(bin, &run.Results, run.File, smrMatch);
  EXPECT_TRUE(Editor->HexEditor());
  EXPECT_EQ(Editor->FileData().Format, dfBytes);
  EXPECT_EQ(Editor->FileData().Size, 5);

  // A missing file: raised, and an empty UTF-16 file is left.
  EXPECT_THROW(Editor->OpenFile(Dir / "missing.txt", nullptr, nullptr, smrNone), Exception);
  EXPECT_EQ(Editor->FileData().Size, 0);
  EXPECT_EQ(Editor->FileData().Format, dfUTF16LE);
  EXPECT_FALSE(Editor->CorrectOnSave());
}

// A large file stays on disk and is read as it is shown; an edit saved over
// it keeps every byte the editor never read.
TEST_F(MatchesEditorTest, ALargeFileIsReadBlockByBlockAndSavedWhole) {
  std::string text;
  for (int i = 0; static_cast<std::int64_t>(text.size()) < TVXEditorFile::kLazyThreshold; ++i)
    text += "line " + std::to_string(i) + " of the large file\n";
  const std::string path = Dir.Write("large.txt", text);
  Editor->OpenFile(path, nullptr, nullptr, smrNone);
  EXPECT_TRUE(Editor->FileData().SourceSeekable());
  EXPECT_EQ(Editor->FileData().Size, static_cast<std::int64_t>(text.size()));
  Type(0, u"Z");
  Editor->Save();
  EXPECT_EQ(ReadFile(path), "Z" + text);

  const std::string small = Dir.Write("small.txt", "a small file\n");
  Editor->OpenFile(small, nullptr, nullptr, smrNone);
  EXPECT_FALSE(Editor->FileData().SourceSeekable());
}

// A spreadsheet reader that writes two columns under headers.
bool FakeSheet(const std::string&, TVXEditorData& output, TConvertColumnHeaders& headers,
               TConvertNotices&) {
  output.AppendText(u"1\t2\n3\t4\n");
  headers = {{0, u"A", 0, 0, 1}, {8, u"B", 0, 0, 1}};
  return true;
}

TEST_F(MatchesEditorTest, DocumentsOpenReadOnlyWithHeadersThenTextWithout) {
  TScandroftConverter converter(Dir.Path());
  converter.SetReader(ckExcel, FakeSheet);
  Editor->Converter = &converter;
  const std::string sheet = Dir.Write("book.xls", "not read by the fake");
  Editor->OpenFile(sheet, nullptr, nullptr, smrNone);
  auto* ide = dynamic_cast<TVXEditorIDE*>(Editor->Model());
  ASSERT_NE(ide, nullptr);
  EXPECT_TRUE(Editor->FileData().ReadOnly);
  EXPECT_EQ(ide->ColumnHeaders().size(), 2u);
  EXPECT_EQ(Text().size(), 16u) << "UTF-16 text";

  const std::string plain = Dir.Write("plain.txt", "hello\n");
  Editor->OpenFile(plain, nullptr, nullptr, smrNone);
  ide = dynamic_cast<TVXEditorIDE*>(Editor->Model());
  EXPECT_FALSE(Editor->FileData().ReadOnly);
  EXPECT_TRUE(ide->ColumnHeaders().empty());
  EXPECT_TRUE(ide->ColumnLeaders().empty());
  EXPECT_EQ(Text(), "hello\n");
}

TEST_F(MatchesEditorTest, ZipMembersOpenAsTextOrThroughTheConverter) {
  const std::string zip = Dir / "pack.zip";
  {
    TListedVCLZip* archive = ArchiveList().OpenArchive(zip, true);
    ASSERT_NE(archive, nullptr);
    TMemoryStream text, sheet;
    text.Write("inside\n", 7);
    sheet.Write("xx", 2);
    ASSERT_EQ(archive->ZipFromStream(text, "docs/a.txt"), 1);
    ASSERT_EQ(archive->ZipFromStream(sheet, "b.xls"), 1);
    ArchiveList().ReleaseArchive(archive, true);
  }
  TScandroftConverter converter(Dir.Path());
  converter.SetReader(ckExcel, FakeSheet);
  Editor->Converter = &converter;

  Editor->OpenArchivedFile("docs/a.txt", zip, nullptr, nullptr, smrNone);
  EXPECT_EQ(Text(), "inside\n");
  EXPECT_EQ(Editor->FileData().FileName, zip + "::docs/a.txt");
  EXPECT_FALSE(Editor->FileData().ReadOnly);

  Editor->OpenArchivedFile("b.xls", zip, nullptr, nullptr, smrNone);
  EXPECT_TRUE(Editor->FileData().ReadOnly);
  EXPECT_EQ(Editor->FileData().FileName, zip + "::b.xls");
  EXPECT_EQ(dynamic_cast<TVXEditorIDE*>(Editor->Model())->ColumnHeaders().size(), 2u);

  // A missing member or archive: an empty file, no error.
  Editor->OpenArchivedFile("none.txt", zip, nullptr, nullptr, smrNone);
  EXPECT_EQ(Editor->FileData().Size, 0);
  Editor->OpenArchivedFile("a.txt", Dir / "none.zip", nullptr, nullptr, smrNone);
  EXPECT_EQ(Editor->FileData().Size, 0);
}

// Whoever shows another file need not unlink the editor from the results
// of the previous run first: they may end before the next open, and
// nothing of the new file is coloured or read through them.
TEST_F(MatchesEditorTest, TheNextOpenLetsGoOfResultsThatEnded) {
  TSchemes schemes(Dir / "no schemes");
  const std::string zip = Dir / "next.zip";
  {
    TListedVCLZip* archive = ArchiveList().OpenArchive(zip, true);
    ASSERT_NE(archive, nullptr);
    TMemoryStream member;
    member.Write("next cat\n", 9);
    ASSERT_EQ(archive->ZipFromStream(member, "next.txt"), 1);
    ArchiveList().ReleaseArchive(archive, true);
  }
  const std::string text = "one cat two cat\n";
  const std::string next = Dir.Write("next.txt", "next cat\n");
  enum TOpen { oFile, oArchived, oMissing };
  const struct {
    const char* Name;
    bool Binary;
    TOpen Next;
  } cases[] = {{"pets.txt", false, oFile},     {"pets.cpp", false, oFile},
               {"pets.txt", false, oArchived}, {"pets.bin", true, oFile},
               {"pets.cpp", false, oMissing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.Next));
    {
      const std::string path = Dir.Write(c.Name, text);
      TRunFixture run(text, u"cat", u"dog");
      run.File->SetBinary(c.Binary);
      Editor->OpenFile(path, &run.Results, run.File, smrMatch);
      ASSERT_TRUE(Editor->UsesMatchParser());
      Paint();
    }
    switch (c.Next) {
      case oFile: Editor->OpenFile(next, nullptr, nullptr, smrNone); break;
      case oArchived: Editor->OpenArchivedFile("next.txt", zip, nullptr, nullptr, smrNone); break;
      case oMissing:
        EXPECT_THROW(Editor->OpenFile(Dir / "missing.txt", nullptr, nullptr, smrNone), Exception);
        break;
    }
    Paint();
    EXPECT_FALSE(Editor->HasResults());
    EXPECT_FALSE(Editor->UsesMatchParser());
    EXPECT_EQ(Editor->Results(), nullptr);
    EXPECT_EQ(Editor->MatchesParser().Link().ResultsFile, nullptr);
    EXPECT_EQ(Editor->PlugInParser().Link().ResultsFile, nullptr);
  }
}

// Data that declares itself XML is coloured by the XML scheme under the
// highlights when no scheme claims its name; a name a scheme claims wins.
TEST_F(MatchesEditorTest, XmlDataWithoutASchemeOfItsNameGetsTheXmlScheme) {
  TSchemes schemes(Dir / "no schemes");
  const std::string text = "<?xml version=\"1.0\"?>\n<a>cat</a>\n";
  const struct {
    const char* Name;
    std::string Bytes;
    const char* SchemeOf;  // a name the expected scheme colours
  } cases[] = {{"feed.data", text, "x.xml"},
               {"feed.cpp", text, "x.cpp"},
               {"plain.data", "<a>cat</a>\n", nullptr},
               {"late.data", "\n<?xml version=\"1.0\"?><a>cat</a>\n", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Dir.Write(c.Name, c.Bytes);
    TRunFixture run(c.Bytes, u"cat", u"dog");
    Editor->OpenFile(path, &run.Results, run.File, smrMatch);
    ASSERT_TRUE(Editor->UsesMatchParser());
    if (!c.SchemeOf) {
      EXPECT_EQ(Editor->SyntaxParser(), &Editor->MatchesParser());
    } else {
      const int index = Prefs()->FindScheme(c.SchemeOf);
      ASSERT_GE(index, 0);
      EXPECT_EQ(Editor->SyntaxParser(), &Editor->PlugInParser());
      EXPECT_EQ(Editor->PlugInParser().PlugIn(), &InstalledSchemes().GetParser(index));
    }
    Paint();
    Editor->ClearResults();
  }
}

// Screen and paper colour the highlights and the scheme under them from
// their own sets; a dark custom set prints dark on white.
TEST_F(MatchesEditorTest, ScreenAndPrintColoursComeFromTheirOwnSets) {
  TSchemes schemes(Dir / "no schemes");
  TScandroftPrefs saved;
  saved.Assign(*Prefs());
  TScandroftPrefs& prefs = *Prefs();
  prefs.ResultsColorsPreset = -1;
  prefs.SyntaxColorsPreset = -1;
  for (int entry = 0; entry < prefs.SyntaxColors().Count(); ++entry) {
    prefs.SyntaxColors().GetColors(entry).FGColor = 0xFFFFFF;
    prefs.SyntaxColors().GetColors(entry).BGColor = 0x202020;
  }
  prefs.ResultsColors().GetColors(2).FGColor = 0xFFFFFF;
  prefs.ResultsColors().GetColors(2).BGColor = 0x400000;
  prefs.DerivePrintColors();
  ASSERT_NE(prefs.GetPrintResultsColors().GetColors(2).BGColor,
            prefs.GetResultsColors().GetColors(2).BGColor);

  const std::string text = "int cat = 1;\n";
  for (const char* name : {"cats.cpp", "cats.txt"}) {
    SCOPED_TRACE(name);
    const std::string path = Dir.Write(name, text);
    TRunFixture run(text, u"cat", u"dog");
    Editor->OpenFile(path, &run.Results, run.File, smrMatch);
    const bool scheme = Editor->SyntaxParser() == &Editor->PlugInParser();
    ASSERT_EQ(scheme, std::string(name) == "cats.cpp");
    auto expectSets = [&](bool print) {
      const TSyntaxColors& results =
          print ? prefs.GetPrintResultsColors() : prefs.GetResultsColors();
      const TSyntaxColors& syntax = print ? prefs.GetPrintSyntaxColors() : prefs.GetSyntaxColors();
      const TSyntaxColor& matched = scheme ? Editor->PlugInParser().ColorMatched
                                           : Editor->MatchesParser().Highlights[0];
      EXPECT_EQ(matched.BGColor, results.GetColors(2).BGColor) << print;
      EXPECT_EQ(matched.FGColor, results.GetColors(2).FGColor) << print;
      if (scheme) {
        auto& cscs = dynamic_cast<TCSCSParser&>(*Editor->PlugInParser().PlugIn());
        EXPECT_EQ(cscs.GetSyntaxColors(0).BGColor,
                  syntax.GetColors(cscs.PaletteEntry(0)).BGColor) << print;
      }
    };
    Editor->ApplyPrintColors();
    expectSets(true);
    Editor->ApplyScreenColors();
    expectSets(false);
    Editor->ClearResults();
  }
  prefs.Assign(saved);
}

}  // namespace
}  // namespace scandroft::test
