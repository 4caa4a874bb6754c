/*
 * Checks the shell helpers against temporary folders and environment variables instead of the
 * machine's own desktop. TToyDesktop lays out a small XDG desktop in which an extension leads
 * through the globs to a type, through mimeapps.list to a desktop entry, and from its Exec line to
 * a program. TFileActions follows that path and keeps the answer for an extension, found or not.
 * Icons go to TToyImages, which numbers them, beside a string cache that has to stay in step with
 * it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/file_io.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "ui/shell/file_actions.h"
#include "ui/shell/system_folders.h"

using namespace scandroft;
using scandroft::test::TScopedEnv;
using scandroft::test::TTempDir;

// A quoted command ends at its closing quote, or at the end of the text if there is none. Without
// quotes, the spaces in a C:\Program Files path, in either letter case, belong to the path: it is
// cut before a space followed by -, /, % or a quote. So app.exe readme.txt stays whole, as nothing
// marks readme.txt as an argument.
TEST(ShellTypes, ExtractExecutable) {
  struct Case {
    const char* commandLine;
    const char* exe;
  } cases[] = {
      {"\"C:\\Program Files\\My Editor\\ed.exe\" \"%1\"", "C:\\Program Files\\My Editor\\ed.exe"},
      {"\"/opt/my editor/bin/ed\" %f", "/opt/my editor/bin/ed"},
      {"\"unclosed path", "unclosed path"},
      {"%SystemRoot%\\system32\\notepad.exe %1", "%SystemRoot%\\system32\\notepad.exe"},
      {"notepad %1", "notepad"},
      {"gedit %U", "gedit"},
      {"C:\\Program Files\\Some App\\app.exe -e", "C:\\Program Files\\Some App\\app.exe"},
      {"C:\\Program Files\\Some App\\app.exe readme.txt", "C:\\Program Files\\Some App\\app.exe readme.txt"},
      {"C:\\PROGRAM FILES\\A B\\x.exe \"%1\"", "C:\\PROGRAM FILES\\A B\\x.exe"},
      {"C:\\Program Files\\A\\x.exe /dde", "C:\\Program Files\\A\\x.exe"},
      {"C:\\Program Files\\A\\x.exe %1", "C:\\Program Files\\A\\x.exe"},
      {"C:\\Program Files\\A\\x.exe  ", "C:\\Program Files\\A\\x.exe"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractExecutable(c.commandLine), c.exe) << c.commandLine;
  std::string command = "%SystemRoot%\\x";
  ExpandSystemRoot(command);
  EXPECT_EQ(command, "%SystemRoot%\\x");
}

TEST(ShellTypes, SystemFoldersFromTheHome) {
  TTempDir home;
  TScopedEnv homeVar("HOME", home.Path());
  TScopedEnv config("XDG_CONFIG_HOME", nullptr);
  TScopedEnv data("XDG_DATA_HOME", nullptr);
  {
    // The folders are worked out when the object is made, so each change to the home below is
    // checked with a new one.
    TSystemFolders folders;
    EXPECT_EQ(folders.MyDocuments, home.Path() + "/") << "nothing configured, no ~/Documents";
    EXPECT_EQ(folders.Desktop, home.Path() + "/");
    EXPECT_EQ(folders.StartMenu, home.Path() + "/.local/share/applications/");
    EXPECT_EQ(folders.Programs, folders.StartMenu);
    EXPECT_EQ(folders.StartUp, home.Path() + "/.config/autostart/");
    for (const std::string* empty : {&folders.Windows, &folders.SendTo, &folders.QuickLaunch,
                                     &folders.CommonDesktop, &folders.CommonStartMenu,
                                     &folders.CommonPrograms, &folders.CommonStartup})
      EXPECT_EQ(*empty, "");
  }
  ASSERT_TRUE(CreateDir(home / "Desktop"));
  EXPECT_EQ(TSystemFolders().Desktop, home.Path() + "/Desktop/");
  ASSERT_TRUE(CreateDir(home / ".config"));
  // The configured folder wins over the existing ~/Desktop, and is taken although ~/Schreibtisch
  // was not created. $HOME is filled in, and one slash ends each result whether or not the entry
  // had one.
  home.Write(".config/user-dirs.dirs",
             "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"/srv/papers/\"\n");
  TSystemFolders folders;
  EXPECT_EQ(folders.Desktop, home.Path() + "/Schreibtisch/");
  EXPECT_EQ(folders.MyDocuments, "/srv/papers/");
}

namespace {

class TToyImages final : public IShellImages {
 public:
  std::vector<std::string> Added;
  int AddIcon(const std::string& iconName, int iconIndex) override {
    if (iconName == "missing-icon") return -1;
    // Same form as the entries GetIconIndex writes to its cache, so the two lists can be compared
    // directly.
    Added.push_back(std::to_string(iconIndex) + "," + iconName);
    return static_cast<int>(Added.size()) - 1;
  }
};

// A desktop in a temporary folder: globs, a program on PATH, desktop
// entries and a mimeapps.list.
struct TToyDesktop {
  // Has to be the first member: the variables below are initialised from it, and they are
  // destroyed before it.
  TTempDir Dir;
  TScopedEnv DataHome{"XDG_DATA_HOME", Dir / "data"};
  // nodata and noconfig are not created; they stand in for the system-wide folders of the machine
  // running the test.
  TScopedEnv DataDirs{"XDG_DATA_DIRS", Dir / "nodata"};
  TScopedEnv ConfigHome{"XDG_CONFIG_HOME", Dir / "config"};
  TScopedEnv ConfigDirs{"XDG_CONFIG_DIRS", Dir / "noconfig"};
  TScopedEnv Desktop{"XDG_CURRENT_DESKTOP", nullptr};
  TScopedEnv Path{"PATH", Dir / "bin"};
  TToyDesktop() {
    ForceDirectories(Dir / "data/mime");
    ForceDirectories(Dir / "data/applications");
    ForceDirectories(Dir / "config");
    ForceDirectories(Dir / "bin");
    Dir.Write("data/mime/globs2", "50:text/plain:*.txt\n50:text/x-toy:*.toy\n50:image/png:*.png\n");
    Dir.Write("bin/toyedit", "#!/bin/sh\n");
    chmod((Dir / "bin/toyedit").c_str(), 0755);
    Dir.Write("data/applications/toyedit.desktop",
              "[Desktop Entry]\nType=Application\nName=Toy Editor\nIcon=toy-editor\n"
              "Exec=\"toyedit\" --new %U\n");
    Dir.Write("data/applications/gone.desktop",
              "[Desktop Entry]\nName=Gone\nIcon=missing-icon\nExec=/nowhere/gone %f\n");
    // There is no line for text/x-toy: .toy has a type but no program, one of the cases that must
    // give null.
    Dir.Write("config/mimeapps.list",
              "[Default Applications]\ntext/plain=toyedit.desktop\nimage/png=gone.desktop\n");
  }
};

}  // namespace

TEST(ShellTypes, AssociationFromTheDesktop) {
  TToyDesktop desktop;
  TToyImages images;
  std::vector<std::string> cache;
  TFileActions actions(&images, &cache);
  const TFileAction* text = actions.GetFileAction(".txt");
  ASSERT_NE(text, nullptr);
  // The arguments in Exec are dropped and the bare name is looked up on PATH, which is just the
  // bin folder here.
  EXPECT_EQ(text->OpenCommand, desktop.Dir / "bin/toyedit");
  EXPECT_TRUE(text->OpenExists);
  EXPECT_EQ(text->OpenName, "Toy Editor");
  EXPECT_EQ(text->EditCommand, "");
  EXPECT_FALSE(text->EditExists);
  EXPECT_EQ(text->OpenIcon, 0);
  EXPECT_EQ(text->EditIcon, -1);
  EXPECT_EQ(cache, (std::vector<std::string>{"0,toy-editor"}));

  const TFileAction* png = actions.GetFileAction(".png");
  ASSERT_NE(png, nullptr) << "an association whose program is missing still names it";
  EXPECT_EQ(png->OpenCommand, "/nowhere/gone");
  EXPECT_FALSE(png->OpenExists);
  EXPECT_EQ(png->OpenIcon, -1);

  EXPECT_EQ(actions.GetFileAction(".toy"), nullptr) << "a type without a program";
  EXPECT_EQ(actions.GetFileAction(".unknown"), nullptr);
  EXPECT_EQ(actions.GetFileAction(""), nullptr);
  EXPECT_EQ(actions.Lookups(), 5);
}

TEST(ShellTypes, NilIsCachedToo) {
  TToyDesktop desktop;
  TFileActions actions(nullptr, nullptr);
  EXPECT_EQ(actions.GetFileAction(".toy"), nullptr);
  const TFileAction* text = actions.GetFileAction(".txt");
  ASSERT_NE(text, nullptr);
  // The desktop changes: the cached answers stay, nothing is read again.
  desktop.Dir.Write("config/mimeapps.list", "[Default Applications]\ntext/x-toy=toyedit.desktop\n");
  EXPECT_EQ(actions.GetFileAction(".toy"), nullptr);
  // The same pointer, not just an equal answer: an action handed out earlier outlasts later
  // lookups in the same object.
  EXPECT_EQ(actions.GetFileAction(".txt"), text);
  EXPECT_EQ(actions.Lookups(), 2);
  TFileActions fresh(nullptr, nullptr);
  EXPECT_NE(fresh.GetFileAction(".toy"), nullptr);
  EXPECT_EQ(fresh.GetFileAction(".txt"), nullptr);
}

TEST(ShellTypes, IconCacheKeepsStepWithTheImages) {
  TToyImages images;
  std::vector<std::string> cache;
  EXPECT_EQ(TFileActions::GetIconIndex("folder", 0, &images, &cache), 0);
  EXPECT_EQ(TFileActions::GetIconIndex("folder", 1, &images, &cache), 1);
  EXPECT_EQ(TFileActions::GetIconIndex("missing-icon", 0, &images, &cache), -1);
  // 2, not 3: the missing icon took no place in either list, which keeps a cache position equal to
  // its image number.
  EXPECT_EQ(TFileActions::GetIconIndex("/usr/share/pixmaps/x.png", 0, &images, &cache), 2);
  EXPECT_EQ(TFileActions::GetIconIndex("folder", 0, &images, &cache), 0);
  EXPECT_EQ(images.Added.size(), 3u) << "a cached icon is not added again, a missing one never";
  EXPECT_EQ(cache, images.Added);
  // Without an image list the answer is -1 even for a cached icon, since there is no list for the
  // number to point into.
  EXPECT_EQ(TFileActions::GetIconIndex("folder", 0, nullptr, &cache), -1);
}
