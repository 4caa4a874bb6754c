// The results colour preview of the preferences: sample lines in every
// results style, shown in a string control with a results parser.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

class TSyntaxParserScandroft;
class TVXStringEditorControl;

inline constexpr char16_t kPreviewSamplePath[] = u"/home/user/Documents/source file.txt";

// The sample's pieces with their styles; lines separated by LF.
std::vector<std::pair<WideString, int>> ResultsPreviewPieces(WideStringView path);
// Sets control's text to the sample, gives it parser and colours it.
void ShowResultsColorPreview(TVXStringEditorControl& control, TSyntaxParserScandroft& parser,
                             WideStringView path = kPreviewSamplePath);

}  // namespace scandroft
