// Most-recent-first lists kept in the settings store: one section per
// history, "Count" and "Item0", "Item1", ... (most recent first). Saving
// erases the section first, so no stale item keys remain.
#pragma once

#include <string>
#include <vector>

namespace scandroft {

class TCustomIniFile;

// How many "ItemN" keys of a history section to read (at most limit when
// it is positive): its "Count", or, when that is missing or not a number,
// the items present from "Item0" on.
int StoredHistoryCount(const TCustomIniFile& ini, const std::string& section, int limit = 0);
// Reads a history section: at most `limit` item keys when limit > 0 (the
// rest of "Count" is not read); empty values are skipped.
std::vector<std::string> ReadHistorySection(const TCustomIniFile& ini, const std::string& section,
                                            int limit = 0);
void WriteHistorySection(TCustomIniFile& ini, const std::string& section,
                         const std::vector<std::string>& items);

// A plain string history (search boxes' lists and the like).
class THistoryList {
 public:
  // 0 or less: no limit.
  int MaxCount = 0;
  // Lookups of LoadFromIni without Clear; off, "abc" and "ABC" are one.
  bool CaseSensitive = false;
  std::vector<std::string> Strings;

  // With clear, the list becomes the stored entries; without, stored
  // entries the list lacks are appended. Then trimmed to MaxCount.
  void LoadFromIni(const TCustomIniFile& ini, const std::string& section, bool clear);
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
  int IndexOf(const std::string& text) const;
};

// The drop-down items of a history combo box, whose DropDownCount is also
// the history's length. Lookups ignore case.
class THistoryComboItems {
 public:
  int DropDownCount = 8;
  std::vector<std::string> Items;

  void LoadFromIni(const TCustomIniFile& ini, const std::string& section, bool clear);
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
  // Puts text at the top: a new text is inserted (the list trimmed to
  // DropDownCount); one already there, whatever its case, moves up and
  // takes the text as typed, so the box keeps what the user wrote. Empty
  // text changes nothing; returns false then.
  bool AddToHistory(const std::string& text);
};

}  // namespace scandroft
