/*
 * Holds a numbered list of colour entries, fills it with defaults, stores it in settings and
 * applies it to a view. The first 23 entries are the base styles; editor entries such as the
 * margin or matching brackets are appended after them and also reached through named pointers,
 * which are null for entries not added. CreateColors has to run before SetDefaults, which
 * addresses entries by number. The number is also the suffix of the settings keys, so the order of
 * appending decides which stored values an entry gets.
 */
#include "editor_controls/syntax/syntax_colors.h"

#include <cstdint>

#include "editor_model/base_view.h"
#include "platform/exceptions.h"
#include "platform/settings.h"

namespace scandroft {

namespace {

// Must match both the names below and the highest index in SetDefaults, which is 22.
constexpr int kBaseStyleCount = 23;

const char* const kBaseNames[kBaseStyleCount] = {
    "Plain text",
    "Selected text",
    "Link",
    "Markup tag",
    "Markup tag attribute",
    "Markup tag attribute value",
    "Comment",
    "Documentation comment",
    "Reserved word",
    "Function name",
    "Character string",
    "Numeric constant",
    "Preprocessor statement",
    "Section header",
    "Operator",
    "Syntax warning",
    "Syntax error",
    "Variable name",
    "Bracket",
    "Date/time constant",
    "Text pattern",
    "Highlighted text",
    "Alternate highlighted text",
};

// All three channels must qualify: 64, 64, 64 is dark, but a pure blue of 0, 0, 128 is not.
bool IsDark(TRgb rgb) { return rgb.R <= 64 && rgb.G <= 64 && rgb.B <= 64; }
// Likewise for all channels: 192, 192, 192 is light, while 255, 255, 0 is not.
bool IsLight(TRgb rgb) { return rgb.R >= 192 && rgb.G >= 192 && rgb.B >= 192; }

}  // namespace

// ---- TSyntaxColor ----

void TSyntaxColor::AssignTo(TSyntaxColor& dest) const {
  dest.FGColor = FGColor;
  dest.BGColor = BGColor;
  dest.Style = Style;
  dest.Cursor = Cursor;
}

// Leaves Cursor and SpellCheck as they are, so taking over another set's colours does not change
// how a token behaves.
void TSyntaxColor::AssignColors(const TSyntaxColor& source) {
  FGColor = source.FGColor;
  BGColor = source.BGColor;
  Style = source.Style;
}

// Lays other on top of this entry: clDefault and cursor 0 mean "keep what is below", styles add
// up, and spell checking stays on only if both allow it. Styles can't be removed this way: bold
// under italic gives bold italic. If both colours end up black, the text turns white; if both end
// up default, it turns black.
void TSyntaxColor::Overlay(const TSyntaxColor& other) {
  if (other.FGColor != clDefault) FGColor = other.FGColor;
  if (other.BGColor != clDefault) BGColor = other.BGColor;
  // Text that would vanish into its background (also both default) is made
  // readable.
  if (BGColor == FGColor) FGColor = BGColor == clBlack ? clWhite : clBlack;
  Style |= other.Style;
  if (other.Cursor != 0) Cursor = other.Cursor;
  SpellCheck = SpellCheck && other.SpellCheck;
}

// The present values serve as defaults for missing keys, so the entry should hold its default
// colours before loading. For entry 6 the keys are FG6, BG6, B6, I6, U6 and S6.
void TSyntaxColor::LoadFromIni(const TCustomIniFile& ini, const std::string& section,
                               const std::string& suffix) {
  FGColor = static_cast<TColor>(
      ini.ReadInteger(section, "FG" + suffix, static_cast<std::int32_t>(FGColor)));
  BGColor = static_cast<TColor>(
      ini.ReadInteger(section, "BG" + suffix, static_cast<std::int32_t>(BGColor)));
  // Built from nothing, so a style stored as off is removed even if the entry had it.
  TFontStyles style = 0;
  if (ini.ReadBool(section, "B" + suffix, (Style & fsBold) != 0)) style |= fsBold;
  if (ini.ReadBool(section, "I" + suffix, (Style & fsItalic) != 0)) style |= fsItalic;
  if (ini.ReadBool(section, "U" + suffix, (Style & fsUnderline) != 0)) style |= fsUnderline;
  // Stores of older builds hold no strike-out: it reads as off there.
  if (ini.ReadBool(section, "S" + suffix, false)) style |= fsStrikeOut;
  Style = style;
}

// Writes the same keys that LoadFromIni reads; Cursor and SpellCheck are not stored.
void TSyntaxColor::SaveToIni(TCustomIniFile& ini, const std::string& section,
                             const std::string& suffix) const {
  ini.WriteInteger(section, "FG" + suffix, static_cast<std::int32_t>(FGColor));
  ini.WriteInteger(section, "BG" + suffix, static_cast<std::int32_t>(BGColor));
  ini.WriteBool(section, "B" + suffix, (Style & fsBold) != 0);
  ini.WriteBool(section, "I" + suffix, (Style & fsItalic) != 0);
  ini.WriteBool(section, "U" + suffix, (Style & fsUnderline) != 0);
  ini.WriteBool(section, "S" + suffix, (Style & fsStrikeOut) != 0);
}

// ---- TSyntaxColors ----

TSyntaxColors::~TSyntaxColors() {
  while (!FColors.empty()) FColors.pop_back();
}

// Throws for a bad index. The entry can be changed through the result even when the set itself is
// const.
TSyntaxColor& TSyntaxColors::GetColors(int index) const {
  if (index < 0 || index >= Count()) throw Exception("TSyntaxColors.GetColors: Index out of range");
  return *FColors[static_cast<std::size_t>(index)];
}

TSyntaxColor& TSyntaxColors::AppendColor() {
  // Each entry is allocated on its own, so the named pointers stay valid when the vector grows.
  FColors.push_back(std::make_unique<TSyntaxColor>());
  return *FColors.back();
}

// Overwrites both colours and the style of each listed entry, so a clDefault here resets a colour
// and does not skip it. An index beyond the list throws.
void TSyntaxColors::SetColors(std::initializer_list<TColorDefault> defaults) {
  for (const TColorDefault& d : defaults) {
    TSyntaxColor& color = GetColors(d.Index);
    color.FGColor = d.FG;
    color.BGColor = d.BG;
    color.Style = d.Style;
  }
}

// Appends without looking at the field's old value; a caller that may run twice has to test it
// first, as AddBasicEditorColors does for the active line.
TSyntaxColor* TSyntaxColors::AddEntry(TSyntaxColor*& field) {
  field = &AppendColor();
  return field;
}

void TSyntaxColors::CreateColors() {
  for (int i = 0; i < kBaseStyleCount; ++i) AppendColor();
}

void TSyntaxColors::SetDefaults() {
  constexpr TColor D = clDefault;
  // Entry 0, plain text, is left out and keeps the colours of a new TSyntaxColor.
  SetColors({{1, clHighlightText, clHighlight, 0},
             {2, 0xE06000, D, fsUnderline},
             {3, 0x0000C0, D, fsBold},
             {4, 0x0000A0, D, 0},
             {5, 0xC00000, D, 0},
             {6, 0x008000, D, fsItalic},
             {7, 0x008000, D, fsBold | fsItalic},
             {8, D, D, fsBold},
             {9, 0x8000E0, D, fsBold},
             {10, 0xFF0000, D, 0},
             {11, 0x800000, D, 0},
             {12, 0x808000, D, 0},
             {13, 0xFFFFFF, 0xFF8000, fsBold},
             {14, 0x8000C0, D, fsBold},
             {15, 0x000000, 0x40F0FF, 0},
             {16, 0xFFFFFF, 0x4040FF, 0},
             {17, 0xA050A0, D, 0},
             {18, 0x000080, D, fsBold},
             {19, 0xC00080, D, 0},
             {20, 0x4000F0, D, 0},
             {21, 0x000000, 0x50FF50, 0},
             {22, 0x000000, 0x40C040, 0}});
}

void TSyntaxColors::SetDefaultEditorColors() {
  if (FColorActiveLine) {
    FColorActiveLine->FGColor = clDefault;
    FColorActiveLine->BGColor = 0xD0D0D0;
  }
  // Sets the text colour alone, the one value ApplyTo takes from this entry.
  if (FColorPageBreak) FColorPageBreak->FGColor = clHighlight;
  if (FColorSearchRange) {
    FColorSearchRange->FGColor = clDefault;
    FColorSearchRange->BGColor = 0xF8E5D3;
  }
  for (TSyntaxColor* marks : {FColorParagraphs, FColorWhitespace}) {
    if (!marks) continue;
    marks->FGColor = 0x808080;
    marks->BGColor = clDefault;
  }
}

void TSyntaxColors::SetDefaultBracketColors() {
  if (!FColorBrackets) return;
  FColorBrackets->FGColor = 0x000000;
  FColorBrackets->BGColor = 0xFFFF00;
}

void TSyntaxColors::SetDefaultMarginColors() {
  for (TSyntaxColor* button : {FColorMargin, FColorFolding}) {
    if (!button) continue;
    button->FGColor = clBtnText;
    button->BGColor = clBtnFace;
  }
  // Text and background are the same on purpose of a solid leader; ApplyTo reads the text colour.
  if (FColorColumnLeader) {
    FColorColumnLeader->FGColor = 0x606060;
    FColorColumnLeader->BGColor = 0x606060;
  }
}

void TSyntaxColors::AddColorNames(std::vector<std::string>& strings) const {
  // Starts at 2 because GetColorNames has already added the first two names.
  for (int i = 2; i < kBaseStyleCount; ++i) strings.emplace_back(kBaseNames[i]);
}

void TSyntaxColors::Assign(const TSyntaxColors& source) {
  // The source needs at least as many entries as this set. Going from the last index down makes a
  // shorter source throw at the first step, before an entry has changed; extra source entries are
  // ignored.
  for (int i = Count() - 1; i >= 0; --i) GetColors(i).AssignColors(source.GetColors(i));
}

void TSyntaxColors::AddBasicEditorColors(const TEditorColorEntries& entries) {
  if (entries.SearchRange) AddEntry(FColorSearchRange);
  if (!FColorActiveLine) AddEntry(FColorActiveLine);
  if (entries.PageBreak) AddEntry(FColorPageBreak);
  if (entries.ParagraphsAndWhitespace) {
    AddEntry(FColorParagraphs);
    AddEntry(FColorWhitespace);
  }
  // Runs after the entries exist, since it skips those whose pointer is null.
  SetDefaultEditorColors();
}

void TSyntaxColors::AddBracketColor(const TEditorColorEntries& entries) {
  AddBasicEditorColors(entries);
  AddEntry(FColorBrackets);
  SetDefaultBracketColors();
}

void TSyntaxColors::AddEditorColors(const TEditorColorEntries& entries) {
  // Builds on the smaller set, so the margin, column leader and folding entries get numbers after
  // the bracket entry.
  AddBracketColor(entries);
  AddEntry(FColorMargin);
  if (entries.ColumnLeader) AddEntry(FColorColumnLeader);
  if (entries.Folding) AddEntry(FColorFolding);
  SetDefaultMarginColors();
}

void TSyntaxColors::GetColorNames(std::vector<std::string>& strings) const {
  strings.emplace_back(kBaseNames[0]);
  strings.emplace_back(kBaseNames[1]);
  AddColorNames(strings);
  const std::pair<TSyntaxColor*, const char*> editorNames[] = {
      {FColorSearchRange, "Search range"},
      {FColorActiveLine, "Highlight active line"},
      {FColorPageBreak, "Page break"},
      {FColorBrackets, "Matching brackets"},
      {FColorMargin, "Margin and line numbers"},
      {FColorColumnLeader, "Column leader"},
      {FColorFolding, "Folding icons"},
      {FColorParagraphs, "Paragraph symbols"},
      {FColorWhitespace, "Whitespace"},
  };
  for (const auto& [entry, name] : editorNames)
    if (entry) strings.emplace_back(name);
}

void TSyntaxColors::LoadFromIni(const TCustomIniFile& ini, const std::string& section) {
  for (int i = 0; i < Count(); ++i) GetColors(i).LoadFromIni(ini, section, std::to_string(i));
}

void TSyntaxColors::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  for (int i = 0; i < Count(); ++i) GetColors(i).SaveToIni(ini, section, std::to_string(i));
}

