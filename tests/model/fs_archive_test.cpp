// Archives in the selection tree: member lists become nodes, nested
// archives, inclusion of archives and documents, lookups inside archives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/archive/archive_list.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_drive.h"
#include "tests/model/archive_fixture.h"

namespace scandroft {
namespace {

// Every node below folder, one per line: "path size" for files, "path::"
// for archives, "path/" for folders; missing nodes end with " (missing)".
void Dump(const TFSFolder& folder, const TFSFolder& top, std::string& out) {
  // A node that the tree keeps without a folder, file or member behind it still prints, with the
  // marker at the end, so the tests can tell kept nodes from dropped ones.
  auto line = [&](const TFSItem& item, const std::string& text) {
    out += text + (item.Exists() ? "" : " (missing)") + "\n";
  };
  // Folders come first, then archives, then files, and a node's subtree follows its own line
  // directly. The expected strings in the tests depend on this order as well as on the sort order
  // within each list.
  for (int i = 0; i < folder.FolderCount(); ++i) {
    line(*folder.Folders(i), folder.Folders(i)->GetRelativePath(&top, false) + "/");
    Dump(*folder.Folders(i), top, out);
  }
  for (int i = 0; i < folder.ArchiveCount(); ++i) {
    // Passing true adds the trailing separator, which is "::" for an archive. Folders pass false
    // and get their slash by hand.
    line(*folder.Archives(i), folder.Archives(i)->GetRelativePath(&top, true));
    Dump(*folder.Archives(i), top, out);
  }
  for (int i = 0; i < folder.FileCount(); ++i) {
    const TFSFile& file = *folder.Files(i);
    line(file, file.GetRelativePath(&top, false) + " " + std::to_string(file.FileSize()));
  }
}

// Holds the tree under test and collects what scans report. Nodes belong to FOwner, so the raw
// pointers taken by the tests are borrowed and last only as long as their nodes.
class FSArchiveTest : public test::TArchiveTest {
 protected:
  // The archive node of a fixture copied into the test's folder.
  TFSArchive* Archive(const std::string& fixture) {
    const std::string path = Fixture(fixture);
    // The fixture's path is absolute while the lookup is relative to the root, whose own path is
    // "/", so the leading slash is dropped.
    TFSItem* item = FOwner.Root()->FindOrCreateChild(path.substr(1), false, true, false);
    auto* archive = dynamic_cast<TFSArchive*>(item);
    EXPECT_NE(archive, nullptr) << path;
    // Tree starts from this folder and dereferences the pointer, so a test has to call Archive
    // before Tree.
    FTop = dynamic_cast<TFSFolder*>(item->Parent());
    return archive;
  }
  std::string Tree() {
    std::string out;
    Dump(*FTop, *FTop, out);
    return out;
  }
  // Errors keep the slash after the temporary folder ("/bad.zip: ...") and refusals drop it
  // ("unsafe.zip::..."), hence the extra 1 below. The callbacks capture this fixture and must not
  // be called after it is gone.
  TScanEvents Events() {
    TScanEvents events;
    events.Error = [this](const std::string& path, const std::string& message) {
      FErrors.push_back(path.substr(FTemp.Path().size()) + ": " + message);
    };
    events.Refused = [this](const std::string& path, const std::string& message) {
      FRefused.push_back(path.substr(FTemp.Path().size() + 1) + ": " + message);
    };
    return events;
  }

