// The action pane's target and backup controls: the target types offered
// per action type, the location boxes switching between the kinds of
// location (each kind keeps its text and history) and the location buttons.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/panes/help_topics.h"
#include "app/window/action/frame_action.h"
#include "app/window/action/placeholder_forms.h"
#include "app/window/form/form_scandroft.h"
#include "model/action/action.h"
#include "platform/files.h"
#include "ui/action/target_types.h"
#include "ui/messenger/file_chooser.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/history_qt.h"
#include "ui/qt/small_controls_qt.h"

namespace scandroft {

// Rebuilds the box from the types offered for the action type. The row order must stay that of
// TargetTypeItems, since TargetTypeFromCombo turns a row number back into a type by indexing the
// same list.
void TFrameAction::FillTargetTypes() {
  TScandroftAction& a = *FAction;
  const std::span<const TTargetTypeItem> items = TargetTypeItems(a.ActionType);
  if (items.empty()) return;  // search and stats: the box is hidden
  // Has to run before the box is filled: the loop below looks for a.TargetType to find the row to
  // show.
  const bool changed = SelectTargetType(a);
  {
    // Clearing, adding and selecting would each raise index signals while the list is half built.
    // They are blocked here, and a real change is handled once, after this scope.
    const QSignalBlocker block(ComboTargetType);
    ComboTargetType->clear();
    // Stays 0 when no offered type equals the action's, so the first row is shown.
    int selected = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      ComboTargetType->addItem(items[i].Caption);
      if (items[i].Type == a.TargetType) selected = static_cast<int>(i);
    }
    ComboTargetType->setCurrentIndex(selected);
  }
  ComboTargetType->setToolTip("Target File Creation");
  ComboTargetType->setStatusTip(QString::fromStdString(TargetTypeHint(a.ActionType)));
  // The blocked signals told nobody, so the handler is called by hand. It returns at once while
  // FFilling is set.
  if (changed) ComboTargetTypeChange();
}

// A row of -1 (nothing selected) or one past the end leaves the action's type as it was: with
// three items, rows 0 to 2 are taken and 3 is ignored.
void TFrameAction::TargetTypeFromCombo() {
  const std::span<const TTargetTypeItem> items = TargetTypeItems(FAction->ActionType);
  const int index = ComboTargetType->currentIndex();
  if (index >= 0 && index < static_cast<int>(items.size())) FAction->TargetType = items[index].Type;
}

void TFrameAction::ComboTargetTypeChange() {
  if (FFilling) return;
  TScandroftAction& a = *FAction;
  // Both answers are read before TargetTypeFromCombo stores the new type, so that the last line
  // can compare before with after.
  const bool hadOutput = a.HasOutputFile();
  const bool hadTargets = a.HasTargetFiles();
  TargetTypeFromCombo();
  UpdateTargetControls(true);
  // For a collect action the grouping follows the type: ttSingle checks the box, another type
  // clears it, and ttNone leaves the earlier choice alone.
  if (a.ActionType == atCollect && a.TargetType != ttNone) {
    const TFillingGuard filling(*this);
    a.GroupFiles = a.TargetType == ttSingle;
    CheckGroupFiles->setChecked(a.GroupFiles);
  }
  UpdateActionTypeCaptions();
  // The controls are arranged again only when the new type adds or removes the output file or the
  // target files.
  if (hadOutput != a.HasOutputFile() || hadTargets != a.HasTargetFiles()) ArrangeControls();
}

TLocationBoxState TFrameAction::LocationBox(THistoryComboBox* combo) const {
  TLocationBoxState state;
  state.Text = combo->currentText().toStdString();
  for (int i = 0; i < combo->count(); ++i) state.Items.push_back(combo->itemText(i).toStdString());
  state.Enabled = combo->isEnabled();
  return state;
}

// Doesn't apply state.Enabled: the callers do that, because the label and the button have to
// follow it too.
void TFrameAction::SetLocationBox(THistoryComboBox* combo, const TLocationBoxState& state) {
  const TFillingGuard filling(*this);
  combo->clear();
  for (const std::string& item : state.Items) combo->addItem(QString::fromStdString(item));
  // Must come last: adding the first item to an empty editable combo box also puts that item's
  // text into the edit field.
  combo->setEditText(QString::fromStdString(state.Text));
}

void TFrameAction::UpdateTargetControls(bool store) {
  TScandroftAction& a = *FAction;
  const bool dest = TargetDestApplies(a);
  LabelTargetDest->setEnabled(dest);
  ComboTargetDest->setEnabled(dest);
  // The snapshot goes into Switch by reference with the old kind's text and items, and what it
  // holds afterwards is written back to the box. When Switch returns false, the box, its enabled
  // state and the action's location are left untouched.
  TLocationBoxState box = LocationBox(ComboTargetLocation);
  if (!FTargetLocations.Switch(TargetLocationKind(a), box)) return;
  SetLocationBox(ComboTargetLocation, box);
  for (QWidget* w : std::initializer_list<QWidget*>{LabelTargetLocation, ComboTargetLocation, BtnTargetLocation})
    w->setEnabled(box.Enabled);
  // With store false only the controls change. A disabled box never overwrites the action's
  // location.
  if (store && box.Enabled) a.TargetLocation = box.Text;
}

