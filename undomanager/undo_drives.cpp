/*
 * Groups recorded files by the mount point they lie on and marks them for a re-check when the disk
 * may have changed under them. DriveOf finds or makes the drive of a path; its Watch then adds the
 * file's folder to the directory watch and starts the drive's thread, which turns notices into
 * marks on the two trees, or marks everything at intervals once the drive polls. Another thread
 * follows the mount table and updates the drives' availability through Reload. Where a drive needs
 * both its locks, Lock is taken before FThreadLock; the reverse order could deadlock.
 */
#include "undomanager/undo_drives.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>

#include "model/archive/archive_names.h"
#include "platform/dir_watch.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "undomanager/undo_engine.h"

namespace scandroft {

namespace {

void MarkTree(const TUndoPathTree& tree) {
  for (int i = 0; i < tree.Count(); ++i) {
    const TUndoPathTree::TLine& line = tree.Lines(i);
    if (line.Next) MarkTree(*line.Next);
    else if (line.File) MarkForRecheck(*line.File);
  }
}

// The files of one folder level, with the members of its archives.
void MarkLevel(const TUndoPathTree& level) {
  for (int i = 0; i < level.Count(); ++i) {
    const TUndoPathTree::TLine& line = level.Lines(i);
    if (!line.Next) {
      if (line.File) MarkForRecheck(*line.File);
    } else if (line.Text.size() >= 2 && line.Text.compare(line.Text.size() - 2, 2, "::") == 0) {
      // An archive's members change with its disk file, which lies in this folder, so its whole
      // subtree is marked. Subfolders are passed over.
      MarkTree(*line.Next);
    }
  }
}

bool HoldsAnyFile(const TUndoPathTree& tree) {
  for (int i = 0; i < tree.Count(); ++i) {
    const TUndoPathTree::TLine& line = tree.Lines(i);
    if (line.Next ? HoldsAnyFile(*line.Next) : line.File != nullptr) return true;
  }
  return false;
}

// Whether a level holds a file of its own (archive members included): what
// its folder is watched for.
bool HoldsFiles(const TUndoPathTree& level) {
  for (int i = 0; i < level.Count(); ++i) {
    const TUndoPathTree::TLine& line = level.Lines(i);
    if (!line.Next) {
      if (line.File) return true;
    } else if (line.Text.size() >= 2 && line.Text.compare(line.Text.size() - 2, 2, "::") == 0 &&
               HoldsAnyFile(*line.Next)) {
      return true;
    }
  }
  return false;
}

// The level of folder (relative to the root, "a/b" or "") in tree, or nullptr.
const TUndoPathTree* LevelOf(const TUndoPathTree& tree, const std::string& relative) {
  const TUndoPathTree* level = &tree;
  std::size_t start = 0;
  // For "a/b" this looks up "a/" and then "b/"; an empty relative skips the loop and gives the
  // tree itself.
  while (level && start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    level = level->Find(relative.substr(start, end - start) + "/");
    start = end + 1;
  }
  return level;
}

// Matches whole path segments: "/mnt/a" covers "/mnt/a" and "/mnt/a/x" but not "/mnt/ab". The root
// is a case of its own because it already ends in the slash that the general test looks for after
// the prefix.
bool OnSegment(const std::string& path, const std::string& prefix) {
  if (prefix == "/") return !path.empty() && path[0] == '/';
  return path.compare(0, prefix.size(), prefix) == 0 &&
         (path.size() == prefix.size() || path[prefix.size()] == '/');
}

// Where removable and network volumes are usually mounted: the folder of
// the volume for a path below one of these, else "".
std::string UsualVolumeFolder(const std::string& path) {
  // The number is how many names below the area make up the volume's folder: two for
  // /media/USER/NAME, one for /mnt/NAME.
  static const std::pair<const char*, int> areas[] = {
      {"/media/", 2}, {"/run/media/", 2}, {"/mnt/", 1}, {"/net/", 1}};
  for (const auto& [area, depth] : areas) {
    const std::string prefix = area;
    if (path.compare(0, prefix.size(), prefix) != 0) continue;
    // Starts on the area's closing slash and moves one slash on per name: for "/mnt/usb/a.txt" end
    // goes from 4 to 8, which gives "/mnt/usb".
    std::size_t end = prefix.size() - 1;
    for (int i = 0; i < depth && end != std::string::npos; ++i) end = path.find('/', end + 1);
    // The path must lie below the volume's folder, not be it.
    if (end == std::string::npos) return {};
    return path.substr(0, end);
  }
  return {};
}

// A plain file of that name, or a folder whose listing throws, counts as neither missing nor
// empty, so it does not make a volume read as absent.
bool MissingOrEmptyFolder(const std::string& folder) {
  if (!DirectoryExists(folder)) return !FileExists(folder);
  try {
    for (const TFileInfo& entry : ListDirectory(folder))
      if (entry.Name != "." && entry.Name != "..") return false;
  } catch (const Exception&) {
    return false;
  }
  return true;
}

}  // namespace

// ---- TManagedUndoDrive

TManagedUndoDrive::TManagedUndoDrive(std::string root, TDriveType type, int pollMilliseconds)
    : TUndoDrive(std::move(root)), FType(type), FPollMilliseconds(pollMilliseconds) {}

TManagedUndoDrive::~TManagedUndoDrive() {
  {
    std::lock_guard<std::mutex> guard(FThreadLock);
    // Set before the watch is stopped, so that Run finds it when Wait returns and does not go on
    // to polling.
    FStop = true;
    if (FWatch) FWatch->Stop();
  }
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
}

void TManagedUndoDrive::StartThread() {
  std::lock_guard<std::mutex> guard(FThreadLock);
  // Each Watch that adds a folder gets here, but the thread is started once; after FStop none is
  // started.
  if (FThread.joinable() || FStop) return;
  FThread = std::thread([this] { Run(); });
}

// A one-way switch: nothing sets FPolling back. The flag goes up before the watch is stopped, so
// that Run, leaving Wait, ends its loop and goes on to PollLoop.
void TManagedUndoDrive::UsePolling() {
  std::lock_guard<std::mutex> guard(FThreadLock);
  if (FPolling) return;
  FPolling = true;
  if (FWatch) FWatch->Stop();
}

// The file must be filed in a tree before this call, since a folder without filed files is dropped
// again by FolderChanged or DropIdleWatches.
void TManagedUndoDrive::Watch(const std::string& path) {
  std::string file = path;
  const std::size_t archive = file.find("::");
  // An archive member is watched through its archive: "/home/u/a.zip::b/c.txt" leads to the folder
  // "/home/u".
  if (archive != std::string::npos) file.resize(archive);
  const std::string folder = ExcludeTrailingPathDelimiter(ExtractFilePath(file));
  if (FType == dtNetwork) UsePolling();
  if (!Polling()) {
    std::lock_guard<std::recursive_mutex> guard(Lock);
    if (FWatched.count(folder)) return;
    if (FWatched.size() >= FSweepAt) {
      DropIdleWatches();
      // The next sweep waits until the count has doubled, so sweeps stay rare as folders are
      // added: 50 left after a sweep set the mark at 100, 10 left set it at 64.
      FSweepAt = std::max<std::size_t>(64, 2 * FWatched.size());
    }
    int error = 0;
    {
      // Held in a block of its own because UsePolling below takes this mutex too, and it is not
      // recursive.
      std::lock_guard<std::mutex> threadGuard(FThreadLock);
      if (!FWatch) {
        try {
          FWatch = std::make_unique<TDirectoryWatch>();
        } catch (const Exception&) {
          // Failing to make the watch at all is treated like running out of watches: the drive
          // polls.
          error = ENOSPC;
        }
      }
      // The folder is also the key, so the keys that Run gets back from Wait are the absolute
      // folders FolderChanged expects.
      if (FWatch && !error) error = FWatch->Add(folder, folder);
    }
    if (error == ENOSPC || error == EMFILE) UsePolling();
    else if (error == 0) FWatched.insert(folder);
    // A folder that cannot be watched (gone again) is noticed by its files.
  }
  // A polling drive needs the thread as well, for PollLoop.
  StartThread();
}

namespace {

// With root "/mnt/usb", "/mnt/usb/a/b" gives "a/b"; with root "/", "/home/u" gives "home/u"; the
// root itself gives "".
std::string RelativeTo(const std::string& root, const std::string& folder) {
  std::string relative = folder.size() > root.size() ? folder.substr(root.size()) : std::string();
  if (!relative.empty() && relative[0] == '/') relative.erase(0, 1);
  return relative;
}

}  // namespace

void TManagedUndoDrive::FolderChanged(const std::string& folder) {
  const std::string relative = RelativeTo(Root, folder);
  const bool gone = !DirectoryExists(folder);
  std::lock_guard<std::recursive_mutex> guard(Lock);
  bool holdsFiles = false;
  for (const TUndoPathTree* tree : {&BackupTree, &TargetTree}) {
    const TUndoPathTree* level = LevelOf(*tree, relative);
    if (!level) continue;
    holdsFiles = holdsFiles || HoldsFiles(*level);
    // When the folder is gone, the files below it went along without any change in their own
    // folders' entries, so the whole subtree is marked.
    if (gone) MarkTree(*level);
    else MarkLevel(*level);
  }
  // Names left in FWatched would make Watch return early and never add these folders again.
  if (gone) {
    // Watched again when its files are found once more.
    for (auto it = FWatched.begin(); it != FWatched.end();)
      it = OnSegment(*it, folder) ? FWatched.erase(it) : std::next(it);
  } else if (!holdsFiles && FWatched.count(folder)) {
    // Its files were unregistered since it was watched.
    DropWatch(folder);
  }
}

void TManagedUndoDrive::DropIdleWatches() {
  std::lock_guard<std::recursive_mutex> guard(Lock);
  // Collected first, because DropWatch erases from the set this loop walks.
  std::vector<std::string> idle;
  for (const std::string& folder : FWatched) {
    const std::string relative = RelativeTo(Root, folder);
    const TUndoPathTree* backups = LevelOf(BackupTree, relative);
    const TUndoPathTree* targets = LevelOf(TargetTree, relative);
    if ((!backups || !HoldsFiles(*backups)) && (!targets || !HoldsFiles(*targets)))
      idle.push_back(folder);
  }
  for (const std::string& folder : idle) DropWatch(folder);
}

// The caller holds Lock, which guards FWatched. The argument must not be a reference into that
// set, as erase would destroy it before Remove reads it.
void TManagedUndoDrive::DropWatch(const std::string& folder) {
  FWatched.erase(folder);
  std::lock_guard<std::mutex> threadGuard(FThreadLock);
  if (FWatch) FWatch->Remove(folder);
}

std::size_t TManagedUndoDrive::WatchedFolders() const {
  std::lock_guard<std::mutex> threadGuard(FThreadLock);
  return FWatch ? FWatch->Count() : 0;
}

void TManagedUndoDrive::MarkAll() {
  std::lock_guard<std::recursive_mutex> guard(Lock);
  MarkTree(BackupTree);
  MarkTree(TargetTree);
}

void TManagedUndoDrive::Run() {
  while (!FStop && !Polling()) {
    std::vector<std::string> keys;
    int error = 0;
    // FWatch is set here: Watch starts the thread only after making it or switching to polling,
    // and a polling drive never enters this loop.
    switch (FWatch->Wait(keys, error)) {
      case TDirectoryWatch::wrChanges:
        for (const std::string& key : keys) FolderChanged(key);
        break;
      case TDirectoryWatch::wrOverflow:
        MarkAll();
        break;
      case TDirectoryWatch::wrError:
        UsePolling();
        break;
      case TDirectoryWatch::wrStopped:
        break;
    }
  }
  if (!FStop) {
    // Changes may have been lost on the way here.
    MarkAll();
    PollLoop();
  }
}

void TManagedUndoDrive::PollLoop() {
  std::unique_lock<std::mutex> lock(FThreadLock);
  while (!FStop) {
    // Waits before the first marking, as Run has just marked everything.
    FWake.wait_for(lock, std::chrono::milliseconds(FPollMilliseconds), [this] { return FStop.load(); });
    if (FStop) break;
    // MarkAll takes Lock, and Watch may hold Lock while it waits for this mutex, so keeping it
    // here could deadlock.
    lock.unlock();
    MarkAll();
    lock.lock();
  }
}

// ---- TManagedUndoDrives

TManagedUndoDrives::TManagedUndoDrives(TUndoDriveOptions options) : FOptions(std::move(options)) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    ReadTable();
  }
  if (FOptions.WatchMounts) {
    FStopEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Without the stop event the thread could not be told to end, so none is started and only
    // Reload reads the table.
    if (FStopEvent >= 0) FTableThread = std::thread([this] { WatchTable(); });
  }
}

