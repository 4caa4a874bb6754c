// The modeltool program: output form and exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/file_io.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using scandroft::test::TRun;
using scandroft::test::TTempDir;

// Compared whole with the program's output, so a change to one option line of the help text breaks
// each case in BadInputAndArguments that expects usage.
const std::string kUsage =
    "usage: modeltool action FILE\n"
    "       modeltool zip-ls PATH\n"
    "       modeltool scan PATH [--include MASKS] [--recurse] [--hidden]\n"
    "       modeltool undo FILE\n"
    "       modeltool selection FILE [--level N]\n"
    "       modeltool mounts [--mountinfo FILE]\n"
    "       modeltool watch PATH [--count N]\n"
    "       modeltool target --type T --dest D --location L [--search F] [--copy|--move] SOURCE...\n"
    "       modeltool backup-name --type T --dest D --location L [--search F] [--make] SOURCE...\n"
    "       modeltool roundtrip FILE\n"
    "       modeltool load-old FILE\n";

// Standard error joins the output.
TRun RunModelTool(const std::string& args) {
  // The command goes through a shell, which is why callers put values such as 'copy all' or
  // '*.txt' in single quotes. Paths are passed unquoted, so a temporary directory with a space in
  // its name would split into two arguments. Because error text lands in Out, an exact match on a
  // successful run also shows that nothing was reported.
  return scandroft::test::RunProgram(std::string(MODELTOOL_PATH) + ' ' + args + " 2>&1");
}

TEST(ModelTool, PrintsTheDescriptionAndWritesTheActionBack) {
  TTempDir dir;
  // The input differs from what gets written: its attributes stand in the other order, it has an
  // XML comment, and it names neither concurrent nor a sectioning element. The expected text has
  // the comment gone and both defaults spelled out, so the output is built from the loaded action
  // and not copied from the file.
  const std::string file = dir.Write("a.xml",
                                     "<?xml version='1.0' encoding='UTF-8'?>\n"
                                     "<!-- kept by hand -->\n"
                                     "<action searchtype='literal' actiontype='replace'>"
                                     "<searchtext>a</searchtext><replacetext>b</replacetext>"
                                     "<comments>\xC3\xA9</comments></action>\n");
  const TRun r = RunModelTool("action " + file);
  EXPECT_EQ(r.Status, 0);
  // The description comes first, then one empty line, then the XML document. The two bytes C3 A9
  // are one UTF-8 letter and must come through unchanged.
  EXPECT_EQ(r.Out,
            "     Action type: Search and replace\n"
            "     Search type: Literal text\n"
            "          Search: a\n"
            "         Replace: b\n"
            " File sectioning: do not section; count line numbers\n"
            "          Target: do not save results to file\n"
            "\n"
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<action actiontype=\"replace\" searchtype=\"literal\" concurrent=\"1\">\n"
            "\t<searchtext>a</searchtext>\n"
            "\t<replacetext>b</replacetext>\n"
            "\t<sectioning sectiontype=\"whole file count lines\"/>\n"
            "\t<comments>\xC3\xA9</comments>\n"
            "</action>\n");
}

