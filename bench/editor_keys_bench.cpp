// One keystroke in a large text, as a person gives it: the key through the
// screen view, then the repaint of the page. Texts of 1 MB, 200 MB and 1 GB
// (prose lines of 0 to 60 characters, so 1 GB holds about 37 million lines)
// are written to a temporary file. Two editors over it:
//   text     the plain text model, the file read lazily (as tools/editdemo
//            opens it), the background scan complete before the first key;
//   wrapped  the same, wrapped at the window's width, line numbers shown;
//   matches  the main window's match editor (coloured text with folds and
//            a match every 100 KB highlighted), the file read whole.
// Keys at the top, the middle and the end:
//   type       a character typed
//   enter      a line break typed (the line count changes)
//   backspace  the line break before the caret deleted (lines join)
//   undo       Ctrl+Z of a typed character
//   undo-large Ctrl+Z of a deletion of 1 MB (about 35,000 lines) there
//   redo-large Ctrl+R of that deletion
//   undo-history Ctrl+Z twice, taking back one of 20,000 line breaks typed
//              there before, each its own step (the caret moved up a line
//              in between, the first Ctrl+Z takes that move back); half of
//              them undone one after another
//   undo-all   Ctrl+Z of Ctrl+A and Delete (the whole text back; "at" is
//              only where the caret stood before)
// Beside the ASCII prose, undo-all has rows (prose:latin, prose:tabs) over
// the same lines with a letter beyond ASCII (two UTF-8 bytes) in most words,
// and with a tab at the start and inside most lines.
// BM_EndOfLongLine: keys on a single line of 100 MB (the plain model, the
// file read lazily): key:0 End from its start, the line never measured;
// key:1 a character typed at its end, then Home, then End (each key with
// its repaint; the time of all three), the line measured by an End before;
// key:2 a character typed in its middle, the line wrapped at the window's
// width (the paragraph wrapped again), with the repaint.
// Each size is generated once per run and its file removed when the next
// size starts and at exit. Run one size and editor alone with
//   --benchmark_filter='BM_Key/text/mb:200/'
// Counters: the text's lines; the main thread's CPU time per key beside the
// wall time (a loaded machine makes the wall time wait for a core); the
// process's peak resident memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>

#include "editor_model/undo.h"
#include "editor_model/view/editor_view.h"
#include "editor_model/view/keys.h"
#include "foundations/editdata/data_blocks.h"
#include "foundations/editdata/editor_file.h"
#include "model/action/action.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "platform/dispatcher.h"
#include "tests/editor_model/support/counting_canvas.h"
#include "tests/editor_model/support/test_editor_text.h"
#include "tests/editor_model/support/test_view_host.h"
#include "ui/editor/matches_editor.h"
#include "ui/ui.h"
#include "bench/spaced_matches.h"

namespace scandroft {
namespace {

enum TEditor { kText, kWrapped, kMatches };
enum TKeyCase { kType, kEnter, kBackspace, kUndo, kUndoLarge, kRedoLarge, kUndoHistory, kUndoAll };
enum TWhere { kTop, kMiddle, kEnd };
enum TProse { kAscii, kLatin, kTabs, kLong };

constexpr std::int64_t kMegabyte = 1 << 20;
constexpr int kHistory = 20000;

// Prose lines of 0 to 60 characters (long: 100 to 999, wider than the
// wrapped view) with LF breaks, repeated from a block of 1 MB until the
// file holds `bytes`.
void WriteProse(const std::string& path, std::int64_t bytes, TProse prose) {
  static const char* const kLetters[] = {"\xC3\xA4", "\xC3\xB6", "\xC3\xBC", "\xC3\xA9", "\xC3\xA8",
                                         "\xC3\x9F", "\xC3\xA7", "\xC3\xA0"};
  std::mt19937 random(86);
  std::string block;
  while (static_cast<std::int64_t>(block.size()) < kMegabyte) {
    const int length = static_cast<int>(prose == kLong ? 100 + random() % 900 : random() % 61);
    if (prose == kTabs && length > 0) block += '\t';
    for (int i = 0; i < length; ++i) {
      if (i % 7 == 6) {
        block += prose == kTabs && i % 21 == 20 ? '\t' : ' ';
      } else if (prose == kLatin && i % 7 == 3) {
        block += kLetters[random() % 8];
      } else {
        block += static_cast<char>('a' + random() % 26);
      }
    }
    block += '\n';
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  for (std::int64_t written = 0; written < bytes;) {
    const auto piece = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), bytes - written));
    std::fwrite(block.data(), 1, piece, file);
    written += static_cast<std::int64_t>(piece);
  }
  std::fclose(file);
}