TManagedUndoDrives::~TManagedUndoDrives() {
  // The thread must be joined before its event is closed, since it polls that descriptor.
  StopTableWatch();
  if (FStopEvent >= 0) close(FStopEvent);
  std::map<std::string, std::unique_ptr<TManagedUndoDrive>> drives;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // The drives are moved out and destroyed after FLock is released, so it is not held while
    // their threads are joined.
    drives.swap(FDrives);
  }
}

// A second call does nothing, as the thread is no longer joinable. Calling this from
// OnMountsChanged on the table's thread would make that thread join itself.
void TManagedUndoDrives::StopTableWatch() {
  if (FTableThread.joinable()) {
    const std::uint64_t one = 1;
    if (write(FStopEvent, &one, sizeof one) < 0) {
      // The thread then waits for its poll's timeout.
    }
    FTableThread.join();
  }
}

void TManagedUndoDrives::ReadTable() {
  std::ifstream in(FOptions.MountInfo);
  std::stringstream text;
  text << in.rdbuf();
  FEntries = ParseMountInfo(text.str());
  FMountPoints = ParseMountPoints(text.str());
  // Volumes are only added to FSeenVolumes, so RootOf still knows one after it has left the table.
  for (const TMountEntry& entry : FEntries)
    if (entry.Type == dtRemovable || entry.Type == dtNetwork) FSeenVolumes.insert(entry.MountPoint);
}

