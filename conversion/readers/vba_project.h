// The macro modules of a document's VBA project: the project's "dir"
// stream names each module, its stream and where its compressed source
// begins. Read only to list the source; nothing is run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

class TCompoundFile;

// Undoes the compression of VBA streams (a signature byte, then chunks of
// up to 4096 bytes, each stored or compressed with copy tokens). Raises
// EConvertDocument for data that does not decompress.
std::string DecompressVBA(std::string_view compressed);

struct TVBAModule {
  WideString Name;
  WideString Source;  // lines end in CR LF
};

// The modules of the project in the storage at path ("Macros" in Word
// documents, "_VBA_PROJECT_CUR" in workbooks), in the project's order;
// empty when there is none. Raises EConvertDocument for a project that
// cannot be read.
std::vector<TVBAModule> ReadVBAModules(const TCompoundFile& file, WideStringView storage);

}  // namespace scandroft
