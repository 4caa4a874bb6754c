// The external-editors menu without a window: its items, the default
// editor, command lines filled and started, and copies of archive members.
#include "app/panes/external_editors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/panes/archived_copies.h"
#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/model.h"
#include "pattern/syntax/path_extracter.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "tests/support/file_io.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "ui/prefs/editor_prefs.h"
#include "ui/shell/file_actions.h"

namespace scandroft {
namespace {

// Builds the preferences for one editor. The default command line serves the tests that look only
// at extensions and the default flag.
TScandroftEditorPrefs Editor(const std::string& caption, const std::string& extensions,
                             bool isDefault, const std::string& commandLine = "ed %FILE%") {
  TScandroftEditorPrefs editor;
  editor.Caption = caption;
  editor.Extensions = extensions;
  editor.Default = isDefault;
  editor.CommandLine = commandLine;
  return editor;
}

// The result points into the caller's list, so that list must outlive it and must not grow or
// shrink meanwhile.
std::vector<const TScandroftEditorPrefs*> Pointers(const std::vector<TScandroftEditorPrefs>& list) {
  std::vector<const TScandroftEditorPrefs*> result;
  for (const auto& editor : list) result.push_back(&editor);
  return result;
}

// Tag, then "|" for a group start, per item.
std::string Shape(const std::vector<TExternalEditorItem>& items) {
  std::string text;
  for (const auto& item : items)
    text += (text.empty() ? "" : " ") + std::string(item.BeginGroup ? "|" : "") +
            std::to_string(item.Tag);
  return text;
}

// A tag of 0 or more is the editor's index in the list passed in; negative tags are the built-in
// commands. An editor is offered when its extension list is empty or names the file's extension in
// either case.
TEST(ExternalEditors, FileItemsFollowTheEditorsExtensionsAndTheDesktopsProgram) {
  const std::vector<TScandroftEditorPrefs> editors = {
      Editor("Text", "*.txt;*.log;", false, "/usr/bin/textedit \"%FILE%\""),
      Editor("Any", "", false),
      Editor("Code", "*.CPP;", false),
  };
  // Offered as tag -4, between the user's editors and the built-in commands. An association with
  // only the edit action gives tag -5 in the same place.
  TFileAction open;
  open.OpenExists = true;
  open.OpenCommand = "/usr/bin/viewer";
  open.OpenName = "Viewer";
  open.OpenIcon = 7;
  TFileAction editOnly;
  editOnly.EditExists = true;
  editOnly.EditCommand = "/usr/bin/scribble";
  TFileAction missing;  // its program is not installed
  // A command alone is not enough: OpenExists stays unset here, and the expected shape has no item
  // for the association.
  missing.OpenCommand = "gone";
  struct Case {
    const char* File;
    bool Results;
    const TFileAction* Association;
    const char* Shape;
  };
  // For an archive member the name after "::" decides, so docs/notes.txt matches the text editor
  // although the archive itself ends in .zip. The Results flag adds tag -3, which acts on all
  // files.
  const Case cases[] = {
      {"/d/Notes.TXT", false, nullptr, "0 1 |-2 |-6 |-1"},
      {"/d/a.tx", false, nullptr, "1 |-2 |-6 |-1"},  // "*.tx;" is not in "*.txt;*.log;"
      {"/d/main.cpp", false, nullptr, "1 2 |-2 |-6 |-1"},
      {"/d/README", false, nullptr, "1 |-2 |-6 |-1"},
      {"/d/.txt", false, nullptr, "1 |-2 |-6 |-1"},  // a dot-file is all name
      {"/d/a.log", true, nullptr, "0 1 |-2 -3 |-6 |-1"},
      {"/d/a.log", false, &open, "0 1 |-4 |-2 |-6 |-1"},
      {"/d/a.log", false, &editOnly, "0 1 |-5 |-2 |-6 |-1"},
      {"/d/a.log", false, &missing, "0 1 |-2 |-6 |-1"},
      {"/d/pack.zip::docs/notes.txt", false, nullptr, "0 1 |-2 |-6 |-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    EXPECT_EQ(Shape(BuildFileItems(Pointers(editors), c.File, c.Results, c.Association)), c.Shape);
  }
  // The order here is 0, 1, -4, -2, -3, -6, -1, so items[2] is the desktop's program and items[6]
  // the built-in editor. The size is asserted first because the lines below index up to 6.
  const auto items = BuildFileItems(Pointers(editors), "/home/u/My Notes.TXT", true, &open);
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0].Caption, "Edit My Notes.TXT with Text");
  // The program is the first argument of the command line with its quotes removed.
  EXPECT_EQ(items[0].Program, "/usr/bin/textedit");
  EXPECT_EQ(items[2].Caption, "Open My Notes.TXT with Viewer");
  EXPECT_EQ(items[2].ImageIndex, 7);
  EXPECT_EQ(items[3].Caption, "Edit My Notes.TXT with Quillon Pro");
  EXPECT_EQ(items[4].Caption, "Edit all files with Quillon Pro");
  EXPECT_EQ(items[5].Caption, "Explore folder u");
  EXPECT_EQ(items[6].Caption, "Edit My Notes.TXT in Scandroft");
  const auto member = BuildFileItems({}, "/d/pack.zip::docs/notes.txt", false, nullptr);
  EXPECT_EQ(member[0].Caption, "Edit notes.txt with Quillon Pro");
  // A member lies in no folder on disk, so the folder offered is the one that holds the archive.
  EXPECT_EQ(member[1].Caption, "Explore folder d");

