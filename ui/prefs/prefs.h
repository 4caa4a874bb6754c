// The preferences object of the main program: the base preferences plus
// how the regex boxes and editors look (fonts, carets, colour sets with
// their presets), the encoding definitions that decide how each file is
// decoded, which colouring scheme colours which files, the external
// editors and the switches the action engine and the panes read. Kept in
// section "Prefs" (and a few sections of their own) of the settings store.
//
// The encoding lookups may run on several threads; everything about
// colours, schemes, fonts and controls belongs to the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "editor_controls/font_data.h"
#include "editor_model/colors.h"
#include "foundations/unicode/data_format.h"
#include "model/prefs/base_prefs.h"

namespace scandroft {

class TCustomIniFile;
class TScandroftDataFormatPrefs;
class TScandroftEditorPrefs;
class TSchemeExtensions;
class TSyntaxColors;
class TSyntaxColorsRegexList;
class TSyntaxColorsScandroft;
class TSyntaxParser;
class TScandroftResultsEditor;
class TScandroftResultsPrinter;
class TScandroftUndoEditor;
class TVXCustomEditorControl;
class TVXEditorPrinter;

// How to read a file, as the encoding definitions decide.
struct TDataFormatChoice {
  TVXDataFormat DataFormat = dfBytes;
  bool DetectXML = false;
  bool DetectBinary = false;
  bool DetectUnicode = false;
};

class TScandroftPrefs : public TScandroftBasePrefs {
 public:
  // With the defaults set.
  TScandroftPrefs();
  ~TScandroftPrefs() override;

  // The base defaults, then every field below to its default: the four
  // built-in encoding definitions, no editors, MyDocsFolder the user's
  // documents folder, the fonts, presets 0, the custom colour sets at their
  // class defaults, each installed scheme bound to its own extensions.
  void SetDefaults();
  // Copies every field; definitions and editors are cloned one by one, the
  // colour sets copied value by value, the scheme bindings with masks of
  // their own; the print copies are derived again.
  void Assign(const TScandroftPrefs& source);
  // Reads the store; a missing or unreadable key keeps the field's current
  // value, except RememberSearchTerms (0), DefaultDataFormat (the system's
  // code page; also for a number that names no format) and the default
  // detection flags (on). A count of definitions that is missing or
  // outside 0..1000 keeps the current definitions; of editors, leaves none.
  // Each installed scheme's extensions fall back to its own; bindings of
  // schemes no longer installed are ignored.
  void LoadPrefs(TCustomIniFile& settings);
  // Writes every stored field. Keys and sections this build does not know
  // (those of later builds) stay; numbered sections past the end of the
  // saved lists go.
  void SavePrefs(TCustomIniFile& settings) const;

  // The first definition (from the top) whose masks match fileName (a full
  // path or a bare name) decides; without one, DefaultDataFormat with
  // DetectXML on and the two default detection flags. Masks that hold "/"
  // test the whole path, the others its name part (after the last "/" and
  // an archive's "::"), so "Makefile" takes "/src/Makefile". Lookups may
  // run on several threads at once.
  TDataFormatChoice GetDataFormat(std::string_view fileName) const;
  // WriteBOM of the deciding definition; true when none matches.
  bool GetWriteBOM(std::string_view fileName) const;
  // The same for a new file in format, except that UTF-8 on a UTF-8
  // system is its plain text and goes without a mark, as a code page does.
  bool GetWriteBOM(std::string_view fileName, TVXDataFormat format) const;
  TVXDataFormat GetDefaultDataFormat() const { return DefaultDataFormat; }
  // From 0 to GetEditorCount() - 1; any other index raises ERangeError.
  TScandroftEditorPrefs& GetEditor(int index) const;
  int GetEditorCount() const { return static_cast<int>(Editors.size()); }

  // ---- Colouring schemes ----
  // Which installed scheme colours fileName (a path or a name; the index in
  // InstalledSchemes(), -1 for none): the first binding whose masks match,
  // else the name without a backup extension (".bak..." , ".~N~") or with
  // the tilde of ".~ext" dropped, looked up again. A dot-file has no
  // extension.
  int FindScheme(std::string_view fileName) const;
  // That scheme's parser, loaded on first use, with the current syntax
  // colours; null for none. A scheme that does not load raises its error.
  TSyntaxParser* GetSyntaxParser(std::string_view fileName) const;
  // The parser of the installed "XML.vxcscs" (any case), or null.
  TSyntaxParser* FindXMLScheme() const;
  // The bindings, one per installed scheme: its file name and extension
  // text (wildcard masks; empty: the scheme colours nothing by name).
  TSchemeExtensions& SchemeExtensions() const { return *FSchemeExtensions; }

  // ---- Colour sets ----
  // The set each preset value selects, for the screen and for printing;
  // a shared preset set or the custom one. Owned here or shared: callers
  // never free them.
  TSyntaxColorsRegexList& GetRegexColors() const;
  TSyntaxColorsScandroft& GetResultsColors() const;
  TSyntaxColorsScandroft& GetPrintResultsColors() const;
  TSyntaxColors& GetSyntaxColors() const;
  TSyntaxColors& GetPrintSyntaxColors() const;
  // The custom sets. After editing one in place, DerivePrintColors.
  TSyntaxColorsRegexList& RegexColors() const { return *FRegexColors; }
  TSyntaxColorsScandroft& ResultsColors() const { return *FResultsColors; }
  TSyntaxColors& SyntaxColors() const { return *FSyntaxColors; }
  // The print copies of the custom results and syntax sets, made light for
  // paper.
  void DerivePrintColors();

