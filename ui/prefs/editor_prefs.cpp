/*
 * Fills, copies and stores one external editor entry. Load and Save use the same five keys in a
 * section the caller names, so the two must change together.
 */
#include "ui/prefs/editor_prefs.h"

#include "platform/settings.h"

namespace scandroft {

TScandroftEditorPrefs::TScandroftEditorPrefs() : Caption("New Editor") {}

std::unique_ptr<TScandroftEditorPrefs> TScandroftEditorPrefs::Clone() const {
  return std::make_unique<TScandroftEditorPrefs>(*this);
}

void TScandroftEditorPrefs::Load(const TCustomIniFile& settings, const std::string& section) {
  // The fallbacks are fixed values, not the current ones: a section without Caption gives an empty
  // caption, not the constructor's "New Editor".
  Caption = settings.ReadString(section, "Caption", "");
  CommandLine = settings.ReadString(section, "CommandLine", "");
  WorkingFolder = settings.ReadString(section, "WorkingFolder", "");
  Extensions = settings.ReadString(section, "Extensions", "");
  Default = settings.ReadBool(section, "Default", false);
}

void TScandroftEditorPrefs::Save(TCustomIniFile& settings, const std::string& section) const {
  settings.WriteString(section, "Caption", Caption);
  settings.WriteString(section, "CommandLine", CommandLine);
  settings.WriteString(section, "WorkingFolder", WorkingFolder);
  settings.WriteString(section, "Extensions", Extensions);
  settings.WriteBool(section, "Default", Default);
}

}  // namespace scandroft
