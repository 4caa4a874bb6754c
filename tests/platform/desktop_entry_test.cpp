/*
 * Checks desktop entry parsing, Exec line splitting, MIME type and default application lookup, and
 * the turning of strftime patterns into date formats, against literal results. The MIME test
 * points the XDG variables at a temporary tree and adds files step by step, so a later expectation
 * rests on the files written before it and the steps cannot be reordered freely.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/locale_formats.h"
#include "platform/desktop_apps.h"
#include "platform/desktop_entry.h"
#include "platform/files.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

using namespace scandroft;
using scandroft::test::TScopedEnv;
using scandroft::test::TTempDir;

TEST(DesktopEntry, GroupsKeysAndEscapes) {
  TDesktopEntry entry;
  // C++ halves the doubled backslashes, so the parser sees \s and must make it a space. The group
  // header ends in CRLF to show that the carriage return does not become part of the line.
  entry.LoadFromText(
      "Ignored=before any group\n"
      "# a comment\n"
      "[Desktop Entry]\r\n"
      "Type = Application\n"
      "Name=Text\\sEditor\n"
      "Name[de]=Texteditor\n"
      "Comment=two\\nlines\\tand\\\\back\\rslash\n"
      "Exec=ed %f\n"
      "Exec=edit %U\n"
      "MimeType=text/plain;text/x-c\\;odd;;\n"
      "[Desktop Action New]\n"
      "Exec=ed --new\n");
  const std::string g = "Desktop Entry";
  EXPECT_EQ(entry.Value(g, "Type"), "Application");
  EXPECT_EQ(entry.Value(g, "Name"), "Text Editor");
  EXPECT_EQ(entry.Value(g, "Name[de]"), "Texteditor");
  EXPECT_EQ(entry.Value(g, "Comment"), "two\nlines\tand\\back\rslash");
  EXPECT_EQ(entry.Value(g, "Exec"), "edit %U") << "the last of a key given twice";
  // An escaped semicolon stays inside its item, and the empty piece between the two closing
  // semicolons is dropped.
  EXPECT_EQ(entry.List(g, "MimeType"), (std::vector<std::string>{"text/plain", "text/x-c;odd"}));
  EXPECT_EQ(entry.Value("Desktop Action New", "Exec"), "ed --new");
  EXPECT_FALSE(entry.HasKey(g, "Ignored"));
  EXPECT_FALSE(entry.HasGroup("Nothing"));
  EXPECT_EQ(entry.Value("Nothing", "Exec"), "");
  EXPECT_FALSE(entry.LoadFromFile("/nonexistent/file.desktop"));
}

TEST(DesktopApps, ExecLines) {
  // A field code goes without leaving an empty argument, while a quoted empty one is kept. In
  // --title=%c just the code goes. %% becomes a plain percent sign that is not read again, so %%f
  // ends as %f.
  struct Case {
    const char* exec;
    std::vector<std::string> args;
  } cases[] = {
      {"gedit %U", {"gedit"}},
      {"gimp-2.10 %f", {"gimp-2.10"}},
      {"\"/opt/my editor/bin/ed\" --new-window %F", {"/opt/my editor/bin/ed", "--new-window"}},
      {"\"/opt/a \\\"q\\\" \\$x \\\\ \\`b\\`/ed\" %u", {"/opt/a \"q\" $x \\ `b`/ed"}},
      {"prog --title=%c --icon %i %k", {"prog", "--title=", "--icon"}},
      {"prog 100%% %%f", {"prog", "100%", "%f"}},
      {"\"/opt/100%% sure/ed\" %f", {"/opt/100% sure/ed"}},
      {"  spaced\t out  ", {"spaced", "out"}},
      {"prog \"\" %f", {"prog", ""}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitExecLine(c.exec), c.args) << c.exec;
}

namespace {
// ASSERT_TRUE returns from this helper alone, so a failed write is reported while the calling test
// goes on.
void Write(const std::string& path, const std::string& text) {
  ASSERT_TRUE(ForceDirectories(ExtractFileDir(path)));
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(text.c_str(), f);
  fclose(f);
}
}  // namespace

TEST(DesktopApps, MimeTypesAndDefaults) {
  TTempDir dir;
  const std::string user = dir / "user", system = dir / "system", config = dir / "config";
  TScopedEnv dataHome("XDG_DATA_HOME", user);
  TScopedEnv dataDirs("XDG_DATA_DIRS", system);
  TScopedEnv configHome("XDG_CONFIG_HOME", config);
  TScopedEnv configDirs("XDG_CONFIG_DIRS", dir / "noconfig");
  TScopedEnv desktop("XDG_CURRENT_DESKTOP", "Toy:Other");
  // The leading number is a weight: README.txt matches *.txt at 50 and README* at 60, and 60 wins.
  // The cs flag makes *.C match case, so x.C and x.c differ while A.TXT still finds *.txt.
  Write(system + "/mime/globs2",
        "# comment\n"
        "50:text/plain:*.txt\n"
        "50:text/x-csrc:*.c\n"
        "50:text/x-c++src:*.C:cs\n"
        "60:text/x-readme:README*\n"
        "50:application/x-archive:*.tar\n"
        "55:application/x-compressed-tar:*.tar.gz\n");
  Write(user + "/mime/globs", "text/x-log:*.log\n");
  EXPECT_EQ(DesktopDataFolders(), (std::vector<std::string>{user, system}));
  struct Case {
    const char* name;
    const char* type;
  } types[] = {
      {"a.txt", "text/plain"},  {"A.TXT", "text/plain"},           {"x.c", "text/x-csrc"},
      {"x.C", "text/x-c++src"}, {"README.txt", "text/x-readme"},    {"b.tar.gz", "application/x-compressed-tar"},
      {"b.tar", "application/x-archive"}, {"run.log", "text/x-log"}, {"noext", ""},
  };
  for (const Case& c : types) EXPECT_EQ(MimeTypeForFileName(c.name), c.type) << c.name;

  Write(system + "/applications/viewer.desktop", "[Desktop Entry]\nExec=viewer %f\n");
  Write(system + "/applications/kde/writer.desktop", "[Desktop Entry]\nExec=writer\n");
  Write(user + "/applications/edit.desktop", "[Desktop Entry]\nExec=edit %U\n");
  // A subfolder joins the name with a dash, so kde/writer.desktop answers to kde-writer.desktop.
  EXPECT_EQ(FindDesktopFile("kde-writer.desktop"), system + "/applications/kde/writer.desktop");
  EXPECT_EQ(FindDesktopFile("edit.desktop"), user + "/applications/edit.desktop");
  EXPECT_EQ(FindDesktopFile("../edit.desktop"), "");
  EXPECT_EQ(FindDesktopFile("gone.desktop"), "");

  EXPECT_EQ(DefaultApplicationFor("text/plain"), "");
  Write(system + "/applications/mimeinfo.cache",
        "[MIME Cache]\ntext/plain=gone.desktop;viewer.desktop;\ntext/x-log=viewer.desktop;\n");
  // gone.desktop stands first in the cache but has no file, so the next id is taken.
  EXPECT_EQ(DefaultApplicationFor("text/plain"), "viewer.desktop") << "the installed one of the cache";
  Write(config + "/mimeapps.list",
        "[Added Associations]\ntext/plain=kde-writer.desktop;\n"
        "[Removed Associations]\ntext/x-log=viewer.desktop;\n");
  EXPECT_EQ(DefaultApplicationFor("text/plain"), "kde-writer.desktop") << "added before the cache";
  EXPECT_EQ(DefaultApplicationFor("text/x-log"), "") << "removed from the cache";
  // This list lies in the data folder and the addition in the config folder: the section counts
  // for more than the folder.
  Write(user + "/applications/mimeapps.list",
        "[Default Applications]\ntext/plain=gone.desktop;edit.desktop\n");
  EXPECT_EQ(DefaultApplicationFor("text/plain"), "edit.desktop") << "a default beats any addition";
  // The file name prefix is Toy, the first entry of XDG_CURRENT_DESKTOP, in lower case.
  Write(config + "/toy-mimeapps.list", "[Default Applications]\ntext/plain=viewer.desktop\n");
  EXPECT_EQ(DefaultApplicationFor("text/plain"), "viewer.desktop") << "the desktop's own list first";
  EXPECT_EQ(DefaultApplicationFor(""), "");
}

TEST(LocaleFormats, StrftimeForms) {
  // Minutes are nn because mm is the month. Dropping seconds takes the colon before them along. A
  // literal letter is quoted, or h would count as the hour. The 12-hour pattern and the lone
  // percent sign give an empty string.
  struct Case {
    const char* strftime;
    bool dropSeconds;
    const char* format;
  } cases[] = {
      {"%m/%d/%y", false, "mm/dd/yy"},
      {"%d.%m.%Y", false, "dd.mm.yyyy"},
      {"%F", false, "yyyy-mm-dd"},
      {"%Y\xe5\xb9\xb4%m", false, "yyyy\xe5\xb9\xb4mm"},
      {"%H:%M:%S", true, "hh:nn"},
      {"%T", true, "hh:nn"},
      {"%Hh%M", false, "hh\"h\"nn"},
      {"%I:%M:%S %p", true, ""},
      {"%", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StrftimeToFormat(c.strftime, c.dropSeconds), c.format) << c.strftime;
  const TDateTime moment = EncodeDateTime(2024, 3, 9, 14, 5, 30, 0);
  EXPECT_EQ(FormatDateTime(StrftimeToFormat("%Hh%M", false), moment), "14h05");
  EXPECT_FALSE(LocaleShortDateFormat().empty());
  EXPECT_EQ(LocaleShortTimeFormat().find("ss"), std::string::npos);
}
