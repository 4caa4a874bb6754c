// What the user chose to search: the drives (mount points) and the
// network, each a tree of nodes with marks; global masks; a time span; and
// the options every node reads while it decides what a search includes.
//
// A selection belongs to one thread at a time: the live one to the main
// thread, a run's copy to the worker.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/types/enums.h"
#include "platform/datetime.h"
#include "platform/strings.h"

namespace scandroft {

class TFSArchive;
class TFSDrive;
class TFSFolder;
class TFSItem;
class TFSNetwork;
class TMountLayout;
class TVXXMLReader;
class TVXXMLWriter;

// The global masks: with UseGlobal every marked folder takes Include,
// Exclude and Regex instead of its own.
struct TGlobalMaskOptions {
  WideString Include;
  WideString Exclude;
  bool Regex = false;
  bool UseGlobal = false;
};

class TScandroftFileSelection {
 public:
  // The machine's drives ("/" and every mount point of a real file system;
  // network shares live under the network root instead) and a network
  // root; archives are searched, the span (none) starts and stops today at
  // 00:00 with a length of 1.
  TScandroftFileSelection();
  // The drives of a given mount table (tests, tools).
  explicit TScandroftFileSelection(std::shared_ptr<const TMountLayout> mounts);
  ~TScandroftFileSelection();
  TScandroftFileSelection(const TScandroftFileSelection&) = delete;
  TScandroftFileSelection& operator=(const TScandroftFileSelection&) = delete;

  // A copy reduced by level: 0 marks only, 1 also inclusion, 2 also
  // results, 3 everything. Watching and the lock are not copied; the
  // mount table is shared.
  static std::unique_ptr<TScandroftFileSelection> CreateCopy(const TScandroftFileSelection& source,
                                                             int level);
  // Reads the selection element whose start tag the reader has just read
  // (its name is the caller's); the reader ends on its end tag. Its drives
  // are placed against mounts (the live mount table when null).
  static std::unique_ptr<TScandroftFileSelection> CreateFromXML(
      TVXXMLReader& reader, std::shared_ptr<const TMountLayout> mounts = nullptr);
  // The attributes and children of the selection element, into an
  // element the caller has opened.
  void SaveToXML(TVXXMLWriter& writer, int level) const;

  // While locked (a run works on a copy) the drives queue the changes
  // they see; Unlock applies them.
  void Lock() { FLocked = true; }
  void Unlock();
  bool Locked() const { return FLocked; }
  // Main thread: a folder's listing went out of date (or, for a drive,
  // every listing below it), so a view can show it again.
  std::function<void(TFSFolder& folder)> OnFolderChanged;

  void ClearMarks();
  void InvalidateScans();
  void ClearResults();
  // Merges a run's (or a stored) selection into this live one.
  void MergeFrom(const TScandroftFileSelection& source);
  // The node of an absolute path: on the drive of the longest mount point
  // that holds it on a segment boundary ("/home" holds "/home/a", not
  // "/homer"); "//" paths go to the network root. nullptr when the path
  // cannot be placed or the node is missing and may not be created.
  TFSItem* FindItem(std::string_view path, bool onlyExisting, bool create, bool scanNew);
  TFSItem* FindFirstMarked();
  bool HasMarks() const;
  // Empties masks, span and marks; archives and binary keep their values.
  void Clear();
  void MarkFilesWithResults();
  // Removes drives that neither exist nor hold marks; prunes the others.
  void PruneUnused();
  void CountResults();
  // Applies the global masks (when used) and recomputes every count.
  void UpdateIncluded();

  int DriveCount() const { return static_cast<int>(FDrives.size()); }
  TFSDrive* Drives(int index) const { return FDrives[index].get(); }
  // The drive "/", or nullptr when the selection has none.
  TFSDrive* Root() const;
  // Inserts the drive of a mount point at its sorted place; raises
  // EInvalidOperation when there is one.
  TFSDrive* AddDrive(const std::string& mountPoint);
  // The root of the servers with mounted shares; never null.
  TFSNetwork* Network() const { return FNetwork.get(); }
  // The mount table the drives came from; listings leave its mount points
  // out. Never null.
  const TMountLayout& Mounts() const { return *FMounts; }
  const std::shared_ptr<const TMountLayout>& SharedMounts() const { return FMounts; }

