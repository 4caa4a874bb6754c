// Re-encoding characters into chains of data blocks.
//
// The block list of buffered editor data (buffered_data.h) uses this; this
// knows the list only through IVXBlockList, so the dependency runs one way.
#pragma once

#include <cstdint>

#include "foundations/editdata/data_blocks.h"
#include "foundations/editdata/editor_data.h"

namespace scandroft {

class TVXCharEncoder;

// Linked blocks, First to Last; both null when empty.
struct TVXBlockChain {
  TVXDataBuffer* First = nullptr;
  TVXDataBuffer* Last = nullptr;
};

// What re-encoding in place needs of a block list besides reading its
// characters.
class IVXBlockList {
 public:
  virtual TVXDataBuffer* FirstBlock() = 0;
  // Reads a bound block in and unbinds it, so its bytes may be rewritten.
  virtual void MakeMemoryOnly(TVXDataBuffer* block) = 0;
  // Frees the first block (the reader has gone past it).
  virtual void DropFirstBlock() = 0;
  // Frees the blocks after Last, which ends the list.
  virtual void CutAfter(TVXDataBuffer* last) = 0;
  // Frees every block and takes Chain in their place.
  virtual void ReplaceChain(TVXBlockChain chain) = 0;

 protected:
  ~IVXBlockList() = default;
};

// Source's characters from Cursor to EndPos, encoded by Encoder into a new
// chain of memory-only blocks that the caller owns. Cursor ends at EndPos.
TVXBlockChain EncodeChain(TVXEditorData& source, TVXDataCursor& cursor, std::int64_t endPos,
                          const TVXCharEncoder& encoder);

// Re-encodes the whole content of Data, whose blocks Blocks holds (all in
// memory, readers paused), from Data's format into Encoder's. Data's format
// fields and size are left to the caller.
void RecodeBlocks(TVXEditorData& data, IVXBlockList& blocks, const TVXCharEncoder& encoder);

}  // namespace scandroft
