/*
 * Edits the text behind the match editors while recording how each edit shifts offsets. Announced
 * deletions and insertions pass through TMatchesCorrection into its Corrector before the base
 * model handles them, whereas Replace silences those notifications and writes one replacement
 * record itself. SelectOriginal reads the same Corrector to turn stored offsets into current ones,
 * and GetSyntaxData hands its address to the colouring state so that the parsers follow the edits
 * too. Both models run the same templates and pass in their own calls for opening and closing an
 * undo batch.
 */
#include "ui/editor/matches_models.h"

#include <exception>
#include <utility>

#include "foundations/editdata/editor_data.h"
#include "platform/format.h"
#include "ui/editor/matches_parsers.h"

namespace scandroft {

// ---- Undo steps ----

std::string TUndoReplace::GetCaption() const { return "make replacement"; }

std::string TUndoReplace::GetDescription() const {
  return Format("replacing the search match \"%0:s\" with \"%1:s\"", FirstDeletedText(),
                FirstInsertedText());
}

std::string TUndoRevert::GetCaption() const { return "revert replacement"; }

std::string TUndoRevert::GetDescription() const {
  // Here the deleted text is the replacement and the inserted text the match, the reverse of
  // TUndoReplace, although the arguments come in the same order.
  return Format("reverting the replacement \"%0:s\" to the original match \"%1:s\"",
                FirstDeletedText(), FirstInsertedText());
}

namespace {

std::unique_ptr<TVXEditorUndoEdit> ReplaceStep(TVXLinearEditor& model, bool revert) {
  if (revert) return std::make_unique<TUndoRevert>(model);
  return std::make_unique<TUndoReplace>(model);
}

// The steps both models share; Open and Close are the model's undo batch.
template <class TModel, class TOpen, class TClose>
void Replace(TModel& model, TMatchesCorrection& correction, WideStringView text, bool revert,
             std::int64_t start, std::int64_t stop, TOpen open, TClose close) {
  TVXEditorData* data = model.Data();
  if (!data) return;
  start = model.ConvertOffset(false, start);
  stop = model.ConvertOffset(true, stop);
  // The two ends are converted separately, so they may cross; the lengths computed below need
  // start <= stop.
  if (stop < start) std::swap(start, stop);
  // Read once, so that the batch is closed exactly when it was opened, even if the edit changes
  // what CanAddUndo returns.
  const bool undo = model.CanAddUndo();
  if (undo) open(ReplaceStep(model, revert));
  model.BeginUpdate();
  correction.SuppressCorrection = true;
  const std::int64_t sizeBefore = data->Size;
  // Whatever the edit did is recorded, also when it failed half-way.
  auto finish = [&] {
    correction.SuppressCorrection = false;
    // Needed even after a silenced edit: with an empty range and empty text nothing is announced,
    // and an older deletion would still be waiting for its insertion.
    correction.Deleted(-1, 0);  // nothing left to pair with
    // Measured from the data instead of taken from text, so a partial edit is recorded as it
    // stands. With a size of 100, a range of 10 to 14 and six characters inserted, 102 - (100 - 4)
    // gives 6; if only the deletion succeeded, 96 - 96 gives 0.
    const std::int64_t newLength = data->Size - (sizeBefore - (stop - start));
    correction.Corrector.AddReplacement(start, stop - start, newLength);
    // Closed in the reverse order of opening, with the update inside the undo batch.
    model.EndUpdate();
    if (undo) close();
  };
  try {
    if (start < stop) data->DeleteRange(start, stop);
    if (!text.empty()) data->InsertTextAt(start, text);
  } catch (...) {
    // An exception from finish is swallowed here, so the caller gets the one that broke off the
    // edit.
    try {
      finish();
    } catch (...) {
    }
    throw;
  }
  // Kept outside the try block, since a throw from finish would otherwise run it a second time.
  finish();
}

template <class TModel>
void SelectOriginal(TModel& model, const TOffsetCorrector& corrector, std::int64_t start,
                    std::int64_t stop) {
  if (!model.Data()) return;
  if (start < stop) {
    const std::int64_t end = corrector.Correct(stop);
    model.ClampOffset(end);
    model.SelectOffsets(false, corrector.Correct(start), end);
  } else {
    model.ClearSelection();
    model.ClampOffset(corrector.Correct(start));
  }
}

void LinkCorrector(TSyntaxData* data, TOffsetCorrector& corrector) {
  // A null state or one of another class is left alone. The state receives a plain pointer to a
  // member of the model, so it must not use it once the model is gone.
  if (auto* matches = dynamic_cast<TSyntaxDataMatches*>(data)) matches->Corrector = &corrector;
  if (auto* plugIn = dynamic_cast<TSyntaxDataMatchesPlugIn*>(data)) plugIn->Corrector = &corrector;
}

}  // namespace

// ---- TMatchesCorrection ----

void TMatchesCorrection::Deleted(std::int64_t position, std::int64_t length) {
  FDeletedAt = -1;
  // The pending deletion is already dropped at this point, so that only the directly preceding
  // notification can pair, even when this one is not recorded.
  if (SuppressCorrection || length <= 0) return;
  Corrector.Add(position, -length);
  FDeletedAt = position;
  FDeletedLength = length;
}

void TMatchesCorrection::Inserted(std::int64_t position, std::int64_t length) {
  const bool pairs = FDeletedAt >= 0 && FDeletedAt == position;
  FDeletedAt = -1;
  if (SuppressCorrection || length <= 0) return;
  if (pairs) {
    // Deleted(10, 4) followed by Inserted(10, 6) adds -4 at 10, then +4 to cancel it, then a
    // single replacement of length 4 by length 6.
    Corrector.Add(position, FDeletedLength);  // takes the deletion back
    Corrector.AddReplacement(position, FDeletedLength, length);
  } else {
    Corrector.Add(position, length);
  }
}

void TMatchesCorrection::Reset() {
  FDeletedAt = -1;
  Corrector.Clear();
}

// ---- TEditorMatches ----

TEditorMatches::TEditorMatches(TVXEditorBaseView* view) : TVXEditorIDE(view) {}

std::unique_ptr<TVXEditorText> TEditorMatches::NewInstance(TVXEditorBaseView* view) const {
  return std::make_unique<TEditorMatches>(view);
}

void TEditorMatches::ReplaceRange(WideStringView text, bool revert, std::int64_t start,
                                  std::int64_t stop) {
  Replace(
      *this, *this, text, revert, start, stop,
      [this](std::unique_ptr<TVXEditorUndoEdit> item) { BeginUndoBatch(std::move(item)); },
      [this] { EndUndoBatch(); });
}

void TEditorMatches::SelectOriginalRange(std::int64_t start, std::int64_t stop) {
  SelectOriginal(*this, Corrector, start, stop);
}

void TEditorMatches::DataReset() {
  TVXEditorIDE::DataReset();
  Reset();
}

void TEditorMatches::DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t position) {
  // The size is read before the pointer is moved into the base call, which leaves removed empty.
  if (removed) Deleted(position, removed->Size);
  TVXEditorIDE::DataDeleted(std::move(removed), position);
}

