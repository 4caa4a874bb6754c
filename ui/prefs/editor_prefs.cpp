#include "ui/prefs/editor_prefs.h"

#include "platform/settings.h"

namespace scandroft {

TScandroftEditorPrefs::TScandroftEditorPrefs() : Caption("New Editor") {}

std::unique_ptr<TScandroftEditorPrefs> TScandroftEditorPrefs::Clone() const {
  return std::make_unique<TScandroftEditorPrefs>(*this);
}

void TScandroftEditorPrefs::Load(const TCustomIniFile& Settings, const std::string& Section) {
  Caption = Settings.ReadString(Section, "Caption", "");
  CommandLine = Settings.ReadString(Section, "CommandLine", "");
  WorkingFolder = Settings.ReadString(Section, "WorkingFolder", "");
  Extensions = Settings.ReadString(Section, "Extensions", "");
  Default = Settings.ReadBool(Section, "Default", false);
}

void TScandroftEditorPrefs::Save(TCustomIniFile& Settings, const std::string& Section) const {
  Settings.WriteString(Section, "Caption", Caption);
  Settings.WriteString(Section, "CommandLine", CommandLine);
  Settings.WriteString(Section, "WorkingFolder", WorkingFolder);
  Settings.WriteString(Section, "Extensions", Extensions);
  Settings.WriteBool(Section, "Default", Default);
}

}  // namespace scandroft
