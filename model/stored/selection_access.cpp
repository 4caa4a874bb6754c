/*
 * Passes each request for a file selection straight to one call on TScandroftFileSelection and
 * keeps no state; the one decision made here is to refuse very short paths.
 */
#include "model/stored/selection_access.h"

#include "model/selection/file_selection.h"

namespace scandroft {

std::unique_ptr<TScandroftFileSelection> ReadSelectionElement(TVXXMLReader& reader) {
  return TScandroftFileSelection::CreateFromXML(reader);
}

void WriteSelectionElement(const TScandroftFileSelection& selection, TVXXMLWriter& writer) {
  selection.SaveToXML(writer, 0);
}

// A read selection need not have "/": the path goes to the drive that
// holds it.
TFSItem* PlaceSelectionPath(TScandroftFileSelection& selection, const AnsiString& path,
                            bool onlyExisting, bool create, bool scanNew) {
  // An empty path and a lone "/" give nullptr without asking the selection, whatever the flags
  // say; "/a", with two characters, is the shortest that reaches FindItem.
  if (path.size() < 2) return nullptr;
  return selection.FindItem(path, onlyExisting, create, scanNew);
}

void CountSelectionResults(TScandroftFileSelection& selection) { selection.CountResults(); }

void SetSelectionGlobalMasks(TScandroftFileSelection& selection, const WideString& include,
                             const WideString& exclude, bool regex) {
  selection.SetGlobalMasks({include, exclude, regex, true});
}

void SetSelectionSearchBinary(TScandroftFileSelection& selection, bool value) {
  selection.SetSearchBinary(value);
}

}  // namespace scandroft
