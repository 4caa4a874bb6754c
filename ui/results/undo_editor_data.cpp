/*
 * Writes the report of one undo action as styled pieces between BeginRebuild and EndRebuild, so a
 * listener sees one reset. A wipe, an undo under way, an action already undone and a file list not
 * loaded each give a short note in place of the files. Otherwise each file gets its names,
 * followed by what its status means for undoing.
 */
#include "ui/results/undo_editor_data.h"

#include "model/undo/undo_action.h"
#include "model/undo/undo_status.h"

#include <string>

namespace scandroft {

namespace {

// Null means the status says nothing against the backup, and the caller then writes no error line.
const char16_t* BackupStatusText(UndoStatusFile status) {
  switch (status) {
    case usfBackupDrive: return u"The drive on which the backup file is stored is not available.";
    case usfBackupDeleted: return u"The backup file has been deleted.";
    case usfBackupModified: return u"The backup file has been overwritten.";
    default: return nullptr;
  }
}

}  // namespace

void TUndoEditorData::WriteAction(const TUndoAction& action, bool beingWiped, bool beingUndone) {
  BeginRebuild();
  AppendPiece(action.GetDescription() + u"\r\n", utsPlain);
  auto errorLine = [&](const char16_t* text) {
    AppendPiece(u"\r\n" + WideString(text) + u"  This file cannot be restored.", utsError);
  };
  // The order decides when several conditions hold: a wipe hides an undo, and both hide the stored
  // status.
  if (beingWiped) {
    AppendPiece(u"\r\nThis action's backup files are being deleted", utsWarning);
  } else if (beingUndone) {
    AppendPiece(u"\r\nThis action is being undone", utsWarning);
  } else if (action.Status == usaAllUndone) {
    AppendPiece(u"\r\nThis action has already been undone.", utsPlain);
  } else if (!action.HasFiles()) {
    AppendPiece(u"\r\n\r\nListing the " + Utf8ToWide(std::to_string(action.OmittedFiles)) +
                    (action.OmittedFiles == 1 ? u" file" : u" files") + u" of this action...",
                utsPlain);
  } else {
    for (int i = 0; i < action.FileCount(); ++i) {
      TUndoFile& file = action.Files(i);
      if (file.BackupNeeded) {
        AppendPiece(u"\r\n\r\nMODIFIED: ", utsPlain);
        // The piece keeps the address of the action's own file entry, so the action must outlive
        // the use of these objects.
        AppendPiece(Utf8ToWide(file.TargetFile), utsTarget, &file);
        if (file.Status != usfNoBackupCreated) {
          AppendPiece(u"\r\nBACKUP:   ", utsPlain);
          AppendPiece(Utf8ToWide(file.BackupFile), utsBackup, &file);
          if (const char16_t* text = BackupStatusText(file.Status)) errorLine(text);
        } else {
          errorLine(u"No backup file was created.");
        }
      } else {
        AppendPiece(u"\r\n\r\nCREATED:  ", utsPlain);
        AppendPiece(Utf8ToWide(file.TargetFile), utsTarget, &file);
      }
      // A file has a single status, so a backup error above and a target note here never appear
      // together. A deleted target that has a backup gets no note.
      if (file.Status == usfTargetDrive)
        errorLine(u"The drive on which the target file is stored is not available.");
      else if (file.Status == usfTargetModified)
        AppendPiece(u"\r\nThe target file has been overwritten.  Undoing this action will also "
                    u"undo later modifications to the target file.",
                    utsWarning);
      else if (file.Status == usfTargetDeleted && !file.BackupNeeded)
        AppendPiece(u"\r\nThe target file has already been deleted.", utsWarning);
    }
  }
  EndRebuild();
}

}  // namespace scandroft
