// Random preference objects survive the store and Assign field by field.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/ui/prefs_test_support.h"
#include "ui/colors/regex_colors.h"
#include "ui/colors/results_colors.h"
#include "ui/prefs/data_format_prefs.h"
#include "ui/prefs/editor_prefs.h"
#include "ui/prefs/scheme_extensions.h"

namespace scandroft::test {
namespace {

// Fills preference objects with seeded random values and checks that nothing changes on the way
// through an INI file or through Assign. For each seed the test saves one object to disk, loads it
// into a second object that already holds other random values, and assigns it to a third. Both
// results are compared field by field with the original and must then answer the same scheme and
// encoding lookups. A preference is covered only if it is both filled in Fill and compared in
// ExpectSamePrefs.
class TRandomPrefs {
 public:
  // The engine's sequence is fixed by the seed, but the standard leaves the distributions to the
  // library. A failing seed can be repeated with the same library and may give other values with
  // another one.
  explicit TRandomPrefs(unsigned seed) : FRandom(seed) {}

  // Each draw advances the one generator, so adding or moving a line changes every later value for
  // a given seed.
  void Fill(TScandroftPrefs& p) {
    p.HiddenFiles = Bool();
    p.NetworkGlob = Bool();
    p.NetworkWorkgroup = Bool();
    // Converted before it is stored. Text() may contain a byte that is not UTF-8, so what must
    // come back is the converted wide text, not the original bytes.
    p.PermanentExclusion = Utf8ToWide(Text());
    p.PermanentExclusionRegex = Bool();
    p.ShowSkippedBinaryFiles = Bool();
    p.DefaultBackupType = static_cast<TBackupType>(Int(btNone, btHistory));
    p.ResultsFold = Bool();
    p.RegexShowSpaces = Bool();
    p.RegexShowParas = Bool();
    p.EditShowSpaces = Bool();
    p.EditShowParas = Bool();
    // Includes zero and negative widths. They must come back as they were, so neither the load nor
    // Assign may clamp them.
    p.TabSize = Int(-5, 100);
    // Covers the whole int range, so colours with the high bits set and negative values must
    // survive being written as numbers.
    p.ColorCaret = static_cast<TColor>(Int(INT32_MIN, INT32_MAX));
    p.ColorCaretAlternate = static_cast<TColor>(Int(0, 0xFFFFFF));
    p.ColorCaretGhost = Bool() ? clDefault : clHighlight;
    p.CaretBlinking = Int(-1, 3);
    p.CaretShape = Int(-1, 3);
    // The preset numbers are drawn independently of the colours further down. A load that rebuilt
    // the colours from the preset would fail the comparison.
    p.RegexColorsPreset = Int(-1, 99);
    p.ResultsColorsPreset = Int(-1, 99);
    p.SyntaxColorsPreset = Int(-1, 99);
    // The full range of the 8-bit field; both 0 and 255 must be stored and read back as valid.
    p.RememberSearchTerms = static_cast<std::uint8_t>(Int(0, 255));
    p.MyDocsFolder = Text();
    p.UseMyDocsFolder = Bool();
    p.ExpandPlaceholders = Bool();
    p.PreserveFileDate = Bool();
    p.UseRecycleBin = Bool();
    p.ShowBackupFiles = Bool();
    p.ResultsRelativePaths = Bool();
    // A new object already holds the built-in definitions, and push_back would only add to them.
    p.DataFormats.clear();
    // The count is drawn once, when the loop starts. Zero is a valid result: an empty list must be
    // stored as a count of 0 and must not come back as the built-in definitions.
    for (int i = Int(0, 6); i > 0; --i) {
      auto d = std::make_unique<TScandroftDataFormatPrefs>();
      d->Caption = Text();
      d->FileMask = Text();
      d->DataFormat = Format();
      d->DetectXML = Bool();
      d->DetectBinary = Bool();
      d->DetectUnicode = Bool();
      d->WriteBOM = Bool();
      p.DataFormats.push_back(std::move(d));
    }
    p.DefaultDataFormat = Format();
    p.DefaultDetectBinary = Bool();
    p.DefaultDetectUnicode = Bool();
    for (TVXFontData* font : {&p.RegexFont, &p.EditFont}) {
      font->Size = Int(-30, 30);
      font->Pitch = static_cast<TFontPitch>(Int(fpDefault, fpFixed));
      // Only bold and italic are drawn because a font section stores just these two as keys.
      // Another style could not survive the file.
      font->Style = static_cast<TFontStyles>((Bool() ? fsBold : 0) | (Bool() ? fsItalic : 0));
      font->Charset = static_cast<std::uint8_t>(Int(0, 255));
      font->Name = Text();
    }
    // The casts give the list one element type. The print colour sets are left out because they
    // are derived from these below.
    for (TSyntaxColors* set : {static_cast<TSyntaxColors*>(&p.RegexColors()),
                               static_cast<TSyntaxColors*>(&p.ResultsColors()), &p.SyntaxColors()})
      for (int i = 0; i < set->Count(); ++i) {
        // Taken by reference, so the assignments change the set itself.
        TSyntaxColor& c = set->GetColors(i);
        c.FGColor = Color();
        c.BGColor = Color();
        // The upper bound has all four styles set, while the fonts above are limited to two.
        c.Style = static_cast<TFontStyles>(Int(0, fsBold | fsItalic | fsUnderline | fsStrikeOut));
      }
    // Has to follow the colour loop. Otherwise the print sets would still reflect the old colours
    // and differ from those of a loaded object.
    p.DerivePrintColors();
    // There is one entry for each installed scheme, so this does nothing unless schemes were
    // listed before the object was built.
    for (int i = 0; i < p.SchemeExtensions().Count(); ++i) p.SchemeExtensions().SetExtensions(i, Text());
    p.Editors.clear();
    for (int i = Int(0, 4); i > 0; --i) {
      auto e = std::make_unique<TScandroftEditorPrefs>();
      e->Caption = Text();
      e->CommandLine = Text();
      e->WorkingFolder = Text();
      e->Extensions = Text();
      e->Default = Bool();
      p.Editors.push_back(std::move(e));
    }
  }

