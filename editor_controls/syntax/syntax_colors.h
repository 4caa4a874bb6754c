// Syntax colours: one text style (TSyntaxColor) and the numbered sets of
// styles that colouring parsers paint with (TSyntaxColors).
//
// A set holds its syntax styles first (0 plain text, 1 selected text, then
// the parser's own), followed by the optional editor entries (active line,
// search range, page break, ...) in the order they were added. Sets are
// created through TSyntaxColors::Create<T>(), which runs the virtual
// CreateColors and SetDefaults of the most derived class; a derived set
// declares `friend class TSyntaxColors;` so that Create can reach its
// constructor.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "editor_model/canvas.h"
#include "editor_model/colors.h"

namespace scandroft {

class ISystemColors;
class TCustomIniFile;
class TVXEditorBaseView;

// A mouse cursor as colour sets and parsers keep it: the VCL's numbers
// (0 the view's own cursor, -21 the hand); the widget layer maps them.
using TCursor = std::int16_t;
constexpr TCursor crSyntaxHandPoint = -21;

class TSyntaxColor {
 public:
  TSyntaxColor() = default;
  virtual ~TSyntaxColor() = default;
  TSyntaxColor(const TSyntaxColor&) = default;
  TSyntaxColor& operator=(const TSyntaxColor&) = default;

  TColor FGColor = clDefault;
  TColor BGColor = clDefault;
  TFontStyles Style = 0;
  TCursor Cursor = 0;
  bool SpellCheck = false;

  // Copies colours, style and cursor into dest; dest keeps its SpellCheck.
  virtual void AssignTo(TSyntaxColor& dest) const;
  void Assign(const TSyntaxColor& source) { source.AssignTo(*this); }
  // Colours and style only: a parser's cursor and spell-check flag stay.
  void AssignColors(const TSyntaxColor& source);
  // Lays other over this style (a highlight over the file's colouring).
  void Overlay(const TSyntaxColor& other);

  // Keys "FG"+suffix, "BG"+suffix (raw values), "B", "I", "U", "S" (bold,
  // italic, underline, strike-out). Loading rebuilds Style from the flags;
  // a missing key keeps the current value, but a missing "S" (a store of an
  // older build) reads as off. Cursor and SpellCheck are not stored.
  void LoadFromIni(const TCustomIniFile& ini, const std::string& section,
                   const std::string& suffix);
  void SaveToIni(TCustomIniFile& ini, const std::string& section, const std::string& suffix) const;

  friend bool operator==(const TSyntaxColor& a, const TSyntaxColor& b) {
    return a.FGColor == b.FGColor && a.BGColor == b.BGColor && a.Style == b.Style &&
           a.Cursor == b.Cursor && a.SpellCheck == b.SpellCheck;
  }
};

// Which optional editor entries AddBasicEditorColors, AddBracketColor and
// AddEditorColors append (the active line always comes with the first
// call; the margin always with AddEditorColors). The first three fields
// are the ones the basic and bracket calls read.
struct TEditorColorEntries {
  bool SearchRange = false;
  bool PageBreak = false;
  bool ParagraphsAndWhitespace = false;
  bool ColumnLeader = false;
  bool Folding = false;
};

class TSyntaxColors {
 public:
  // A new set of class T with its entries and defaults.
  template <class T = TSyntaxColors>
  static std::unique_ptr<T> Create() {
    std::unique_ptr<T> set(new T());
    set->CreateColors();
    set->SetDefaults();
    return set;
  }

  virtual ~TSyntaxColors();
  TSyntaxColors(const TSyntaxColors&) = delete;
  TSyntaxColors& operator=(const TSyntaxColors&) = delete;

  // Every entry: syntax styles, then the editor entries.
  int Count() const { return static_cast<int>(FColors.size()); }
  // Raises "TSyntaxColors.GetColors: Index out of range" outside 0..Count-1.
  TSyntaxColor& GetColors(int index) const;