void TSyntaxColors::ResetToDefaults() {
  // Overwrites the entries in place, which keeps the named pointers valid. The calls below set
  // only some entries and fields, so old values would otherwise remain; they are virtual, so a
  // preset restores its own colours.
  for (auto& color : FColors) *color = TSyntaxColor();
  SetDefaults();
  SetDefaultEditorColors();
  SetDefaultBracketColors();
  SetDefaultMarginColors();
}

void TSyntaxColors::ForceLightBackground(const ISystemColors* system) {
  if (FColors.empty()) return;
  // Plain text is forced to black on white whatever it was before; the other entries change only
  // if their background is dark.
  FColors[0]->FGColor = clBlack;
  FColors[0]->BGColor = clWhite;
  const TRgb black{};
  for (std::size_t i = 1; i < FColors.size(); ++i) {
    TSyntaxColor& color = *FColors[i];
    if (!IsDark(ColorToRgb(color.BGColor, black, system))) continue;
    color.BGColor = clWhite;
    // Light text would be lost on the new white background. An entry of 0xE0E0E0 on 0x202020
    // becomes black on white, while mid-tone text keeps its colour.
    if (IsLight(ColorToRgb(color.FGColor, black, system))) color.FGColor = clBlack;
  }
}

void TSyntaxColors::ApplyTo(TVXEditorBaseView& view) const {
  // Entries 0 and 1 must exist, or GetColors throws before the view is touched.
  const TSyntaxColor& plain = GetColors(0);
  const TSyntaxColor& selected = GetColors(1);
  // Default colours of the first two entries are replaced by system colours here, so the view gets
  // a usable value for its font, background and selection.
  const TColor fontColor = plain.FGColor == clDefault ? clWindowText : plain.FGColor;
  if (view.Font().Color != fontColor) {
    TFontSpec font = view.Font();
    font.Color = fontColor;
    view.SetFont(font);
  }
  view.Color = plain.BGColor == clDefault ? clWindow : plain.BGColor;
  view.SelectionTextColor = selected.FGColor == clDefault ? clHighlightText : selected.FGColor;
  view.SelectionColor = selected.BGColor == clDefault ? clHighlight : selected.BGColor;
  if (const TSyntaxColor* active = FColorActiveLine) {
    const bool plainText = active->FGColor == clDefault || active->FGColor == fontColor;
    const bool plainBack = active->BGColor == clDefault || active->BGColor == view.Color;
    // The highlight is on only if it would show: a default text colour with background 0xD0D0D0
    // switches it on, unless the view's own background is 0xD0D0D0 too. The comparison needs
    // view.Color to be set already, as it is above.
    view.ActiveLineHighlight = !(plainText && plainBack);
    if (view.ActiveLineHighlight) {
      view.ActiveLineColor = active->BGColor;
      view.ActiveLineTextColor = active->FGColor;
    }
  }
  // From here on, an entry the set lacks leaves the view's current colours unchanged.
  if (FColorSearchRange) {
    view.SearchRangeColor = FColorSearchRange->BGColor;
    view.SearchRangeTextColor = FColorSearchRange->FGColor;
  }
  if (FColorPageBreak) view.PageBreakColor = FColorPageBreak->FGColor;
  if (FColorWhitespace) {
    view.WhitespaceBackColor = FColorWhitespace->BGColor;
    view.WhitespaceColor = FColorWhitespace->FGColor;
  }
  if (FColorParagraphs) {
    view.ParaMarkerBackColor = FColorParagraphs->BGColor;
    view.ParaMarkerColor = FColorParagraphs->FGColor;
  }
  if (FColorBrackets) {
    view.CharMatchColor = FColorBrackets->BGColor;
    view.CharMatchTextColor = FColorBrackets->FGColor;
  }
  if (FColorMargin) {
    view.MarginColor = FColorMargin->BGColor;
    view.MarginTextColor = FColorMargin->FGColor;
  }
  if (FColorColumnLeader) view.ColumnLeaderColor = FColorColumnLeader->FGColor;
}

}  // namespace scandroft
