// File arguments made into paths: URLs, relative names, links.
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/cmdline/command_line.h"
#include "app/cmdline/shell_link.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

// Escapes are decoded one byte at a time, so %C3%A9 becomes the bytes C3 A9 and a lone %ff stays a
// byte that is not valid UTF-8. The scheme and the host name localhost match in any letter case.
TEST(CommandLinePaths, FileUrlsDecodeByteWiseAndStayOnThisComputer) {
  struct Case {
    std::string Url, Path;
  };
  const Case cases[] = {
      {"file:///home/u/my%20file.txt", "/home/u/my file.txt"},
      {"FILE://localhost/home/u/c++.txt", "/home/u/c++.txt"},  // "+" is kept
      {"file://LocalHost/a%2b%C3%A9", "/a+\xC3\xA9"},
      {"file:/tmp/x%zz%4", "/tmp/x%zz%4"},  // not escapes: kept as written
      {"file:///%ff", "/\xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileUrlToPath(c.Url), c.Path) << c.Url;
  // In turn: another host, a path without a leading slash, an escape that would put a NUL into the
  // path, and a URL with no path at all.
  for (const char* bad : {"file://server/share/a.txt", "file:relative", "file:///a%00b", "file://"})
    EXPECT_THROW(FileUrlToPath(bad), Exception) << bad;
}

TEST(CommandLinePaths, NamesBecomeAbsoluteAndLexicallyNormal) {
  // Relative names are joined to the working directory, so it is read at run time and the test
  // passes from any folder.
  const std::string current = GetCurrentDir();
  struct Case {
    std::string Name, Path;
  };
  // The work is done on the text alone: ".." takes away the part before it, and at the root, where
  // nothing is left to take away, it is dropped, so "/../a" gives "/a".
  const Case cases[] = {
      {"/a/./b//c/../d.txt", "/a/b/d.txt"},
      {"/../a", "/a"},
      {"x.mxa", current + "/x.mxa"},
      {"//server/share/a.txt", "//server/share/a.txt"},  // a network share stays
      {"file:///a/b%20c.mxa", "/a/b c.mxa"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeFileName(c.Name), c.Path) << c.Name;
}

TEST(CommandLinePaths, DesktopLinksAreFollowedAndSymbolicLinksStayAsTyped) {
  test::TTempDir dir;
  const std::string target = dir.Write("real file.txt", "x");
  // The \s in Comment must come back as a space, and the Comment[de] line after it must not
  // replace the plain one.
  dir.Write("link.desktop",
            "[Desktop Entry]\nType=Link\nName=x\nComment=the\\sreport\n"
            "Comment[de]=Bericht\nIcon=text-x\nURL=file://" + dir.Path() + "/real%20file.txt\n");
  ASSERT_EQ(symlink(target.c_str(), (dir / "sym.txt").c_str()), 0);
  EXPECT_EQ(NormalizeFileName(dir / "link.desktop"), target);
  // The typed name is kept here, while TShellLink::Resolve below follows the same link to its
  // target.
  EXPECT_EQ(NormalizeFileName(dir / "sym.txt"), dir / "sym.txt");

  TShellLink link;
  link.Resolve(dir / "link.desktop");
  EXPECT_EQ(link.Path, target);
  EXPECT_EQ(link.Description, "the report");
  EXPECT_EQ(link.IconPath, "text-x");
  link.Resolve(dir / "sym.txt");
  EXPECT_EQ(link.Path, target);

  // A web link, an application entry and an unreadable file keep their own name.
  dir.Write("web.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n");
  dir.Write("app.desktop", "[Desktop Entry]\nType=Application\nExec=true\n");
  for (const std::string& name : {dir / "web.desktop", dir / "app.desktop", dir / "none.desktop"})
    EXPECT_EQ(NormalizeFileName(name), name);
  // An entry that NormalizeFileName passes through unchanged makes Resolve throw, so direct
  // callers must expect the exception.
  EXPECT_THROW(link.Resolve(dir / "app.desktop"), Exception);
}

TEST(CommandLinePaths, HexTextAndTruthArguments) {
  // Spaces and dashes are skipped and the last 7 has no partner, so it adds no byte. The explicit
  // length 3 is needed because the expected text begins with a NUL.
  EXPECT_EQ(HexTextToBytes("00 ff-A1 7"), std::string("\x00\xff\xa1", 3));
  EXPECT_EQ(HexTextToBytes("xyz"), "");
  EXPECT_TRUE(IsTrueArgument("1"));
  for (const char* text : {"", "true", "01", "1 ", "yes"}) EXPECT_FALSE(IsTrueArgument(text));
}

}  // namespace
}  // namespace scandroft
