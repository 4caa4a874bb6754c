#include "tests/model/undo/undo_test_support.h"

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/action/action.h"
#include "model/selection/file_selection.h"
#include "model/undo/undo_selection.h"
#include "platform/streams.h"

namespace scandroft::undotest {

void UseSelectionStandIn() {
  TUndoSelectionIO io;
  io.Copy = [](const TScandroftFileSelection& source) {
    auto copy = std::make_unique<TScandroftFileSelection>();
    copy->SetSearchArchives(source.SearchArchives());
    copy->SetGlobalMasks({source.IncludeMasks(), source.ExcludeMasks(), source.RegexMasks(), false});
    return copy;
  };
  io.Read = [](TVXXMLReader& r) {
    auto selection = std::make_unique<TScandroftFileSelection>();
    selection->SetSearchArchives(false);
    while (r.NextAttribute()) {
      if (r.Name == "archives") selection->SetSearchArchives(r.ValueAsBoolean());
      else if (r.Name == "includemasks") selection->SetGlobalMasks({r.Value, u"", false, false});
      else RaiseXMLInvalidAttribute(r.Name, "FileSelection");
    }
    if (r.HasContent && r.NextElement()) RaiseXMLInvalidChild(r.Name, "FileSelection");
    return selection;
  };
  io.Write = [](const TScandroftFileSelection& selection, TVXXMLWriter& w) {
    if (selection.SearchArchives()) w.WriteRawAttribute("archives", "1");
    if (!selection.IncludeMasks().empty()) w.WriteAttribute("includemasks", selection.IncludeMasks());
  };
  SetUndoSelectionIO(std::move(io));
}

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
  r.TargetAge = 43000 + seed + 0.25;
  r.BackupAge = 42000 + seed + 0.5;
  r.TargetSize = 1000 + seed;
  r.BackupSize = 5000000000LL + seed;
  r.BackupNeeded = true;
  return r;
}

std::unique_ptr<TUndoAction> RunAction(const std::string& folder, int seed) {
  TScandroftFileSelection selection;
  selection.SetGlobalMasks({u"*.txt;*.md", u"", false, false});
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
