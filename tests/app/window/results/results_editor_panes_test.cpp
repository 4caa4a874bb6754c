// The results and editor panes in the window, offscreen: runs shown and
// followed into files, results files, the questions before edits are lost,
// and printing into PDF files.
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <filesystem>
#include <regex>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/panes/dock_layouts.h"
#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/common/frame_print.h"
#include "app/window/common/popup_external_editors.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/results/frame_results.h"
#include "editor_controls/ide/editor_ide.h"
#include "editor_controls/print/qt/print_preview.h"
#include "editor_controls/print/qt/qt_print_device.h"
#include "editor_model/text/editor_text.h"
#include "engine/run/scandroft_core.h"
#include "foundations/editdata/editor_file.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/fs_item.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/editor_controls/print/qt/print_qt_pdf.h"
#include "tests/support/file_io.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "ui/favorites/favorites.h"
#include "ui/prefs/editor_prefs.h"
#include "ui/prefs/prefs.h"
#include "ui/history/history_menu.h"
#include "app/window/common/pane_favorites.h"
#include "ui/editor/matches_editor.h"
#include "ui/qt/dravik_progress_widget.h"
#include "ui/qt/history_qt.h"
#include "ui/qt/matches_editor_widget.h"
#include "ui/qt/results_widgets.h"
#include "ui/results/results_views.h"
#include "ui/results/scandroft_data.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

// Notes whether the progress bar showed each time a question came.
class TWatchingPresenter : public TScriptedPresenter {
 public:
  int Present(const TMessenger& messenger, std::string& editText, int& choiceIndex) override {
    if (Form) ProgressShown.push_back(Form->FrameResults->Progress()->isVisible());
    if (Form) BusyShown.push_back(Form->FrameAction->ActionExecute->isEnabled());
    if (Form) ResultsShown.push_back(Form->FrameResults->ResultsView()->Control().Data().Size);
    return TScriptedPresenter::Present(messenger, editText, choiceIndex);
  }
  TFormScandroft* Form = nullptr;
  std::vector<bool> ProgressShown;
  std::vector<bool> BusyShown;
  std::vector<std::int64_t> ResultsShown;
};

class PanesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindowTests();
    fs::create_directories(FDir / "tree");
    fs::create_directories(FDir / "out");
  }

  std::string Tree() const { return FDir / "tree"; }

  // A window set up to replace "needle" by "pin" in the tree, not run.
  std::unique_ptr<TFormScandroft> ReplaceWindow(std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"-folder", Tree(), "-replace", "-literal",
                                          "-searchtext", "needle", "-replacetext", "pin",
                                          "-backup", "3", "0"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    auto form = OpenWindow(arguments);
    EXPECT_TRUE(WaitIdle(*form));
    FPresenter.Form = form.get();
    return form;
  }

  void Run(TFormScandroft& form, QAction* command) {
    command->trigger();
    ASSERT_TRUE(WaitIdle(form));
  }

  static TScandroftMatchesEditor& Editor(TFormScandroft& form) {
    return form.FrameEditor->MatchesEditor();
  }

  // Typed through the model, as a user types.
  static void Type(TFormScandroft& form, std::int64_t at, const std::u16string& text) {
    auto& model = dynamic_cast<TVXEditorText&>(*Editor(form).Model());
    model.SetCaret(*model.CaretPosFromOffset(at));
    model.SelectOffsets(false, at, at);
    model.InsertTypedText(text);
  }

  static std::string EditorBytes(TFormScandroft& form) {
    AnsiString bytes;
    TVXEditorFile& data = Editor(form).FileData();
    data.GetAllBytes(data.Format, bytes);
    return bytes;
  }

  static TResultsFile* ResultsFileOf(TFormScandroft& form, const std::string& path) {
    TScandroftResults* results = form.FrameResults->Results();
    for (int i = 0; results && i < results->FileCount(); ++i)
      if (results->Files(i)->SourceFile() &&
          results->Files(i)->SourceFile()->GetPath(false) == path)
        return results->Files(i);
    return nullptr;
  }

  TTempDir FDir;
  TWatchingPresenter FPresenter;
};