  // ---- Controls ----
  // A new caret and ghost caret for control, by CaretShape (a square in
  // overwrite mode for 2; a bar for values outside 0 to 2) and
  // CaretBlinking (a steady caret for values outside 0 to 2).
  void ApplyCaret(TVXCustomEditorControl& control) const;
  // ApplyCaret when the shape follows the mode (CaretShape 2).
  void UpdateCaret(TVXCustomEditorControl& control) const;
  // Caret, font, colours and display switches of a regex box (spaces and
  // line breaks shown as RegexShowSpaces, RegexShowParas); of a one-line
  // regex box (no switches); of the editor (syntax colours) and of the
  // results editor (results colours), both with the Edit switches and
  // TabSize. Each repaints the control.
  void ApplyToRegexEditor(TVXCustomEditorControl& control) const;
  void ApplyToRegexLine(TVXCustomEditorControl& control) const;
  void ApplyToEditor(TVXCustomEditorControl& control) const;
  void ApplyToResultsEditor(TVXCustomEditorControl& control) const;
  // The results view: as the results editor, and its parser and fold
  // boxes take the results colours.
  void ApplyToResultsView(TScandroftResultsEditor& view) const;
  // The undo action view: caret, font, results colours for it and its
  // parser.
  void ApplyToUndoView(TScandroftUndoEditor& view) const;
  // The printer's font: EditFont as it prints, in black.
  void ApplyPrinterFont(TVXEditorPrinter& printer) const;
  // The printer font, then the results printer's colours (for paper),
  // display switches, tab size and the results view's wrap.
  void PreparePrintResults(TScandroftResultsPrinter& printer) const;

  // Display of the regex boxes, the editor, the results and printouts.
  bool RegexShowSpaces = true;
  bool RegexShowParas = true;
  bool EditShowSpaces = false;
  bool EditShowParas = false;
  std::int32_t TabSize = 8;
  // Caret colours; blinking 0 steady, 1 blinking, 2 alternating between the
  // two colours; shape 0 bar, 1 square, 2 square in overwrite and bar in
  // insert mode.
  TColor ColorCaret = clBlack;
  TColor ColorCaretAlternate = clWhite;
  TColor ColorCaretGhost = 0x0000FF;
  std::int32_t CaretBlinking = 2;
  std::int32_t CaretShape = 2;
  // Fonts of the regex and replacement boxes; of the editor, the results,
  // the undo view and printing.
  TVXFontData RegexFont;
  TVXFontData EditFont;
  // Colour presets. Regex: 0 default, 1 white on black, 2 none, else
  // custom. Results: 0 default, 1 white on black, else custom. Syntax: 0
  // default, 1 white on black, 2 to 5 the fixed schemes, else custom.
  std::int32_t RegexColorsPreset = 0;
  std::int32_t ResultsColorsPreset = 0;
  std::int32_t SyntaxColorsPreset = 0;

  // What the panes keep from one start to the next: 0 nothing, 1 the
  // search terms, 2 also the file selection and action files.
  std::uint8_t RememberSearchTerms = 0;
  // The open and save dialogs start in MyDocsFolder when UseMyDocsFolder,
  // else in the last folder used.
  std::string MyDocsFolder;
  bool UseMyDocsFolder = false;
  // Path placeholders in search and replacement texts are expanded.
  bool ExpandPlaceholders = true;
  // A replaced file keeps its modification date.
  bool PreserveFileDate = false;
  // Deleting actions move files to the trash.
  bool UseRecycleBin = true;
  // The results list each file's backup; paths relative to the search
  // folder.
  bool ShowBackupFiles = false;
  bool ResultsRelativePaths = false;

  // Encoding definitions in priority order, and what applies to files none
  // of them matches (also to new files in the editor).
  std::vector<std::unique_ptr<TScandroftDataFormatPrefs>> DataFormats;
  TVXDataFormat DefaultDataFormat = dfWin1252;
  bool DefaultDetectBinary = true;
  bool DefaultDetectUnicode = true;

  // External editors.
  std::vector<std::unique_ptr<TScandroftEditorPrefs>> Editors;

 private:
  // The definition that decides for fileName, nullptr when none does.
  const TScandroftDataFormatPrefs* FindDataFormat(std::string_view fileName) const;
  // The custom sets (prefs_colors.cpp): made, at their class defaults with
  // presets 0, read, written and copied; each change derives the print
  // copies.
  void CreateColorSets();
  void ResetColorSets();
  void LoadColorSets(const TCustomIniFile& settings);
  void SaveColorSets(TCustomIniFile& settings) const;
  void AssignColorSets(const TScandroftPrefs& source);
  void ApplyFontAndColors(TVXCustomEditorControl& control, const TVXFontData& font,
                          const TSyntaxColors& colors) const;

  std::unique_ptr<TSyntaxColorsRegexList> FRegexColors;
  std::unique_ptr<TSyntaxColorsScandroft> FResultsColors;
  std::unique_ptr<TSyntaxColorsScandroft> FPrintResultsColors;
  std::unique_ptr<TSyntaxColors> FSyntaxColors;
  std::unique_ptr<TSyntaxColors> FPrintSyntaxColors;
  std::unique_ptr<TSchemeExtensions> FSchemeExtensions;

  // Lookups build masks when first needed, and the worker thread and the
  // editor may look up at the same time. Changes to the object (loading,
  // Assign, the dialog's edits) happen on the main thread while no run is
  // going.
  mutable std::mutex FLookupLock;
};

// The program's one preferences object, also published as BasePrefs();
// nullptr until InitPrefs().
TScandroftPrefs* Prefs();
// Creates it with its defaults (once; later calls do nothing).
void InitPrefs();

}  // namespace scandroft
