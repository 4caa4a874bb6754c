/*
 * Checks where the program finds itself, the user's folders, removable drives and its settings.
 * The tests set HOME and the XDG variables and build small trees in temporary folders, among them
 * an imitation of sysfs, so the answers do not hang on the machine. Portable mode links several of
 * them: a marker file beside the program moves the settings folder there, and the last test is
 * skipped when the test program itself runs that way.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>

#include "platform/environment.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/settings_location.h"
#include "tests/support/file_io.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

using namespace scandroft;
using scandroft::test::TScopedEnv;
using scandroft::test::TTempDir;
using scandroft::test::WriteFile;

TEST(Environment, ProgramFile) {
  // This ties the test to the name of its own executable; building it under another name makes it
  // fail.
  EXPECT_EQ(ExtractFileName(ProgramFileName()), "platform_tests");
  EXPECT_TRUE(DirectoryExists(ProgramFolder()));
  EXPECT_EQ(ProgramFolder().back(), '/');
}

TEST(Environment, XdgFolders) {
  TScopedEnv home("HOME", "/home/someone/");
  {
    // An unset variable and a relative path lead to the same place, the default below HOME. The
    // closing slash of HOME must go, or the joined paths would hold two.
    TScopedEnv config("XDG_CONFIG_HOME", nullptr);
    TScopedEnv data("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(HomeFolder(), "/home/someone");
    EXPECT_EQ(UserConfigFolder(), "/home/someone/.config");
    EXPECT_EQ(UserDataFolder(), "/home/someone/.local/share");
  }
  TScopedEnv config("XDG_CONFIG_HOME", "/cfg/");
  TScopedEnv data("XDG_DATA_HOME", "/data");
  EXPECT_EQ(UserConfigFolder(), "/cfg");
  EXPECT_EQ(UserDataFolder(), "/data");
}

TEST(Environment, DocumentsFolder) {
  TTempDir dir;
  const std::string home = dir / "home";
  ASSERT_TRUE(ForceDirectories(home + "/.config"));
  TScopedEnv homeVar("HOME", home);
  TScopedEnv config("XDG_CONFIG_HOME", nullptr);
  const std::string dirs = home + "/.config/user-dirs.dirs";

  EXPECT_EQ(UserDocumentsFolder(), home) << "nothing configured, no ~/Documents";
  ASSERT_TRUE(CreateDir(home + "/Documents"));
  EXPECT_EQ(UserDocumentsFolder(), home + "/Documents");

  // ~/Documents exists from here on, so a line that is not accepted shows as that folder and not
  // as home. $HOME must end at a slash or at the end of the value, which is why $HOMEX is refused.
  // A value of $HOME alone gives home itself, even with ~/Documents there.
  const struct {
    const char* Line;
    std::string Expected;
  } cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Papers\"", home + "/Papers"},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs/\"", "/srv/docs"},
      {"  XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"  ", home + "/My \"Docs\""},
      {"XDG_DOCUMENTS_DIR=$HOME/Unquoted", home + "/Unquoted"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"", home},
      // Relative values and other variables do not count: ~/Documents.
      {"XDG_DOCUMENTS_DIR=\"Papers\"", home + "/Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOMEX/Papers\"", home + "/Documents"},
      {"# XDG_DOCUMENTS_DIR=\"/commented\"", home + "/Documents"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", home + "/Documents"},
      {"XDG_DOCUMENTS_DIR=\"/first\"\nXDG_DOCUMENTS_DIR=\"/second\"", "/second"},
  };
  for (const auto& c : cases) {
    // Each round writes the file anew, so no line of an earlier case can answer for a later one.
    WriteFile(dirs, std::string("# written by xdg-user-dirs-update\n") + c.Line + "\n");
    EXPECT_EQ(UserDocumentsFolder(), c.Expected) << c.Line;
  }

  // The file lives in the configured config folder.
  TScopedEnv otherConfig("XDG_CONFIG_HOME", dir / "cfg");
  // The file below home still says /second from the last case, so /elsewhere can come just from
  // the new folder.
  ASSERT_TRUE(CreateDir(dir / "cfg"));
  WriteFile(dir / "cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/elsewhere\"\n");
  EXPECT_EQ(UserDocumentsFolder(), "/elsewhere");
}

// A sysfs tree: a removable stick sdb with partition sdb1, a fixed disk sda.
TEST(Environment, RemovableDevices) {
  TTempDir sys;
  ASSERT_TRUE(ForceDirectories(sys / "devices/usb1/block/sdb/sdb1"));
  ASSERT_TRUE(ForceDirectories(sys / "devices/ata1/block/sda/sda1"));
  ASSERT_TRUE(ForceDirectories(sys / "dev/block"));
  WriteFile(sys / "devices/usb1/block/sdb/removable", "1\n");
  // A partition has no removable file of its own. For 8:17 the answer must come from the disk
  // folder above it, sdb, which says 1.
  WriteFile(sys / "devices/usb1/block/sdb/sdb1/partition", "1\n");
  WriteFile(sys / "devices/ata1/block/sda/removable", "0\n");
  WriteFile(sys / "devices/ata1/block/sda/sda1/partition", "1\n");
  // Spelling out the first pair fixes the element type for the braced ones after it. The link
  // targets are relative to dev/block, so two steps up lead back to the root of the tree.
  for (const auto& [number, target] : {std::pair{"8:16", "usb1/block/sdb"},
                                      {"8:17", "usb1/block/sdb/sdb1"},
                                      {"8:0", "ata1/block/sda"},
                                      {"8:1", "ata1/block/sda/sda1"}})
    ASSERT_EQ(symlink((std::string("../../devices/") + target).c_str(),
                      (sys / "dev/block/" + number).c_str()),
              0);
  EXPECT_TRUE(IsRemovableDevice(makedev(8, 16), sys.Path()));
  EXPECT_TRUE(IsRemovableDevice(makedev(8, 17), sys.Path()));
  EXPECT_FALSE(IsRemovableDevice(makedev(8, 0), sys.Path()));
  EXPECT_FALSE(IsRemovableDevice(makedev(8, 1), sys.Path()));
  // The tree has no link named 0:45, and a number that cannot be looked up counts as not
  // removable.
  EXPECT_FALSE(IsRemovableDevice(makedev(0, 45), sys.Path())) << "no block device";
}

TEST(Environment, PortableMarkerBesideTheProgram) {
  TTempDir program;
  // The temporary folder is taken to lie on a fixed disk or in memory.
  EXPECT_FALSE(IsPortableProgramFolder(program.Path()));
  // The marker is empty: its presence decides, not its content.
  WriteFile(program / "Scandroft.portable", "");
  EXPECT_TRUE(IsPortableProgramFolder(program.Path()));
  EXPECT_TRUE(IsPortableProgramFolder(program.Path() + "/"));
  EXPECT_FALSE(IsPortableProgramFolder(""));
  EXPECT_EQ(ProgramOnRemovableDrive(), IsPortableProgramFolder(ProgramFolder()));
}

TEST(Environment, SettingsFolder) {
  TTempDir dir;
  TScopedEnv home("HOME", dir / "home");
  const std::string program = dir / "bin";
  ASSERT_TRUE(CreateDir(program));
  // The marker wins over whatever XDG_CONFIG_HOME says. Without it, an empty or relative value
  // counts as unset, and a closing slash is not doubled.
  const struct {
    const char* ConfigHome;
    bool Marker;
    std::string Expected;
  } cases[] = {
      {nullptr, false, dir / "home/.config/Scandroft/"},
      {"/etc/xdg-user", false, "/etc/xdg-user/Scandroft/"},
      {"/etc/xdg-user/", false, "/etc/xdg-user/Scandroft/"},
      {"relative/cfg", false, dir / "home/.config/Scandroft/"},
      {"", false, dir / "home/.config/Scandroft/"},
      {nullptr, true, program + "/"},
      {"/etc/xdg-user", true, program + "/"},
      {"relative/cfg", true, program + "/"},
  };
  for (const auto& c : cases) {
    TScopedEnv config("XDG_CONFIG_HOME", c.ConfigHome);
    // The cases share one program folder, so the marker is made or removed in every round.
    // Deleting one that is not there just returns false.
    if (c.Marker)
      WriteFile(program + "/Scandroft.portable", "");
    else
      DeleteFile(program + "/Scandroft.portable");
    EXPECT_EQ(SettingsFolder(IsPortableProgramFolder(program), program), c.Expected)
        << (c.ConfigHome ? c.ConfigHome : "(unset)") << (c.Marker ? ", marker" : "");
  }
}

TEST(Environment, OpenSettings) {
  // In portable mode the settings lie beside the program, so the paths expected below would not
  // hold.
  if (ProgramOnRemovableDrive()) GTEST_SKIP() << "the test program runs in portable mode";
  TTempDir dir;
  TScopedEnv config("XDG_CONFIG_HOME", dir.Path());
  EXPECT_EQ(SettingsFileName(), dir / "Scandroft/Scandroft3.ini");
  EXPECT_EQ(SettingsFileName("Scandroft3-Docking.ini"), dir / "Scandroft/Scandroft3-Docking.ini");

  // No store yet: an empty one; the first save makes the folder.
  {
    auto store = OpenSettings();
    EXPECT_TRUE(store->ReadSections().empty());
    store->WriteInteger("Prefs", "TabSize", 4);
    store->UpdateFile();
  }
  // The default of 8 differs from the 4 that was saved, so a 4 proves that the value came from the
  // file.
  EXPECT_EQ(OpenSettings()->ReadInteger("Prefs", "TabSize", 8), 4);

  // A store that exists but cannot be read is an error that names it.
  const std::string bad = SettingsFileName("Scandroft3-Toolbars.ini");
  // A folder in the place of the file cannot be read as one even by root, which a file without
  // permissions would not ensure. Its parent exists because the save above made it.
  ASSERT_TRUE(CreateDir(bad));
  try {
    OpenSettings("Scandroft3-Toolbars.ini");
    ADD_FAILURE() << "no error";
  } catch (const ESettingsError& e) {
    EXPECT_NE(e.Message().find(bad), std::string::npos) << e.Message();
  }
}
