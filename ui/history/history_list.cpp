/*
 * Reads and writes text histories as numbered keys of a settings section, and keeps the two list
 * classes within their lengths. Both classes load through the same helpers: the section is read
 * whole, merged or taken over, and then trimmed at the end, where the oldest texts are.
 */
#include "ui/history/history_list.h"

#include <algorithm>

#include "model/types/file_names.h"
#include "platform/settings.h"

namespace scandroft {

namespace {

int Find(const std::vector<std::string>& items, const std::string& text, bool caseSensitive) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (caseSensitive ? items[i] == text : SameFileNameIgnoringCase(items[i], text))
      return static_cast<int>(i);
  }
  return -1;
}

// Zero or less means no limit, so callers that need one must pass a positive number.
void Trim(std::vector<std::string>& items, int maxCount) {
  if (maxCount > 0 && static_cast<int>(items.size()) > maxCount) items.resize(maxCount);
}

void Load(std::vector<std::string>& items, const TCustomIniFile& ini, const std::string& section,
          bool clear, bool caseSensitive) {
  std::vector<std::string> stored = ReadHistorySection(ini, section);
  if (clear) {
    items = std::move(stored);
    return;
  }
  // The search covers texts appended by earlier rounds, so repeats within the store are merged as
  // well. Ignoring case, {"abc"} with stored {"ABC", "x"} becomes {"abc", "x"}.
  for (std::string& text : stored)
    if (Find(items, text, caseSensitive) < 0) items.push_back(std::move(text));
}

}  // namespace

int StoredHistoryCount(const TCustomIniFile& ini, const std::string& section, int limit) {
  int count = ini.ReadInteger(section, "Count", -1);
  if (count < 0) {
    // No readable count (a store damaged or edited by hand): the items
    // are read as far as they go, so none of them is lost.
    count = 0;
    while ((limit <= 0 || count < limit) && ini.ValueExists(section, "Item" + std::to_string(count)))
      ++count;
    return count;
  }
  // A count beyond the keys the section has would only read blanks.
  count = static_cast<int>(std::min<std::size_t>(count, ini.ReadSection(section).size()));
  // "Count" is itself a key: with three items and a stored count of 900, the bound is 4, and the
  // one blank read is skipped by the callers.
  return limit > 0 ? std::min(count, limit) : count;
}

std::vector<std::string> ReadHistorySection(const TCustomIniFile& ini, const std::string& section,
                                            int limit) {
  const int count = StoredHistoryCount(ini, section, limit);
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) {
    std::string text = ini.ReadString(section, "Item" + std::to_string(i), "");
    // Skipped blanks close up the list, so a text's index can be lower than its key number.
    if (!text.empty()) items.push_back(std::move(text));
  }
  return items;
}

void WriteHistorySection(TCustomIniFile& ini, const std::string& section,
                         const std::vector<std::string>& items) {
  // This drops every key of the section, so anything else kept there has to be written after this
  // call.
  ini.EraseSection(section);
  ini.WriteInteger(section, "Count", static_cast<int>(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i)
    ini.WriteString(section, "Item" + std::to_string(i), items[i]);
}

void THistoryList::LoadFromIni(const TCustomIniFile& ini, const std::string& section, bool clear) {
  Load(Strings, ini, section, clear, CaseSensitive);
  Trim(Strings, MaxCount);
}

void THistoryList::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  WriteHistorySection(ini, section, Strings);
}

int THistoryList::IndexOf(const std::string& text) const {
  return Find(Strings, text, CaseSensitive);
}

void THistoryComboItems::LoadFromIni(const TCustomIniFile& ini, const std::string& section,
                                     bool clear) {
  Load(Items, ini, section, clear, false);
  // At least one item is kept; a DropDownCount of 0 passed on as it is would switch trimming off.
  Trim(Items, std::max(DropDownCount, 1));
}

void THistoryComboItems::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  WriteHistorySection(ini, section, Items);
}

bool THistoryComboItems::AddToHistory(const std::string& text) {
  if (text.empty()) return false;
  const int found = Find(Items, text, false);
  // Erasing before inserting avoids a double: adding "B" to {"a", "b"} leaves {"B", "a"}.
  if (found >= 0) Items.erase(Items.begin() + found);
  Items.insert(Items.begin(), text);
  Trim(Items, std::max(DropDownCount, 1));
  return true;
}

}  // namespace scandroft
