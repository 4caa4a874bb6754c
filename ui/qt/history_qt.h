// History widgets: the combo box that remembers what was typed, a history
// menu on a QMenu, and the dialog that reorders and removes its entries.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <memory>
#include <vector>

#include "ui/history/history_list.h"
#include "ui/history/history_menu.h"
#include "ui/qt/menus_qt.h"

class QPushButton;

namespace scandroft {

class TCustomIniFile;

// An editable combo box whose drop-down items are the history of what was
// typed, most recent first; maxVisibleItems() is the history's length.
class THistoryComboBox : public QComboBox {
 public:
  explicit THistoryComboBox(QWidget* parent = nullptr);
  void LoadFromIni(const TCustomIniFile& ini, const std::string& section, bool clear);
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
  // Puts the text at the top of the items, keeping the caret and selection.
  void AddToHistory();

 private:
  THistoryComboItems Items() const;
  void SetItems(const THistoryComboItems& items);
};

// Shows the history's entries and commands in menu, rebuilt whenever it is
// about to show; menu's first history.MinMenuCount actions stay.
void AttachHistoryMenu(QMenu& menu, TCustomHistoryMenu& history, TImageSource images = {});

class THistoryListWidget;

// The maintain dialog: open, remove (Del), Up and Down (with Ctrl: to the
// top or the end), and dragging the selected rows within the list.
class TFormHistoryMenu : public QDialog {
 public:
  explicit TFormHistoryMenu(QWidget* parent = nullptr);
  ~TFormHistoryMenu() override;

  // Whether several selected entries may be opened at once.
  bool MultiOpen = false;
  TImageSource Images;

  // Fills the dialog from menu and shows it; OK replaces the menu's
  // entries by the rows. Returns the dialog's result.
  int Maintain(TCustomHistoryMenu& menu);
  // Fills without showing (tests and screenshots).
  void Fill(TCustomHistoryMenu& menu);
  // Puts the rows into the menu, as OK does.
  void Apply();

  QListWidget* List() const;
  QPushButton* BtnOpen() const { return FOpen; }
  QPushButton* BtnRemove() const { return FRemove; }
  QPushButton* BtnUp() const { return FUp; }
  QPushButton* BtnDown() const { return FDown; }
  std::vector<std::string> RowTexts() const;

  void OpenSelected();
  void RemoveSelected();
  void MoveUp(bool toEnd);
  void MoveDown(bool toEnd);
  // What a drop before row (-1: below the rows) does.
  void DropSelectionBefore(int row);

 private:
  struct Row {
    std::string Text;
    int Image = -1;
    std::unique_ptr<THistoryObject> Object;
  };
  std::vector<bool> Selected() const;
  void Reorder(const std::vector<int>& order);
  void Refill(const std::vector<bool>& selected);
  void SelectionChanged();

  TCustomHistoryMenu* FMenu = nullptr;
  std::vector<Row> FRows;
  THistoryListWidget* FList;
  QPushButton *FOpen, *FRemove, *FUp, *FDown;
};

}  // namespace scandroft
