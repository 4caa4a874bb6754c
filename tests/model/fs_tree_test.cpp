// The selection tree without archives: lookups in sorted lists, paths,
// inclusion, scanning folders on disk, path lookups, copies and merging.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "model/prefs/base_prefs.h"
#include "model/results/results_file.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_change_thread.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "model/types/file_names.h"
#include "platform/files.h"
#include "tests/model/archive_fixture.h"

namespace scandroft {
namespace {

namespace fs = std::filesystem;

// Names of the children of a folder: folders with "/", archives with "::".
std::string Children(const TFSFolder& folder) {
  // Names are joined by one blank and only the last blank is removed, so a name that itself ends
  // in a blank still shows: "report" and "report " give "report report ".
  std::string out;
  for (int i = 0; i < folder.FolderCount(); ++i) out += folder.Folders(i)->Name() + "/ ";
  for (int i = 0; i < folder.ArchiveCount(); ++i) out += folder.Archives(i)->Name() + ":: ";
  for (int i = 0; i < folder.FileCount(); ++i) out += folder.Files(i)->Name() + " ";
  if (!out.empty()) out.pop_back();
  return out;
}

// Builds a node by hand, with no folder on disk, and therefore sets its existence itself. The
// parent takes ownership and the returned pointer is borrowed.
TFSFolder* AddFolder(TFSFolder& parent, const std::string& name) {
  auto folder = std::make_unique<TFSFolder>(&parent, name);
  folder->SetExists(true);
  return parent.AddFolder(std::move(folder));
}

TFSFile* AddFile(TFSFolder& parent, const std::string& name, TDateTime date = 0) {
  auto file = std::make_unique<TFSFile>(&parent, name);
  file->SetExists(true);
  file->SetFileDate(date);
  // A fixed size will do, as the tests that use these nodes look at names, dates and marks.
  file->SetFileSize(10);
  return parent.AddFile(std::move(file));
}

// Checks the tree's lookup against the standard library on sorted lists of every length from 0 to
// 50, for the node found as well as for the position reported.
TEST(FindFSItem, AgreesWithLowerBoundForZeroToFiftyNames) {
  // The seed is fixed and the numbers are reduced with a plain remainder instead of a library
  // distribution, so a failure comes back with the same names on the next run.
  std::mt19937 random(15);
  const std::string letters = "aAbB._~\xC3\xA9";
  auto randomName = [&] {
    std::string name;
    for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) {
      // The string has nine bytes, the last two being "é". The remainder by 8 gives 0 to 7, so the
      // start never falls on the second byte of that letter.
      const std::size_t at = random() % (letters.size() - 1);
      // Keep "é" (two bytes) whole.
      name += at == letters.size() - 2 ? letters.substr(at, 2) : letters.substr(at, 1);
    }
    return name;
  };
  TScandroftFileSelection owner;
  for (int count = 0; count <= 50; ++count) {
    std::vector<std::string> names;
    while (static_cast<int>(names.size()) < count) {
      std::string name = randomName();
      // Names must differ, since a list refuses duplicates and the position would be ambiguous.
      // One to four letters out of eight give 4680 names, plenty for 50.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    // The names must be in the order of TFileNameLess, the one the expected position is computed
    // with; in any other order lower_bound has no defined result.
    std::sort(names.begin(), names.end(), TFileNameLess());
    TFSList<TFSFile> list;
    for (const std::string& name : names) list.push_back(std::make_unique<TFSFile>(owner.Root(), name));
    for (int probe = 0; probe < 40; ++probe) {
      // The first probes are names in the list, the others random and mostly absent. The empty
      // list sees only random names, and from 40 names on all probes are hits.
      const std::string name = probe < count ? names[probe] : randomName();
      const auto expected = std::lower_bound(names.begin(), names.end(), name, TFileNameLess());
      int index = -1;
      TFSFile* found = FindFSItem(name, list, index);
      SCOPED_TRACE(std::to_string(count) + " names, probe " + name);
      // The position is also checked when nothing is found, where it tells the place at which the
      // name would have to be inserted.
      EXPECT_EQ(index, expected - names.begin());
      EXPECT_EQ(found != nullptr, expected != names.end() && *expected == name);
      if (found) {
        EXPECT_EQ(found->Name(), name);
      }
    }
  }
}

TEST(FSTree, NamesDifferingInCaseOrBlanksAreDistinctNodesInDisplayOrder) {
  TScandroftFileSelection owner;
  TFSFolder& root = *owner.Root();
  // The names go in unsorted, so the order below comes from the insertion itself.
  for (const char* name : {"b.txt", "a.txt", "A.txt", "report ", "report", "B.txt"}) AddFile(root, name);
  // Letters are compared without case first, and names equal in that way have the capital first:
  // "A.txt", "a.txt", then "B.txt". A plain byte order would put "B.txt" before "a.txt".
  EXPECT_EQ(Children(root), "A.txt a.txt B.txt b.txt report report ");
  TFSItem* lower = root.FindOrCreateChild("a.txt", false, false, false);
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(lower->Name(), "a.txt");
  EXPECT_EQ(root.FindOrCreateChild("report ", false, false, false)->Name(), "report ");
  // The same spelling twice is an error, not a replacement.
  EXPECT_THROW(AddFile(root, "a.txt"), EInvalidOperation);
}

TEST(FSTree, PathsFromTheRootAndAcrossArchives) {
  TScandroftFileSelection owner;
  TFSDrive& root = *owner.Root();
  // The root's path already ends in the separator, so both forms are equal and its children get
  // "/home", not "//home".
  EXPECT_EQ(root.GetPath(false), "/");
  EXPECT_EQ(root.GetPath(true), "/");
  TFSFolder* home = AddFolder(root, "home");
  EXPECT_EQ(home->GetPath(false), "/home");
  EXPECT_EQ(home->GetPath(true), "/home/");
  TFSArchive* pack = home->AddArchive(std::make_unique<TFSArchive>(home, "pack.zip", akZip));
  // Folders inside an archive have their own node type, which is what permits the cast to
  // TFSArchiveFolder further down.
  auto* docs = pack->AddFolder(std::make_unique<TFSArchiveFolder>(pack, "docs"));
  TFSFile* file = AddFile(*docs, "a.txt");
  EXPECT_EQ(pack->GetPath(true), "/home/pack.zip::");
  EXPECT_EQ(file->GetPath(false), "/home/pack.zip::docs/a.txt");
  EXPECT_EQ(file->GetRelativePath(home, false), "pack.zip::docs/a.txt");
  EXPECT_EQ(file->GetRelativePath(pack, false), "docs/a.txt");
  EXPECT_EQ(file->GetRelativePath(nullptr, false), "/home/pack.zip::docs/a.txt");
  EXPECT_TRUE(file->IsInArchive(false));
  // With false the archive counts as being inside itself; with true only an archive above it would
  // count.
  EXPECT_TRUE(pack->IsInArchive(false));
  EXPECT_FALSE(pack->IsInArchive(true));
  EXPECT_EQ(static_cast<TFSArchiveFolder*>(docs)->ArchiveNode(), pack);
  // Paths below an added drive start with the path it was given, not with "/".
  TFSDrive* mounted = owner.AddDrive("/mnt/usb");
  EXPECT_EQ(AddFolder(*mounted, "x")->GetPath(true), "/mnt/usb/x/");
}

// Each path is its parent's path with its trailing separator, then the
// name; a relative path is what follows the ancestor's path.
TEST(FSTree, EveryPathIsItsParentsPathAndItsName) {
  TScandroftFileSelection owner;
  TFSDrive& root = *owner.Root();
  TFSFolder* folder = &root;
  std::vector<TFSItem*> nodes{&root};
  // The pointer moves down with each name, so the three folders are nested and it ends at "x".
  for (const char* name : {"home", "a very long folder name that no short string holds", "x"})
    nodes.push_back(folder = AddFolder(*folder, name));
  TFSArchive* outer = folder->AddArchive(std::make_unique<TFSArchive>(folder, "outer.zip", akZip));
  auto* inner = outer->AddFolder(std::make_unique<TFSArchiveFolder>(outer, "in"));
  TFSArchive* nested = inner->AddArchive(std::make_unique<TFSArchive>(inner, "nested.zip", akZip));
  // The positions matter: the root, three folders, outer, inner and nested take 0 to 6, which
  // makes deep.txt number 7.
  nodes.insert(nodes.end(), {outer, inner, nested, AddFile(*nested, "deep.txt"), AddFile(*folder, "f")});
  TFSDrive* mounted = owner.AddDrive("/mnt/usb");
  nodes.insert(nodes.end(), {mounted, AddFile(*AddFolder(*mounted, "y"), "g")});

  // A folder that is above none of the listed nodes, for the case of an ancestor that does not
  // fit.
  TFSFolder* aside = AddFolder(root, "aside");
  EXPECT_EQ(nodes[7]->GetPath(false),
            "/home/a very long folder name that no short string holds/x/outer.zip::in/nested.zip::deep.txt");
  for (TFSItem* node : nodes) {
    SCOPED_TRACE(node->GetPath(false));
    // Nodes without a parent have no ancestor to be relative to, so only their full path is
    // checked.
    if (!node->Parent()) {
      EXPECT_EQ(node->GetRelativePath(nullptr, false), node->GetPath(false));
      continue;
    }
    EXPECT_EQ(node->GetPath(false), node->Parent()->GetPath(true) + node->Name());
    EXPECT_EQ(node->GetPath(true), node->GetPath(false) + node->TrailingSeparator());
    EXPECT_EQ(node->GetRelativePath(node->Parent(), true), node->Name() + node->TrailingSeparator());
    const std::string full = node->GetPath(false);
    // Checks the path against all folders above the node, across archive borders too. For deep.txt
    // and outer.zip the part up to "outer.zip::" is cut and "in/nested.zip::deep.txt" is left.
    for (TFSFolder* above = node->Parent(); above; above = above->Parent())
      EXPECT_EQ(node->GetRelativePath(above, false), full.substr(above->GetPath(true).size()));
    // Not above: the full path.
    EXPECT_EQ(node->GetRelativePath(aside, false), full);
    EXPECT_EQ(node->GetRelativePath(nullptr, false), full);
  }
}

// A marked folder m with "*.txt", its subfolder s holding u (the folder
// between) and f; each case marks differently and lists what is included.
TEST(FSTree, MasksRecursionAndUnmarkedFoldersDecideInclusion) {
  struct Case {
    const char* What;
    bool Recurse;
    bool UnmarkU;
    const char* Included;
    // The default lets the first three cases leave their masks out.
    const char16_t* Masks = u"*.txt";
  };
  // Path masks see the path below m.
  const Case cases[] = {
      {"own files only", false, false, "m/a.txt"},
      {"recursing", true, false, "m/a.txt m/s/b.txt m/s/u/c.txt"},
      {"recursing, unmarked between", true, true, "m/a.txt m/s/b.txt"},
      {"a path mask", true, false, "m/s/b.txt m/s/u/c.txt", u"s/*.txt"},
      {"a path mask two down", true, false, "m/s/u/c.txt", u"s/u/*"},
      {"a path mask and a name mask", true, false, "m/a.doc m/s/u/c.txt", u"*/u/*;*.doc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TScandroftFileSelection owner;
    TFSFolder* m = AddFolder(*owner.Root(), "m");
    TFSFolder* s = AddFolder(*m, "s");
    TFSFolder* u = AddFolder(*s, "u");
    std::vector<TFSFile*> files = {AddFile(*m, "a.txt"), AddFile(*m, "a.doc"), AddFile(*s, "b.txt"),
                                   AddFile(*u, "c.txt")};
    m->SetMarks(true, false);
    m->SetMasks(c.Masks, u"", false);
    m->SetRecurseMasks(c.Recurse);
    if (c.UnmarkU) u->SetMarks(false, true);
    owner.Root()->UpdateIncluded(false, true);
    std::string included;
    // The names come out in the order of the vector, not of the tree, so expected strings list
    // a.txt, a.doc, b.txt, c.txt in that order.
    for (TFSFile* f : files)
      if (f->Included()) included += (included.empty() ? "" : " ") + f->GetRelativePath(owner.Root(), false);
    EXPECT_EQ(included, c.Included);
    // One blank separates two names, so blanks plus one is the number of files: "m/a.txt
    // m/s/b.txt" gives 2. This needs names without blanks and at least one file in every case.
    EXPECT_EQ(owner.Root()->IncludedFiles(), std::count(c.Included, c.Included + strlen(c.Included), ' ') + 1);
    EXPECT_TRUE(owner.Root()->HasMarks());
  }
}

TEST(FSTree, TimeSpanExcludeMasksAndResultsOnlyDecideInclusion) {
  const TDateTime start = EncodeDateTime(2017, 3, 15, 14, 35, 0, 0);
  const TDateTime day = 1;
  struct Case {
    const char* What;
    TTimeSpanType Type;
    bool Negated;
    TDateTime Date;
    bool Marked;
    bool Included;
  };
  // Both ends belong to the span, and one second before the start is already outside. A mark does
  // not override the span. For the relative span, now is 15 March 14:35, so it begins on 14 March
  // at 00:00: half a day back is 15 March 02:35 and inside, two days back is 13 March and outside.
  const Case cases[] = {
      {"no span", tsNone, false, start - 100 * day, false, true},
      {"since, at the start", tsSince, false, start, false, true},
      {"since, just before", tsSince, false, start - 1.0 / SecsPerDay, false, false},
      {"since negated, at the start", tsSince, true, start, false, false},
      {"marked but outside", tsSince, false, start - day, true, false},
      {"between, at the stop", tsBetween, false, start + day, false, true},
      {"between, after the stop", tsBetween, false, start + 2 * day, false, false},
      {"relative, after its start", tsDays, false, start - 0.5 * day, false, true},
      {"relative, before its start", tsDays, false, start - 2 * day, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The clock stands still only while the span is set. The relative start must therefore be
    // worked out in SetTimeSpan; taken later from the real clock, it would lie years after these
    // file dates.
    SetClockHook([&] { return start; });
    TScandroftFileSelection owner;
    owner.SetTimeSpanStart(start);
    owner.SetTimeSpanStop(start + day);
    owner.SetTimeSpanNegated(c.Negated);
    owner.SetTimeSpan(c.Type);  // "days" of 1: from yesterday 00:00
    SetClockHook({});
    TFSFolder* m = AddFolder(*owner.Root(), "m");
    m->SetMarks(true, false);
    TFSFile* file = AddFile(*m, "a.txt", c.Date);
    file->SetMarks(c.Marked, false);
    // Only the file is updated, so the root's count below also checks that the change is passed up
    // to the folders above.
    file->UpdateIncluded(true);
    EXPECT_EQ(file->Included(), c.Included);
    EXPECT_EQ(owner.Root()->IncludedFiles(), c.Included ? 1 : 0);
  }
  TScandroftFileSelection owner;
  TFSFolder* m = AddFolder(*owner.Root(), "m");
  m->SetMarks(true, false);
  // From here on a file needs to have results and to escape the exclude masks. a.bak has results
  // but is excluded, marked.txt is marked but has no results, and only a.txt meets both
  // conditions.
  m->SetMasks(u"*.*", u"*.bak;secret*", false);
  TFSFile* kept = AddFile(*m, "a.txt");
  TFSFile* bak = AddFile(*m, "a.bak");
  TFSFile* secret = AddFile(*m, "secret.txt");
  owner.SetSearchResults(true);
  owner.SetHasResults(true);
  kept->SetHasResults(true);
  bak->SetHasResults(true);
  TFSFile* marked = AddFile(*m, "marked.txt");
  marked->SetMarks(true, false);
  m->UpdateIncluded(false, false);
  EXPECT_TRUE(kept->Included());
  EXPECT_FALSE(bak->Included());
  EXPECT_FALSE(secret->Included());
  EXPECT_FALSE(marked->Included()) << "results only: a marked file without results";
}

TEST(FSTree, FindOrCreateChildFlagsWithoutTheDisk) {
  struct Case {
    const char* Path;
    bool OnlyExisting, Create;
    const char* Result;  // path of the node found, "" for none
    const char* Children;  // of the folder afterwards
  };
  // "m" exists in the tree (not on disk) with "old.txt" and the folder "d".
  const Case cases[] = {
      {"", false, false, "/nowhere/m", "d/ old.txt"},
      {"old.txt", true, false, "/nowhere/m/old.txt", "d/ old.txt"},
      {"new.txt", false, false, "", "d/ old.txt"},
      {"new.txt", true, true, "", "d/ old.txt"},
      {"new.txt", false, true, "/nowhere/m/new.txt", "d/ new.txt old.txt"},
      {"   ", false, true, "/nowhere/m/   ", "d/     old.txt"},
      {"sub/file.txt", false, true, "/nowhere/m/sub/file.txt", "d/ sub/ old.txt"},
      {"sub/file.txt", true, true, "", "d/ old.txt"},
      {"d//x.txt", false, true, "/nowhere/m/d/x.txt", "d/ old.txt"},
      {"pack.zip::docs/a.txt", false, true, "/nowhere/m/pack.zip::docs/a.txt", "d/ pack.zip:: old.txt"},
      {"pack.zip::docs/a.txt", true, true, "", "d/ old.txt"},
      {"data.bin::a.txt", false, true, "/nowhere/m/data.bin::a.txt", "d/ data.bin:: old.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    TScandroftFileSelection owner;
    // This folder is not set to exist, and the nodes below it exist only because the test says so.
    TFSFolder* nowhere = owner.Root()->AddFolder(std::make_unique<TFSFolder>(owner.Root(), "nowhere"));
    TFSFolder* m = AddFolder(*nowhere, "m");
    AddFolder(*m, "d");
    AddFile(*m, "old.txt");
    TFSItem* found = m->FindOrCreateChild(c.Path, c.OnlyExisting, c.Create, false);
    EXPECT_EQ(found ? found->GetPath(false) : "", c.Result);
    EXPECT_EQ(Children(*m), c.Children);
    // Left out are the two nodes that were set to exist above; what the lookup creates has to
    // start as missing.
    if (found && found != m && std::string(c.Path) != "old.txt") {
      EXPECT_FALSE(found->Exists());
    }
  }
}

// Scans real folders below a temporary one, with preferences that a test can change without
// touching another test's.
class FSScanTest : public test::TArchiveTest {
 protected:
  void SetUp() override {
    TArchiveTest::SetUp();
    // Only the address is handed over, so a change to FPrefs in a test reaches the next scan
    // without installing it again.
    SetBasePrefs(&FPrefs);
  }
  void TearDown() override {
    // The pointer is taken back before FPrefs is destroyed, or later code would read a dead
    // object.
    SetBasePrefs(nullptr);
    TArchiveTest::TearDown();
  }
  std::string Make(const std::string& relative, const std::string& bytes = "x") {
    const std::string path = FTemp / relative;
    // The folders above the file are created first, so tests can name deep paths in one call.
    fs::create_directories(fs::path(path).parent_path());
    return FTemp.Write(relative, bytes);
  }
  // The node of the test's folder in owner's tree.
  TFSFolder* Folder(TScandroftFileSelection& owner, const std::string& relative = "") {
    // The folder must be on disk already for its kind to be seen. A missing name would become a
    // file node and fail the cast, unless it ends in a slash like "gone/" below.
    auto* folder = dynamic_cast<TFSFolder*>(owner.Root()->FindOrCreateChild(
        (FTemp.Path() + "/" + relative).substr(1), false, true, false));
    EXPECT_NE(folder, nullptr);
    return folder;
  }
  std::vector<std::string> FErrors;
  TScanEvents Events() {
    TScanEvents events;
    events.Error = [this](const std::string& path, const std::string& message) {
      FErrors.push_back(path + ": " + message);
    };
    return events;
  }
  TScandroftBasePrefs FPrefs;
};

TEST_F(FSScanTest, DisplayScanListsKindsHidesDotFilesAndSkipsFifosAndDevices) {
  Make("d/a.txt");
  Make("d/A.txt");
  Make("d/data.jar");
  Make("d/report.docx");
  Make("d/data.jar.txt");
  Make("d/.hidden");
  Make("d/sub/inner.txt");
  // A pipe with no writer would block whoever opens it for reading, so the scan must leave it out
  // by its type.
  ASSERT_EQ(mkfifo((FTemp / "d/pipe").c_str(), 0600), 0);
  TScandroftFileSelection owner;
  TFSFolder* d = Folder(owner, "d");
  d->Scan(smDisplay, Events());
  // Only the last extension counts: data.jar is an archive, data.jar.txt a plain file.
  EXPECT_EQ(Children(*d), "sub/ data.jar:: report.docx:: A.txt a.txt data.jar.txt");
  EXPECT_EQ(d->Archives(0)->Kind(), akZip);
  EXPECT_EQ(d->Archives(1)->Kind(), akDocument);
  EXPECT_EQ(d->Folders(0)->FileCount(), 0) << "display lists one folder";
  EXPECT_EQ(d->Files(0)->FileSize(), 1);

  FPrefs.HiddenFiles = true;
  FPrefs.PermanentExclusion = u"*.jar";
  // The masks are prepared from the text here; setting the text alone is not enough.
  FPrefs.UpdateExclusionMasks();
  d->Scan(smDisplay, Events());
  // The exclusion must match the whole name, so "*.jar" drops data.jar and leaves data.jar.txt.
  // The archive node listed before goes as well.
  EXPECT_EQ(Children(*d), "sub/ report.docx:: .hidden A.txt a.txt data.jar.txt");
  EXPECT_TRUE(FErrors.empty());
}

TEST_F(FSScanTest, RunScanWalksMarkedFoldersAndIncludesByMasks) {
  Make("r/a.txt");
  Make("r/b.doc");
  Make("r/s/c.txt");
  Make("r/s/t/d.txt");
  Make("r/x/e.txt");
  TScandroftFileSelection owner;
  TFSFolder* r = Folder(owner, "r");
  r->SetMarks(true, false);
  r->SetMasks(u"*.txt", u"", false);
  r->SetRecurseMasks(true);
  // The node is made ahead of the scan so that it can carry its unmark into the run.
  TFSFolder* x = dynamic_cast<TFSFolder*>(r->FindOrCreateChild("x", false, true, false));
  x->SetMarks(false, true);
  owner.Root()->UpdateIncluded(false, true);
  std::vector<std::string> visited;
  TScanEvents events = Events();
  events.Progress = [&](const std::string& path, bool&) { visited.push_back(path.substr(FTemp.Path().size())); };
  r->Scan(smRun, events);
  owner.Root()->UpdateIncluded(false, true);
  // These are a.txt, s/c.txt and s/t/d.txt; b.doc fails the mask and x is not entered.
  EXPECT_EQ(r->IncludedFiles(), 3);
  EXPECT_EQ(Children(*r->Folders(0)), "t/ c.txt");
  EXPECT_EQ(x->FileCount(), 0) << "an unmarked folder is not walked";
  // A folder is reported before its subfolders.
  EXPECT_EQ(visited, (std::vector<std::string>{"/r", "/r/s", "/r/s/t"}));
  EXPECT_TRUE(FErrors.empty());
}

TEST_F(FSScanTest, AnUnreadableFolderIsReportedAndABadExclusionStopsARun) {
  Make("r/a.txt");
  TScandroftFileSelection owner;
  TFSFolder* r = Folder(owner, "r");
  r->SetMarks(true, false);
  // Listed once, removed before the walk reached it.
  TFSFolder* gone = dynamic_cast<TFSFolder*>(r->FindOrCreateChild("gone/", false, true, false));
  ASSERT_NE(gone, nullptr);
  // Makes the tree believe in a folder that the disk does not have, so the scan tries to open it
  // and fails with ENOENT.
  gone->SetExists(true);
  r->SetRecurseMasks(true);
  owner.Root()->UpdateIncluded(false, true);
  gone->Scan(smRun, Events());
  ASSERT_EQ(FErrors.size(), 1u);
  EXPECT_EQ(FErrors[0], FTemp / "r/gone" + ": " + SysErrorMessage(ENOENT));

  FPrefs.PermanentExclusion = u"(unclosed";
  FPrefs.PermanentExclusionRegex = true;
  FPrefs.UpdateExclusionMasks();
  // Any listing kept from before is given up, so the run has to list the folder again and meets
  // the broken expression.
  r->InvalidateScan();
  // The same broken expression stops a run but not a display scan.
  EXPECT_THROW(r->Scan(smRun, Events()), EScanError);
  EXPECT_NO_THROW(r->Scan(smDisplay, Events()));
}

TEST_F(FSScanTest, ALinkLoopEndsAndIsEnteredOnlyWhenMarkedBelow) {
  Make("r/a.txt");
  // The link leads to the parent of r, so r/loop/r is r again and following it blindly would not
  // end.
  ASSERT_EQ(symlink("..", (FTemp / "r/loop").c_str()), 0);
  ASSERT_EQ(symlink("/nonexistent/x", (FTemp / "r/broken").c_str()), 0);
  TScandroftFileSelection owner;
  // Without kept listings the second run reads the folder again instead of relying on the first.
  owner.SetKeepScans(false);
  TFSFolder* r = Folder(owner, "r");
  r->SetMarks(true, false);
  r->SetRecurseMasks(true);
  owner.Root()->UpdateIncluded(false, true);
  r->Scan(smRun, Events());
  owner.Root()->UpdateIncluded(false, true);
  // The link to a missing target gets no node.
  ASSERT_EQ(Children(*r), "loop/ a.txt");
  EXPECT_TRUE(r->Folders(0)->IsLink());
  EXPECT_EQ(r->Folders(0)->FolderCount(), 0);
  EXPECT_EQ(r->IncludedFiles(), 1);
  // Marked below the link: entered, as far as the marks lead.
  TFSItem* inside = r->FindOrCreateChild("loop/r/a.txt", false, true, false);
  ASSERT_NE(inside, nullptr);
  inside->SetMarks(true, false);
  owner.Root()->UpdateIncluded(false, true);
  r->Scan(smRun, Events());
  owner.Root()->UpdateIncluded(false, true);
  // r/a.txt and r/loop/r/a.txt are one file on disk but two nodes, and inclusion counts nodes.
  EXPECT_EQ(r->IncludedFiles(), 2);
}

TEST_F(FSScanTest, ADriveRootSkipsSystemFoldersOnlyAtItsRoot) {
  // The same kinds of names are placed at the root and inside "keep", where they must be ordinary
  // folders.
  for (const char* name : {"$Recycle.Bin", "RECYCLED", "System Volume Information", "lost+found",
                           "keep", "keep/Recycler", "keep/lost+found"})
    fs::create_directories(FTemp / name);
  fs::create_directories(FTemp / (".Trash-" + std::to_string(getuid())));
  // Hidden files are shown, so the trash folder can be absent only because it is a system folder,
  // not because of its dot.
  FPrefs.HiddenFiles = true;
  TScandroftFileSelection owner;
  TFSDrive* drive = owner.AddDrive(FTemp.Path());
  drive->Scan(smDisplay);
  // "tmp/" is not created by this test; it is already in the fixture's folder.
  EXPECT_EQ(Children(*drive), "keep/ tmp/");
  drive->Folders(0)->Scan(smDisplay);
  // The order ignores case, so "lost+found" comes before "Recycler"; in byte order the capital
  // would be first.
  EXPECT_EQ(Children(*drive->Folders(0)), "lost+found/ Recycler/");
}

TEST_F(FSScanTest, ARescanDropsVanishedChildrenButKeepsMarkedOnes) {
  Make("d/a.txt");
  Make("d/b.txt");
  Make("d/c.txt");
  TScandroftFileSelection owner;
  TFSFolder* d = Folder(owner, "d");
  d->Scan(smDisplay);
  // Number 1 is b.txt. It and a.txt are both deleted below, and only the mark makes the
  // difference.
  d->Files(1)->SetMarks(true, false);
  fs::remove(FTemp / "d/a.txt");
  fs::remove(FTemp / "d/b.txt");
  Make("d/new.txt");
  d->Scan(smDisplay);
  EXPECT_EQ(Children(*d), "b.txt c.txt new.txt");
  EXPECT_FALSE(d->Files(0)->Exists());
  // The marked file still counts although it is missing; the other two are neither marked nor in a
  // marked folder.
  EXPECT_EQ(d->IncludedFiles(), 1);
}

TEST(FSTreeCopies, CopyFilteredKeepsWhatEachLevelAsks) {
  TScandroftFileSelection owner;
  TFSFolder* m = AddFolder(*owner.Root(), "m");
  TFSFolder* empty = AddFolder(*m, "empty");
  (void)empty;
  m->SetMarks(true, false);
  m->SetMasks(u"*.txt", u"", false);
  AddFile(*m, "a.txt");
  AddFile(*m, "b.doc");
  AddFile(*m, "c.doc")->SetMarks(false, true);
  owner.Root()->UpdateIncluded(false, true);
  // Level 0 keeps nodes with a mark or an unmark, level 1 adds the included files, and level 3
  // keeps all, even the empty folder and b.doc, which is not included.
  const std::pair<int, const char*> cases[] = {
      {0, "c.doc"}, {1, "a.txt c.doc"}, {3, "empty/ a.txt b.doc c.doc"}};
  for (const auto& [level, children] : cases) {
    TScandroftFileSelection target;
    // The copy names the target's root as its parent but is not added to it. Being declared after
    // the target, it is destroyed first, while that parent still exists.
    auto copy = m->CopyFiltered(target.Root(), level, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Children(*copy), children) << "level " << level;
    EXPECT_EQ(copy->IncludeMasks(), u"*.txt");
    EXPECT_TRUE(copy->Marked());
  }
  TScandroftFileSelection target;
  // With nothing marked at or below the folder there is nothing to keep, and the result is null
  // instead of an empty folder.
  EXPECT_EQ(AddFolder(*owner.Root(), "unmarked")->CopyFiltered(target.Root(), 0, false), nullptr);
}

TEST(FSTreeCopies, MergingAScannedSourceDropsWhatItLacks) {
  for (bool scanned : {true, false}) {
    SCOPED_TRACE(scanned ? "scanned" : "not scanned");
    // A watching selection keeps a listing only where it can watch the
    // folder: "m" is real.
    test::TTempDir dir;
    ASSERT_TRUE(ForceDirectories(dir / "m"));
    TScandroftFileSelection live, run;
    live.SetWatching(true);
    TFSDrive* drive = live.AddDrive(dir.Path());
    TFSFolder* l = AddFolder(*drive, "m");
    AddFile(*l, "gone.txt")->SetMarks(true, false);
    AddFile(*l, "both.txt");
    // The two "m" folders have different full paths, so the merge has to pair the children by
    // name.
    TFSFolder* s = AddFolder(*run.Root(), "m");
    s->SetScanned(scanned);
    s->SetMarks(true, false);
    TFSFile* both = AddFile(*s, "both.txt");
    both->SetMarks(true, false);
    AddFile(*s, "new.txt");
    run.Root()->UpdateIncluded(false, true);
    // Only a scanned source is a complete listing, where a missing name means that the file is
    // gone. From an unscanned one nothing can be concluded, so gone.txt stays and just loses its
    // mark.
    l->MergeFrom(*s);
    // The kernel may have no watch to give (its limits are per user), and
    // then the listing is not kept.
    const bool watched = scanned && drive->ChangeThread() && drive->ChangeThread()->Watcher().Count() == 1;
    EXPECT_TRUE(l->Marked());
    EXPECT_EQ(l->Scanned(), watched);
    EXPECT_EQ(Children(*l), watched ? "both.txt new.txt" : "both.txt gone.txt new.txt");
    // Number 0 is both.txt in either outcome, which had no mark before and takes the source's.
    // Number 1 is gone.txt only if it was kept.
    EXPECT_TRUE(l->Files(0)->Marked());
    if (!watched) {
      EXPECT_FALSE(l->Files(1)->Marked()) << "kept, marks cleared";
    }
  }
}

TEST(FSTreeResults, CountsClearsAndMarksFromResults) {
  TScandroftFileSelection owner;
  TFSFolder* m = AddFolder(*owner.Root(), "m");
  TFSFile* a = AddFile(*m, "a.txt");
  TFSFile* b = AddFile(*m, "b.txt");
  TFSArchive* pack = m->AddArchive(std::make_unique<TFSArchive>(m, "pack.zip", akZip));
  b->SetMarks(false, true);
  auto record = std::make_unique<TResultsFile>();
  record->AddMatchCount(7);
  // The link goes both ways: the node refers to the record, and the record can name its node for
  // frSource. The record stays owned by the test.
  a->SetResultsFile(record.get(), frSource);
  a->SetHasResults(true);
  pack->SetArchiveHasResults(true);
  owner.Root()->CountResults(true);
  // The two are a.txt and the archive itself, which was flagged as having results. The 7 matches
  // come from the record alone.
  EXPECT_EQ(m->ResultFiles(), 2);
  EXPECT_EQ(m->ResultMatches(), 7);
  EXPECT_EQ(owner.Root()->ResultMatches(), 7);
  // Marks are replaced by the results, not added to: b.txt has none and loses even its unmark.
  owner.Root()->ApplyResultMarks();
  EXPECT_TRUE(a->Marked());
  EXPECT_FALSE(b->Marked() || b->Unmarked());
  EXPECT_TRUE(pack->Marked());
  // The file is found before the marked archive beside it, although Children lists archives first.
  EXPECT_EQ(owner.Root()->FindFirstMarked(), a);
  // A node that goes clears the record's reference to it.
  EXPECT_EQ(record->FileNode(frSource), a);
  owner.Root()->ClearResults();
  EXPECT_EQ(m->ResultFiles(), 0);
  EXPECT_EQ(record->FileNode(frSource), nullptr);
  EXPECT_FALSE(pack->ArchiveHasResults());
  a->SetResultsFile(record.get(), frSource);
  // The first pruning must leave an existing file and its link alone.
  m->PruneMissing();
  EXPECT_EQ(record->FileNode(frSource), a);
  a->SetExists(false);
  // A marked node would survive the pruning even when missing, so the marks have to go as well.
  a->SetMarks(false, false);
  // This deletes the node, so a dangles from here on and only the record may be asked.
  m->PruneMissing();
  EXPECT_EQ(record->FileNode(frSource), nullptr);
}

}  // namespace
}  // namespace scandroft
