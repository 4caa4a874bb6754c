// The enumerations of actions, file selections and results, with the fixed
// names under which stored files and the settings store keep their values.
//
// Each enumeration is one byte. Its stored names are a file format: spelled,
// cased and spaced exactly as in the tables of enums.cpp, and a value's
// number never changes. Values from outside (a settings value, a stored
// file, a corrupt byte) may lie outside the declared range: StoredName then
// gives the empty text, never a read outside its table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/strings.h"

namespace scandroft {

// Line break style of target files written by replace actions.
enum TLineBreakStyle : std::uint8_t { lbSame = 0, lbCRLF = 1, lbLF = 2, lbCR = 3 };

// Date filter of a file selection.
enum TTimeSpanType : std::uint8_t {
  tsNone = 0, tsSince = 1, tsBetween = 2, tsHours = 3, tsDays = 4, tsWeeks = 5, tsMonths = 6,
  tsYears = 7,
};

// What a file of a results set is to the run.
enum TResultsFileRole : std::uint8_t { frSource = 0, frTarget = 1, frBackup = 2 };

// What a coloured stretch of a results file shows.
enum TSyntaxMatchRole : std::uint8_t {
  smrNone = 0, smrMatch = 1, smrReplaced = 2, smrReplacement = 3, smrCollect = 4,
  smrCollectOverall = 5,
};

// What an action does. There is no value 0; value 4 has no stored name (an
// empty "actiontype" reads as it) and no rule of its own.
enum TActionType : std::uint8_t {
  atSearch = 1, atReplace = 2, atCollect = 3, atUnnamed = 4, atFind = 5, atStats = 6,
};

// How the search items of one part of an action are given.
enum TSearchType : std::uint8_t {
  stLiteral = 0, stLiteralList = 1, stLiteralDelimited = 2,
  stRegex = 3, stRegexList = 4, stRegexDelimited = 5,
  stHex = 6, stHexList = 7, stHexDelimited = 8,
};

// File sectioning of an action.
enum TSectionType : std::uint8_t {
  scWholeFile = 0, scWholeFileCountLines = 1, scLine = 2, scLineBreaks = 3, scSplit = 4,
  scSection = 5, scSectionCollect = 6,
};

// What happens to searched files, or where results go.
enum TTargetType : std::uint8_t {
  ttSame = 0, ttCopyModified = 1, ttCopyAll = 2, ttNone = 3, ttSingle = 4, ttMove = 5,
  ttDelete = 6,
};

// Where target files go.
enum TTargetDest : std::uint8_t {
  tdSingleFolder = 0, tdFolderTree = 1, tdArchive = 2, tdNumberedArchive = 3, tdPlaceholders = 4,
};

// How backup copies are named.
enum TBackupType : std::uint8_t {
  btNone = 0, btSingleBak = 1, btSingleTilde = 2, btMultiBak = 3, btMultiName = 4, btSame = 5,
  btPlaceholders = 6, btHistory = 7,
};

// Where backup copies go.
enum TBackupDest : std::uint8_t {
  bdSameFolder = 0, bdSingleFolder = 1, bdFolderTree = 2, bdArchive = 3, bdNumberedArchive = 4,
};

// How a run was started.
enum TExecutionMode : std::uint8_t { emPreview = 0, emExecute = 1, emQuick = 2 };

// The six results-display options.
enum TResultsDisplayOption : std::uint8_t {
  rdoNone = 0, rdoFile = 1, rdoMatch = 2, rdoMatchNumber = 3, rdoMatchContext = 4,
  rdoMatchContextNumber = 5,
};
enum TResultsGroupOption : std::uint8_t {
  rgoNone = 0, rgoFile = 1, rgoFileVoid = 2, rgoFileMatch = 3, rgoFileMatchVoid = 4, rgoMatch = 5,
};
enum TResultsTotalsOption : std::uint8_t {
  rtoNone = 0, rtoBefore = 1, rtoAfter = 2, rtoGroup = 3, rtoBeforeGroup = 4, rtoAfterGroup = 5,
};
enum TResultsSortFilesOption : std::uint8_t {
  rsfAlphaInc = 0, rsfAlphaDec = 1, rsfTotalInc = 2, rsfTotalDec = 3, rsfNewOld = 4, rsfOldNew = 5,
};
// Also the sort order of collected text (an action's CollectSort).
enum TResultsSortMatchesOption : std::uint8_t {
  rsmNone = 0, rsmAlphaInc = 1, rsmAlphaDec = 2, rsmTotalInc = 3, rsmTotalDec = 4,
};
enum TResultsReplaceOption : std::uint8_t {
  rroMatch = 0, rroReplace = 1, rroInline = 2, rroSeparate = 3,
};

// Kind of a problem recorded for a run or a file; 0 has no stored name.
enum TErrorType : std::uint8_t {
  etNone = 0, etException = 1, etRegexTooComplexSearch = 2, etRegexTooComplexExtra = 3,
  etRegexTooComplexSection = 4, etWarnNoResults = 5, etFileException = 6, etFileOpen = 7,
  etFileRead = 8, etFileOpenWrite = 9, etFileWrite = 10, etTargetFail = 11, etBackupFail = 12,
  etZipOpen = 13, etUnzip = 14, etZip = 15, etBackupNotFound = 16, etUndoFailed = 17,
  etConvertReadOnly = 18, etConvertError = 19, etConvertPassword = 20,
};

// The stored names of one enumeration, indexed by value; Lowest is the
// lowest value (1 for TActionType, whose index 0 is unused). TypeName is
// the name that reader errors show.
struct TEnumNames {
  std::string_view TypeName;
  int Lowest;
  std::span<const std::string_view> Names;

