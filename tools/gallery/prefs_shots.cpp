/*
 * Fills the preferences with known values, then photographs the dialog page by page and finally
 * the palette of one colour button. The defaults are set first, so the pictures do not depend on
 * stored settings, and the form is built only after the sample editor and colour preset are in
 * place.
 */
#include "tools/gallery/prefs_shots.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdio>
#include <memory>

#include "ui/prefs/editor_prefs.h"
#include "ui/prefs/installed_schemes.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/color_button.h"
#include "ui/qt/prefs_form.h"
#include "tools/shots/shots.h"

namespace scandroft {

int PrefsShots(const std::string& out) {
  ListInstalledSchemes(SCANDROFT_SCHEME_DIR);
  InitPrefs();
  Prefs()->SetDefaults();
  auto editor = std::make_unique<TScandroftEditorPrefs>();
  editor->Caption = "Vim";
  editor->CommandLine = "xterm -e vim +%2 %1";
  editor->Extensions = "*.c;*.h;*.go;";
  editor->Default = true;
  Prefs()->Editors.push_back(std::move(editor));
  Prefs()->ResultsColorsPreset = 2;

  int failures = 0;
  TFormScandroftPrefs form;
  form.show();
  Settle();
  // Matched to the pages by index alone: the order must follow the form's tabs, and a ninth page
  // would read past the end.
  const char* names[] = {"operation", "file-selection", "encodings",    "appearance",
                         "regex-colours", "results-colours", "syntax-colours", "editors"};
  for (int i = 0; i < form.Pages->count(); ++i) {
    form.Pages->setCurrentIndex(i);
    QWidget* page = form.Pages->currentWidget();
    // A hovered control's hint in the page's assistant.
    if (page == form.SheetDataFormat) form.EditDataFormatFileMask->setFocus();
    if (page == form.SheetEditors) form.EditEditorCommand->setFocus();
    if (page == form.SheetOperation) form.RadioRememberNone->setFocus();
    if (page == form.SheetFileSel) form.CheckHiddenFiles->setFocus();
    if (page == form.SheetAppearance) form.SpinTabSize->setFocus();
    // A picture that was not saved adds one, and the loop goes on.
    failures += !SaveShot(form, out + "/prefs-" + names[i] + ".png");
  }

  // The palette of the caret colour, dropped down.
  form.Pages->setCurrentWidget(form.SheetAppearance);
  Settle();
  QTest::mouseClick(form.BtnColorCaretGhost, Qt::LeftButton);
  // Lets the click take effect before the palette is asked for.
  Settle();
  if (TColorButtonForm* palette = form.BtnColorCaretGhost->Palette())
    failures += !SaveShot(*palette, out + "/color-palette.png");
  else
    ++failures;
  // Closes the dialog without accepting it.
  form.reject();
  return failures;
}

}  // namespace scandroft
