// The installed scheme list over temporary folders: which files count,
// their order, lazy parsers, and holders letting go on Refresh.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor_controls/schemes/cscs_list.h"
#include "editor_controls/schemes/cscs_parser.h"
#include "platform/environment.h"
#include "platform/exceptions.h"
#include "tests/editor_controls/support/scheme_text.h"
#include "tests/editor_controls/support/syntax_rig.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

// Writes the four leading lines alone: marker, version, name and extensions. That is enough to be
// listed; GetParser needs a body too, which Loadable supplies.
std::string Header(const std::string& name, const std::string& version = "4",
                   const std::string& extensions = "*.x") {
  return "VXCSCS\n" + version + "\n" + name + "\n" + extensions + "\n";
}

// A scheme that loads: one item, styled 1.
std::string Loadable(const std::string& name) {
  TSchemeText scheme;
  scheme.Name = name;
  scheme.Items = {TSchemeItem("[a-z]+", 1)};
  return scheme.Text();
}

// Pairs each name with its file in list order, so one comparison checks the sorting and shows
// which file won a tie.
std::vector<std::string> Names(const TCSCSList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i)
    names.push_back(list.GetSyntaxName(i) + "=" + list.GetFileName(i));
  return names;
}

TEST(CSCSListTest, AnEmptyOrMissingFolderListsNothing) {
  TTempDir dir;
  // The header is valid, so the extension alone keeps this file out.
  dir.Write("notes.txt", Header("Notes"));
  EXPECT_EQ(TCSCSList(dir.Path()).GetCount(), 0);
  EXPECT_EQ(TCSCSList(dir / "missing").GetCount(), 0);
}

TEST(CSCSListTest, OnlySchemeFilesWithTheirMarkerAndVersionCount) {
  TTempDir dir;
  struct Case {
    const char* File;
    std::string Bytes;
    bool Listed;
  };
  // The version line must be exactly one digit from 1 to 4: "02" and " 2" are refused. The marker
  // must match byte for byte, while CRLF line ends and an upper-case extension are accepted.
  const Case kCases[] = {
      {"v1.vxcscs", Header("V1", "1"), true},
      {"v4.vxcscs", Header("V4", "4"), true},
      {"upper.VXCSCS", Header("Upper"), true},
      {"crlf.vxcscs", "VXCSCS\r\n3\r\nCrlf\r\n*.c\r\n", true},
      {"v5.vxcscs", Header("V5", "5"), false},
      {"v02.vxcscs", Header("V02", "02"), false},
      {"blank.vxcscs", Header("Blank", " 2"), false},
      {"v0.vxcscs", Header("V0", "0"), false},
      {"marker.vxcscs", "VXCSCS \n4\nMarker\n\n", false},
      {"lower.vxcscs", "vxcscs\n4\nLower\n\n", false},
      {"empty.vxcscs", "", false},
      {".hidden.vxcscs", Header("Hidden"), false},
      {"a.vxcscs.bak", Header("Backup"), false},
      {"vxcscs", Header("Bare"), false},
  };
  for (const Case& c : kCases) dir.Write(c.File, c.Bytes);
  ASSERT_EQ(mkdir((dir / "folder.vxcscs").c_str(), 0700), 0);
  // Opening a pipe for reading blocks until a writer comes, so a list that opened entries before
  // checking their type would hang here.
  ASSERT_EQ(mkfifo((dir / "pipe.vxcscs").c_str(), 0600), 0);
  ASSERT_EQ(symlink("nowhere", (dir / "dangling.vxcscs").c_str()), 0);
  ASSERT_EQ(symlink((dir / "v4.vxcscs").c_str(), (dir / "link.vxcscs").c_str()), 0);

  TCSCSList list(dir.Path());
  for (const Case& c : kCases) EXPECT_EQ(list.IndexOfFileName(c.File) >= 0, c.Listed) << c.File;
  EXPECT_EQ(list.IndexOfFileName("folder.vxcscs"), -1);
  EXPECT_EQ(list.IndexOfFileName("pipe.vxcscs"), -1);
  EXPECT_EQ(list.IndexOfFileName("dangling.vxcscs"), -1);
  EXPECT_GE(list.IndexOfFileName("link.vxcscs"), 0);
  // Four accepted cases and the link to v4.vxcscs, which counts as a file of its own.
  EXPECT_EQ(list.GetCount(), 5);
}

