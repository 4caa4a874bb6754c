/*
 * Turns mountinfo text into typed drives and into a plain list of mount points. Both parsers split
 * a line at its blanks first and decode the escapes of single fields afterwards, since a decoded
 * name may itself hold blanks. TMountLayout combines the two results from one text, so its drives
 * and mount points describe the same reading of the table.
 */
#include "platform/mounts.h"

#include <fstream>
#include <sstream>

namespace scandroft {

namespace {

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> list) {
  for (std::string_view item : list)
    if (value == item) return true;
  return false;
}

// The character after the prefix must be "/": "/dev" covers "/dev/shm" but not "/device".
bool StartsWithFolder(std::string_view path, std::string_view folder) {
  return path == folder || (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
                            path[folder.size()] == '/');
}

// A file that is missing or holds no number fails the extraction and counts as false.
bool ReadFlag(const std::string& fileName) {
  std::ifstream in(fileName);
  int value = 0;
  return in >> value && value == 1;
}

// At most nine digits: 999999999 fits an unsigned, so stoul cannot throw and the cast loses
// nothing.
bool ParseNumber(std::string_view text, unsigned& value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  value = static_cast<unsigned>(std::stoul(std::string(text)));
  return true;
}

// The fields are views into line, valid only as long as its text lives. Runs of blanks yield no
// empty fields.
std::vector<std::string_view> SplitBlanks(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(start, end - start));
    at = end;
  }
  return fields;
}

}  // namespace

// Three octal digits after a backslash make one byte: "\040" is (0 << 6) | (4 << 3) | 0 = 32, a
// blank. A backslash without three such digits behind it is copied unchanged.
std::string DecodeMountField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        out += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) | (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool IsNetworkFileSystem(std::string_view fileSystem) {
  return IsOneOf(fileSystem, {"cifs", "smb3", "smbfs", "nfs", "nfs4", "fuse.sshfs", "davfs"});
}

bool IsPseudoFileSystem(std::string_view fileSystem, std::string_view mountPoint) {
  if (IsOneOf(fileSystem, {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs",
                           "pstore", "bpf", "debugfs", "tracefs", "configfs", "fusectl", "mqueue",
                           "hugetlbfs", "autofs", "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",
                           "ramfs", "selinuxfs"}))
    return true;
  // Memory file systems hold user files in /tmp, but only the system's
  // state below these.
  for (std::string_view system : {"/proc", "/sys", "/dev", "/run"})
    if (StartsWithFolder(mountPoint, system)) return true;
  return false;
}

bool IsRemovableDevice(unsigned major, unsigned minor) {
  // This path is a symbolic link into the device tree, and the kernel follows it before applying
  // "..", so for a partition "8:1/.." is its disk's folder.
  const std::string device = "/sys/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
  // A partition has no flag of its own: its disk's is one folder up.
  return ReadFlag(device + "/removable") || ReadFlag(device + "/../removable");
}

std::vector<TMountEntry> ParseMountInfo(std::string_view text, const TRemovableQuery& removable) {
  std::vector<TMountEntry> mounts;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::vector<std::string_view> fields = SplitBlanks(text.substr(at, end - at));
    at = end + 1;
    // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    // The number of optional fields varies, so the search for "-" starts at index 6, where it
    // stands when there are none. The file system and source must follow it: with "-" at 6 the
    // line needs at least nine fields.
    if (fields.size() < 6 || dash + 2 >= fields.size()) continue;
    TMountEntry entry;
    const std::string_view device = fields[2];
    const std::size_t colon = device.find(':');
    if (colon == std::string_view::npos) continue;
    // "8:1" gives major 8 and minor 1; a part that is empty or not a number drops the line.
    if (!ParseNumber(device.substr(0, colon), entry.Major) ||
        !ParseNumber(device.substr(colon + 1), entry.Minor))
      continue;
    entry.Root = DecodeMountField(fields[3]);
    entry.MountPoint = DecodeMountField(fields[4]);
    entry.FileSystem = DecodeMountField(fields[dash + 1]);
    entry.Source = DecodeMountField(fields[dash + 2]);
    if (entry.MountPoint.empty() || entry.MountPoint[0] != '/') continue;
    if (IsPseudoFileSystem(entry.FileSystem, entry.MountPoint)) continue;
    // The first match decides, so a disc with iso9660 is optical without asking whether its device
    // is removable. Major 0 belongs to file systems without a block device, for which there is no
    // flag to read. An empty query leaves the type dtFixed.
    if (IsNetworkFileSystem(entry.FileSystem))
      entry.Type = dtNetwork;
    else if (IsOneOf(entry.FileSystem, {"iso9660", "udf"}))
      entry.Type = dtOptical;
    else if (entry.Major != 0 && removable && removable(entry.Major, entry.Minor))
      entry.Type = dtRemovable;
    // Mounted over: the newer mount hides the older one.
    for (auto it = mounts.begin(); it != mounts.end(); ++it)
      if (it->MountPoint == entry.MountPoint) {
        // One match is all there can be, since every earlier entry went through this same step.
        // Erasing invalidates the iterator, so the loop has to end here.
        mounts.erase(it);
        break;
      }
    mounts.push_back(std::move(entry));
  }
  return mounts;
}

namespace {

// Copies the stream to its end rather than asking for a size first, because files under /proc
// report a size of 0. Only a failed open returns false; an empty file gives an empty text.
bool ReadWholeFile(const std::string& fileName, std::string& text) {
  std::ifstream in(fileName);
  if (!in) return false;
  std::ostringstream out;
  out << in.rdbuf();
  text = out.str();
  return true;
}

}  // namespace

std::vector<TMountEntry> ReadMountTable(const std::string& fileName) {
  std::string text;
  if (!ReadWholeFile(fileName, text)) return {};
  return ParseMountInfo(text);
}

std::vector<std::string> ParseMountPoints(std::string_view text) {
  std::vector<std::string> points;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::vector<std::string_view> fields = SplitBlanks(text.substr(at, end - at));
    at = end + 1;
    // The mount point is the fifth field, so a line cut off after it still counts here, though
    // ParseMountInfo skips it. A point mounted twice is listed twice.
    if (fields.size() < 5) continue;
    std::string point = DecodeMountField(fields[4]);
    if (!point.empty() && point[0] == '/') points.push_back(std::move(point));
  }
  return points;
}

TMountLayout::TMountLayout(std::vector<TMountEntry> drives, const std::vector<std::string>& mountPoints)
    : FDrives(std::move(drives)), FMountPoints(mountPoints.begin(), mountPoints.end()) {
  // Adds the drives' own mount points, so IsMountPoint holds for each drive even when mountPoints
  // lacks it; the set absorbs duplicates.
  for (const TMountEntry& drive : FDrives) FMountPoints.insert(drive.MountPoint);
}

TMountLayout TMountLayout::FromMountInfo(std::string_view text, const TRemovableQuery& removable) {
  return TMountLayout(ParseMountInfo(text, removable), ParseMountPoints(text));
}

std::shared_ptr<const TMountLayout> TMountLayout::Read(const std::string& fileName) {
  std::string text;
  if (!ReadWholeFile(fileName, text)) return std::make_shared<const TMountLayout>();
  return std::make_shared<const TMountLayout>(FromMountInfo(text));
}

}  // namespace scandroft
