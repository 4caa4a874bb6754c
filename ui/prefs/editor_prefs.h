// One external editor of the preferences: how it is started and which
// files it is offered for.
#pragma once

#include <memory>
#include <string>

namespace scandroft {

class TCustomIniFile;

class TScandroftEditorPrefs {
 public:
  // A new editor is called "New Editor"; everything else is empty or off.
  TScandroftEditorPrefs();

  std::unique_ptr<TScandroftEditorPrefs> Clone() const;

  // The keys of one editor's section; missing keys read as empty or off.
  void Load(const TCustomIniFile& settings, const std::string& section);
  void Save(TCustomIniFile& settings, const std::string& section) const;

  std::string Caption;
  std::string CommandLine;
  std::string WorkingFolder;
  std::string Extensions;
  bool Default = false;
};

}  // namespace scandroft
