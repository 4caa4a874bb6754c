// A navigator definition for tests, over a small block language:
//
//   use io;            a top-level node "io" (one per name, its ranges are
//                      the lines that use it)
//   func name {        a node and a fold from "func" to the closing brace;
//     { ... }          the body's braces nest (bare fold ranges)
//     call other       a node under the function, one per name
//   }
//   // comment         coloured only
//
// Styles: 1 keywords, 2 comments, 3 braces inside bodies.
#pragma once

#include <memory>
#include <string>

#include "editor_controls/ide/file_navigator_parser.h"

namespace scandroft::test {

std::unique_ptr<TFileNavigatorDefinition> ToyNavigator(bool colorRuns = false);

// The outline as text: "name[start,end;start,end](children)" per node.
std::string OutlineText(const TFileNavigatorDataNode& root);
// "(start,end)" per fold range.
std::string FoldText(const std::vector<std::int64_t>& starts, const std::vector<std::int64_t>& ends);

}  // namespace scandroft::test
