// The preferences dialog and the colour button driven with QTest,
// offscreen: every page edited and confirmed, Cancel and Escape, page
// cycling, the palette's clicks, keys and spin boxes.
#include "ui/qt/prefs_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "editor_controls/control/editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_controls/qt/qt_font.h"
#include "editor_controls/schemes/cscs_list.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "platform/settings.h"
#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/support/file_io.h"
#include "tests/support/run_program.h"
#include "tests/ui/prefs_test_support.h"
#include "ui/colors/regex_colors.h"
#include "ui/colors/results_colors.h"
#include "ui/controls/color_palette.h"
#include "ui/encoding_list.h"
#include "ui/prefs/data_format_prefs.h"
#include "ui/prefs/editor_prefs.h"
#include "ui/prefs/scheme_extensions.h"
#include "ui/qt/color_button.h"

namespace scandroft::test {
namespace {

// Operates the preferences dialog and the colour button as a user would and checks what ends up
// stored. The dialog edits working copies, which OK stores and Cancel or Escape throws away; tests
// compare the saved text of the preferences with an earlier one, or with a second preferences
// object changed step by step alongside the dialog. The preferences are global, so the fixture
// sets them to defaults before and after each test. The colour button has a fixture and window of
// its own, and both parts pick colours by clicking the middle of a palette cell.
QPoint CellCentre(int cell) {
  return QPoint(PaletteCellLeft(cell) + kPaletteCellSize / 2, PaletteCellTop(cell) + kPaletteCellSize / 2);
}

// Picks palette cell on button: a click opens the palette, a click on the
// cell closes it.
void PickColor(TColorButton* button, int cell) {
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_NE(button->Palette(), nullptr);
  ASSERT_TRUE(button->Palette()->isVisible());
  QTest::mouseClick(button->Palette(), Qt::LeftButton, {}, CellCentre(cell));
  EXPECT_FALSE(button->Palette()->isVisible());
  // Past the guard against reopening at once.
  QTest::qWait(220);
}

// Activates the button without a mouse position, so its place on the page does not matter. A
// disabled button ignores it.
void Click(QAbstractButton* button) { button->click(); }

// Types key by key over the selected old text, so the edit box signals the edits as a user's,
// which setText would not.
void Retype(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

class PrefsForm : public TPrefsTest {
 protected:
  // The application has to exist before the form's widgets, and the schemes and defaults are in
  // place before the form is built.
  PrefsForm() {
    TestApp();
    ListInstalledSchemes(SCANDROFT_SCHEME_DIR);
    InitPrefs();
    Prefs()->SetDefaults();
    Form = std::make_unique<TFormScandroftPrefs>();
    // Replaces the font dialog. The answers differ, 13 points regular for a fixed-pitch request
    // and 17 bold otherwise, so a font stored in the wrong place shows.
    Form->AskFont = [this](QFont& font, bool fixedOnly) {
      FontAsks.push_back(fixedOnly);
      font.setPointSize(fixedOnly ? 13 : 17);
      font.setBold(!fixedOnly);
      return true;
    };
  }
  // The form goes before the shared preferences are reset.
  ~PrefsForm() override {
    Form.reset();
    Prefs()->SetDefaults();
  }
  void Show() {
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void Page(QWidget* sheet) { Form->Pages->setCurrentWidget(sheet); }
  // Builds the expected font by converting to a Qt font and back, so that whatever the conversion
  // itself alters is altered here too.
  static void FontAsAsked(TVXFontData& font, int size, bool bold) {
    TQtFont qtFont;
    FontDataToFont(font, qtFont);
    QFont chosen = qtFont.Font();
    chosen.setPointSize(size);
    chosen.setBold(bold);
    qtFont.SetFont(chosen);
    FontToFontData(qtFont, font);
  }

  std::unique_ptr<TFormScandroftPrefs> Form;
  std::vector<bool> FontAsks;
};

// Makes each change in the dialog and the same one in expected, then presses OK and compares the
// two saved texts. A setting that is lost, or one that changes unasked, makes them differ.
TEST_F(PrefsForm, OkStoresWhatEveryPageShows) {
  TScandroftPrefs expected;
  expected.Assign(*Prefs());
  Show();
  TFormScandroftPrefs& f = *Form;

  // Operation.
  Page(f.SheetOperation);
  Click(f.RadioRememberSearchTerms);
  expected.RememberSearchTerms = 1;
  Click(f.CheckPreserveFileDate);
  expected.PreserveFileDate = true;
  Click(f.RadioBackup->button(4));
  expected.DefaultBackupType = btHistory;
  Click(f.RadioMyDocs);
  Retype(f.EditMyDocs, "/tmp/docs");
  expected.UseMyDocsFolder = true;
  expected.MyDocsFolder = "/tmp/docs";
  Click(f.CheckResultsFold);
  expected.ResultsFold = true;

  // File selection.
  Page(f.SheetFileSel);
  Click(f.CheckHiddenFiles);
  expected.HiddenFiles = true;
  // The workgroup box depends on the network glob box: it is disabled until that one is checked.
  EXPECT_FALSE(f.CheckNetworkWorkgroup->isEnabled());
  Click(f.CheckNetworkGlob);
  expected.NetworkGlob = true;
  EXPECT_TRUE(f.CheckNetworkWorkgroup->isEnabled());
  Page(f.SheetOperation);
  f.EditPermanentExclusion->setFocus();
  // End puts the cursor behind the existing masks, so the new one is appended.
  QTest::keyClick(f.EditPermanentExclusion, Qt::Key_End);
  QTest::keyClicks(f.EditPermanentExclusion, ";*.o");
  expected.PermanentExclusion += u";*.o";

  // Text encodings.
  Page(f.SheetDataFormat);
  f.ListDataFormats->setCurrentRow(1);
  EXPECT_EQ(f.EditDataFormatLabel->text(), "XML files");
  Retype(f.EditDataFormatLabel, "XML and schemas");
  // The options offered follow the encoding: UTF-16 allows the XML one but not the binary one,
  // which is available again for the single-byte code page chosen further down.
  f.ComboDataFormat->setCurrentIndex(EncodingComboItem(dfUTF16LE, 1));
  EXPECT_TRUE(f.CheckDataFormatXML->isEnabled());
  EXPECT_FALSE(f.CheckDataFormatBinary->isEnabled());
  expected.DataFormats[1]->Caption = "XML and schemas";
  // Stored with Unicode detection and byte order mark both off, it shows
  // (and stores) Unicode detection on.
  expected.DataFormats[1]->DetectUnicode = true;
  expected.DataFormats[1]->DataFormat = dfUTF16LE;
  // The new entry goes after the four existing ones, so it becomes row 4 and is selected.
  Click(f.BtnDataFormatNew);
  EXPECT_EQ(f.ListDataFormats->item(1)->text(), "XML and schemas");  // the caption follows
  EXPECT_EQ(f.ListDataFormats->currentRow(), 4);
  Retype(f.EditDataFormatLabel, "Logs");
  Retype(f.EditDataFormatFileMask, "*.log");
  f.ComboDataFormat->setCurrentIndex(EncodingComboItem(dfWin1250, 1));
  EXPECT_TRUE(f.CheckDataFormatBinary->isEnabled());
  Click(f.CheckDataFormatWriteBOM);  // off: Unicode turns on
  EXPECT_TRUE(f.CheckDataFormatUnicode->isChecked());
  auto logs = std::make_unique<TScandroftDataFormatPrefs>();
  logs->Caption = "Logs";
  logs->FileMask = "*.log";
  logs->DataFormat = dfWin1250;
  logs->WriteBOM = false;
  logs->DetectUnicode = true;
  expected.DataFormats.push_back(std::move(logs));
  f.ComboDataFormatDefault->setCurrentIndex(EncodingListIndex(dfKOI8R));
  expected.DefaultDataFormat = dfKOI8R;

  // Appearance.
  Page(f.SheetAppearance);
  Click(f.CheckEditShowSpaces);
  expected.EditShowSpaces = true;
  f.SpinTabSize->setFocus();
  f.SpinTabSize->selectAll();
  QTest::keyClicks(f.SpinTabSize, "4");
  expected.TabSize = 4;
  Click(f.RadioCaretShape->button(0));
  expected.CaretShape = 0;
  // Cell 12 is pure red; the stored colour has blue in the high byte and red in the low one.
  PickColor(f.BtnColorCaret, 12);
  expected.ColorCaret = 0x0000FF;
  // The regex font may be of any kind, the editor font must be fixed-pitch, as the two recorded
  // flags show.
  Click(f.BtnRegexFont);
  Click(f.BtnEditFont);
  EXPECT_EQ(FontAsks, (std::vector<bool>{false, true}));
  FontAsAsked(expected.RegexFont, 17, true);
  FontAsAsked(expected.EditFont, 13, false);

  // Colours: an underline under the regex preset, a colour under the
  // results preset, a scheme's extensions.
  Page(f.SheetColorRegex);
  f.ColorRegex.List->setCurrentRow(2);
  // Changing a style switches the page to the set that holds the user's own colours, number 3 here
  // and 2 on the results page.
  Click(f.ColorRegex.CheckUnderline);
  EXPECT_TRUE(f.ColorRegex.Preset->button(3)->isChecked());
  expected.RegexColorsPreset = 3;
  // That set starts as a copy of the colours in effect, and entry 2 gets the underline added to
  // the style it had.
  expected.RegexColors().Assign(Prefs()->GetRegexColors());
  expected.RegexColors().GetColors(2).Style |= fsUnderline;
  Page(f.SheetColorResults);
  f.ColorResults.List->setCurrentRow(3);
  PickColor(f.ColorResults.BtnText, 0);
  EXPECT_TRUE(f.ColorResults.Preset->button(2)->isChecked());
  expected.ResultsColorsPreset = 2;
  expected.ResultsColors().Assign(Prefs()->GetResultsColors());
  expected.ResultsColors().GetColors(3).FGColor = 0x000000;
  Page(f.SheetColorSyntax);
  const int python = InstalledSchemes().IndexOfFileName("Python.vxcscs");
  ASSERT_GE(python, 0);
  f.ComboSchemes->setCurrentIndex(python);
  EXPECT_EQ(f.EditSchemeExtensions->text().toStdString(), InstalledSchemes().GetExtensions(python));
  Retype(f.EditSchemeExtensions, "*.py;*.pyi");
  expected.SchemeExtensions().SetExtensions(python, "*.py;*.pyi");

  // External editors.
  Page(f.SheetEditors);
  // With no editors listed there is nothing to edit, so the field is off until New makes an entry.
  EXPECT_FALSE(f.EditEditorLabel->isEnabled());
  Click(f.BtnEditorNew);
  EXPECT_TRUE(f.EditEditorLabel->isEnabled());
  Retype(f.EditEditorLabel, "Vim");
  Retype(f.EditEditorCommand, "vim %1");
  Retype(f.EditEditorExtensions, "a;b");
  Click(f.CheckEditorDefault);
  auto vim = std::make_unique<TScandroftEditorPrefs>();
  vim->Caption = "Vim";
  vim->CommandLine = "vim %1";
  // Typed as a;b but stored with a closing semicolon.
  vim->Extensions = "a;b;";
  vim->Default = true;
  expected.Editors.push_back(std::move(vim));

  Click(f.BtnOK);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(SavedText(*Prefs()), SavedText(expected));
  EXPECT_TRUE(Prefs()->PermanentExclusionChanged);
  // The new mask is already in use: a .pyi file finds the Python scheme.
  EXPECT_EQ(Prefs()->FindScheme("stubs.pyi"), python);

  // The saved store, as the prefs tool reads it back.
  TMemIniFile store("");
  // The preferences go through an in-memory store into a file that a separate program reads and
  // prints, so a second reader confirms the format.
  Prefs()->SavePrefs(store);
  WriteFile(Home() + "/store.ini", store.ToText());
  const TRun run = RunProgram("LC_ALL=C HOME='" + Home() + "' " PREFS_TOOL_PATH " --ini '" + Home() +
                              "/store.ini' --schemes '" SCANDROFT_SCHEME_DIR "' dump 2>&1");
  EXPECT_EQ(run.Status, 0) << run.Out;
  for (const char* line : {"TabSize=4", "Python.vxcscs=*.py;*.pyi", "Caption=Logs",
                           "FileMask=*.log", "[ScandroftColors]\nPreset=2", "[RegexColors]\nPreset=3",
                           "CommandLine=vim %1", "Extensions=a;b;"})
    EXPECT_NE(run.Out.find(line), std::string::npos) << line << "\n" << run.Out;
  EXPECT_NE(run.Out.find("Size=17"), std::string::npos) << run.Out;
}

// Changes of several kinds are made and dropped, once for each way out. The same form is shown
// again each round, so a leftover from one would upset the next.
TEST_F(PrefsForm, CancelAndEscapeChangeNothing) {
  const std::string before = SavedText(*Prefs());
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel");
    Show();
    TFormScandroftPrefs& f = *Form;
    Page(f.SheetAppearance);
    f.SpinTabSize->setValue(20);
    PickColor(f.BtnColorCaretGhost, 3);
    Page(f.SheetColorResults);
    f.ColorResults.List->setCurrentRow(1);
    Click(f.ColorResults.CheckBold);
    Page(f.SheetDataFormat);
    Click(f.BtnDataFormatDelete);
    Page(f.SheetEditors);
    Click(f.BtnEditorNew);
    Click(f.BtnRegexFont);
    if (escape) {
      f.ListEditors->setFocus();
      QTest::keyClick(&f, Qt::Key_Escape);
    } else {
      Click(f.BtnCancel);
    }
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(SavedText(*Prefs()), before);
  }
  // The next show starts from the preferences again.
  Show();
  // The defaults are back: tab size 8, four encodings and no editors, instead of the 20, three and
  // one that the last round had on screen.
  EXPECT_EQ(Form->SpinTabSize->value(), 8);
  EXPECT_EQ(Form->ListDataFormats->count(), 4);
  EXPECT_EQ(Form->ListEditors->count(), 0);
}

TEST_F(PrefsForm, CtrlTabCyclesThePages) {
  Show();
  TFormScandroftPrefs& f = *Form;
  f.Pages->setCurrentIndex(0);
  f.RadioRememberNone->setFocus();
  std::vector<int> seen;
  // There are eight pages: nine steps from page 0 reach the last one, 7, and wrap through 0 to 1.
  for (int i = 0; i < 9; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    seen.push_back(f.Pages->currentIndex());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 1}));
  // Qt reports Shift+Tab as Backtab. Two steps back from page 1 go to 0 and then wrap to 7.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                  Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                  Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(f.Pages->currentIndex(), 7);
  f.Pages->setCurrentWidget(f.SheetColorRegex);
  // The sample is an editor control, yet Ctrl+Tab pressed in it must still turn the page.
  f.ColorRegex.Example->setFocus();
  QTest::keyClick(f.ColorRegex.Example, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(f.Pages->currentWidget(), f.SheetColorResults);
}

TEST_F(PrefsForm, PresetsOutOfRangeAndHints) {
  Prefs()->RegexColorsPreset = 99;
  Prefs()->SyntaxColorsPreset = -1;
  Show();
  TFormScandroftPrefs& f = *Form;
  // A preset of 99 ends up as 3, while -1 is kept and leaves no button checked; OK stores the same
  // two values.
  EXPECT_TRUE(f.ColorRegex.Preset->button(3)->isChecked());
  EXPECT_EQ(f.ColorSyntax.Preset->checkedId(), -1);
  // A focused control's hint goes to its page's assistant.
  Page(f.SheetEditors);
  // Without an entry the editor fields are disabled and could not take the focus.
  Click(f.BtnEditorNew);
  f.EditEditorExtensions->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(f.AssistantEditors->text().contains("Extensions")) << f.AssistantEditors->text().toStdString();
  Click(f.BtnOK);
  EXPECT_EQ(Prefs()->RegexColorsPreset, 3);
  EXPECT_EQ(Prefs()->SyntaxColorsPreset, -1);
}

// The caret chosen on the appearance page shows on the colour pages'
// samples once that page is left.
TEST_F(PrefsForm, TheSamplesShowTheCaretChosen) {
  Show();
  TFormScandroftPrefs& f = *Form;
  const int cell = 79;  // $FF80FF: a colour none of the samples uses
  const QColor caretColor(0xFF, 0x80, 0xFF);
  // Gives the sample the focus so that it draws its caret, then counts pixels less than 40 away
  // from the caret colour in each channel; for green, 0x80, that is 89 to 167.
  auto caretPixels = [&](StringEditorWidget* sample) {
    QApplication::setActiveWindow(Form.get());
    sample->setFocus();
    QTest::qWait(50);
    const QImage image = Grab(*sample->viewport());
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        // The caret is drawn over the active line's background: near the
        // colour, not always on it.
        const QColor c(image.pixel(x, y));
        count += std::abs(c.red() - caretColor.red()) < 40 &&
                 std::abs(c.green() - caretColor.green()) < 40 &&
                 std::abs(c.blue() - caretColor.blue()) < 40;
      }
    return count;
  };
  Page(f.SheetColorRegex);
  // None before the change, so pixels found later come from the caret.
  EXPECT_EQ(caretPixels(f.ColorRegex.Example), 0);
  Page(f.SheetAppearance);
  Click(f.RadioCaretShape->button(1));
  Click(f.RadioCaretBlinking->button(0));
  PickColor(f.BtnColorCaret, cell);
  Page(f.SheetColorRegex);
  EXPECT_GT(caretPixels(f.ColorRegex.Example), 20);
  Page(f.SheetColorResults);
  EXPECT_GT(caretPixels(f.ColorResults.Example), 20);
  EXPECT_EQ(Prefs()->ColorCaret, clBlack);  // only the working copy
}

// ---- The colour button ----

class ColorButtonTest : public testing::Test {
 protected:
  ColorButtonTest() {
    Window.resize(200, 80);
    Button = new TColorButton(&Window);
    Button->setText("Colour");
    Button->setGeometry(10, 10, 120, 30);
    Button->OnChange = [this] { ++Changes; };
    Window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
  }
  // Reads one pixel in the middle of the icon and drops alpha. The result has red in the high
  // byte, unlike the colours given to the button.
  QRgb Swatch() const { return Button->icon().pixmap(QSize(18, 13)).toImage().pixel(9, 6) & 0xFFFFFF; }
  void Open() {
    QTest::mouseClick(Button, Qt::LeftButton);
    ASSERT_TRUE(Button->Palette() && Button->Palette()->isVisible());
  }

