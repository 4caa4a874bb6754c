// Desktop entry files (".desktop", "mimeapps.list", "mimeinfo.cache"): groups
// of "key=value" lines. One reader for every such file the program reads.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace scandroft {

class TDesktopEntry {
 public:
  // Reads the file; false (and an empty entry) when it cannot be read.
  bool LoadFromFile(const std::string& fileName);
  void LoadFromText(const std::string& text);

  // The value of key in group, its escapes ("\s", "\n", "\t", "\r", "\\")
  // undone; empty when missing. A key given twice keeps its last value.
  // Localised keys ("Name[de]") are keys of their own.
  std::string Value(const std::string& group, const std::string& key) const;
  bool HasKey(const std::string& group, const std::string& key) const;
  bool HasGroup(const std::string& group) const;
  // The keys of a group with their unescaped values, in file order.
  std::vector<std::pair<std::string, std::string>> Keys(const std::string& group) const;

  // A list value split at ";" (an escaped "\;" stays in its item), each
  // item unescaped; empty items are dropped.
  std::vector<std::string> List(const std::string& group, const std::string& key) const;
  static std::string Unescape(const std::string& value);

 private:
  struct TGroup {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Keys;  // raw values
  };
  const TGroup* FindGroup(const std::string& group) const;
  std::vector<TGroup> FGroups;
};

}  // namespace scandroft
