// Small widgets the windows share: the link label, the folder picker, and
// a window's place kept in the settings store.
#pragma once

#include <QDialog>
#include <QLabel>
#include <string>

#include "ui/controls/small_controls.h"

class QFileSystemModel;
class QLineEdit;
class QTreeView;

namespace scandroft {

class TCustomIniFile;

// A label that opens its address (or, without one, its text) when clicked:
// blue under the pointer, red while pressed. Only web addresses open.
class TURLLabel : public QLabel {
 public:
  explicit TURLLabel(QWidget* parent = nullptr);
  std::string URL;
  TURLLabelState& State() { return FState; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ShowColor();
  TURLLabelState FState;
};

// The folder picker: an edit box over a folder tree. Typing selects the
// deepest existing folder of the typed path; clicking a folder types it.
class TFormDirSel : public QDialog {
 public:
  explicit TFormDirSel(QWidget* parent = nullptr);
  QLineEdit* Edit() const { return FEdit; }
  QTreeView* Tree() const { return FTree; }
  // The folder the tree shows as current ("" for none).
  std::string TreePath() const;
  void SelectTreePath(const std::string& folder);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EditChange();
  void TreeClick();
  // Scrolls the current folder into view once the tree has laid out what
  // came meanwhile.
  void FollowCurrent();
  QLineEdit* FEdit;
  QTreeView* FTree;
  QFileSystemModel* FModel;
  std::string FPending;
  bool FUpdating = false;
  // The tree keeps the folder chosen by typing in view while folders beside
  // it are read, until the user moves in the tree.
  bool FFollow = false;
  bool FFollowQueued = false;
};

// Asks for a folder, starting at initial; any end but OK gives initial back.
// The dialog is made on first use and kept.
std::string SelectFolder(const std::string& initial);
// The kept dialog, made when missing (tests and screenshots drive it).
TFormDirSel& FolderPickerDialog();

// The window's place: position, size and maximised state, brought back onto
// the desktop (all monitors) when loaded.
void SaveFormPosition(TCustomIniFile& ini, const std::string& section, const QWidget& form);
void LoadFormPosition(const TCustomIniFile& ini, const std::string& section, QWidget& form);

}  // namespace scandroft
