// The current path of a target or backup control: a file on disk
// ("/d/a.txt", split into folder and name) or a member of an archive
// ("/d/a.zip::docs/a.txt", split into archive and member path).
//
// A control holds one reference on the archive of its current path and
// keeps it while consecutive paths stay in that archive. Failures are
// reported by a false result and ErrorMessage().
//
// "%N%" in a folder, archive or member name is numbered: the first free
// number wins, and a folder or archive chosen once stays chosen for the
// control's life (one run), so the files of a run go together and the next
// run takes the next number.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/nofollow_folders.h"

namespace scandroft {

struct TFileTime;

class TListedVCLZip;
class TPathExtracter;

// Where a target or backup location puts its files, whatever its own
// enumeration calls it.
enum TLocationKind : std::uint8_t { lkOther, lkFolder, lkArchive, lkNumberedArchive };

class TFileControl {
 public:
  TFileControl();
  // Releases the archive held; a failed write stays with the archive list
  // (call ReleaseCurrentArchive first to see it).
  virtual ~TFileControl();
  TFileControl(const TFileControl&) = delete;
  TFileControl& operator=(const TFileControl&) = delete;

  // Splits path at its last "::" into archive and member, else into folder
  // (with its trailing "/") and file name.
  void SetPath(const std::string& path);
  // The file-name part of the current file (the member's last segment).
  std::string GetFileName() const;
  void GetFileName(std::string& name) const { name = GetFileName(); }
  // Makes sure the current folder exists (created once per folder). Below
  // a write root (SetWriteRoot) every folder under the root and the file's
  // own name are taken without following symbolic links: a link there
  // fails, LinkInTheWay() then true. False with FolderError().
  bool ForceFolder();
  // Where writes to the current file go once ForceFolder succeeded: below
  // a write root, the name in the folder reached without links.
  std::string DiskPath() const { return FDiskFolder.empty() ? FFullPath : FDiskFolder + FItemName; }
  std::string DiskFolder() const { return FDiskFolder.empty() ? FFolder : FDiskFolder; }
  // Writes to the current folder, and looks at its files, through heldFolder
  // (a folder the walk holds open, "/proc/self/fd/N/"), so that its path is
  // not looked up again; for the current path only (the next SetWriteRoot
  // drops it).
  void UseHeldFolder(const std::string& heldFolder);
  // The held folder UseHeldFolder gave, else empty.
  const std::string& HeldFolder() const { return FHeldFolder; }
  // Below a write root, the handle of the current file's folder once
  // ForceFolder reached it (names in it are taken relative to it); else -1.
  int FolderHandle() const { return FDiskFolder.empty() || !FHeldFolder.empty() ? -1 : FNoFollow.Handle(); }
  const std::string& WriteRoot() const { return FWriteRoot; }
  const std::string& FolderError() const { return FFolderError; }
  bool LinkInTheWay() const { return FLinkInTheWay; }
  // Date and size of the current file; 0 and 0 when it is missing.
  void GetSourceInfo(TDateTime& date, std::int64_t& size);
  // Takes a reference on the archive of the current path (started when
  // create allows) and then gives back the one held before. True when an
  // archive is held; otherwise ErrorMessage() says why.
  bool SwitchArchive(bool create);
  // Gives the archive back. Raises EZipError when its last reference goes
  // and its changes cannot be written (they stay with the archive list).
  void ReleaseCurrentArchive();
  // Placeholders expand against path, "::" taken as "/".
  void SetPlaceholderPath(const std::string& path);

  std::string UniqueArchiveName(const std::string& text);
  std::string UniqueFolderName(const std::string& text);
  std::string UniqueDiskName(const std::string& text);
  std::string UniqueEntryName(const std::string& text);

  // Whether name exists beside the current file: a member of the current
  // archive (the lookup that a store would replace: exact, then ignoring
  // case), or the file folder + name.
  bool EntryExists(const std::string& name);
  // Whether the current file exists.
  bool FileExists();

  const std::string& FullPath() const { return FFullPath; }
  const std::string& Folder() const { return FFolder; }
  const std::string& ArchivePath() const { return FArchivePath; }
  const std::string& ItemName() const { return FItemName; }
  TListedVCLZip* Archive() const { return FArchive; }
  bool InArchive() const { return !FArchivePath.empty(); }
  const std::string& ErrorMessage() const { return FErrorMessage; }
  // Archives that could not be written when this control let go of them.
  const std::vector<std::string>& ArchiveErrors() const { return FArchiveErrors; }
  // This control's own archives among them (a source archive a move took a
  // member from is not one): their changes wait, unwritten, in the archive
  // list.
  struct TFailedArchive {
    std::string Path, Message;
  };
  const std::vector<TFailedArchive>& FailedArchives() const { return FFailedArchives; }