  // The trailing slash must not produce an empty folder name; the captions below still say "src".
  EXPECT_EQ(Shape(BuildFolderItems("/home/u/src/")), "-6 |-7");
  EXPECT_EQ(BuildFolderItems("/home/u/src/")[0].Caption, "Explore folder src");
  EXPECT_EQ(BuildFolderItems("/home/u/src/")[1].Caption, "Edit files in folder src with Quillon Pro");
  const auto empty = BuildEmptyItems();
  // With nothing to offer, the menu gets one disabled line in place of an empty list.
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].Caption, "No editors available");
  EXPECT_FALSE(empty[0].Enabled);
}

// The choice takes the first default editor whose list names the extension, then the first default
// with an empty list, and gives -1 if neither exists. Editors without the default flag do not
// count, even if they match.
TEST(ExternalEditors, TheFirstDefaultNamingTheExtensionWinsOverDefaultsForEveryFile) {
  struct Case {
    const char* What;
    std::vector<TScandroftEditorPrefs> Editors;
    const char* File;
    int Index;
  };
  // In the first row the editors at 1 and 2 both match .txt, since case is ignored, and the
  // earlier one wins. Makefile has no extension, so the "*.txt;" default at 0 is passed over for
  // the general one at 1.
  const Case cases[] = {
      {"two defaults for .txt", {Editor("a", "*.log;", true), Editor("b", "*.txt;", true),
                                 Editor("c", "*.TXT;", true)}, "/d/x.txt", 1},
      {"a default for all files comes later",
       {Editor("all", "", true), Editor("txt", "*.txt;", true)}, "/d/x.txt", 1},
      {"only the default for all files", {Editor("all", "", true), Editor("txt", "*.txt;", false)},
       "/d/x.txt", 0},
      {"no default", {Editor("a", "", false), Editor("b", "*.txt;", false)}, "/d/x.txt", -1},
      {"no extension", {Editor("a", "*.txt;", true), Editor("all", "", true)}, "/d/Makefile", 1},
      {"nothing", {}, "/d/x.txt", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(DefaultEditorIndex(Pointers(c.Editors), c.File), c.Index);
  }
}

// Splitting before filling keeps a path with blanks, quotes or semicolons in one argument. Filling
// once means a file really called %LINE%.txt keeps its name, as inserted text is not searched
// again.
TEST(ExternalEditors, ACommandLineIsSplitFirstAndEachPlaceholderIsFilledOnce) {
  struct Case {
    const char* CommandLine;
    const char* Path;
    std::vector<std::string> Arguments;
  };
  // In order these fill %START%, %STOP%, %LINE% and %COL%, as the row with "100-120:7" shows.
  const TEditorPosition at{100, 120, 0, 7};
  // Inside quotes a doubled quote stands for one quote, and a bare pair of quotes is an empty
  // argument. Placeholder names ignore case, so %line% is filled, while unknown names and a lone
  // percent sign stay as typed. In %%FILE% the first percent sign is kept and the rest is filled.
  const Case cases[] = {
      {"ed %FILE%", "/d/My Notes.txt", {"ed", "/d/My Notes.txt"}},
      {"ed \"%FILE%\" +%LINE%", "/d/a\"b.txt", {"ed", "/d/a\"b.txt", "+0"}},
      {"ed %FILE%", "/d/$(rm -rf ~).txt", {"ed", "/d/$(rm -rf ~).txt"}},
      {"ed %FILE%", "/d/a; rm x.txt", {"ed", "/d/a; rm x.txt"}},
      {"ed %FILE% -l %LINE%", "/d/%LINE%.txt", {"ed", "/d/%LINE%.txt", "-l", "0"}},
      {"ed %FILENAME% %START%-%STOP%:%COL%", "/d/%START%", {"ed", "%START%", "100-120:7"}},
      {"\"/opt/my editor/ed\" --x=\"a \"\"q\"\" b\" %%FILE%", "/d/a.txt",
       {"/opt/my editor/ed", "--x=a \"q\" b", "%/d/a.txt"}},
      {"ed 100% %unknown% %line%", "/d/a.txt", {"ed", "100%", "%unknown%", "0"}},
      {"  ed\t\"\"  ", "/d/a.txt", {"ed", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CommandLine);
    TScandroftEditorPrefs editor = Editor("e", "", false, c.CommandLine);
    editor.WorkingFolder = "%PATH%/%START%";
    const TEditorCommand command = ExpandEditorCommand(editor, c.Path, at);
    EXPECT_EQ(command.Arguments, c.Arguments);
    // Positions belong to the command line only.
    EXPECT_EQ(command.WorkingFolder.substr(command.WorkingFolder.size() - 8), "/%START%");
  }
}

// The recording editor writes its file only once it has everything.
std::string WaitForRecord(const std::string& path) {
  // The editor runs on its own, so the test polls: 500 tries of 10 ms, about five seconds. On a
  // timeout the returned text makes the comparison fail with a readable message.
  for (int i = 0; i < 500; ++i) {
    if (access(path.c_str(), F_OK) == 0) return test::ReadFile(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "(no record)";
}

TEST(ExternalEditors, AnEditorStartsWithoutAShellWithItsArgumentsAndOnlyThreeDescriptors) {
  test::TTempDir temp;
  // A descriptor of ours without close-on-exec, as a library might leave.
  const int leak = open(temp.Path().c_str(), O_RDONLY);
  // The leaked descriptor must lie outside 0 to 2, or the line "fd 0 1 2" in the record could not
  // reveal that it was inherited.
  ASSERT_GE(leak, 3);
  // Each name holds characters that a shell, or a second round of filling, would change. Two of
  // them would create a file called pwned if a shell ran them.
  const char* names[] = {"My Notes.txt", "a\"b'c.txt", "$(touch pwned).txt", "a; touch pwned #.txt",
                         "%LINE%.txt", "`id`|x&.txt"};
  int n = 0;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // Every run gets a fresh record name, because WaitForRecord takes the mere existence of the
    // file as its signal and would otherwise read the previous run's record.
    const std::string record = temp / ("record" + std::to_string(++n));
    test::TScopedEnv env("RECORD_ARGS_FILE", record);
    const std::string file = temp.Write(name, "x");
    // The recorder's path is quoted so that a blank in the build folder does not split it into two
    // arguments.
    TScandroftEditorPrefs editor =
        Editor("Recorder", "", true, std::string("\"") + RECORD_ARGS_PATH + "\" \"%FILE%\" -n%LINE% %COL%");
    editor.WorkingFolder = "%PATH%";
    const TEditorCommand command = ExpandEditorCommand(editor, file, TEditorPosition{0, 0, 0, 3});
    StartEditorCommand(command);
    EXPECT_EQ(WaitForRecord(record),
              "[" + file + "]\n[-n0]\n[3]\nfd 0 1 2\ncwd " + temp.Path() + "\n");
  }
  close(leak);
  // The editor's working folder was the temp folder, so a command run by a shell would have left
  // pwned there.
  EXPECT_NE(access((temp / "pwned").c_str(), F_OK), 0);
}

// A failed start has to surface in the calling process as an EOSError whose text contains the
// program's path, so that the user can tell which editor setting is wrong.
TEST(ExternalEditors, AProgramThatCannotStartIsAnErrorNamingIt) {
  TScandroftEditorPrefs editor = Editor("Nope", "", true, "/nonexistent/editor %FILE%");
  try {
    StartEditorCommand(ExpandEditorCommand(editor, "/d/a.txt", {}));
    FAIL() << "started";
  } catch (const EOSError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/editor"), std::string::npos) << e.what();
  }
  // A command line of blanks splits into no arguments at all, so there is no program to start.
  // That is reported as a bad argument and not as a system error.
  EXPECT_THROW(StartEditorCommand(ExpandEditorCommand(Editor("Empty", "", true, "  "), "/d/a", {})),
               EArgumentError);
}

TEST(ExternalEditors, QuillonGetsAFileAFolderOrARange) {
  using V = std::vector<std::string>;
  // The program is always argument 0 in these results. A range of 0 to 0 means the whole file and
  // adds no /s switch; for a folder, the range 5 to 9 is dropped.
  EXPECT_EQ(QuillonArguments("q", "/d/a b.txt", false, 0, 0), (V{"q", "/d/a b.txt"}));
  EXPECT_EQ(QuillonArguments("q", "/d/a.txt", false, 5, 9), (V{"q", "/d/a.txt", "/s5-9"}));
  EXPECT_EQ(QuillonArguments("q", "/d/", true, 5, 9), (V{"q", "/folder", "/d/"}));
  test::TTempDir temp;
  // With PATH reduced to the temp folder, a copy installed on the machine cannot be found and
  // upset the empty results below.
  test::TScopedEnv path("PATH", temp.Path());
  EXPECT_EQ(FindQuillonProgram(""), "");
  EXPECT_EQ(FindQuillonProgram(temp / "missing"), "");
  const std::string program = temp.Write("quillonpro", "#!/bin/sh\n");
  chmod(program.c_str(), 0755);
  EXPECT_EQ(FindQuillonProgram(""), program);
  const std::string other = temp.Write("other", "#!/bin/sh\n");
  // A configured program that cannot be executed is passed over in favour of the one on PATH. Once
  // it has the execute bit, the configured one comes first.
  EXPECT_EQ(FindQuillonProgram(other), program);  // not executable
  chmod(other.c_str(), 0755);
  EXPECT_EQ(FindQuillonProgram(other), other);
}

// Gives each test an archive with two members that share the name name.txt in different folders,
// so a copy named after the file alone would collide.
class ArchivedCopiesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The model is set up before ArchiveList() is first used.
    InitModel();
    FArchive = FTemp / "pack.zip";
    TListedVCLZip* zip = ArchiveList().OpenArchive(FArchive, true);
    ASSERT_NE(zip, nullptr);
    Store(*zip, "docs/name.txt", "inner text");
    Store(*zip, "other/name.txt", "second");
    ArchiveList().ReleaseArchive(zip, true);
  }
  // Feeds the bytes through a memory stream, so no source file is needed on disk. A result of 1 is
  // expected for the one member stored.
  static void Store(TListedVCLZip& zip, const std::string& name, const std::string& bytes) {
    TMemoryStream in;
    in.WriteBuffer(bytes.data(), bytes.size());
    ASSERT_EQ(zip.ZipFromStream(in, name), 1) << zip.LastError();
  }
  test::TTempDir FTemp;
  std::string FArchive;
};

TEST_F(ArchivedCopiesTest, AMemberKeepsItsNameInAPrivateFolderUntilTheEnd) {
  // Set before the copies object exists, so that a lookup of TMPDIR finds the test's own folder.
  test::TScopedEnv tmp("TMPDIR", FTemp.Path());
  // Declared outside the block because both paths are checked again after the copies object is
  // destroyed.
  std::string folder, copy;
  {
    TArchivedCopies copies;
    copy = copies.ExtractPath(FArchive + "::docs/name.txt");
    folder = copies.Folder();
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(copy.substr(copy.rfind('/')), "/name.txt");
    EXPECT_EQ(test::ReadFile(copy), "inner text");
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The comparison includes the slash, so a sibling folder whose name merely starts the same
    // would not pass.
    EXPECT_EQ(copy.compare(0, folder.size() + 1, folder + "/"), 0);
    // Once per member; a member of the same name elsewhere gets its own.
    EXPECT_EQ(copies.ExtractPath(FArchive + "::docs/name.txt"), copy);
    const std::string second = copies.ExtractPath(FArchive + "::other/name.txt");
    EXPECT_NE(second, copy);
    EXPECT_EQ(test::ReadFile(second), "second");
    // Nothing for what cannot be read or could lead outside.
    EXPECT_EQ(copies.ExtractPath(FArchive + "::missing.txt"), "");
    EXPECT_EQ(copies.Extract(FArchive, "../name.txt"), "");
    EXPECT_EQ(copies.Extract(FArchive, "/etc/passwd"), "");
    EXPECT_EQ(copies.ExtractPath(FTemp / "none.zip::a.txt"), "");
    // A path without "::" needs no copy and comes back unchanged, so callers can pass any path
    // through ExtractPath.
    EXPECT_EQ(copies.ExtractPath("/d/plain.txt"), "/d/plain.txt");
  }
  // The destructor removes the copies and their folder, so a path handed out is valid only while
  // the object lives.
  EXPECT_NE(access(copy.c_str(), F_OK), 0);
  EXPECT_NE(access(folder.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace scandroft