 private:
  bool Bool() { return Int(0, 1) == 1; }
  // Half of the draws come from a short list with system colours and plain values, which a purely
  // random 24-bit number would hardly ever hit. The index range 0 to 5 has to match the six
  // entries.
  TColor Color() {
    const TColor some[] = {clDefault, clHighlight, clWindowText, 0x000000, 0xFFFFFF, 0x101010};
    return Bool() ? some[Int(0, 5)] : static_cast<TColor>(Int(0, 0xFFFFFF));
  }
  // Both ends are included, and low must not be above high. Int(0, 1) yields 0 or 1.
  int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }
  // Draws again until the number names a format, because the numbering has gaps: 2, for one, names
  // none. Such a number would be read back as the system's format and break the comparison.
  TVXDataFormat Format() {
    for (;;) {
      const int value = Int(0, kDataFormatCount - 1);
      if (IsDefinedFormat(value)) return static_cast<TVXDataFormat>(value);
    }
  }
  // Texts the store must escape: line breaks, "=", brackets, quotes,
  // blanks at either end, NUL and bytes that are not UTF-8.
  std::string Text() {
    // The NUL piece is built from a count and a character, since a "\0" literal would give an
    // empty string.
    static const std::string pieces[] = {"*.txt", ";", " ", "=", "[x]", "\"", "\n", "\r",
                                         "\\", "\xC3\xA9", "\xFF", std::string(1, '\0'),
                                         "/home/u", "%s", "::"};
    std::string text;
    // Joins up to six pieces, possibly none. Neighbours can combine into new sequences, such as
    // "\r" and "\n" into a Windows line break, or leave a blank at the very end.
    for (int i = Int(0, 6); i > 0; --i) text += pieces[Int(0, std::size(pieces) - 1)];
    return text;
  }

