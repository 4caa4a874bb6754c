// editdemo FILE [--wrap N|-1] [--numbers lines|paras] [--readonly]
//               [--hex] [--syntax-hex] [--scheme SCHEME] [--results RESULTS.mxr]
//               [--screenshot PNG] [--paint-log LOG]
//
// One window with the file editor control over FILE: a status line with the
// caret's line and column (its offset in the hex view; also in the title),
// the size and the state of the background scan (" scanning" ends the title
// while it runs); Undo and Redo in the Edit menu; Save writes the file
// atomically in its own encoding (8-bit text read as UTF-8 stays 8-bit, as
// in the main window's editor; a typed character it cannot hold is refused
// with a message). --hex shows the bytes, --syntax-hex colours them,
// --scheme colours with a ".vxcscs" scheme file; --screenshot writes the
// window to PNG once it is painted and quits. --results opens FILE in the
// match editor with what a stored run found in it highlighted: a Matches
// menu (next, previous, make and revert a replacement; its Ctrl+M wins over
// the editor's own), undo and redo buttons whose arrows list the steps, and
// Save through a backup.
// --paint-log keeps LOG holding the scan's state (`scan running` or
// `scan complete`), the line-number margin's edges (`margin LEFT RIGHT`,
// text model only), then what a paint of the whole editor draws now, a
// line per text: `text X,Y WIDTH clip L,T-R,B "TEXT"` (editor pixels), so
// scripts check what a screenshot shows without reading its pixels.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include "editor_controls/control/hex_editor_control.h"
#include "editor_controls/hex/editor_hex.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_controls/qt/qt_clipboard.h"
#include "editor_controls/qt/qt_dispatcher_pump.h"
#include "editor_controls/qt/qt_errors.h"
#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "editor_model/canvas.h"
#include "editor_model/caret_pos.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/undo.h"
#include "editor_model/view/editor_shortcuts.h"
#include "editor_model/view/editor_view.h"
#include "foundations/editdata/editor_file.h"
#include "foundations/foundations.h"
#include "model/action/action.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"
#include "model/stored/stored_files.h"
#include "model/types/results_options.h"
#include "platform/files.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/matches_editor_widget.h"
#include "ui/qt/undo_popups.h"
#include "ui/ui.h"

namespace scandroft {
namespace {

// The file control whose plain text model scans big files in the
// background (a coloured one scans in the foreground).
class TDemoControl final : public TVXFileEditorControl {
 public:
  TDemoControl(IViewHost& host, bool backgroundScan)
      : TVXFileEditorControl(host), FBackgroundScan(backgroundScan) {}

  std::unique_ptr<TVXEditorText> CreateTextModel() override {
    std::unique_ptr<TVXEditorText> model = TVXFileEditorControl::CreateTextModel();
    if (FBackgroundScan) model->BackgroundScanThreshold = kDefaultBackgroundScanThreshold;
    return model;
  }

 private:
  bool FBackgroundScan;
};

// Records the texts a paint draws, as the paint log lists them.
class TTextLogCanvas final : public ICanvas {
 public:
  std::ostringstream Log;
  bool IsNull() const override { return false; }
  void FillRect(const TRect&, TRgb) override {}
  void DrawText(TPoint origin, const TRect& clip, WideStringView text, TFontStyles, TRgb, TRgb,
                std::span<const int> advances) override {
    const int width = std::accumulate(advances.begin(), advances.begin() + text.size(), 0);
    Log << "text " << origin.X << ',' << origin.Y << ' ' << width << " clip " << clip.Left << ','
        << clip.Top << '-' << clip.Right << ',' << clip.Bottom << " \"" << WideToUtf8(text)
        << "\"\n";
  }
  void DrawIcon(TPoint, TIconId) override {}
};

struct TOptions {
  std::string File;
  int Wrap = 0;
  TNumberLines Numbers = numNone;
  bool ReadOnly = false;
  bool Hex = false;
  bool SyntaxHex = false;
  std::string Scheme;
  std::string Results;
  std::string Screenshot;
  std::string PaintLog;
};

int Usage() {
  std::fprintf(stderr,
               "usage: editdemo FILE [--wrap N|-1] [--numbers lines|paras] [--readonly]\n"
               "                     [--hex] [--syntax-hex] [--scheme SCHEME]\n"
               "                     [--results RESULTS.mxr] [--screenshot PNG]\n"
               "                     [--paint-log LOG]\n");
  return 2;
}

bool ParseArgs(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--wrap" && i + 1 < argc) {
      char* end = nullptr;
      options.Wrap = static_cast<int>(std::strtol(argv[++i], &end, 10));
      if (*end || options.Wrap < -1) return false;
    } else if (arg == "--numbers" && i + 1 < argc) {
      const std::string kind = argv[++i];
      if (kind == "lines") {
        options.Numbers = numLines;
      } else if (kind == "paras") {
        options.Numbers = numParas;
      } else {
        return false;
      }
    } else if (arg == "--readonly") {
      options.ReadOnly = true;
    } else if (arg == "--hex") {
      options.Hex = true;
    } else if (arg == "--syntax-hex") {
      options.SyntaxHex = true;
    } else if (arg == "--scheme" && i + 1 < argc) {
      options.Scheme = argv[++i];
    } else if (arg == "--paint-log" && i + 1 < argc) {
      options.PaintLog = argv[++i];
    } else if (arg == "--results" && i + 1 < argc) {
      options.Results = argv[++i];
    } else if (arg == "--screenshot" && i + 1 < argc) {
      options.Screenshot = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && options.File.empty()) {
      options.File = arg;
    } else {
      return false;
    }
  }
  return !options.File.empty();
}

