// What the main program and the undo manager say to each other: the
// manager's start line, its window class and mutex, the window messages,
// the WM_COPYDATA codes, and the texts of errors in reading a history.
// Both sides (the client here, the manager program) use these.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/messages/message_window.h"

namespace scandroft {

// The manager program (beside ours), its window class and its mutex.
inline constexpr char kUndoManagerProgram[] = "ScandroftUndoManager";
inline constexpr char kUndoManagerClass[] = "ScandroftUndoManager";

// Each program to its own window: send the prepared talk (the manager's
// LParam names the client it is for).
inline constexpr std::uint32_t WM_UNDOMANAGER_FLUSH = WM_USER + 1;
// The client to itself: a new history was installed.
inline constexpr std::uint32_t WM_UNDOCLIENT_HISTORYCHANGED = WM_USER + 2;
// The manager to itself: a status thread has statuses for the clients.
inline constexpr std::uint32_t WM_UNDOMANAGER_STATUSESCHANGED = WM_USER + 3;
// The client to itself: statuses of the history it holds changed.
inline constexpr std::uint32_t WM_UNDOCLIENT_STATUSESCHANGED = WM_USER + 4;
// Manager to client, posted: registered; LParam = the manager's window.
inline constexpr std::uint32_t WM_UNDOMANAGER_READY = WM_USER + 100;
// A second start of the manager to the running one: register LParam.
inline constexpr std::uint32_t WM_UNDOMANAGER_REGISTER = WM_USER + 101;
// Client to manager (LParam = the client's window). UNREGISTER is sent,
// the others posted; DELETE, WIPE and UNDO carry the action id in WParam.
inline constexpr std::uint32_t WM_UNDOMANAGER_UNREGISTER = WM_USER + 102;
inline constexpr std::uint32_t WM_UNDOMANAGER_CLEAN = WM_USER + 103;
inline constexpr std::uint32_t WM_UNDOMANAGER_DELETE = WM_USER + 104;
inline constexpr std::uint32_t WM_UNDOMANAGER_WIPE = WM_USER + 105;
inline constexpr std::uint32_t WM_UNDOMANAGER_UNDO = WM_USER + 106;
inline constexpr std::uint32_t WM_UNDOMANAGER_QUERY = WM_USER + 107;
// Manager to client, posted: the history did not change.
inline constexpr std::uint32_t WM_UNDOMANAGER_NOCHANGE = WM_USER + 108;
// Manager to every client, posted while a long request (an undo, wiping
// backups) keeps it from answering: it is alive; WParam = the files that
// request has done so far. A client waiting for an answer starts its wait
// again on each.
inline constexpr std::uint32_t WM_UNDOMANAGER_BUSY = WM_USER + 109;
// Manager to every client, posted once such a request has ended: what it
// answered with kUndoManagerBusy may be sent again now.
inline constexpr std::uint32_t WM_UNDOMANAGER_IDLE = WM_USER + 110;
// Client to manager, posted (LParam = the client's window): it takes the
// statuses that change (code 8) in place of the whole history. A client
// that never says so gets the whole history, as before.
inline constexpr std::uint32_t WM_UNDOMANAGER_TAKESTATUSES = WM_USER + 111;
// Client to manager, posted (WParam = an action's id, LParam = the
// client's window): the files of that action, answered with code 9.
inline constexpr std::uint32_t WM_UNDOMANAGER_ACTIONFILES = WM_USER + 112;
// The result of a WM_COPYDATA the manager did not take because a long
// request was running (0 is "not taken", 1 "taken"): send it again after
// WM_UNDOMANAGER_IDLE.
inline constexpr std::intptr_t kUndoManagerBusy = 2;

// WM_COPYDATA codes. Strings carry their NUL; histories are undo files.
enum TUndoCopyDataCode : std::uint32_t {
  cdErrorText = 1,      // manager to client: a text for the user
  cdOpenHistory = 2,    // client to manager: use this history file
  cdHistory = 3,        // manager to client: the whole history
  cdAddAction = 4,      // client to manager: a history of the one action to add
  cdSaveHistoryAs = 5,  // client to manager: save the history under this name
  cdExportHistory = 6,  // to manager: write the history to this file
  // client to manager: use this history file only to add records; its
  // histories (code 3) then hold the highest id alone, so that a large
  // history is neither read nor sent for a run's record
  cdOpenHistoryToAdd = 7,
  // manager to client: statuses that changed since the last history or
  // statuses it sent (see undo_statuses.h); sent only to clients that
  // said they take them, unasked when a history's checks end
  cdStatuses = 8,
  // client to manager: use this history file, and send histories whose
  // runs carry the number of their files in place of the files (which a
  // large history would take seconds to write and read); the files of one
  // action come on request (WM_UNDOMANAGER_ACTIONFILES)
  cdOpenHistoryListed = 9,
  // manager to client: an undo file holding the action asked for, files
  // and all, or no action when the history has none of that id
  cdActionFiles = 10,
};

// The manager program as the main program finds it: beside the main
// program (ProgramFolder()), then in the given folders, then on PATH.
// Empty when there is none.
std::string FindUndoManagerProgram(const std::vector<std::string>& moreFolders = {});

// The manager's arguments for a client window: "Scandroft" and the handle.
std::vector<std::string> UndoManagerArguments(TWindowHandle client);
// The client window of a manager's arguments (argv without the program),
// or nothing when they are not exactly as UndoManagerArguments makes them.
std::optional<TWindowHandle> ParseUndoManagerArguments(const std::vector<std::string>& args);

// The text for the user when reading the history of FileName failed with
// Error: an EScandroftUndo's own message, else an explanation by kind (XML,
// stream, anything else) naming the file, a blank line and the message.
std::string UndoReadErrorText(const std::exception_ptr& error, const std::string& fileName);

}  // namespace scandroft
