// The calls that stored files and results make on a file selection, kept
// in one place.
#pragma once

#include <memory>
#include <string>

#include "platform/strings.h"

namespace scandroft {

class TFSItem;
class TScandroftFileSelection;
class TVXXMLReader;
class TVXXMLWriter;

// Reads a "fileselection" element (or the "fileselectionfile" wrapper)
// whose name was just read; the reader ends on its end tag, or on its name
// when the element was empty.
std::unique_ptr<TScandroftFileSelection> ReadSelectionElement(TVXXMLReader& reader);
// Writes the selection's attributes and children into an element the caller
// opened, as stored files hold it (marks only).
void WriteSelectionElement(const TScandroftFileSelection& selection, TVXXMLWriter& writer);

// The node of a full path, found or created as the flags allow; nullptr for
// a path the selection cannot place.
TFSItem* PlaceSelectionPath(TScandroftFileSelection& selection, const AnsiString& path,
                            bool onlyExisting, bool create, bool scanNew);
// Result counts of every drive recomputed.
void CountSelectionResults(TScandroftFileSelection& selection);
// The selection's own masks for every folder, switched on.
void SetSelectionGlobalMasks(TScandroftFileSelection& selection, const WideString& include,
                             const WideString& exclude, bool regex);
void SetSelectionSearchBinary(TScandroftFileSelection& selection, bool value);

}  // namespace scandroft
