#include "engine/run/data_format_cache.h"

#include "ui/prefs/data_format_prefs.h"

namespace scandroft {

namespace {

bool IsBlankChar(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// "*.ext" with ext free of everything a mask or a name split treats
// specially. Surrounding blanks are trimmed as the mask list does.
bool IsExtensionMask(std::string_view item) {
  while (!item.empty() && IsBlankChar(item.front())) item.remove_prefix(1);
  while (!item.empty() && IsBlankChar(item.back())) item.remove_suffix(1);
  if (item.empty()) return true;  // an empty item adds no mask
  if (item.size() < 3 || item[0] != '*' || item[1] != '.') return false;
  for (char c : item.substr(2))
    if (IsBlankChar(c) || c == '*' || c == '?' || c == '[' || c == ']' || c == '.' || c == '/' || c == '"' ||
        c == '\\')
      return false;
  return true;
}

bool OnlyExtensionMasks(const std::string& text) {
  // A quote keeps separators inside an item: not worth following here.
  if (text.find('"') != std::string::npos) return false;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != ';' && text[i] != ':' && text[i] != '\r' &&
        text[i] != '\n')
      continue;
    if (!IsExtensionMask(std::string_view(text).substr(from, i - from))) return false;
    from = i + 1;
  }
  return true;
}

}  // namespace

TDataFormatCache::TDataFormatCache(const TScandroftPrefs& prefs) : FPrefs(prefs) {
  FByExtension = true;
  for (const auto& definition : prefs.DataFormats)
    if (!OnlyExtensionMasks(definition->FileMask)) FByExtension = false;
}

TDataFormatChoice TDataFormatCache::Get(std::string_view fileName) {
  if (!FByExtension) return FPrefs.GetDataFormat(fileName);
  // A name without a dot matches no "*.ext" mask; "/" stands for it, as no
  // extension can hold one. A ":" could start an archive member's name,
  // which the lookup takes apart: such names are looked up each time.
  const std::size_t dot = fileName.rfind('.');
  const std::string_view key = dot == std::string_view::npos ? std::string_view("/") : fileName.substr(dot + 1);
  if (key.find_first_of(":/") != std::string_view::npos && dot != std::string_view::npos)
    return FPrefs.GetDataFormat(fileName);
  const std::string k(key);
  auto it = FChoices.find(k);
  if (it == FChoices.end()) it = FChoices.emplace(k, FPrefs.GetDataFormat(fileName)).first;
  return it->second;
}

}  // namespace scandroft
