// The preferences the core model itself needs, kept in the section "Prefs"
// of the settings store. The full preferences object of the program derives
// from TScandroftBasePrefs; the undo manager uses the base directly.
#pragma once

#include <memory>

#include "model/types/enums.h"
#include "pattern/syntax/file_masks.h"
#include "platform/strings.h"

namespace scandroft {

class TCustomIniFile;

class TScandroftBasePrefs {
 public:
  // With the defaults set.
  TScandroftBasePrefs();
  virtual ~TScandroftBasePrefs();
  TScandroftBasePrefs(const TScandroftBasePrefs&) = delete;
  TScandroftBasePrefs& operator=(const TScandroftBasePrefs&) = delete;

  // Every stored field to its default; rebuilds ExclusionMasks.
  void SetDefaults();
  // Copies every stored field and PermanentExclusionChanged; rebuilds
  // ExclusionMasks.
  void Assign(const TScandroftBasePrefs& source);
  // Rebuilds ExclusionMasks from PermanentExclusion (an empty text excludes
  // nothing) and PermanentExclusionRegex. A text that does not compile
  // leaves the masks not Valid() with their message: whoever applies them
  // must refuse to run rather than exclude nothing.
  void UpdateExclusionMasks();
  // Reads the keys of section "Prefs", each defaulting to the current
  // value. A "DefaultBackupType" outside the backup types keeps the current
  // value (a new action could not be stored with it).
  void Load(const TCustomIniFile& settings);
  void Save(TCustomIniFile& settings) const;

  bool HiddenFiles = false;
  bool NetworkGlob = false;
  bool NetworkWorkgroup = true;
  WideString PermanentExclusion;
  bool PermanentExclusionRegex = false;
  // Not stored: set by the preferences dialog when the exclusion changed,
  // cleared by the file selector once it invalidated its scans.
  bool PermanentExclusionChanged = false;
  bool ShowSkippedBinaryFiles = true;
  TBackupType DefaultBackupType = btMultiName;
  bool ResultsFold = false;
  // Built from PermanentExclusion and PermanentExclusionRegex; not stored.
  TFileMasks ExclusionMasks;
};

// The process's one preferences object, seen as its base; nullptr until the
// program (or a test) installs one. The caller keeps ownership.
TScandroftBasePrefs* BasePrefs();
void SetBasePrefs(TScandroftBasePrefs* prefs);

}  // namespace scandroft