// Each failure here ends with status 2, whether the arguments, the file or a value in it is at
// fault. Wrong arguments give the usage text; the rest give one message that starts with the
// program's name.
TEST(ModelTool, BadInputAndArguments) {
  TTempDir dir;
  const struct {
    std::string Args;
    // Left empty where the wording is not pinned down; such a case still has its status and the
    // start of its output checked.
    std::string Out;
  } cases[] = {
      {"action " + dir.Write("root.xml", "<actions/>"),
       "modeltool: The root element of \"" + dir.Write("root.xml", "<actions/>") +
           "\" is \"actions\", not \"action\"\n"},
      {"action " + dir.Write("bad.xml", "<action actiontype='Search'/>"),
       "modeltool: \"Search\" is not a valid value for type \"ActionType\"\n"},
      {"action " + dir.Write("end.xml", "<action></actionx>"),
       "modeltool: Opening tag \"action\" does not correspond with closing tag \"actionx\"\n"},
      {"action " + dir.Write("min.xml", "<action collectminimum='x'/>"),
       "modeltool: 'x' is not a valid integer value\n"},
      {"action /nonexistent/a.xml", ""},
      {"", kUsage},
      {"library a.xml", kUsage},
      {"zip-ls", kUsage},
      {"scan", kUsage},
      {"scan a b", kUsage},
      {"selection", kUsage},
      {"selection a --level 4", kUsage},
      {"selection " + dir.Write("sel.xml", "<action/>"),
       "modeltool: The root element of \"" + dir.Path() + "/sel.xml\" is \"action\", not \"fileselection\"\n"},
      {"selection " + dir.Write("bad-sel.xml", "<fileselection><drive name='/'><file name='..'/></drive></fileselection>"),
       "modeltool: \"..\" is not a valid value for type \"FSFile\"\n"},
      {"scan " + dir.Path() + "/missing", "modeltool: There is no folder \"" + dir.Path() + "/missing\"\n"},
      {"zip-ls " + dir.Write("text.zip", "text"), ""},
      {"zip-ls " + dir.Path() + "/missing.zip", "modeltool: There is no archive \"" + dir.Path() + "/missing.zip\"\n"},
      {"target --type 'copy all' a.txt", kUsage},
      {"target --type 'copy all' --dest archive --location x.zip --unknown a.txt", kUsage},
      {"target --type copy --dest archive a.txt", "modeltool: \"copy\" is not a valid value for type \"TargetType\"\n"},
      {"backup-name --type bak --dest 'same folder' a.txt",
       "modeltool: \"bak\" is not a valid value for type \"BackupType\"\n"},
  };
  for (const auto& c : cases) {
    const TRun r = RunModelTool(c.Args);
    EXPECT_EQ(r.Status, 2) << c.Args;
    if (!c.Out.empty()) {
      EXPECT_EQ(r.Out, c.Out) << c.Args;
    }
    // rfind with position 0 can match only at the very start, so this is a starts-with test. Empty
    // output fails it, which keeps the cases without an expected text from passing silently.
    EXPECT_EQ(r.Out.rfind("modeltool: ", 0) == 0 || r.Out.rfind("usage: ", 0) == 0, true) << r.Out;
  }
}

TEST(ModelTool, WritesASelectionBack) {
  TTempDir dir;
  // The root here is fileselectionfile, while a case in BadInputAndArguments gets as far as a file
  // name inside a plain fileselection, so the command takes both roots.
  const std::string file = dir.Write("s.xml",
                                     "<fileselectionfile globalmasks='1' includemasks='*.c'>"
                                     "<drive name='/'><folder name='src' marked='1' includemasks='*.h'>"
                                     "<file name='x' unmarked='1'/></folder><folder name='tmp'/>"
                                     "</drive></fileselectionfile>");
  TRun r = RunModelTool("selection " + file);
  EXPECT_EQ(r.Status, 0);
  // With no --level given, the folder tmp, which carries no mark, is dropped, and so is the
  // includemasks of src, while the masks on the root stay. The folder src keeps its mark and its
  // unmarked file x.
  const std::string levelZero =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<fileselectionfile globalmasks=\"1\" includemasks=\"*.c\">\n"
      "\t<drive name=\"/\">\n"
      "\t\t<folder name=\"src\" marked=\"1\">\n"
      "\t\t\t<file name=\"x\" unmarked=\"1\"/>\n"
      "\t\t</folder>\n"
      "\t</drive>\n"
      "</fileselectionfile>\n";
  EXPECT_EQ(r.Out, levelZero);
  // Feeding the output back in must give the same text, so writing loses nothing more on a second
  // pass.
  dir.Write("again.xml", r.Out);
  EXPECT_EQ(RunModelTool("selection " + dir.Path() + "/again.xml").Out, levelZero);
  // Level 3 keeps the folder that the default run leaves out and adds its exists flag and its
  // counts. The option stands before the file here, so the order of the two is free. Level 4 is
  // refused with the usage text in BadInputAndArguments.
  r = RunModelTool("selection --level 3 " + file);
  EXPECT_EQ(r.Status, 0);
  EXPECT_NE(r.Out.find("<folder name=\"tmp\" exists=\"1\" includedfiles=\"0\" includedsize=\"0\"/>"),
            std::string::npos) << r.Out;
}

