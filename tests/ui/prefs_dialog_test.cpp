/*
 * Checks how TPrefsDialogModel carries preferences through a session of editing. Load fills the
 * model's working state, the edits go to the shown entry, the lists and the colour pages, and
 * StoreInto writes the result back; until then the preferences keep their old values, which is
 * what lets a cancelled dialog change nothing. Definitions and editors are ordered lists with one
 * selected entry, and what was typed into that entry must stay with it when the selection or the
 * order changes. The scheme tests also share the global list of installed schemes, which has to be
 * refreshed before the model's bindings are rebuilt from it.
 */
#include "ui/prefs_dialog/prefs_dialog_model.h"

#include <gtest/gtest.h>

#include "editor_controls/schemes/cscs_list.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "platform/files.h"
#include "tests/support/file_io.h"
#include "tests/ui/prefs_test_support.h"
#include "editor_controls/schemes/cscs_parser.h"
#include "ui/colors/regex_colors.h"
#include "ui/colors/results_colors.h"
#include "ui/encoding_list.h"
#include "ui/prefs/data_format_prefs.h"
#include "ui/prefs/editor_prefs.h"
#include "ui/prefs/scheme_extensions.h"

namespace scandroft {
namespace {

using test::ReadFile;
using test::SavedText;
using test::WriteFile;

class PrefsDialog : public test::TPrefsTest {
 protected:
  // prefs with the built-in definitions ("Text files", "XML files",
  // "Source code files", "Binary files") and editors named by captions.
  static void AddEditors(TScandroftPrefs& prefs, std::initializer_list<const char*> captions) {
    for (const char* caption : captions) {
      auto editor = std::make_unique<TScandroftEditorPrefs>();
      editor->Caption = caption;
      prefs.Editors.push_back(std::move(editor));
    }
  }
  // Returns the captions in stored order, because the order settles which definition applies to a
  // file.
  static std::vector<std::string> Captions(const TScandroftPrefs& prefs) {
    std::vector<std::string> captions;
    for (const auto& def : prefs.DataFormats) captions.push_back(def->Caption);
    return captions;
  }
};

TEST_F(PrefsDialog, MovingADefinitionUpMakesItDecideFirst) {
  TScandroftPrefs prefs;
  prefs.DataFormats[1]->FileMask = "*.txt";  // "XML files" now also claims *.txt
  // Two definitions claim a.txt at this point and "Text files" at place 0 wins, so a different
  // answer after the move can only come from the new order.
  ASSERT_EQ(prefs.GetDataFormat("a.txt").DataFormat, SystemDataFormat);
  TPrefsDialogModel model;
  model.Load(prefs);
  model.SelectDataFormat(1);
  model.MoveDataFormatUp();
  EXPECT_EQ(model.DataFormatSelection(), 0);
  EXPECT_EQ(model.DataFormatShown.Caption, "XML files");
  EXPECT_EQ(model.DataFormatList()[0], "XML files");
  // Three controls are off: moving up, since the entry is now first, and the binary and Unicode
  // detection boxes, which do not apply to UTF-8.
  EXPECT_EQ(model.DataFormatEnabled(), (TListControlsEnabled{true, false, true, true, true, false,
                                                             false}));
  // An edit made after the move stays with the moved definition.
  model.DataFormatShown.FileMask = "*.txt;*.xml";
  model.StoreInto(prefs);
  EXPECT_EQ(Captions(prefs), (std::vector<std::string>{"XML files", "Text files",
                                                         "Source code files", "Binary files"}));
  EXPECT_EQ(prefs.DataFormats[0]->FileMask, "*.txt;*.xml");
  // "XML files" now comes first, so the same name gets its UTF-8 instead of the system format.
  EXPECT_EQ(prefs.GetDataFormat("a.txt").DataFormat, dfUTF8);
  // And back down: the moves at the ends do nothing.
  model.Load(prefs);
  // Load has put the selection back on the first entry, so there is nothing above to swap with.
  model.MoveDataFormatUp();
  EXPECT_EQ(model.DataFormatSelection(), 0);
  model.SelectDataFormat(3);
  model.MoveDataFormatDown();
  EXPECT_EQ(model.DataFormatSelection(), 3);
  EXPECT_FALSE(model.DataFormatEnabled().MoveDown);
  // Going up from place 3 swaps with place 2, and the selection travels with the entry.
  model.MoveDataFormatUp();
  EXPECT_EQ(model.DataFormatList()[2], "Binary files");
  EXPECT_EQ(model.DataFormatShown.Caption, "Binary files");
}

TEST_F(PrefsDialog, DeletingSelectsTheSamePlaceOrTheFirstAndAnEmptyListDisablesAll) {
  TScandroftPrefs prefs;
  TPrefsDialogModel model;
  model.Load(prefs);
  model.SelectDataFormat(3);
  // The text typed here belongs to the entry about to go; it must not end up in the entry that is
  // selected next.
  model.DataFormatShown.Caption = "edited, then deleted";
  model.DeleteDataFormat();
  EXPECT_EQ(model.DataFormatSelection(), 0);  // the last went: the first
  EXPECT_EQ(model.DataFormatShown.Caption, "Text files");
  // Three entries are left. Deleting the one at place 1 moves "Source code files" into that place,
  // and the selection stays there.
  model.SelectDataFormat(1);
  model.DeleteDataFormat();
  EXPECT_EQ(model.DataFormatSelection(), 1);  // the same place
  EXPECT_EQ(model.DataFormatShown.Caption, "Source code files");
  // Of the two left, the one at place 1 is the last, so the selection falls back to 0; the next
  // deletion empties the list and gives -1.
  model.DeleteDataFormat();
  model.DeleteDataFormat();
  EXPECT_EQ(model.DataFormatSelection(), -1);
  // A value-initialised TListControlsEnabled has every control off.
  EXPECT_EQ(model.DataFormatEnabled(), TListControlsEnabled{});
  model.DeleteDataFormat();  // nothing selected: nothing happens
  model.MoveDataFormatUp();
  model.MoveDataFormatDown();
  model.StoreInto(prefs);
  EXPECT_TRUE(prefs.DataFormats.empty());

  AddEditors(prefs, {"one"});
  model.Load(prefs);
  // A lone editor can be edited and deleted but moved neither way.
  EXPECT_EQ(model.EditorEnabled(), (TListControlsEnabled{true, false, false, true}));
  model.DeleteEditor();
  EXPECT_EQ(model.EditorSelection(), -1);
  EXPECT_EQ(model.EditorEnabled(), TListControlsEnabled{});
  model.StoreInto(prefs);
  EXPECT_EQ(prefs.GetEditorCount(), 0);
}

TEST_F(PrefsDialog, UnicodeAndByteOrderMarkAreNeverBothOff) {
  TScandroftPrefs prefs;
  // Preferences may arrive with both switches off. Load repairs the pair by turning DetectUnicode
  // on and leaves WriteBOM alone.
  prefs.DataFormats[0]->DetectUnicode = false;
  prefs.DataFormats[0]->WriteBOM = false;
  TPrefsDialogModel model;
  model.Load(prefs);
  EXPECT_TRUE(model.DataFormatShown.DetectUnicode);
  EXPECT_FALSE(model.DataFormatShown.WriteBOM);
  // Turning one switch off while the other is off turns the other on, in both directions. Having
  // both on is allowed.
  model.SetDetectUnicode(false);
  EXPECT_TRUE(model.DataFormatShown.WriteBOM);
  model.SetWriteBOM(false);
  EXPECT_TRUE(model.DataFormatShown.DetectUnicode);
  EXPECT_FALSE(model.DataFormatShown.WriteBOM);
  model.SetDetectUnicode(true);
  model.SetWriteBOM(true);
  EXPECT_TRUE(model.DataFormatShown.DetectUnicode && model.DataFormatShown.WriteBOM);
  // With both on, switching one off does not touch the other, and this pair is what gets stored.
  model.SetWriteBOM(false);
  model.StoreInto(prefs);
  EXPECT_TRUE(prefs.DataFormats[0]->DetectUnicode);
  EXPECT_FALSE(prefs.DataFormats[0]->WriteBOM);
}

TEST_F(PrefsDialog, TheEncodingDecidesWhichDetectionBoxesApply) {
  TScandroftPrefs prefs;
  prefs.DataFormats[0]->DetectXML = true;
  prefs.DataFormats[0]->DetectBinary = true;
  TPrefsDialogModel model;
  model.Load(prefs);
  // Raw bytes allow no detection, the Unicode formats allow only XML, and the code pages allow all
  // three.
  const struct {
    int Format;
    bool XML, Binary, Unicode;
  } cases[] = {{dfBytes, false, false, false},
               {dfUTF16LE, true, false, false},
               {dfUTF8, true, false, false},
               {dfWin1252, true, true, true},
               {dfEBCDIC1026, true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Format);
    model.SetDataFormatItem(EncodingComboItem(c.Format, -1));
    const TListControlsEnabled e = model.DataFormatEnabled();
    EXPECT_EQ(e.DetectXML, c.XML);
    EXPECT_EQ(e.DetectBinary, c.Binary);
    EXPECT_EQ(e.DetectUnicode, c.Unicode);
    // The entry's other fields stay editable whatever the encoding, since an entry is selected.
    EXPECT_TRUE(e.Edits);
  }
  // Disabled boxes keep their values, and they are stored.
  model.SetDataFormatItem(0);
  // Item 0 is dfBytes, which disables all three boxes. Storing must not read a disabled box as an
  // unticked one, or a passing change of encoding would lose the settings.
  model.StoreInto(prefs);
  EXPECT_EQ(prefs.DataFormats[0]->DataFormat, dfBytes);
  EXPECT_TRUE(prefs.DataFormats[0]->DetectXML);
  EXPECT_TRUE(prefs.DataFormats[0]->DetectBinary);
}

TEST_F(PrefsDialog, EncodingsOutsideTheListShowAndStoreUtf8) {
  TScandroftPrefs prefs;
  prefs.DefaultDataFormat = dfBytes;
  prefs.DataFormats[0]->DataFormat = static_cast<TVXDataFormat>(2);  // no such format
  prefs.DataFormats[3]->DataFormat = dfBytes;
  TPrefsDialogModel model;
  model.Load(prefs);
  // The two lists differ: the default format has no entry for raw bytes and starts with UTF-8 at
  // 0, while the list for definitions has raw bytes at 0 and UTF-8 at 1. So dfBytes is replaced as
  // a default but kept in a definition.
  EXPECT_EQ(model.Values.DefaultFormatItem, 0);
  EXPECT_FALSE(model.DefaultDetectEnabled());  // "utf8" is Unicode
  EXPECT_EQ(model.DataFormatShown.FormatItem, 1);
  model.SelectDataFormat(3);
  EXPECT_EQ(model.DataFormatShown.FormatItem, 0);
  model.Values.DefaultFormatItem = EncodingListIndex(dfKOI8R);
  // KOI8-R is not a Unicode format, so detection makes sense again.
  EXPECT_TRUE(model.DefaultDetectEnabled());
  model.StoreInto(prefs);
  EXPECT_EQ(prefs.DefaultDataFormat, dfKOI8R);
  EXPECT_EQ(prefs.DataFormats[0]->DataFormat, dfUTF8);
  EXPECT_EQ(prefs.DataFormats[3]->DataFormat, dfBytes);

  prefs.DefaultDataFormat = static_cast<TVXDataFormat>(54);
  model.Load(prefs);
  // No edit is needed: loading and storing alone replaces a format outside the list by UTF-8.
  model.StoreInto(prefs);
  EXPECT_EQ(prefs.DefaultDataFormat, dfUTF8);
}

TEST_F(PrefsDialog, EditorExtensionsAreNormalisedWhenStored) {
  // A mask list that is not empty ends in a semicolon, added only where it is missing. If *.*
  // occurs anywhere, even inside "x*.*y", the whole list becomes empty; an empty list stays empty.
  const struct {
    const char* Typed;
    const char* Stored;
  } cases[] = {{"a;b", "a;b;"},         {"*.txt;*.*", ""}, {"", ""},
               {"*.c;*.h;", "*.c;*.h;"}, {"*.*", ""},      {"x*.*y", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    EXPECT_EQ(TPrefsDialogModel::NormaliseEditorExtensions(c.Typed), c.Stored);
  }
  TScandroftPrefs prefs;
  AddEditors(prefs, {"one", "two"});
  TPrefsDialogModel model;
  model.Load(prefs);
  model.EditorShown.Extensions = "*.pas;*.dpr";
  model.EditorShown.Caption = "Pascal";
  model.EditorShown.CommandLine = "fpc \"%1\"";
  model.EditorShown.Default = true;
  // Selecting another entry first writes the shown fields back to the entry being left.
  model.SelectEditor(1);
  EXPECT_EQ(model.EditorList()[0], "Pascal");  // the caption follows at once
  model.NewEditor();
  EXPECT_EQ(model.EditorList()[2], "New Editor");
  EXPECT_EQ(model.EditorSelection(), 2);
  model.EditorShown.Caption = "Third";
  // The new editor goes from place 2 to place 1, so the final order is "Pascal", "Third", "two".
  model.MoveEditorUp();
  EXPECT_EQ(model.EditorList()[1], "Third");  // stored before it moved
  EXPECT_EQ(model.EditorShown.Caption, "Third");
  model.StoreInto(prefs);
  ASSERT_EQ(prefs.GetEditorCount(), 3);
  // The extensions were typed without the last semicolon; storing adds it.
  EXPECT_EQ(prefs.GetEditor(0).Extensions, "*.pas;*.dpr;");
  EXPECT_EQ(prefs.GetEditor(0).CommandLine, "fpc \"%1\"");
  EXPECT_TRUE(prefs.GetEditor(0).Default);
  EXPECT_EQ(prefs.GetEditor(1).Caption, "Third");
  EXPECT_EQ(prefs.GetEditor(2).Caption, "two");
}

TEST_F(PrefsDialog, ANewDefinitionIsAppendedSelectedAndStored) {
  TScandroftPrefs prefs;
  TPrefsDialogModel model;
  model.Load(prefs);
  model.DataFormatShown.Caption = "Plain text";
  // Adding an entry also leaves the shown one, so "Plain text" has to be saved to it first. Four
  // definitions exist, so the new one lands at place 4.
  model.NewDataFormat();
  EXPECT_EQ(model.DataFormatList()[0], "Plain text");
  EXPECT_EQ(model.DataFormatSelection(), 4);
  EXPECT_EQ(model.DataFormatShown.Caption, "New text encoding definition");
  model.DataFormatShown.Caption = "Logs";
  model.DataFormatShown.FileMask = "*.log";
  model.SetDataFormatItem(EncodingComboItem(dfUTF16LE, 1));
  model.StoreInto(prefs);
  ASSERT_EQ(prefs.DataFormats.size(), 5u);
  EXPECT_EQ(prefs.DataFormats[0]->Caption, "Plain text");
  EXPECT_EQ(prefs.DataFormats[4]->Caption, "Logs");
  // The new definition is last and decides for x.log only as long as no earlier one claims the
  // name.
  EXPECT_EQ(prefs.GetDataFormat("/var/x.log").DataFormat, dfUTF16LE);
}

TEST_F(PrefsDialog, OkStoresTheControlsAndCancelLeavesThePreferences) {
  TScandroftPrefs prefs;
  // Comparing the whole preferences as saved text catches a change to any saved setting, not just
  // to those edited below.
  const std::string before = SavedText(prefs);
  TPrefsDialogModel model;
  model.Load(prefs);
  TPrefsDialogValues& v = model.Values;
  EXPECT_EQ(v.BackupItem, 3);  // btMultiName
  v.RememberItem = 2;
  v.HiddenFiles = true;
  v.NetworkGlob = true;
  v.PermanentExclusion = u"*.obj";
  v.BackupItem = 4;
  v.TabSize = 3;
  v.CaretShape = 1;
  v.ColorCaretGhost = clDefault;
  v.MyDocsFolder = "/home/x/docs";
  v.UseMyDocsFolder = true;
  // A copy is needed because v refers to the model's own Values, which the next Load overwrites.
  const TPrefsDialogValues edited = v;
  model.DataFormatShown.Caption = "Texts";
  model.ResultsPage().SelectItem(2);
  model.ResultsPage().SetFGColor(0x123456);
  // Cancel: nothing is stored; the next show starts from prefs again.
  EXPECT_EQ(SavedText(prefs), before);
  model.Load(prefs);
  EXPECT_EQ(model.Values.TabSize, 8);
  // The colour edit had moved the page off its preset; being back at item 0 shows that Load drops
  // colour edits too.
  EXPECT_EQ(model.ResultsPage().PresetItem(), 0);
  EXPECT_EQ(model.DataFormatShown.Caption, "Text files");

  // The edits are put back after the reload, this time to be stored. The colour edit is not
  // repeated.
  model.Values = edited;
  model.DataFormatShown.Caption = "Texts";
  model.StoreInto(prefs);
  EXPECT_EQ(prefs.RememberSearchTerms, 2);
  EXPECT_TRUE(prefs.HiddenFiles && prefs.NetworkGlob);
  EXPECT_EQ(prefs.PermanentExclusion, u"*.obj");
  // The flag reports whether this store changed the exclusion, so the unchanged store further down
  // has to clear it again.
  EXPECT_TRUE(prefs.PermanentExclusionChanged);
  EXPECT_EQ(prefs.DefaultBackupType, btHistory);
  EXPECT_EQ(prefs.TabSize, 3);
  EXPECT_EQ(prefs.CaretShape, 1);
  EXPECT_EQ(prefs.ColorCaretGhost, clDefault);
  EXPECT_EQ(prefs.MyDocsFolder, "/home/x/docs");
  EXPECT_TRUE(prefs.UseMyDocsFolder);
  EXPECT_EQ(prefs.DataFormats[0]->Caption, "Texts");
  // Confirmed unchanged, the exclusion did not change.
  model.Load(prefs);
  model.StoreInto(prefs);
  EXPECT_FALSE(prefs.PermanentExclusionChanged);
}

TEST_F(PrefsDialog, BackupTypesMapToTheFiveItems) {
  const struct {
    TBackupType Type;
    int Item;
  } cases[] = {{btSingleBak, 0}, {btSingleTilde, 1}, {btMultiBak, 2}, {btMultiName, 3},
               {btHistory, 4}};
  TScandroftPrefs prefs;
  TPrefsDialogModel model;
  for (const auto& c : cases) {
    prefs.DefaultBackupType = c.Type;
    model.Load(prefs);
    EXPECT_EQ(model.Values.BackupItem, c.Item) << int(c.Type);
    // The rows stand in item order, so a row's index is also its item. Each round stores the next
    // type, and btHistory at 4 wraps round to btSingleBak at 0.
    model.Values.BackupItem = (c.Item + 1) % 5;
    model.StoreInto(prefs);
    EXPECT_EQ(prefs.DefaultBackupType, cases[(c.Item + 1) % 5].Type);
  }
  // A type without an item checks none, and OK keeps it.
  prefs.DefaultBackupType = btSame;
  model.Load(prefs);
  // With -1 there is no choice to convert, so StoreInto must leave the type alone instead of
  // falling back to some item.
  EXPECT_EQ(model.Values.BackupItem, -1);
  model.StoreInto(prefs);
  EXPECT_EQ(prefs.DefaultBackupType, btSame);
}

// ---- Colour pages ----

TEST_F(PrefsDialog, TheFirstEditUnderAPresetStartsACustomSetWithThatOneChange) {
  // Each row makes one change twice: Apply through the page and Expect on a plain copy of the
  // colour. Everything else has to come over from the preset unchanged.
  struct TEdit {
    const char* Name;
    void (*Apply)(TColorPageModel&);
    void (*Expect)(TSyntaxColor&);
  };
  const TEdit edits[] = {
      {"colour", [](TColorPageModel& p) { p.SetFGColor(0x0000FF); },
       [](TSyntaxColor& c) { c.FGColor = 0x0000FF; }},
      {"background", [](TColorPageModel& p) { p.SetBGColor(clDefault); },
       [](TSyntaxColor& c) { c.BGColor = clDefault; }},
      {"underline", [](TColorPageModel& p) { p.SetStyle(fsUnderline, true); },
       [](TSyntaxColor& c) { c.Style |= fsUnderline; }},
      {"bold off", [](TColorPageModel& p) { p.SetStyle(fsBold, false); },
       [](TSyntaxColor& c) { c.Style &= ~fsBold; }}};
  for (const TColorPageKind kind : {cpRegex, cpResults, cpSyntax}) {
    for (const TEdit& edit : edits) {
      SCOPED_TRACE(std::to_string(kind) + " " + edit.Name);
      TScandroftPrefs prefs;
      // The test needs a page that starts under a preset. The regex and results pages do so by
      // default; the syntax page is put on one here.
      if (kind == cpSyntax) prefs.SyntaxColorsPreset = 3;
      TPrefsDialogModel model;
      model.Load(prefs);
      TColorPageModel& page = kind == cpRegex     ? model.RegexPage()
                              : kind == cpResults ? model.ResultsPage()
                                                  : model.SyntaxPage();
      const int item = 3;
      page.SelectItem(item);
      // Taken before the edit, because afterwards DisplaySet returns the custom set, a different
      // object.
      TSyntaxColors& preset = page.DisplaySet();
      std::vector<TSyntaxColor> expected;
      for (int i = 0; i < preset.Count(); ++i) expected.push_back(preset.GetColors(i));
      // Must be copied before the next line changes expected[item]; it later proves that the
      // preset kept its colour.
      const TSyntaxColor presetItem = expected[item];
      edit.Expect(expected[item]);
      edit.Apply(page);
      EXPECT_EQ(page.PresetItem(), page.CustomPreset());
      EXPECT_EQ(*page.Item(), expected[item]);
      TSyntaxColors& custom = page.DisplaySet();
      ASSERT_EQ(custom.Count(), static_cast<int>(expected.size()));
      // All items are compared, since the custom set must start as a full copy of the preset and
      // not hold only the edited item.
      for (int i = 0; i < custom.Count(); ++i) EXPECT_EQ(custom.GetColors(i), expected[i]) << i;
      EXPECT_NE(&custom, &preset);
      // The shared preset set is untouched.
      EXPECT_EQ(preset.GetColors(item), presetItem);
      model.StoreInto(prefs);
      const int stored = kind == cpRegex     ? prefs.RegexColorsPreset
                         : kind == cpResults ? prefs.ResultsColorsPreset
                                             : prefs.SyntaxColorsPreset;
      EXPECT_EQ(stored, page.CustomPreset());
    }
  }
}

TEST_F(PrefsDialog, StoredPresetsOutOfRangeShowCustomOrNone) {
  TScandroftPrefs prefs;
  prefs.RegexColorsPreset = 99;
  prefs.ResultsColorsPreset = -1;
  TPrefsDialogModel model;
  model.Load(prefs);
  // A number above the range becomes the custom item, which is 3 on the regex page and 2 on the
  // results page. A negative one stays -1, meaning that no preset is chosen.
  EXPECT_EQ(model.RegexPage().PresetItem(), 3);
  EXPECT_EQ(model.WorkPrefs().RegexColorsPreset, 3);
  EXPECT_EQ(model.ResultsPage().PresetItem(), -1);
  EXPECT_EQ(model.WorkPrefs().ResultsColorsPreset, -1);
  // Without a preset the page shows the custom set itself, so the edit below goes straight into it
  // with no copy made first.
  EXPECT_EQ(&model.ResultsPage().DisplaySet(), &model.WorkPrefs().ResultsColors());
  // Under no preset an edit selects the custom item and keeps the set.
  model.ResultsPage().SelectItem(1);
  model.ResultsPage().SetBGColor(0x00FF00);
  EXPECT_EQ(model.ResultsPage().PresetItem(), 2);
  model.StoreInto(prefs);
  EXPECT_EQ(prefs.RegexColorsPreset, 3);
  EXPECT_EQ(prefs.ResultsColorsPreset, 2);
  EXPECT_EQ(prefs.GetResultsColors().GetColors(1).BGColor, 0x00FF00);
}

TEST_F(PrefsDialog, WhileUpdatingOrWithoutAnItemNothingIsEdited) {
  TScandroftPrefs prefs;
  TPrefsDialogModel model;
  model.Load(prefs);
  TColorPageModel& page = model.RegexPage();
  // While Updating is set, colour changes and preset clicks are both ignored, so filling the
  // controls cannot count as an edit.
  page.Updating = true;
  page.SetFGColor(0x0000FF);
  page.ClickPreset(1);
  page.Updating = false;
  EXPECT_EQ(page.PresetItem(), 0);
  // Without a selected item a colour edit has no target and must not switch to the custom set
  // either, whereas choosing a preset still works.
  page.SelectItem(-1);
  page.SetFGColor(0x0000FF);
  EXPECT_EQ(page.PresetItem(), 0);
  page.ClickPreset(1);
  EXPECT_EQ(model.WorkPrefs().RegexColorsPreset, 1);
  EXPECT_EQ(page.Item(), nullptr);
  page.SelectItem(0);
  // Item points into the working preferences, not to a copy, and is null when nothing is selected.
  EXPECT_EQ(page.Item(), &model.WorkPrefs().GetRegexColors().GetColors(0));
}

// ---- Schemes ----

class PrefsDialogSchemes : public PrefsDialog {
 protected:
  // The files have to be in the folder before ListInstalledSchemes is pointed at it.
  PrefsDialogSchemes() {
    CreateDir(Home() + "/schemes");
    for (const char* name : {"C++", "HTML", "Python"}) Install(name, name);
    ListInstalledSchemes(Home() + "/schemes");
  }
  // Copies a supplied scheme file into the test's own folder, so tests can delete and rename files
  // there.
  void Install(const std::string& name, const std::string& as) {
    WriteFile(Home() + "/schemes/" + as + ".vxcscs",
              ReadFile(std::string(SCANDROFT_SCHEME_DIR) + "/" + name + ".vxcscs"));
  }
};

TEST_F(PrefsDialogSchemes, EditedExtensionsDecideAfterOkAndSurviveADownload) {
  TScandroftPrefs prefs;
  TPrefsDialogModel model;
  model.Load(prefs);
  model.FillSchemes(InstalledSchemes());
  ASSERT_EQ(model.SchemeList().size(), 3u);
  // The place is looked up by file name and not assumed, since the list decides its own order.
  const int python = InstalledSchemes().IndexOfFileName("Python.vxcscs");
  model.SelectScheme(python);
  EXPECT_EQ(model.SchemeExtensionsShown(), InstalledSchemes().GetExtensions(python));
  model.SetSchemeExtensions("*.py;*.pyw;*.sconstruct");
  EXPECT_EQ(prefs.FindScheme("build.sconstruct"), -1);  // not before OK

  // A download removes C++, adds Shell and renames Python's file in case.
  ASSERT_TRUE(DeleteFile(Home() + "/schemes/C++.vxcscs"));
  // Only the case of the name changes, so the edited extensions must be matched to the file
  // regardless of case.
  ASSERT_TRUE(RenameFile(Home() + "/schemes/Python.vxcscs", Home() + "/schemes/PYTHON.vxcscs"));
  Install("Shell", "Shell");
  InstalledSchemes().Refresh();
  // Needs the refreshed list: bindings and installed schemes are matched by index afterwards. One
  // scheme went and one came, so there are three again.
  model.RebuildSchemeExtensions(InstalledSchemes());
  const TSchemeExtensions& bindings = model.WorkPrefs().SchemeExtensions();
  ASSERT_EQ(bindings.Count(), 3);
  for (int i = 0; i < bindings.Count(); ++i) {
    SCOPED_TRACE(bindings.FileName(i));
    EXPECT_EQ(bindings.FileName(i), InstalledSchemes().GetFileName(i));
    // Only the renamed Python scheme keeps the user's edit; the others, Shell included, have the
    // extensions of their installed files.
    EXPECT_EQ(bindings.Extensions(i), bindings.FileName(i) == "PYTHON.vxcscs"
                                          ? "*.py;*.pyw;*.sconstruct"
                                          : InstalledSchemes().GetExtensions(i));
  }
  EXPECT_EQ(model.SchemeSelection(), 0);
  model.StoreInto(prefs);
  // Storing leaves the model's scheme list empty, while the bindings now live in prefs and are
  // used from there.
  EXPECT_EQ(model.SchemeList().size(), 0u);
  const int index = prefs.FindScheme("/src/build.sconstruct");
  ASSERT_GE(index, 0);
  EXPECT_EQ(InstalledSchemes().GetFileName(index), "PYTHON.vxcscs");
  // Compares addresses: the preferences hand out the parser held by the installed list, not one of
  // their own.
  EXPECT_EQ(prefs.GetSyntaxParser("build.sconstruct"),
            static_cast<TSyntaxParser*>(&InstalledSchemes().GetParser(index)));
}

}  // namespace
}  // namespace scandroft
