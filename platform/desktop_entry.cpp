/*
 * Parses entry text into groups in file order and answers lookups by searching them. Values are
 * stored raw and unescaped only when read, because List must still tell "\;" from a separating
 * ";". Each load replaces the former content.
 */
#include "platform/desktop_entry.h"

#include <fstream>
#include <sstream>

namespace scandroft {

namespace {

std::string Trim(const std::string& text) {
  // A line feed is not in the set because getline has already removed it.
  std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

}  // namespace

bool TDesktopEntry::LoadFromFile(const std::string& fileName) {
  // Cleared before opening, so a failed load cannot leave the entries of an earlier file behind.
  FGroups.clear();
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  LoadFromText(text.str());
  return true;
}

void TDesktopEntry::LoadFromText(const std::string& text) {
  FGroups.clear();
  std::istringstream in(text);
  std::string line;
  TGroup* group = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    if (trimmed[0] == '[') {
      std::size_t close = trimmed.find(']');
      // "[Desktop Entry]" has its "]" at 14, so 13 characters are taken from index 1. Without a
      // "]" the rest of the line is the name.
      FGroups.push_back({trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1), {}});
      // push_back may move the groups in memory; the pointer is taken anew after each one and so
      // stays valid.
      group = &FGroups.back();
      continue;
    }
    std::size_t equals = line.find('=');
    // Lines before the first group belong to none and are ignored.
    if (!group || equals == std::string::npos) continue;
    // Only the first "=" splits: "Exec=env A=1 app" keeps "env A=1 app" as its value.
    group->Keys.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
  }
}

const TDesktopEntry::TGroup* TDesktopEntry::FindGroup(const std::string& group) const {
  // A group written twice: the first one counts, as the standard asks of
  // well-formed files and as most readers do.
  for (const TGroup& g : FGroups)
    if (g.Name == group) return &g;
  return nullptr;
}

bool TDesktopEntry::HasGroup(const std::string& group) const { return FindGroup(group) != nullptr; }

bool TDesktopEntry::HasKey(const std::string& group, const std::string& key) const {
  const TGroup* g = FindGroup(group);
  if (!g) return false;
  for (const auto& [k, v] : g->Keys)
    if (k == key) return true;
  return false;
}

std::string TDesktopEntry::Value(const std::string& group, const std::string& key) const {
  const TGroup* g = FindGroup(group);
  if (!g) return {};
  const std::string* found = nullptr;
  // The search runs on after a hit, so the last duplicate wins; Keys, in contrast, returns every
  // duplicate.
  for (const auto& [k, v] : g->Keys)
    if (k == key) found = &v;
  return found ? Unescape(*found) : std::string();
}

std::vector<std::pair<std::string, std::string>> TDesktopEntry::Keys(const std::string& group) const {
  std::vector<std::pair<std::string, std::string>> result;
  if (const TGroup* g = FindGroup(group))
    for (const auto& [k, v] : g->Keys) result.emplace_back(k, Unescape(v));
  return result;
}

std::string TDesktopEntry::Unescape(const std::string& value) {
  std::string result;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      result += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's': result += ' '; break;
      case 'n': result += '\n'; break;
      case 't': result += '\t'; break;
      case 'r': result += '\r'; break;
      // Covers "\\" and "\;", and turns an unknown escape into its bare character.
      default: result += value[i]; break;
    }
  }
  return result;
}

std::vector<std::string> TDesktopEntry::List(const std::string& group, const std::string& key) const {
  const TGroup* g = FindGroup(group);
  const std::string* raw = nullptr;
  if (g)
    for (const auto& [k, v] : g->Keys)
      if (k == key) raw = &v;
  std::vector<std::string> items;
  if (!raw) return items;
  std::string item;
  // Splitting works on the raw text and unescaping follows per item: "a\;b;;c" gives "a;b" and
  // "c", the empty item between them being dropped.
  for (std::size_t i = 0; i < raw->size(); ++i) {
    const char c = (*raw)[i];
    if (c == '\\' && i + 1 < raw->size()) {
      item += c;  // an escape, "\;" included, is undone with the item
      item += (*raw)[++i];
    } else if (c == ';') {
      if (!item.empty()) items.push_back(Unescape(item));
      item.clear();
    } else {
      item += c;
    }
  }
  // The closing ";" is optional, so a last item may still be pending.
  if (!item.empty()) items.push_back(Unescape(item));
  return items;
}

}  // namespace scandroft