// The generated file of one size, removed with this object.
struct TTextFile {
  TTextFile(std::int64_t megabytes, TProse prose) : Megabytes(megabytes), Prose(prose) {
    const char* tmp = std::getenv("TMPDIR");
    Path = std::string(tmp && *tmp ? tmp : "/tmp") + "/scandroft-keys-" +
           std::to_string(getpid()) + "-" + std::to_string(megabytes) + ".txt";
    WriteProse(Path, megabytes * kMegabyte, prose);
  }
  ~TTextFile() { std::remove(Path.c_str()); }
  const std::int64_t Megabytes;
  const TProse Prose;
  std::string Path;
};


// One editor over the file, its tables complete.
class TOpenEditor {
 public:
  TOpenEditor(const TTextFile& file, TEditor editor) : Editor(editor) {
    Host.Size = {900, 600};
    if (editor != kMatches) {
      View = std::make_unique<TVXEditorView>(Host);
      View->Resized(900, 600);
      FModel = std::make_unique<test::TTestEditorText>(View.get());
      Model = FModel.get();
      View->SetModel(Model);
      Model->Undo = &Undo;
      if (editor == kWrapped) {
        Model->SetWordWrap(-1, 0);
        Model->SetNumberLines(numLines);
      }
      auto data = std::make_unique<TVXEditorFile>();
      TVXFileOpenOptions options;
      options.Lazy = true;
      data->LoadFromFile(file.Path, options, dfUTF8);
      FData = std::move(data);
      Model->SetData(FData.get());
    } else {
      TResultsFile* record = nullptr;
      FResults = SpacedMatches(file.Megabytes * kMegabyte, 100000, record);
      auto control = TVXCustomEditorControl::New<TScandroftMatchesEditor>(Host);
      control->Resized(900, 600);
      control->SetUndo(&Undo);
      control->OpenFile(file.Path, FResults.get(), record, smrMatch);
      Model = dynamic_cast<TVXEditorText*>(control->Model());
      View = std::move(control);
    }
    // The scan ends within minutes even for 1 GB; the bound only keeps a
    // broken scan from hanging the run.
    for (int i = 0; i < 600000 && !Model->TablesComplete(); ++i)
      MainThreadDispatcher().CheckSynchronize(1);
    while (MainThreadDispatcher().CheckSynchronize(0)) {
    }
    Undo.SetSavePoint();
  }
  ~TOpenEditor() {
    if (Editor != kMatches) {
      View->SetModel(nullptr);
      Model->Undo = nullptr;
      FModel.reset();
    }
    View.reset();
  }

  void Key(const char* name) {
    const TShortCut key = TextToShortCut(name);
    View->KeyDown(KeyOf(key), ShiftOf(key));
  }
  void Paint() { View->Paint({}, Canvas); }
  std::int64_t Size() const { return Model->Data()->Size; }
  void PlaceCaret(TWhere where) {
    const std::int64_t size = Size();
    Model->ClampOffset(where == kTop ? 0 : where == kMiddle ? size / 2 : size);
    Paint();
  }

  const TEditor Editor;
  test::TTestViewHost Host;
  test::TCountingCanvas Canvas;
  TUndoBase Undo;
  std::unique_ptr<TVXEditorView> View;
  TVXEditorText* Model = nullptr;

 private:
  std::unique_ptr<test::TTestEditorText> FModel;
  std::unique_ptr<TVXEditorData> FData;
  std::unique_ptr<TScandroftResults> FResults;
};