void TManagedUndoDrives::Reload() {
  {
    std::lock_guard<std::mutex> guard(FLock);
    ReadTable();
    for (auto& [root, drive] : FDrives) {
      bool available = true;
      TDriveType type = dtFixed;
      // The added "/x" makes a path below the root, which UsualVolumeFolder needs to recognise a
      // volume. A drive whose path now falls to another root, such as "/" after an unmount, is
      // unavailable too.
      drive->SetAvailable(RootOf(root + "/x", available, type) == root && available);
    }
  }
  // Called after FLock is released, so the callback may use DriveOf.
  if (FOptions.OnMountsChanged) FOptions.OnMountsChanged();
}

void TManagedUndoDrives::WatchTable() {
  const int table = open(FOptions.MountInfo.c_str(), O_RDONLY | O_CLOEXEC);
  while (true) {
    pollfd fds[2] = {{FStopEvent, POLLIN, 0}, {table, POLLPRI, 0}};
    // Without the kernel's notice (a plain file in tests), look every 2 s.
    const int ready = poll(fds, table >= 0 ? 2 : 1, 2000);
    if (ready < 0 && errno != EINTR) break;
    // Tested before the table, so a stop wins over a change that arrived with it.
    if (fds[0].revents) break;
    if (table >= 0 && (fds[1].revents & (POLLPRI | POLLERR))) {
      // The kernel's notice stays until the file is read again from the start.
      char buffer[4096];
      lseek(table, 0, SEEK_SET);
      while (read(table, buffer, sizeof buffer) > 0) {
      }
      Reload();
    }
  }
  if (table >= 0) close(table);
}