  int Highest() const { return static_cast<int>(Names.size()) - 1; }
  // The stored name of Value; empty outside Lowest..Highest.
  std::string_view Name(int value) const {
    return value >= Lowest && value <= Highest() ? Names[static_cast<std::size_t>(value)]
                                                 : std::string_view();
  }
};

extern const TEnumNames LineBreakStyleNames, TimeSpanTypeNames, ResultsFileRoleNames,
    SyntaxMatchRoleNames, ActionTypeNames, SearchTypeNames, SectionTypeNames, TargetTypeNames,
    TargetDestNames, BackupTypeNames, BackupDestNames, ExecutionModeNames,
    ResultsDisplayOptionNames, ResultsGroupOptionNames, ResultsTotalsOptionNames,
    ResultsSortFilesOptionNames, ResultsSortMatchesOptionNames, ResultsReplaceOptionNames,
    ErrorTypeNames;

// All nineteen, in the order above (for tools and lists of choices).
extern const std::array<const TEnumNames*, 19> AllEnumNames;

// The value whose stored name equals Name exactly, searched from the highest
// value down; the empty name matches a value without a stored name (only
// TActionType 4 and TErrorType 0). Anything else raises EVXXMLReader
// ""<Name>" is not a valid value for type "<TypeName>"", also for text that
// comes from the settings store.
int ReadStoredName(AnsiStringView name, const TEnumNames& names);

TLineBreakStyle StrToLineBreakStyle(AnsiStringView name);
TTimeSpanType StrToTimeSpanType(AnsiStringView name);
TResultsFileRole StrToResultsFileRole(AnsiStringView name);
TSyntaxMatchRole StrToSyntaxMatchRole(AnsiStringView name);
TActionType StrToActionType(AnsiStringView name);
TSearchType StrToSearchType(AnsiStringView name);
TSectionType StrToSectionType(AnsiStringView name);
TTargetType StrToTargetType(AnsiStringView name);
TTargetDest StrToTargetDest(AnsiStringView name);
TBackupType StrToBackupType(AnsiStringView name);
TBackupDest StrToBackupDest(AnsiStringView name);
TExecutionMode StrToExecutionMode(AnsiStringView name);
TResultsDisplayOption StrToResultsDisplayOption(AnsiStringView name);
TResultsGroupOption StrToResultsGroupOption(AnsiStringView name);
TResultsTotalsOption StrToResultsTotalsOption(AnsiStringView name);
TResultsSortFilesOption StrToResultsSortFilesOption(AnsiStringView name);
TResultsSortMatchesOption StrToResultsSortMatchesOption(AnsiStringView name);
TResultsReplaceOption StrToResultsReplaceOption(AnsiStringView name);
TErrorType StrToErrorType(AnsiStringView name);

// The stored name of a value (empty for a value without one).
std::string_view StoredName(TLineBreakStyle value);
std::string_view StoredName(TTimeSpanType value);
std::string_view StoredName(TResultsFileRole value);
std::string_view StoredName(TSyntaxMatchRole value);
std::string_view StoredName(TActionType value);
std::string_view StoredName(TSearchType value);
std::string_view StoredName(TSectionType value);
std::string_view StoredName(TTargetType value);
std::string_view StoredName(TTargetDest value);
std::string_view StoredName(TBackupType value);
std::string_view StoredName(TBackupDest value);
std::string_view StoredName(TExecutionMode value);
std::string_view StoredName(TResultsDisplayOption value);
std::string_view StoredName(TResultsGroupOption value);
std::string_view StoredName(TResultsTotalsOption value);
std::string_view StoredName(TResultsSortFilesOption value);
std::string_view StoredName(TResultsSortMatchesOption value);
std::string_view StoredName(TResultsReplaceOption value);
std::string_view StoredName(TErrorType value);

// Search-type predicates.
constexpr bool IsLiteralSearchType(TSearchType t) { return t <= stLiteralDelimited; }
constexpr bool IsRegexSearchType(TSearchType t) { return t >= stRegex && t <= stRegexDelimited; }
constexpr bool IsHexSearchType(TSearchType t) { return t >= stHex && t <= stHexDelimited; }
constexpr bool IsListSearchType(TSearchType t) {
  return t == stLiteralList || t == stRegexList || t == stHexList;
}
constexpr bool IsDelimitedSearchType(TSearchType t) {
  return t == stLiteralDelimited || t == stRegexDelimited || t == stHexDelimited;
}
// A list or delimited form: a part with several items.
constexpr bool IsMultiItemSearchType(TSearchType t) {
  return IsListSearchType(t) || IsDelimitedSearchType(t);
}

// The 1-based position of the first colon of the last "::" in Path, or 0.
// "::" joins an archive to a member path ("a.zip::docs/b.txt", nesting
// allowed); at least two characters must precede it.
int SplitArchivePath(AnsiStringView path);

}  // namespace scandroft