// The run asks before it writes the file open with edits. Yes saves them
// and the run leaves the saved file alone; No drops the edits and closes
// the file before the run writes it; Cancel keeps both as they were. A
// hard link to the file is the file.
TEST_F(PanesTest, ARunWritingTheOpenFileAsksFirst) {
  struct Case {
    const char* Name;
    bool ThroughLink;
    int Answer;
    std::string OnDisk;     // a.txt after the run
    bool EditorKeepsFile;   // still open, with the edits
    bool Error11;
  };
  const Case cases[] = {
      {"yes", false, mrYes, "typed a needle\n", false, true},
      {"no", false, mrNo, "a pin\n", false, false},
      {"cancel", false, mrCancel, "a needle\n", true, false},
      {"no, through a hard link", true, mrNo, "a pin\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(Tree());
    fs::create_directories(Tree());
    FDir.Write("tree/a.txt", "a needle\n");
    FDir.Write("tree/b.txt", "needle\n");
    const std::string a = Tree() + "/a.txt";
    const std::string link = FDir / "out/link.txt";
    fs::remove(link);
    ASSERT_EQ(::link(a.c_str(), link.c_str()), 0);
    auto form = ReplaceWindow();
    ASSERT_TRUE(form->FrameEditor->OpenFile(c.ThroughLink ? link : a));
    Type(*form, 0, u"typed ");
    ASSERT_TRUE(form->FrameEditor->Modified());
    FPresenter.Shown.clear();
    FPresenter.ProgressShown.clear();
    FPresenter.BusyShown.clear();
    FPresenter.Answers = {c.Answer};
    Run(*form, form->FrameAction->ActionExecute);
    EXPECT_TRUE(FPresenter.Saw("You have modified the file")) << c.Name;
    EXPECT_TRUE(FPresenter.Saw("leaves it out"));
    ASSERT_EQ(FPresenter.ProgressShown.size(), 1u);
    EXPECT_TRUE(FPresenter.ProgressShown[0]) << "the bar shows while the run asks";
    EXPECT_FALSE(FPresenter.BusyShown[0]) << "no second run while one asks";
    EXPECT_FALSE(form->FrameResults->Progress()->isVisible()) << "and hides after it";
    EXPECT_EQ(ReadFile(a), c.OnDisk);
    EXPECT_EQ(ReadFile(Tree() + "/b.txt"), "pin\n");
    if (c.EditorKeepsFile) {
      EXPECT_EQ(EditorBytes(*form), "typed a needle\n");
      EXPECT_TRUE(form->FrameEditor->Modified());
    } else {
      EXPECT_EQ(form->FrameEditor->FileName(), "");
      EXPECT_EQ(Editor(*form).FileData().Size, 0);
      EXPECT_FALSE(form->windowTitle().contains(".txt]")) << form->windowTitle().toStdString();
    }
    TResultsFile* file = ResultsFileOf(*form, a);
    ASSERT_NE(file, nullptr);
    if (c.Error11) {
      EXPECT_EQ(file->ErrorType(), etTargetFail);
      EXPECT_NE(file->ErrorMessage().find("changed during the run"), std::string::npos);
    }
    // Nothing temporary stays beside the file: the files, the run's backups
    // and (after Yes) the editor's own.
    for (const auto& entry : fs::directory_iterator(Tree())) {
      const std::string name = entry.path().filename();
      EXPECT_TRUE(name == "a.txt" || name == "b.txt" || name.ends_with(".bak") ||
                  (c.Answer == mrYes && name == "Backup 1 of a.txt"))
          << name;
    }
    form.reset();
  }
}

TEST_F(PanesTest, AMatchOfAPreviewOpensTheSourceAndOfAnExecuteTheTarget) {
  FDir.Write("tree/a.txt", "one needle here\n");
  const std::string source = Tree() + "/a.txt";
  for (bool execute : {false, true}) {
    SCOPED_TRACE(execute ? "execute" : "preview");
    fs::remove_all(FDir / "out");
    fs::create_directories(FDir / "out");
    auto form = ReplaceWindow({"-target", "1", "0", FDir / "out"});
    Run(*form, execute ? form->FrameAction->ActionExecute : form->FrameAction->ActionPreview);
    TResultsFile* file = ResultsFileOf(*form, source);
    ASSERT_NE(file, nullptr);
    ASSERT_GE(file->SectionCount(), 1);
    TResultsMatch* match = file->Sections(0)->Matches(0);
    form->FrameEditor->EditResultsMatch(match, true);
    const std::string expected = execute ? FDir / "out/a.txt" : source;
    EXPECT_EQ(form->FrameEditor->FileName(), expected);
    const auto& selection =
        dynamic_cast<const TTextSelectionRange&>(Editor(*form).Model()->GetSelection());
    std::int64_t low = 0, high = 0;
    selection.GetOrderedOffsets(low, high);
    EXPECT_EQ(low, 4);
    EXPECT_EQ(high, execute ? 7 : 10);  // "pin" / "needle"
    // The editor follows the results it shows.
    EXPECT_EQ(Editor(*form).Results(), form->FrameResults->Results());
  }
}

// Opening a match scrolls the editor to it, wherever it lies in a long
// file, whether the editor was hidden behind another pane or beside the
// results already.
TEST_F(PanesTest, AnOpenedMatchLiesInsideTheVisibleLines) {
  const std::vector<int> needles = {36, 341, 486, 99825};
  std::string text;
  for (int line = 1; line <= 100000; ++line)
    text += std::find(needles.begin(), needles.end(), line) != needles.end()
                ? "a needle on line " + std::to_string(line) + "\n"
                : "line " + std::to_string(line) + "\n";
  FDir.Write("tree/long.txt", text);
  auto form = ReplaceWindow();
  Run(*form, form->FrameAction->ActionPreview);
  TResultsFile* file = ResultsFileOf(*form, Tree() + "/long.txt");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->SectionCount(), 4);
  for (bool sideBySide : {false, true}) {
    if (sideBySide) form->ApplyDockLayout(static_cast<int>(TDockLayout::SideBySide));
    for (int i : {3, 1, 0, 2}) {
      SCOPED_TRACE((sideBySide ? "side by side, line " : "tabbed, line ") + std::to_string(needles[i]));
      if (!sideBySide) form->PanelResults->raise();
      form->FrameEditor->EditResultsMatch(file->Sections(i)->Matches(0), false);
      auto& model = dynamic_cast<TVXEditorText&>(*Editor(*form).Model());
      // Laid out and painted as a person would see it.
      ASSERT_TRUE(WaitUntil([&] { return form->FrameEditor->isVisible() && model.LinesPerPage() > 3; }, 5000));
      QApplication::processEvents();
      const int line = needles[i] - 1;  // the model counts from 0
      EXPECT_LE(model.TopLine(), line);
      EXPECT_LT(line, model.TopLine() + model.LinesPerPage());
      EXPECT_EQ(static_cast<const TTextCaretPos&>(model.GetCaret()).Line, line);
    }
  }
}

