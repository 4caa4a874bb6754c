/*
 * Checks the settings store from text to typed values and back. A TMemIniFile reads its file when
 * it is constructed, answers reads and takes writes in memory, and touches the settings file again
 * when UpdateFile is called. SetText and ToText do the same conversion without a file. The tests
 * therefore often write through one object and read through a second one, which proves that the
 * text carried everything. The later tests cover damaged files, their numbered copies, and saves
 * that must fail without harming what is on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/streams.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

using namespace scandroft;

namespace {

using test::ReadFile;
using test::WriteFile;

// Byte strings the file format must carry.
const std::string kHard[] = {
    "",
    "plain",
    std::string("nul\0inside", 10),
    std::string("\0", 1),
    "line1\nline2",
    "cr\r\nlf",
    "key=value=more",
    "a;comment",
    ";starts with semicolon",
    "#hash",
    "[section]",
    "[x]",
    "]",
    "\"quoted\"",
    "'single'",
    "  leading blanks",
    "trailing blanks  ",
    " ",
    "\ttab\t",
    "back\\slash\\n not a newline",
    "\\x41 looks escaped",
    "\\",
    "non-UTF-8 \xFF\xFE\x80 bytes",
    "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80 UTF-8",
    "\x7F\x01\x1F",
};

}  // namespace

// Each hard string is used in all three places. The number added to keys and sections keeps them
// distinct and gives a special start a chance to be misread: the empty string becomes the key
// "#0", which unescaped would look like a comment line.
TEST(Settings, AnyByteStringRoundTripsAsValueKeyAndSection) {
  test::TTempDir dir;
  const std::string file = dir / "s.ini";
  {
    TMemIniFile ini(file);
    for (std::size_t i = 0; i < std::size(kHard); ++i) {
      ini.WriteString("Values", "k" + std::to_string(i), kHard[i]);
      ini.WriteString("Keys", kHard[i] + "#" + std::to_string(i), "v" + std::to_string(i));
      ini.WriteString(kHard[i] + "|" + std::to_string(i), "key", "in section");
    }
    ini.UpdateFile();
  }
  TMemIniFile ini(file);
  EXPECT_EQ(ini.LoadError(), "");
  for (std::size_t i = 0; i < std::size(kHard); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ini.ReadString("Values", "k" + std::to_string(i), "<missing>"), kHard[i]);
    EXPECT_EQ(ini.ReadString("Keys", kHard[i] + "#" + std::to_string(i), "<missing>"), "v" + std::to_string(i));
    EXPECT_EQ(ini.ReadString(kHard[i] + "|" + std::to_string(i), "key", "<missing>"), "in section");
  }
  // The count shows that no two keys were merged and none was dropped or added on the way through
  // the file.
  EXPECT_EQ(ini.ReadSection("Keys").size(), std::size(kHard));
  // The file itself is line-based text: one line per entry, no raw NUL or CR.
  std::string text = ReadFile(file);
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(Settings, RandomBytesRoundTrip) {
  // The fixed seed gives the same 300 strings on each run, so a failure can be repeated. Lengths
  // go from 0 to 19 bytes, and a byte may have any value.
  std::mt19937 rng(7);
  // An empty file name makes a store that lives in memory alone, which suits tests that need no
  // disk.
  TMemIniFile a("");
  std::vector<std::string> values;
  for (int i = 0; i < 300; ++i) {
    std::string v(rng() % 20, '\0');
    for (char& c : v) c = static_cast<char>(rng() % 256);
    values.push_back(v);
    a.WriteString("S", "k" + std::to_string(i), v);
  }
  TMemIniFile b("");
  // SetText returns its complaint as text; an empty result means every line was understood.
  EXPECT_EQ(b.SetText(a.ToText()), "");
  for (int i = 0; i < 300; ++i) ASSERT_EQ(b.ReadString("S", "k" + std::to_string(i), "?"), values[i]);
}

TEST(Settings, SectionsKeysAndOrder) {
  TMemIniFile ini("");
  ini.WriteString("Prefs", "Zeta", "1");
  ini.WriteString("Prefs", "Alpha", "2");
  ini.WriteString("Other", "x", "3");
  // Matches the existing "Prefs" and "Zeta", so it replaces the value in place: the first spelling
  // and the position stay, and no second section appears in the checks below.
  ini.WriteString("PREFS", "zeta", "4");  // names ignore ASCII case
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Prefs", "Other"}));
  EXPECT_EQ(ini.ReadSection("prefs"), (std::vector<std::string>{"Zeta", "Alpha"}));
  EXPECT_EQ(ini.ReadSectionValues("Prefs"),
            (std::vector<std::pair<std::string, std::string>>{{"Zeta", "4"}, {"Alpha", "2"}}));
  EXPECT_TRUE(ini.ValueExists("Prefs", "ALPHA"));
  EXPECT_FALSE(ini.ValueExists("Prefs", "Beta"));
  EXPECT_TRUE(ini.SectionExists("other"));
  ini.DeleteKey("Prefs", "zeta");
  EXPECT_EQ(ini.ReadString("Prefs", "Zeta", "gone"), "gone");
  EXPECT_EQ(ini.ReadString("Prefs", "Alpha", ""), "2");
  ini.EraseSection("PREFS");
  EXPECT_FALSE(ini.SectionExists("Prefs"));
  EXPECT_EQ(ini.ReadString("Other", "x", ""), "3");
  EXPECT_TRUE(ini.ReadSection("none").empty());
}

TEST(Settings, TypedValues) {
  TMemIniFile ini("");
  ini.WriteInteger("T", "int", -42);
  ini.WriteInt64("T", "i64", INT64_MIN);
  ini.WriteBool("T", "bool", true);
  ini.WriteFloat("T", "float", 0.1);
  ini.WriteFloat("T", "big", 1e300);
  TDateTime when = EncodeDateTime(2024, 2, 29, 23, 59, 58, 123);
  ini.WriteDateTime("T", "date", when);
  // A zero byte and a high byte show that the length is taken from the string and not from a
  // terminator.
  ini.WriteBinary("T", "bin", std::string("\0\xFF\x10", 3));
  EXPECT_EQ(ini.ReadInteger("T", "int", 0), -42);
  EXPECT_EQ(ini.ReadInt64("T", "i64", 0), INT64_MIN);
  EXPECT_TRUE(ini.ReadBool("T", "bool", false));
  // Compared for exact equality: the stored text must have enough digits to give back the same
  // double, which a short rounding would not guarantee for each value.
  EXPECT_EQ(ini.ReadFloat("T", "float", 0), 0.1);
  EXPECT_EQ(ini.ReadFloat("T", "big", 0), 1e300);
  // The tolerance of 1e-9 days is about 0.09 milliseconds, finer than the millisecond that the
  // stored text keeps, so a lost millisecond would fail.
  EXPECT_NEAR(ini.ReadDateTime("T", "date", 0), when, 1e-9);
  EXPECT_EQ(ini.ReadString("T", "date", ""), "2024-02-29 23:59:58.123");
  EXPECT_EQ(ini.ReadBinary("T", "bin"), std::string("\0\xFF\x10", 3));
  // Binary values are stored as two hex digits for each byte: 0x00, 0xFF and 0x10 become "00FF10".
  EXPECT_EQ(ini.ReadString("T", "bin", ""), "00FF10");

  // What hand-edited or older files may hold.
  struct IntCase {
    const char* Text;
    int Value;
  } ints[] = {{"17", 17}, {" 17 ", 17}, {"$1F", 31}, {"0x10", 16}, {"-0", 0},
              {"2147483648", 5}, {"12abc", 5}, {"", 5}, {"abc", 5}, {"$FFFFFFFF", -1}};
  // The default is 5, so rows that give 5 are texts that were refused. 2147483648 is one more than
  // an int holds and is refused, while "$FFFFFFFF" is taken as a 32-bit pattern and gives -1.
  // Trailing letters, as in "12abc", spoil the whole value.
  for (const auto& c : ints) {
    ini.WriteString("H", "v", c.Text);
    EXPECT_EQ(ini.ReadInteger("H", "v", 5), c.Value) << c.Text;
  }
  struct BoolCase {
    const char* Text;
    bool Value;
  } bools[] = {{"0", false}, {"2", true}, {"True", true}, {"no", false}, {"maybe", true}};
  // The default here is true, so the false results for "0" and "no" can only come from the text
  // itself, while an unknown word such as "maybe" gives the same result as the default.
  for (const auto& c : bools) {
    ini.WriteString("H", "b", c.Text);
    EXPECT_EQ(ini.ReadBool("H", "b", true), c.Value) << c.Text;
  }
  ini.WriteString("H", "f", "1,5");
  EXPECT_EQ(ini.ReadFloat("H", "f", 9), 9);  // never the locale's comma
  ini.WriteString("H", "d", "45000.5");
  // A date may also be stored as a bare day number, which is read as it stands; a text that is
  // neither form gives the default, as "yesterday" does below.
  EXPECT_EQ(ini.ReadDateTime("H", "d", 0), 45000.5);
  ini.WriteString("H", "d", "yesterday");
  EXPECT_EQ(ini.ReadDateTime("H", "d", 7), 7);
  ini.WriteString("H", "bin", "ABC");
  // Three hex digits do not make whole bytes, so the value is dropped entirely and not cut to
  // "AB".
  EXPECT_EQ(ini.ReadBinary("H", "bin"), "");
  EXPECT_EQ(ini.ReadInteger("missing", "x", 9), 9);

  TMemoryStream in, out;
  in.WriteBuffer("stream", 6);
  // The stream is written from its current position: with 2 of the 6 bytes skipped, four remain,
  // "ream".
  in.SetPosition(2);
  ini.WriteBinaryStream("T", "s", in);
  EXPECT_EQ(ini.ReadBinaryStream("T", "s", out), 4u);
  EXPECT_EQ(out.ToString(), "ream");
}

TEST(Settings, ReadsHandWrittenFiles) {
  TMemIniFile ini("");
  EXPECT_EQ(ini.SetText("; comment\r\n"
                        "# another\n"
                        "\n"
                        "  [ Main ]  \r\n"
                        "  Key = spaced value  \n"
                        "Path=C:\\dir\\file\n"
                        "Dup=first\n"
                        "Dup=second\n"
                        "[Main]\n"
                        "Later=merged\n"
                        "Empty=\n"),
            "");
  // Blanks around the section name, the key and the value are dropped, and so is the carriage
  // return at a line's end.
  EXPECT_EQ(ini.ReadString("Main", "Key", ""), "spaced value");
  EXPECT_EQ(ini.ReadString("Main", "Path", ""), "C:\\dir\\file");  // not escapes: kept
  // On loading, the first of two equal keys wins, whereas WriteString on an existing key replaces
  // its value.
  EXPECT_EQ(ini.ReadString("Main", "Dup", ""), "first");
  EXPECT_EQ(ini.ReadString("Main", "Later", ""), "merged");
  // A key with nothing after the equals sign exists with an empty value, so the default is not
  // used.
  EXPECT_EQ(ini.ReadString("Main", "Empty", "default"), "");
  // The second [Main] header adds to the first section instead of opening another one.
  EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"Main"});
}

TEST(Settings, CorruptFileIsReportedAndKept) {
  test::TTempDir dir;
  const std::string file = dir / "s.ini";
  const std::string corrupt = "orphan=before any section\n[Good]\nk=v\nno equals sign here\n[broken\n";
  WriteFile(file, corrupt);
  TMemIniFile ini(file);
  EXPECT_NE(ini.LoadError().find("line 1, 4, 5"), std::string::npos) << ini.LoadError();
  EXPECT_EQ(ini.ReadString("Good", "k", ""), "v");
  EXPECT_EQ(ReadFile(file), corrupt);  // loading never touches the file
  ini.WriteString("Good", "k2", "v2");
  ini.UpdateFile();
  // The save rewrites the file without the damaged lines, so the copy is where the original bytes
  // survive.
  EXPECT_EQ(ReadFile(file + ".bad"), corrupt);
  TMemIniFile again(file);
  EXPECT_EQ(again.LoadError(), "");
  EXPECT_EQ(again.ReadString("Good", "k2", ""), "v2");
}

// A settings file saved in another encoding is damaged as a whole: the
// store starts empty, the message names the file and its copy, and every
// damage is kept under a number of its own, never over an older copy; the
// same damage read at each start is kept once.
TEST(Settings, DamagedFilesAreKeptInNumberedCopies) {
  test::TTempDir dir;
  const std::string file = dir / "Scandroft3.ini";
  // Builds little-endian UTF-16 with its byte order mark by putting a zero byte after each
  // character, which is right for ASCII text such as that used here.
  auto utf16 = [](const std::string& text) {
    std::string out = "\xFF\xFE";
    for (char c : text) out += std::string{c, '\0'};
    return out;
  };
  const std::string first = utf16("[Main]\r\nRememberSearchTerms=3\r\n");
  WriteFile(file, first);
  {
    TMemIniFile ini(file);
    EXPECT_EQ(ini.KeptCopy(), file + ".bad");
    // rfind with position 0 can match at the start alone, so this checks that the message begins
    // with the text.
    EXPECT_EQ(ini.LoadError().rfind("The settings file \"" + file + "\" has lines that are not settings", 0), 0u)
        << ini.LoadError();
    EXPECT_NE(ini.LoadError().find("kept as \"" + file + ".bad\""), std::string::npos) << ini.LoadError();
    // The copy is already there after loading, before any save, and the settings file has not been
    // changed.
    EXPECT_EQ(ReadFile(file + ".bad"), first);
    EXPECT_EQ(ReadFile(file), first);
  }
  // Read again at the next start, before any save: the same copy.
  TMemIniFile again(file);
  // The file still holds the same bytes as the copy, so that copy is named again and no second one
  // is made.
  EXPECT_EQ(again.KeptCopy(), file + ".bad");
  EXPECT_FALSE(test::PathExists(file + ".bad-2"));
  again.WriteInteger("Main", "RememberSearchTerms", 1);
  again.UpdateFile();
  EXPECT_EQ(ReadFile(file + ".bad"), first);
  EXPECT_EQ(TMemIniFile(file).LoadError(), "");

  // Damaged once more, differently: a second copy beside the first.
  const std::string second = utf16("[Main]\r\nRememberSearchTerms=7\r\n");
  // Differs from the first damage in one digit, which is enough to need a copy of its own.
  WriteFile(file, second);
  TMemIniFile third(file);
  EXPECT_EQ(third.KeptCopy(), file + ".bad-2");
  EXPECT_EQ(ReadFile(file + ".bad"), first);
  EXPECT_EQ(ReadFile(file + ".bad-2"), second);
  struct stat st {};
  ASSERT_EQ(::stat((file + ".bad-2").c_str(), &st), 0);
  // The copy can be read and written by its owner alone, since settings may be private.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A name taken by something else is passed over, never written through.
  WriteFile(file, "x\n");
  ASSERT_EQ(::symlink((dir / "victim").c_str(), (file + ".bad-3").c_str()), 0);
  // Numbers 1 and 2 hold other contents and number 3 is a link, so the next free name is ".bad-4".
  // The link dangles, so writing through it would have created "victim".
  EXPECT_EQ(TMemIniFile(file).KeptCopy(), file + ".bad-4");
  EXPECT_FALSE(test::PathExists(dir / "victim"));
}

TEST(Settings, UnreadableFileRaisesAndStaysUntouched) {
  test::TTempDir dir;
  ASSERT_TRUE(CreateDir(dir / "folder.ini"));
  EXPECT_THROW(TMemIniFile(dir / "folder.ini"), ESettingsError);
  // The FIFO has no writer, so a plain blocking open for reading would wait forever.
  ASSERT_EQ(mkfifo((dir / "fifo.ini").c_str(), 0600), 0);
  EXPECT_THROW(TMemIniFile(dir / "fifo.ini"), ESettingsError);  // and does not hang
  // A missing file is an empty store; saving creates it and its folders.
  TMemIniFile fresh(dir / "new/sub/s.ini");
  EXPECT_TRUE(fresh.ReadSections().empty());
  fresh.WriteBool("A", "b", true);
  fresh.UpdateFile();
  // Shows the exact text of a small store: a header, one line for each key, and true stored as 1.
  EXPECT_EQ(ReadFile(dir / "new/sub/s.ini"), "[A]\nb=1\n");
}

TEST(Settings, FailedSaveLeavesTheOldFileWhole) {
  test::TTempDir dir;
  const std::string file = dir / "s.ini";
  WriteFile(file, "[A]\nk=old\n");
  chmod(file.c_str(), 0640);
  TMemIniFile ini(file);
  ini.WriteString("A", "k", "new");
  // The file's place is taken by a folder meanwhile: the save fails with a
  // clear error and the folder stays.
  TMemIniFile blocked(dir / "blocked.ini");
  // The store is built while the name is still free, so loading succeeds and the trouble first
  // appears at the save.
  blocked.WriteString("A", "k", "x");
  ASSERT_TRUE(CreateDir(dir / "blocked.ini"));
  EXPECT_THROW(blocked.UpdateFile(), ESettingsError);
  EXPECT_TRUE(DirectoryExists(dir / "blocked.ini"));
  RemoveDir(dir / "blocked.ini");
  ini.UpdateFile();
  EXPECT_EQ(ReadFile(file), "[A]\nk=new\n");
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // mode bits kept
  // Root is not held back by mode bits, so the save below would succeed and this part is skipped.
  if (geteuid() != 0) {
    // The file itself stays writable, so a save in place would work. Saving needs to create a new
    // name in the folder, and that is what mode 0555 forbids.
    chmod(dir.Path().c_str(), 0555);
    ini.WriteString("A", "k", "newer");
    try {
      ini.UpdateFile();
      ADD_FAILURE() << "saved into a read-only folder";
    } catch (const ESettingsError& e) {
      EXPECT_NE(e.Message().find(file), std::string::npos) << e.Message();
    }
    // Without write permission on the folder, its entries could not be removed later.
    chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(ReadFile(file), "[A]\nk=new\n");
  }
  // The count of 1 also depends on "blocked.ini" having been removed above.
  EXPECT_EQ(ListDirectory(dir.Path()).size(), 1u);  // no temporary left
}

// A settings file that is a link is never saved through: the save fails
// naming it, and the file it names stays as it was.
TEST(Settings, ASettingsFileThatIsALinkIsNeverWrittenThrough) {
  test::TTempDir dir;
  WriteFile(dir / "victim", "victim's own\n");
  const std::string file = dir / "Scandroft3.ini";
  ASSERT_EQ(::symlink("victim", file.c_str()), 0);
  // Loading a link does not throw; the refusal belongs to UpdateFile.
  TMemIniFile ini(file);
  ini.WriteString("Library", "SearchHistory", "x");
  try {
    ini.UpdateFile();
    ADD_FAILURE() << "saved through the link";
  } catch (const ESettingsError& e) {
    EXPECT_NE(e.Message().find("is a symbolic link"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(ReadFile(dir / "victim"), "victim's own\n");
  struct stat st {};
  // lstat looks at the link itself where stat would follow it. The link must still be there, so
  // the save did not replace it with a regular file either.
  ASSERT_EQ(lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(Settings, ModifiedFlag) {
  TMemIniFile ini("");
  EXPECT_FALSE(ini.Modified());
  ini.WriteString("A", "k", "v");
  EXPECT_TRUE(ini.Modified());
  ini.UpdateFile();  // no file: nothing written, still modified
  EXPECT_TRUE(ini.Modified());
}