  std::mt19937 FRandom;
};

// The count is asserted first so that the loop can't index past the end of b. The assertion leaves
// only this function, and the caller goes on with its other fields. A failure reads like "regex3",
// the set and the entry.
void ExpectSameColors(const TSyntaxColors& a, const TSyntaxColors& b, const char* name) {
  ASSERT_EQ(a.Count(), b.Count()) << name;
  for (int i = 0; i < a.Count(); ++i) {
    EXPECT_EQ(a.GetColors(i).FGColor, b.GetColors(i).FGColor) << name << i;
    EXPECT_EQ(a.GetColors(i).BGColor, b.GetColors(i).BGColor) << name << i;
    EXPECT_EQ(a.GetColors(i).Style, b.GetColors(i).Style) << name << i;
  }
}

// Lists the fields by hand, so a new preference goes unchecked until it is added here and in Fill.
void ExpectSamePrefs(const TScandroftPrefs& a, const TScandroftPrefs& b) {
  EXPECT_EQ(a.RegexFont, b.RegexFont);
  EXPECT_EQ(a.EditFont, b.EditFont);
  ExpectSameColors(a.RegexColors(), b.RegexColors(), "regex");
  ExpectSameColors(a.ResultsColors(), b.ResultsColors(), "results");
  ExpectSameColors(a.SyntaxColors(), b.SyntaxColors(), "syntax");
  // The original's print sets were derived in Fill. Equality here shows that loading and Assign
  // bring them up to date as well.
  ExpectSameColors(a.GetPrintResultsColors(), b.GetPrintResultsColors(), "print results");
  ExpectSameColors(a.GetPrintSyntaxColors(), b.GetPrintSyntaxColors(), "print syntax");
  ASSERT_EQ(a.SchemeExtensions().Count(), b.SchemeExtensions().Count());
  for (int i = 0; i < a.SchemeExtensions().Count(); ++i)
    EXPECT_EQ(a.SchemeExtensions().Extensions(i), b.SchemeExtensions().Extensions(i)) << i;
  EXPECT_EQ(a.HiddenFiles, b.HiddenFiles);
  EXPECT_EQ(a.NetworkGlob, b.NetworkGlob);
  EXPECT_EQ(a.NetworkWorkgroup, b.NetworkWorkgroup);
  EXPECT_EQ(a.PermanentExclusion, b.PermanentExclusion);
  EXPECT_EQ(a.PermanentExclusionRegex, b.PermanentExclusionRegex);
  EXPECT_EQ(a.ShowSkippedBinaryFiles, b.ShowSkippedBinaryFiles);
  EXPECT_EQ(a.DefaultBackupType, b.DefaultBackupType);
  EXPECT_EQ(a.ResultsFold, b.ResultsFold);
  EXPECT_EQ(a.RegexShowSpaces, b.RegexShowSpaces);
  EXPECT_EQ(a.RegexShowParas, b.RegexShowParas);
  EXPECT_EQ(a.EditShowSpaces, b.EditShowSpaces);
  EXPECT_EQ(a.EditShowParas, b.EditShowParas);
  EXPECT_EQ(a.TabSize, b.TabSize);
  EXPECT_EQ(a.ColorCaret, b.ColorCaret);
  EXPECT_EQ(a.ColorCaretAlternate, b.ColorCaretAlternate);
  EXPECT_EQ(a.ColorCaretGhost, b.ColorCaretGhost);
  EXPECT_EQ(a.CaretBlinking, b.CaretBlinking);
  EXPECT_EQ(a.CaretShape, b.CaretShape);
  EXPECT_EQ(a.RegexColorsPreset, b.RegexColorsPreset);
  EXPECT_EQ(a.ResultsColorsPreset, b.ResultsColorsPreset);
  EXPECT_EQ(a.SyntaxColorsPreset, b.SyntaxColorsPreset);
  EXPECT_EQ(a.RememberSearchTerms, b.RememberSearchTerms);
  EXPECT_EQ(a.MyDocsFolder, b.MyDocsFolder);
  EXPECT_EQ(a.UseMyDocsFolder, b.UseMyDocsFolder);
  EXPECT_EQ(a.ExpandPlaceholders, b.ExpandPlaceholders);
  EXPECT_EQ(a.PreserveFileDate, b.PreserveFileDate);
  EXPECT_EQ(a.UseRecycleBin, b.UseRecycleBin);
  EXPECT_EQ(a.ShowBackupFiles, b.ShowBackupFiles);
  EXPECT_EQ(a.ResultsRelativePaths, b.ResultsRelativePaths);
  ASSERT_EQ(a.DataFormats.size(), b.DataFormats.size());
  // Compared by position, since the first matching definition wins and a changed order would
  // change lookups.
  for (std::size_t i = 0; i < a.DataFormats.size(); ++i) {
    const TScandroftDataFormatPrefs& x = *a.DataFormats[i];
    const TScandroftDataFormatPrefs& y = *b.DataFormats[i];
    EXPECT_EQ(x.Caption, y.Caption) << i;
    EXPECT_EQ(x.FileMask, y.FileMask) << i;
    EXPECT_EQ(x.DataFormat, y.DataFormat) << i;
    EXPECT_EQ(x.DetectXML, y.DetectXML) << i;
    EXPECT_EQ(x.DetectBinary, y.DetectBinary) << i;
    EXPECT_EQ(x.DetectUnicode, y.DetectUnicode) << i;
    EXPECT_EQ(x.WriteBOM, y.WriteBOM) << i;
  }
  EXPECT_EQ(a.DefaultDataFormat, b.DefaultDataFormat);
  EXPECT_EQ(a.DefaultDetectBinary, b.DefaultDetectBinary);
  EXPECT_EQ(a.DefaultDetectUnicode, b.DefaultDetectUnicode);
  ASSERT_EQ(a.GetEditorCount(), b.GetEditorCount());
  for (int i = 0; i < a.GetEditorCount(); ++i) {
    const TScandroftEditorPrefs& x = a.GetEditor(i);
    const TScandroftEditorPrefs& y = b.GetEditor(i);
    EXPECT_EQ(x.Caption, y.Caption) << i;
    EXPECT_EQ(x.CommandLine, y.CommandLine) << i;
    EXPECT_EQ(x.WorkingFolder, y.WorkingFolder) << i;
    EXPECT_EQ(x.Extensions, y.Extensions) << i;
    EXPECT_EQ(x.Default, y.Default) << i;
  }
}

class PrefsRoundTrip : public TPrefsTest {
 protected:
  // Runs after the base constructor, which listed a folder without schemes, and so replaces that
  // list. Without it the scheme extensions would be empty and their comparison would prove
  // nothing. The base destructor puts the normal list back.
  PrefsRoundTrip() { ListInstalledSchemes(SCANDROFT_SCHEME_DIR); }
};

TEST_F(PrefsRoundTrip, RandomObjectsThroughTheStoreAndAssign) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    // Adds the seed to each failure below, including those reported inside the helper functions.
    SCOPED_TRACE("seed " + std::to_string(seed));
    TScandroftPrefs original;
    TRandomPrefs(seed).Fill(original);