std::string TManagedUndoDrives::RootOf(const std::string& path, bool& available,
                                       TDriveType& type) const {
  // The longest mount point containing the path wins: with "/" and "/home" mounted, "/home/u/x"
  // belongs to "/home".
  std::string mount = "/";
  for (const std::string& point : FMountPoints)
    if (point.size() > mount.size() && OnSegment(path, point)) mount = point;
  type = dtFixed;
  for (const TMountEntry& entry : FEntries)
    if (entry.MountPoint == mount) type = entry.Type;
  available = true;
  // A volume seen mounted in this run, mounted no more.
  std::string gone;
  for (const std::string& volume : FSeenVolumes)
    if (volume.size() > mount.size() && volume.size() > gone.size() && OnSegment(path, volume) &&
        std::find(FMountPoints.begin(), FMountPoints.end(), volume) == FMountPoints.end())
      gone = volume;
  if (gone.empty()) {
    const std::string usual = UsualVolumeFolder(path);
    // A volume that is mounted has mount equal to usual, so an empty but mounted one stays
    // available. With only "/" mounted and "/mnt/usb" empty, "/mnt/usb/a.txt" gets the root
    // "/mnt/usb", unavailable.
    if (usual.size() > mount.size() && MissingOrEmptyFolder(usual)) gone = usual;
  }
  if (gone.empty()) return mount;
  available = false;
  type = dtRemovable;
  return gone;
}

TManagedUndoDrive& TManagedUndoDrives::DriveOf(const std::string& path) {
  std::string file = path;
  const std::size_t archive = file.find("::");
  if (archive != std::string::npos) file.resize(archive);
  std::lock_guard<std::mutex> guard(FLock);
  bool available = true;
  TDriveType type = dtFixed;
  const std::string root = RootOf(file, available, type);
  // Drives stay in the map until the destructor and are held by pointer, so the returned reference
  // stays valid while others are added.
  std::unique_ptr<TManagedUndoDrive>& drive = FDrives[root];
  if (!drive) drive = std::make_unique<TManagedUndoDrive>(root, type, FOptions.PollMilliseconds);
  drive->SetAvailable(available);
  return *drive;
}

}  // namespace scandroft
