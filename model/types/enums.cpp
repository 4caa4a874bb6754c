/*
 * Turns one-byte enumeration values into their stored text and back. Each enumeration has a table
 * indexed by numeric value, wrapped in a TEnumNames descriptor that adds a type name for error
 * text and the lowest legal value. Text to value goes through ReadStoredName, which scans a table
 * and raises when nothing matches; value to text goes through TEnumNames::Name, which checks the
 * range first. A macro generates both functions, so a new enumeration needs a table, a descriptor,
 * an AllEnumNames entry and a macro line here.
 */
#include "model/types/enums.h"

#include "foundations/xml_reader/xml_messages.h"

namespace scandroft {

namespace {

using N = std::string_view;

// Position is meaning in these tables: "lf" sits at index 2 because lbLF is 2. Reordering names
// would make stored text read as another enumerator, so a new name goes where its enumerator's
// number points.
constexpr N kLineBreakStyle[] = {"same", "crlf", "lf", "cr"};
constexpr N kTimeSpanType[] = {"none", "since", "between", "hours",
                               "days", "weeks", "months",  "years"};
constexpr N kResultsFileRole[] = {"source", "target", "backup"};
constexpr N kSyntaxMatchRole[] = {"none",        "match",   "replaced",
                                  "replacement", "collect", "collect overall"};
// Index 0 is filler, since the descriptor starts at 1. Index 4 is a real value with an empty name,
// so empty text reads as atUnnamed and atUnnamed is written as empty text.
constexpr N kActionType[] = {"", "search", "replace", "collect", "", "find", "stats"};
// The order runs in threes, literal 0 to 2, regex 3 to 5 and hex 6 to 8, and range tests in the
// header such as IsRegexSearchType depend on it.
constexpr N kSearchType[] = {"literal", "literal list", "literal delimited",
                             "regex",   "regex list",   "regex delimited",
                             "hex",     "hex list",     "hex delimited"};
constexpr N kSectionType[] = {"whole file", "whole file count lines", "line", "line breaks",
                              "split",      "section",                "section collect"};
constexpr N kTargetType[] = {"same",   "copy modified", "copy all", "none",
                             "single", "move",          "delete"};
constexpr N kTargetDest[] = {"single folder", "folder tree", "archive", "numbered archive",
                             "placeholders"};
constexpr N kBackupType[] = {"none",       "single bak", "single tilde", "multi bak",
                             "multi name", "same",       "placeholders", "history"};
constexpr N kBackupDest[] = {"same folder", "single folder", "folder tree", "archive",
                             "numbered archive"};
constexpr N kExecutionMode[] = {"preview", "execute", "quick"};
constexpr N kResultsDisplayOption[] = {"none",          "file",          "match",
                                       "match number", "match context", "match context number"};
constexpr N kResultsGroupOption[] = {"none",       "file",            "file void",
                                     "file match", "file match void", "match"};
constexpr N kResultsTotalsOption[] = {"none",  "before",       "after",
                                      "group", "before group", "after group"};
constexpr N kResultsSortFilesOption[] = {"alpha inc", "alpha dec", "total inc",
                                         "total dec", "new old",   "old new"};
constexpr N kResultsSortMatchesOption[] = {"none", "alpha inc", "alpha dec", "total inc",
                                           "total dec"};
constexpr N kResultsReplaceOption[] = {"match", "replace", "inline", "separate"};
// Unlike the action table, the empty entry at index 0 lies inside the searched range, so empty
// text reads back as etNone.
constexpr N kErrorType[] = {"",
                            "exception",
                            "regextoocomplexsearch",
                            "regextoocomplexextra",
                            "regextoocomplexsection",
                            "warnnoresults",
                            "fileexception",
                            "fileopen",
                            "fileread",
                            "fileopenwrite",
                            "filewrite",
                            "targetfail",
                            "backupfail",
                            "zipopen",
                            "unzip",
                            "zip",
                            "backupnotfound",
                            "undofailed",
                            "convertreadonly",
                            "converterror",
                            "convertpassword"};

}  // namespace

// Constant initialization makes these descriptors ready before any dynamic initializer runs, so
// static objects elsewhere can use them.
constinit const TEnumNames LineBreakStyleNames{"LineBreakStyle", 0, kLineBreakStyle};
constinit const TEnumNames TimeSpanTypeNames{"TimeSpanType", 0, kTimeSpanType};
constinit const TEnumNames ResultsFileRoleNames{"ResultsFileRole", 0, kResultsFileRole};
constinit const TEnumNames SyntaxMatchRoleNames{"SyntaxMatchRole", 0, kSyntaxMatchRole};
constinit const TEnumNames ActionTypeNames{"ActionType", 1, kActionType};
constinit const TEnumNames SearchTypeNames{"SearchType", 0, kSearchType};
constinit const TEnumNames SectionTypeNames{"SectionType", 0, kSectionType};
constinit const TEnumNames TargetTypeNames{"TargetType", 0, kTargetType};
constinit const TEnumNames TargetDestNames{"TargetDest", 0, kTargetDest};
constinit const TEnumNames BackupTypeNames{"BackupType", 0, kBackupType};
constinit const TEnumNames BackupDestNames{"BackupDest", 0, kBackupDest};
constinit const TEnumNames ExecutionModeNames{"ExecutionMode", 0, kExecutionMode};
constinit const TEnumNames ResultsDisplayOptionNames{"ResultsDisplayOption", 0, kResultsDisplayOption};
constinit const TEnumNames ResultsGroupOptionNames{"ResultsGroupOption", 0, kResultsGroupOption};
constinit const TEnumNames ResultsTotalsOptionNames{"ResultsTotalsOption", 0, kResultsTotalsOption};
constinit const TEnumNames ResultsSortFilesOptionNames{"ResultsSortFilesOption", 0,
                                             kResultsSortFilesOption};
constinit const TEnumNames ResultsSortMatchesOptionNames{"ResultsSortMatchesOption", 0,
                                               kResultsSortMatchesOption};
constinit const TEnumNames ResultsReplaceOptionNames{"ResultsReplaceOption", 0, kResultsReplaceOption};
constinit const TEnumNames ErrorTypeNames{"ErrorType", 0, kErrorType};

// The length is part of the type here and in the header. Raising it without adding an entry would
// leave a null pointer at the end.
constinit const std::array<const TEnumNames*, 19> AllEnumNames = {
    &LineBreakStyleNames,         &TimeSpanTypeNames,           &ResultsFileRoleNames,
    &SyntaxMatchRoleNames,        &ActionTypeNames,             &SearchTypeNames,
    &SectionTypeNames,            &TargetTypeNames,             &TargetDestNames,
    &BackupTypeNames,             &BackupDestNames,             &ExecutionModeNames,
    &ResultsDisplayOptionNames,   &ResultsGroupOptionNames,     &ResultsTotalsOptionNames,
    &ResultsSortFilesOptionNames, &ResultsSortMatchesOptionNames, &ResultsReplaceOptionNames,
    &ErrorTypeNames};

// Compares byte for byte, so "LF" does not match "lf". For "backup" in the results file role table
// the scan starts at index 2, matches at once and returns 2; "source" takes three steps and
// returns 0.
int ReadStoredName(AnsiStringView name, const TEnumNames& names) {
  // The counter is signed because with Lowest 0 the loop ends by reaching -1, which an unsigned
  // counter never would.
  for (int value = names.Highest(); value >= names.Lowest; --value)
    if (names.Names[static_cast<std::size_t>(value)] == name) return value;
  RaiseXMLInvalidValue(name, names.TypeName);
}

// Enum LineBreakStyle yields StrToLineBreakStyle and picks LineBreakStyleNames, while Type selects
// the StoredName overload. The cast stays in range because ReadStoredName returns only table
// indexes.
#define SCANDROFT_ENUM_NAMES(Enum, Type)                              \
  Type StrTo##Enum(AnsiStringView Name) {                             \
    return static_cast<Type>(ReadStoredName(Name, Enum##Names));      \
  }                                                                   \
  std::string_view StoredName(Type Value) { return Enum##Names.Name(Value); }

SCANDROFT_ENUM_NAMES(LineBreakStyle, TLineBreakStyle)
SCANDROFT_ENUM_NAMES(TimeSpanType, TTimeSpanType)
SCANDROFT_ENUM_NAMES(ResultsFileRole, TResultsFileRole)
SCANDROFT_ENUM_NAMES(SyntaxMatchRole, TSyntaxMatchRole)
SCANDROFT_ENUM_NAMES(ActionType, TActionType)
SCANDROFT_ENUM_NAMES(SearchType, TSearchType)
SCANDROFT_ENUM_NAMES(SectionType, TSectionType)
SCANDROFT_ENUM_NAMES(TargetType, TTargetType)
SCANDROFT_ENUM_NAMES(TargetDest, TTargetDest)
SCANDROFT_ENUM_NAMES(BackupType, TBackupType)
SCANDROFT_ENUM_NAMES(BackupDest, TBackupDest)
SCANDROFT_ENUM_NAMES(ExecutionMode, TExecutionMode)
SCANDROFT_ENUM_NAMES(ResultsDisplayOption, TResultsDisplayOption)
SCANDROFT_ENUM_NAMES(ResultsGroupOption, TResultsGroupOption)
SCANDROFT_ENUM_NAMES(ResultsTotalsOption, TResultsTotalsOption)
SCANDROFT_ENUM_NAMES(ResultsSortFilesOption, TResultsSortFilesOption)
SCANDROFT_ENUM_NAMES(ResultsSortMatchesOption, TResultsSortMatchesOption)
SCANDROFT_ENUM_NAMES(ResultsReplaceOption, TResultsReplaceOption)
SCANDROFT_ENUM_NAMES(ErrorType, TErrorType)

#undef SCANDROFT_ENUM_NAMES

int SplitArchivePath(AnsiStringView path) {
  // Positions count from 1: characters i and i + 1 are Path[i - 1], Path[i].
  for (int i = static_cast<int>(path.size()) - 1; i >= 3; --i)
    if (path[static_cast<std::size_t>(i) - 1] == ':' && path[static_cast<std::size_t>(i)] == ':')
      return i;
  // Reached when no "::" has two characters before it: "a::b" would need i = 2, below the loop's
  // limit, and a path shorter than four characters never enters the loop. For "a.zip::docs/b.txt"
  // the loop returns 6, so the archive is the first 5 characters and the member starts at
  // zero-based index 7.
  return 0;
}

}  // namespace scandroft
