// The preferences object of the main program: the base preferences plus
// how the regex boxes and editors look, the encoding definitions that
// decide how each file is decoded, the external editors and the switches
// the action engine and the panes read. Kept in section "Prefs" (and a few
// sections of their own) of the settings store.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "editor_model/colors.h"
#include "foundations/unicode/data_format.h"
#include "model/prefs/base_prefs.h"

namespace scandroft {

class TCustomIniFile;
class TScandroftDataFormatPrefs;
class TScandroftEditorPrefs;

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
  // documents folder.
  void SetDefaults();
  // Copies every field; definitions and editors are cloned one by one.
  void Assign(const TScandroftPrefs& source);
  // Reads the store; a missing or unreadable key keeps the field's current
  // value, except RememberSearchTerms (0), DefaultDataFormat (the system's
  // code page; also for a number that names no format) and the default
  // detection flags (on). A count of definitions that is missing or
  // outside 0..1000 keeps the current definitions; of editors, leaves none.
  void LoadPrefs(const TCustomIniFile& settings);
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
  TVXDataFormat GetDefaultDataFormat() const { return DefaultDataFormat; }
  // From 0 to GetEditorCount() - 1; any other index raises ERangeError.
  TScandroftEditorPrefs& GetEditor(int index) const;
  int GetEditorCount() const { return static_cast<int>(Editors.size()); }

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