void TEditorMatches::DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t position) {
  if (inserted) Inserted(position, inserted->Size);
  TVXEditorIDE::DataInserted(std::move(inserted), position);
}

TSyntaxData* TEditorMatches::GetSyntaxData() {
  TSyntaxData* data = TVXEditorIDE::GetSyntaxData();
  // Linked on each call, so that a newly created state gets the corrector as well.
  LinkCorrector(data, Corrector);
  return data;
}

// ---- TEditorMatchesHex ----

TEditorMatchesHex::TEditorMatchesHex(TVXEditorBaseView* view) : TVXEditorHexSyntax(view) {}

void TEditorMatchesHex::ReplaceRange(WideStringView text, bool revert, std::int64_t start,
                                     std::int64_t stop) {
  Replace(
      *this, *this, text, revert, start, stop,
      [this](std::unique_ptr<TVXEditorUndoEdit> item) { BeginSelectionUndo(std::move(item)); },
      [this] { EndSelectionUndo(); });
}

void TEditorMatchesHex::SelectOriginalRange(std::int64_t start, std::int64_t stop) {
  SelectOriginal(*this, Corrector, start, stop);
}

void TEditorMatchesHex::DataReset() {
  TVXEditorHexSyntax::DataReset();
  Reset();
}

void TEditorMatchesHex::DataDeleted(std::unique_ptr<TVXEditorData> removed,
                                    std::int64_t position) {
  if (removed) Deleted(position, removed->Size);
  TVXEditorHexSyntax::DataDeleted(std::move(removed), position);
}

void TEditorMatchesHex::DataInserted(std::unique_ptr<TVXEditorData> inserted,
                                     std::int64_t position) {
  if (inserted) Inserted(position, inserted->Size);
  TVXEditorHexSyntax::DataInserted(std::move(inserted), position);
}

TSyntaxData* TEditorMatchesHex::GetSyntaxData() {
  TSyntaxData* data = TVXEditorHexSyntax::GetSyntaxData();
  LinkCorrector(data, Corrector);
  return data;
}

TMatchesCorrection* MatchesCorrectionOf(TVXViewableEditor* model) {
  // This casts across to the model's second base class; a null model gives null too.
  return dynamic_cast<TMatchesCorrection*>(model);
}

}  // namespace scandroft
