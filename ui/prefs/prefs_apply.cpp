// The preferences applied to editor controls: carets, fonts, colours and
// display switches.
#include <memory>

#include "editor_controls/control/editor_control.h"
#include "editor_controls/print/editor_printer.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "editor_model/caret.h"
#include "editor_model/view_host.h"
#include "editor_model/viewable_editor.h"
#include "ui/colors/regex_colors.h"
#include "ui/colors/results_colors.h"
#include "ui/prefs/prefs.h"
#include "ui/results/results_parsers.h"
#include "ui/results/results_printer.h"
#include "ui/results/results_views.h"

namespace scandroft {

namespace {

// Builds a caret that takes no timer. ApplyCaret uses it both for the main caret when no blinking
// mode is chosen and for the ghost caret.
std::unique_ptr<TVXCaretPainted> SteadyCaret(bool square, TColor color) {
  std::unique_ptr<TVXCaretPainted> caret;
  if (square)
    caret = std::make_unique<TVXCaretSquare>();
  else
    caret = std::make_unique<TVXCaretBar>();
  caret->SetColor(color);
  return caret;
}

}  // namespace

// Builds both carets anew from the preferences and hands them to the control. The shape is settled
// once, before the blinking mode, so the main and the ghost caret always match in shape.
void TScandroftPrefs::ApplyCaret(TVXCustomEditorControl& control) const {
  const TVXViewableEditor* model = control.Model();
  // Shape 1 is always square. Shape 2 is square only while the model's TypeOver is on, so with
  // TypeOver off, or with no model, it gives a bar. Other values also give a bar.
  const bool square = CaretShape == 1 || (CaretShape == 2 && model && model->TypeOver);
  ITimerFactory& timers = control.Host().Timers();
  std::unique_ptr<TVXCaretPainted> caret;
  switch (CaretBlinking) {
    case 1:
      if (square)
        caret = std::make_unique<TVXCaretBlinkingSquare>(timers);
      else
        caret = std::make_unique<TVXCaretBlinkingBar>(timers);
      caret->SetColor(ColorCaret);
      break;
    case 2: {
      // Held under its own type until SetColorAlternate has run, since caret is declared with the
      // more general type. The move then leaves alternating empty.
      std::unique_ptr<TVXCaretAlternating> alternating;
      if (square)
        alternating = std::make_unique<TVXCaretAlternatingSquare>(timers);
      else
        alternating = std::make_unique<TVXCaretAlternatingBar>(timers);
      alternating->SetColor(ColorCaret);
      alternating->SetColorAlternate(ColorCaretAlternate);
      caret = std::move(alternating);
      break;
    }
    default:
      // Also for values only an edited store holds: the control needs a caret.
      caret = SteadyCaret(square, ColorCaret);
  }
  // The control takes ownership of both carets. The ghost one stays steady whatever CaretBlinking
  // says and differs from a steady main caret only in its colour.
  control.AdoptCarets(std::move(caret), SteadyCaret(square, ColorCaretGhost));
}

// Only shape 2 depends on TypeOver. For the other shapes a rebuild would give the same carets, so
// the control keeps those it has.
void TScandroftPrefs::UpdateCaret(TVXCustomEditorControl& control) const {
  if (CaretShape == 2) ApplyCaret(control);
}

// The part shared by the Apply methods for controls. It does not call InvalidateText: callers do
// so once, after their last setter.
void TScandroftPrefs::ApplyFontAndColors(TVXCustomEditorControl& control, const TVXFontData& font,
                                         const TSyntaxColors& colors) const {
  ApplyCaret(control);
  // The control's present font goes in with the stored data, so the new font is worked out from
  // both.
  control.SetFont(FontDataToFontSpec(font, control.Font()));
  colors.ApplyTo(control);
}

void TScandroftPrefs::ApplyToRegexEditor(TVXCustomEditorControl& control) const {
  ApplyFontAndColors(control, RegexFont, GetRegexColors());
  control.SetShowSpaces(RegexShowSpaces);
  control.SetShowParaMarkers(RegexShowParas);
  control.InvalidateText();
}

// Unlike ApplyToRegexEditor, this leaves the control's space and paragraph mark switches as they
// are.
void TScandroftPrefs::ApplyToRegexLine(TVXCustomEditorControl& control) const {
  ApplyFontAndColors(control, RegexFont, GetRegexColors());
  control.InvalidateText();
}

void TScandroftPrefs::ApplyToEditor(TVXCustomEditorControl& control) const {
  ApplyFontAndColors(control, EditFont, GetSyntaxColors());
  control.SetShowSpaces(EditShowSpaces);
  control.SetShowParaMarkers(EditShowParas);
  control.SetTabSize(TabSize);
  control.InvalidateText();
}

// Takes the same font, switches and tab size as ApplyToEditor, but the results colours in place of
// the syntax colours.
void TScandroftPrefs::ApplyToResultsEditor(TVXCustomEditorControl& control) const {
  ApplyFontAndColors(control, EditFont, GetResultsColors());
  control.SetShowSpaces(EditShowSpaces);
  control.SetShowParaMarkers(EditShowParas);
  control.SetTabSize(TabSize);
  control.InvalidateText();
}

void TScandroftPrefs::ApplyToResultsView(TScandroftResultsEditor& view) const {
  const TSyntaxColorsScandroft& colors = GetResultsColors();
  // The parser holds colours apart from the control's, so both must be given the same set. This
  // comes first because ApplyToResultsEditor ends by invalidating the text.
  if (TSyntaxParserScandroft* parser = view.Parser()) parser->AssignColors(colors);
  // A folding entry with clDefault as its foreground gives black. If the set has no folding entry,
  // the view keeps the FoldingColor it had.
  if (const TSyntaxColor* folding = colors.ColorFolding())
    view.FoldingColor = folding->FGColor == clDefault ? clBlack : folding->FGColor;
  ApplyToResultsEditor(view);
}

void TScandroftPrefs::ApplyToUndoView(TScandroftUndoEditor& view) const {
  if (TSyntaxParserUndo* parser = view.Parser()) parser->AssignColors(GetResultsColors());
  ApplyFontAndColors(view, EditFont, GetResultsColors());
  view.InvalidateText();
}

void TScandroftPrefs::ApplyPrinterFont(TVXEditorPrinter& printer) const {
  // EditFont is combined with the printer's own font, and GetPrinterFont turns the result into the
  // font to print with. Black is set last, so no colour from either font remains.
  TFontSpec font = printer.GetPrinterFont(FontDataToFontSpec(EditFont, printer.Font()));
  font.Color = clBlack;
  printer.SetFont(font);
}

void TScandroftPrefs::PreparePrintResults(TScandroftResultsPrinter& printer) const {
  ApplyPrinterFont(printer.Printer());
  // Printing takes the print set, not the one on screen, so a dark screen preset does not decide
  // the colours on paper.
  printer.Parser().AssignColors(GetPrintResultsColors());
  printer.SetMatchBrackets(false);
  printer.SetShowSpaces(EditShowSpaces);
  printer.ShowParaMarkers = EditShowParas;
  printer.SetTabSize(TabSize);
  printer.SetWordWrap(-1, 10);
}

}  // namespace scandroft