  // Members of documents are always reachable; those of zip archives only
  // when archives are searched.
  bool IncludesArchive(const TFSArchive& archive) const;

  bool SearchArchives() const { return FSearchArchives; }
  void SetSearchArchives(bool value) { FSearchArchives = value; }
  bool SearchBinary() const { return FSearchBinary; }
  void SetSearchBinary(bool value) { FSearchBinary = value; }
  // Only files with results of the last run are searched (while it had any).
  bool SearchResults() const { return FSearchResults; }
  void SetSearchResults(bool value) { FSearchResults = value; }
  bool HasResults() const { return FHasResults; }
  void SetHasResults(bool value) { FHasResults = value; }

  TTimeSpanType TimeSpanType() const { return FTimeSpanType; }
  int TimeSpanLength() const { return FTimeSpanLength; }
  bool TimeSpanNegated() const { return FTimeSpanNegated; }
  TDateTime TimeSpanStart() const { return FTimeSpanStart; }
  TDateTime TimeSpanStop() const { return FTimeSpanStop; }
  // The start of a relative span ("hours" to "years") as of the last
  // UpdateTimeSpan; it does not move by itself.
  TDateTime RelativeStart() const { return FRelativeStart; }
  void SetTimeSpan(TTimeSpanType type);
  void SetTimeSpanLength(int length);
  void SetTimeSpanNegated(bool value) { FTimeSpanNegated = value; }
  void SetTimeSpanStart(TDateTime value) { FTimeSpanStart = value; }
  void SetTimeSpanStop(TDateTime value) { FTimeSpanStop = value; }
  // Recomputes the relative start from Now().
  void UpdateTimeSpan();

  bool GlobalMasks() const { return FGlobalMasks; }
  const WideString& IncludeMasks() const { return FIncludeMasks; }
  const WideString& ExcludeMasks() const { return FExcludeMasks; }
  bool RegexMasks() const { return FRegexMasks; }
  // Stores the masks; when they are used, every count is recomputed.
  // Marked folders keep the global masks they were given when the masks
  // are turned off again.
  void SetGlobalMasks(const TGlobalMaskOptions& options);
  // Gives the marked folders at and below folder the global masks.
  void ApplyGlobalMasksTo(TFSFolder& folder);

  bool Watching() const { return FWatching; }
  void SetWatching(bool value) { FWatching = value; }
  bool KeepScans() const { return FKeepScans; }
  void SetKeepScans(bool value) { FKeepScans = value; }
  // A run's walk reads the files' sizes and dates while listing only where
  // something needs them before a file is opened: a time span, a tree kept
  // for display, or a caller that wants the total size first (progress).
  // Otherwise a file's size and date come from its opening.
  bool RunListsDetails() const { return FRunDetailsWanted || FKeepScans || FTimeSpanType != tsNone; }
  void SetRunDetailsWanted(bool value) { FRunDetailsWanted = value; }

 private:
  struct TNoDrives {};
  TScandroftFileSelection(TNoDrives, std::shared_ptr<const TMountLayout> mounts);
  TFSDrive* InsertDrive(std::unique_ptr<TFSDrive> drive);
  // The drive whose mount point holds path, longest first.
  TFSDrive* DriveOf(std::string_view path) const;
  void ReadAttributes(TVXXMLReader& reader);
  void ReadChildren(TVXXMLReader& reader);

  WideString FIncludeMasks;
  WideString FExcludeMasks;
  bool FRegexMasks = false;
  bool FGlobalMasks = false;
  std::shared_ptr<const TMountLayout> FMounts;
  std::unique_ptr<TFSNetwork> FNetwork;
  bool FLocked = false;
  TDateTime FRelativeStart = 0;
  int FTimeSpanLength = 0;
  TTimeSpanType FTimeSpanType = tsNone;
  std::vector<std::unique_ptr<TFSDrive>> FDrives;
  bool FWatching = false;
  bool FKeepScans = false;
  bool FRunDetailsWanted = true;
  bool FTimeSpanNegated = false;
  TDateTime FTimeSpanStart = 0;
  TDateTime FTimeSpanStop = 0;
  bool FSearchArchives = false;
  bool FSearchBinary = false;
  bool FSearchResults = false;
  bool FHasResults = false;
};

}  // namespace scandroft