class TDemoWindow final : public QMainWindow {
 public:
  explicit TDemoWindow(const TOptions& options) : FPaintLog(options.PaintLog) {
    // Colouring scans in the foreground; plain text in the background.
    const bool backgroundScan = options.Scheme.empty();
    if (options.Results.empty()) {
      FEditor = new FileEditorWidget(this, [&](IViewHost& host) {
        return TVXCustomEditorControl::New<TDemoControl>(host, backgroundScan);
      });
    } else {
      FMatches = new MatchesEditorWidget(this);
      FEditor = FMatches;
    }
    setCentralWidget(FEditor);
    TVXFileEditorControl& control = FEditor->Control();
    if (!options.Scheme.empty()) {
      FParser.LoadFromFile(options.Scheme);
      // The scheme's items take their colours from the editor's colour set.
      FParser.AssignColors(*TSyntaxColors::Create());
    }
    if (FMatches) {
      OpenWithResults(options);
    } else {
      TVXFileOpenOptions open;
      open.Lazy = true;  // big files are read block by block
      control.FileData().LoadFromFile(options.File, open, dfUTF8);
      // 8-bit text is saved in its own encoding, as the pane saves it.
      control.FileData().CheckEightBitText();
    }
    control.SetUndo(&FUndo);
    control.SetReadOnly(options.ReadOnly);
    control.SetNumberLines(options.Numbers);
    control.SetWordWrap(options.Wrap);
    if (!options.Scheme.empty()) control.SetSyntaxParser(&FParser);
    if (!FMatches) {
      control.SetUseSyntaxHex(options.SyntaxHex);
      control.SetHexEditor(options.Hex || options.SyntaxHex);
    }
    FUndo.SetSavePoint();
    BuildMenus();
    FStatus = new QLabel(this);
    statusBar()->addWidget(FStatus, 1);
    control.OnCaretMoved = [this](TVXEditorBaseView&) { UpdateStatus(); };
    control.OnDataChanged = [this](TVXEditorBaseView&) { UpdateStatus(); };
    // The scan runs in the background: its state shows as it goes.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this] { UpdateStatus(); });
    poll->start(250);
    FTitle = QString::fromStdString(options.File).section('/', -1) + " - editdemo";
    resize(900, 600);
    UpdateStatus();
    FEditor->setFocus();
  }

  ~TDemoWindow() override {
    // The control goes before the parser, the undo list and the results it
    // uses.
    delete FEditor;
  }

 private:
  // The stored run's objects; the file's record and how it relates to it.
  void OpenWithResults(const TOptions& options) {
    TResultsOptions resultsOptions;
    LoadResultsFile(options.Results, FSelection, FAction, FResults, resultsOptions);
    const std::string path = ExpandFileName(options.File);
    TResultsFile* record = nullptr;
    TSyntaxMatchRole role = smrNone;
    if (auto* node = dynamic_cast<TFSFile*>(FSelection->FindItem(path, false, false, false))) {
      record = node->ResultsFile();
      role = node->SyntaxRole();
    }
    if (!record) std::fprintf(stderr, "editdemo: the results hold nothing of %s\n", path.c_str());
    FMatches->Editor().OpenFile(path, FResults.get(), record, record ? role : smrNone);
  }

