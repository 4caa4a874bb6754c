// The text and hexadecimal models of the match editor. Each keeps an offset
// corrector that records every edit, so that offsets stored in a run's
// results map to the current text (painting, navigation, replacing) and
// back (lookups); a save carries it into the results.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor_controls/hex/editor_hex_syntax.h"
#include "editor_controls/ide/editor_ide.h"
#include "editor_model/text/text_edit_undo.h"
#include "foundations/editdata/offset_corrector.h"
#include "platform/strings.h"

namespace scandroft {

// The undo steps of making and of reverting a replacement.
class TUndoReplace : public TVXEditorUndoEdit {
 public:
  using TVXEditorUndoEdit::TVXEditorUndoEdit;
  std::string GetCaption() const override;
  std::string GetDescription() const override;
};

class TUndoRevert : public TVXEditorUndoEdit {
 public:
  using TVXEditorUndoEdit::TVXEditorUndoEdit;
  std::string GetCaption() const override;
  std::string GetDescription() const override;
};

// What both models share.
class TMatchesCorrection {
 public:
  TOffsetCorrector Corrector;
  // Set while ReplaceRange edits: its one replacement record stands for
  // the deletion and insertion the data announces.
  bool SuppressCorrection = false;

  // The data's notifications. An insertion right where the previous
  // notification deleted is recorded with it as one replacement, as
  // ReplaceRange records it: undoing or redoing a replacement then maps
  // the match onto the new text instead of squeezing it to nothing.
  void Deleted(std::int64_t position, std::int64_t length);
  void Inserted(std::int64_t position, std::int64_t length);
  // Any other change of the data ends a deletion's chance to pair.
  void Reset();

 private:
  std::int64_t FDeletedAt = -1;
  std::int64_t FDeletedLength = 0;
};

class TEditorMatches : public TVXEditorIDE, public TMatchesCorrection {
 public:
  explicit TEditorMatches(TVXEditorBaseView* view);

  // Replaces the current-offset range [start, stop) by text as one undo
  // step (a revert step when revert), recorded as one replacement.
  void ReplaceRange(WideStringView text, bool revert, std::int64_t start, std::int64_t stop);
  // Selects a range given in stored offsets (the caret at its end); an
  // empty one places the caret at its start.
  void SelectOriginalRange(std::int64_t start, std::int64_t stop);

  void DataReset() override;
  void DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t position) override;
  void DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t position) override;
  TSyntaxData* GetSyntaxData() override;

 protected:
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override;
};

class TEditorMatchesHex : public TVXEditorHexSyntax, public TMatchesCorrection {
 public:
  explicit TEditorMatchesHex(TVXEditorBaseView* view);

  void ReplaceRange(WideStringView text, bool revert, std::int64_t start, std::int64_t stop);
  void SelectOriginalRange(std::int64_t start, std::int64_t stop);

  void DataReset() override;
  void DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t position) override;
  void DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t position) override;
  TSyntaxData* GetSyntaxData() override;
};

// The corrector of a match editor model, or null for any other model.
TMatchesCorrection* MatchesCorrectionOf(TVXViewableEditor* model);

}  // namespace scandroft
