/*
 * Checks that a drive's two path trees follow the files linked to it. Each file belongs to an
 * action; linking it to a TUndoDrive cuts its path into nested lines of TargetTree or BackupTree,
 * and unlinking or freeing it takes its line out again. The string form of Dump flattens a tree so
 * that one comparison covers names, nesting, order and files. The last test checks the two shared
 * undo controls.
 */
#include <gtest/gtest.h>

#include "model/model.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_control.h"
#include "model/undo/undo_drive.h"
#include "tests/model/undo/undo_test_support.h"

namespace scandroft {
namespace {

using undotest::FileRecord;

// The tree as lines "text" and "text -> file's target", indented by depth.
void Dump(const TUndoPathTree& tree, std::string& out, int depth = 0) {
  for (int i = 0; i < tree.Count(); ++i) {
    const TUndoPathTree::TLine& line = tree.Lines(i);
    out += std::string(depth * 2, ' ') + line.Text;
    if (line.File) out += " -> " + line.File->TargetFile;
    out += "\n";
    if (line.Next) Dump(*line.Next, out, depth + 1);
  }
}

std::string Dump(const TUndoPathTree& tree) {
  std::string out;
  Dump(tree, out);
  return out;
}

// The root is dropped, with or without its closing slash, and each level keeps the separator that
// ends it: "/d/a.zip::in/b.txt" gives "d/", "a.zip::", "in/" and "b.txt". Lines are expected in
// sorted order, so "c.txt" comes before "in/" although it was linked later.
TEST(UndoDrive, PathsAreCutAfterSlashesAndArchiveSeparators) {
  struct Case {
    std::string Root;
    std::vector<std::string> Paths;
    std::string Tree;
  } cases[] = {
      {"/", {"/a/b.txt"}, "a/\n  b.txt -> /a/b.txt\n"},
      {"/mnt/usb", {"/mnt/usb/x/y/z"}, "x/\n  y/\n    z -> /mnt/usb/x/y/z\n"},
      {"/mnt/usb/", {"/mnt/usb/z"}, "z -> /mnt/usb/z\n"},
      {"/",
       {"/d/a.zip::in/b.txt", "/d/a.zip::c.txt"},
       "d/\n  a.zip::\n    c.txt -> /d/a.zip::c.txt\n    in/\n      b.txt -> /d/a.zip::in/b.txt\n"},
      {"/", {"/d/a.zip::inner.zip::m"}, "d/\n  a.zip::\n    inner.zip::\n      m -> /d/a.zip::inner.zip::m\n"},
      // Names are exact: case, blanks and a lone colon make other lines.
      {"/",
       {"/d/B", "/d/b", "/d/b ", "/d/a:b"},
       "d/\n  B -> /d/B\n  a:b -> /d/a:b\n  b -> /d/b\n  b  -> /d/b \n"},
  };
  for (const Case& c : cases) {
    // The owner outlives the drive here, so its files have to be unlinked below before the drive
    // goes.
    TUndoAction owner(nullptr, nullptr);
    TUndoDrive drive(c.Root);
    std::vector<TUndoFile*> files;
    for (const std::string& path : c.Paths) {
      TUndoFile& file = owner.AddFile(FileRecord(path, 0));
      file.LinkTargetDrive(&drive);
      files.push_back(&file);
    }
    EXPECT_EQ(Dump(drive.TargetTree), c.Tree) << c.Root;
    EXPECT_EQ(drive.BackupTree.Count(), 0);
    for (TUndoFile* file : files) {
      EXPECT_EQ(file->TargetDrive(), &drive);
      file->UnlinkTargetDrive();
      EXPECT_EQ(file->TargetDrive(), nullptr);
    }
    // Levels stay when their last file leaves.
    std::string left = Dump(drive.TargetTree);
    EXPECT_EQ(left.find("->"), std::string::npos) << left;
  }
}

TEST(UndoDrive, EqualNamesKeepOneLineEachAndRemovalTakesTheRightOne) {
  // Declared before the actions, the drive is destroyed after them; b is still linked when the
  // test ends.
  TUndoDrive drive("/");
  TUndoAction first(nullptr, nullptr), second(nullptr, nullptr);
  TUndoFile& a = first.AddFile(FileRecord("/d/f.txt", 0));
  TUndoFile& b = second.AddFile(FileRecord("/d/f.txt", 1));
  a.LinkBackupDrive(&drive);
  b.LinkBackupDrive(&drive);
  const TUndoPathTree* d = drive.BackupTree.Find("d/");
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->Count(), 2);
  EXPECT_EQ(d->Lines(0).Text, "f.txt.bak");
  EXPECT_EQ(d->Lines(0).File, &a);
  EXPECT_EQ(d->Lines(1).File, &b);
  // Both lines read "f.txt.bak", so the removal has to go by the file and not by the text.
  a.UnlinkBackupDrive();
  ASSERT_EQ(d->Count(), 1);
  EXPECT_EQ(d->Lines(0).File, &b);
}

TEST(UndoDrive, FreeingAFileTakesItOutOfBothTrees) {
  TUndoDrive drive("/");
  {
    auto action = TUndoAction::CreateSingleFile(FileRecord("/k/t.txt", 0));
    action->Files(0).LinkTargetDrive(&drive);
    action->Files(0).LinkBackupDrive(&drive);
    EXPECT_EQ(drive.TargetTree.Find("k/")->Count(), 1);
    EXPECT_EQ(drive.BackupTree.Find("k/")->Count(), 1);
  }
  // Leaving the block freed the action and its file with no unlink call. The emptied level "k/"
  // stays, so Find still returns it.
  EXPECT_EQ(drive.TargetTree.Find("k/")->Count(), 0);
  EXPECT_EQ(drive.BackupTree.Find("k/")->Count(), 0);
}

TEST(UndoDrive, APathOffTheDriveIsRefused) {
  TUndoDrive drive("/mnt/usb");
  TUndoAction owner(nullptr, nullptr);
  TUndoFile& file = owner.AddFile(FileRecord("/mnt/other/x", 0));
  EXPECT_THROW(file.LinkTargetDrive(&drive), EArgumentError);
  // A refused link must leave the file without a drive, not half linked.
  EXPECT_EQ(file.TargetDrive(), nullptr);
}

TEST(UndoControls, InitModelMakesTwoOfThem) {
  InitModel();
  EXPECT_NE(&UndoBackupControl(), &UndoTargetControl());
  EXPECT_EQ(&UndoBackupControl(), &UndoBackupControl());
}

}  // namespace
}  // namespace scandroft
