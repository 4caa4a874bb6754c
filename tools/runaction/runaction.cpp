// runaction: runs an action file over folders or file selections without a
// window, as a batch run of the program does.
//
//   runaction [--mode M] [--results F.mxr] [--undo F.mxu] [--mem-limit N]
//             [--counts] [--archives] ACTION.mxa [FOLDER|SEL.mxf]...
//
// A folder is searched with everything below it (with --archives, the
// members of its zip archives too); a selection file adds its marks. The preferences come from the program's settings store (hidden
// files are searched when there is none). Without either, the action file's own
// selection is used. --mode: preview, execute or quick (default execute).
// --mem-limit: files above N bytes are searched through a window.
//
// Prints one line per processed file, "PATH<TAB>MATCHES<TAB>ERROR", ERROR
// being "-" or the error's number, a space and its message; with --counts
// only files with matches, as "PATH:COUNT". A run error goes to standard
// error. --results writes the results file, --undo adds the run's undo
// record to that history file (created when missing).
//
// Exit status: 0 success; 1 the run reported errors or was aborted (SIGINT,
// SIGTERM: temporary files are removed); 2 a bad command line, an input
// file that does not load, an action that does not compile, or nothing to
// do.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "conversion/converter.h"
#include "engine/placeholders/search_errors.h"
#include "engine/run/batch_runner.h"
#include "foundations/foundations.h"
#include "model/action/action.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"
#include "model/stored/stored_files.h"
#include "model/types/results_options.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_journal.h"
#include "pattern/engine/pattern_graph.h"
#include "platform/batch_memory.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/settings.h"
#include "platform/settings_location.h"
#include "platform/streams.h"
#include "ui/prefs/prefs.h"
#include "ui/ui.h"

using namespace scandroft;

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }

std::string ModeNames() {
  std::string names;
  for (int i = ExecutionModeNames.Lowest; i <= ExecutionModeNames.Highest(); ++i) {
    if (!names.empty()) names += ", ";
    names += std::string(ExecutionModeNames.Name(i));
  }
  return names;
}

int Usage(const std::string& why) {
  std::fprintf(stderr,
               "runaction: %s\n"
               "usage: runaction [--mode M] [--results F.mxr] [--undo F.mxu] [--mem-limit N] [--counts] [--archives]\n"
               "                 ACTION.mxa [FOLDER|SEL.mxf]...\n"
               "modes: %s\n",
               why.c_str(), ModeNames().c_str());
  return 2;
}

struct TOptions {
  TExecutionMode Mode = emExecute;
  std::string ResultsFile, UndoFile, ActionFile;
  std::vector<std::string> Inputs;
  std::int64_t MemLimit = -1;
  bool Counts = false;
  bool Archives = false;
};

// Fills options; an empty text when they are sound, else why not.
std::string ParseArguments(int argc, char** argv, TOptions& o) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (optionsEnd || a.empty() || a[0] != '-') {
      (o.ActionFile.empty() ? o.ActionFile : o.Inputs.emplace_back()) = a;
    } else if (a == "--") {
      optionsEnd = true;
    } else if (a == "--mode") {
      if (!value(v)) return "--mode needs a value";
      try {
        o.Mode = StrToExecutionMode(v);
      } catch (const Exception&) {
        return "unknown mode \"" + v + "\"";
      }
    } else if (a == "--results") {
      if (!value(o.ResultsFile)) return "--results needs a file";
    } else if (a == "--undo") {
      if (!value(o.UndoFile)) return "--undo needs a file";
    } else if (a == "--mem-limit") {
      if (!value(v)) return "--mem-limit needs a number";
      try {
        o.MemLimit = StrToInt64(v);
      } catch (const Exception&) {
        return "--mem-limit needs a number, not \"" + v + "\"";
      }
      if (o.MemLimit < 0) return "--mem-limit must not be negative";
    } else if (a == "--counts") {
      o.Counts = true;
    } else if (a == "--archives") {
      o.Archives = true;
    } else {
      return "unknown option " + a;
    }
  }
  if (o.ActionFile.empty()) return "no action file";
  return {};
}

// The selection to run over: marked folders and selection files, or the
// action file's own.
std::unique_ptr<TScandroftFileSelection> BuildSelection(const TOptions& o,
                                                        std::unique_ptr<TScandroftFileSelection> fromAction) {
  if (o.Inputs.empty()) return fromAction;
  auto selection = std::make_unique<TScandroftFileSelection>();
  for (const std::string& input : o.Inputs) {
    const std::string path = ExpandFileName(input);
    if (DirectoryExists(path)) {
      MarkFolderRecursive(*selection, path);
    } else {
      std::unique_ptr<TScandroftFileSelection> loaded;
      LoadFileSelectionFile(path, loaded);
      selection->MergeFrom(*loaded);
    }
  }
  if (o.Archives) selection->SetSearchArchives(true);
  selection->UpdateIncluded();
  return selection;
}

