// TScandroftAction: everything the user sets on the action pane, as one
// plain object that the engine runs, the library keeps, the undo history
// stores and every program file carries as an "action" element.
//
// An action has three search parts (main, extra processing, sectioning).
// Each part is given in one of the nine search-type forms: single forms use
// one text (or byte string) and one replacement; delimited forms hold all
// items in one text, split by the engine along the part's delimiters; list
// forms hold parallel arrays, entry i of each belonging to item i. Text and
// byte lists have separate arrays; the part's search type says which is
// used. The length of the search array is the item count: the other arrays
// of a list are read as enabled and empty where they are shorter.
//
// 8-bit strings (delimiters, labels, locations) are UTF-8; byte strings
// (AnsiString holding raw bytes) may hold any byte, 0 included.
#pragma once

#include <memory>
#include <vector>

#include "foundations/unicode/data_format.h"
#include "model/types/enums.h"
#include "platform/strings.h"

namespace scandroft {

class TVXXMLReader;
class TVXXMLWriter;

class TScandroftAction {
 public:
  // A cleared action: the values below, BackupType from the preferences.
  TScandroftAction();
  virtual ~TScandroftAction() = default;
  TScandroftAction(const TScandroftAction&) = default;
  TScandroftAction& operator=(const TScandroftAction&) = default;

  // Reads an "action" element whose name the caller has read. The end tag's
  // name is left in Reader.Name for the caller to check ("action" also for
  // an empty-element tag). Errors are EVXXMLReader, or EConvertError for a
  // "collectminimum" that is no integer.
  static std::unique_ptr<TScandroftAction> CreateFromXML(TVXXMLReader& reader);
  // The same into this object, cleared first (the readers of derived
  // classes call it).
  void ReadFromXML(TVXXMLReader& reader);
  // Writes the attributes and children of an "action" element that the
  // caller opened and closes.
  void SaveToXML(TVXXMLWriter& writer) const;

  // Every field to its default; BackupType from the preferences (4 "multi
  // name" while there are none).
  void Clear();
  // Copies every field of Source.
  virtual void Assign(const TScandroftAction& source);
  std::unique_ptr<TScandroftAction> Clone() const;

  bool HasTargetOptions() const;       // replace, collect, find
  bool AllowsExtraProcessing() const;  // replace, collect, stats
  // The number of replacement texts per item: 1 for replace and collect,
  // Dimensions for stats, 0 otherwise.
  int HasReplacePart() const;
  // One replacement serves all items of a list or delimited main part.
  bool SingleReplacementApplies() const;
  bool UsesFindAll() const;  // search or find, list or delimited
  bool UsesGroupMatches() const;
  bool HasSections() const;  // line, line breaks, split, section, section collect
  bool UsesSectionFindAll() const;
  bool SectionsAreLines() const;
  // The main part has something to search for (disabled list items count).
  bool HasSearchText() const;
  bool HasTargetFiles() const;  // neither none nor delete
  // Executed, the action may change, make or delete files (and so needs an
  // undo record): replace, collect or find with a target other than none.
  bool ChangesFiles() const;
  bool HasOutputFile() const;   // one output file for the whole run
  // The highest index of a list item that is enabled and has nothing to
  // search for; -1 when there is none or the part is not a list.
  int LastEmptyEnabledItem() const;
  int LastEmptyEnabledExtraItem() const;
  int LastEmptyEnabledSectionItem() const;

  // The plain-text description (model/action/description.h).
  WideString GetDescription() const;

  bool operator==(const TScandroftAction&) const = default;

  // ---- main part ----
  TActionType ActionType = atSearch;
  TSearchType SearchType = stRegex;
  bool Concurrent = true;  // items of a list or delimited part do not overlap
  bool CaseSensitive = false;
  bool CaseAdaptive = false;
  bool WholeWords = false;
  bool DotAll = false;
  std::uint8_t Dimensions = 1;  // replacement texts per item of a stats action, 0..3
  bool FindAll = false;
  bool GroupFiles = false;
  bool GroupMatches = false;
  TResultsSortMatchesOption CollectSort = rsmAlphaInc;
  std::int32_t CollectMinimum = 1;
  AnsiString PrefixDelimiter;
  AnsiString SearchDelimiter;
  AnsiString ReplaceDelimiter = "===";
  WideString SearchText;
  WideString Replacement, Replacement2, Replacement3;
  AnsiString SearchBytes;
  AnsiString ReplacementBytes, ReplacementBytes2, ReplacementBytes3;
  std::vector<bool> TextEnabled;
  std::vector<bool> BytesEnabled;
  std::vector<AnsiString> TextLabels;
  std::vector<AnsiString> BytesLabels;
  std::vector<WideString> SearchTexts;
  std::vector<WideString> Replacements, Replacements2, Replacements3;
  std::vector<AnsiString> SearchBytesList;
  std::vector<AnsiString> ReplacementBytesList, ReplacementBytesList2, ReplacementBytesList3;

  // ---- extra processing: applied to each replacement or collected text ----
  bool ExtraEnabled = false;
  TSearchType ExtraSearchType = stRegex;
  bool ExtraConcurrent = true;
  bool ExtraCaseSensitive = false, ExtraCaseAdaptive = false, ExtraWholeWords = false,
       ExtraDotAll = false;
  AnsiString ExtraPrefixDelimiter, ExtraSearchDelimiter;
  AnsiString ExtraReplaceDelimiter = "===";
  WideString ExtraSearchText, ExtraReplacement;
  AnsiString ExtraSearchBytes, ExtraReplacementBytes;
  std::vector<bool> ExtraTextEnabled, ExtraBytesEnabled;
  std::vector<AnsiString> ExtraTextLabels, ExtraBytesLabels;
  std::vector<WideString> ExtraSearchTexts, ExtraReplacements;
  std::vector<AnsiString> ExtraSearchBytesList, ExtraReplacementBytesList;

  // ---- file sectioning: its "replacement" is the collected section ----
  TSectionType SectionType = scWholeFileCountLines;
  TSearchType SectionSearchType = stRegex;
  bool SectionConcurrent = true;
  bool SectionCaseSensitive = false;
  bool SectionWholeWords = false, SectionDotAll = false;
  AnsiString SectionPrefixDelimiter, SectionSearchDelimiter;
  AnsiString SectionCollectDelimiter = "===";
  std::vector<bool> SectionTextEnabled, SectionBytesEnabled;
  std::vector<AnsiString> SectionTextLabels, SectionBytesLabels;
  WideString SectionSearchText, SectionCollectText;
  AnsiString SectionSearchBytes, SectionCollectBytes;
  std::vector<WideString> SectionSearchTexts, SectionCollectTexts;
  std::vector<AnsiString> SectionSearchBytesList, SectionCollectBytesList;
  bool InvertResults = false;
  bool WholeSections = false;
  bool ReplaceSections = false;
  bool SectionFindAll = false;

  // ---- target and backup ----
  TTargetType TargetType = ttNone;
  TTargetDest TargetDest = tdSingleFolder;
  AnsiString TargetLocation;
  TLineBreakStyle TargetLineBreakStyle = lbSame;
  TVXDataFormat TargetEncoding = dfBytes;  // 0: the original encoding
  // Written between collected items or file names in one output file.
  AnsiString TargetDelimiter = "\r\n";
  TBackupType BackupType;  // the preferences' default
  TBackupDest BackupDest = bdSameFolder;
  AnsiString BackupLocation;
  WideString Comments;
};

}  // namespace scandroft
