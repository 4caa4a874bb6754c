/*
 * Runs Qt's file dialog for the program's file chooser interface. Opening and saving share one
 * function that differs by mode; it copies the request into the dialog and, on acceptance, writes
 * the chosen path and filter back into the same TFileChoice.
 */
#include "app/window/common/file_chooser_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace scandroft {

namespace {

bool Choose(TFileChoice& choice, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(choice.Title));
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  QStringList filters;
  // Builds Qt's form of a filter, with the masks in brackets: "Zip archives (*.zip)".
  for (const TFileFilter& filter : choice.Filters)
    filters << QString::fromStdString(filter.Caption + " (" + filter.Masks + ")");
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // With two filters, 0 and 1 are selected; another index leaves Qt's default.
    if (choice.FilterIndex >= 0 && choice.FilterIndex < filters.size())
      dialog.selectNameFilter(filters[choice.FilterIndex]);
  }
  if (!choice.DefaultExtension.empty())
    dialog.setDefaultSuffix(QString::fromStdString(choice.DefaultExtension));
  if (!choice.ConfirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // The folder is set before the file, so that a bare file name is looked up in it.
  if (!choice.Folder.empty()) dialog.setDirectory(QString::fromStdString(choice.Folder));
  if (!choice.FileName.empty()) dialog.selectFile(QString::fromStdString(choice.FileName));
  // On cancel the request is returned unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  choice.FileName = dialog.selectedFiles().first().toStdString();
  // Gives -1 when no filters were set, a value the range check above ignores on the next use.
  choice.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  return true;
}

}  // namespace

bool TFileChooserDialog::ChooseOpen(TFileChoice& choice) {
  return Choose(choice, QFileDialog::AcceptOpen);
}

bool TFileChooserDialog::ChooseSave(TFileChoice& choice) {
  return Choose(choice, QFileDialog::AcceptSave);
}

}  // namespace scandroft
