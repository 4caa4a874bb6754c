#include "model/stored/selection_access.h"

#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "platform/exceptions.h"

namespace scandroft {

std::unique_ptr<TScandroftFileSelection> ReadSelectionElement(TVXXMLReader&) {
  throw EInvalidOperation("File selection elements cannot be read yet");
}

void WriteSelectionElement(const TScandroftFileSelection&, TVXXMLWriter&) {
  throw EInvalidOperation("File selection elements cannot be written yet");
}

TFSItem* PlaceSelectionPath(TScandroftFileSelection& selection, const AnsiString& path,
                            bool onlyExisting, bool create, bool scanNew) {
  if (path.size() < 2 || path[0] != '/') return nullptr;
  return selection.Root()->FindOrCreateChild(AnsiStringView(path).substr(1), onlyExisting, create,
                                             scanNew);
}

void CountSelectionResults(TScandroftFileSelection& selection) {
  for (int i = 0; i < selection.DriveCount(); ++i) selection.Drives(i)->CountResults(true);
}

void SetSelectionGlobalMasks(TScandroftFileSelection& selection, const WideString& include,
                             const WideString& exclude, bool regex) {
  selection.SetMaskTexts(include, exclude, regex);
  selection.SetGlobalMasks(true);
}

void SetSelectionSearchBinary(TScandroftFileSelection&, bool) {}

}  // namespace scandroft