TEST(CSCSListTest, SortedByNameIgnoringCaseThenBytesThenFile) {
  TTempDir dir;
  dir.Write("z.vxcscs", Header("beta"));
  dir.Write("b.vxcscs", Header("Beta"));
  dir.Write("a.vxcscs", Header("beta"));
  dir.Write("c.vxcscs", Header("ALPHA"));
  dir.Write("d.vxcscs", Header("gamma"));
  dir.Write("e.vxcscs", Header("B"));
  TCSCSList list(dir.Path());
  // "Beta" and "beta" tie when case is ignored, so bytes decide and 'B' (0x42) precedes 'b'
  // (0x62). The two "beta" entries tie again, and a.vxcscs goes before z.vxcscs although it was
  // written later.
  EXPECT_EQ(Names(list), (std::vector<std::string>{"ALPHA=c.vxcscs", "B=e.vxcscs",
                                                   "Beta=b.vxcscs", "beta=a.vxcscs",
                                                   "beta=z.vxcscs", "gamma=d.vxcscs"}));
  EXPECT_EQ(list.Folder, dir.Path() + "/");
  // There is a slot for each entry before any parser has been asked for.
  EXPECT_EQ(list.Parsers.size(), 6u);
}

TEST(CSCSListTest, ExtensionListsEndWithASemicolon) {
  TTempDir dir;
  dir.Write("a.vxcscs", Header("A", "4", "*.txt"));
  dir.Write("b.vxcscs", Header("B", "4", ""));
  dir.Write("c.vxcscs", Header("C", "4", "*.c;*.h;"));
  dir.Write("d.vxcscs", "VXCSCS\n2\nD");  // lines missing at the end read as empty
  TCSCSList list(dir.Path());
  ASSERT_EQ(list.GetCount(), 4);
  // A missing final semicolon is added, one already there is not doubled, and an empty list stays
  // empty.
  EXPECT_EQ(list.GetExtensions(0), "*.txt;");
  EXPECT_EQ(list.GetExtensions(1), "");
  EXPECT_EQ(list.GetExtensions(2), "*.c;*.h;");
  EXPECT_EQ(list.GetSyntaxName(3), "D");
  EXPECT_EQ(list.GetExtensions(3), "");
}

TEST(CSCSListTest, IndexOfFileNameExactFirstThenIgnoringCase) {
  TTempDir dir;
  // Needs a file system that tells case apart; otherwise both writes would land in one file.
  dir.Write("Mark.vxcscs", Header("A"));
  dir.Write("mark.vxcscs", Header("B"));
  dir.Write("Other.vxcscs", Header("C"));
  TCSCSList list(dir.Path());
  EXPECT_EQ(list.IndexOfFileName("Mark.vxcscs"), 0);
  // Entry 0 also matches when case is ignored, so this holds only if exact matches are tried over
  // the whole list first. "MARK.VXCSCS" has no exact match and gets the first loose one.
  EXPECT_EQ(list.IndexOfFileName("mark.vxcscs"), 1);
  EXPECT_EQ(list.IndexOfFileName("MARK.VXCSCS"), 0);
  EXPECT_EQ(list.IndexOfFileName("other.VXCSCS"), 2);
  EXPECT_EQ(list.IndexOfFileName("Other"), -1);
  EXPECT_EQ(list.IndexOfFileName(""), -1);
}

TEST(CSCSListTest, IndexesOutOfRangeRaiseTheListError) {
  TTempDir dir;
  dir.Write("a.vxcscs", Header("A"));
  TCSCSList list(dir.Path());
  EXPECT_THROW(list.GetFileName(1), EListError);
  EXPECT_THROW(list.GetSyntaxName(-1), EListError);
  EXPECT_THROW(list.GetExtensions(1), EListError);
  EXPECT_THROW(list.GetParser(1), EListError);
}