  // Members are built in order of declaration, so this one creates the application before the
  // QWidget member, which cannot exist without it.
  struct TApp {
    TApp() { TestApp(); }
  } App;  // before the window
  QWidget Window;
  // Owned by Window, which deletes it as its child.
  TColorButton* Button;
  int Changes = 0;
};

TEST_F(ColorButtonTest, TheSwatchShowsTheDefaultForTheMarker) {
  EXPECT_EQ(Button->SelectedColor(), clDefault);
  Button->SetDefaultColor(0x0000FF);  // red
  EXPECT_EQ(Swatch(), 0xFF0000u);
  // A chosen colour hides the default, so changing the default afterwards leaves the swatch blue.
  Button->SetSelectedColor(0xFF0000);  // blue
  EXPECT_EQ(Swatch(), 0x0000FFu);
  Button->SetDefaultColor(0x00FF00);
  EXPECT_EQ(Swatch(), 0x0000FFu);
  // Neither setter calls OnChange.
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(Button->GetColor(), (TRgb{0, 0, 255}));
}

TEST_F(ColorButtonTest, AClickPicksACellAndClosesWithoutReopening) {
  Open();
  TColorButtonForm* palette = Button->Palette();
  QTest::mouseClick(palette, Qt::LeftButton, {}, CellCentre(30));
  EXPECT_FALSE(palette->isVisible());
  EXPECT_EQ(Button->SelectedColor(), ColorPalette[30]);
  EXPECT_EQ(Changes, 1);
  // The click that closed a pop-up lands on the button: no reopening.
  QTest::mouseClick(Button, Qt::LeftButton);
  EXPECT_FALSE(palette->isVisible());
  QTest::qWait(220);
  Open();
  // A click on the button while it is open closes it.
  QTest::mouseClick(Button, Qt::LeftButton);
  EXPECT_FALSE(palette->isVisible());
  QTest::qWait(220);
  Open();
  // The frame and the missing row 9 hit nothing; y 194 in the last
  // quarter is the default.
  QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(1, 50));
  QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(180, 193));
  EXPECT_TRUE(palette->isVisible());
  QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(180, 194));
  EXPECT_FALSE(palette->isVisible());
  EXPECT_EQ(Button->SelectedColor(), clDefault);
  // One for cell 30 and one for the default; opening, closing and missed clicks do not count.
  EXPECT_EQ(Changes, 2);
}

