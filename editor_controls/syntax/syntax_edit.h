// The edit a syntax-coloured model keeps between two colourings: one
// stretch [EditPos, EditEnd) of current positions that holds every change
// since the last parse, and the net change of the size. The next parse
// hands it to the colouring state's BeginParse and forgets it.
#pragma once

#include <cstdint>

namespace scandroft {

struct TSyntaxEdit {
  std::int64_t EditPos = -1;  // -1: nothing changed
  std::int64_t EditEnd = -1;
  std::int64_t EditDelta = 0;

  bool Pending() const { return EditPos >= 0; }
  void Clear() { *this = TSyntaxEdit(); }
  // count bytes inserted at position.
  void Inserted(std::int64_t position, std::int64_t count);
  // count bytes removed at position, leaving newSize bytes.
  void Deleted(std::int64_t position, std::int64_t count, std::int64_t newSize);
};

}  // namespace scandroft
