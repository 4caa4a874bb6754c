// undoclient [--manager PROGRAM] [--wait MS] --history FILE COMMAND
//   COMMAND: add REC.mxu | query | undo ID | wipe ID | delete ID | clean
//
// Speaks to the undo manager as a Scandroft window does (starting it when
// none runs): opens the history FILE, carries out the command, and prints
// the history as it then stands, one "id status caption" line per action
// (" (status not checked yet)" after a status the manager has not checked),
// newest first, each followed by a "  kept TARGET as KEPT" line per target
// an undo found changed and kept aside. REC.mxu is an undo file whose first action is added.
// Without --manager, ScandroftUndoManager is looked for as the program looks
// for it: beside this program, beside the build's Scandroft, then on PATH.
// --wait is how long the manager may stay silent (10 s); a manager busy
// with a long undo says now and then that it is alive, and is waited for.
//
// Exit status: 0 done; 1 the manager reported something (a refusal, a file
// it did not restore or kept aside; its text on standard error) or could
// not be found or reached; 2 a bad command line or record file.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundations/foundations.h"
#include "model/model.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_client.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_protocol.h"
#include "model/undo/undo_status.h"
#include "platform/exceptions.h"
#include "platform/numbers.h"
#include "platform/streams.h"

using namespace scandroft;

namespace {

int Usage(const char* why) {
  std::fprintf(stderr,
               "undoclient: %s\nusage: undoclient [--manager PROGRAM] [--wait MS] --history FILE "
               "(add REC.mxu|query|undo ID|wipe ID|delete ID|clean)\n",
               why);
  return 2;
}

struct TCommand {
  std::string Manager;
  std::string History;
  std::string Verb;
  std::string Argument;
  std::string Wait;
};

bool Parse(int argc, char** argv, TCommand& command, std::string& why) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::size_t i = 0;
  for (; i < args.size() && args[i].rfind("--", 0) == 0; i += 2) {
    if (i + 1 >= args.size()) return why = args[i] + " needs a value", false;
    if (args[i] == "--manager") command.Manager = args[i + 1];
    else if (args[i] == "--history") command.History = args[i + 1];
    else if (args[i] == "--wait") command.Wait = args[i + 1];
    else return why = "unknown option " + args[i], false;
  }
  if (command.History.empty()) return why = "--history is missing", false;
  if (i >= args.size()) return why = "no command", false;
  command.Verb = args[i++];
  const bool needsArgument = command.Verb == "add" || command.Verb == "undo" ||
                             command.Verb == "wipe" || command.Verb == "delete";
  if (!needsArgument && command.Verb != "query" && command.Verb != "clean")
    return why = "unknown command " + command.Verb, false;
  if (needsArgument) {
    if (i >= args.size()) return why = command.Verb + " needs an argument", false;
    command.Argument = args[i++];
  }
  if (i != args.size()) return why = "too many arguments", false;
  return true;
}

void Print(const TScandroftUndo& history) {
  for (int i = 0; i < history.Count(); ++i) {
    const TUndoAction& action = history.Actions(i);
    std::printf("%d %s %s%s\n", action.Id, std::string(StoredName(action.Status)).c_str(),
                action.GetCaption().c_str(), action.Unchecked ? " (status not checked yet)" : "");
    // Targets an undo found changed and kept aside.
    for (int j = 0; j < action.FileCount(); ++j)
      if (!action.Files(j).KeptFile.empty())
        std::printf("  kept %s as %s\n", action.Files(j).TargetFile.c_str(), action.Files(j).KeptFile.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  InitFoundations();
  InitModel();
  TCommand command;
  std::string why;
  if (!Parse(argc, argv, command, why)) return Usage(why.c_str());
  std::unique_ptr<TUndoAction> record;
  std::int32_t id = 0;
  int wait = TUndoClientOptions().WaitMilliseconds;
  try {
    if (command.Verb == "add") {
      TFileStream file(command.Argument, fmOpenRead | fmShareDenyWrite);
      std::unique_ptr<TScandroftUndo> read = TScandroftUndo::CreateFromStream(command.Argument, file);
      if (read->Count() == 0) return Usage("the record file holds no action");
      record = read->ExtractAction(0);
    } else if (!command.Argument.empty()) {
      id = StrToInt(command.Argument);
    }
    if (!command.Wait.empty()) wait = StrToInt(command.Wait);
    if (wait <= 0) return Usage("--wait needs a positive number of milliseconds");
  } catch (const Exception& e) {
    return Usage(e.Message().c_str());
  }

  TUndoClientOptions options;
  options.ManagerProgram = command.Manager;
  options.WaitMilliseconds = wait;
  // Only the action acted on is printed with its files.
  options.FilesOnRequest = true;
  if (options.ManagerProgram.empty()) {
    options.ManagerProgram = FindUndoManagerProgram({SCANDROFT_PROGRAM_FOLDER});
    if (options.ManagerProgram.empty()) {
      std::fprintf(stderr,
                   "undoclient: %s was found neither beside undoclient, nor in %s, nor on PATH; "
                   "name it with --manager PROGRAM\n",
                   kUndoManagerProgram, SCANDROFT_PROGRAM_FOLDER);
      return 1;
    }
  }
  std::string errors;
  int retries = 0;
  TScandroftUndoClient client(
      command.History, nullptr,
      [&](TScandroftUndoClient& sender, const std::string& text, std::string& pending, bool) {
        errors += text + "\n";
        // Asked once more, so that what did change is printed.
        pending = retries++ == 0 ? sender.HistoryFileName() : std::string();
      },
      options);
  if (!client.WaitUntilReady() || !client.History()) {
    std::fprintf(stderr, "undoclient: %s", errors.empty() ? "the undo manager did not answer\n"
                                                          : errors.c_str());
    return 1;
  }
  errors.clear();
  retries = 0;
  if (command.Verb == "add") {
    if (client.AddUndoRecord(std::move(record))) errors += "the undo manager refused the record\n";
  } else if (command.Verb == "undo") {
    client.UndoAction(id);
  } else if (command.Verb == "wipe") {
    client.DeleteBackups(id);
  } else if (command.Verb == "delete") {
    client.DeleteAction(id);
  } else if (command.Verb == "clean") {
    client.CleanHistory();
  }
  if (!client.WaitUntilReady()) errors += "the undo manager did not answer\n";
  else if (command.Verb == "undo" || command.Verb == "wipe") {
    client.RequestActionFiles(id);
    if (!client.WaitForActionFiles()) errors += "the undo manager did not answer\n";
  }
  if (client.History()) Print(*client.History());
  if (!errors.empty()) {
    std::fprintf(stderr, "undoclient: %s", errors.c_str());
    return 1;
  }
  return 0;
}
