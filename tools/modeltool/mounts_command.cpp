// modeltool mounts [--mountinfo FILE]: the drives a selection gets from the
// mount table (FILE, or this process's), one a line:
// "type<TAB>mount point<TAB>file system<TAB>source", then the mounted
// network shares the same way.
#include <memory>
#include <string>

#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/mounts.h"
#include "tools/modeltool/commands.h"

namespace scandroft::modeltool {

namespace {

const char* TypeName(TDriveType type) {
  switch (type) {
    case dtFixed: return "fixed";
    case dtRemovable: return "removable";
    case dtNetwork: return "network";
    case dtOptical: return "optical";
  }
  // Reached only for a value outside the four named ones.
  return "?";
}

}  // namespace

int MountsCommand(const std::vector<std::string>& args) {
  std::string table = "/proc/self/mountinfo";
  // Accepts exactly no arguments or the option with its file; "--mountinfo" alone ends in the
  // usage text.
  if (args.size() == 2 && args[0] == "--mountinfo")
    table = args[1];
  else if (!args.empty())
    return Usage();
  // Checked first so that a wrong path gives a clear message and, through main's handler, status
  // 2.
  if (!FileExists(table)) throw Exception("There is no mount table \"" + table + "\"");
  const std::shared_ptr<const TMountLayout> layout = TMountLayout::Read(table);
  // The selection is built from the same layout that is searched below, so its drive names can be
  // matched with the layout's mount points.
  const TScandroftFileSelection selection(layout);
  auto line = [](TDriveType type, const std::string& point, const std::string& fileSystem,
                 const std::string& source) {
    return std::string(TypeName(type)) + '\t' + point + '\t' + fileSystem + '\t' + source + '\n';
  };
  std::string out;
  for (int i = 0; i < selection.DriveCount(); ++i) {
    const TFSDrive& drive = *selection.Drives(i);
    // The file system is looked up by mount point. With several entries for one point the last one
    // wins; with none the column stays empty.
    std::string fileSystem;
    for (const TMountEntry& mount : layout->Drives())
      if (mount.MountPoint == drive.Name()) fileSystem = mount.FileSystem;
    out += line(drive.DriveType(), drive.Name(), fileSystem, drive.Label());
  }
  // Network mounts are taken straight from the layout, with the mount's source where drives show
  // their label.
  for (const TMountEntry& mount : layout->Drives())
    if (mount.Type == dtNetwork) out += line(mount.Type, mount.MountPoint, mount.FileSystem, mount.Source);
  Print(out);
  return 0;
}

}  // namespace scandroft::modeltool
