// One entry of the search-text history: the search definition of one part
// of an action (main, extra processing or sectioning), without its options,
// kept in a section of its own in the settings store.
#pragma once

#include <string>
#include <vector>

#include "model/action/action_part.h"
#include "model/types/enums.h"
#include "platform/strings.h"

namespace scandroft {

class TCustomIniFile;

class THistorySearchTextItem {
 public:
  THistorySearchTextItem() = default;

  // The search definition of one part of Action.
  static THistorySearchTextItem CreateFromAction(const TScandroftAction& action,
                                                 TActionPartKind part);
  // An entry from Section. A "SearchType" that is no search type raises
  // EVXXMLReader; a "Count" below 0 or above the number of keys in the
  // section (no saved list has more items than keys) gives an empty list.
  static THistorySearchTextItem LoadFromIni(const TCustomIniFile& settings,
                                            const std::string& section);
  // Replaces Section with the keys of this entry's search type.
  void SaveToIni(TCustomIniFile& settings, const std::string& section) const;
  // Sets the part's search type and the fields that type uses; a list's
  // label, enabled, search and first replacement arrays are sized to this
  // entry's items, the part's other arrays stay as they were.
  void AssignTo(TScandroftAction& action, TActionPartKind part) const;

  // The one-line caption of the history list; empty for an empty list.
  AnsiString GetCaption(bool withReplacement) const;
  // Text cut to 15 characters when shortForm, else 45 when paired, else 90,
  // with "..." appended when cut. Characters are UTF-8 sequences (a byte
  // that starts none counts as one): a cut never splits one.
  static AnsiString AbbreviateText(const AnsiString& text, bool paired, bool shortForm);

  bool operator==(const THistorySearchTextItem&) const = default;

  TSearchType SearchType = stLiteral;
  AnsiString PrefixDelimiter, SearchDelimiter, ReplaceDelimiter;
  WideString SearchText, Replacement;
  AnsiString SearchBytes, ReplacementBytes;
  std::vector<bool> TextEnabled, BytesEnabled;
  std::vector<AnsiString> TextLabels, BytesLabels;
  std::vector<WideString> SearchTexts, Replacements;
  std::vector<AnsiString> SearchBytesList, ReplacementBytesList;
};

}  // namespace scandroft