TEST(CSCSListTest, ParsersLoadOnceAndBrokenBodiesRaiseEachTime) {
  TTempDir dir;
  dir.Write("good.vxcscs", Loadable("Good"));
  // The header gets the file listed, but the body ends early: "T" is taken as the e-mail line, and
  // the first Boolean is due past the end of the file.
  dir.Write("bad.vxcscs", Header("Bad") + "Author\nT\n");
  TCSCSList list(dir.Path());
  ASSERT_EQ(Names(list), (std::vector<std::string>{"Bad=bad.vxcscs", "Good=good.vxcscs"}));
  TCSCSParser& good = list.GetParser(1);
  EXPECT_EQ(good.SyntaxName, "Good");
  EXPECT_EQ(&list.GetParser(1), &good);
  // The second attempt shows that a failure is not remembered: the slot stays null and the load is
  // tried again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      list.GetParser(0);
      ADD_FAILURE() << "a broken scheme loaded";
    } catch (const ECSCSError& e) {
      EXPECT_EQ(std::string(e.what()), dir.Path() + "/bad.vxcscs is not a valid VXCSCS file");
    }
    EXPECT_EQ(list.Parsers[0], nullptr);
  }
  // A file removed after listing gives the file system's error.
  std::remove((dir / "good.vxcscs").c_str());
  // Without the reset, GetParser would return the parser it already holds and not touch the
  // missing file.
  list.Parsers[1].reset();
  EXPECT_THROW(list.GetParser(1), EFOpenError);
}

TEST(CSCSListTest, RefreshListsAfreshAndFreesTheParsers) {
  TTempDir dir;
  dir.Write("a.vxcscs", Loadable("A"));
  TCSCSList list(dir.Path());
  TSyntaxParserLink holder;
  holder.Set(&list.GetParser(0));
  dir.Write("b.vxcscs", Loadable("B"));
  // Frees the parser the holder points to, so the link must clear itself. Entry A starts again
  // with an empty slot although its file is unchanged.
  list.Refresh();
  EXPECT_FALSE(holder);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"A=a.vxcscs", "B=b.vxcscs"}));
  EXPECT_EQ(list.Parsers[0], nullptr);
}

TEST(CSCSListTest, TheDefaultFolderIsTheProgramsFolder) {
  TCSCSList list;
  EXPECT_EQ(list.Folder, ProgramFolder());
}

// A model colouring a large text on the parser thread when the list frees
// its parser: the thread stops, the model lets go and works on uncoloured.
TEST(CSCSListTest, RefreshWhileAModelColoursWithTheParser) {
  TTempDir dir;
  WriteFile(dir / "C++.vxcscs", ReadFile(std::string(SCANDROFT_SCHEME_DIR) + "/C++.vxcscs"));
  TCSCSList list(dir.Path());
  ASSERT_EQ(list.GetCount(), 1);
  TCSCSParser& parser = list.GetParser(0);
  std::string text;
  while (text.size() < 400000) text += parser.Example;
  TSyntaxRig rig;
  rig.Load(text);
  rig.Model->SetSyntaxParser(&parser);
  // Showing the last lines of a text this long needs colouring far past the start, which leaves
  // work for the thread.
  rig.Model->SetTopLine(rig.Model->LastLine() - 5);
  // Without a running thread, the Refresh below would not exercise the case this test is for.
  ASSERT_NE(parser.Thread(), nullptr);
  // The reference parser dangles from here on; colouring again takes a new GetParser call.
  list.Refresh();
  EXPECT_EQ(rig.Model->SyntaxParser(), nullptr);
  EXPECT_EQ(rig.Model->SyntaxData(), nullptr);
  rig.Type(3, "/*");
  rig.PaintPage();
  EXPECT_NE(rig.TakePaint(), "");
  rig.Model->SetSyntaxParser(&list.GetParser(0));
  rig.PaintPage();
  EXPECT_NE(rig.Model->SyntaxData(), nullptr);
}

}  // namespace
}  // namespace scandroft::test