TEST_F(ColorButtonTest, KeysAndSpinBoxes) {
  Open();
  TColorButtonForm* palette = Button->Palette();
  // From the marker the arrows start at black, the top-left cell.
  QTest::keyClick(palette, Qt::Key_Right);
  EXPECT_EQ(Button->SelectedColor(), ColorPalette[1]);
  QTest::keyClick(palette, Qt::Key_Up);  // beyond the edge: nothing
  EXPECT_EQ(Button->SelectedColor(), ColorPalette[1]);
  QTest::keyClick(palette, Qt::Key_Down);
  // A row has nine cells, so Down goes from 1 to 10.
  EXPECT_EQ(Button->SelectedColor(), ColorPalette[10]);
  EXPECT_EQ(palette->SpinGreen->value(), 0);
  EXPECT_EQ(palette->SpinRed->value(), 0x80);
  QTest::keyClick(palette, Qt::Key_D);
  EXPECT_EQ(Button->SelectedColor(), clDefault);
  EXPECT_TRUE(palette->isVisible());
  // Right, Down and D each reported a change; Up, which hit the edge, did not.
  EXPECT_EQ(Changes, 3);
  // A colour off the palette: the nearest cell starts.
  Button->SetSelectedColor(0x000000);
  // Red goes to 255 while green and blue stay 0. That is one change, and setting black in code
  // added none, so the count becomes 4.
  palette->SpinRed->setValue(255);
  EXPECT_EQ(Button->SelectedColor(), 0x0000FFu);
  EXPECT_EQ(Changes, 4);
  Button->SetSelectedColor(0x3010F0);
  QTest::keyClick(palette, Qt::Key_Left);
  // The colour above is written blue, green, red, while this takes red, green, blue. The arrow
  // sets off from the palette cell nearest to it.
  const int from = NearestPaletteCell({0xF0, 0x10, 0x30});
  EXPECT_EQ(Button->SelectedColor(), ColorPalette[MovePaletteCell(from, -1, 0)]);
  QTest::keyClick(palette, Qt::Key_Escape);
  EXPECT_FALSE(palette->isVisible());
}

}  // namespace
}  // namespace scandroft::test