// A second run replaces the results the editor shows: the editor lets go
// of the old ones first, then links the new ones, and reopening works.
TEST_F(PanesTest, ANewRunReplacesTheResultsTheEditorShows) {
  FDir.Write("tree/a.txt", "one needle here\n");
  const std::string source = Tree() + "/a.txt";
  auto form = ReplaceWindow();
  Run(*form, form->FrameAction->ActionPreview);
  TResultsFile* file = ResultsFileOf(*form, source);
  ASSERT_NE(file, nullptr);
  form->FrameEditor->EditResultsFile(file, frSource);
  const TScandroftResults* first = form->FrameResults->Results();
  ASSERT_EQ(Editor(*form).Results(), first);
  Run(*form, form->FrameAction->ActionPreview);
  ASSERT_NE(form->FrameResults->Results(), nullptr);
  EXPECT_EQ(Editor(*form).Results(), form->FrameResults->Results());
  EXPECT_TRUE(Editor(*form).HasResults());
  TResultsFile* again = ResultsFileOf(*form, source);
  form->FrameEditor->EditResultsFile(again, frSource);
  EXPECT_EQ(form->FrameEditor->FileName(), source);
  // Clearing unlinks before the results go.
  form->FrameResults->ClearResults();
  EXPECT_EQ(form->FrameResults->Results(), nullptr);
  EXPECT_EQ(Editor(*form).Results(), nullptr);
  EXPECT_FALSE(Editor(*form).HasResults());
}

// A new run starts on an empty view: what its bar stands over is its own.
TEST_F(PanesTest, ANewRunClearsTheLastRunsResultsAtItsStart) {
  FDir.Write("tree/a.txt", "a needle\n");
  auto form = ReplaceWindow();
  Run(*form, form->FrameAction->ActionPreview);
  ASSERT_GT(form->FrameResults->ResultsView()->Control().Data().Size, 0);
  // The run asks about the edited file while its bar shows.
  ASSERT_TRUE(form->FrameEditor->OpenFile(Tree() + "/a.txt"));
  Type(*form, 0, u"typed ");
  FPresenter.ResultsShown.clear();
  FPresenter.Answers = {mrCancel};
  Run(*form, form->FrameAction->ActionExecute);
  ASSERT_EQ(FPresenter.ResultsShown.size(), 1u);
  EXPECT_EQ(FPresenter.ResultsShown[0], 0);
  EXPECT_GT(form->FrameResults->ResultsView()->Control().Data().Size, 0) << "its own results follow";
}

// The details view's messages wrap whatever Word Wrap says of the results.
TEST_F(PanesTest, TheDetailsViewWrapsItsMessages) {
  auto form = ReplaceWindow();
  TFrameResults& pane = *form->FrameResults;
  for (int i = 0; i < 2; ++i) {
    pane.ActionWordWrap->trigger();
    EXPECT_EQ(pane.ResultsView()->Control().WordWrap() != 0, pane.ActionWordWrap->isChecked());
    EXPECT_NE(pane.DetailsView()->Control().WordWrap(), 0);
  }
}

