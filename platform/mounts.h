// The mount table: which file systems are mounted where, and what kind of
// drive each one is to a person choosing files.
//
// Read from /proc/self/mountinfo (or any text of that form, for tests).
// Pseudo file systems (proc, sysfs, cgroups, ...) are left out: they are
// neither drives nor worth a search.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace scandroft {

enum TDriveType { dtFixed, dtRemovable, dtNetwork, dtOptical };

struct TMountEntry {
  std::string MountPoint;  // absolute, escapes decoded
  std::string Source;      // "/dev/sda1", "//srv/share", "srv:/export"
  std::string FileSystem;  // "ext4", "cifs", ...
  std::string Root;        // the folder of the file system mounted there ("/" for all of it)
  unsigned Major = 0;      // device numbers
  unsigned Minor = 0;
  TDriveType Type = dtFixed;
};

// Whether a block device is removable (the kernel's flag); injectable so
// that tests need no such device.
using TRemovableQuery = std::function<bool(unsigned major, unsigned minor)>;
// Reads /sys/dev/block/MAJOR:MINOR/removable (or its whole disk's).
bool IsRemovableDevice(unsigned major, unsigned minor);

// The mounts of a mountinfo text in order, pseudo file systems left out;
// a mount point mounted over keeps only its last mount. Lines that do not
// parse are skipped.
std::vector<TMountEntry> ParseMountInfo(std::string_view text,
                                        const TRemovableQuery& removable = IsRemovableDevice);
// The process's mount table; empty when it cannot be read.
std::vector<TMountEntry> ReadMountTable(const std::string& fileName = "/proc/self/mountinfo");

// "\040" and the other octal escapes of the table decoded.
std::string DecodeMountField(std::string_view field);
bool IsPseudoFileSystem(std::string_view fileSystem, std::string_view mountPoint);
bool IsNetworkFileSystem(std::string_view fileSystem);

// Every mount point of a mountinfo text, pseudo file systems included.
std::vector<std::string> ParseMountPoints(std::string_view text);

// What a tree of drives needs of the mount table: the drives, and every
// mount point, which a listing of the folder above never enters (so each
// file has one path, and /proc is never walked).
class TMountLayout {
 public:
  TMountLayout() = default;
  TMountLayout(std::vector<TMountEntry> drives, const std::vector<std::string>& mountPoints);
  static TMountLayout FromMountInfo(std::string_view text,
                                    const TRemovableQuery& removable = IsRemovableDevice);
  // The table as it is now; an empty layout when it cannot be read.
  static std::shared_ptr<const TMountLayout> Read(const std::string& fileName = "/proc/self/mountinfo");

  const std::vector<TMountEntry>& Drives() const { return FDrives; }
  // path is absolute, without a trailing "/".
  bool IsMountPoint(const std::string& path) const { return FMountPoints.count(path) != 0; }
  bool Empty() const { return FMountPoints.empty(); }

 private:
  std::vector<TMountEntry> FDrives;
  std::unordered_set<std::string> FMountPoints;
};

}  // namespace scandroft
