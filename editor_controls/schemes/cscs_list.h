// The installed colouring schemes: the ".vxcscs" files of one folder.
//
// Refresh reads only the first four lines of each file (marker, version,
// syntax name, extensions) and keeps the entries sorted by syntax name,
// ignoring case, then byte for byte, then by file name. A scheme's parser is
// loaded on first request and kept until the next Refresh or the end of
// the list; editors hold parsers through links, which let go when a
// Refresh frees them.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace scandroft {

class TCSCSParser;

class TCSCSList {
 public:
  // Lists the schemes of folder; empty: the program's folder.
  explicit TCSCSList(const std::string& folder = {});
  virtual ~TCSCSList();
  TCSCSList(const TCSCSList&) = delete;
  TCSCSList& operator=(const TCSCSList&) = delete;

  // Entry i of each list describes the same scheme.
  std::vector<std::string> FileNames;       // without folder
  std::vector<std::string> SyntaxNames;     // UTF-8
  std::vector<std::string> ExtensionLists;  // ";"-terminated unless empty
  // Null until loaded.
  std::vector<std::unique_ptr<TCSCSParser>> Parsers;
  // Ends with "/".
  std::string Folder;

  // Lists the folder afresh. Every parser handed out before is freed. Files
  // that cannot be read or whose first two lines are wrong are left out.
  virtual void Refresh();

  int GetCount() const { return static_cast<int>(FileNames.size()); }
  // Out of range raises EListError.
  const std::string& GetFileName(int index) const;
  const std::string& GetSyntaxName(int index) const;
  const std::string& GetExtensions(int index) const;
  // The scheme's parser, loaded now when it is not yet. A scheme that does
  // not load raises its error each time, and nothing is kept.
  TCSCSParser& GetParser(int index);
  // The entry of a file name: the exact name first, then one differing only
  // in case; -1 when none.
  int IndexOfFileName(const std::string& fileName) const;

 private:
  void CheckIndex(int index) const;
};

}  // namespace scandroft