// Results read from a file, as a batch run saves them, link the file opened
// from them: its matches show, and Next match has somewhere to go.
TEST_F(PanesTest, AFileOpenedFromLoadedResultsShowsItsMatches) {
  FDir.Write("tree/a.txt", "one needle here\nneedle\n");
  const std::string source = Tree() + "/a.txt";
  const std::string saved = FDir / "out/batch.mxr";
  {
    auto form = ReplaceWindow();
    Run(*form, form->FrameAction->ActionPreview);
    form->FrameResults->SaveResultsFile(saved);
  }
  auto form = ReplaceWindow();
  ASSERT_TRUE(form->FrameResults->LoadResultsFile(saved));
  TResultsFile* file = ResultsFileOf(*form, source);
  ASSERT_NE(file, nullptr);
  form->FrameEditor->EditResultsFile(file, frSource);
  EXPECT_EQ(form->FrameEditor->FileName(), source);
  EXPECT_TRUE(Editor(*form).HasResults());
  EXPECT_EQ(Editor(*form).ShowMode(), smrMatch);
}

TEST_F(PanesTest, WithoutAutoUpdateAnOptionChangeOnlyEnablesUpdate) {
  FDir.Write("tree/a.txt", "one needle here\n");
  auto form = ReplaceWindow();
  TFrameResults& pane = *form->FrameResults;
  Run(*form, form->FrameAction->ActionPreview);
  pane.ActionAutoUpdate->trigger();
  ASSERT_FALSE(pane.AutoUpdate());
  form->UpdateCommands();
  EXPECT_FALSE(pane.ActionUpdate->isEnabled());
  const std::u16string before = pane.ViewText();
  pane.OptionChanged(robDisplay, rdoFile);
  form->UpdateCommands();
  EXPECT_TRUE(pane.Stale());
  EXPECT_TRUE(pane.ActionUpdate->isEnabled());
  EXPECT_EQ(pane.ViewText(), before);
  EXPECT_EQ(pane.ComboDisplay->currentIndex(), rdoFile);
  pane.ActionUpdate->trigger();
  EXPECT_FALSE(pane.Stale());
  EXPECT_NE(pane.ViewText(), before);
  // With it on, a change rebuilds at once.
  pane.ActionAutoUpdate->trigger();
  const std::u16string files = pane.ViewText();
  pane.OptionChanged(robDisplay, rdoMatchContextNumber);
  EXPECT_FALSE(pane.Stale());
  EXPECT_NE(pane.ViewText(), files);
}

// A results file saved, opened again, then one with an XML error: the
// error changes nothing, options included, and the assistant says why.
TEST_F(PanesTest, AResultsFileWithAnXmlErrorChangesNothing) {
  FDir.Write("tree/a.txt", "one needle here\n");
  auto form = ReplaceWindow();
  TFrameResults& pane = *form->FrameResults;
  Run(*form, form->FrameAction->ActionPreview);
  const std::string saved = FDir / "out/run.mxr";
  pane.SaveResultsFile(saved);
  const std::u16string text = pane.ViewText();
  ASSERT_TRUE(pane.LoadResultsFile(saved));
  EXPECT_EQ(pane.ViewText(), text);
  EXPECT_EQ(pane.ResultsFileName(), saved);
  EXPECT_TRUE(form->windowTitle().contains("[run.mxr]")) << form->windowTitle().toStdString();
  EXPECT_EQ(Editor(*form).Results(), nullptr) << "no file of the results is open";

  pane.OptionChanged(robTotals, rtoBefore);
  const TResultsOptions options = pane.Options();
  const TScandroftResults* results = pane.Results();
  const std::u16string shown = pane.ViewText();
  std::string broken = ReadFile(saved);
  broken.resize(broken.size() * 2 / 3);
  broken += "<file name=\"x\" <<";
  // Stored options that differ, to show they are not taken.
  const std::string bad = FDir.Write("out/bad.mxr", broken);
  EXPECT_FALSE(pane.LoadResultsFile(bad));
  EXPECT_EQ(pane.Results(), results);
  EXPECT_EQ(pane.Options(), options);
  EXPECT_EQ(pane.ViewText(), shown);
  EXPECT_EQ(pane.ResultsFileName(), saved);
  EXPECT_TRUE(form->FrameAssistant->ShowingError());
  EXPECT_TRUE(form->FrameAssistant->Text().contains("Unable to Open Scandroft Results"));

  // The history keeps the file that opened; once it is gone, choosing it
  // asks, and giving up takes it off the list.
  ASSERT_EQ(pane.FileHistory().Count(), 1);
  EXPECT_EQ(pane.FileHistory().Items(0), saved);
  // The file shown goes into the favourites, and opens from there.
  TFavorites& favorites = pane.Favorites().Favorites();
  ASSERT_TRUE(favorites.OnCanAddItem());
  favorites.AddToFolder(favorites.Root());
  ASSERT_EQ(favorites.Root().ItemCount(), 1);
  const auto& favorite = dynamic_cast<const TFavoritesFile&>(favorites.Root().Items(0));
  EXPECT_EQ(favorite.FileName, saved);
  pane.ClearResults();
  EXPECT_FALSE(form->windowTitle().contains("[run.mxr]")) << "cleared";
  favorites.OnSelectItem(favorite);
  EXPECT_NE(pane.Results(), nullptr);
  EXPECT_EQ(pane.ResultsFileName(), saved);
  results = pane.Results();
  fs::remove(saved);
  FPresenter.Answers = {mrCancel};
  pane.FileHistory().OnHistory(0);
  EXPECT_TRUE(FPresenter.Saw("does not seem to exist any longer"));
  EXPECT_EQ(pane.FileHistory().Count(), 0);
  EXPECT_EQ(pane.Results(), results);
}

