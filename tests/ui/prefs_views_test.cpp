// What the preferences give the views: colour sets by preset, colouring
// schemes by file name, and carets, fonts and colours applied to controls.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor_controls/syntax/color_presets.h"
#include "editor_controls/control/editor_control.h"
#include "editor_controls/schemes/cscs_list.h"
#include "editor_controls/schemes/cscs_parser.h"
#include "editor_model/caret.h"
#include "editor_model/viewable_editor.h"
#include "platform/files.h"
#include "tests/editor_model/support/test_view_host.h"
#include "tests/support/file_io.h"
#include "tests/ui/prefs_test_support.h"
#include "ui/colors/regex_colors.h"
#include "ui/colors/results_colors.h"
#include "ui/prefs/scheme_extensions.h"

namespace scandroft::test {
namespace {

class PrefsColors : public TPrefsTest {};

TEST_F(PrefsColors, GettersByPreset) {
  TScandroftPrefs a, b;
  // One object per preset, whichever object and getter asks.
  for (int preset = 0; preset <= 2; ++preset) {
    a.RegexColorsPreset = b.RegexColorsPreset = preset;
    EXPECT_EQ(&a.GetRegexColors(), &b.GetRegexColors());
    EXPECT_NE(&a.GetRegexColors(), &a.RegexColors());
  }
  a.RegexColorsPreset = 1;
  EXPECT_NE(dynamic_cast<TSyntaxColorsRegexListWOB*>(&a.GetRegexColors()), nullptr);
  a.RegexColorsPreset = 2;
  EXPECT_NE(dynamic_cast<TSyntaxColorsRegexListNone*>(&a.GetRegexColors()), nullptr);

  a.ResultsColorsPreset = 0;
  b.ResultsColorsPreset = 1;
  EXPECT_EQ(&a.GetResultsColors(), &a.GetPrintResultsColors());
  EXPECT_EQ(&b.GetPrintResultsColors(), &a.GetResultsColors());
  EXPECT_NE(dynamic_cast<TSyntaxColorsScandroftWOB*>(&b.GetResultsColors()), nullptr);
  EXPECT_EQ(b.GetResultsColors().Count(), 17);

  // Screen, and the set printing uses instead.
  const struct {
    int Preset, Printed;
  } syntax[] = {{0, 0}, {1, 0}, {2, 2}, {3, 3}, {4, 3}, {5, 5}};
  for (const auto& s : syntax) {
    a.SyntaxColorsPreset = s.Preset;
    b.SyntaxColorsPreset = s.Printed;
    EXPECT_EQ(&a.GetPrintSyntaxColors(), &b.GetSyntaxColors()) << s.Preset;
    EXPECT_EQ(a.GetSyntaxColors().Count(), 31) << s.Preset;
  }
  a.SyntaxColorsPreset = 4;
  EXPECT_NE(dynamic_cast<TSyntaxColorsYellowOnNavy*>(&a.GetSyntaxColors()), nullptr);

  // Any other value: the custom sets, and for printing their light copies.
  for (int custom : {-1, 3, 6, 99}) {
    a.RegexColorsPreset = a.ResultsColorsPreset = custom;
    a.SyntaxColorsPreset = custom == 3 ? 6 : custom;
    EXPECT_EQ(&a.GetRegexColors(), &a.RegexColors()) << custom;
    EXPECT_EQ(&a.GetResultsColors(), &a.ResultsColors()) << custom;
    EXPECT_EQ(&a.GetSyntaxColors(), &a.SyntaxColors()) << custom;
    EXPECT_NE(&a.GetPrintResultsColors(), &a.ResultsColors()) << custom;
    EXPECT_NE(&a.GetPrintSyntaxColors(), &a.SyntaxColors()) << custom;
  }
}

TEST_F(PrefsColors, PrintCopiesFollowLoadAndAssign) {
  TScandroftPrefs prefs;
  prefs.ResultsColorsPreset = 2;
  LoadFromText(prefs, "[ScandroftColors]\nFG0=16777215\nBG0=0\nFG5=16777215\nBG5=0\n");
  EXPECT_EQ(prefs.GetResultsColors().GetColors(0).BGColor, 0x000000u);
  const TSyntaxColors& print = prefs.GetPrintResultsColors();
  EXPECT_EQ(print.GetColors(0).FGColor, clBlack);
  EXPECT_EQ(print.GetColors(0).BGColor, clWhite);
  EXPECT_EQ(print.GetColors(5).FGColor, clBlack);  // light text on dark turned round
  EXPECT_EQ(print.GetColors(5).BGColor, clWhite);

  TScandroftPrefs copy;
  prefs.SyntaxColorsPreset = 6;
  prefs.SyntaxColors().GetColors(13).BGColor = 0x101010;
  prefs.DerivePrintColors();
  copy.Assign(prefs);
  EXPECT_EQ(copy.SyntaxColors().GetColors(13).BGColor, 0x101010u);
  EXPECT_EQ(copy.GetPrintSyntaxColors().GetColors(13).BGColor, clWhite);
  EXPECT_EQ(copy.GetPrintResultsColors().GetColors(5).BGColor, clWhite);
}

// ---- Schemes ----

class PrefsSchemes : public TPrefsTest {
 protected:
  PrefsSchemes() {
    CreateDir(Home() + "/schemes");
    for (const char* name : {"C++", "HTML", "Python", "Shell", "XML"})
      WriteFile(Home() + "/schemes/" + name + ".vxcscs",
                ReadFile(std::string(SCANDROFT_SCHEME_DIR) + "/" + name + ".vxcscs"));
    ListInstalledSchemes(Home() + "/schemes");
  }
  static std::string Scheme(const TScandroftPrefs& prefs, const std::string& file) {
    const int index = prefs.FindScheme(file);
    return index < 0 ? "none" : InstalledSchemes().GetFileName(index);
  }
};

TEST_F(PrefsSchemes, BackupNamesTakeTheirOriginalsScheme) {
  TScandroftPrefs prefs;
  const struct {
    const char* File;
    const char* Scheme;
  } cases[] = {{"/src/page.html.bak", "HTML.vxcscs"}, {"Unit.cpp.~12~", "C++.vxcscs"},
               {"Unit.~cpp", "C++.vxcscs"},        {"REPORT.PY.BAK", "Python.vxcscs"},
               {"readme.~", "none"},               {"archive.BAK1", "none"},
               {"noextension", "none"},            {"/home/u/.bashrc.bak", "Shell.vxcscs"},
               {".bak", "none"},                   {"x.zip::docs/a.sh", "Shell.vxcscs"},
               {"a.~~", "none"}};
  for (const auto& c : cases) EXPECT_EQ(Scheme(prefs, c.File), c.Scheme) << c.File;
}

TEST_F(PrefsSchemes, ParsersWithTheSyntaxColours) {
  TScandroftPrefs prefs;
  prefs.SyntaxColorsPreset = 1;
  TSyntaxParser* parser = prefs.GetSyntaxParser("a.py");
  ASSERT_NE(parser, nullptr);
  auto& scheme = dynamic_cast<TCSCSParser&>(*parser);
  EXPECT_EQ(&scheme, &InstalledSchemes().GetParser(prefs.FindScheme("a.py")));
  for (int i = 0; i < scheme.GetSyntaxColorCount(); ++i)
    EXPECT_EQ(scheme.GetSyntaxColors(i).FGColor,
              prefs.GetSyntaxColors().GetColors(scheme.PaletteEntry(i)).FGColor) << i;
  EXPECT_EQ(prefs.GetSyntaxParser("a.txt"), nullptr);
  EXPECT_EQ(prefs.FindXMLScheme(), &InstalledSchemes().GetParser(prefs.FindScheme("a.xml")));
  ListInstalledSchemes(Home() + "/none");
  EXPECT_EQ(prefs.FindXMLScheme(), nullptr);
}

TEST_F(PrefsSchemes, EditedAndStoredExtensions) {
  TScandroftPrefs prefs;
  TSchemeExtensions& bindings = prefs.SchemeExtensions();
  ASSERT_EQ(bindings.Count(), 5);
  EXPECT_EQ(bindings.FileName(2), "Python.vxcscs");
  EXPECT_EQ(bindings.Extensions(2), "*.py;*.pyw;*.pyi;");
  // An edit applies at once; a copy binds on its own.
  TScandroftPrefs copy;
  copy.Assign(prefs);
  bindings.SetExtensions(2, "  *.foo ");
  EXPECT_EQ(bindings.Extensions(2), "*.foo");
  EXPECT_EQ(Scheme(prefs, "a.foo"), "Python.vxcscs");
  EXPECT_EQ(Scheme(prefs, "a.py"), "none");
  EXPECT_EQ(Scheme(copy, "a.py"), "Python.vxcscs");
  // An empty text binds nothing (it would read as "*.*").
  bindings.SetExtensions(3, "");
  EXPECT_EQ(Scheme(prefs, "a.sh"), "none");
  EXPECT_EQ(Scheme(prefs, "a.unknown"), "none");

  // Stored texts; schemes no longer installed are ignored, the others keep
  // their own.
  LoadFromText(prefs, "[Extensions]\nC++.vxcscs=*.c\nShell.vxcscs=*.cpp\nGone.vxcscs=*.txt\nXML.vxcscs=\n");
  EXPECT_EQ(Scheme(prefs, "a.cpp"), "Shell.vxcscs");
  EXPECT_EQ(Scheme(prefs, "a.xml"), "none");
  EXPECT_EQ(Scheme(prefs, "a.txt"), "none");
  EXPECT_EQ(Scheme(prefs, "a.py"), "Python.vxcscs");
  const std::string saved = SavedText(prefs);
  EXPECT_NE(saved.find("[Extensions]\nC++.vxcscs=*.c\nHTML.vxcscs=*.html;"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nShell.vxcscs=*.cpp\nXML.vxcscs=\n"), std::string::npos) << saved;
}

TEST(SchemeFolderTest, ThePrograms_OrTheUsers) {
  TTempDir dir;
  CreateDir(dir / "bin");
  CreateDir(dir / "data");
  EXPECT_EQ(SchemeFolder(false, dir / "bin", dir / "data"), dir / "data/Scandroft/schemes/");
  EXPECT_EQ(SchemeFolder(true, dir / "bin", dir / "data"), dir / "bin/");
  WriteFile(dir / "bin/Shell.vxcscs",
            ReadFile(std::string(SCANDROFT_SCHEME_DIR) + "/Shell.vxcscs"));
  EXPECT_EQ(SchemeFolder(false, dir / "bin", dir / "data"), dir / "bin/");
}

// ---- Controls ----

class PrefsControls : public TPrefsTest {
 protected:
  TTestViewHost FHost;
  std::unique_ptr<TVXStringEditorControl> FControl =
      TVXCustomEditorControl::New<TVXStringEditorControl>(FHost);
};

template <class T>
bool Is(const TVXCaret* caret) {
  return dynamic_cast<const T*>(caret) != nullptr;
}

TEST_F(PrefsControls, CaretsByShapeBlinkingAndMode) {
  TScandroftPrefs prefs;
  prefs.ColorCaret = 0x111111;
  prefs.ColorCaretAlternate = 0x222222;
  prefs.ColorCaretGhost = 0x333333;
  const struct {
    int Shape;
    bool Overwrite;
    bool Square;
  } shapes[] = {{0, false, false}, {0, true, false}, {1, false, true}, {1, true, true},
                {2, false, false}, {2, true, true},  {3, true, false}, {-1, true, false}};
  for (const auto& s : shapes) {
    for (int blinking : {0, 1, 2, 7}) {
      SCOPED_TRACE("shape " + std::to_string(s.Shape) + " blinking " + std::to_string(blinking) +
                   (s.Overwrite ? " overwrite" : " insert"));
      prefs.CaretShape = s.Shape;
      prefs.CaretBlinking = blinking;
      FControl->Model()->TypeOver = s.Overwrite;
      prefs.ApplyCaret(*FControl);
      TVXCaret* caret = FControl->Caret();
      ASSERT_NE(caret, nullptr);
      EXPECT_EQ(caret->Shape(), s.Square ? kCaretShapeSquare : kCaretShapeBar);
      auto* painted = dynamic_cast<TVXCaretPainted*>(caret);
      ASSERT_NE(painted, nullptr);
      EXPECT_EQ(painted->Color(), 0x111111u);
      if (blinking == 1) {
        EXPECT_TRUE(Is<TVXCaretBlinking>(caret));
      } else if (blinking == 2) {
        ASSERT_TRUE(Is<TVXCaretAlternating>(caret));
        EXPECT_EQ(static_cast<TVXCaretAlternating*>(caret)->ColorAlternate(), 0x222222u);
      } else {
        EXPECT_TRUE(Is<TVXCaretBar>(caret) || Is<TVXCaretSquare>(caret));
      }
      TVXCaret* ghost = FControl->CaretGhost();
      ASSERT_NE(ghost, nullptr);
      EXPECT_TRUE(s.Square ? Is<TVXCaretSquare>(ghost) : Is<TVXCaretBar>(ghost));
      EXPECT_EQ(static_cast<TVXCaretPainted*>(ghost)->Color(), 0x333333u);
    }
  }
}

TEST_F(PrefsControls, UpdateCaretFollowsTheModeOnlyForShapeTwo) {
  TScandroftPrefs prefs;
  prefs.CaretShape = 2;
  FControl->Model()->TypeOver = true;
  prefs.ApplyCaret(*FControl);
  EXPECT_EQ(FControl->Caret()->Shape(), kCaretShapeSquare);
  FControl->Model()->TypeOver = false;
  prefs.UpdateCaret(*FControl);
  EXPECT_EQ(FControl->Caret()->Shape(), kCaretShapeBar);

  prefs.CaretShape = 0;
  TVXCaret* before = FControl->Caret();
  FControl->Model()->TypeOver = true;
  prefs.UpdateCaret(*FControl);
  EXPECT_EQ(FControl->Caret(), before);
}

TEST_F(PrefsControls, FontsColoursAndSwitches) {
  TScandroftPrefs prefs;
  prefs.RegexFont = TVXFontData{-14, fpFixed, fsBold, 0, "Regex Mono"};
  prefs.EditFont.Size = 0;  // no size: the control's stays
  prefs.EditFont.Name = "Edit Mono";
  prefs.RegexShowSpaces = false;
  prefs.RegexShowParas = true;
  prefs.EditShowSpaces = true;
  prefs.TabSize = 3;
  prefs.RegexColorsPreset = 1;
  prefs.ApplyToRegexEditor(*FControl);
  EXPECT_EQ(FControl->Font().Name, "Regex Mono");
  EXPECT_EQ(FControl->Font().Size, 14);
  EXPECT_EQ(FControl->Font().Style, fsBold);
  EXPECT_EQ(FControl->Font().Color, 0xFFFFFFu);  // white on black
  EXPECT_EQ(FControl->Color, 0x000000u);
  EXPECT_FALSE(FControl->ShowSpaces());
  EXPECT_TRUE(FControl->ShowParaMarkers());
  EXPECT_NE(FControl->Caret(), nullptr);

  prefs.ApplyToEditor(*FControl);
  EXPECT_EQ(FControl->Font().Name, "Edit Mono");
  EXPECT_EQ(FControl->Font().Size, 14);
  EXPECT_EQ(FControl->Font().Style, 0);
  EXPECT_EQ(FControl->Color, clWindow);
  EXPECT_TRUE(FControl->ShowSpaces());
  EXPECT_FALSE(FControl->ShowParaMarkers());
  EXPECT_EQ(FControl->TabSize(), 3);

  prefs.ResultsColorsPreset = 1;
  prefs.ApplyToResultsEditor(*FControl);
  EXPECT_EQ(FControl->ActiveLineColor, 0x008060u);
  // A one-line box keeps its switches.
  FControl->SetShowSpaces(true);
  prefs.ApplyToRegexLine(*FControl);
  EXPECT_TRUE(FControl->ShowSpaces());
  EXPECT_EQ(FControl->Font().Name, "Regex Mono");
}

}  // namespace
}  // namespace scandroft::test
