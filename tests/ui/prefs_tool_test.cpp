// The prefs tool: lookups and the saved keys, from the defaults or a store.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/file_io.h"
#include "tests/support/run_program.h"
#include "tests/ui/prefs_test_support.h"

namespace scandroft::test {
namespace {

// Runs the tool under the C locale with home in home; standard error joins
// the output.
TRun RunPrefsTool(const std::string& home, const std::string& args) {
  return RunProgram("LC_ALL=C HOME='" + home + "' XDG_CONFIG_HOME= XDG_DATA_HOME= " PREFS_TOOL_PATH
                    " " + args + " 2>&1");
}

class PrefsTool : public TPrefsTest {};

TEST_F(PrefsTool, LooksUpNames) {
  TRun run = RunPrefsTool(Home(), "lookup notes.XML /src/Makefile logo.png a.txt");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out,
            "notes.XML\tutf8\tDetectXML=1\tDetectBinary=0\tDetectUnicode=0\tWriteBOM=0\tScheme=none\n"
            "/src/Makefile\twin1252\tDetectXML=1\tDetectBinary=1\tDetectUnicode=1\tWriteBOM=1\tScheme=none\n"
            "logo.png\tbytes\tDetectXML=0\tDetectBinary=0\tDetectUnicode=0\tWriteBOM=0\tScheme=none\n"
            "a.txt\twin1252\tDetectXML=0\tDetectBinary=0\tDetectUnicode=1\tWriteBOM=1\tScheme=none\n");

  WriteFile(Home() + "/store.ini",
            "[Prefs]\nDataFormatCount=1\nDefaultDataFormat=6\n"
            "[DataFormat0]\nFileMask=Makefile\nDataFormat=1\nWriteBOM=0\n");
  run = RunPrefsTool(Home(), "--ini '" + Home() + "/store.ini' lookup /src/Makefile notes.xml");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out,
            "/src/Makefile\tutf8\tDetectXML=0\tDetectBinary=0\tDetectUnicode=0\tWriteBOM=0\tScheme=none\n"
            "notes.xml\tutf16le\tDetectXML=1\tDetectBinary=1\tDetectUnicode=1\tWriteBOM=1\tScheme=none\n");
}

// Backup copies take the scheme of the name they were made from; the
// store may bind a scheme to other extensions.
TEST_F(PrefsTool, NamesTheScheme) {
  auto schemes = [](const std::string& out) {
    std::string names;
    for (std::size_t at = out.find("Scheme="); at != std::string::npos; at = out.find("Scheme=", at + 1))
      names += out.substr(at + 7, out.find('\n', at) - at - 7) + " ";
    return names;
  };
  TRun run = RunPrefsTool(Home(), "--schemes '" SCANDROFT_SCHEME_DIR "' lookup page.html.bak "
                                  "a.cpp.~12~ a.~cpp readme.~ archive.BAK1 .bashrc.bak /x.y/.bak");
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_EQ(schemes(run.Out), "HTML C++ C++ none none Shell none ");
  WriteFile(Home() + "/store.ini", "[Extensions]\nShell.vxcscs=*.cpp\nC++.vxcscs=\n");
  run = RunPrefsTool(Home(), "--ini '" + Home() + "/store.ini' --schemes '" SCANDROFT_SCHEME_DIR
                             "' lookup a.cpp b.sh");
  EXPECT_EQ(schemes(run.Out), "Shell none ");
  EXPECT_EQ(RunPrefsTool(Home(), "--schemes '" + Home() + "/missing' lookup a").Status, 2);
}

TEST_F(PrefsTool, DumpsWhatASaveWrites) {
  TScandroftPrefs defaults;
  TRun run = RunPrefsTool(Home(), "dump");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, SavedText(defaults));

  WriteFile(Home() + "/store.ini", "[Prefs]\nTabSize=3\nEditorCount=1\n[Editor0]\nCaption=vi\n");
  run = RunPrefsTool(Home(), "--ini '" + Home() + "/store.ini' dump");
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find("\nTabSize=3\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("\n[Editor0]\nCaption=vi\nCommandLine=\n"), std::string::npos) << run.Out;
}

TEST_F(PrefsTool, Errors) {
  for (const char* args : {"", "lookup", "dump x", "--ini", "--ini a.ini", "list a.txt",
                           "--bogus lookup a.txt", "--schemes"})
    EXPECT_EQ(RunPrefsTool(Home(), args).Status, 2) << args;
  TRun run = RunPrefsTool(Home(), "--ini '" + Home() + "/missing.ini' dump");
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Out.find("missing.ini"), std::string::npos) << run.Out;
  // A store that cannot be read.
  run = RunPrefsTool(Home(), "--ini '" + Home() + "' dump");
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Out.find(Home()), std::string::npos) << run.Out;
}

}  // namespace
}  // namespace scandroft::test