TEST_F(PanesTest, ExportWritesTheViewsTextAsUtf8WithLineFeeds) {
  FDir.Write("tree/\xC3\xA4.txt", "\xC3\xA4 needle\n");
  auto form = ReplaceWindow();
  Run(*form, form->FrameAction->ActionPreview);
  const std::string out = FDir / "out/export.txt";
  form->FrameResults->ExportResults(out);
  const std::string text = ReadFile(out);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_NE(text.find("\xC3\xA4.txt"), std::string::npos) << text;
  EXPECT_NE(text.find("needle"), std::string::npos) << text;
}

// A hex search's rows have no line number: the column shows each row's
// byte offset in the hex editor's digits, never a "0".
TEST_F(PanesTest, HexRowsShowTheirByteOffsetWhereLinesShowTheirNumber) {
  std::string bytes(0x260, '\x01');
  bytes.replace(0x25, 3, "\xCA\xFE\xBA");
  bytes.replace(0x251, 3, "\xCA\xFE\xBA");
  FDir.Write("tree/data.bin", bytes);
  auto form = OpenWindow({"-folder", Tree(), "-search", "-searchbytes", "CA FE BA", "-preview"});
  ASSERT_TRUE(WaitIdle(*form));
  ASSERT_NE(form->FrameResults->Results(), nullptr);
  const std::string out = FDir / "out/hex.txt";
  form->FrameResults->ExportResults(out);
  const std::string text = ReadFile(out);
  std::vector<std::string> numbers;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch row;
    if (std::regex_search(line, row, std::regex("^ *([0-9A-F]+)  [0-9A-F]{2} ")))
      numbers.push_back(row[1]);
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"00000020", "00000250"})) << text;
}

TEST_F(PanesTest, ABinaryFileThenATextFileInOneEditor) {
  const std::string binary = FDir.Write("tree/b.bin", std::string("\x00\x01\x02zz", 5));
  const std::string textFile = FDir.Write("tree/t.txt", "plain text\n");
  auto form = ReplaceWindow();
  TResultsFile record;
  record.SetBinary(true);
  ASSERT_TRUE(form->FrameEditor->OpenFile(binary, &record, smrNone));
  EXPECT_TRUE(Editor(*form).HexEditor());
  EXPECT_EQ(Editor(*form).FileData().Size, 5);
  ASSERT_TRUE(form->FrameEditor->OpenFile(textFile));
  EXPECT_FALSE(Editor(*form).HexEditor());
  EXPECT_TRUE(form->windowTitle().contains("[t.txt]")) << form->windowTitle().toStdString();
  EXPECT_FALSE(form->windowTitle().contains("[b.bin]"));
  ASSERT_EQ(form->FrameEditor->FileHistory().Count(), 2);
  EXPECT_EQ(form->FrameEditor->FileHistory().Items(0), textFile);
  EXPECT_EQ(EditorBytes(*form), "plain text\n");
  // The same unchanged file again keeps the edits.
  Type(*form, 0, u"x");
  ASSERT_TRUE(form->FrameEditor->OpenFile(textFile));
  EXPECT_EQ(EditorBytes(*form), "xplain text\n");
  // A missing file asks, and giving up opens nothing.
  FPresenter.Answers = {mrCancel};
  EXPECT_FALSE(form->FrameEditor->OpenFile(FDir / "tree/gone.txt"));
  EXPECT_TRUE(FPresenter.Saw("does not seem to exist any longer"));
  EXPECT_EQ(EditorBytes(*form), "xplain text\n");
}

// Print into a PDF: the preview prints and closes.
void PrintThrough(TFormScandroft& form, const std::string& pdf, const std::function<void()>& print) {
  TVXEditorPrintPreview& preview = SharedPrintPreview(form);
  preview.Device().SetOutputFile(QString::fromStdString(pdf));
  preview.Device().PrinterChanged();
  QTimer::singleShot(0, &preview, [&preview] {
    preview.BtnPrintClick();
    preview.reject();
  });
  print();
}