  TScandroftFileSelection FOwner;
  std::vector<std::string> FRefused;
  TFSFolder* FTop = nullptr;
  std::vector<std::string> FErrors;
};

TEST_F(FSArchiveTest, MembersBecomeFoldersFilesAndNestedArchives) {
  TFSArchive* pack = Archive("python.zip");
  pack->Scan(smDisplay, Events());
  // The display scan reads one archive only: inner.zip and report.docx appear as nodes with
  // nothing below them.
  EXPECT_EQ(Tree(),
            "python.zip::\n"
            "python.zip::docs/\n"
            "python.zip::docs/sub/\n"
            "python.zip::docs/sub/b.txt 600\n"
            "python.zip::docs/a.txt 6\n"
            "python.zip::inner.zip::\n"
            "python.zip::report.docx::\n"
            "python.zip::A.txt 6\n"
            "python.zip::a.txt 6\n"
            "python.zip::na\xC3\xAFve caf\xC3\xA9.txt 6\n");
  TFSFolder* sub = pack->Folders(0)->Folders(0);
  // Dates count in days, so 0.5 / SecsPerDay allows half a second of floating point rounding.
  EXPECT_NEAR(sub->Files(0)->FileDate(), EncodeDateTime(2022, 12, 31, 23, 59, 58, 0), 0.5 / SecsPerDay);
  EXPECT_EQ(pack->Archives(0)->Kind(), akZip);
  EXPECT_EQ(pack->Archives(1)->Kind(), akDocument);
  EXPECT_NEAR(pack->Archives(0)->ArchiveDate(), EncodeDateTime(2020, 1, 2, 3, 4, 10, 0), 0.5 / SecsPerDay);
  EXPECT_EQ(pack->Archives(0)->GetPath(false), FTemp / "python.zip::inner.zip");

  // The nested archive opens through the list, inside its parent.
  pack->Archives(0)->Scan(smDisplay, Events());
  EXPECT_NE(Tree().find("python.zip::inner.zip::deep.zip::\n"), std::string::npos) << Tree();
  EXPECT_NE(Tree().find("python.zip::inner.zip::c.txt 8\n"), std::string::npos);
  EXPECT_TRUE(FErrors.empty());
}

TEST_F(FSArchiveTest, MembersThatCouldLeaveTheirFolderGetNoNode) {
  TFSArchive* unsafe = Archive("unsafe.zip");
  unsafe->Scan(smDisplay, Events());
  EXPECT_EQ(Tree(), "unsafe.zip::\nunsafe.zip::ok/\nunsafe.zip::ok/fine.txt 4\n");
  // Each one left out is told, with its name, every time the members are
  // listed: a kept listing and a copy of the node tell it again.
  const std::vector<std::string> names = {"../evil.txt", "/abs.txt", "a//b.txt", "./dot.txt", "x/../../up.txt"};
  // The refused names keep the spelling and order of the list above, unnormalized.
  EXPECT_EQ(unsafe->RefusedMembers(), names);
  ASSERT_EQ(FRefused.size(), names.size());
  EXPECT_EQ(FRefused[0], "unsafe.zip::../evil.txt: The member's name could lead outside its folder; the member is left out.");
  // Scans append to FRefused, so without clearing it the count below would also hold the first
  // scan's five names.
  FRefused.clear();
  unsafe->Scan(smDisplay, Events());
  EXPECT_EQ(FRefused.size(), names.size());
  // The copy has no parent and is not scanned here, so the names must have been copied along with
  // the node.
  auto copy = unsafe->Clone(nullptr, false);
  EXPECT_EQ(dynamic_cast<TFSArchive&>(*copy).RefusedMembers(), names);
}

TEST_F(FSArchiveTest, ADamagedArchiveListsNothingAndReportsWhy) {
  FTemp.Write("bad.zip", "no archive here");
  // The node is made from the name, before the bytes are read. That is why it exists as an archive
  // until the scan fails to open it.
  TFSItem* item = FOwner.Root()->FindOrCreateChild((FTemp / "bad.zip").substr(1), false, true, false);
  auto* bad = dynamic_cast<TFSArchive*>(item);
  ASSERT_NE(bad, nullptr);
  ASSERT_TRUE(bad->Exists());
  bad->Scan(smDisplay, Events());
  EXPECT_FALSE(bad->Exists());
  EXPECT_EQ(bad->FolderCount() + bad->FileCount(), 0);
  ASSERT_EQ(FErrors.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(FErrors[0].rfind("/bad.zip: The archive", 0), 0u) << FErrors[0];
}

TEST_F(FSArchiveTest, AnAbortLeavesTheMembersUntouched) {
  TFSArchive* pack = Archive("python.zip");
  // This scan has no callbacks and fills in the members that the aborted scan must not disturb.
  pack->Scan(smDisplay);
  const std::string before = Tree();
  TScanEvents events;
  // The flag is set through the reference on the first call, so the second scan is told to stop as
  // early as it can be.
  events.Progress = [](const std::string&, bool& abort) { abort = true; };
  pack->Scan(smDisplay, events);
  EXPECT_EQ(Tree(), before);
}

// A marked folder (masks recursing) holds pack.zip and report.docx, both
// with the members of python.zip (five files at their first levels).
TEST_F(FSArchiveTest, ZipMembersCountOnlyWhenArchivesAreSearchedDocumentsAlways) {
  struct Case {
    bool SearchArchives;
    const char* Masks;
    bool ZipIncluded;       // the zip archive's HasIncluded
    std::int64_t ZipFiles;  // included files below it
    bool DocIncluded;       // IncludedDocument of the document
    std::int64_t DocFiles;
  };
  // With archive search off, "*.*" still includes pack.zip as a file but none of its members.
  // "*.txt" does not name report.docx, yet its five text members count one by one, and "*.docx"
  // names the document and so brings in all five although none of them ends in .docx.
  const Case cases[] = {
      {true, "*.*", true, 5, true, 5},
      {true, "*.txt", true, 5, false, 5},
      {false, "*.*", true, 0, true, 5},
      {false, "*.txt", false, 0, false, 5},
      // Members that no mask names are searched because the document is.
      {false, "*.docx", false, 0, true, 5},
      {false, "*.xml", false, 0, false, 0},
  };
  // Both files have the same bytes, so differing results can come only from the kind that the
  // extension gives the node.
  Fixture("python.zip", "d/pack.zip");
  Fixture("python.zip", "d/report.docx");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Masks) + (c.SearchArchives ? " searching archives" : ""));
    // A new selection for every case keeps marks, masks and counts from carrying over.
    TScandroftFileSelection owner;
    owner.SetSearchArchives(c.SearchArchives);
    auto* d = dynamic_cast<TFSFolder*>(
        owner.Root()->FindOrCreateChild((FTemp / "d").substr(1), false, true, false));
    ASSERT_NE(d, nullptr);
    d->Scan(smDisplay);
    ASSERT_EQ(d->ArchiveCount(), 2);
    TFSArchive* pack = d->Archives(0);
    TFSArchive* docx = d->Archives(1);
    pack->Scan(smDisplay);
    docx->Scan(smDisplay);
    d->SetMarks(true, false);
    d->SetMasks(Utf8ToWide(c.Masks), u"", false);
    d->SetRecurseMasks(true);
    // Marks and masks were set after the members were listed, so inclusion is worked out again
    // from the root before the counts are read.
    owner.Root()->UpdateIncluded(false, true);
    EXPECT_EQ(pack->HasIncluded(), c.ZipIncluded);
    EXPECT_EQ(pack->IncludedFiles(), c.ZipFiles);
    EXPECT_EQ(docx->IncludedDocument(), c.DocIncluded);
    EXPECT_EQ(docx->IncludedFiles(), c.DocFiles);
  }
}