// Appended to the history's journal, as the undo manager adds a record.
void AddToHistory(const std::string& fileName, std::unique_ptr<TUndoAction> record) {
  record->InitStatus();
  record->Id = ReadUndoHistoryMaxId(fileName) + 1;
  AppendUndoAction(fileName, *record);
}

// Messages may join the system's reason with a line break; a file's line
// stays one line.
std::string OneLine(const std::string& message) {
  std::string line;
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;
      line += ' ';
    } else {
      line += c;
    }
  }
  return line;
}

void PrintResults(const TScandroftResults& results, bool counts) {
  std::string out;
  for (int i = 0; i < results.FileCount(); ++i) {
    const TResultsFile& f = *results.Files(i);
    if (counts) {
      if (f.MatchCount() > 0) out += f.FileName() + ":" + std::to_string(f.MatchCount()) + "\n";
    } else {
      out += f.FileName() + "\t" + std::to_string(f.MatchCount()) + "\t";
      if (f.ErrorType() == etNone) out += "-";
      else out += std::to_string(int(f.ErrorType())) + " " + OneLine(f.ErrorMessage());
      out += "\n";
    }
    if (out.size() > (1 << 16)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

bool AnyFileError(const TScandroftResults& results) {
  for (int i = 0; i < results.FileCount(); ++i)
    if (results.Files(i)->ErrorType() != etNone) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  UseBatchAllocation();
  InitFoundations();
  InitModel();
  InitUi();
  TOptions o;
  if (std::string why = ParseArguments(argc, argv, o); !why.empty()) return Usage(why);
  // The program's settings when there are any; otherwise hidden files are
  // searched too, as a search from the command line expects.
  try {
    if (FileExists(SettingsFileName())) Prefs()->LoadPrefs(*OpenSettings());
    else Prefs()->HiddenFiles = true;
  } catch (const Exception& e) {
    std::fprintf(stderr, "runaction: %s\n", e.Message().c_str());
    return 2;
  }

  TScandroftCore core;
  TScandroftConverter converter;
  core.Converter = &converter;
  core.InMemoryLimitOverride = o.MemLimit;
  std::unique_ptr<TScandroftAction> action;
  try {
    std::unique_ptr<TScandroftFileSelection> actionSelection;
    LoadActionFile(o.ActionFile, actionSelection, action);
    std::unique_ptr<TScandroftFileSelection> selection = BuildSelection(o, std::move(actionSelection));
    if (!selection || !selection->HasMarks()) return Usage("nothing to do: no folder or selection is marked");
    core.SetAction(*action);
    core.SetFileSelection(*selection);
  } catch (const Exception& e) {
    std::fprintf(stderr, "runaction: %s\n", e.Message().c_str());
    return 2;
  }
  try {
    core.Prepare();
  } catch (const ESearchTextException& e) {
    std::fprintf(stderr, "runaction: the action does not compile (edit index %d, range %d-%d)\n", e.EditIndex,
                 e.StartPos, e.EndPos);
    return 2;
  } catch (const EMXMRegexParser& e) {
    std::fprintf(stderr, "runaction: the action does not compile (edit index %d, range %d-%d): %s\n", e.EditIndex,
                 e.StartPos(), e.EndPos(), e.Message().c_str());
    return 2;
  } catch (const Exception& e) {
    std::fprintf(stderr, "runaction: the action does not compile: %s\n", e.Message().c_str());
    return 2;
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  TRunOutcome outcome = RunBatch(core, o.Mode, [] { return gStop != 0; });
  const TScandroftResults& results = *outcome.Results;
  PrintResults(results, o.Counts);
  std::fflush(stdout);
  int status = outcome.Aborted || results.ErrorType() != etNone || AnyFileError(results) ? 1 : 0;
  if (results.ErrorType() != etNone)
    std::fprintf(stderr, "runaction: run error %d: %s\n", int(results.ErrorType()), results.ErrorMessage().c_str());
  if (outcome.Aborted) std::fprintf(stderr, "runaction: the run was aborted\n");
  try {
    if (!o.ResultsFile.empty()) {
      TResultsOptions options;
      SaveResultsFile(o.ResultsFile, *outcome.FileSelection, *action, *outcome.Results, options);
    }
    if (!o.UndoFile.empty() && outcome.UndoRecord) AddToHistory(o.UndoFile, std::move(outcome.UndoRecord));
  } catch (const Exception& e) {
    std::fprintf(stderr, "runaction: %s\n", e.Message().c_str());
    status = 1;
  }
  return status;
}