TEST_F(PanesTest, PrintingWithoutAPrinterWritesPdfsOfTheResultsAndTheEditor) {
  FDir.Write("tree/a.txt", "one needle here\n");
  auto form = ReplaceWindow();
  Run(*form, form->FrameAction->ActionPreview);
  const std::string results = FDir / "out/results.pdf";
  PrintThrough(*form, results, [&] { form->FrameResults->ActionPrint->trigger(); });
  ASSERT_TRUE(fs::exists(results));
  const std::string printed = PdfPageText(results, 1);
  EXPECT_NE(printed.find("needle"), std::string::npos) << printed;
  EXPECT_NE(printed.find("a.txt"), std::string::npos) << printed;

  form->FrameEditor->EditResultsFile(ResultsFileOf(*form, Tree() + "/a.txt"), frSource);
  TScandroftMatchesEditor& editor = Editor(*form);
  const TSyntaxColor before = editor.MatchesParser().GetSyntaxColors(1);
  const std::string text = FDir / "out/editor.pdf";
  PrintThrough(*form, text, [&] { form->FrameEditor->ActionPrint->trigger(); });
  ASSERT_TRUE(fs::exists(text));
  EXPECT_NE(PdfPageText(text, 1).find("one needle here"), std::string::npos);
  const TSyntaxColor after = editor.MatchesParser().GetSyntaxColors(1);
  EXPECT_EQ(after.FGColor, before.FGColor);
  EXPECT_EQ(after.BGColor, before.BGColor);
}

// The recording editor writes its file only once it has everything.
std::string WaitForRecord(const std::string& path) {
  WaitUntil([&] { return access(path.c_str(), F_OK) == 0; }, 10000);
  return access(path.c_str(), F_OK) == 0 ? ReadFile(path) : "(no record)";
}

