// The words for an action that does not compile: which text is wrong and
// why, as the action pane explains it.
#pragma once

#include <string>

namespace scandroft {

class ESearchTextException;
class TScandroftAction;

std::string SearchTextErrorTitle(const ESearchTextException& e, const TScandroftAction& action);
// Empty for a kind or collection count that has no words.
std::string SearchTextErrorMessage(const ESearchTextException& e, const TScandroftAction& action);

}  // namespace scandroft