TEST_F(FSArchiveTest, LookupsInsideArchivesFollowTheFlags) {
  TFSArchive* pack = Archive("python.zip");
  const std::string base = "python.zip::";
  // The flags are "only existing" and "create". With both set the first one wins: docs/new.txt is
  // not a member, so no node is made.
  EXPECT_EQ(FTop->FindOrCreateChild(base + "docs/new.txt", true, true, false), nullptr);
  // The test has not scanned the archive, so the lookup itself has to read the member list to find
  // b.txt.
  EXPECT_EQ(FTop->FindOrCreateChild(base + "docs/sub/b.txt", true, false, false)->GetPath(false),
            pack->GetPath(true) + "docs/sub/b.txt");
  TFSItem* made = FTop->FindOrCreateChild(base + "new/dir/x.txt", false, true, false);
  ASSERT_NE(made, nullptr);
  // The folders created on the way to a missing member are missing too, not only the last node.
  EXPECT_FALSE(made->Exists());
  EXPECT_FALSE(made->Parent()->Exists());
  EXPECT_EQ(made->GetPath(false), pack->GetPath(true) + "new/dir/x.txt");
  TFSItem* nested = FTop->FindOrCreateChild(base + "inner.zip::deep.zip::d.txt", true, true, false);
  ASSERT_NE(nested, nullptr);
  EXPECT_TRUE(nested->Exists());
  // The size comes from the listing of deep.zip, which shows that the lookup opened both nested
  // archives on its way down.
  EXPECT_EQ(dynamic_cast<TFSFile*>(nested)->FileSize(), 5);
  EXPECT_EQ(FTop->FindOrCreateChild(base + "inner.zip::nothing.zip::x", false, false, false), nullptr);
}

TEST_F(FSArchiveTest, ARunEntersMarkedArchivesAndPrunesVanishedMembers) {
  TFSArchive* pack = Archive("python.zip");
  pack->SetMarks(true, false);
  pack->SetRecurseMasks(true);
  // Inclusion is updated before the run and again after it, because the run adds the members whose
  // count is checked below.
  FOwner.Root()->UpdateIncluded(false, true);
  std::vector<std::string> visited;
  TScanEvents events = Events();
  events.Progress = [&](const std::string& path, bool&) { visited.push_back(path.substr(FTemp.Path().size())); };
  FTop->Scan(smRun, events);
  FOwner.Root()->UpdateIncluded(false, true);
  // The document is entered before inner.zip although inner.zip sorts first, and deep.zip follows
  // its parent. The folder around the archive is not marked and gets no call, nor do the folders
  // inside.
  EXPECT_EQ(visited, (std::vector<std::string>{"/python.zip", "/python.zip::report.docx",
                                               "/python.zip::inner.zip",
                                               "/python.zip::inner.zip::deep.zip"}));
  // a.txt A.txt naïve docs/a.txt docs/sub/b.txt c.txt d.txt word/document.xml
  EXPECT_EQ(pack->IncludedFiles(), 8);
  // The run must not leave listings behind in the shared archive list.
  EXPECT_EQ(ArchiveList().Count(), 0);

  // A marked member that vanished stays, missing; unmarked ones go.
  TFSItem* ghost = FTop->FindOrCreateChild("python.zip::docs/ghost.txt", false, true, false);
  // An explicit unmark is enough to keep a missing node; gone.txt carries neither mark and is
  // dropped by the rescan.
  ghost->SetMarks(false, true);
  FTop->FindOrCreateChild("python.zip::docs/gone.txt", false, true, false);
  pack->Scan(smDisplay);
  EXPECT_NE(Tree().find("python.zip::docs/ghost.txt 0 (missing)\n"), std::string::npos) << Tree();
  EXPECT_EQ(Tree().find("gone.txt"), std::string::npos) << Tree();
}

}  // namespace
}  // namespace scandroft
