// The words for an action that does not compile: which text is wrong and
// why, as the action pane explains it. Batch runs print them; the window
// selects the faulty text in the named box and shows them in the assistant.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace scandroft {

class ESearchTextException;
class TScandroftAction;

inline constexpr char kRegexSyntaxErrorTitle[] = "Regular Expression Syntax Error";

// The action pane's box of an edit index (0 "EditSearchText" ... 7
// "EditSectionCollect"); empty for any other index.
std::string EditBoxName(int editIndex);

std::string SearchTextErrorTitle(const ESearchTextException& e, const TScandroftAction& action);
// Empty for a kind or collection count that has no words.
std::string SearchTextErrorMessage(const ESearchTextException& e, const TScandroftAction& action);

// A compile fault: the box, the range to select in it, and plain-text
// title and message (a regex fault's message is the parser's own).
struct TPrepareError {
  int EditIndex = 0;
  std::string EditBox;
  std::int32_t StartPos = 0;
  std::int32_t EndPos = 0;
  std::string Title;
  std::string Message;
  // The help's page on the fault ("repeat.html#limit"); empty when none.
  std::string HelpTopic;
};

// The words for an error of TScandroftCore::Prepare; nothing for an error
// that is no compile fault (it goes on as it is).
std::optional<TPrepareError> DescribePrepareError(const std::exception& e,
                                                  const TScandroftAction& action);

}  // namespace scandroft
