// The selection that owns a tree of nodes: the options every node reads
// while it decides what a search includes. Its roots are drives.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/types/enums.h"
#include "platform/datetime.h"
#include "platform/strings.h"

namespace scandroft {

class TFSArchive;
class TFSDrive;
class TFSFolder;
class TFSNetwork;
class TMountLayout;

class TScandroftFileSelection {
 public:
  // The machine's drives: "/" and every mount point of a real file system
  // (network shares live under the network root instead).
  TScandroftFileSelection();
  // The drives of a given mount table (tests, tools).
  explicit TScandroftFileSelection(std::shared_ptr<const TMountLayout> mounts);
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
  // Adds the drive of a mount point at its sorted place.
  TFSDrive* AddDrive(const std::string& mountPoint);
  // The mount table the drives came from; listings leave its mount points
  // out. Never null.
  const TMountLayout& Mounts() const { return *FMounts; }
  // The root of the servers with mounted shares; never null.
  TFSNetwork* Network() const { return FNetwork.get(); }
  const std::shared_ptr<const TMountLayout>& SharedMounts() const { return FMounts; }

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

  // While locked (a run works on a copy) the drives queue the changes
  // they see; Unlock applies them.
  void Lock() { FLocked = true; }
  void Unlock();
  bool Locked() const { return FLocked; }
  // Main thread: a folder's listing went out of date (or, for a drive,
  // every listing below it), so a view can show it again.
  std::function<void(TFSFolder& folder)> OnFolderChanged;

  bool Watching() const { return FWatching; }
  void SetWatching(bool value) { FWatching = value; }
  bool KeepScans() const { return FKeepScans; }
  void SetKeepScans(bool value) { FKeepScans = value; }

 private:
  std::shared_ptr<const TMountLayout> FMounts;
  std::vector<std::unique_ptr<TFSDrive>> FDrives;
  std::unique_ptr<TFSNetwork> FNetwork;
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
  bool FLocked = false;
  bool FKeepScans = false;
};

}  // namespace scandroft
