// editdemo FILE [--wrap N|-1] [--numbers lines|paras] [--readonly]
//
// One window with the editor widget over FILE: a status line with the
// caret's line and column (also in the title), the size and the state of the
// background scan;
// Undo and Redo in the Edit menu; Save writes the file atomically.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include "editor_controls/qt/editor_widget.h"
#include "editor_controls/qt/qt_clipboard.h"
#include "editor_controls/qt/qt_dispatcher_pump.h"
#include "editor_controls/qt/qt_errors.h"
#include "editor_model/caret_pos.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "editor_model/editor_text.h"
#include "editor_model/undo.h"
#include "editor_model/view/editor_view.h"
#include "foundations/editdata/editor_file.h"
#include "foundations/foundations.h"

namespace scandroft {
namespace {

class TDemoText final : public TVXEditorText {
 public:
  explicit TDemoText(TVXEditorBaseView* view) : TVXEditorText(view) {}

 protected:
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override {
    return std::make_unique<TDemoText>(view);
  }
};

struct TOptions {
  std::string File;
  int Wrap = 0;
  TNumberLines Numbers = numNone;
  bool ReadOnly = false;
};

int Usage() {
  std::fprintf(stderr, "usage: editdemo FILE [--wrap N|-1] [--numbers lines|paras] [--readonly]\n");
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
  explicit TDemoWindow(const TOptions& options) : FEditor(new EditorWidget(this)) {
    setCentralWidget(FEditor);
    FModel = std::make_unique<TDemoText>(&FEditor->View());
    TVXFileOpenOptions open;
    open.Lazy = true;  // big files are read block by block
    FFile.LoadFromFile(options.File, open, dfUTF8);
    FModel->BackgroundScanThreshold = kDefaultBackgroundScanThreshold;
    FModel->Undo = &FUndo;
    FModel->ReadOnly = options.ReadOnly;
    FModel->SetNumberLines(options.Numbers);
    FModel->SetWordWrap(options.Wrap, 0);
    FModel->SetData(&FFile);
    FUndo.SetSavePoint();
    FEditor->EnableDragDropHelper(true);
    FEditor->SetModel(FModel.get());
    BuildMenus();
    FStatus = new QLabel(this);
    statusBar()->addWidget(FStatus, 1);
    FEditor->View().OnCaretMoved = [this](TVXEditorBaseView&) { UpdateStatus(); };
    FEditor->View().OnDataChanged = [this](TVXEditorBaseView&) { UpdateStatus(); };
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
    FEditor->SetModel(nullptr);
    FModel->SetData(nullptr);
  }

 private:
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
      FFile.Save("", false);
      FUndo.SetSavePoint();
    } catch (const std::exception& e) {
      QMessageBox::warning(this, "editdemo", QString::fromUtf8(e.what()));
    }
    UpdateStatus();
  }

  void UpdateStatus() {
    const TTextCaretPos& caret = FModel->Caret();
    QString scan = FModel->TablesComplete() ? "scanned" : "scanning...";
    const bool modified = FUndo.HasSavePoint() && !FUndo.AtSavePoint();
    const QString where = QString("%1:%2").arg(caret.Line + 1).arg(caret.Column + 1);
    FStatus->setText(QString("%1   %2 bytes   %3%4")
                         .arg(where)
                         .arg(FFile.Size)
                         .arg(scan)
                         .arg(modified ? "   modified" : ""));
    // The title too, for scripts that watch the window.
    setWindowTitle(FTitle + " [" + where + "]");
    UpdateUndoActions();
  }

  EditorWidget* FEditor;
  TVXEditorFile FFile;
  TUndoBase FUndo;
  std::unique_ptr<TDemoText> FModel;
  QString FTitle;
  QLabel* FStatus = nullptr;
  QAction* FUndoAction = nullptr;
  QAction* FRedoAction = nullptr;
};

}  // namespace
}  // namespace scandroft

int main(int argc, char** argv) {
  using namespace scandroft;
  QApplication app(argc, argv);
  InitFoundations();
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
  const int result = app.exec();
  window.reset();
  StopPumpingDispatcher();
  // The clipboard's content was handed over at aboutToQuit.
  InstallClipboardExt(nullptr);
  return result;
}