TEST(ModelTool, ListsAnArchiveWithItsNestedArchives) {
  const std::string fixture = std::string(MODEL_FIXTURES) + "/python.zip";
  TRun r = RunModelTool("zip-ls " + fixture);
  EXPECT_EQ(r.Status, 0) << r.Out;
  // Each line is size, time and name, parted by tabs. The entries of the outer archive come first,
  // then those of the nested ones, with "::" between an archive and what it holds; deep.zip sits
  // two levels down and so has two of them. The docx is opened as an archive too. A.txt and a.txt
  // stay two entries, so names are told apart by case.
  EXPECT_EQ(r.Out,
            "0\t2021-03-14 15:09:26\tdocs/\n"
            "6\t2021-03-14 15:09:26\tdocs/a.txt\n"
            "600\t2022-12-31 23:59:58\tdocs/sub/b.txt\n"
            "0\t2021-03-14 15:09:26\tdocs/empty/\n"
            "6\t2021-03-14 15:09:26\tna\xC3\xAFve caf\xC3\xA9.txt\n"
            "323\t2020-01-02 03:04:10\tinner.zip\n"
            "147\t2021-03-14 15:09:26\treport.docx\n"
            "6\t2021-03-14 15:09:26\tA.txt\n"
            "6\t2021-03-14 15:09:26\ta.txt\n"
            "8\t2020-01-02 03:04:06\tinner.zip::c.txt\n"
            "113\t2020-01-02 03:04:08\tinner.zip::deep.zip\n"
            "5\t2019-05-06 07:08:10\tinner.zip::deep.zip::d.txt\n"
            "13\t2021-03-14 15:09:26\treport.docx::word/document.xml\n");
  // A path may itself step into nested archives with "::". The names printed are then relative to
  // the innermost one, so d.txt has no prefix.
  r = RunModelTool("zip-ls " + fixture + "::inner.zip::deep.zip");
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, "5\t2019-05-06 07:08:10\td.txt\n");
}

TEST(ModelTool, ScanPrintsTheIncludedFilesAndTheirCount) {
  TTempDir dir;
  dir.Write("a.txt", "aa");
  dir.Write("b.doc", "b");
  dir.Write(".hidden.txt", "h");
  std::filesystem::create_directories(dir / "sub");
  dir.Write("sub/c.txt", "ccc");
  const std::string d = dir.Path();
  // The sizes are 2 for a.txt, 1 for b.doc, 1 for .hidden.txt and 3 for sub/c.txt. With no
  // options, a.txt and b.doc give 3 bytes. The mask with --recurse gives 3 + 2 = 5, the
  // subfolder's file listed ahead of the folder's own. The mask with --hidden gives 1 + 2 = 3.
  const std::pair<std::string, std::string> cases[] = {
      {"", d + "/a.txt\n" + d + "/b.doc\n2 files, 3 bytes\n"},
      {" --include '*.txt' --recurse", d + "/sub/c.txt\n" + d + "/a.txt\n2 files, 5 bytes\n"},
      {" --include '*.txt' --hidden", d + "/.hidden.txt\n" + d + "/a.txt\n2 files, 3 bytes\n"},
  };
  for (const auto& [options, expected] : cases) {
    const TRun r = RunModelTool("scan " + d + options);
    EXPECT_EQ(r.Status, 0) << options;
    EXPECT_EQ(r.Out, expected) << options;
  }
}

TEST(ModelTool, UndoWritesTheHistoryBackAndTellsWhetherItChanged) {
  TTempDir dir;
  const std::string canonical =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mxr:scandroft xmlns:mxr=\"urn:scandroft:stored-files:3.3\" version=\"3.3\">\n"
      "\t<undofile>\n"
      "\t\t<maxactionid>4</maxactionid>\n"
      "\t\t<undoaction id=\"4\" actiondate=\"2020-01-02T03:04:05+00:00\" undostatus=\"no\">\n"
      "\t\t\t<file targetfile=\"/d/a &amp; b.txt\" targetage=\"2020-01-02T03:04:05+00:00\" "
      "targetsize=\"12\" backupneeded=\"1\" undostatus=\"nobackupcreated\"/>\n"
      "\t\t</undoaction>\n"
      "\t</undofile>\n"
      "</mxr:scandroft>\n";
  const std::string file = dir.Write("h.mxu", canonical);
  // The dates in the expected text carry the offset +00:00, so the zone is fixed for the run. The
  // assignment has to stand before the program's path, which RunModelTool does not allow.
  TRun r = scandroft::test::RunProgram("TZ=UTC " + std::string(MODELTOOL_PATH) + " undo " + file +
                                       " 2>&1");
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, canonical);

  // Another layout of the same history is written in ours, status 1.
  std::string loose = canonical;
  // Two tabs become two spaces, so the length and the XML content stay the same and only the
  // layout differs.
  loose.replace(loose.find("\t\t<maxactionid>"), 2, "  ");
  const std::string looseFile = dir.Write("loose.mxu", loose);
  // Standard error is not redirected this time, so only the document itself is compared.
  r = scandroft::test::RunProgram("TZ=UTC " + std::string(MODELTOOL_PATH) + " undo " + looseFile);
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, canonical);

  // The name ends in .mxu but the content is an action file: the kind is judged by the content.
  // The message names the file without its folder.
  const std::string action = dir.Write(
      "a.mxu", "<?xml version=\"1.0\"?><scandroft version=\"3.3\"><actionfile/></scandroft>");
  r = RunModelTool("undo " + action);
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Out,
            "modeltool: The file a.mxu is a Scandroft Action file.\r\n\r\n"
            "Please select a Scandroft Undo file (*.mxu).\n");
  // The operator / binds tighter than +, so the path is joined first and then appended to the
  // command.
  r = RunModelTool("undo " + dir / "missing.mxu");
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Out.find("missing.mxu"), std::string::npos) << r.Out;
}

