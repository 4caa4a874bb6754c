/*
 * Keeps steps in two stacks, newest at the back. Undo moves a step to the redo list and Redo moves
 * it back, while a new edit empties the redo list. Navigation steps added while redo steps exist
 * lie on top of the undo list from FNavigationIndex on, and undoing them discards them. The save
 * point is a bare pointer to an edit step, so clearing a list has to update it before or along
 * with freeing the steps.
 */
#include "editor_model/undo.h"

#include <cassert>

#include "platform/format.h"

namespace scandroft {

namespace {

// Resets a flag on every way out, errors included.
class TBusyScope {
 public:
  explicit TBusyScope(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TBusyScope() { FFlag = false; }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

 private:
  bool& FFlag;
};

}  // namespace

TUndoItem* TUndoItem::Merge(TUndoItem&) { return nullptr; }

void TUndoBase::Changed() {
  if (OnChange) OnChange(*this);
}

TUndoBase::~TUndoBase() = default;

TUndoItem* TUndoBase::AddUndoItem(std::unique_ptr<TUndoItem> item) {
  TUndoItem* result = nullptr;
  // The first navigation step after an undo stays an item of its own.
  bool keepApart = FNavigationIndex == -1 && item->IsNavigationOnly() && !FRedoList.empty();
  // Merging would change or free the step the save point refers to, and the saved state could no
  // longer be recognised.
  bool savePointLast = FSavePointState == TSavePointState::Set && !FUndoList.empty() &&
                       FUndoList.back().get() == FSavePoint;
  if (!FUndoList.empty() && !keepApart && !savePointLast) {
    TUndoItem* last = FUndoList.back().get();
    result = last->Merge(*item);
    assert(!result || result == last || result == item.get());
    if (result == item.get()) {
      FUndoList.back() = std::move(item);  // frees the last item
    }
    // When the last item stands for both, `item` is freed on return.
  }
  if (!result) {
    result = item.get();
    FUndoList.push_back(std::move(item));
  }
  if (!FRedoList.empty()) {
    // Asks the newest step in the list, as item may have been moved away by now.
    if (!FUndoList.back()->IsNavigationOnly()) {
      ClearRedo();
    } else if (FNavigationIndex == -1) {
      // With two steps left after an undo, the first navigation step lands at index 2.
      FNavigationIndex = UndoCount() - 1;
    }
  }
  Changed();
  return result;
}

void TUndoBase::Undo() {
  TBusyScope busy(FBusy);
  std::unique_ptr<TUndoItem> item = std::move(FUndoList.back());
  FUndoList.pop_back();
  item->Undo();
  if (FNavigationIndex == -1) {
    FRedoList.push_back(std::move(item));
    if (OnUndo) OnUndo(*this, *FRedoList.back());
    Changed();
    return;
  }
  // A navigation step taken after an undo: discarded, but only after the
  // event has seen it.
  if (FNavigationIndex >= UndoCount()) FNavigationIndex = -1;
  // The item is freed when this function returns, so a handler must not keep the reference.
  if (OnUndo) OnUndo(*this, *item);
  Changed();
}

void TUndoBase::Redo() {
  while (FNavigationIndex >= 0) Undo();
  // Set only after the loop: each Undo clears the flag on its way out.
  TBusyScope busy(FBusy);
  FUndoList.push_back(std::move(FRedoList.back()));
  FRedoList.pop_back();
  TUndoItem& item = *FUndoList.back();
  item.Redo();
  if (OnRedo) OnRedo(*this, item);
  Changed();
}

void TUndoBase::Clear() {
  ClearRedo();
  ClearUndo();
}

void TUndoBase::ClearRedo() {
  // Compares pointers with the items, so it has to run before they are freed.
  LoseSavePointIn(FRedoList);
  FRedoList.clear();
  FNavigationIndex = -1;
  Changed();
}

void TUndoBase::ClearUndo() {
  // Taken before the list is emptied, since the answer depends on its newest edit.
  bool atSavePoint = AtSavePoint();
  FUndoList.clear();
  // NewestEdit gives null for an empty list, so a null save point still matches.
  if (atSavePoint) FSavePoint = nullptr;
  else if (FSavePointState == TSavePointState::Set) FSavePointState = TSavePointState::Lost;
  Changed();
}

// ---- Save point ----

const TUndoItem* TUndoBase::NewestEdit() const {
  for (auto it = FUndoList.rbegin(); it != FUndoList.rend(); ++it)
    if (!(*it)->IsNavigationOnly()) return it->get();
  return nullptr;
}

void TUndoBase::SetSavePoint() {
  FSavePointState = TSavePointState::Set;
  FSavePoint = NewestEdit();
  Changed();
}

bool TUndoBase::AtSavePoint() const {
  return FSavePointState == TSavePointState::Set && NewestEdit() == FSavePoint;
}

void TUndoBase::LoseSavePointIn(const std::vector<std::unique_ptr<TUndoItem>>& items) {
  // A null save point stands for no edit at all; freeing items cannot lose it.
  if (FSavePointState != TSavePointState::Set || !FSavePoint) return;
  for (const auto& item : items)
    if (item.get() == FSavePoint) FSavePointState = TSavePointState::Lost;
}

std::string TUndoBase::GetUndoHint(const TUndoItem& item) const {
  return Format(UndoHint, item.GetDescription());
}

std::string TUndoBase::GetRedoHint(const TUndoItem& item) const {
  return Format(RedoHint, item.GetDescription());
}

std::string TUndoBase::GetUndoLongCaption(const TUndoItem& item) const {
  return Format(UndoLongCaption, item.GetDescription());
}

std::string TUndoBase::GetRedoLongCaption(const TUndoItem& item) const {
  return Format(RedoLongCaption, item.GetDescription());
}

TUndoActionState TUndoBase::ActionState(const std::vector<std::unique_ptr<TUndoItem>>& list,
                                        const std::string& caption, const std::string& hint,
                                        const std::string& emptyHint) const {
  TUndoActionState state;
  state.Enabled = !list.empty();
  if (state.Enabled) {
    state.Caption = Format(caption, list.back()->GetCaption());
    // A step with caption "typing" and description "typing abc" gives, with the default texts, the
    // caption "&Undo typing" and the hint "Undo typing|Undo typing abc".
    state.Hint = StripAccelerator(state.Caption) + "|" + Format(hint, list.back()->GetDescription());
  } else {
    state.Caption = Format(caption, Nothing);
    state.Hint = StripAccelerator(state.Caption) + "|" + emptyHint;
  }
  return state;
}

TUndoActionState TUndoBase::UpdateUndoAction() const {
  return ActionState(FUndoList, UndoCaption, UndoHint, HintNoUndo);
}

TUndoActionState TUndoBase::UpdateRedoAction() const {
  return ActionState(FRedoList, RedoCaption, RedoHint, HintNoRedo);
}

std::string StripAccelerator(const std::string& caption) {
  std::string result;
  result.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // Steps past the mark, so the character after it is copied unchecked; a mark at the very end
    // is dropped. "A&&B&" gives "A&B".
    if (caption[i] == '&' && ++i == caption.size()) break;
    result += caption[i];  // after a mark: the marked character ("&&" gives "&")
  }
  return result;
}

}  // namespace scandroft
