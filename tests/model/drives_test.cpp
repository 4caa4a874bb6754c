// Drives of a selection from the mount table: which mounts become drives,
// their types and order, and listings that leave other drives out.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "platform/files.h"
#include "platform/mounts.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using test::TTempDir;

// Builds one line in the format of /proc/self/mountinfo, with parent id 1 and root "/" fixed.
// Blanks in the mount point are written as \040, as the kernel does, because fields are separated
// by blanks: "My Disk" becomes "My\040Disk" and would otherwise be read as two fields.
std::string MountLine(int id, const std::string& device, const std::string& point,
                      const std::string& fileSystem, const std::string& source) {
  std::string escaped;
  for (char c : point) escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
  return std::to_string(id) + " 1 " + device + " / " + escaped + " rw shared:1 - " + fileSystem + ' ' +
         source + " rw\n";
}

// The predicate stands in for asking the system about a device, so the drive types don't depend on
// the machine running the test. Only device 8:17 is removable, the number both tests give to their
// stick.
std::shared_ptr<const TMountLayout> Layout(const std::string& text) {
  const auto removable = [](unsigned major, unsigned minor) { return major == 8 && minor == 17; };
  return std::make_shared<const TMountLayout>(TMountLayout::FromMountInfo(text, removable));
}

// Folders come first, marked by a slash, then files, each in the order the folder holds them. The
// last blank is dropped.
std::string Names(const TFSFolder& folder) {
  std::string out;
  for (int i = 0; i < folder.FolderCount(); ++i) out += folder.Folders(i)->Name() + "/ ";
  for (int i = 0; i < folder.FileCount(); ++i) out += folder.Files(i)->Name() + " ";
  if (!out.empty()) out.pop_back();
  return out;
}

// Nine mounts give six drives. The proc mount, the network share and the tmpfs below /run are left
// out, while the tmpfs on /tmp is kept. The root comes first although the table starts with
// another mount.
TEST(Drives, RealFileSystemsBecomeTypedDrivesInOrder) {
  const std::string table = MountLine(22, "0:21", "/proc", "proc", "proc") +
                            MountLine(1, "8:1", "/", "ext4", "/dev/sda1") +
                            MountLine(30, "8:2", "/home", "ext4", "/dev/sda2") +
                            MountLine(31, "8:3", "/home/me/My Disk", "ext4", "/dev/sda3") +
                            MountLine(33, "0:50", "/mnt/share", "cifs", "//server/share") +
                            MountLine(35, "11:0", "/media/cd", "iso9660", "/dev/sr0") +
                            MountLine(36, "8:17", "/media/Stick", "vfat", "/dev/sdb1") +
                            MountLine(37, "0:40", "/tmp", "tmpfs", "tmpfs") +
                            MountLine(38, "0:41", "/run/user/1000", "tmpfs", "tmpfs");
  const TScandroftFileSelection selection(Layout(table));
  const struct {
    const char* Name;
    TDriveType Type;
    const char* Label;
  } expected[] = {
      {"/", dtFixed, "/dev/sda1"},           {"/home", dtFixed, "/dev/sda2"},
      {"/home/me/My Disk", dtFixed, "/dev/sda3"}, {"/media/cd", dtOptical, "/dev/sr0"},
      {"/media/Stick", dtRemovable, "/dev/sdb1"}, {"/tmp", dtFixed, "tmpfs"},
  };
  // Stops the test on a wrong count, since the loop below uses the drive index to read expected.
  ASSERT_EQ(selection.DriveCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < selection.DriveCount(); ++i) {
    SCOPED_TRACE(expected[i].Name);
    EXPECT_EQ(selection.Drives(i)->Name(), expected[i].Name);
    EXPECT_EQ(selection.Drives(i)->DriveType(), expected[i].Type);
    EXPECT_EQ(selection.Drives(i)->Label(), expected[i].Label);
  }
  EXPECT_EQ(selection.Root()->Name(), "/");
  EXPECT_EQ(selection.Drives(1)->GetPath(true), "/home/");
}

// Covers an empty table and one that holds only another mount. The second also has a drive for
// /data, so the count is checked as at least one.
TEST(Drives, ATableWithoutARootStillGivesTheRootDrive) {
  for (const std::string& table : {std::string(), MountLine(5, "8:1", "/data", "xfs", "/dev/sdc1")}) {
    const TScandroftFileSelection selection(Layout(table));
    ASSERT_GE(selection.DriveCount(), 1);
    EXPECT_EQ(selection.Root()->Name(), "/");
    EXPECT_EQ(selection.Root()->DriveType(), dtFixed);
  }
}

// A drive's listing leaves out the mount points below it (other drives,
// shares, pseudo file systems), which are listed under their own roots.
TEST(Drives, AListingLeavesOtherMountPointsOut) {
  // The folders are real because Scan reads the disk, but nothing is mounted on them; only the
  // table below declares them to be mount points.
  TTempDir dir;
  for (const char* folder : {"top", "top/plain", "top/stick", "top/share", "top/proc", "top/my disk",
                             "top/stick/inner"})
    ASSERT_TRUE(ForceDirectories(dir / folder));
  dir.Write("top/file.txt", "x");
  dir.Write("top/stick/on-stick.txt", "x");
  const std::string top = dir / "top";
  const std::string table = MountLine(1, "8:1", "/", "ext4", "/dev/sda1") +
                            MountLine(2, "8:2", top, "ext4", "/dev/sda2") +
                            MountLine(3, "8:17", top + "/stick", "vfat", "/dev/sdb1") +
                            MountLine(4, "0:50", top + "/share", "cifs", "//srv/share") +
                            MountLine(5, "0:21", top + "/proc", "proc", "proc") +
                            MountLine(6, "8:3", top + "/my disk", "ext4", "/dev/sda3");
  TScandroftFileSelection selection(Layout(table));
  selection.SetKeepScans(true);
  // The share and the proc mount don't become drives, yet the listing below has to leave them out
  // as well.
  ASSERT_EQ(selection.DriveCount(), 4);
  TFSDrive* drive = selection.Drives(1);
  ASSERT_EQ(drive->Name(), top);
  drive->Scan(smDisplay);
  EXPECT_EQ(Names(*drive), "plain/ file.txt");
  // Drives are sorted by path, so "my disk" comes before "stick" although the table lists it last,
  // and the stick is at index 3.
  TFSDrive* stick = selection.Drives(3);
  ASSERT_EQ(stick->Name(), top + "/stick");
  EXPECT_EQ(stick->DriveType(), dtRemovable);
  stick->Scan(smDisplay);
  EXPECT_EQ(Names(*stick), "inner/ on-stick.txt");
  EXPECT_EQ(stick->Files(0)->GetPath(false), top + "/stick/on-stick.txt");
}

}  // namespace
}  // namespace scandroft