// Works as UpdateTargetControls does, but on FBackupLocations, so target and backup texts of the
// same kind don't mix.
void TFrameAction::UpdateBackupControls(bool store) {
  TScandroftAction& a = *FAction;
  const bool dest = BackupDestApplies(a);
  LabelBackupDest->setEnabled(dest);
  ComboBackupDest->setEnabled(dest);
  TLocationBoxState box = LocationBox(ComboBackupLocation);
  if (!FBackupLocations.Switch(BackupLocationKind(a), box)) return;
  SetLocationBox(ComboBackupLocation, box);
  for (QWidget* w : std::initializer_list<QWidget*>{LabelBackupLocation, ComboBackupLocation, BtnBackupLocation})
    w->setEnabled(box.Enabled);
  if (store && box.Enabled) a.BackupLocation = box.Text;
}

namespace {

// A zip archive or a single file through the file dialog: it starts in the
// location's folder with its name, or in the documents folder.
bool ChooseLocationFile(std::string& location, bool zip) {
  TFileChoice choice;
  choice.Title = zip ? "Zip Archive" : "Target File";
  // For "/data/out.zip" the dialog gets that file's folder and the name "out.zip". With no
  // location and no preferences, Folder keeps its default.
  if (location.empty()) {
    if (Prefs()) choice.Folder = Prefs()->MyDocsFolder;
  } else {
    choice.Folder = ExtractFilePath(location);
    choice.FileName = ExtractFileName(location);
  }
  if (zip) {
    choice.Filters = {{"Zip archives", "*.zip"}, {"All files", "*"}};
    choice.DefaultExtension = "zip";
  } else {
    choice.Filters = {{"Text files", "*.txt"}, {"All files", "*"}};
  }
  // The location is written only after the dialog was accepted, so cancelling keeps the old one.
  if (!ChooseFileToSave(choice)) return false;
  location = choice.FileName;
  return true;
}

}  // namespace

// Asks for the location of the box's current kind; true when it changed.
static bool AskLocation(TFormLocationPlaceholders*& dialog, std::unique_ptr<TFormLocationPlaceholders>& owned,
                        TFrameAction* parent, int kind, THistoryComboBox* combo, std::string& location) {
  // The numbers are the location kinds: 1 a folder, 2 a zip archive, 3 a location with
  // placeholders, 4 a single file. For another kind nothing is asked.
  switch (kind) {
    case 1: location = SelectFolder(location); return true;
    case 2: return ChooseLocationFile(location, true);
    case 4: return ChooseLocationFile(location, false);
    case 3: {
      // Both location buttons pass the same pointer, so one dialog serves target and backup, and
      // SetLocations must refill it before each exec. The frame is also its Qt parent; the
      // unique_ptr member is destroyed before the QWidget base deletes its children, so the dialog
      // is deleted once.
      if (!owned) {
        owned = std::make_unique<TFormLocationPlaceholders>(parent);
        owned->OnHelp = [parent] { parent->Form().ShowHelp(kPathPlaceholdersHelp); };
      }
      dialog = owned.get();
      std::vector<std::string> items;
      for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
      dialog->SetLocations(items, location);
      if (dialog->exec() != QDialog::Accepted) return false;
      location = dialog->Location();
      return true;
    }
    default: return false;
  }
}

void TFrameAction::BtnTargetLocationClick() {
  std::string location = FAction->TargetLocation;
  TFormLocationPlaceholders* dialog = nullptr;
  if (!AskLocation(dialog, FLocationPlaceholders, this, FTargetLocations.Kind, ComboTargetLocation, location))
    return;
  // The action is written here directly, since the box is then set under the filling guard and its
  // change isn't to be taken for typing.
  FAction->TargetLocation = location;
  const TFillingGuard filling(*this);
  ComboTargetLocation->setEditText(QString::fromStdString(location));
}

void TFrameAction::BtnBackupLocationClick() {
  std::string location = FAction->BackupLocation;
  TFormLocationPlaceholders* dialog = nullptr;
  if (!AskLocation(dialog, FLocationPlaceholders, this, FBackupLocations.Kind, ComboBackupLocation, location))
    return;
  FAction->BackupLocation = location;
  const TFillingGuard filling(*this);
  ComboBackupLocation->setEditText(QString::fromStdString(location));
}

}  // namespace scandroft