  void BuildMatchesMenu() {
    QMenu* menu = menuBar()->addMenu("&Matches");
    QAction* next = menu->addAction("&Next match", this, [this] { Matches([](auto& e) { e.GotoMatch(false); }); });
    next->setShortcut(QKeySequence("F3"));
    QAction* previous =
        menu->addAction("&Previous match", this, [this] { Matches([](auto& e) { e.GotoMatch(true); }); });
    previous->setShortcut(QKeySequence("Shift+F3"));
    QAction* make = menu->addAction("&Make replacement", this,
                                    [this] { Matches([](auto& e) { e.MakeReplacement(false); }); });
    // The editor takes its own keys first: its Ctrl+M (move the
    // selection) gives way to the menu's.
    EditorShortCuts().SetShortCut(escMoveSelection, scNone);
    make->setShortcut(QKeySequence("Ctrl+M"));
    QAction* revert = menu->addAction("Re&vert replacement", this,
                                      [this] { Matches([](auto& e) { e.MakeReplacement(true); }); });
    FMatchActions = {next, previous, make, revert};
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateMatchActions(); });
  }

  // The menu's keys act as the menu shows: the state follows the caret.
  void UpdateMatchActions() {
    if (!FMatches || !FMatchActions[0]) return;
    TScandroftMatchesEditor& editor = FMatches->Editor();
    const bool linked = editor.HasResults();
    const bool atMatch = linked && editor.HasMatchAtCaret();
    FMatchActions[0]->setEnabled(linked);
    FMatchActions[1]->setEnabled(linked);
    FMatchActions[2]->setEnabled(atMatch);
    FMatchActions[3]->setEnabled(atMatch);
  }

  template <class F>
  void Matches(F step) {
    GuardQtEvent([&] { step(FMatches->Editor()); });
    UpdateStatus();
  }

  // Undo and redo with the lists of their steps under the arrows.
  void BuildUndoToolBar() {
    QToolBar* bar = addToolBar("Undo");
    auto* undoList = new QMenu(this);
    auto* redoList = new QMenu(this);
    FUndo.SetPopupUndo(undoList);
    FUndo.SetPopupRedo(redoList);
    bar->addWidget(MakeUndoListButton(FUndoAction, undoList, bar));
    bar->addWidget(MakeUndoListButton(FRedoAction, redoList, bar));
    FUndo.OnUndo = [this](TUndoBase&, TUndoItem&) { UpdateStatus(); };
    FUndo.OnRedo = [this](TUndoBase&, TUndoItem&) { UpdateStatus(); };
  }

  void BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* save = file->addAction("&Save", this, [this] { Save(); });
    save->setShortcut(QKeySequence::Save);
    file->addAction("&Quit", this, [this] { close(); })->setShortcut(QKeySequence::Quit);
    QMenu* edit = menuBar()->addMenu("&Edit");
    // The editor's own keys (Ctrl+Z, Ctrl+R) run these while it has focus.
    FUndoAction = edit->addAction("&Undo", this, [this] { Step(true); });
    FRedoAction = edit->addAction("&Redo", this, [this] { Step(false); });
    connect(edit, &QMenu::aboutToShow, this, [this] { UpdateUndoActions(); });
    if (FMatches) {
      BuildMatchesMenu();
      BuildUndoToolBar();
    }
  }

  void Step(bool undo) {
    GuardQtEvent([&] {
      if (undo && FUndo.UndoCount() > 0) FUndo.Undo();
      if (!undo && FUndo.RedoCount() > 0) FUndo.Redo();
    });
    UpdateStatus();
  }

  void UpdateUndoActions() {
    const TUndoActionState undo = FUndo.UpdateUndoAction();
    const TUndoActionState redo = FUndo.UpdateRedoAction();
    FUndoAction->setEnabled(undo.Enabled);
    FUndoAction->setText(QString::fromStdString(undo.Caption));
    FUndoAction->setStatusTip(QString::fromStdString(undo.Hint).section('|', 1));
    FRedoAction->setEnabled(redo.Enabled);
    FRedoAction->setText(QString::fromStdString(redo.Caption));
    FRedoAction->setStatusTip(QString::fromStdString(redo.Hint).section('|', 1));
  }

  void Save() {
    try {
      if (FMatches)
        FMatches->Editor().Save();
      else
        FEditor->Control().SaveFile();  // with the mark the file was loaded with
      FUndo.SetSavePoint();
    } catch (const std::exception& e) {
      QMessageBox::warning(this, "editdemo", QString::fromUtf8(e.what()));
    }
    UpdateStatus();
  }

  void UpdateStatus() {
    TVXFileEditorControl& control = FEditor->Control();
    QString where, scan;
    if (auto* text = dynamic_cast<TVXEditorText*>(control.Model())) {
      const TTextCaretPos& caret = text->Caret();
      where = QString("%1:%2").arg(caret.Line + 1).arg(caret.Column + 1);
      scan = text->TablesComplete() ? "scanned" : "scanning...";
    } else if (auto* hex = dynamic_cast<TVXEditorHex*>(control.Model())) {
      where = QString("offset %1").arg(hex->Caret().Offset);
      scan = "hex";
    }
    const bool modified = FUndo.HasSavePoint() && !FUndo.AtSavePoint();
    FStatus->setText(QString("%1   %2 bytes   %3%4")
                         .arg(where)
                         .arg(control.FileData().Size)
                         .arg(scan)
                         .arg(modified ? "   modified" : ""));
    // The title too, for scripts that watch the window (and wait for the
    // scan's end).
    setWindowTitle(FTitle + " [" + where + "]" + (scan == "scanning..." ? " scanning" : ""));
    UpdateUndoActions();
    UpdateMatchActions();
    WritePaintLog();
  }

  void WritePaintLog() {
    if (FPaintLog.empty()) return;
    TTextLogCanvas canvas;
    auto* text = dynamic_cast<TVXEditorText*>(FEditor->Control().Model());
    canvas.Log << "scan " << (text && !text->TablesComplete() ? "running" : "complete") << '\n';
    if (text) {
      const int left = FEditor->Control().PageRect.Left;
      canvas.Log << "margin " << left << ' ' << left + text->MarginWidth() << '\n';
    }
    GuardQtEvent([&] { FEditor->Control().Paint({}, canvas); });
    // Written whole, then renamed: a reader never sees half a log.
    const std::string temporary = FPaintLog + ".new";
    std::ofstream(temporary) << canvas.Log.str();
    std::rename(temporary.c_str(), FPaintLog.c_str());
  }

  std::string FPaintLog;
  TCSCSParser FParser;
  TUndo FUndo;
  std::unique_ptr<TScandroftFileSelection> FSelection;
  std::unique_ptr<TScandroftAction> FAction;
  std::unique_ptr<TScandroftResults> FResults;
  FileEditorWidget* FEditor = nullptr;
  MatchesEditorWidget* FMatches = nullptr;
  QString FTitle;
  QLabel* FStatus = nullptr;
  QAction* FUndoAction = nullptr;
  QAction* FRedoAction = nullptr;
  // Next, previous, make and revert of the Matches menu.
  std::array<QAction*, 4> FMatchActions{};
};

}  // namespace
}  // namespace scandroft

