// Brackets highlighted at the caret: the ranges a syntax-coloured model
// keeps in step with edits, and the plain matching of ( ), [ ] and { } it
// uses when its parser does not find brackets itself.
#pragma once

#include <cstdint>

namespace scandroft {

class TVXEditorData;

// A highlighted stretch of positions, [Start, End); Start -1: none.
struct TBracketRange {
  std::int64_t Start = -1;
  std::int64_t End = -1;

  bool Empty() const { return Start < 0; }
  void Drop() { Start = End = -1; }
  // Moves with an insertion before it; an insertion inside drops it.
  void Inserted(std::int64_t position, std::int64_t count);
  // Moves back with a removal before it; a removal that touches it drops it.
  void Deleted(std::int64_t position, std::int64_t count);
};

// The bracket at the caret, else the one before it, and its partner: an
// opening bracket is matched forward, a closing one backward, counting the
// nesting of its own pair only. False, with both ranges empty, when there
// is no bracket there or it has no partner.
bool FindPlainBracketMatch(TVXEditorData& data, std::int64_t caret, TBracketRange& bracket,
                           TBracketRange& match);

}  // namespace scandroft
