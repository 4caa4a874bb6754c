// Undo of a replace over 1,000 and 4,000 files of 20 KB whose backups are
// members of one zip archive, against the same undo from ".bak" backups
// beside the files (the undo engine in process, as the manager runs it).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/model.h"
#include "model/selection/file_selection.h"
#include "model/action/action.h"
#include "model/undo/undo_action.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "undomanager/undo_engine.h"

using namespace scandroft;

namespace {

// Every text is cut to exactly this length, 20480 bytes, so an original and its replaced file have
// the same size although "colour" is a letter longer than "color".
constexpr std::size_t kFileSize = 20 * 1024;

std::string Content(int file, const char* word) {
  std::string text;
  while (text.size() < kFileSize) text += std::string(word) + " line of file " + std::to_string(file) + "\n";
  text.resize(kFileSize);
  return text;
}

const std::string& Folder() {
  static const std::string folder = [] {
    // A writable array, because mkdtemp puts the chosen name over the six X's in place.
    char name[] = "/tmp/undo-from-zip-bench-XXXXXX";
    return std::string(mkdtemp(name));
  }();
  return folder;
}

// A run's record over files f0..f(count-1), replaced, their originals in
// bak.zip or beside them as .bak.
std::unique_ptr<TUndoAction> MakeRun(int count, bool zip) {
  const std::string dir = Folder() + "/run";
  // Each call starts from an empty folder, so files left by an earlier run or by the other kind of
  // backup cannot mix with this one.
  if (DirectoryExists(dir)) {
    const std::string remove = "rm -rf '" + dir + "'";
    if (std::system(remove.c_str()) != 0) return nullptr;
  }
  ForceDirectories(dir);
  TScandroftFileSelection selection;
  TScandroftAction action;
  action.ActionType = atReplace;
  action.SearchText = u"colour";
  action.Replacement = u"color";
  auto record = std::make_unique<TUndoAction>(&selection, &action);
  // Stays null for .bak backups; the test after the loop relies on that to skip the archive steps.
  TListedVCLZip* archive = zip ? ArchiveList().OpenArchive(dir + "/bak.zip", true) : nullptr;
  for (int f = 0; f < count; ++f) {
    const std::string path = dir + "/f" + std::to_string(f) + ".txt";
    TUndoFileRecord file;
    file.TargetFile = path;
    file.BackupNeeded = true;
    if (zip) {
      const std::string member = "f" + std::to_string(f) + ".txt.bak";
      const std::string old = Content(f, "colour");
      TCustomMemoryStream data(old.data(), old.size());
      archive->ZipFromStream(data, member);
      // Archive path and member name joined by "::", so file 7 gives bak.zip::f7.txt.bak under
      // dir.
      file.BackupFile = dir + "/bak.zip::" + member;
      file.BackupSize = static_cast<std::int64_t>(old.size());
    } else {
      file.BackupFile = path + ".bak";
      AtomicWriteFile(file.BackupFile, Content(f, "colour"));
      file.BackupAge = FileAge(file.BackupFile);
      file.BackupSize = FileSize(file.BackupFile);
    }
    AtomicWriteFile(path, Content(f, "color"));
    // Age and size are read back from the file just written, so they must come after the write for
    // the record to describe what is on disk.
    file.TargetAge = FileAge(path);
    file.TargetSize = FileSize(path);
    record->AddFile(file);
  }
  // The members' times are taken from the archive after it has been released and opened again,
  // which is why BackupAge is filled in by a second loop and not beside BackupSize above.
  if (archive) {
    ArchiveList().ReleaseArchive(archive, true);
    archive = ArchiveList().OpenArchive(dir + "/bak.zip", false);
    for (int f = 0; f < count; ++f) {
      TUndoFile& file = record->Files(f);
      // The 2 skips the "::" itself, leaving the member name to look up, such as f7.txt.bak.
      file.BackupAge = archive->DateTime(archive->FindEntry(file.BackupFile.substr(file.BackupFile.find("::") + 2)));
    }
    ArchiveList().ReleaseArchive(archive, false);
  }
  return record;
}

// Building the files and checking the result are kept off the clock, so the time is that of Undo.
// Each iteration needs a new record and new files, since an undo changes both.
void RunUndo(benchmark::State& state, bool zip) {
  InitModel();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TUndoAction> record = MakeRun(count, zip);
    state.ResumeTiming();
    Undo(*record);
    state.PauseTiming();
    if (record->Status != usaAllUndone) state.SkipWithError("not every file was undone");
    state.ResumeTiming();
  }
  // Items are files, so the reported rate is files undone per second.
  state.SetItemsProcessed(state.iterations() * count);
}

void UndoFromZip(benchmark::State& state) { RunUndo(state, true); }
void UndoFromBak(benchmark::State& state) { RunUndo(state, false); }

}  // namespace

// One iteration fixes each figure to a single undo of the whole set, with the untimed setup of
// 1,000 or 4,000 files done once for it.
BENCHMARK(UndoFromZip)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(UndoFromBak)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);
