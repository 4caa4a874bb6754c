// The editor pane's file editor: a text or hexadecimal file control that
// knows the results of the last run and highlights what the run found in
// the shown file (the matches of a source, the replacements in a target,
// the collected text in a collect target) over the file's own colouring.
// Typing moves no highlight (each model keeps an offset corrector); a save
// goes through the target and backup machinery of a run, carries the edits
// into the results and hands an undo record to the owner. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor_controls/control/hex_editor_control.h"
#include "model/types/enums.h"
#include "ui/editor/matches_parsers.h"

namespace scandroft {

class TMatchesCorrection;
class TResultsFile;
class TScandroftConverter;
class TScandroftResults;
class TUndoAction;

class TScandroftMatchesEditor : public TVXFileEditorControl {
 public:
  // The handler takes the record over.
  using TSaveUndoEvent = std::function<void(TScandroftMatchesEditor& sender,
                                            std::unique_ptr<TUndoAction> action)>;

  explicit TScandroftMatchesEditor(IViewHost& host);
  ~TScandroftMatchesEditor() override;

  // Fired after a save that made a backup.
  TSaveUndoEvent OnSaveUndo;
  // Reads documents; null: they open as plain files. Not owned.
  TScandroftConverter* Converter = nullptr;

  TSyntaxParserScandroftMatches& MatchesParser() { return FMatchesParser; }
  TSyntaxParserPlugInScandroft& PlugInParser() { return FPlugInParser; }
  TScandroftResults* Results() const { return FLink.Results; }
  TResultsFile* ResultsFile() const { return FLink.ResultsFile; }
  TSyntaxMatchRole ShowMode() const { return FLink.ShowMode; }
  bool CorrectOnSave() const { return FCorrectOnSave; }

  // Loads a disk file (as bytes in hex when the results say binary, a
  // document through the converter, read-only, else text in the format
  // the preferences give it) and links the results. An error leaves an
  // empty file and is raised.
  void OpenFile(const std::string& fileName, TScandroftResults* results,
                TResultsFile* resultsFile, TSyntaxMatchRole showMode);
  // The same for a member of a zip archive, named "archive::member".
  void OpenArchivedFile(const std::string& memberName, const std::string& archivePath,
                        TScandroftResults* results, TResultsFile* resultsFile,
                        TSyntaxMatchRole showMode);
  // Links results and chooses the colouring parser. Opening another file
  // lets go of the previous results first, so they may end before it.
  void SetResults(TScandroftResults* results, TResultsFile* resultsFile,
                  TSyntaxMatchRole showMode);
  void ClearResults();
  bool HasResults() const { return FLink.ShowMode != smrNone; }
  // A match of a replace run lies under the caret (make and revert).
  bool HasMatchAtCaret();
  void GotoMatch(bool previous);
  // The match at the caret becomes its replacement, or a replacement its
  // match text again; one undo step.
  void MakeReplacement(bool revert);
  // Selects a range given in stored offsets.
  void SelectFileRange(std::int64_t start, std::int64_t stop);
  void Save() { SaveFile(std::string()); }
  // fileName is taken literally ("50%FOLDER%.txt" is that file).
  void SaveFile(const std::string& fileName);
  void ApplyScreenColors();
  void ApplyPrintColors();
  void ResetForNewFile();
  // Decides the encoding of freshly loaded text, and text or hex view.
  void SetDataFormatOptions(bool detectXML, bool detectBinary, bool detectUnicode);
  bool UsesMatchParser() const;

  // The current model's corrector (null before the model exists).
  TMatchesCorrection* Correction() const;

  std::unique_ptr<TVXEditorHex> CreateHexModel() override;
  std::unique_ptr<TVXEditorText> CreateTextModel() override;

 private:
  void ApplyColors(bool print);
  // Forgets the linked results, also in the parsers, and stops colouring
  // with a match parser.
  void DropResults();
  // The data becomes a new empty UTF-16 LE file.
  void EmptyFile();
  // Column headers of a converted document (empty: hidden and cleared).
  void ShowColumnHeaders(const void* headers);
  void HideColumnHeaders();
  void Reattach();

  TSyntaxParserScandroftMatches FMatchesParser;
  TSyntaxParserPlugInScandroft FPlugInParser;
  TMatchesLink FLink;
  bool FCorrectOnSave = false;
};

}  // namespace scandroft
