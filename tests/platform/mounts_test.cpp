// The mount table: fields, escapes, pseudo file systems, drive types.
#include "platform/mounts.h"

#include <gtest/gtest.h>

#include <string>

namespace scandroft {
namespace {

// A table with escaped blanks, a nested mount, a bind mount, network
// shares, an optical disc, a removable stick, pseudo file systems and a
// mount point mounted over.
const char* const kTable =
    "22 1 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "23 1 0:22 / /sys rw shared:2 - sysfs sysfs rw\n"
    "1 0 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 1 8:2 / /home rw shared:3 - ext4 /dev/sda2 rw\n"
    "31 30 8:3 / /home/me/My\\040Disk rw shared:4 - ext4 /dev/sda3 rw\n"
    "32 1 8:2 /me/shared /srv/bind rw shared:3 - ext4 /dev/sda2 rw\n"
    "33 1 0:50 / /mnt/share rw - cifs //server/share rw\n"
    "34 1 0:51 / /mnt/nfs rw master:7 propagate_from:1 - nfs4 server:/export rw\n"
    "35 1 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
    "36 1 8:17 / /media/stick rw - vfat /dev/sdb1 rw\n"
    "37 1 0:40 / /tmp rw - tmpfs tmpfs rw\n"
    "38 1 0:41 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "39 1 0:42 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
    "40 1 8:4 / /mnt/over rw - ext4 /dev/sda4 rw\n"
    "41 1 8:5 / /mnt/over rw - xfs /dev/sda5 rw\n"
    "broken line\n"
    "42 1 x:y / /bad rw - ext4 /dev/bad rw\n";

// Of the 17 lines in the table 10 remain. Dropped are proc, sysfs, cgroup2 and the tmpfs below
// /run, the ext4 mount hidden by a later one on /mnt/over, the broken line and the one whose
// device numbers are not digits.
TEST(Mounts, ParsesEveryKindOfMount) {
  // Takes the place of asking the system: only device 8:17, the stick at /media/stick, counts as
  // removable, so the result does not depend on the machine.
  const auto removable = [](unsigned major, unsigned minor) { return major == 8 && minor == 17; };
  const std::vector<TMountEntry> mounts = ParseMountInfo(kTable, removable);
  struct Expected {
    const char* MountPoint;
    const char* Source;
    const char* FileSystem;
    const char* Root;
    TDriveType Type;
  };
  // In the order of the table. Both /tmp and /run/user/1000 are tmpfs, yet only /tmp stays, so the
  // mount point counts as well as the file system. For /mnt/over the later line wins, giving xfs
  // from /dev/sda5.
  const Expected expected[] = {
      {"/", "/dev/sda1", "ext4", "/", dtFixed},
      {"/home", "/dev/sda2", "ext4", "/", dtFixed},
      {"/home/me/My Disk", "/dev/sda3", "ext4", "/", dtFixed},
      {"/srv/bind", "/dev/sda2", "ext4", "/me/shared", dtFixed},
      {"/mnt/share", "//server/share", "cifs", "/", dtNetwork},
      {"/mnt/nfs", "server:/export", "nfs4", "/", dtNetwork},
      {"/media/cd", "/dev/sr0", "iso9660", "/", dtOptical},
      {"/media/stick", "/dev/sdb1", "vfat", "/", dtRemovable},
      {"/tmp", "tmpfs", "tmpfs", "/", dtFixed},
      {"/mnt/over", "/dev/sda5", "xfs", "/", dtFixed},
  };
  // Must stop the test on a mismatch, as the loop indexes both lists with the same counter.
  ASSERT_EQ(mounts.size(), std::size(expected));
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    SCOPED_TRACE(expected[i].MountPoint);
    EXPECT_EQ(mounts[i].MountPoint, expected[i].MountPoint);
    EXPECT_EQ(mounts[i].Source, expected[i].Source);
    EXPECT_EQ(mounts[i].FileSystem, expected[i].FileSystem);
    EXPECT_EQ(mounts[i].Root, expected[i].Root);
    EXPECT_EQ(mounts[i].Type, expected[i].Type);
  }
  // Entry 7 is /media/stick, whose device field 8:17 splits into these two numbers.
  EXPECT_EQ(mounts[7].Major, 8u);
  EXPECT_EQ(mounts[7].Minor, 17u);
}

TEST(Mounts, DecodesTheTablesEscapes) {
  // An escape is a backslash and three octal digits: 040 is 32, a blank, and 134 is 92, the
  // backslash itself. With two digits, or with a 9 among them, the text stays as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"a\\040b", "a b"},       {"tab\\011x", "tab\tx"}, {"nl\\012", "nl\n"},
      {"back\\134slash", "back\\slash"}, {"short\\04", "short\\04"}, {"not\\9999", "not\\9999"},
      {"", ""},
  };
  for (const auto& [field, decoded] : cases) EXPECT_EQ(DecodeMountField(field), decoded) << field;
}

TEST(Mounts, ThisProcessHasARoot) {
  // Reads the table of the running system, so the test checks just what should hold on any
  // machine: a root mount and no pseudo file systems.
  const std::vector<TMountEntry> mounts = ReadMountTable();
  bool root = false;
  for (const TMountEntry& m : mounts) {
    root |= m.MountPoint == "/";
    EXPECT_FALSE(IsPseudoFileSystem(m.FileSystem, m.MountPoint)) << m.MountPoint;
  }
  EXPECT_TRUE(root);
  // A table that cannot be opened gives an empty list, not an exception.
  EXPECT_TRUE(ReadMountTable("/nonexistent/mountinfo").empty());
}

}  // namespace
}  // namespace scandroft