  // The editor entries; null until added.
  TSyntaxColor* ColorActiveLine() const { return FColorActiveLine; }
  TSyntaxColor* ColorSearchRange() const { return FColorSearchRange; }
  TSyntaxColor* ColorPageBreak() const { return FColorPageBreak; }
  TSyntaxColor* ColorParagraphs() const { return FColorParagraphs; }
  TSyntaxColor* ColorBrackets() const { return FColorBrackets; }
  TSyntaxColor* ColorMargin() const { return FColorMargin; }
  TSyntaxColor* ColorColumnLeader() const { return FColorColumnLeader; }
  TSyntaxColor* ColorFolding() const { return FColorFolding; }
  TSyntaxColor* ColorWhitespace() const { return FColorWhitespace; }

  // Colours and styles of source, index by index from the last entry down;
  // a shorter source raises the index error after the higher entries were
  // copied.
  void Assign(const TSyntaxColors& source);

  // Search range, active line (unless present), page break, paragraph and
  // whitespace marks as flagged; then SetDefaultEditorColors.
  void AddBasicEditorColors(const TEditorColorEntries& entries);
  // AddBasicEditorColors, then matching brackets and SetDefaultBracketColors.
  void AddBracketColor(const TEditorColorEntries& entries);
  // AddBracketColor, then the margin, column leader and folding icons as
  // flagged, and SetDefaultMarginColors.
  void AddEditorColors(const TEditorColorEntries& entries);

  // Appends "Plain text", "Selected text", the set's own names and the
  // names of the editor entries present in a fixed order (which matches the
  // entries only when paragraph and whitespace marks were added last).
  void GetColorNames(std::vector<std::string>& strings) const;

  // Entry i with suffix i.
  void LoadFromIni(const TCustomIniFile& ini, const std::string& section);
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;

  // Every entry to default colours, no style, no cursor, no spell check;
  // then all four default operations.
  void ResetToDefaults();
  // Printable on white paper: plain text black on white; dark backgrounds
  // (system colours resolved through `system`, default counting as black)
  // become white, and light text on them black.
  void ForceLightBackground(const ISystemColors* system);
  // Sets a view's colours: font and control colour, selection, active line
  // (switched off when it equals the plain colours), search range, page
  // break, whitespace, paragraph marks, brackets, margin, column leader.
  virtual void ApplyTo(TVXEditorBaseView& view) const;

 protected:
  TSyntaxColors() = default;

  // The syntax entries (base: 23 styles).
  virtual void CreateColors();
  // Defaults of the syntax entries (base: entries 1 to 22).
  virtual void SetDefaults();
  // Defaults of the editor entries that exist.
  virtual void SetDefaultEditorColors();
  virtual void SetDefaultBracketColors();
  virtual void SetDefaultMarginColors();
  // Names of entries 2 and up (base: "Link" to "Alternate highlighted text").
  virtual void AddColorNames(std::vector<std::string>& strings) const;

  // Appends a new entry (for CreateColors).
  TSyntaxColor& AppendColor();
  // Sets entries' colours and style (for the default operations).
  struct TColorDefault {
    int Index;
    TColor FG;
    TColor BG;
    TFontStyles Style;
  };
  void SetColors(std::initializer_list<TColorDefault> defaults);

 private:
  TSyntaxColor* AddEntry(TSyntaxColor*& field);

  std::vector<std::unique_ptr<TSyntaxColor>> FColors;
  TSyntaxColor* FColorActiveLine = nullptr;
  TSyntaxColor* FColorSearchRange = nullptr;
  TSyntaxColor* FColorPageBreak = nullptr;
  TSyntaxColor* FColorParagraphs = nullptr;
  TSyntaxColor* FColorBrackets = nullptr;
  TSyntaxColor* FColorMargin = nullptr;
  TSyntaxColor* FColorColumnLeader = nullptr;
  TSyntaxColor* FColorFolding = nullptr;
  TSyntaxColor* FColorWhitespace = nullptr;
};

}  // namespace scandroft
