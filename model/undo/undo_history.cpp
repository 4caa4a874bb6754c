/*
 * Reads, writes and edits an undo history held as a list of owned actions, index 0 the newest.
 * Reading checks the envelope and the kind of file first, then makes the history and fills it from
 * the same reader. Writing passes the content to WriteStoredDocument as a callback. MaxActionId is
 * the counter behind new ids and is stored with the actions, so it outlasts deleted ones.
 */
#include "model/undo/undo_history.h"

#include <algorithm>

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/stored/stored_files.h"
#include "model/undo/undo_action.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace scandroft {

namespace {

[[noreturn]] void RaiseNotUndo(const AnsiString& fileName, const char* message) {
  throw EScandroftUndo(message, {ExtractFileName(fileName)});
}

// The kind is joined into the format text, while the file name fills the "%s" that remains.
[[noreturn]] void RaiseOtherKind(const AnsiString& fileName, const char* kind) {
  throw EScandroftUndo(AnsiString("The file %s is a Scandroft ") + kind +
                           " file.\r\n\r\nPlease select a Scandroft Undo file (*.mxu).",
                       {ExtractFileName(fileName)});
}

constexpr char kNotOurs[] = "The file %s is not a Scandroft file";

}  // namespace

TScandroftUndo::TScandroftUndo() = default;
TScandroftUndo::~TScandroftUndo() = default;

std::unique_ptr<TScandroftUndo> TScandroftUndo::CreateFromStream(const AnsiString& fileName,
                                                                 TStream& stream,
                                                                 const TUndoHistoryFactory& factory) {
  TVXXMLReader reader(stream);
  AnsiString wrapper;
  try {
    wrapper = ReadStoredFileEnvelope(reader, fileName);
  } catch (const EScandroftFileException& e) {
    // Callers get one exception type for a stream that is no undo history; other errors of the
    // reader pass through unchanged.
    throw EScandroftUndo(e.Message());
  }
  if (wrapper == "fileselectionfile") RaiseOtherKind(fileName, "File Selection");
  if (wrapper == "actionfile") RaiseOtherKind(fileName, "Action");
  if (wrapper == "resultsfile") RaiseOtherKind(fileName, "Results");
  if (wrapper == "libraryfile") RaiseOtherKind(fileName, "Library");
  if (wrapper != "undofile") RaiseNotUndo(fileName, kNotOurs);
  // The factory runs only once the kind is known, and an empty one gives the plain history.
  std::unique_ptr<TScandroftUndo> history = factory ? factory() : std::make_unique<TScandroftUndo>();
  history->ReadUndoFile(reader);
  return history;
}

void TScandroftUndo::ReadUndoFile(TVXXMLReader& reader) {
  if (reader.InStartTag && reader.NextAttribute()) RaiseXMLNoAttributes("undofile");
  if (reader.HasContent) {
    while (reader.NextElement()) {
      if (reader.Name == "maxactionid") {
        WideString text;
        reader.ReadElementText("maxactionid", text);
        MaxActionId = StrToInt(WideToUtf8(text));
      } else if (reader.Name == "undoaction") {
        // Appending keeps the order of the file, newest first. The reader must then stand on the
        // action's own end, which the name check confirms.
        FActions.push_back(TUndoAction::CreateFromXML(reader));
        if (reader.Name != "undoaction") RaiseXMLTagMismatch("undoaction", reader.Name);
      } else {
        RaiseXMLInvalidChild(reader.Name, "undofile");
      }
    }
  }
  // Without a stored highest id the actions are numbered from the last, oldest one up: three
  // actions get 3, 2, 1 in list order, replacing whatever ids they had.
  if (MaxActionId == 0)
    for (auto it = FActions.rbegin(); it != FActions.rend(); ++it) (*it)->Id = ++MaxActionId;
}