// One file and one editor at a time: the files are large.
std::unique_ptr<TOpenEditor> gEditor;
std::unique_ptr<TTextFile> gFile;

TOpenEditor& EditorOf(TEditor editor, std::int64_t megabytes, TProse prose) {
  // After the benchmark main's InitFoundations.
  static const bool initialised = [] {
    InitModel();
    InitUi();
    return true;
  }();
  (void)initialised;
  const bool sameFile = gFile && gFile->Megabytes == megabytes && gFile->Prose == prose;
  if (gEditor && gEditor->Editor == editor && sameFile) return *gEditor;
  gEditor.reset();
  if (!sameFile) {
    gFile.reset();
    gFile = std::make_unique<TTextFile>(megabytes, prose);
  }
  gEditor = std::make_unique<TOpenEditor>(*gFile, editor);
  return *gEditor;
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The deletion the large cases undo and redo: 1 MB (a quarter of a smaller
// text) after the caret, before it at the end.
void DeleteLargeBlock(TOpenEditor& editor, TWhere where) {
  const std::int64_t size = editor.Size();
  const std::int64_t length = std::min(kMegabyte, size / 4);
  const std::int64_t from = where == kTop ? 0 : where == kMiddle ? size / 2 : size - length;
  editor.Model->SelectOffsets(false, from, from + length);
  editor.Key("Del");
}

void BM_Key(benchmark::State& state, TEditor kind, std::int64_t megabytes, TWhere where,
            TKeyCase key, TProse prose) {
  TOpenEditor& editor = EditorOf(kind, megabytes, prose);
  editor.Undo.Clear();
  editor.PlaceCaret(where);
  if (key == kRedoLarge) {
    DeleteLargeBlock(editor, where);
    editor.Key("Ctrl+Z");
  }
  if (key == kUndoHistory) {
    for (int i = 0; i < kHistory; ++i) {
      editor.Key("Enter");
      editor.Key("Up");
    }
    editor.Paint();
  }
  const std::int64_t history = editor.Undo.UndoCount() / 2;
  double cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (key == kBackspace) editor.Key("Enter");
    if (key == kUndo) editor.View->KeyChar(u"x");
    if (key == kUndoLarge) DeleteLargeBlock(editor, where);
    if (key == kUndoAll) {
      editor.Key("Ctrl+A");
      editor.Key("Del");
      editor.Paint();
    }
    const double before = ThreadCpuMs();
    state.ResumeTiming();
    switch (key) {
      case kType: editor.View->KeyChar(u"x"); break;
      case kEnter: editor.Key("Enter"); break;
      case kBackspace: editor.Key("Backspace"); break;
      case kUndo:
      case kUndoLarge:
      case kUndoAll: editor.Key("Ctrl+Z"); break;
      case kUndoHistory:
        editor.Key("Ctrl+Z");  // the caret's move up
        editor.Key("Ctrl+Z");  // the line break
        break;
      case kRedoLarge: editor.Key("Ctrl+R"); break;
    }
    editor.Paint();
    state.PauseTiming();
    cpu += ThreadCpuMs() - before;
    if (key == kRedoLarge) editor.Key("Ctrl+Z");
    state.ResumeTiming();
  }
  state.counters["lines"] = editor.Model->LineRecCount() - 1;
  if (key == kUndoHistory) state.counters["history"] = static_cast<double>(history);
  state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  // The process's peak so far: run one editor and size alone to read it.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_mb"] = static_cast<double>(usage.ru_maxrss) / 1024;
  // Back to the text as loaded, for the next case.
  while (editor.Undo.UndoCount() > 0) editor.Undo.Undo();
}

// Registered by hand, size by size, so each file is generated once.
const int kRegistered = [] {
  static const char* const kEditors[] = {"text", "wrapped", "matches"};
  static const char* const kWhere[] = {"top", "middle", "end"};
  static const char* const kKeys[] = {"type",       "enter",        "backspace", "undo",
                                      "undo-large", "redo-large",   "undo-history", "undo-all"};
  static const char* const kProse[] = {"", "/prose:latin", "/prose:tabs", "/prose:long"};
  for (const std::int64_t mb : {1, 200, 1024})
    for (int prose = kAscii; prose <= kLong; ++prose)
      for (int editor = kText; editor <= kMatches; ++editor)
        for (int where = kTop; where <= kEnd; ++where)
          for (int key = kType; key <= kUndoAll; ++key) {
            if (key == kUndoAll && where != kTop) continue;
            if (prose != kAscii && (key != kUndoAll || editor == kMatches)) continue;
            const std::string name = std::string("BM_Key/") + kEditors[editor] +
                                     "/mb:" + std::to_string(mb) + kProse[prose] + "/at:" +
                                     kWhere[where] + "/key:" + kKeys[key];
            auto* bench = benchmark::RegisterBenchmark(
                name.c_str(), BM_Key, static_cast<TEditor>(editor), mb,
                static_cast<TWhere>(where), static_cast<TKeyCase>(key),
                static_cast<TProse>(prose));
            bench->Unit(benchmark::kMillisecond);
            // Half the history: every undo finds a long one behind it.
            if (key == kUndoHistory) bench->Iterations(kHistory / 2);
            if (key == kUndoAll) bench->Iterations(mb > 1 ? 1 : 10);
          }
  return 0;
}();

// One line of 100 MB (words of prose, no break), End from its start.
void BM_EndOfLongLine(benchmark::State& state) {
  static const bool initialised = [] {
    InitModel();
    InitUi();
    return true;
  }();
  (void)initialised;
  gEditor.reset();
  gFile.reset();
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/scandroft-longline-" +
                           std::to_string(getpid()) + ".txt";
  {
    std::string block;
    std::mt19937 random(86);
    while (static_cast<std::int64_t>(block.size()) < kMegabyte)
      block += block.size() % 7 == 6 ? ' ' : static_cast<char>('a' + random() % 26);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    for (int i = 0; i < 100; ++i) std::fwrite(block.data(), 1, block.size(), file);
    std::fclose(file);
  }
  {
    test::TTestViewHost host;
    host.Size = {900, 600};
    test::TCountingCanvas canvas;
    TUndoBase undo;
    TVXEditorView view(host);
    view.Resized(900, 600);
    test::TTestEditorText model(&view);
    view.SetModel(&model);
    model.Undo = &undo;
    const bool wrapped = state.range(0) == 2;
    if (wrapped) model.SetWordWrap(-1, 0);
    TVXEditorFile data;
    TVXFileOpenOptions options;
    options.Lazy = true;
    data.LoadFromFile(path, options, dfUTF8);
    model.SetData(&data);
    for (int i = 0; i < 600000 && !model.TablesComplete(); ++i)
      MainThreadDispatcher().CheckSynchronize(1);
    view.Paint({}, canvas);
    auto press = [&](const char* name) {
      const TShortCut key = TextToShortCut(name);
      view.KeyDown(KeyOf(key), ShiftOf(key));
      view.Paint({}, canvas);
    };
    const bool measured = state.range(0) == 1;
    if (measured) press("End");
    const std::int64_t loadsBefore = BlockCacheStats().Loads;
    for (auto _ : state) {
      state.PauseTiming();
      model.ClampOffset(measured ? data.Size : wrapped ? data.Size / 2 : 0);
      view.Paint({}, canvas);
      state.ResumeTiming();
      if (wrapped) {
        view.KeyChar(u"x");
        view.Paint({}, canvas);
        continue;
      }
      if (measured) {
        view.KeyChar(u"x");
        view.Paint({}, canvas);
        press("Home");
      }
      press("End");
    }
    state.counters["column"] = model.Caret().Column;
    state.counters["loads"] = static_cast<double>(BlockCacheStats().Loads - loadsBefore);
    view.SetModel(nullptr);
    model.Undo = nullptr;
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_EndOfLongLine)->ArgName("key")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// The editor and the file of the last size go at exit.
struct TCleanUp {
  ~TCleanUp() {
    gEditor.reset();
    gFile.reset();
  }
} gCleanUp;

}  // namespace
}  // namespace scandroft