 protected:
  // The archive path for a numbered archive location: "%N%" numbered on
  // disk, or else, when the file exists, a number put before the extension
  // (".zip" added to a name without one), 2 first. Stable for the control's
  // life.
  std::string NumberedArchivePath(const std::string& path);
  // Writes the held archive's pending changes now (nested ones up to the
  // disk). False with ErrorMessage() = prefix, CR LF, the error.
  bool CommitArchive(const std::string& prefix);
  // The folder the current folder lies in or is, which writes never leave
  // through a symbolic link; empty: links followed (files changed in place).
  void SetWriteRoot(const std::string& root);
  // Expands the path placeholders of text against the placeholder path.
  std::string Expand(const std::string& text);
  // Takes searchFolder as the placeholder path and expands location there:
  // a folder into folder (with its trailing "/"; empty stays empty), an
  // archive into archivePath (numbered as NumberedArchivePath says). The
  // output the kind does not name is left alone.
  void ExpandLocation(const std::string& searchFolder, TLocationKind kind,
                      const std::string& location, std::string& folder, std::string& archivePath);

  // What storing into the held archive came to.
  enum TStoreResult { srStored, srReadFailed, srStoreFailed };
  // Stores member index of from (or a file on disk) in the held archive as
  // the current member, dated date; reason tells why not. Large contents
  // go through a temporary file, never whole into memory.
  TStoreResult StoreFromArchive(TListedVCLZip& from, int index, TDateTime date, std::string& reason);
  TStoreResult StoreFromFile(const std::string& fileName, TDateTime date, std::string& reason);
  // The same, written only when the archive is next committed (the run's
  // end, for a run's archive): the content waits in staged, a link to the
  // file (a copy across file systems) beside the archive, which no later
  // rename of the file can touch. The archive never deletes it: it is the
  // caller's, to keep until the archive is written.
  // The file is fromName in the folder open as fromDir.
  TStoreResult StoreLaterFromFile(int fromDir, const std::string& fromName, TDateTime date, TFileAt& staged,
                                  std::string& reason);
  // Gives the current member of the held archive exact (when given) or
  // else date (when above 0), and the permission bits mode (when not -1).
  void Stamp(TDateTime date, int mode, const TFileTime* exact = nullptr);
  // The held archive's folder as it was opened, for files staged beside it.
  std::shared_ptr<const TFolderHandle> StagingFolder();

  std::set<std::string> FUsedArchiveNames;
  std::set<std::string> FUsedFolderNames;
  std::map<std::string, std::string> FNumberedArchives;
  std::string FSourcePath;
  std::string FFolder;
  std::string FArchivePath;
  std::string FItemName;
  std::string FFullPath;
  bool FFolderCreated = false;
  std::string FLastFolder;
  std::string FWriteRoot;
  TNoFollowFolders FNoFollow;
  std::string FDiskFolder;
  std::string FHeldFolder;
  std::string FFolderError;
  bool FLinkInTheWay = false;
  std::unique_ptr<TPathExtracter> FPathExtracter;
  TListedVCLZip* FArchive = nullptr;
  // Shared by the files staged in one folder: a handle each would run out
  // of descriptors in a large run.
  std::shared_ptr<const TFolderHandle> FStagingFolder;
  std::string FErrorMessage;
  std::vector<std::string> FArchiveErrors;
  std::vector<TFailedArchive> FFailedArchives;
};

// Messages put together as the controls report them: the text, CR LF, what
// the system said.
std::string JoinMessage(const std::string& text, const std::string& reason);

// A path below a folder built from outside names (members, source paths):
// true when it has no "..", "." or empty segment and is not absolute.
bool IsSafeRelativePath(const std::string& path);

// Replaces every "::" by "/" (archive members as folders).
std::string MembersAsFolders(const std::string& path);

// True when a and b are one place on disk: equal, or equal once symbolic
// links and "." / ".." are resolved.
bool SameDiskPath(const std::string& a, const std::string& b);

}  // namespace scandroft