// The default external editor gets a file from the results: from the
// editor pane's ways in and from the results view's menu at the caret,
// with the match's line and column when sections are lines. The name
// with blanks, quotes and a command substitution stays one argument and
// reaches no shell.
TEST_F(PanesTest, TheResultsOpenTheirFilesInTheDefaultExternalEditor) {
  const std::string name = "My \"odd\" 'notes' $(touch pwned).txt";
  const std::string path = FDir.Write("tree/" + name, "first line\nsecond has needle here\n");
  auto form = ReplaceWindow();
  TScandroftAction action;
  action.Assign(form->FrameAction->Action());
  action.SectionType = scLine;
  form->FrameAction->SetAction(action);
  Run(*form, form->FrameAction->ActionPreview);
  TResultsFile* file = ResultsFileOf(*form, path);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(form->FrameResults->Results()->LineSections());

  // Configured after the window loaded its preferences; gone after the test.
  auto recorder = std::make_unique<TScandroftEditorPrefs>();
  recorder->Caption = "Recorder";
  recorder->CommandLine =
      std::string("\"") + RECORD_ARGS_PATH + "\" \"%FILE%\" -l%LINE% -c%COL% -r%START%-%STOP%";
  recorder->Default = true;
  Prefs()->Editors.push_back(std::move(recorder));
  struct TForget {
    ~TForget() { Prefs()->Editors.clear(); }
  } forget;
  const std::string expected =
      "[" + path + "]\n[-l2]\n[-c12]\n[-r22-28]\nfd 0 1 2\ncwd " + fs::current_path().string() + "\n";

  {
    const std::string record = FDir / "out/record1";
    TScopedEnv env("RECORD_ARGS_FILE", record);
    TResultsMatch* match = nullptr;
    for (int i = 0; i < file->SectionCount() && !match; ++i)
      if (file->Sections(i)->MatchCount() > 0) match = file->Sections(i)->Matches(0);
    ASSERT_NE(match, nullptr);
    form->FrameEditor->EditResultsMatch(match, false);
    EXPECT_EQ(WaitForRecord(record), expected);
    EXPECT_EQ(form->FrameEditor->FileName(), "") << "the external editor took it";
  }

  // The menu built for the caret's match in the results view.
  TFrameResults& pane = *form->FrameResults;
  const std::u16string text = pane.ViewText();
  const std::size_t at = text.find(u"needle");
  ASSERT_NE(at, std::u16string::npos);
  auto& view = dynamic_cast<TVXEditorText&>(pane.ResultsView()->Control().IDE());
  // Offsets count bytes of the view's UTF-16 text.
  view.SetCaret(*view.CaretPosFromOffset(static_cast<std::int64_t>(at * sizeof(char16_t))));
  TPopupExternalEditors& menu = *form->PopupExternalEditorsResults;
  menu.aboutToShow();  // as the menu pops up
  EXPECT_EQ(menu.FileName(), path);
  std::vector<int> tags;
  for (const TExternalEditorItem& item : menu.Items()) tags.push_back(item.Tag);
  EXPECT_EQ(tags.front(), 0) << "the recorder first";
  EXPECT_NE(std::find(tags.begin(), tags.end(), eeQuillonAll), tags.end()) << "results given";
  EXPECT_EQ(tags.back(), eeScandroft);
  {
    const std::string record = FDir / "out/record2";
    TScopedEnv env("RECORD_ARGS_FILE", record);
    menu.ItemClick(0);
    EXPECT_EQ(WaitForRecord(record), expected);
  }
  EXPECT_FALSE(fs::exists(Tree() + "/pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
  // Into the editor pane, with the matches of the results.
  menu.ItemClick(eeScandroft);
  EXPECT_EQ(form->FrameEditor->FileName(), path);
  EXPECT_TRUE(Editor(*form).HasResults());

  // No file at the caret: the single disabled item.
  pane.ClearResults();
  menu.aboutToShow();  // as the menu pops up
  ASSERT_EQ(menu.Items().size(), 1u);
  EXPECT_EQ(menu.Items()[0].Tag, eeNone);
  EXPECT_FALSE(menu.Items()[0].Enabled);
}

// An editor that does not start is told in the assistant of the window
// whose menu ran it, from either of its two menus.
TEST_F(PanesTest, AnEditorThatDoesNotStartIsToldInTheAssistant) {
  const std::string path = FDir.Write("tree/notes.txt", "needle\n");
  auto form = ReplaceWindow();
  auto missing = std::make_unique<TScandroftEditorPrefs>();
  missing->Caption = "Gone";
  missing->CommandLine = "\"" + (FDir / "no-such-editor") + "\" \"%FILE%\"";
  Prefs()->Editors.push_back(std::move(missing));
  struct TForget {
    ~TForget() { Prefs()->Editors.clear(); }
  } forget;
  for (TPopupExternalEditors* menu :
       {form->PopupExternalEditorsFileSelector, form->PopupExternalEditorsResults}) {
    form->FrameAssistant->ResetHint();
    menu->BuildForFile(path, nullptr, 0, 0, 1, 1, nullptr);
    menu->ItemClick(0);
    ASSERT_TRUE(form->FrameAssistant->ShowingError()) << menu->objectName().toStdString();
    const QString text = form->FrameAssistant->Text();
    EXPECT_TRUE(text.contains("Unable to Run Gone")) << text.toStdString();
    EXPECT_TRUE(text.contains("no-such-editor")) << text.toStdString();
  }
}

// A right click in either view pops up its own menu: the results view's
// with the ways to open the file at the caret, the details view's with
// copying.
TEST_F(PanesTest, EachViewPopsUpItsOwnMenu) {
  FDir.Write("tree/a.txt", "one needle here\n");
  auto form = ReplaceWindow();
  Run(*form, form->FrameAction->ActionPreview);
  TFrameResults& pane = *form->FrameResults;
  const auto popup = [](QAbstractScrollArea* view) {
    auto shown = std::make_shared<QStringList>();
    QTimer::singleShot(0, [shown] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        shown->append(menu->objectName());
        for (QAction* action : menu->actions())
          if (!action->isSeparator()) shown->append(action->text());
        menu->close();
      }
    });
    QWidget* target = view->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &event);
    QApplication::processEvents();
    return shown->join('|').toStdString();
  };
  EXPECT_EQ(popup(pane.ResultsView()),
            "PopupResults|&Copy|Copy Appe&nd|Select &All|&Edit in Scandroft|Open &With|"
            "Edit with &Quillon Pro");
  EXPECT_EQ(popup(pane.DetailsView()), "PopupResultsDetails|&Copy|Copy Appe&nd|Select &All");
  // The details' commands work on the details.
  pane.DetailsView()->Control().ShowFileMessages(pane.Results(), pane.Options());
  pane.ActionErrorSelectAll->trigger();
  EXPECT_EQ(pane.DetailsView()->Control().IDE().HasSelection(),
            pane.DetailsView()->Control().Data().Size > 0);
}

