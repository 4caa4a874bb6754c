// The file selector's tree, offscreen: showing the Go sources and opening
// every folder of their top level; opening a folder of 100,000 files
// (goal: 1 s) with the rows painted; marking its root with subfolders;
// the selection as "RememberSearchTerms" 1 keeps it in the settings at
// closing (time, and its size as a counter).
//
// Needs golang-1.19-src for the first. The big folder is made once under
// the temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QTreeView>

#include "app/panes/remembered_xml.h"
#include "app/window/file_selector/file_selector_tree.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/model.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"

namespace scandroft {
namespace {

namespace fs = std::filesystem;

const char kGoTree[] = "/usr/share/go-1.19/src";
constexpr int kBigCount = 100000;

QApplication& App() {
  static QApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "file_selector_bench";
    static char* argv[] = {name, nullptr};
    InitModel();
    return new QApplication(argc, argv);
  }();
  return *app;
}

const std::string& BigFolder() {
  static const std::string folder = [] {
    const std::string path = (fs::temp_directory_path() / "scandroft-bench-100k").string();
    if (!fs::exists(path + "/f99999.txt")) {
      fs::create_directories(path);
      for (int i = 0; i < kBigCount; ++i) std::ofstream(path + "/f" + std::to_string(i) + ".txt");
    }
    return path;
  }();
  return folder;
}

struct TTree {
  TScandroftFileSelection Selection;
  TFileSelectorModel Model{Selection};
  QTreeView View;
  TTree() {
    Selection.SetKeepScans(true);
    View.setUniformRowHeights(true);
    View.setItemDelegate(new TStateImageDelegate(&View));
    View.setModel(&Model);
    View.resize(400, 800);
    View.show();
  }
  QModelIndex Open(const std::string& path) {
    TFSItem* item = Selection.FindItem(path, true, true, false);
    const QModelIndex index = Model.FindOrAddNode(item);
    for (QModelIndex i = index; i.isValid(); i = i.parent()) View.expand(i);
    View.scrollTo(index);
    View.repaint();
    QApplication::processEvents();
    return index;
  }
};

void BM_ShowAndOpenGoTopLevel(benchmark::State& state) {
  App();
  if (!fs::is_directory(kGoTree)) {
    state.SkipWithError("golang-1.19-src is not installed");
    return;
  }
  int rows = 0;
  for (auto _ : state) {
    auto tree = std::make_unique<TTree>();
    const QModelIndex src = tree->Open(kGoTree);
    rows = tree->Model.rowCount(src);
    for (int i = 0; i < rows; ++i) tree->View.expand(tree->Model.index(i, 0, src));
    tree->View.repaint();
    QApplication::processEvents();
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  state.counters["folders"] = rows;
}
BENCHMARK(BM_ShowAndOpenGoTopLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Open100kFolder(benchmark::State& state) {
  App();
  const std::string& folder = BigFolder();
  int rows = 0;
  for (auto _ : state) {
    auto tree = std::make_unique<TTree>();
    rows = tree->Model.rowCount(tree->Open(folder));
    // Closing (the change watch's thread ends) is no part of opening.
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_Open100kFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Mark100kFolderRoot(benchmark::State& state) {
  App();
  TTree tree;
  tree.Open(BigFolder());
  auto* folder = static_cast<TFSFolder*>(tree.Selection.FindItem(BigFolder(), true, true, false));
  bool on = false;
  for (auto _ : state) {
    on = !on;
    folder->SetMarks(on, false);
    folder->SetRecurseMasks(on);
    folder->UpdateIncluded(true, true);
    tree.Model.RefreshBranch(folder);
    tree.View.repaint();
    QApplication::processEvents();
  }
  state.counters["included"] = static_cast<double>(folder->IncludedFiles());
}
BENCHMARK(BM_Mark100kFolderRoot)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RememberSelectionAtClose(benchmark::State& state) {
  App();
  TTree tree;
  tree.Open(BigFolder());
  auto* folder = static_cast<TFSFolder*>(tree.Selection.FindItem(BigFolder(), true, true, false));
  folder->SetMarks(true, false);
  folder->SetRecurseMasks(true);
  // A few files marked and excluded by hand, as a user leaves them.
  for (int i = 0; i < 100; ++i) folder->Files(i * 997)->SetMarks(i % 2 == 0, i % 2 == 1);
  tree.Selection.UpdateIncluded();
  std::int64_t size = 0;
  for (auto _ : state) {
    const std::string xml = RememberedXml(
        "fileselection", [&](TVXXMLWriter& writer) { tree.Selection.SaveToXML(writer, 0); });
    size = static_cast<std::int64_t>(xml.size());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_RememberSelectionAtClose)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace scandroft
