// Undo and redo lists of an editor.
//
// Steps are TUndoItem objects owned by the lists. Consecutive steps may be
// merged into one, and navigation-only steps (caret and selection moves) do
// not clear the redo list: after an undo the user can look around and still
// redo; Redo first reverts and discards those moves. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor_model/free_notifier.h"

namespace scandroft {

class TUndoItem {
 public:
  virtual ~TUndoItem() = default;
  // Short name of the step for menus, such as "typing" (UTF-8).
  virtual std::string GetCaption() const = 0;
  // The step with the text it affected, for hints and long captions.
  virtual std::string GetDescription() const = 0;
  // Only moves the caret or changes the selection.
  virtual bool IsNavigationOnly() const { return false; }
  // Asked whether `next`, the step added after this one, merges into it:
  // the result is the item that now stands for both (this item or `next`),
  // or null for no merge. The list frees the one not returned.
  virtual TUndoItem* Merge(TUndoItem& next);
  virtual void Redo() = 0;
  virtual void Undo() = 0;
};

// What an Undo or Redo action shows: Hint is "short|long".
struct TUndoActionState {
  bool Enabled = false;
  std::string Caption;
  std::string Hint;
};

class TUndoBase {
 public:
  using TItemEvent = std::function<void(TUndoBase& sender, TUndoItem& item)>;
  using TChangeEvent = std::function<void(TUndoBase& sender)>;

  TUndoBase() = default;
  virtual ~TUndoBase();
  TUndoBase(const TUndoBase&) = delete;
  TUndoBase& operator=(const TUndoBase&) = delete;

  // Texts (UTF-8; "%s" takes one string); a front end may translate them.
  std::string HintNoUndo = "At the moment there is nothing that can be undone";
  std::string HintNoRedo = "At the moment there are no undone actions that can be redone";
  std::string Nothing = "<nothing>";
  std::string UndoCaption = "&Undo %s";
  std::string RedoCaption = "&Redo %s";
  std::string UndoHint = "Undo %s";
  std::string RedoHint = "Redo %s";
  std::string UndoLongCaption = "Undo %s";
  std::string RedoLongCaption = "Redo %s";

  // Fired after an item was undone or redone; the item is still alive.
  TItemEvent OnUndo;
  TItemEvent OnRedo;
  // Fired after a step was added, undone or redone, a list cleared or the
  // save point set: what the Undo and Redo commands show may have changed.
  TChangeEvent OnChange;

  // Adds a step, merging it into the newest one when that accepts it;
  // returns the item that now stands for it.
  virtual TUndoItem* AddUndoItem(std::unique_ptr<TUndoItem> item);
  // Undoes the newest undo item; the caller checks UndoCount() > 0.
  void Undo();
  // Redoes the newest redo item; the caller checks RedoCount() > 0.
  void Redo();

  int UndoCount() const { return static_cast<int>(FUndoList.size()); }
  int RedoCount() const { return static_cast<int>(FRedoList.size()); }
  // Newest last.
  const std::vector<std::unique_ptr<TUndoItem>>& UndoList() const { return FUndoList; }
  const std::vector<std::unique_ptr<TUndoItem>>& RedoList() const { return FRedoList; }
  // True while Undo or Redo runs: editor models record nothing meanwhile.
  bool Busy() const { return FBusy; }
  // -1, or the index in the undo list of the first navigation step added
  // while the redo list was not empty.
  int NavigationIndex() const { return FNavigationIndex; }

  // Clearing the lists keeps a save point they stood at (an empty undo list
  // then matches the file) and loses one they did not.
  void Clear();
  void ClearRedo();
  void ClearUndo();

  // ---- Save point ----
  // The text now matches its file (after a load or save): remembers the
  // newest edit step, into which nothing merges from then on.
  void SetSavePoint();
  // A save point was set; without one, edit steps keep the modified flag
  // they recorded.
  bool HasSavePoint() const { return FSavePointState != TSavePointState::None; }
  // The newest edit step in the undo list is the save point's: the text
  // matches the file. False once the save point's step was freed.
  bool AtSavePoint() const;

  std::string GetUndoHint(const TUndoItem& item) const;
  std::string GetRedoHint(const TUndoItem& item) const;
  std::string GetUndoLongCaption(const TUndoItem& item) const;
  std::string GetRedoLongCaption(const TUndoItem& item) const;

  // The state of the Undo and Redo actions.
  TUndoActionState UpdateUndoAction() const;
  TUndoActionState UpdateRedoAction() const;

  // Tells the models and controls using the list that it goes away.
  TFreeNotifier& FreeNotifier() { return FFreeNotifier; }

 private:
  TUndoActionState ActionState(const std::vector<std::unique_ptr<TUndoItem>>& list,
                               const std::string& caption, const std::string& hint,
                               const std::string& emptyHint) const;

  void Changed();
  // The newest item of the undo list that is no navigation step.
  const TUndoItem* NewestEdit() const;
  // The save point's item is among items about to be freed.
  void LoseSavePointIn(const std::vector<std::unique_ptr<TUndoItem>>& items);

  enum class TSavePointState { None, Set, Lost };

  std::vector<std::unique_ptr<TUndoItem>> FUndoList;
  std::vector<std::unique_ptr<TUndoItem>> FRedoList;
  int FNavigationIndex = -1;
  bool FBusy = false;
  TSavePointState FSavePointState = TSavePointState::None;
  const TUndoItem* FSavePoint = nullptr;  // null: no edit step (not owned)
  TFreeNotifier FFreeNotifier;
};

// The caption without its accelerator marks ("&Undo" -> "Undo", "&&" -> "&").
std::string StripAccelerator(const std::string& caption);

}  // namespace scandroft