// A right click or the Menu key in the editor pops up the pane's menu:
// editing, moving between matches, the file and the view toggles, each
// enabled as the editor's state allows.
TEST_F(PanesTest, TheEditorPopsUpItsMenuWithCommandsEnabledByItsState) {
  FDir.Write("tree/a.txt", "one needle here\n");
  auto form = ReplaceWindow();
  TFrameEditor& pane = *form->FrameEditor;
  const auto click = [&] { return PoppedUpMenu([&] { RightClick(pane.Editor()->viewport()); }); };
  // A new empty file: nothing to undo, cut, copy, select, delete, print or
  // move between.
  EXPECT_EQ(click(),
            "PopupEditor|(&Undo <nothing>)|(&Redo <nothing>)|(Cu&t)|(&Copy)|&Paste|(&Delete)|"
            "(Select &All)|(Previous &Match)|(Ne&xt Match)|(R&eplace)|(Re&vert)|Save A&s...|"
            "(Pri&nt...)|&Word Wrap|&Line Numbers [x]|Auto &Indent");
  Run(*form, form->FrameAction->ActionPreview);
  TResultsFile* file = ResultsFileOf(*form, Tree() + "/a.txt");
  ASSERT_NE(file, nullptr);
  pane.EditResultsMatch(file->Sections(0)->Matches(0), false);
  // The match selected at the caret: it can be replaced, deleted, printed.
  EXPECT_EQ(click(),
            "PopupEditor|&Undo selection|(&Redo <nothing>)|Cu&t|&Copy|&Paste|&Delete|"
            "Select &All|Previous &Match|Ne&xt Match|R&eplace|Re&vert|Save A&s...|Pri&nt...|"
            "&Word Wrap|&Line Numbers [x]|Auto &Indent");
  Type(*form, 0, u"x");
  pane.ActionSelectAll->trigger();
  // The caret at the end: no match there to replace or revert.
  EXPECT_EQ(click(),
            "PopupEditor|&Undo selection|(&Redo <nothing>)|Cu&t|&Copy|&Paste|&Delete|"
            "Select &All|Previous &Match|Ne&xt Match|(R&eplace)|(Re&vert)|Save A&s...|"
            "Pri&nt...|&Word Wrap|&Line Numbers [x]|Auto &Indent");
  // The Menu key pops up the same menu at the caret.
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
  EXPECT_EQ(PoppedUpMenu([&] { QApplication::sendEvent(pane.Editor(), &menuKey); }), click());
}

// The history's maintain dialog: an entry opens while the dialog stays,
// one whose file is gone is passed over without a word, and OK keeps the
// rows as left.
TEST_F(PanesTest, TheHistoriesMaintainDialogsOpenAndRemoveEntries) {
  FDir.Write("tree/a.txt", "one needle here\n");
  auto form = ReplaceWindow();
  TFrameResults& pane = *form->FrameResults;
  Run(*form, form->FrameAction->ActionPreview);
  const std::string first = FDir / "out/first.mxr", second = FDir / "out/second.mxr";
  const std::string gone = FDir / "out/gone.mxr";
  pane.SaveResultsFile(gone);
  pane.SaveResultsFile(first);
  pane.SaveResultsFile(second);
  fs::remove(gone);
  ASSERT_EQ(pane.FileHistory().Count(), 3);
  FPresenter.Shown.clear();
  const auto choose = [](TFormHistoryMenu& dialog, const std::string& text) {
    dialog.List()->clearSelection();
    const std::vector<std::string> rows = dialog.RowTexts();
    const auto at = std::find(rows.begin(), rows.end(), text);
    ASSERT_NE(at, rows.end()) << text;
    dialog.List()->item(static_cast<int>(at - rows.begin()))->setSelected(true);
  };
  bool checked = false;
  QTimer::singleShot(0, [&] {
    TFormHistoryMenu& dialog = *pane.HistoryDialog();
    choose(dialog, first);
    dialog.BtnOpen()->click();
    EXPECT_EQ(pane.ResultsFileName(), first);
    EXPECT_TRUE(dialog.isVisible());
    choose(dialog, gone);
    dialog.BtnOpen()->click();
    EXPECT_EQ(pane.ResultsFileName(), first);
    EXPECT_TRUE(FPresenter.Shown.empty()) << "a missing file is passed over";
    dialog.RemoveSelected();
    checked = true;
    dialog.accept();
  });
  pane.FileHistory().OnMaintain();
  ASSERT_TRUE(checked);
  EXPECT_EQ(pane.FileHistory().IndexOf(gone), -1);
  EXPECT_EQ(pane.FileHistory().Count(), 2);

  // The editor's: the chosen file opens in the editor.
  const std::string a = Tree() + "/a.txt", b = FDir.Write("tree/b.txt", "bee\n");
  ASSERT_TRUE(form->FrameEditor->OpenFile(a));
  ASSERT_TRUE(form->FrameEditor->OpenFile(b));
  checked = false;
  QTimer::singleShot(0, [&] {
    TFormHistoryMenu& dialog = *form->FrameEditor->HistoryDialog();
    choose(dialog, a);
    dialog.BtnOpen()->click();
    EXPECT_EQ(form->FrameEditor->FileName(), a);
    checked = true;
    dialog.reject();
  });
  form->FrameEditor->FileHistory().OnMaintain();
  ASSERT_TRUE(checked);
  EXPECT_EQ(form->FrameEditor->FileHistory().Items(0), a);
}

}  // namespace
}  // namespace scandroft::test