void TScandroftUndo::SaveToStream(TStream& stream, bool withUnchecked, bool withoutFiles) const {
  WriteStoredDocument(stream, "undofile", [this, withUnchecked, withoutFiles](TVXXMLWriter& w) {
    WriteUndoFile(w, withUnchecked, withoutFiles);
  });
}

void TScandroftUndo::WriteUndoFile(TVXXMLWriter& writer, bool withUnchecked,
                                   bool withoutFiles) const {
  // Must stay the first element: ReadUndoHistoryMaxId looks for it there and otherwise reads the
  // whole history.
  writer.WriteElement("maxactionid", Utf8ToWide(std::to_string(MaxActionId)));
  for (const auto& action : FActions) {
    writer.OpenElement("undoaction");
    action->WriteXML(writer, withUnchecked, withoutFiles);
    writer.CloseElement("undoaction");
  }
}

void TScandroftUndo::SaveActionToStream(TStream& stream, std::int32_t id,
                                        bool withUnchecked) const {
  const TUndoAction* action = FindAction(id);
  WriteStoredDocument(stream, "undofile", [this, action, withUnchecked](TVXXMLWriter& w) {
    // This is the history's highest id, not the action's, and it is written even when no action
    // has the id asked for.
    w.WriteElement("maxactionid", Utf8ToWide(std::to_string(MaxActionId)));
    if (!action) return;
    w.OpenElement("undoaction");
    action->WriteXML(w, withUnchecked);
    w.CloseElement("undoaction");
  });
}

TUndoAction& TScandroftUndo::AddAction(std::unique_ptr<TUndoAction> action) {
  action->InitStatus();
  action->Id = ++MaxActionId;
  // Every index moves up by one, but references to actions stay good, since the list holds
  // pointers.
  FActions.insert(FActions.begin(), std::move(action));
  return *FActions.front();
}

void TScandroftUndo::InsertNewest(std::unique_ptr<TUndoAction> action) {
  // A record with id 5 leaves a highest id of 9 alone; one with id 12 raises it to 12, so the next
  // added action gets 13.
  MaxActionId = std::max(MaxActionId, action->Id);
  FActions.insert(FActions.begin(), std::move(action));
}

void TScandroftUndo::TakeContent(TScandroftUndo& other) {
  FActions = std::move(other.FActions);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly; the other history
  // keeps its highest id.
  other.FActions.clear();
  MaxActionId = other.MaxActionId;
}

bool TScandroftUndo::DeleteAction(std::int32_t id) {
  auto it = std::find_if(FActions.begin(), FActions.end(),
                         [id](const auto& action) { return action->Id == id; });
  if (it == FActions.end()) return false;
  // MaxActionId is not lowered, so the id of a deleted action is not given again.
  FActions.erase(it);
  return true;
}

std::unique_ptr<TUndoAction> TScandroftUndo::ReplaceAction(int index,
                                                           std::unique_ptr<TUndoAction> action) {
  // Called only for its range check, which raises EListError before the index is used.
  Actions(index);
  // After the swap the parameter holds the former action, and returning it hands ownership to the
  // caller. MaxActionId is not adjusted to the new action's id.
  FActions[static_cast<std::size_t>(index)].swap(action);
  return action;
}

std::unique_ptr<TUndoAction> TScandroftUndo::ExtractAction(int index) {
  Actions(index);
  std::unique_ptr<TUndoAction> action = std::move(FActions[static_cast<std::size_t>(index)]);
  FActions.erase(FActions.begin() + index);
  return action;
}

// The pointer still belongs to the history and ends with the action, for instance after
// DeleteAction.
TUndoAction* TScandroftUndo::FindAction(std::int32_t id) const {
  for (const auto& action : FActions)
    if (action->Id == id) return action.get();
  return nullptr;
}

TUndoAction& TScandroftUndo::Actions(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (%d)", {index});
  return *FActions[static_cast<std::size_t>(index)];
}

}  // namespace scandroft
