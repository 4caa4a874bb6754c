/*
 * Holds a search selection as folder trees, one per drive in a list kept sorted by name plus one
 * network tree, together with the masks, time span and search options that go with it. Path
 * lookups pick a tree first: paths that start with two slashes go to the network, others to the
 * drive with the longest matching mount point, and the rest of the path is resolved inside that
 * tree. Whole-tree operations such as clearing, counting and pruning visit the drives and then the
 * network. Copying and merging rely on the name order of the drives, and relative time spans are
 * worked out again whenever their type or length changes.
 */
#include "model/selection/file_selection.h"

#include <algorithm>
#include <cmath>

#include "model/selection/fs_archive.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_network.h"
#include "model/types/file_names.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/mounts.h"

namespace scandroft {

namespace {

// Whether mount point holds path on a segment boundary.
bool Holds(std::string_view mountPoint, std::string_view path) {
  // The root needs its own case: for "/home" the test below would look for a slash at index 1 and
  // find "h".
  if (mountPoint == "/") return true;
  // "/mnt/a" holds "/mnt/a" and "/mnt/a/x" but not "/mnt/ab". A path shorter than the mount point
  // already fails the comparison, so the index after it stays in range.
  return path.substr(0, mountPoint.size()) == mountPoint &&
         (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// The mount point of the live mount table that holds path ("/" at least).
std::string MountPointOf(std::string_view path) {
  // The longest match wins, so a mount nested inside another takes the paths below it.
  std::string best = "/";
  for (const TMountEntry& entry : ReadMountTable())
    if (entry.MountPoint.size() > best.size() && Holds(entry.MountPoint, path))
      best = entry.MountPoint;
  return best;
}

TDateTime Today() { return std::floor(Now()); }

}  // namespace

// Builds a selection with a network root but no drives, for callers that fill in the drives
// themselves. A null layout becomes an empty one, so FMounts can be read without a check.
TScandroftFileSelection::TScandroftFileSelection(TNoDrives,
                                                 std::shared_ptr<const TMountLayout> mounts)
    : FMounts(mounts ? std::move(mounts) : std::make_shared<const TMountLayout>()),
      FNetwork(std::make_unique<TFSNetwork>(this)) {}

TScandroftFileSelection::TScandroftFileSelection() : TScandroftFileSelection(TMountLayout::Read()) {}

TScandroftFileSelection::TScandroftFileSelection(std::shared_ptr<const TMountLayout> mounts)
    : TScandroftFileSelection(TNoDrives{}, std::move(mounts)) {
  AddDrive("/")->SetExists(true);
  // Network mounts are shares under the network root, not drives.
  for (const TMountEntry& mount : FMounts->Drives()) {
    if (mount.Type == dtNetwork) continue;
    // The root drive was added above, and adding "/" a second time would throw, so a layout entry
    // for it only updates the drive that is there.
    TFSDrive* drive = mount.MountPoint == "/" ? Root() : AddDrive(mount.MountPoint);
    drive->SetDriveInfo(mount.Type, mount.Source);
  }
  FSearchArchives = true;
  FTimeSpanStart = FTimeSpanStop = Today();
  SetTimeSpanLength(1);
}

TScandroftFileSelection::~TScandroftFileSelection() {
  FWatching = false;
  // The watches and the enumeration end before anything they report to.
  FNetwork.reset();
  FDrives.clear();
}

std::unique_ptr<TScandroftFileSelection> TScandroftFileSelection::CreateCopy(
    const TScandroftFileSelection& source, int level) {
  std::unique_ptr<TScandroftFileSelection> copy(new TScandroftFileSelection(TNoDrives{}, source.FMounts));
  copy->FIncludeMasks = source.FIncludeMasks;
  copy->FExcludeMasks = source.FExcludeMasks;
  copy->FRegexMasks = source.FRegexMasks;
  copy->FGlobalMasks = source.FGlobalMasks;
  copy->FTimeSpanType = source.FTimeSpanType;
  copy->FTimeSpanLength = source.FTimeSpanLength;
  copy->FTimeSpanNegated = source.FTimeSpanNegated;
  copy->FTimeSpanStart = source.FTimeSpanStart;
  copy->FTimeSpanStop = source.FTimeSpanStop;
  // The relative start is not copied but computed from the current time, so it can differ from the
  // one in the source.
  copy->UpdateTimeSpan();
  copy->FSearchArchives = source.FSearchArchives;
  copy->FSearchBinary = source.FSearchBinary;
  copy->FSearchResults = source.FSearchResults;
  copy->FHasResults = source.FHasResults;
  copy->FKeepScans = source.FKeepScans;
  copy->FRunDetailsWanted = source.FRunDetailsWanted;
  // A drive for which CopyTree returns null is left out. The others arrive in source order, which
  // keeps the new list sorted without InsertDrive.
  for (const auto& drive : source.FDrives)
    if (auto driveCopy = drive->CopyTree(copy.get(), level, false))
      copy->FDrives.push_back(std::move(driveCopy));
  // Every selection has a network root; an empty one when the source's
  // does not pass the level.
  if (source.FNetwork->PassesLevel(level))
    source.FNetwork->CopyFilteredInto(*copy->FNetwork, level, false);
  return copy;
}

// ---- drives -------------------------------------------------------------------

TFSDrive* TScandroftFileSelection::InsertDrive(std::unique_ptr<TFSDrive> drive) {
  auto at = FDrives.begin();
  while (at != FDrives.end() && CompareFileNames((*at)->Name(), drive->Name()) < 0) ++at;
  // The walk stopped at the first drive that does not sort before the new one, so inserting here
  // keeps the order that MergeFrom depends on.
  if (at != FDrives.end() && (*at)->Name() == drive->Name())
    throw EInvalidOperation("\"%s\" is already a drive of the selection", {drive->Name()});
  return FDrives.insert(at, std::move(drive))->get();
}

TFSDrive* TScandroftFileSelection::AddDrive(const std::string& mountPoint) {
  return InsertDrive(std::make_unique<TFSDrive>(this, mountPoint));
}

// Null when the selection has no "/" drive, as in a copy whose level left it out.
TFSDrive* TScandroftFileSelection::Root() const {
  for (const auto& drive : FDrives)
    if (drive->Name() == "/") return drive.get();
  return nullptr;
}

// With drives "/" and "/home", the path "/home/a" belongs to "/home". The result is null only if
// no drive holds the path, which cannot happen while there is a "/" drive.
TFSDrive* TScandroftFileSelection::DriveOf(std::string_view path) const {
  TFSDrive* best = nullptr;
  for (const auto& drive : FDrives)
    if (Holds(drive->Name(), path) && (!best || drive->Name().size() > best->Name().size()))
      best = drive.get();
  return best;
}

TFSItem* TScandroftFileSelection::FindItem(std::string_view path, bool onlyExisting, bool create,
                                           bool scanNew) {
  // This test comes first because a network path would also pass the check for a leading slash
  // below.
  if (path.substr(0, 2) == "//")
    return FNetwork->FindOrCreateChild(path, onlyExisting, create, scanNew);
  if (path.empty() || path[0] != '/') return nullptr;
  TFSDrive* drive = DriveOf(path);
  bool scanFirst = false;
  if (!drive) {
    if (!create) return nullptr;
    // No drive holds the path, so the live mount table decides which one to add, not the layout
    // stored in FMounts.
    const std::string mountPoint = MountPointOf(path);
    const bool exists = DirectoryExists(mountPoint);
    if (!exists && onlyExisting) return nullptr;
    drive = AddDrive(mountPoint);
    drive->SetExists(exists);
    scanFirst = exists && scanNew;
  }
  // For drive "/home" and path "/home/a/b" this leaves "/a/b", and the loop then strips the slash
  // to give "a/b". Nothing left means the drive itself was asked for.
  std::string_view rest = path.substr(drive->Name() == "/" ? 1 : drive->Name().size());
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  if (rest.empty()) return drive;
  // Only a drive added by this call is scanned here, and only when something below it is wanted.
  if (scanFirst) drive->Scan(smDisplay);
  return drive->FindOrCreateChild(rest, onlyExisting, create, scanNew);
}

// ---- whole-tree operations --------------------------------------------------

void TScandroftFileSelection::Unlock() {
  // The lock is lifted before the flush, so queued changes are handled with the selection already
  // unlocked.
  FLocked = false;
  for (const auto& drive : FDrives) drive->FlushQueuedChanges();
  // Shares sit two levels down, under their servers; children that are not drives are skipped by
  // the cast.
  for (int i = 0; i < FNetwork->FolderCount(); ++i) {
    TFSFolder& server = *FNetwork->Folders(i);
    for (int j = 0; j < server.FolderCount(); ++j)
      if (auto* share = dynamic_cast<TFSDrive*>(server.Folders(j))) share->FlushQueuedChanges();
  }
}

void TScandroftFileSelection::ClearMarks() {
  for (auto& drive : FDrives) drive->ClearMarks();
  FNetwork->ClearMarks();
}

void TScandroftFileSelection::InvalidateScans() {
  for (auto it = FDrives.rbegin(); it != FDrives.rend(); ++it) (*it)->InvalidateScan();
  FNetwork->InvalidateScan();
}

void TScandroftFileSelection::ClearResults() {
  for (auto& drive : FDrives) drive->ClearResults();
  FNetwork->ClearResults();
  FHasResults = false;
}

TFSItem* TScandroftFileSelection::FindFirstMarked() {
  for (auto& drive : FDrives)
    if (TFSItem* found = drive->FindFirstMarked()) return found;
  return FNetwork->FindFirstMarked();
}

bool TScandroftFileSelection::HasMarks() const {
  for (auto it = FDrives.rbegin(); it != FDrives.rend(); ++it)
    if ((*it)->HasMarks()) return true;
  return FNetwork->HasMarks();
}

void TScandroftFileSelection::Clear() {
  FIncludeMasks.clear();
  FExcludeMasks.clear();
  FRegexMasks = false;
  FGlobalMasks = true;
  SetTimeSpan(tsNone);
  FTimeSpanNegated = false;
  SetTimeSpanLength(1);
  FTimeSpanStart = Today();
  // Built from the start set just above, so the span covers today up to 23:59:59.
  FTimeSpanStop = ComposeDateTime(FTimeSpanStart, EncodeTime(23, 59, 59, 0));
  for (auto& drive : FDrives) drive->Reset();
  FNetwork->Reset();
  FHasResults = FSearchResults = false;
}

void TScandroftFileSelection::MarkFilesWithResults() {
  auto mark = [](TFSFolder& root) {
    root.ApplyResultMarks();
    root.UpdateIncluded(false, true);
  };
  for (auto it = FDrives.rbegin(); it != FDrives.rend(); ++it) mark(**it);
  mark(*FNetwork);
}

void TScandroftFileSelection::PruneUnused() {
  // Runs from the back so that an erase does not shift the drives still to be visited. A missing
  // drive stays as long as it has marks.
  for (int i = DriveCount() - 1; i >= 0; --i) {
    TFSDrive& drive = *FDrives[i];
    if (!drive.Exists() && !drive.HasMarks())
      FDrives.erase(FDrives.begin() + i);
    else
      drive.PruneMissing();
  }
  FNetwork->PruneMissing();
}

void TScandroftFileSelection::CountResults() {
  for (auto& drive : FDrives) drive->CountResults(true);
  FNetwork->CountResults(true);
}

void TScandroftFileSelection::UpdateIncluded() {
  auto update = [this](TFSFolder& root) {
    // Masks are written into the folders before inclusion is recomputed, so the result reflects
    // the new masks.
    if (FGlobalMasks) ApplyGlobalMasksTo(root);
    root.UpdateIncluded(false, true);
  };
  for (auto it = FDrives.rbegin(); it != FDrives.rend(); ++it) update(**it);
  update(*FNetwork);
}

bool TScandroftFileSelection::IncludesArchive(const TFSArchive& archive) const {
  // Archives of kind akDocument are included even when searching archives is turned off.
  return FSearchArchives || archive.Kind() == akDocument;
}

void TScandroftFileSelection::ApplyGlobalMasksTo(TFSFolder& folder) {
  // Only marked folders take the masks, but the recursion enters unmarked ones too, since a marked
  // folder can lie below them.
  if (folder.Marked()) folder.SetMasks(FIncludeMasks, FExcludeMasks, FRegexMasks);
  for (int i = 0; i < folder.FolderCount(); ++i) ApplyGlobalMasksTo(*folder.Folders(i));
  for (int i = 0; i < folder.ArchiveCount(); ++i) ApplyGlobalMasksTo(*folder.Archives(i));
}

void TScandroftFileSelection::SetGlobalMasks(const TGlobalMaskOptions& options) {
  FIncludeMasks = options.Include;
  FExcludeMasks = options.Exclude;
  FRegexMasks = options.Regex;
  FGlobalMasks = options.UseGlobal;
  // With global masks off the values are stored, but the folders keep the masks they have.
  if (FGlobalMasks) UpdateIncluded();
}

// ---- merging ------------------------------------------------------------------

void TScandroftFileSelection::MergeFrom(const TScandroftFileSelection& source) {
  const int level = FWatching ? 3 : 1;
  std::vector<std::unique_ptr<TFSDrive>> merged;
  std::size_t i = 0, j = 0;
  // Merges two sorted lists in one pass. With own drives "/" and "/data" and source drives "/" and
  // "/usb", "/" is merged, "/data" is kept but reset, and "/usb" is copied if it has marks or
  // included items.
  while (i < FDrives.size() || j < source.FDrives.size()) {
    // A list that has run out forces the other side to be taken, so neither is read past its end.
    const int order = i == FDrives.size()            ? 1
                      : j == source.FDrives.size()   ? -1
                                                     : CompareFileNames(FDrives[i]->Name(),
                                                                        source.FDrives[j]->Name());
    if (order < 0) {
      FDrives[i]->Reset();
      merged.push_back(std::move(FDrives[i++]));
    } else if (order > 0) {
      const TFSDrive& other = *source.FDrives[j++];
      if (!other.HasIncluded() && !other.HasMarks()) continue;
      if (auto copy = other.CopyTree(this, level, true)) {
        // The drive was not in this selection, so it counts as missing here whatever the source
        // says.
        copy->SetExists(false);
        merged.push_back(std::move(copy));
      }
    } else {
      FDrives[i]->MergeFrom(*source.FDrives[j++]);
      merged.push_back(std::move(FDrives[i++]));
    }
  }
  // Entries moved out leave null pointers in FDrives until this line, so the loop must not read it
  // below i.
  FDrives = std::move(merged);

  const TFSFolder& otherNetwork = *source.FNetwork;
  if (!otherNetwork.HasIncluded() && !otherNetwork.HasMarks())
    FNetwork->Reset();
  else
    FNetwork->MergeFrom(otherNetwork);

  // Comes after the trees are merged so that global masks also reach the marks just taken over.
  SetGlobalMasks({source.FIncludeMasks, source.FExcludeMasks, source.FRegexMasks,
                  source.FGlobalMasks});
  FTimeSpanNegated = source.FTimeSpanNegated;
  FTimeSpanStart = source.FTimeSpanStart;
  FTimeSpanStop = source.FTimeSpanStop;
  FTimeSpanType = source.FTimeSpanType;
  FTimeSpanLength = source.FTimeSpanLength;
  UpdateTimeSpan();
  FSearchArchives = source.FSearchArchives;
  FSearchBinary = source.FSearchBinary;
  FSearchResults = source.FSearchResults;
  FHasResults = source.FHasResults;
}

// ---- time spans -----------------------------------------------------------------

void TScandroftFileSelection::SetTimeSpan(TTimeSpanType type) {
  FTimeSpanType = type;
  UpdateTimeSpan();
}

void TScandroftFileSelection::SetTimeSpanLength(int length) {
  FTimeSpanLength = length;
  UpdateTimeSpan();
}

void TScandroftFileSelection::UpdateTimeSpan() {
  // The clock is read once, so the date parts and the day all belong to the same moment.
  const TDateTime now = Now();
  const TDateTime today = std::floor(now);
  const double n = FTimeSpanLength;
  int year, month, day;
  DecodeDate(now, year, month, day);
  // A start before year 1 or after 9999 is held at the end of the range.
  auto firstOfMonth = [](std::int64_t months) {
    // Months are counted as year * 12 + month - 1, so 12 is January of year 1 and the upper limit
    // is December 9999.
    months = std::clamp<std::int64_t>(months, 12, 9999 * 12 + 11);
    return EncodeDate(static_cast<int>(months / 12), static_cast<int>(months % 12) + 1, 1);
  };
  switch (FTimeSpanType) {
    // At 14:20 with a length of 3 the hour is cut to 14:00 and the start is 11:00.
    case tsHours:
      // Half a millisecond keeps 14:00:00 from reading as 13:59:59.999.
      FRelativeStart = (std::floor(now * 24 + 0.5 / 3600000) - n) / 24;
      break;
    case tsDays:
      FRelativeStart = today - n;
      break;
    // On a Wednesday with a length of 1 the start is nine days back, the Monday of the week
    // before. On a Sunday it is six days back.
    case tsWeeks:
      // Back to Monday, then N weeks; a Sunday counts with the week that
      // follows it, as spans have always been counted.
      FRelativeStart = today - (DayOfWeek(now) - 1) + 1 - 7 * n;
      break;
    case tsMonths:
      // March 2024 less 5 months is 24290 - 5 = 24285, which divides into year 2023 and remainder
      // 9, so October 1, 2023. The 64-bit count keeps large lengths from overflowing before the
      // clamp.
      FRelativeStart = firstOfMonth(std::int64_t{year} * 12 + (month - 1) - FTimeSpanLength);
      break;
    case tsYears:
      FRelativeStart = firstOfMonth((std::int64_t{year} - FTimeSpanLength) * 12);
      break;
    // Other span types do not touch FRelativeStart, which keeps its last value.
    default:
      break;
  }
}

}  // namespace scandroft
