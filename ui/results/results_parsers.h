// The colouring parsers of generated text: the results text and the undo
// action text. Their colours come from a results colour set; there is
// nothing to parse, the writers append the runs. A click turns into an
// event naming the object of the piece under the mouse.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_parser.h"

namespace scandroft {

class TResultsFile;
class TResultsMatch;
class TResultsSection;
class TResultsUniqueFileMatch;
class TResultsUniqueGlobalMatch;
class TScandroftDataBase;
class TUndoFile;

// Which name of a file a click was on.
enum TResultsClickKind : int { rckFile = 0, rckTarget = 1, rckBackup = 2 };

class TSyntaxParserScandroft : public TSyntaxParserStatic {
 public:
  // The colours of the default results set.
  TSyntaxParserScandroft();
  ~TSyntaxParserScandroft() override;

  int GetSyntaxColorCount() const override { return 14; }
  // Styles 0 and above 13 (and below 0) take the plain colour.
  TSyntaxColor& GetSyntaxColors(int index) override;
  std::string GetSyntaxColorNames(int) const override { return {}; }
  // Fires the event of the object under position; true whenever the piece
  // there has an object.
  bool ClickAt(TVXLinearEditor& editor, std::int64_t position) override;
  bool HintAt(TVXLinearEditor&, std::int64_t) override { return false; }
  void ResetColors() override {}
  // Whole entries of a results set: 0, 2, 3, 4, 9, 10, 5, 6, 7, 8.
  void AssignColors(const TSyntaxColors& colors) override;
  // The click of ClickAt over data's pieces (the parser's attached data
  // otherwise).
  bool ClickAtIn(TScandroftDataBase& data, std::int64_t position);

  std::function<void(TResultsUniqueGlobalMatch*)> OnClickGlobalMatch;
  std::function<void(TResultsUniqueFileMatch*)> OnClickFileMatch;
  std::function<void(TResultsFile*, TResultsClickKind)> OnClickFile;
  std::function<void(TResultsSection*)> OnClickSection;
  std::function<void(TResultsMatch*, bool inTarget)> OnClickMatch;

 private:
  TSyntaxColor FPlain, FMatch, FReplaced, FCollected, FError, FWarning, FFileName, FSection,
      FCount, FStepHeader;
};

class TSyntaxParserUndo : public TSyntaxParserStatic {
 public:
  TSyntaxParserUndo();
  ~TSyntaxParserUndo() override;

  int GetSyntaxColorCount() const override { return 6; }
  TSyntaxColor& GetSyntaxColors(int index) override;
  std::string GetSyntaxColorNames(int) const override { return {}; }
  bool ClickAt(TVXLinearEditor& editor, std::int64_t position) override;
  bool HintAt(TVXLinearEditor&, std::int64_t) override { return false; }
  void ResetColors() override {}
  // Whole entries 0, 9, 10 and 5 of a results set.
  void AssignColors(const TSyntaxColors& colors) override;
  bool ClickAtIn(TScandroftDataBase& data, std::int64_t position);

  std::function<void(TUndoFile*, TResultsClickKind)> OnClickFile;

 private:
  TSyntaxColor FPlain, FError, FWarning, FFileName;
};

}  // namespace scandroft