int main(int argc, char** argv) {
  using namespace scandroft;
  QApplication app(argc, argv);
  InitFoundations();
  InitModel();
  InitUi();
  TOptions options;
  if (!ParseArgs(argc, argv, options)) return Usage();
  InstallClipboardExt(std::make_unique<TClipboardExt>(std::make_unique<QtClipboardBackend>()));
  SetQtErrorReport([](const std::string& message) {
    QMessageBox::warning(QApplication::activeWindow(), "editdemo", QString::fromStdString(message));
  });
  PumpDispatcherFromQt();
  std::unique_ptr<TDemoWindow> window;
  try {
    window = std::make_unique<TDemoWindow>(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "editdemo: %s\n", e.what());
    return 1;
  }
  window->show();
  if (!options.Screenshot.empty()) {
    // Time for the colouring thread to report and the page to repaint.
    QTimer::singleShot(1500, window.get(), [&] {
      if (!window->grab().save(QString::fromStdString(options.Screenshot)))
        std::fprintf(stderr, "editdemo: cannot write %s\n", options.Screenshot.c_str());
      app.quit();
    });
  }
  const int result = app.exec();
  window.reset();
  StopPumpingDispatcher();
  // The clipboard's content was handed over at aboutToQuit.
  InstallClipboardExt(nullptr);
  return result;
}
