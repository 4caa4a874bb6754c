// What the colour tool's two modes share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_parser.h"

namespace scandroft {

// The runs of the whole text coloured at once, with a fresh state; the
// parser stays attached to it.
std::unique_ptr<TSyntaxData> ColourWhole(TSyntaxParser& parser, TVXEditorData& data);

// colourtool --regex TEXT | --replace TEXT | --list P,D,R,N TEXT.
int RegexColouring(const std::vector<std::string>& args);

}  // namespace scandroft
