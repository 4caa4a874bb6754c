// The preferences object: defaults, the keys it stores, fallbacks, copies
// and the program-wide instance.
#include <gtest/gtest.h>

#include <string>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "tests/ui/prefs_test_support.h"
#include "ui/prefs/data_format_prefs.h"
#include "ui/prefs/editor_prefs.h"
#include "ui/ui.h"

namespace scandroft::test {
namespace {

// Pins down what the preferences write, what they fall back to and how they are copied. Most tests
// load INI text into a TScandroftPrefs, or save one into a store in memory, and then read single
// fields or keys. They distinguish settings that keep their current value when a key is missing
// from those that return to a fixed one. The last test uses the program-wide object instead, which
// outlives the test, so it has to undo its change.
class PrefsStore : public TPrefsTest {};

TEST_F(PrefsStore, DefaultsAndTheKeysSavedInOrder) {
  TScandroftPrefs prefs;
  TMemIniFile store("");
  prefs.SavePrefs(store);
  // Copies one section key by key into a store of its own and returns its text. ReadSection
  // supplies the keys in order, so the comparisons below check the order of the keys too, but not
  // the order of the sections.
  auto section = [&](const std::string& name) {
    TMemIniFile one("");
    for (const std::string& key : store.ReadSection(name))
      one.WriteString(name, key, store.ReadString(name, key, ""));
    return one.ToText();
  };
  // MyDocsFolder equals the home folder because the fixture's home has no Documents folder.
  // DefaultDataFormat is 10, the number of dfWin1252, only because the fixture runs with the "C"
  // locale.
  EXPECT_EQ(section("Prefs"),
            "[Prefs]\n"
            "HiddenFiles=0\nNetworkGlob=0\nNetworkWorkgroup=1\n"
            "PermanentExclusion=*.bak;*.~*;Backup*;Working copy*\nPermanentExclusionRegex=0\n"
            "ShowSkippedBinaryFiles=1\nDefaultBackupType=4\nResultsFold=0\n"
            "RememberSearchTerms=0\nUseMyDocsFolder=0\nMyDocsFolder=" + Home() + "\n"
            "ExpandPlaceholders=1\nPreserveFileDate=0\nUseRecycleBin=1\nShowBackupFiles=0\n"
            "ResultsRelativePaths=0\nDataFormatCount=4\n"
            "DefaultDataFormat=10\nDefaultDetectBinary=1\nDefaultDetectUnicode=1\n"
            "RegexShowSpaces=1\nRegexShowParas=1\nEditShowSpaces=0\nEditShowParas=0\n"
            "TabSize=8\nColorCaret=0\nColorCaretAlternate=16777215\nColorCaretGhost=255\n"
            "CaretBlinking=2\nCaretShape=2\nEditorCount=0\n");
  // The text and source definitions carry the system's format, 10 here, while XML is fixed at 1
  // and binary at 0. Their order is part of the format, since the first match wins.
  EXPECT_EQ(section("DataFormat0") + section("DataFormat1") + section("DataFormat2") +
                section("DataFormat3"),
            "[DataFormat0]\nCaption=Text files\nFileMask=*.txt\nDataFormat=10\n"
            "DetectXML=0\nDetectBinary=0\nDetectUnicode=1\nWriteBOM=1\n"
            "[DataFormat1]\nCaption=XML files\nFileMask=*.xml;*.dtd;*.xhtml;*.xsl;*.xslt;*.xsd\n"
            "DataFormat=1\nDetectXML=1\nDetectBinary=0\nDetectUnicode=0\nWriteBOM=0\n"
            "[DataFormat2]\nCaption=Source code files\nFileMask=*.htm;*.html;*.cs;*.bas;*.vb;"
            "*.java;*.pas;*.dfm;*.c;*.cpp;*.h;*.hpp;*.pl;*.php;*.py\n"
            "DataFormat=10\nDetectXML=0\nDetectBinary=0\nDetectUnicode=1\nWriteBOM=0\n"
            "[DataFormat3]\nCaption=Binary files\nFileMask=*.gif;*.png;*.jpg;*.jpeg;*.exe;*.dll\n"
            "DataFormat=0\nDetectXML=0\nDetectBinary=0\nDetectUnicode=0\nWriteBOM=0\n");
  // Both fonts start out alike. The style is stored as separate Bold and Italic keys.
  for (const char* font : {"RegexFont", "EditFont"})
    EXPECT_EQ(section(font), std::string("[") + font +
                                 "]\nSize=10\nPitch=0\nBold=0\nItalic=0\nCharset=0\nName=Courier New\n");
  // The preset, then six keys an entry: 13 regex, 17 results, 31 syntax
  // entries.
  const struct {
    const char* Name;
    int Entries;
  } sets[] = {{"RegexColors", 13}, {"ScandroftColors", 17}, {"SyntaxColors", 31}};
  for (const auto& set : sets) {
    const std::vector<std::string> keys = store.ReadSection(set.Name);
    // For 13 entries this is 1 + 6 * 13 = 79 keys. It is asserted because keys[0] and keys.back()
    // need a list that is not empty.
    ASSERT_EQ(keys.size(), 1u + 6u * set.Entries) << set.Name;
    EXPECT_EQ(keys[0], "Preset");
    // Entries count from 0, so the last key of the 13 regex entries is "S12".
    EXPECT_EQ(keys.back(), "S" + std::to_string(set.Entries - 1));
  }
  // The fallback 0 differs from the expected colour, so a key that was not written fails as well.
  EXPECT_EQ(store.ReadInteger("RegexColors", "BG2", 0), 0xFFC080);
  EXPECT_TRUE(store.ReadBool("ScandroftColors", "S3", false));  // replaced text: struck out
  EXPECT_FALSE(store.SectionExists("Extensions"));  // no schemes installed
  EXPECT_EQ(prefs.GetEditorCount(), 0);
}

TEST_F(PrefsStore, MyDocsFolderDefaultsToTheDocumentsFolder) {
  // The folder has to exist before the object is built, because the constructor already picks the
  // default.
  ASSERT_TRUE(CreateDir(Home() + "/Documents"));
  TScandroftPrefs prefs;
  EXPECT_EQ(prefs.MyDocsFolder, Home() + "/Documents");
  prefs.MyDocsFolder = "/elsewhere";
  // SetDefaults must look for the folder again and replace the path set by hand.
  prefs.SetDefaults();
  EXPECT_EQ(prefs.MyDocsFolder, Home() + "/Documents");
}

// Sets each field to something other than its default, then loads a store with a single key. What
// a field holds afterwards tells whether the load kept it, reset it or read it.
TEST_F(PrefsStore, MissingKeysKeepTheCurrentValueOrTheirFixedFallback) {
  TScandroftPrefs prefs;
  prefs.RememberSearchTerms = 2;
  prefs.TabSize = 3;
  prefs.CaretShape = 0;
  prefs.UseRecycleBin = false;
  prefs.DefaultDataFormat = dfUTF8;
  prefs.DefaultDetectBinary = false;
  prefs.DefaultDetectUnicode = false;
  prefs.SyntaxColorsPreset = 4;
  // Three definitions instead of four: a load that restored the built-in list would be noticed by
  // the size.
  prefs.DataFormats.pop_back();
  // One editor is present so that emptying the list can be seen. A missing EditorCount means no
  // editors, whereas a missing DataFormatCount keeps the current definitions.
  prefs.Editors.push_back(std::make_unique<TScandroftEditorPrefs>());
  LoadFromText(prefs, "[Prefs]\nHiddenFiles=1\n");
  EXPECT_TRUE(prefs.HiddenFiles);
  // Current values stay...
  EXPECT_EQ(prefs.TabSize, 3);
  EXPECT_EQ(prefs.CaretShape, 0);
  EXPECT_FALSE(prefs.UseRecycleBin);
  EXPECT_EQ(prefs.SyntaxColorsPreset, 4);
  EXPECT_EQ(prefs.DataFormats.size(), 3u);
  // ...except where the fallback is fixed.
  EXPECT_EQ(prefs.RememberSearchTerms, 0);
  EXPECT_EQ(prefs.DefaultDataFormat, dfWin1252);
  EXPECT_TRUE(prefs.DefaultDetectBinary);
  EXPECT_TRUE(prefs.DefaultDetectUnicode);
  EXPECT_EQ(prefs.GetEditorCount(), 0);
}

// Covers both sides of each limit. RememberSearchTerms takes 0 to 255, and -1 must give 0, not
// wrap around to 255. EditorCount takes up to 1000, and 1001 gives no editors at all instead of
// being cut to 1000. "$" marks a hexadecimal number, so $7FFFFFFF is 2147483647.
TEST_F(PrefsStore, StoredValuesThatDoNotFit) {
  const struct {
    const char* Store;
    int Remember;
    int Editors;
  } cases[] = {
      {"RememberSearchTerms=1\n", 1, 0},
      {"RememberSearchTerms=255\n", 255, 0},
      {"RememberSearchTerms=256\n", 0, 0},
      {"RememberSearchTerms=-1\n", 0, 0},
      {"RememberSearchTerms=two\n", 0, 0},
      {"EditorCount=2\n", 0, 2},
      {"EditorCount=1000\n", 0, 1000},
      {"EditorCount=1001\n", 0, 0},
      {"EditorCount=-2147483648\n", 0, 0},
      {"EditorCount=$7FFFFFFF\n", 0, 0},
  };
  for (const auto& c : cases) {
    TScandroftPrefs prefs;
    // Starting from 2 and from one editor shows that an unusable number resets the setting and
    // does not just leave it alone.
    prefs.RememberSearchTerms = 2;
    prefs.Editors.push_back(std::make_unique<TScandroftEditorPrefs>());
    LoadFromText(prefs, std::string("[Prefs]\n") + c.Store);
    EXPECT_EQ(prefs.RememberSearchTerms, c.Remember) << c.Store;
    // With a count of 1000 and no editor sections, the list still gets 1000 entries, each with
    // missing keys.
    EXPECT_EQ(prefs.GetEditorCount(), c.Editors) << c.Store;
  }
}

TEST_F(PrefsStore, Editors) {
  TScandroftPrefs prefs;
  LoadFromText(prefs,
               "[Prefs]\nEditorCount=2\n"
               "[Editor0]\nCaption=vim\nCommandLine=gvim \"%s\"\nWorkingFolder=/tmp\n"
               "Extensions=*.txt;*.c\nDefault=1\n"
               "[Editor1]\nCommandLine=kate\n");
  // Asserted because the lines below refer to both entries.
  ASSERT_EQ(prefs.GetEditorCount(), 2);
  // A reference into the list, valid only while the editors are not changed or loaded again.
  const TScandroftEditorPrefs& vim = prefs.GetEditor(0);
  EXPECT_EQ(vim.Caption, "vim");
  EXPECT_EQ(vim.CommandLine, "gvim \"%s\"");
  EXPECT_EQ(vim.WorkingFolder, "/tmp");
  EXPECT_EQ(vim.Extensions, "*.txt;*.c");
  EXPECT_TRUE(vim.Default);
  // Missing keys read as empty or off, not as a new editor's caption.
  const TScandroftEditorPrefs& kate = prefs.GetEditor(1);
  EXPECT_EQ(kate.Caption, "");
  EXPECT_EQ(kate.CommandLine, "kate");
  EXPECT_FALSE(kate.Default);
  EXPECT_EQ(TScandroftEditorPrefs().Caption, "New Editor");
  // With two editors the valid indexes are 0 and 1. One past the end and -1 must both throw.
  EXPECT_THROW(prefs.GetEditor(2), ERangeError);
  EXPECT_THROW(prefs.GetEditor(-1), ERangeError);
}

// A definition as it is before anyone edits it: only WriteBOM is on, and the empty mask takes no
// file until one is entered.
TEST_F(PrefsStore, NewDefinition) {
  const TScandroftDataFormatPrefs definition;
  EXPECT_EQ(definition.Caption, "New text encoding definition");
  EXPECT_EQ(definition.FileMask, "");
  EXPECT_EQ(definition.DataFormat, dfWin1252);
  EXPECT_FALSE(definition.DetectXML);
  EXPECT_FALSE(definition.DetectBinary);
  EXPECT_FALSE(definition.DetectUnicode);
  EXPECT_TRUE(definition.WriteBOM);
}

// A store written by a later build keeps what this one does not know.
TEST_F(PrefsStore, SavingKeepsWhatItDoesNotKnow) {
  TMemIniFile store("");
  // The count says six definitions, but only sections 0, 4 and 5 exist. The others test the name
  // rule for numbered sections: one in lower case, one with letters after the prefix, one with no
  // number, and one whose number does not fit in 32 bits.
  ASSERT_EQ(store.SetText("[Prefs]\nDataFormatCount=6\nFutureSwitch=1\n"
                          "[DataFormat0]\nFileMask=*.a\nFutureKey=x\n"
                          "[DataFormat4]\nFileMask=*.e\n[DataFormat5]\nFileMask=*.f\n"
                          "[dataformat17]\nFileMask=*.q\n[DataFormatDefaults]\nKeep=1\n"
                          "[DataFormat]\nKeep=1\n[DataFormat99999999999999]\nx=1\n"
                          "[RegexFont]\nName=Liberation Mono\nSize=11\n"
                          "[RegexColors]\nPreset=3\nColor0=123\n"
                          "[Extensions]\nXML.vxcscs=*.xml\n"
                          "[ProxySettings]\nProxyPort=3128\n"
                          "[Editor3]\nCaption=stale\n[Window]\nLeft=10\n"),
            "");
  TScandroftPrefs prefs;
  prefs.LoadPrefs(store);
  // Confirms that the load accepted all six, including the three without a section, before the
  // list is cut.
  ASSERT_EQ(prefs.DataFormats.size(), 6u);
  // Destroys definitions 4 and 5, so their sections in the store are left over from a longer list.
  prefs.DataFormats.resize(4);
  // Saves into the store that was loaded, not a new one. Only then can the save keep or remove
  // what was already there.
  prefs.SavePrefs(store);
  EXPECT_EQ(store.ReadString("Prefs", "FutureSwitch", ""), "1");
  EXPECT_EQ(store.ReadString("DataFormat0", "FutureKey", ""), "x");
  EXPECT_EQ(store.ReadString("RegexFont", "Name", ""), "Liberation Mono");
  EXPECT_EQ(store.ReadString("RegexColors", "Color0", ""), "123");
  EXPECT_EQ(store.ReadInteger("RegexColors", "Preset", 0), 3);
  // No scheme is installed here, so this entry belongs to a scheme the program does not know, and
  // it must not be dropped.
  EXPECT_EQ(store.ReadString("Extensions", "XML.vxcscs", ""), "*.xml");
  EXPECT_EQ(store.ReadInteger("ProxySettings", "ProxyPort", 0), 3128);
  EXPECT_EQ(store.ReadInteger("Window", "Left", 0), 10);
  // The prefix alone does not make a numbered section: a name with other letters after it, or with
  // nothing after it, stays.
  EXPECT_TRUE(store.SectionExists("DataFormatDefaults"));
  EXPECT_TRUE(store.SectionExists("DataFormat"));
  // Numbered sections past the saved lists are read by no one.
  for (const char* gone : {"DataFormat4", "DataFormat5", "DataFormat17", "Editor3",
                           "DataFormat99999999999999"})
    EXPECT_FALSE(store.SectionExists(gone)) << gone;
  // The last of the four saved definitions marks the boundary: 3 stays and 4 goes. The loaded text
  // had no such section, so the save wrote it.
  EXPECT_TRUE(store.SectionExists("DataFormat3"));
}

// Changes a source, assigns it, then edits the copy and checks that the source does not follow.
TEST_F(PrefsStore, AssignCopiesDeeply) {
  TScandroftPrefs source;
  source.PermanentExclusion = u"*.o";
  source.PermanentExclusionChanged = true;
  source.TabSize = 2;
  source.DataFormats[0]->FileMask = "*.text";
  source.Editors.push_back(std::make_unique<TScandroftEditorPrefs>());
  source.Editors[0]->CommandLine = "kate";
  ASSERT_EQ(source.GetDataFormat("a.text").DetectUnicode, true);  // masks built
  TScandroftPrefs copy;
  copy.Assign(source);
  EXPECT_EQ(SavedText(copy), SavedText(source));
  // The saved text does not show this flag, so it needs its own check.
  EXPECT_TRUE(copy.PermanentExclusionChanged);
  // The compiled masks must agree with the exclusion text after Assign, or the copy would exclude
  // other files than its text says.
  EXPECT_TRUE(copy.ExclusionMasks.Matches("/a.o", "a.o"));
  ASSERT_EQ(copy.GetEditorCount(), 1);
  // Different addresses show that the copy owns its own editors. Equal text alone would not.
  EXPECT_NE(copy.Editors[0].get(), source.Editors[0].get());
  EXPECT_NE(copy.DataFormats[0].get(), source.DataFormats[0].get());
  // Edits of the copy leave the source alone.
  copy.DataFormats[0]->FileMask = "*.md";
  copy.Editors[0]->CommandLine = "vim";
  copy.DataFormats.pop_back();
  EXPECT_EQ(source.DataFormats.size(), 4u);
  EXPECT_EQ(source.Editors[0]->CommandLine, "kate");
  EXPECT_TRUE(source.GetDataFormat("a.text").DetectUnicode);
  // DetectXML tells the two apart. In the source no mask takes "a.md", so the default applies and
  // it is on; in the copy definition 0 takes the file, and there it is off.
  EXPECT_TRUE(source.GetDataFormat("a.md").DetectXML);
  EXPECT_FALSE(copy.GetDataFormat("a.md").DetectXML);
  EXPECT_TRUE(copy.GetDataFormat("a.md").DetectUnicode);
  // Assigning an object to itself must not empty its lists before copying them. Three definitions
  // are left because one was removed above.
  copy.Assign(copy);
  EXPECT_EQ(copy.DataFormats.size(), 3u);
}

// Runs without the fixture, so the locale and home folder are those of the test process. It
// therefore checks only the number of definitions and no value that depends on them.
TEST(Prefs, ProgramWideObject) {
  InitUi();
  TScandroftPrefs* prefs = Prefs();
  ASSERT_NE(prefs, nullptr);
  // Both functions must return the same object, or a change made through one would be missed
  // through the other.
  EXPECT_EQ(BasePrefs(), prefs);
  EXPECT_EQ(prefs->DataFormats.size(), 4u);
  // A value other than the default marks the object, so that a second InitUi which replaced or
  // reset it would be caught.
  prefs->TabSize = 5;
  InitUi();
  EXPECT_EQ(Prefs(), prefs);
  EXPECT_EQ(Prefs()->TabSize, 5);
  // Puts back the default width, since the object stays alive for later tests in the same process.
  prefs->TabSize = 8;
}

}  // namespace
}  // namespace scandroft::test
