/*
 * Moves undo histories between objects and XML through memory streams, and builds the actions and
 * file records that fill them. What Saved returns can go back into HistoryFrom, which gives a
 * second history read from the first. RunAction takes its two records from FileRecord, so their
 * dates and sizes follow from the seed alone.
 */
#include "tests/model/undo/undo_test_support.h"

#include "model/action/action.h"
#include "model/selection/file_selection.h"
#include "platform/streams.h"

namespace scandroft::undotest {

std::unique_ptr<TScandroftUndo> HistoryFrom(const std::string& xml, const std::string& fileName) {
  TCustomMemoryStream stream(xml.data(), xml.size());
  return TScandroftUndo::CreateFromStream(fileName, stream);
}

std::string Saved(const TScandroftUndo& history) {
  TMemoryStream stream;
  history.SaveToStream(stream);
  return stream.ToString();
}

std::string UndoFile(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mxr:scandroft xmlns:mxr=\"urn:x\" version=\"3.3\"><undofile>" +
         body + "</undofile></mxr:scandroft>";
}

TUndoFileRecord FileRecord(const std::string& target, int seed) {
  TUndoFileRecord r;
  r.TargetFile = target;
  r.BackupFile = target + ".bak";
  // The fractions .25 and .5 are exact in binary. Seed 2 gives 43002.25 for the target and 42002.5
  // for the backup, so the two dates cannot be mistaken for each other.
  r.TargetAge = 43000 + seed + 0.25;
  r.BackupAge = 42000 + seed + 0.5;
  r.TargetSize = 1000 + seed;
  // Above the 32-bit range, so a size cut short on the way would differ.
  r.BackupSize = 5000000000LL + seed;
  r.BackupNeeded = true;
  return r;
}

std::unique_ptr<TUndoAction> RunAction(const std::string& folder, int seed) {
  TScandroftFileSelection selection;
  selection.SetGlobalMasks({u"*.txt;*.md", u"", false, true});
  TScandroftAction action;
  action.ActionType = atReplace;
  action.SearchType = stLiteral;
  action.SearchText = u"colour";
  action.Replacement = u"color";
  auto undo = std::make_unique<TUndoAction>(&selection, &action);
  undo->AddFile(FileRecord(folder + "/a.txt", seed));
  undo->AddFile(FileRecord(folder + "/b.md", seed + 1));
  return undo;
}

}  // namespace scandroft::undotest
