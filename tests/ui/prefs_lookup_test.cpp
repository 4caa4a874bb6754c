// Which encoding definition decides how a file is read and saved.
#include <cctype>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/prefs_test_support.h"
#include "ui/prefs/data_format_prefs.h"

namespace scandroft::test {
namespace {

// Checks which encoding, detection switches and byte order mark setting the preferences choose for
// a file name. The main test is a table: each case loads INI text into a new TScandroftPrefs, and
// GetDataFormat and GetWriteBOM must then give the listed answers for each file. The other tests
// save and reload the built-in definitions, edit a mask between two lookups, and repeat the
// defaults under several locales. The expected values count on the fixture having set the system
// code page before a preferences object is built.
struct TExpected {
  TVXDataFormat Format;
  bool DetectXML;
  bool DetectBinary;
  bool DetectUnicode;
  bool WriteBOM;
};

// Files no definition takes, with the default settings.
constexpr TExpected kDefault{dfWin1252, true, true, true, true};
// The built-in text definition differs from kDefault only in the XML and binary detection, so a
// lookup that misses "*.txt" still shows up.
constexpr TExpected kText{dfWin1252, false, false, true, true};
// The XML format is fixed and does not follow the system code page, unlike that of kText and
// kSource.
constexpr TExpected kXml{dfUTF8, true, false, false, false};
// Same as kText but without a byte order mark, so only GetWriteBOM tells source files from text
// files.
constexpr TExpected kSource{dfWin1252, false, false, true, false};
constexpr TExpected kBinary{dfBytes, false, false, false, false};

// One row of the table: what is stored, and what each file name must then get. Name goes into the
// failure message.
struct TLookupCase {
  const char* Name;
  // The store the preferences are loaded from (empty: nothing stored).
  std::string Store;
  // Looked up in order on the same preferences object, so later entries also run after earlier
  // lookups.
  std::vector<std::pair<const char*, TExpected>> Files;
};

// Builds the INI section of one definition. All four switches are stored as 0, while kDefault has
// all four on, so a match can't be mistaken for the defaults. The format is a plain int so that
// cases can store numbers that name no format.
std::string Definition(int index, const char* mask, int format) {
  return "[DataFormat" + std::to_string(index) + "]\nCaption=d" + std::to_string(index) +
         "\nFileMask=" + mask + "\nDataFormat=" + std::to_string(format) +
         "\nDetectXML=0\nDetectBinary=0\nDetectUnicode=0\nWriteBOM=0\n";
}

// Builds a complete store: the count first, then sections numbered from 0 in list order. Two
// entries give DataFormatCount=2 with [DataFormat0] and [DataFormat1]. The order matters because
// lookups take the first match.
std::string Definitions(std::initializer_list<std::pair<const char*, int>> list) {
  std::string text = "[Prefs]\nDataFormatCount=" + std::to_string(list.size()) + "\n";
  int index = 0;
  for (const auto& [mask, format] : list) text += Definition(index++, mask, format);
  return text;
}

// The answer when a section written by Definition() takes the file: its format with every switch
// off. It has to change together with the zeros stored there.
constexpr TExpected Only(TVXDataFormat format) { return {format, false, false, false, false}; }

// Keeps the base class's default locale "C", which makes dfWin1252 the system format that
// kDefault, kText and kSource expect.
class PrefsLookup : public TPrefsTest {};

TEST_F(PrefsLookup, EncodingDefinitions) {
  // Stored definitions replace the built-in ones as a whole. With a count of 2 and only
  // [DataFormat0] present, "a.txt" takes definition 0, definition 1 is empty and matches nothing,
  // and "a.xml" gets kDefault instead of kXml. A rejected count, such as 1001 or -7, leaves the
  // built-in list in place, so there "a.xml" style names still get kXml.
  const TLookupCase cases[] = {
      {"built-in definitions on a fresh store",
       "",
       {{"notes.XML", kXml},
        {"/home/u/notes.xml", kXml},
        {"a.txt", kText},
        {"/src/main.cpp", kSource},
        {"logo.PNG", kBinary},
        {"page.HTM", kSource},
        {"a.zip::docs/readme.txt", kText},
        {"Makefile", kDefault},
        {".bashrc", kDefault},
        {"/home/u/.profile", kDefault},
        {"archive.txt.gz", kDefault},
        {"", kDefault}}},
      {"no definitions stored: every file takes the defaults",
       "[Prefs]\nDataFormatCount=0\n",
       {{"notes.xml", kDefault}, {"a.txt", kDefault}, {"logo.png", kDefault}}},
      {"no definitions, other defaults",
       "[Prefs]\nDataFormatCount=0\nDefaultDataFormat=1\nDefaultDetectBinary=0\n"
       "DefaultDetectUnicode=0\n",
       {{"a.txt", {dfUTF8, true, false, false, true}}}},
      {"the first of two matches wins",
       Definitions({{"*.txt", dfUTF16LE}, {"notes.*", dfBytes}}),
       {{"notes.txt", Only(dfUTF16LE)}, {"notes.md", Only(dfBytes)}}},
      {"the first of two matches wins, swapped",
       Definitions({{"notes.*", dfBytes}, {"*.txt", dfUTF16LE}}),
       {{"notes.txt", Only(dfBytes)}, {"a.txt", Only(dfUTF16LE)}}},
      {"a mask of blanks never matches",
       Definitions({{"  ", dfBytes}, {"\t", dfUTF8}}),
       {{"a.txt", kDefault}, {"  ", kDefault}, {"Makefile", kDefault}}},
      {"a mask list without masks never matches",
       Definitions({{";, ;", dfBytes}}),
       {{"a.txt", kDefault}}},
      {"a mask that does not compile never matches",
       Definitions({{"[abc", dfBytes}, {"*.c", dfUTF8}}),
       {{"[abc", kDefault}, {"a.c", Only(dfUTF8)}}},
      {"*.* takes every name, with a dot or without",
       Definitions({{"*.*", dfUTF16BE}}),
       {{"Makefile", Only(dfUTF16BE)}, {".bashrc", Only(dfUTF16BE)},
        {"/src/a.b.c", Only(dfUTF16BE)}}},
      {"dotless names and dot-files match on the name part of a path",
       Definitions({{"Makefile;README", dfUTF8}, {".*rc", dfUTF16LE}}),
       {{"/src/Makefile", Only(dfUTF8)},
        {"makefile", Only(dfUTF8)},
        {"/src/Makefile.am", kDefault},
        {"/src/README/x", kDefault},
        {"a.zip::Makefile", Only(dfUTF8)},
        {"/home/u/.bashrc", Only(dfUTF16LE)},
        {"/home/u/.bashrc.old", kDefault}}},
      {"a mask with a folder tests the whole path",
       Definitions({{"*/docs/*.txt", dfUTF32LE}}),
       {{"/x/docs/a.txt", Only(dfUTF32LE)}, {"/x/a.txt", kDefault}, {"docs/a.txt", kDefault}}},
      {"a damaged count keeps the built-in definitions",
       "[Prefs]\nDataFormatCount=2147483647\n" + Definition(0, "*.txt", dfBytes),
       {{"notes.xml", kXml}, {"a.txt", kText}}},
      {"a count above 1000 is damage",
       "[Prefs]\nDataFormatCount=1001\n" + Definition(0, "*.txt", dfBytes),
       {{"a.txt", kText}}},
      {"a negative count is nothing stored",
       "[Prefs]\nDataFormatCount=-7\n",
       {{"notes.xml", kXml}}},
      {"a count that is no number is nothing stored",
       "[Prefs]\nDataFormatCount=four\n",
       {{"notes.xml", kXml}}},
      {"a count beyond the stored sections gives empty definitions",
       "[Prefs]\nDataFormatCount=2\n" + Definition(0, "*.txt", dfBytes),
       {{"a.txt", Only(dfBytes)}, {"a.xml", kDefault}}},
      {"stored format numbers that name no format read as the system's",
       Definitions({{"*.a", 2}, {"*.b", 255}, {"*.c", -1}, {"*.d", 100000}, {"*.e", 103}}),
       {{"f.a", Only(dfWin1252)},
        {"f.b", Only(dfWin1252)},
        {"f.c", Only(dfWin1252)},
        {"f.d", Only(dfWin1252)},
        {"f.e", Only(dfWin950)}}},
      {"a default format that names no format reads as the system's",
       "[Prefs]\nDataFormatCount=0\nDefaultDataFormat=56\n",
       {{"a.txt", kDefault}}},
      {"missing keys of a definition",
       "[Prefs]\nDataFormatCount=1\n[DataFormat0]\nFileMask=*.txt\n",
       {{"a.txt", {dfWin1252, false, false, false, true}}}},
  };
  // A new object for each case, because a load without a usable count keeps the definitions
  // already held and one case would leak into the next.
  for (const TLookupCase& c : cases) {
    TScandroftPrefs prefs;
    // With an empty Store nothing is loaded at all, so the first case sees the object as its
    // constructor left it.
    if (!c.Store.empty()) LoadFromText(prefs, c.Store);
    for (const auto& [file, expected] : c.Files) {
      const TDataFormatChoice choice = prefs.GetDataFormat(file);
      // The file name is quoted so that the empty name and the name made of blanks can be read in
      // a failure message.
      const std::string where = std::string(c.Name) + ": \"" + file + "\"";
      // Compares the names of the formats rather than their numbers, so a failure prints something
      // readable.
      EXPECT_EQ(DataFormatNames[choice.DataFormat], DataFormatNames[expected.Format]) << where;
      EXPECT_EQ(choice.DetectXML, expected.DetectXML) << where;
      EXPECT_EQ(choice.DetectBinary, expected.DetectBinary) << where;
      EXPECT_EQ(choice.DetectUnicode, expected.DetectUnicode) << where;
      // The byte order mark is not part of TDataFormatChoice. It comes from a second lookup, which
      // has to settle on the same definition as the first.
      EXPECT_EQ(prefs.GetWriteBOM(file), expected.WriteBOM) << where;
    }
  }
}

// Follows the built-in list through a load from an empty store, a save, an edit of the store and a
// second load.
TEST_F(PrefsLookup, FreshStoreSavesTheFourDefinitions) {
  TScandroftPrefs prefs;
  TMemIniFile store("");
  // The store has no DataFormatCount, so this load must leave the four built-in definitions alone.
  prefs.LoadPrefs(store);
  ASSERT_EQ(prefs.DataFormats.size(), 4u);
  prefs.SavePrefs(store);
  // The fallback -1 can't be confused with a stored count, so a missing key fails here.
  EXPECT_EQ(store.ReadInteger("Prefs", "DataFormatCount", -1), 4);
  EXPECT_EQ(store.ReadString("DataFormat1", "FileMask", ""),
            "*.xml;*.dtd;*.xhtml;*.xsl;*.xslt;*.xsd");
  // From now on the stored list replaces the built-in one.
  store.WriteString("DataFormat1", "FileMask", "*.svg");
  // This object starts with the built-in "*.xml" definition again, which the load has to replace
  // with the stored "*.svg" one.
  TScandroftPrefs loaded;
  loaded.LoadPrefs(store);
  EXPECT_EQ(loaded.DataFormats[1]->Caption, "XML files");
  EXPECT_EQ(loaded.GetDataFormat("a.svg").DataFormat, dfUTF8);
  // No stored mask covers "a.xml" any more, so it drops to the default format. A dfUTF8 here would
  // mean the built-in mask survived the load.
  EXPECT_EQ(loaded.GetDataFormat("a.xml").DataFormat, dfWin1252);
}

// Masks are matched in a prepared form, and the mask text is a public field that can change at any
// time. A lookup after such a change must use the new text.
TEST_F(PrefsLookup, MasksFollowAnEditedMaskText) {
  TScandroftPrefs prefs;
  // This lookup comes before the edit on purpose: it gives the object a chance to keep masks that
  // the edit then makes stale.
  EXPECT_EQ(prefs.GetDataFormat("a.log").DetectUnicode, true);
  EXPECT_TRUE(prefs.GetWriteBOM("a.log"));
  // Index 3 is the built-in binary definition, with dfBytes and no byte order mark, so both
  // answers for "a.log" must flip.
  prefs.DataFormats[3]->FileMask = "*.log";
  EXPECT_EQ(prefs.GetDataFormat("a.log").DataFormat, dfBytes);
  EXPECT_FALSE(prefs.GetWriteBOM("a.log"));
  // The old text has to stop matching too: "*.png" is gone, so "a.png" gets the default format.
  EXPECT_EQ(prefs.GetDataFormat("a.png").DataFormat, dfWin1252);
}

// The system code page follows the locale; new definitions and the default
// format follow it.
class PrefsLocale : public TPrefsTest, public testing::WithParamInterface<std::pair<const char*, TVXDataFormat>> {
 protected:
  // The locale has to reach the base constructor, which sets the code page before the test body
  // builds any preferences. GoogleTest allows GetParam() in a fixture's constructor.
  PrefsLocale() : TPrefsTest(GetParam().first) {}
};

TEST_P(PrefsLocale, DefaultsFollowTheSystemCodePage) {
  const TVXDataFormat expected = GetParam().second;
  // Everything below compares with this value, so the test stops here if the locale did not give
  // the expected code page.
  ASSERT_EQ(SystemDataFormat, expected);
  TScandroftPrefs prefs;
  EXPECT_EQ(prefs.DefaultDataFormat, expected);
  EXPECT_EQ(prefs.GetDefaultDataFormat(), expected);
  EXPECT_EQ(TScandroftDataFormatPrefs().DataFormat, expected);
  // "a.txt" gets its format from the built-in text definition and "Makefile" from the default, so
  // the two lines cover separate paths to the system format.
  EXPECT_EQ(prefs.GetDataFormat("a.txt").DataFormat, expected);
  EXPECT_EQ(prefs.GetDataFormat("Makefile").DataFormat, expected);
  // A missing default reads as the system's, whatever the object held.
  prefs.DefaultDataFormat = dfUTF16BE;
  // The store has a [Prefs] section but no DefaultDataFormat key. TabSize only makes it a store
  // that is not empty.
  LoadFromText(prefs, "[Prefs]\nTabSize=4\n");
  EXPECT_EQ(prefs.DefaultDataFormat, expected);
}

INSTANTIATE_TEST_SUITE_P(Locales, PrefsLocale,
                         // A UTF-8 character set reads text as UTF-8; a
                         // legacy one takes its language's code page.
                         testing::Values(std::pair{"C", dfWin1252},
                                         std::pair{"ja_JP.EUC-JP", dfWin932},
                                         std::pair{"ru_RU.KOI8-R", dfWin1251},
                                         std::pair{"de_DE.ISO-8859-1", dfWin1252},
                                         std::pair{"ja_JP.UTF-8", dfUTF8},
                                         std::pair{"de_DE.UTF-8", dfUTF8}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter name, and the names must differ within the suite.
                           // "ja_JP.EUC-JP" becomes "ja_JP_EUC_JP" and "ja_JP.UTF-8" becomes
                           // "ja_JP_UTF_8".
                           std::string name = info.param.first;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace scandroft::test
