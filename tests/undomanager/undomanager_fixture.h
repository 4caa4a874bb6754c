// Fixtures of the undo manager's tests: files replaced by hand the way an
// executed action leaves them (backups beside, a record of each file),
// records as undo files, and archive members.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/undo/undo_action.h"
#include "platform/datetime.h"
#include "platform/file_time.h"

namespace scandroft {
class TScandroftUndo;
}

namespace scandroft::undomanagertest {

// An action of a run (a selection and a replace action), without files.
std::unique_ptr<TUndoAction> RunRecord();

// Replaces path's content by newBytes as a run with backups does: the old
// file is kept as path + ".bak" (hard link: same bytes, date and mode) and
// the new content put in its place; the record has real sizes and dates.
TUndoFileRecord ReplaceByHand(const std::string& path, const std::string& newBytes);
// A file the run made: no backup needed.
TUndoFileRecord CreateByHand(const std::string& path, const std::string& bytes);
// Moves source to target as a run does, backing up a target that exists.
TUndoFileRecord MoveByHand(const std::string& source, const std::string& target);
// The record of a path as it stands now (target date and size).
TUndoFileRecord RecordOf(const std::string& target);

// Writes the action as a one-action undo file (what a client sends).
void SaveRecord(std::unique_ptr<TUndoAction> action, const std::string& fileName);
// A history read from a file.
std::unique_ptr<TScandroftUndo> LoadHistory(const std::string& fileName);
// "id status" per action of a history file, newest first.
std::string Statuses(const TScandroftUndo& history);

// Sets a file's modification time seconds after (before, when negative)
// its current one.
void ShiftAge(const std::string& path, double seconds);
TDateTime AgeOf(const std::string& path);
mode_t ModeOf(const std::string& path);

// Archive members: written (and committed) dated date, read back (nothing
// when the member or the archive is missing), their dates.
// The member with a time exact to the archive's 100 ns.
void WriteMember(const std::string& archive, const std::string& member, const std::string& bytes,
                 const TFileTime& time);
void WriteMember(const std::string& archive, const std::string& member, const std::string& bytes,
                 TDateTime date);
std::optional<std::string> ReadMember(const std::string& archive, const std::string& member);
TDateTime MemberAge(const std::string& archive, const std::string& member);

}  // namespace scandroft::undomanagertest
