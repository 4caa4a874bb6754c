// The words for an action that does not compile, shared by batch runs and
// the window.
#include "app/batch/compile_errors.h"

#include <gtest/gtest.h>

#include "engine/placeholders/search_errors.h"
#include "model/action/action.h"

namespace scandroft {
namespace {

TEST(CompileErrors, EachEditIndexNamesItsBoxAndTitle) {
  struct Case {
    int EditIndex;
    TActionType Type;
    const char* Box;
    const char* Title;
  };
  // For a delimiter fault only index 1 has a title that depends on the action: replacement text
  // for atReplace, collection text for atCollect and atStats. The other boxes all speak of search
  // text, even the ones that hold replacements.
  const Case cases[] = {
      {0, atReplace, "EditSearchText", "Incorrectly delimited search text"},
      {1, atReplace, "EditReplaceText", "Incorrectly delimited replacement text"},
      {1, atCollect, "EditReplaceText", "Incorrectly delimited collection text"},
      {1, atStats, "EditReplaceText", "Incorrectly delimited collection text"},
      {2, atStats, "EditReplaceText2", "Incorrectly delimited search text"},
      {3, atStats, "EditReplaceText3", "Incorrectly delimited search text"},
      {4, atReplace, "EditExtraText", "Incorrectly delimited search text"},
      {5, atReplace, "EditExtraReplace", "Incorrectly delimited search text"},
      {6, atSearch, "EditSectionText", "Incorrectly delimited search text"},
      {7, atSearch, "EditSectionCollect", "Incorrectly delimited search text"},
  };
  for (const Case& c : cases) {
    TScandroftAction action;
    action.ActionType = c.Type;
    // 4 and 9 are the start and end of the faulty text, and they must reach the caller unchanged
    // for the right part of the box to be marked.
    const ESearchTextException e(steEmptyItem, static_cast<std::uint8_t>(c.EditIndex), 4, 9);
    const std::optional<TPrepareError> error = DescribePrepareError(e, action);
    ASSERT_TRUE(error) << c.EditIndex;
    EXPECT_EQ(error->EditIndex, c.EditIndex);
    EXPECT_EQ(error->EditBox, c.Box);
    EXPECT_EQ(error->Title, c.Title) << c.EditIndex;
    EXPECT_EQ(error->StartPos, 4);
    EXPECT_EQ(error->EndPos, 9);
  }
  TScandroftAction action;
  // The kind of error decides before the box does: index 1 would otherwise give a title about
  // delimited text.
  const ESearchTextException tooLong(steTooLong, 1, 0, 0);
  EXPECT_EQ(DescribePrepareError(tooLong, action)->Title, "Search text too long");
  // Box indexes run from 0 to 7, and a number outside that range gives an empty name and no
  // exception.
  EXPECT_EQ(EditBoxName(8), "");
  EXPECT_EQ(EditBoxName(-1), "");
}

TEST(CompileErrors, KindsAndCollectionCountsChooseTheMessage) {
  // Shared by two rows: a collect action gets this text even with Dimensions 3, and a stats action
  // gets it with Dimensions 1.
  const std::string one =
      "Each search item must have exactly one collection item, delimited from the search item by "
      "the search pair delimiter.";
  struct Case {
    TSearchTextError Kind;
    TActionType Type;
    int Dimensions;
    std::string Message;
  };
  // Only steReplacementCount looks at the action. A replace action gets its own sentence whatever
  // Dimensions says, while a stats action has its count written as a word, from one to three. A
  // search action has no items to count, so its message is empty.
  const Case cases[] = {
      {steEmptyItem, atSearch, 1,
       "Each search item or regular expression must be at least one character long."},
      {steNoReplaceDelimiter, atReplace, 1,
       "Each search item in the list must have a corresponding replacement item, delimited by "
       "the search pair delimiter."},
      {steReplacementCount, atReplace, 3,
       "Each search item must have exactly one replacement item, delimited from the search item "
       "by the search pair delimiter."},
      {steReplacementCount, atCollect, 3, one},
      {steReplacementCount, atStats, 1, one},
      {steReplacementCount, atStats, 2,
       "Each search item must have exactly two collection items, delimited from each other and "
       "the search item by the search pair delimiter."},
      {steReplacementCount, atStats, 3,
       "Each search item must have exactly three collection items, delimited from each other and "
       "the search item by the search pair delimiter."},
      // A count with no words gives none.
      {steReplacementCount, atStats, 4, ""},
      {steReplacementCount, atSearch, 1, ""},
      {steUnusableCollect, atSearch, 1,
       "Section collect items must either be empty (causing the section to be skipped) or be a "
       "single backreference to the entire regex match \\0 or a capturing group \\1, \\2, ...  "
       "The part of the file pointed to by the backreference is then used as the section to be "
       "searched through."},
      {steTooLong, atSearch, 1,
       "The search text is too long: the search texts of an action part may hold 16,777,216 "
       "characters (or bytes, in a hex search) together.  Split the search into several actions."},
      {static_cast<TSearchTextError>(5), atSearch, 1, ""},
  };
  for (const Case& c : cases) {
    TScandroftAction action;
    action.ActionType = c.Type;
    action.Dimensions = static_cast<std::uint8_t>(c.Dimensions);
    const ESearchTextException e(c.Kind, 2, 0, 1);
    const std::optional<TPrepareError> error = DescribePrepareError(e, action);
    // An empty message is still an error: the rows with 4 dimensions or the unnamed kind 5 give a
    // TPrepareError whose Message is "". Callers must therefore test the optional and not the
    // text.
    ASSERT_TRUE(error);
    // The casts make the enum values print as numbers when a row fails.
    EXPECT_EQ(error->Message, c.Message) << int(c.Kind) << " " << int(c.Type) << " " << c.Dimensions;
  }
}

TEST(CompileErrors, ARegexFaultKeepsTheParsersWordsAndRangeOtherErrorsAreNone) {
  TScandroftAction action;
  // The wrapper adds the edit index, here 5 for EditExtraReplace, to the parser's own error. The
  // positions 3 and 7 come from the inner error, and the signs < > & in its text must come through
  // without being escaped.
  const EMXMRegexParser regex(ERegexParser("Missing ) after <group> & more", "", 3, 7), 5);
  const std::optional<TPrepareError> error = DescribePrepareError(regex, action);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Title, "Regular Expression Syntax Error");
  EXPECT_EQ(error->EditBox, "EditExtraReplace");
  EXPECT_EQ(error->Message, "Missing ) after <group> & more");
  EXPECT_EQ(error->StartPos, 3);
  EXPECT_EQ(error->EndPos, 7);
  // No value means that the exception is not about the text of the action, so the caller has to
  // report it in another way. A bare ERegexParser belongs here too, because without the wrapper
  // there is no edit index to lead to a box.
  EXPECT_FALSE(DescribePrepareError(Exception("disk full"), action));
  EXPECT_FALSE(DescribePrepareError(ERegexParser("plain", "", 0, 1), action));
}

}  // namespace
}  // namespace scandroft
