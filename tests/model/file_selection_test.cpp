// The selection as a whole: relative spans, Clear, copies by level,
// FindItem over mount points, merging a run's selection back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundations/xml_reader/xml_reader.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "model/selection/fs_network.h"
#include "tests/model/model_xml.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using modeltest::XmlInput;

// Builds a selection from XML text, so a test can state its drives, marks and settings in one
// literal. The input lives only until this returns.
std::unique_ptr<TScandroftFileSelection> Read(const std::string& xml) {
  XmlInput input(xml);
  return TScandroftFileSelection::CreateFromXML(input.Reader());
}

// Restores the system clock when the test ends.
class TFixedClock {
 public:
  // The hook is one global setting and the destructor clears it whoever set it last. Two of these
  // must not overlap: destroying the older one would also remove the newer one's time.
  explicit TFixedClock(TDateTime now) {
    SetClockHook([now] { return now; });
  }
  ~TFixedClock() { SetClockHook({}); }
};

// The start is found by going back to the beginning of the current unit and then taking off the
// length: 14:35 less 1 hour is 14:00 - 1 = 13:00. Dropping the day first is what lets 31 March
// less 1 month give 1 February. Starts in the weeks rows are Mondays, and a Sunday counts with the
// week that begins the next day: Sunday 19 March goes to Monday 20, less 7 days is 13 March. A
// span reaching too far back stops at 1 January of year 1.
TEST(FileSelection, RelativeSpansStartFromNow) {
  struct Case {
    const char* What;
    TDateTime Now;
    TTimeSpanType Type;
    int Length;
    TDateTime Start;
  };
  const Case cases[] = {
      {"hours at 14:35", EncodeDateTime(2017, 3, 15, 14, 35, 0, 0), tsHours, 1,
       EncodeDateTime(2017, 3, 15, 13, 0, 0, 0)},
      {"hours on the hour", EncodeDateTime(2017, 3, 15, 14, 0, 0, 0), tsHours, 1,
       EncodeDateTime(2017, 3, 15, 13, 0, 0, 0)},
      {"hours across midnight", EncodeDateTime(2017, 3, 15, 0, 10, 0, 0), tsHours, 2,
       EncodeDateTime(2017, 3, 14, 22, 0, 0, 0)},
      {"days on 15 March", EncodeDateTime(2017, 3, 15, 14, 35, 0, 0), tsDays, 2,
       EncodeDate(2017, 3, 13)},
      {"weeks on Wednesday 15 March", EncodeDateTime(2017, 3, 15, 9, 0, 0, 0), tsWeeks, 1,
       EncodeDate(2017, 3, 6)},
      {"weeks on Sunday 19 March", EncodeDateTime(2017, 3, 19, 9, 0, 0, 0), tsWeeks, 1,
       EncodeDate(2017, 3, 13)},
      {"weeks on Monday 20 March", EncodeDateTime(2017, 3, 20, 9, 0, 0, 0), tsWeeks, 2,
       EncodeDate(2017, 3, 6)},
      {"months on 31 March", EncodeDateTime(2017, 3, 31, 23, 0, 0, 0), tsMonths, 1,
       EncodeDate(2017, 2, 1)},
      {"months in January", EncodeDateTime(2017, 1, 10, 8, 0, 0, 0), tsMonths, 1,
       EncodeDate(2016, 12, 1)},
      {"months across years", EncodeDateTime(2017, 1, 10, 8, 0, 0, 0), tsMonths, 25,
       EncodeDate(2014, 12, 1)},
      {"years in 2009", EncodeDateTime(2009, 6, 1, 8, 0, 0, 0), tsYears, 1, EncodeDate(2008, 1, 1)},
      {"years before year 1", EncodeDateTime(2009, 6, 1, 8, 0, 0, 0), tsYears, 5000,
       EncodeDate(1, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TFixedClock clock(c.Now);
    TScandroftFileSelection selection;
    selection.SetTimeSpanLength(c.Length);
    selection.SetTimeSpan(c.Type);
    // Hours are fractions of a day and not exact in floating point, so the starts are compared
    // with a small tolerance.
    EXPECT_NEAR(selection.RelativeStart(), c.Start, 1e-9);
  }
}

// The start is worked out once and then stored. Read on 15 March with 2 days it is 13 March, and
// it stays there when the clock moves to 20 March. A copy made then works it out again and gets 18
// March, as does the original after UpdateTimeSpan.
TEST(FileSelection, SpansAreComputedWhenSetReadCopiedOrAskedButDoNotMove) {
  // Held by pointer so that the first clock can be destroyed before the second is made. In the
  // other order its destructor would clear the new hook.
  TFixedClock* clock = new TFixedClock(EncodeDateTime(2017, 3, 15, 14, 35, 0, 0));
  auto read = Read("<fileselection timespan='days' timespanlength='2'/>");
  EXPECT_EQ(read->RelativeStart(), EncodeDate(2017, 3, 13));
  delete clock;
  clock = new TFixedClock(EncodeDateTime(2017, 3, 20, 1, 0, 0, 0));
  EXPECT_EQ(read->RelativeStart(), EncodeDate(2017, 3, 13));
  EXPECT_EQ(TScandroftFileSelection::CreateCopy(*read, 0)->RelativeStart(), EncodeDate(2017, 3, 18));
  read->UpdateTimeSpan();
  EXPECT_EQ(read->RelativeStart(), EncodeDate(2017, 3, 18));
  delete clock;
}

// Fills the settings with values other than those Clear leaves behind, so that each reset can be
// seen. The between span becomes the current day, from 0:00:00 to 23:59:59, even though the span
// type itself goes back to none.
TEST(FileSelection, ClearLeavesTodaysWholeDayAndKeepsArchivesAndBinary) {
  TFixedClock clock(EncodeDateTime(2017, 3, 15, 14, 35, 0, 0));
  auto selection = Read(
      "<fileselection archives='1' binary='1' results='1' timespan='days' timespanlength='9' "
      "timespannegated='1'><drive name='/'><folder name='a' marked='1'/></drive></fileselection>");
  selection->SetHasResults(true);
  selection->SetTimeSpan(tsBetween);
  selection->Clear();
  EXPECT_EQ(selection->TimeSpanType(), tsNone);
  EXPECT_EQ(selection->TimeSpanLength(), 1);
  EXPECT_FALSE(selection->TimeSpanNegated());
  EXPECT_EQ(selection->TimeSpanStart(), EncodeDate(2017, 3, 15));
  EXPECT_EQ(selection->TimeSpanStop(), EncodeDateTime(2017, 3, 15, 23, 59, 59, 0));
  EXPECT_TRUE(selection->GlobalMasks());
  EXPECT_TRUE(selection->SearchArchives());
  EXPECT_TRUE(selection->SearchBinary());
  EXPECT_FALSE(selection->SearchResults());
  EXPECT_FALSE(selection->HasResults());
  // The folder node is still there after Clear; only its mark is gone.
  EXPECT_FALSE(selection->Root()->Folders(0)->Marked());
  EXPECT_FALSE(selection->HasMarks());
}

// The nodes below folder: name, marks ("+" marked, "-" unmarked, "r"
// recursing masks) and children in parentheses.
std::string Tree(const TFSFolder& folder) {
  auto marks = [](const TFSItem& item) {
    return std::string(item.Marked() ? "+" : "") + (item.Unmarked() ? "-" : "");
  };
  // A marked folder with recursing masks, an unmarked file below a subfolder and an untouched file
  // gives "m+r(deep(x.c-) a.c)". Children are listed as folders, archives, then files.
  std::string out = folder.Name() + marks(folder) + (folder.RecurseMasks() ? "r" : "");
  std::string children;
  for (int i = 0; i < folder.FolderCount(); ++i) children += " " + Tree(*folder.Folders(i));
  for (int i = 0; i < folder.ArchiveCount(); ++i) children += " " + Tree(*folder.Archives(i));
  for (int i = 0; i < folder.FileCount(); ++i)
    children += " " + folder.Files(i)->Name() + marks(*folder.Files(i));
  // Each child was added with a blank in front, so the first character is cut off.
  if (!children.empty()) out += "(" + children.substr(1) + ")";
  return out;
}

// The network root is added after the drives even when it has no children, so the expected texts
// end in "Network".
std::string Tree(const TScandroftFileSelection& selection) {
  std::string out;
  for (int i = 0; i < selection.DriveCount(); ++i) out += Tree(*selection.Drives(i)) + " ";
  return out + Tree(*selection.Network());
}

// "/" with an unmarked file two folders below a marked one, a file only
// the masks include and untouched nodes; each level keeps what it should.
TEST(FileSelection, CopiesKeepWhatTheirLevelAsks) {
  // Level 0 keeps marked and unmarked nodes and the folders leading to them, here m, deep and x.c.
  // Levels 1 and 2 add a.c, which has no mark of its own but matches the global masks inside the
  // marked folder m. Level 3 keeps everything, down to the untouched drive and server.
  auto source = Read(
      "<fileselection archives='1' binary='1' globalmasks='1' includemasks='*.c' "
      "timespan='weeks' timespanlength='3' timespannegated='1'>"
      "<drive name='/'>"
      "<folder name='m' marked='1' recursemasks='1'><file name='a.c'/><file name='b.h'/>"
      "<folder name='deep'><file name='x.c' unmarked='1'/></folder></folder>"
      "<folder name='plain'><file name='p.txt'/></folder>"
      "</drive><drive name='/home'><folder name='h'/></drive>"
      "<network><server name='//s'/></network></fileselection>");
  source->SetKeepScans(true);
  source->SetWatching(true);
  // Keeping scans is a setting and is copied. Watching and the lock belong to the live object, so
  // the copies below must come out unwatched and unlocked.
  source->Lock();
  const struct {
    int Level;
    const char* Tree;
  } cases[] = {
      {0, "/(m+r(deep(x.c-))) Network"},
      {1, "/(m+r(deep(x.c-) a.c)) Network"},
      {2, "/(m+r(deep(x.c-) a.c)) Network"},
      {3, "/(m+r(deep(x.c-) a.c b.h) plain(p.txt)) /home(h) Network(//s)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Level);
    auto copy = TScandroftFileSelection::CreateCopy(*source, c.Level);
    EXPECT_EQ(Tree(*copy), c.Tree);
    EXPECT_TRUE(copy->SearchArchives());
    EXPECT_TRUE(copy->SearchBinary());
    EXPECT_TRUE(copy->GlobalMasks());
    EXPECT_EQ(copy->IncludeMasks(), u"*.c");
    EXPECT_EQ(copy->TimeSpanType(), tsWeeks);
    EXPECT_EQ(copy->TimeSpanLength(), 3);
    EXPECT_TRUE(copy->TimeSpanNegated());
    EXPECT_TRUE(copy->KeepScans());
    EXPECT_FALSE(copy->Watching());
    EXPECT_FALSE(copy->Locked());
    EXPECT_EQ(copy->Root()->Folders(0)->Owner(), copy.get());
    // The one included file is a.c: b.h doesn't match the masks and x.c is unmarked. The count is
    // 1 at level 0 too, where a.c itself is not in the copy, so it can't be recounted from the
    // nodes that were copied.
    EXPECT_EQ(copy->Root()->IncludedFiles(), 1);
  }
  // The copy's scan flags follow levels 1 and 3 only.
  source->Root()->SetScanned(true);
  EXPECT_TRUE(TScandroftFileSelection::CreateCopy(*source, 3)->Root()->Scanned());
  EXPECT_FALSE(TScandroftFileSelection::CreateCopy(*source, 2)->Root()->Scanned());
}

// A drive matches only if its name is followed by a slash or the end of the path. That is why
// "/homer/a.txt" belongs to "/" and not to "/home", and "/home/u/mntx/b" to "/home". Where several
// drives match, the longest name wins: "/home/u/mnt/c/d.txt" goes to "/home/u/mnt". Relative paths
// and a server without a share find nothing.
TEST(FileSelection, FindItemTakesTheLongestMountPointOnASegmentBoundary) {
  auto selection = Read(
      "<fileselection><drive name='/'/><drive name='/home'/><drive name='/home/u/mnt'/>"
      "<drive name='/media/usb stick'/></fileselection>");
  struct Case {
    const char* Path;
    const char* Drive;  // nullptr: none
    const char* Node;   // the node's path
  };
  const Case cases[] = {
      {"/", "/", "/"},
      {"/etc/passwd", "/", "/etc/passwd"},
      {"/home", "/home", "/home"},
      {"/home/", "/home", "/home"},
      {"/home/a.txt", "/home", "/home/a.txt"},
      {"/homer/a.txt", "/", "/homer/a.txt"},
      {"/home/u/mnt", "/home/u/mnt", "/home/u/mnt"},
      {"/home/u/mntx/b", "/home", "/home/u/mntx/b"},
      {"/home/u/mnt/c/d.txt", "/home/u/mnt", "/home/u/mnt/c/d.txt"},
      {"/media/usb stick/e", "/media/usb stick", "/media/usb stick/e"},
      {"/home/pack.zip::in/f.txt", "/home", "/home/pack.zip::in/f.txt"},
      {"", nullptr, nullptr},
      {"relative/path", nullptr, nullptr},
      {"1:/digits", nullptr, nullptr},
      {"//server", nullptr, nullptr},
      // Network paths go below the network root, missing nodes made there.
      {"//server/share/dir", "Network", "//server/share/dir"},
  };
  // All rows use the same selection, so nodes made for one row are still there for later ones and
  // for the checks after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    TFSItem* item = selection->FindItem(c.Path, false, true, false);
    if (!c.Drive) {
      EXPECT_EQ(item, nullptr);
      continue;
    }
    ASSERT_NE(item, nullptr);
    // The node's path comes back without a trailing slash, so "/home/" and "/home" lead to the
    // same node.
    EXPECT_EQ(item->GetPath(false), c.Node);
    // Climbs to the topmost node, which is the drive or the network root, to see where the path
    // was placed.
    const TFSItem* top = item;
    while (top->Parent()) top = top->Parent();
    EXPECT_EQ(top->Name(), c.Drive);
  }
  // Without Create nothing new is made; what was made is found again.
  EXPECT_EQ(selection->FindItem("/home/none.txt", false, false, false), nullptr);
  // Found without Create because the row for this path in the loop above has already made the
  // node.
  EXPECT_EQ(selection->FindItem("/home/a.txt", false, false, false)->Name(), "a.txt");
  // Still the four drives from the XML: creating nodes never added a drive, since the last
  // argument was false.
  EXPECT_EQ(selection->DriveCount(), 4);
}

// The arguments after the path are, in order, whether the item must exist on disk, whether missing
// nodes may be made, and whether a missing drive may be made.
TEST(FileSelection, FindItemMakesADriveOnlyWhenAllowed) {
  test::TTempDir dir;
  dir.Write("f.txt", "x");
  // This drive covers no real path, so nothing in the selection can hold the temporary file until
  // a drive is added for it.
  auto selection = Read("<fileselection><drive name='/nowhere'/></fileselection>");
  EXPECT_EQ(selection->FindItem(dir / "f.txt", false, false, false), nullptr);
  EXPECT_EQ(selection->DriveCount(), 1);
  TFSItem* item = selection->FindItem(dir / "f.txt", true, true, true);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->Exists());
  EXPECT_EQ(item->GetPath(false), dir / "f.txt");
  EXPECT_EQ(selection->DriveCount(), 2);
  // OnlyExisting refuses what is not on disk.
  EXPECT_EQ(selection->FindItem(dir / "missing.txt", true, true, false), nullptr);
  // The same call without the demand for existence makes a node, which then reports that it is not
  // on disk. No new drive is needed, as the one made above covers the folder.
  EXPECT_EQ(selection->FindItem(dir / "missing.txt", false, true, false)->Exists(), false);
}

// A live selection with drives "/" and "/a" merges a run's selection with
// drives "/" and "/b".
TEST(FileSelection, MergeTakesTheRunsMarksDrivesAndSettings) {
  // Each drive and folder stands for one case of the merge: "/" is in both, "/a" only in the live
  // selection, "/b" only in the run with marks, and "/c" only in the run without marks.
  auto live = Read(
      "<fileselection archives='1'><drive name='/'><folder name='keep' marked='1'/>"
      "<folder name='both' unmarked='1'/></drive><drive name='/a' marked='1'/>"
      "<network><server name='//s'><drive name='sh' marked='1'/></server></network></fileselection>");
  live->Drives(1)->SetExists(true);
  auto run = Read(
      "<fileselection binary='1' results='1' globalmasks='1' includemasks='*.c' "
      "timespan='since' timespanstart='2001-02-03' timespannegated='1'>"
      "<drive name='/'><folder name='both' marked='1'><file name='r.c' marked='1'/></folder></drive>"
      "<drive name='/b'><folder name='x' marked='1'/></drive><drive name='/c'/></fileselection>");
  run->SetHasResults(true);
  live->MergeFrom(*run);
  // "/c" must not arrive. The drives stay in order of their names, with the copied "/b" after
  // "/a".
  ASSERT_EQ(live->DriveCount(), 3);
  EXPECT_EQ(live->Drives(0)->Name(), "/");
  EXPECT_EQ(live->Drives(1)->Name(), "/a");
  EXPECT_EQ(live->Drives(2)->Name(), "/b");
  // Only here: reset. Only in the run with marks: copied, not existing.
  // Only in the run without marks: skipped.
  EXPECT_FALSE(live->Drives(1)->Marked());
  EXPECT_FALSE(live->Drives(2)->Exists());
  EXPECT_TRUE(live->Drives(2)->Folders(0)->Marked());
  // The copied drive has to belong to the live selection; with the run as its owner it would refer
  // to an object that can be destroyed before it.
  EXPECT_EQ(live->Drives(2)->Owner(), live.get());
  // In both: the folder merge (an unscanned live folder keeps its
  // children with their marks cleared).
  TFSDrive& root = *live->Root();
  ASSERT_EQ(root.FolderCount(), 2);
  // The merged children are in order of name, although the live XML lists "keep" first.
  EXPECT_EQ(root.Folders(0)->Name(), "both");
  EXPECT_TRUE(root.Folders(0)->Marked());
  // The run's mark replaces the live one: the folder was unmarked here and must not end up with
  // both.
  EXPECT_FALSE(root.Folders(0)->Unmarked());
  EXPECT_TRUE(root.Folders(0)->Files(0)->Marked());
  EXPECT_EQ(root.Folders(1)->Name(), "keep");
  EXPECT_FALSE(root.Folders(1)->Marked());
  // The run's network has no marks: the live one is reset.
  EXPECT_FALSE(live->Network()->Folders(0)->Folders(0)->Marked());
  EXPECT_FALSE(live->Network()->HasMarks());
  EXPECT_TRUE(live->GlobalMasks());
  EXPECT_EQ(live->IncludeMasks(), u"*.c");
  // The run's global masks also have to reach the folder whose mark came from the merge, not just
  // the selection's own setting.
  EXPECT_EQ(root.Folders(0)->IncludeMasks(), u"*.c");
  EXPECT_EQ(live->TimeSpanType(), tsSince);
  EXPECT_EQ(live->TimeSpanStart(), EncodeDate(2001, 2, 3));
  EXPECT_TRUE(live->TimeSpanNegated());
  // Settings are taken over as they are, not combined: archives were on here and off in the run,
  // so they end up off.
  EXPECT_FALSE(live->SearchArchives());
  EXPECT_TRUE(live->SearchBinary());
  EXPECT_TRUE(live->SearchResults());
  EXPECT_TRUE(live->HasResults());
}

TEST(FileSelection, WholeTreeOperations) {
  auto selection = Read(
      "<fileselection><drive name='/'><folder name='a' marked='1'><file name='f' marked='1'/>"
      "</folder></drive><drive name='/gone'/><drive name='/gone-marked' marked='1'/>"
      "</fileselection>");
  // Only the first drive counts as existing, whatever the machine has mounted, so pruning gives
  // the same result everywhere.
  for (int i = 0; i < selection->DriveCount(); ++i) selection->Drives(i)->SetExists(i == 0);
  EXPECT_TRUE(selection->HasMarks());
  // The marked folder is found before the marked file inside it, and before the marked drive
  // further on.
  EXPECT_EQ(selection->FindFirstMarked()->Name(), "a");
  selection->PruneUnused();
  // Pruning drops a drive only when it is neither present nor marked: "/gone" goes, while
  // "/gone-marked" stays because its mark would be lost with it.
  ASSERT_EQ(selection->DriveCount(), 2);
  EXPECT_EQ(selection->Drives(1)->Name(), "/gone-marked");
  selection->ClearMarks();
  EXPECT_FALSE(selection->HasMarks());
  EXPECT_EQ(selection->FindFirstMarked(), nullptr);
  // Global masks reach every marked folder and stay when turned off.
  selection->Root()->Folders(0)->SetMarks(true, false);
  selection->SetGlobalMasks({u"*.txt", u"*.bak", false, true});
  EXPECT_EQ(selection->Root()->Folders(0)->ExcludeMasks(), u"*.bak");
  // Turned off with empty masks, which must not be passed on: the folder keeps "*.txt" from the
  // call before.
  selection->SetGlobalMasks({u"", u"", false, false});
  EXPECT_EQ(selection->Root()->Folders(0)->IncludeMasks(), u"*.txt");
}

}  // namespace
}  // namespace scandroft
