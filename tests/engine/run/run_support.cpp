/*
 * Drives the action engine over a temporary folder for tests and reads back what a run left. A
 * test writes files with Put, fills Action, directly or through the Set helpers, and calls Run,
 * which hands a selection and the action to Core, prepares it and runs the batch. The outcome is
 * then read through its result records, while FindLeftovers and ArchiveMember look at the disk
 * instead. Core and Action live as long as the fixture, so settings carry over from one run to the
 * next within a test.
 */
#include "tests/engine/run/run_support.h"

#include <algorithm>

#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "tests/support/file_io.h"
#include "ui/prefs/prefs.h"
#include "ui/ui.h"

namespace scandroft::test {

TRunTest::TRunTest() {
  InitModel();
  InitUi();
  Preferences = std::make_unique<TScandroftPrefs>();
  Preferences->HiddenFiles = true;
  Preferences->UseRecycleBin = false;
  // Core gets a raw pointer while the fixture keeps ownership, so replacing Preferences in a test
  // means setting this pointer again.
  Core.Preferences = Preferences.get();
  Action.BackupType = btNone;
}

// Defined here because the header only forward-declares TScandroftPrefs, and unique_ptr needs the
// complete type to delete it.
TRunTest::~TRunTest() = default;

std::string TRunTest::Put(const std::string& name, const std::string& bytes) {
  const std::string path = Dir / name;
  ForceDirectories(ExtractFileDir(path));
  WriteFile(path, bytes);
  return path;
}

TRunOutcome TRunTest::Run(TExecutionMode mode, const std::string& folder) {
  TScandroftFileSelection selection;
  MarkFolderRecursive(selection, folder.empty() ? Dir.Path() : folder);
  Core.SetFileSelection(selection);
  Core.SetAction(Action);
  // Selection and action are both set before Prepare, and again on each call, so changes a test
  // makes to Action between runs take effect.
  Core.Prepare();
  return RunBatch(Core, mode);
}

TRunOutcome TRunTest::RunSearchingBinary(TExecutionMode mode, bool searchBinary) {
  TScandroftFileSelection selection;
  MarkFolderRecursive(selection, Dir.Path());
  selection.SetSearchBinary(searchBinary);
  selection.UpdateIncluded();
  Core.SetFileSelection(selection);
  Core.SetAction(Action);
  Core.Prepare();
  return RunBatch(Core, mode);
}

TResultsFile* TRunTest::Record(const TRunOutcome& outcome, const std::string& path) {
  // Compares the whole path exactly, so pass the path as Put returns it, not a bare name.
  for (int i = 0; i < outcome.Results->FileCount(); ++i)
    if (outcome.Results->Files(i)->FileName() == path) return outcome.Results->Files(i);
  return nullptr;
}

std::map<std::string, int> TRunTest::Counts(const TRunOutcome& outcome) const {
  std::map<std::string, int> counts;
  for (int i = 0; i < outcome.Results->FileCount(); ++i) {
    const TResultsFile& f = *outcome.Results->Files(i);
    // The extra 1 drops the separator: with the folder "/tmp/x", "/tmp/x/a/b.txt" becomes
    // "a/b.txt". Records must therefore lie below Dir.
    counts[f.FileName().substr(Dir.Path().size() + 1)] = f.MatchCount();
  }
  return counts;
}

std::string TRunTest::Matched(const TRunOutcome& outcome) const {
  std::string names;
  for (int i = 0; i < outcome.Results->FileCount(); ++i) {
    const TResultsFile& f = *outcome.Results->Files(i);
    if (!f.Matched()) continue;
    if (!names.empty()) names += ",";
    names += f.FileName().substr(Dir.Path().size() + 1);
  }
  return names;
}

namespace {

void FindLeftovers(const std::string& folder, const std::string& text, std::string& out) {
  for (const TFileInfo& info : ListDirectory(folder)) {
    const std::string path = folder + "/" + info.Name;
    // A folder is searched but its own name is not tested; only other entries are reported, one
    // path per line.
    if (info.IsDirectory) FindLeftovers(path, text, out);
    else if (info.Name.find(text) != std::string::npos) out += path + "\n";
  }
}

}  // namespace

std::string TRunTest::Leftovers(const std::string& text) const {
  std::string out;
  FindLeftovers(Dir.Path(), text, out);
  return out;
}

std::string ArchiveMember(const std::string& archive, const std::string& name) {
  TListedVCLZip* zip = ArchiveList().OpenArchive(archive, false);
  if (!zip) return "(no archive)";
  std::string content = "(no member)";
  if (zip->FindEntry(name) >= 0) {
    TMemoryStream out;
    zip->UnZipToStream(out, name);
    content.assign(reinterpret_cast<const char*>(out.Memory()), std::size_t(out.Size()));
  }
  ArchiveList().ReleaseArchive(zip, false);
  return content;
}

void SetLiteral(TScandroftAction& action, TActionType type, const std::string& search,
                const std::string& replacement) {
  action.ActionType = type;
  action.SearchType = stLiteral;
  action.SearchText = Utf8ToWide(search);
  action.Replacement = Utf8ToWide(replacement);
}

void SetRegex(TScandroftAction& action, TActionType type, const std::string& search,
              const std::string& replacement) {
  SetLiteral(action, type, search, replacement);
  // Must follow SetLiteral, which sets the type to stLiteral.
  action.SearchType = stRegex;
}

void SetList(TScandroftAction& action, TActionType type, const std::vector<std::string>& items,
             const std::vector<std::string>& replacements) {
  action.ActionType = type;
  action.SearchType = stLiteralList;
  action.SearchTexts.clear();
  action.Replacements.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    action.SearchTexts.push_back(Utf8ToWide(items[i]));
    // Items without a replacement get an empty one, so items a, b, c with the single replacement x
    // give x, "", "". Surplus replacements are ignored.
    action.Replacements.push_back(Utf8ToWide(i < replacements.size() ? replacements[i] : std::string()));
  }
  action.TextEnabled.assign(items.size(), true);
  action.TextLabels.assign(items.size(), "");
}

}  // namespace scandroft::test
