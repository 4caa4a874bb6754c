// Where the results of a run lie in the file the editor shows: the walk
// that finds the highlights of a stretch of the current text, for the two
// colouring parsers of the match editor.
#pragma once

#include <cstdint>
#include <functional>

#include "model/types/enums.h"

namespace scandroft {

class TOffsetCorrector;
class TResultsFile;
class TResultsMatch;
class TScandroftResults;

// The results linked to one shown file and how they relate to it.
struct TMatchesLink {
  TScandroftResults* Results = nullptr;     // not owned
  TResultsFile* ResultsFile = nullptr;      // not owned
  TSyntaxMatchRole ShowMode = smrNone;
};

// Highlight 1 (matched), 2 (replaced) or 3 (collected) of a match.
int MatchHighlight(const TResultsMatch& match, TSyntaxMatchRole mode);

// Calls stretch(a, b, k) for consecutive stretches that cover [start,
// stop): k 0 for text between highlights, 1 to 3 for a highlight (which
// may reach past stop). Stored offsets pass through corrector (when set)
// into current ones. Sections and their matches are found by halving, so a
// page costs the same whatever the file holds.
using TStretchEvent = std::function<void(std::int64_t a, std::int64_t b, int k)>;
void WalkHighlights(const TMatchesLink& link, const TOffsetCorrector* corrector,
                    std::int64_t start, std::int64_t stop, const TStretchEvent& stretch);

}  // namespace scandroft
