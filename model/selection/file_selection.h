// The selection that owns a tree of nodes: the options every node reads
// while it decides what a search includes. Its roots are drives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/types/enums.h"
#include "platform/datetime.h"
#include "platform/strings.h"

namespace scandroft {

class TFSArchive;
class TFSDrive;

class TScandroftFileSelection {
 public:
  // A selection with one drive, the root "/".
  TScandroftFileSelection();
  ~TScandroftFileSelection();
  TScandroftFileSelection(const TScandroftFileSelection&) = delete;
  TScandroftFileSelection& operator=(const TScandroftFileSelection&) = delete;

  // Members of documents are always reachable; those of zip archives only
  // when archives are searched.
  bool IncludesArchive(const TFSArchive& archive) const;

  int DriveCount() const { return static_cast<int>(FDrives.size()); }
  TFSDrive* Drives(int index) const { return FDrives[index].get(); }
  // The root drive "/".
  TFSDrive* Root() const { return FDrives.front().get(); }
  // Adds the drive of a mount point.
  TFSDrive* AddDrive(const std::string& mountPoint);

  bool SearchArchives() const { return FSearchArchives; }
  void SetSearchArchives(bool value) { FSearchArchives = value; }
  // Only files with results of the last run are searched (while it had any).
  bool SearchResults() const { return FSearchResults; }
  void SetSearchResults(bool value) { FSearchResults = value; }
  bool HasResults() const { return FHasResults; }
  void SetHasResults(bool value) { FHasResults = value; }

  TTimeSpanType TimeSpanType() const { return FTimeSpanType; }
  bool TimeSpanNegated() const { return FTimeSpanNegated; }
  TDateTime TimeSpanStart() const { return FTimeSpanStart; }
  TDateTime TimeSpanStop() const { return FTimeSpanStop; }
  // The start of a relative span ("hours" to "years"), computed by whoever
  // sets the span.
  TDateTime RelativeStart() const { return FRelativeStart; }
  void SetTimeSpan(TTimeSpanType type, bool negated, TDateTime start, TDateTime stop,
                   TDateTime relativeStart);

  bool GlobalMasks() const { return FGlobalMasks; }
  void SetGlobalMasks(bool value) { FGlobalMasks = value; }
  const WideString& IncludeMasks() const { return FIncludeMasks; }
  const WideString& ExcludeMasks() const { return FExcludeMasks; }
  bool RegexMasks() const { return FRegexMasks; }
  void SetMaskTexts(const WideString& include, const WideString& exclude, bool regex);

  bool Watching() const { return FWatching; }
  void SetWatching(bool value) { FWatching = value; }
  bool KeepScans() const { return FKeepScans; }
  void SetKeepScans(bool value) { FKeepScans = value; }

 private:
  std::vector<std::unique_ptr<TFSDrive>> FDrives;
  bool FSearchArchives = true;
  bool FSearchResults = false;
  bool FHasResults = false;
  TTimeSpanType FTimeSpanType = tsNone;
  bool FTimeSpanNegated = false;
  TDateTime FTimeSpanStart = 0;
  TDateTime FTimeSpanStop = 0;
  TDateTime FRelativeStart = 0;
  bool FGlobalMasks = false;
  WideString FIncludeMasks;
  WideString FExcludeMasks;
  bool FRegexMasks = false;
  bool FWatching = false;
  bool FKeepScans = false;
};

}  // namespace scandroft