    // Through the file, not only the store in memory.
    TTempDir dir;
    {
      // The inner block ends this store's life before the file is opened again, so the second
      // store can only know what reached the disk.
      TMemIniFile store(dir / "Scandroft3.ini");
      original.SavePrefs(store);
      store.UpdateFile();
    }
    TMemIniFile store(dir / "Scandroft3.ini");
    // An empty error text means that the file, with all its escaped line breaks and quotes, could
    // be read back.
    EXPECT_EQ(store.LoadError(), "");
    TScandroftPrefs loaded;
    // Seeds 1001 to 1060 never meet the originals' 1 to 60. A key that was not saved, or not read,
    // would leave one of these unrelated values behind.
    TRandomPrefs(seed + 1000).Fill(loaded);  // whatever it held before
    loaded.LoadPrefs(store);
    ExpectSamePrefs(loaded, original);

    TScandroftPrefs copy;
    copy.Assign(original);
    ExpectSamePrefs(copy, original);
    // The saved text also covers the order of lists and any stored value that ExpectSamePrefs does
    // not compare.
    EXPECT_EQ(SavedText(copy), SavedText(original));

    // The copies decide every lookup as the original does.
    for (const char* file : {"a.txt", "/x/notes.XML", "Makefile", ".bashrc", "*.txt", "%s"}) {
      EXPECT_EQ(loaded.FindScheme(file), original.FindScheme(file)) << file;
      EXPECT_EQ(copy.FindScheme(file), original.FindScheme(file)) << file;
      const TDataFormatChoice x = original.GetDataFormat(file);
      // Both copies go through the same checks, once after the file and once after Assign.
      for (const TScandroftPrefs* other : {&loaded, &copy}) {
        const TDataFormatChoice y = other->GetDataFormat(file);
        EXPECT_EQ(y.DataFormat, x.DataFormat) << file;
        EXPECT_EQ(y.DetectXML, x.DetectXML) << file;
        EXPECT_EQ(y.DetectBinary, x.DetectBinary) << file;
        EXPECT_EQ(y.DetectUnicode, x.DetectUnicode) << file;
        EXPECT_EQ(other->GetWriteBOM(file), original.GetWriteBOM(file)) << file;
      }
    }
  }
}

}  // namespace
}  // namespace scandroft::test
