/*
 * Turns an exception thrown while an action is compiled into text for the user.
 * DescribePrepareError finds the exception's type at run time; for a search text fault it picks
 * title and message here from the fault's Kind, its EditIndex and the action, while a regex fault
 * brings its own message. Either way the edit index is finally mapped to a box name. Nothing is
 * kept between calls.
 */
#include "app/batch/compile_errors.h"

#include "engine/placeholders/search_errors.h"
#include "engine/matching/scandroft_matcher.h"
#include "model/action/action.h"

namespace scandroft {

// The steTooLong message below spells this limit out as 16,777,216, so changing the constant stops
// the build here until this check and the wording follow.
static_assert(TScandroftMatcher::MaxSearchTextLength == 16777216, "the message names the limit");

// The position in the table is the edit index, so the order of the names is fixed: 2 gives
// "EditReplaceText2".
std::string EditBoxName(int editIndex) {
  static const char* const kBoxes[] = {
      "EditSearchText", "EditReplaceText", "EditReplaceText2", "EditReplaceText3",
      "EditExtraText",  "EditExtraReplace", "EditSectionText",  "EditSectionCollect",
  };
  if (editIndex < 0 || editIndex >= static_cast<int>(std::size(kBoxes))) return {};
  return kBoxes[editIndex];
}

std::string SearchTextErrorTitle(const ESearchTextException& e, const TScandroftAction& action) {
  // Tested before the edit index, so an overlong text in box 1 is not called incorrectly
  // delimited.
  if (e.Kind == steTooLong) return "Search text too long";
  if (e.EditIndex == 1)
    return action.ActionType == atReplace ? "Incorrectly delimited replacement text"
                                          : "Incorrectly delimited collection text";
  return "Incorrectly delimited search text";
}

std::string SearchTextErrorMessage(const ESearchTextException& e, const TScandroftAction& action) {
  static const char* const kOneCollection =
      "Each search item must have exactly one collection item, delimited from the search item by "
      "the search pair delimiter.";
  switch (e.Kind) {
    case steEmptyItem:
      return "Each search item or regular expression must be at least one character long.";
    case steNoReplaceDelimiter:
      return "Each search item in the list must have a corresponding replacement item, delimited "
             "by the search pair delimiter.";
    case steReplacementCount:
      if (action.ActionType == atReplace)
        return "Each search item must have exactly one replacement item, delimited from the "
               "search item by the search pair delimiter.";
      if (action.ActionType == atCollect) return kOneCollection;
      // HasReplacePart serves as the number of collection items here: 2 gives the "exactly two"
      // wording, and a count outside 1 to 3 gives an empty message.
      switch (action.HasReplacePart()) {
        case 1: return kOneCollection;
        case 2:
          return "Each search item must have exactly two collection items, delimited from each "
                 "other and the search item by the search pair delimiter.";
        case 3:
          return "Each search item must have exactly three collection items, delimited from each "
                 "other and the search item by the search pair delimiter.";
        default: return {};
      }
    case steUnusableCollect:
      return "Section collect items must either be empty (causing the section to be skipped) or "
             "be a single backreference to the entire regex match \\0 or a capturing group \\1, "
             "\\2, ...  The part of the file pointed to by the backreference is then used as the "
             "section to be searched through.";
    case steTooLong:
      return "The search text is too long: the search texts of an action part may hold "
             "16,777,216 characters (or bytes, in a hex search) together.  Split the search into "
             "several actions.";
  }
  return {};
}

// The casts look at the dynamic type, so e must refer to the exception as it was thrown; a copy
// sliced to std::exception would match neither branch and give nullopt.
std::optional<TPrepareError> DescribePrepareError(const std::exception& e,
                                                  const TScandroftAction& action) {
  TPrepareError error;
  if (const auto* text = dynamic_cast<const ESearchTextException*>(&e)) {
    error.EditIndex = text->EditIndex;
    error.StartPos = text->StartPos;
    error.EndPos = text->EndPos;
    error.Title = SearchTextErrorTitle(*text, action);
    error.Message = SearchTextErrorMessage(*text, action);
  } else if (const auto* regex = dynamic_cast<const EMXMRegexParser*>(&e)) {
    error.EditIndex = regex->EditIndex;
    error.StartPos = regex->StartPos();
    error.EndPos = regex->EndPos();
    error.Title = kRegexSyntaxErrorTitle;
    error.Message = regex->Message();
    error.HelpTopic = regex->HelpTopic;
  } else {
    return std::nullopt;
  }
  error.EditBox = EditBoxName(error.EditIndex);
  return error;
}

}  // namespace scandroft