TEST(ModelTool, MountsPrintsTheDrivesOfATable) {
  TTempDir dir;
  const std::string table = dir.Write(
      "mountinfo",
      "22 1 0:21 / /proc rw - proc proc rw\n"
      "1 0 8:1 / / rw shared:1 - ext4 /dev/sda1 rw\n"
      "31 1 8:3 / /home/me/My\\040Disk rw - ext4 /dev/sda3 rw\n"
      "33 1 0:50 / /mnt/share rw - cifs //server/share rw\n"
      "35 1 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n");
  TRun r = RunModelTool("mounts --mountinfo " + table);
  EXPECT_EQ(r.Status, 0);
  // The columns are kind, mount point, file system and device. The order is not the table's: the
  // optical drive precedes the network share, though its row comes last.
  EXPECT_EQ(r.Out,
            "fixed\t/\text4\t/dev/sda1\n"
            "fixed\t/home/me/My Disk\text4\t/dev/sda3\n"
            "optical\t/media/cd\tiso9660\t/dev/sr0\n"
            "network\t/mnt/share\tcifs\t//server/share\n");
  // This run reads the machine's own mounts, which differ from one to the next. Only the first 8
  // characters are compared, the five of "fixed", a tab, the slash and a tab, so the root must
  // come first and count as fixed.
  r = RunModelTool("mounts");
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out.substr(0, 8), "fixed\t/\t");
  r = RunModelTool("mounts --mountinfo " + dir / "missing");
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Out, "modeltool: There is no mount table \"" + dir / "missing" + "\"\n");
}

// The first line comes once the folders are watched; the change is made
// only then.
TEST(ModelTool, WatchPrintsTheFoldersThatChange) {
  TTempDir dir;
  std::filesystem::create_directories(dir / "a/b");
  std::filesystem::create_directories(dir / "c");
  // Each read waits for a line, so the second change is made only after the first was reported,
  // which fixes their order. The program must send each line at once, or the reads would hang.
  // After two changes --count ends it, which closes the pipe and lets cat finish. The status is
  // that of the last part of the pipeline, by the shell's usual rule, and not of modeltool.
  const TRun r = scandroft::test::RunProgram(
      std::string(MODELTOOL_PATH) + " watch " + dir.Path() + " --count 2 | { read first; echo \"$first\"; " +
      "touch " + dir / "a/b/new.txt" + "; read second; echo \"$second\"; mkdir " + dir / "c/d" + "; cat; }");
  EXPECT_EQ(r.Status, 0);
  // The four watched folders are the root, a, a/b and c. A new entry is reported as a change of
  // the folder that holds it: making c/d prints c.
  EXPECT_EQ(r.Out, "watching 4 folders\nchanged\t" + dir / "a/b" + "\nchanged\t" + dir / "c" + "\n");
}

