// An undo history: the executed actions, newest first, as the undo file
// (".mxu") stores them and the undo manager sends them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/exceptions.h"
#include "platform/strings.h"

namespace scandroft {

class TStream;
class TUndoAction;
class TVXXMLReader;
class TVXXMLWriter;

// A stream that holds no undo history (another kind of file, a newer
// version, no file of ours at all).
class EScandroftUndo : public Exception {
 public:
  using Exception::Exception;
};

class TScandroftUndo;
// Makes the empty history a stream is read into; the undo manager's
// histories carry more than the plain one.
using TUndoHistoryFactory = std::function<std::unique_ptr<TScandroftUndo>()>;

class TScandroftUndo {
 public:
  TScandroftUndo();
  virtual ~TScandroftUndo();
  TScandroftUndo(const TScandroftUndo&) = delete;
  TScandroftUndo& operator=(const TScandroftUndo&) = delete;

  // Reads a whole undo file from the stream's position; FileName only
  // names the file in messages. Raises EScandroftUndo for a stream that is
  // not an undo history and EVXXMLReader for a malformed one.
  static std::unique_ptr<TScandroftUndo> CreateFromStream(const AnsiString& fileName,
                                                          TStream& stream,
                                                          const TUndoHistoryFactory& factory = {});
  // Reads the "undofile" element whose name was just read.
  void ReadUndoFile(TVXXMLReader& reader);

  // A whole undo file, written at the stream's position; withUnchecked
  // (a manager's answer) marks the statuses not checked yet, withoutFiles
  // leaves the file lists of runs out (see TUndoAction::WriteXML).
  void SaveToStream(TStream& stream, bool withUnchecked = false, bool withoutFiles = false) const;
  // The content of the "undofile" element.
  void WriteUndoFile(TVXXMLWriter& writer, bool withUnchecked = false,
                     bool withoutFiles = false) const;
  // An undo file of the action with that id alone, files and all (of no
  // action when there is none), with this history's highest id.
  void SaveActionToStream(TStream& stream, std::int32_t id, bool withUnchecked = false) const;

  // Takes the action, gives it the next id and puts it first.
  TUndoAction& AddAction(std::unique_ptr<TUndoAction> action);
  // Puts the action first as it is, its id kept (the highest id grows to
  // it): an action read back from a journal.
  void InsertNewest(std::unique_ptr<TUndoAction> action);
  // Takes other's actions and highest id in place of this history's own.
  void TakeContent(TScandroftUndo& other);
  // Frees the action with that id; false when there is none.
  bool DeleteAction(std::int32_t id);
  // Puts the action in the place of the one at that index, which it returns.
  std::unique_ptr<TUndoAction> ReplaceAction(int index, std::unique_ptr<TUndoAction> action);
  // Takes the action at that index out of the history.
  std::unique_ptr<TUndoAction> ExtractAction(int index);
  // The action with that id, or nullptr.
  TUndoAction* FindAction(std::int32_t id) const;

  int Count() const { return static_cast<int>(FActions.size()); }
  TUndoAction& Actions(int index) const;

  // The highest id ever given; ids are never given twice.
  std::int32_t MaxActionId = 0;

 private:
  std::vector<std::unique_ptr<TUndoAction>> FActions;
};

}  // namespace scandroft
