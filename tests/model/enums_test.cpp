/*
 * Pins the stored names of the model's enumerations in both directions: value to name through the
 * TEnumNames tables, and name to value through the StrTo functions. AllCases holds the expected
 * names, and the first test walks it side by side with AllEnumNames, so a new enumeration has to
 * be entered here at the same position. Rejected names go through ReadError, which turns the
 * thrown error into a message that can be compared. The last two tests cover the search type
 * predicates and the splitting of archive paths.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundations/xml_reader/xml_reader.h"
#include "model/types/enums.h"

namespace scandroft {
namespace {

// Expected is indexed by value minus Lowest. For the action types, which start at 1, index 3 is
// the value 4.
struct EnumCase {
  const TEnumNames* Names;
  std::function<int(AnsiStringView)> Read;
  int Lowest;
  std::vector<std::string> Expected;  // by value from Lowest; "" = no stored name
};

// Wraps a function returning its own enumeration type in one returning int, so that readers of
// different types fit into the same vector and their results compare with plain values.
template <typename T>
std::function<int(AnsiStringView)> Reader(T (*read)(AnsiStringView)) {
  return [read](AnsiStringView name) { return static_cast<int>(read(name)); };
}

// The order has to match AllEnumNames, because the first test compares the table addresses index
// by index. Within a row the position of a name fixes its value, so a name inserted in the middle
// would shift the values after it.
std::vector<EnumCase> AllCases() {
  return {
      {&LineBreakStyleNames, Reader(StrToLineBreakStyle), 0, {"same", "crlf", "lf", "cr"}},
      {&TimeSpanTypeNames, Reader(StrToTimeSpanType), 0,
       {"none", "since", "between", "hours", "days", "weeks", "months", "years"}},
      {&ResultsFileRoleNames, Reader(StrToResultsFileRole), 0, {"source", "target", "backup"}},
      {&SyntaxMatchRoleNames, Reader(StrToSyntaxMatchRole), 0,
       {"none", "match", "replaced", "replacement", "collect", "collect overall"}},
      {&ActionTypeNames, Reader(StrToActionType), 1,
       {"search", "replace", "collect", "", "find", "stats"}},
      {&SearchTypeNames, Reader(StrToSearchType), 0,
       {"literal", "literal list", "literal delimited", "regex", "regex list", "regex delimited",
        "hex", "hex list", "hex delimited"}},
      {&SectionTypeNames, Reader(StrToSectionType), 0,
       {"whole file", "whole file count lines", "line", "line breaks", "split", "section",
        "section collect"}},
      {&TargetTypeNames, Reader(StrToTargetType), 0,
       {"same", "copy modified", "copy all", "none", "single", "move", "delete"}},
      {&TargetDestNames, Reader(StrToTargetDest), 0,
       {"single folder", "folder tree", "archive", "numbered archive", "placeholders"}},
      {&BackupTypeNames, Reader(StrToBackupType), 0,
       {"none", "single bak", "single tilde", "multi bak", "multi name", "same", "placeholders",
        "history"}},
      {&BackupDestNames, Reader(StrToBackupDest), 0,
       {"same folder", "single folder", "folder tree", "archive", "numbered archive"}},
      {&ExecutionModeNames, Reader(StrToExecutionMode), 0, {"preview", "execute", "quick"}},
      {&ResultsDisplayOptionNames, Reader(StrToResultsDisplayOption), 0,
       {"none", "file", "match", "match number", "match context", "match context number"}},
      {&ResultsGroupOptionNames, Reader(StrToResultsGroupOption), 0,
       {"none", "file", "file void", "file match", "file match void", "match"}},
      {&ResultsTotalsOptionNames, Reader(StrToResultsTotalsOption), 0,
       {"none", "before", "after", "group", "before group", "after group"}},
      {&ResultsSortFilesOptionNames, Reader(StrToResultsSortFilesOption), 0,
       {"alpha inc", "alpha dec", "total inc", "total dec", "new old", "old new"}},
      {&ResultsSortMatchesOptionNames, Reader(StrToResultsSortMatchesOption), 0,
       {"none", "alpha inc", "alpha dec", "total inc", "total dec"}},
      {&ResultsReplaceOptionNames, Reader(StrToResultsReplaceOption), 0,
       {"match", "replace", "inline", "separate"}},
      {&ErrorTypeNames, Reader(StrToErrorType), 0,
       {"", "exception", "regextoocomplexsearch", "regextoocomplexextra",
        "regextoocomplexsection", "warnnoresults", "fileexception", "fileopen", "fileread",
        "fileopenwrite", "filewrite", "targetfail", "backupfail", "zipopen", "unzip", "zip",
        "backupnotfound", "undofailed", "convertreadonly", "converterror", "convertpassword"}},
  };
}

// Gives a fixed text when the name is accepted, so a missing error shows up as a plain mismatch.
// An exception of another type is not caught here and fails the test.
std::string ReadError(const std::function<int(AnsiStringView)>& read, AnsiStringView name) {
  try {
    read(name);
  } catch (const EVXXMLReader& e) {
    return e.Message();
  }
  return "(no error)";
}

TEST(Enums, EveryValueReadsBackFromItsStoredName) {
  const std::vector<EnumCase> cases = AllCases();
  // Has to stop the test, since AllEnumNames is indexed below with positions from cases.
  ASSERT_EQ(cases.size(), AllEnumNames.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const EnumCase& c = cases[k];
    const TEnumNames& names = *c.Names;
    SCOPED_TRACE(std::string(names.TypeName));
    EXPECT_EQ(AllEnumNames[k], c.Names);
    EXPECT_EQ(names.Lowest, c.Lowest);
    // The highest value follows from the lowest and the count: action types run from 1 with six
    // names, so 1 + 6 - 1 = 6. A mismatch stops here, before the loop could index past Expected.
    ASSERT_EQ(names.Highest(), c.Lowest + static_cast<int>(c.Expected.size()) - 1);
    for (int value = c.Lowest; value <= names.Highest(); ++value) {
      const std::string& expected = c.Expected[static_cast<std::size_t>(value - c.Lowest)];
      EXPECT_EQ(names.Name(value), expected) << value;
      // Empty names are read back as well, which works because the two types that have one accept
      // "" as a name for that value.
      EXPECT_EQ(c.Read(expected), value) << expected;
    }
    // Outside the table: no name, never a read past its end.
    EXPECT_EQ(names.Name(names.Highest() + 1), "");
    EXPECT_EQ(names.Name(255), "");
    // One below the lowest is -1 for the tables that start at 0, and 0 for the action types.
    EXPECT_EQ(names.Name(c.Lowest - 1), "");
  }
}

// Elsewhere an empty name must be rejected like an unknown one, so an empty attribute doesn't
// quietly become the first value.
TEST(Enums, EmptyNameIsOnlyActionTypeFourAndErrorTypeZero) {
  for (const EnumCase& c : AllCases()) {
    const std::string type(c.Names->TypeName);
    SCOPED_TRACE(type);
    if (c.Names == &ActionTypeNames) {
      EXPECT_EQ(c.Read(""), atUnnamed);
    } else if (c.Names == &ErrorTypeNames) {
      EXPECT_EQ(c.Read(""), etNone);
    } else {
      EXPECT_EQ(ReadError(c.Read, ""), "\"\" is not a valid value for type \"" + type + "\"");
    }
  }
}

// Covers a changed case, an added blank, a missing blank and a name that is valid only for other
// types. The row with an embedded zero byte is given its length of 5, as a comparison that stopped
// at the zero would take it for "none". The message has to repeat the rejected name in full, zero
// byte included.
TEST(Enums, NamesCompareExactlyAndNameTheTypeWhenRejected) {
  struct Bad {
    std::function<int(AnsiStringView)> Read;
    std::string Name, Message;
  } cases[] = {
      {Reader(StrToSearchType), "Regex", "\"Regex\" is not a valid value for type \"SearchType\""},
      {Reader(StrToSearchType), "regex ", "\"regex \" is not a valid value for type \"SearchType\""},
      {Reader(StrToSearchType), "regexlist",
       "\"regexlist\" is not a valid value for type \"SearchType\""},
      {Reader(StrToLineBreakStyle), "none",
       "\"none\" is not a valid value for type \"LineBreakStyle\""},
      {Reader(StrToActionType), "Search", "\"Search\" is not a valid value for type \"ActionType\""},
      {Reader(StrToErrorType), "zip ", "\"zip \" is not a valid value for type \"ErrorType\""},
      {Reader(StrToBackupType), std::string("none\0", 5),
       "\"" + std::string("none\0", 5) + "\" is not a valid value for type \"BackupType\""},
  };
  for (const Bad& c : cases) EXPECT_EQ(ReadError(c.Read, c.Name), c.Message) << c.Name;
  EXPECT_EQ(StrToSearchType("regex list"), stRegexList);
  EXPECT_EQ(StrToActionType("stats"), atStats);
  EXPECT_EQ(StrToLineBreakStyle("crlf"), lbCRLF);
}

// The values form three groups of three: t / 3 picks literal, regex or hex, and t % 3 picks
// single, list or delimited. So 5 is a delimited regex, ".R..DM". The multi-item flag is set for
// both lists and delimited types.
TEST(Enums, SearchTypePredicates) {
  // literal, regex, hex, list, delimited, multi-item, by value.
  const char* expected[9] = {"L.....", "L..L.M", "L...DM",
                             ".R....", ".R.L.M", ".R..DM",
                             "..H...", "..HL.M", "..H.DM"};
  for (int t = 0; t <= 8; ++t) {
    const TSearchType type = static_cast<TSearchType>(t);
    const std::string got = std::string(IsLiteralSearchType(type) ? "L" : ".") +
                            (IsRegexSearchType(type) ? "R" : ".") +
                            (IsHexSearchType(type) ? "H" : ".") +
                            (IsListSearchType(type) ? "L" : ".") +
                            (IsDelimitedSearchType(type) ? "D" : ".") +
                            (IsMultiItemSearchType(type) ? "M" : ".");
    EXPECT_EQ(got, expected[t]) << t;
  }
}

// The result is the 1-based position of the last "::", or 0 for no split. In "a.zip::b.txt" five
// characters come before it, which gives 6. At least two characters must come before it: "ab::"
// gives 3 but "a::b" gives 0. With three colons the last pair counts, so "ab:::" gives 4, while in
// ":::" only one character is left in front and the result is 0.
TEST(Enums, SplitArchivePathFindsTheLastDoubleColon) {
  struct {
    const char* Path;
    int Position;
  } cases[] = {
      {"a.zip::b.txt", 6}, {"a::b", 0},  {"ab::", 3}, {"x::y::z", 5},
      {"/d/a.zip::x/b.zip::c", 18}, {"", 0}, {"::", 0}, {":::", 0}, {"ab:::", 4},
      {"/d/a.zip", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitArchivePath(c.Path), c.Position) << c.Path;
}

}  // namespace
}  // namespace scandroft