TEST(ModelTool, TargetAndBackupNamesAndCopies) {
  TTempDir dir;
  const std::string d = dir.Path();
  std::filesystem::create_directories(dir / "data/sub");
  dir.Write("data/sub/a.txt", "aaa");
  dir.Write("data/b.txt", "b");
  // The --search folder is cut from the front of each source and the rest is put under --location:
  // data/sub/a.txt becomes out/sub/a.txt. The folder out does not exist beforehand, so --copy has
  // to create the path.
  TRun r = RunModelTool("target --type 'copy all' --dest 'folder tree' --location " + d + "/out --search " + d +
                        "/data --copy " + d + "/data/sub/a.txt " + d + "/data/b.txt");
  EXPECT_EQ(r.Status, 0) << r.Out;
  EXPECT_EQ(r.Out, d + "/out/sub/a.txt\n" + d + "/out/b.txt\n");
  EXPECT_EQ(scandroft::test::ReadFile(d + "/out/sub/a.txt"), "aaa");
  // The search folder ends in a slash here and is cut off just the same. In the target name the
  // source's "::" turns into a slash, giving sub/a.zip/../x inside out.zip. A source that fails
  // gives status 1, while wrong arguments give 2.
  r = RunModelTool("target --type 'copy all' --dest archive --location " + d + "/out.zip --search " + d +
                   "/data/ " + d + "/data/sub/a.zip::../x");
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "modeltool: " + d + "/data/sub/a.zip::../x: Unable to create target file \"" + d +
                       "/out.zip::sub/a.zip/../x\"\n");
  // The tilde goes in front of the extension, so a.txt becomes a.~txt. Reading the file afterwards
  // shows that --make wrote the backup and did not just print its name.
  r = RunModelTool("backup-name --type 'single tilde' --dest 'folder tree' --location " + d + "/bak --search " +
                   d + "/data/ --make " + d + "/data/sub/a.txt");
  EXPECT_EQ(r.Status, 0) << r.Out;
  EXPECT_EQ(r.Out, d + "/bak/sub/a.~txt\n");
  EXPECT_EQ(scandroft::test::ReadFile(d + "/bak/sub/a.~txt"), "aaa");
  // The same name in the same folder is the source itself, so the backup is refused.
  r = RunModelTool("backup-name --type same --dest 'same folder' --make " + d + "/data/b.txt");
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "modeltool: " + d + "/data/b.txt: Unable to create backup file \"" + d + "/data/b.txt\"\n");
}

TEST(ModelTool, LoadOldPrintsTheConvertedSelectionAndAction) {
  const TRun r = RunModelTool("load-old " + std::string(MODEL_FIXTURES) + "/old/list-regex-v2.mxa");
  EXPECT_EQ(r.Status, 0) << r.Out;
  const std::string selection =
      "<fileselection globalmasks=\"1\">\n\t<drive name=\"/\">\n\t\t<folder name=\"src\" "
      "marked=\"1\"/>";
  // The selection is printed first, with no XML declaration ahead of it, so it is compared at the
  // very start; the action is looked for anywhere after that.
  EXPECT_EQ(r.Out.substr(0, selection.size()), selection);
  EXPECT_NE(r.Out.find("<action actiontype=\"replace\" searchtype=\"regex list\" concurrent=\"0\" "
                       "casesensitive=\"1\">\n"
                       "\t<searchtext label=\"l\">a\\.b</searchtext>\n"
                       "\t<searchtext label=\"m\">(?i)c\\(d\\)</searchtext>\n"
                       "\t<searchtext label=\"n\">(?s)\\b(?:e|f)\\b</searchtext>\n"),
            std::string::npos)
      << r.Out;
}

TEST(ModelTool, RoundTripRefusesOldAndForeignFiles) {
  const std::string old = std::string(MODEL_FIXTURES) + "/old/list-v2.mxf";
  const TRun a = RunModelTool("roundtrip " + old);
  EXPECT_EQ(a.Status, 2);
  EXPECT_EQ(a.Out, "modeltool: " + old + " is a file of an older version (see load-old)\n");
  TTempDir dir;
  // The root element is the right one but its child is not a known kind, so the root alone is not
  // enough for a file to be accepted.
  const std::string foreign =
      dir.Write("x.xml", "<?xml version=\"1.0\"?>\n<scandroft version=\"3.3\"><other/></scandroft>");
  const TRun b = RunModelTool("roundtrip " + foreign);
  EXPECT_EQ(b.Status, 2);
  EXPECT_EQ(b.Out, "modeltool: The file x.xml is not a Scandroft file\n");
  const std::string changed = dir.Write(
      "y.mxa", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scandroft version=\"3.3\"><actionfile>"
               "<action actiontype=\"search\" searchtype=\"regex\" concurrent=\"1\"/>"
               "</actionfile></scandroft>\n");
  const TRun c = RunModelTool("roundtrip " + changed);
  EXPECT_EQ(c.Status, 1);
  // The offset counts from 0. The declaration takes 38 bytes and its line feed one more, so the
  // root's "<" is byte 39 and byte 40 is the first letter of its name: "s" in the file, "m" of
  // "mxr:" in what is written. A file that loads but differs gives status 1, one that is refused
  // gives 2.
  EXPECT_EQ(c.Out, "actionfile: differs from byte 40\n") << "the root is written with its prefix";
}

}  // namespace
