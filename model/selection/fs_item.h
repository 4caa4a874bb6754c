// The nodes of a file-selection tree: files and folders on disk, with what
// the user marked and what a search would include.
//
// A node's path is its parent's path, "/" (or "::" after an archive) and
// its name. Child lists are sorted in display order (ignoring case, then
// byte for byte), so "a.txt" and "A.txt" are two nodes and a lookup finds
// the exact name.
//
// A tree belongs to one thread at a time; nothing here is locked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/types/enums.h"
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/strings.h"

namespace scandroft {

class TFileMasks;
class TFSArchive;
class TFSFolder;
class TResultsFile;
struct TDirectoryListing;
class TScandroftFileSelection;
class TVXXMLReader;
class TVXXMLWriter;

// Mode 0 lists one folder for display; mode 1 is a run's walk, which
// creates nodes only where the masks govern and descends where marked.
// A run cannot walk the tree (the permanent exclusion masks do not compile).
class EScanError : public Exception {
 public:
  using Exception::Exception;
};

enum TScanMode : std::uint8_t { smDisplay = 0, smRun = 1 };

struct TScanEvents {
  // Called with a folder's or archive's path before it is listed; setting
  // abort ends that scan before it changes anything.
  std::function<void(const std::string& path, bool& abort)> Progress;
  // A folder or archive that could not be read, with the system's message.
  // Without it a run could look complete while folders were skipped.
  std::function<void(const std::string& path, const std::string& message)> Error;
  // An archive member left out of the tree because its name could lead
  // outside its folder ("../x", "/x"): its path after "::" and why.
  std::function<void(const std::string& path, const std::string& message)> Refused;
  // Called now and then while a big folder is read; false stops the scan
  // there, leaving that folder as it was (unlisted, if it was).
  std::function<bool()> Poll;
};

class TFSItem {
 public:
  TFSItem(TScandroftFileSelection* owner, TFSFolder* parent, std::string name);
  virtual ~TFSItem() = default;
  TFSItem(const TFSItem&) = delete;
  TFSItem& operator=(const TFSItem&) = delete;

  // The parent's path with its trailing separator, then the name, then the
  // trailing separator when asked.
  virtual std::string GetPath(bool trailing) const;
  // The path below ancestor; the full path when ancestor is not above.
  std::string GetRelativePath(const TFSFolder* ancestor, bool trailing) const;
  // What follows the node's name in the paths below it.
  virtual const char* TrailingSeparator() const { return "/"; }
  // Recomputes inclusion (files) or counts (folders).
  virtual void UpdateIncluded(bool propagateUp, bool recurse) = 0;

  // This node (unless excludeSelf) or an ancestor is an archive.
  bool IsInArchive(bool excludeSelf) const;

  TScandroftFileSelection* Owner() const { return FOwner; }
  TFSFolder* Parent() const { return FParent; }
  const std::string& Name() const { return FName; }
  bool Exists() const { return FExists; }
  void SetExists(bool value) { FExists = value; }
  bool Marked() const { return FMarked; }
  bool Unmarked() const { return FUnmarked; }
  // What the user chose: marked includes, unmarked excludes, neither
  // inherits. Counts are recomputed by UpdateIncluded.
  void SetMarks(bool marked, bool unmarked) {
    FMarked = marked;
    FUnmarked = unmarked;
  }
  int IconIndex() const { return FIconIndex; }
  int OpenIconIndex() const { return FOpenIconIndex; }
  void SetIconIndexes(int icon, int openIcon) {
    FIconIndex = icon;
    FOpenIconIndex = openIcon;
  }

 protected:
  // Whether date lies inside the owner's time span (always without one).
  bool InTimeSpan(TDateTime date) const;

  TScandroftFileSelection* FOwner;
  TFSFolder* FParent;
  std::string FName;
  bool FExists = false;
  bool FMarked = false;
  bool FUnmarked = false;
  int FIconIndex = -1;
  int FOpenIconIndex = -1;
};

class TFSFile : public TFSItem {
 public:
  TFSFile(TFSFolder* parent, std::string name);
  // Clears the results record's reference to this node.
  ~TFSFile() override;

  // Decides FIncluded; with propagateUp the parent recounts. recurse is
  // not used by files.
  void UpdateIncluded(bool propagateUp, bool recurse = false) override;

  std::unique_ptr<TFSFile> Clone(TFSFolder* newParent, bool withResults) const;
  // The attributes of a "file" element; details are everything beyond the
  // name and the marks.
  void SaveToXML(TVXXMLWriter& writer, bool details) const;
  // Reads a "file" element whose start tag was just read; the node exists.
  void ReadXML(TVXXMLReader& reader);
  // Whether a copy or element of that level keeps this file: 3 always, 0
  // marked or unmarked, 1 also included, 2 also with a results record.
  bool PassesLevel(int level) const;
  void ClearState();
  void CopyState(const TFSFile& source);

  TDateTime FileDate() const { return FFileDate; }
  void SetFileDate(TDateTime value) { FFileDate = value; }
  std::int64_t FileSize() const { return FFileSize; }
  void SetFileSize(std::int64_t value) { FFileSize = value; }
  bool Included() const { return FIncluded; }
  TResultsFile* ResultsFile() const { return FResultsFile; }
  TResultsFileRole ResultsRole() const { return FResultsRole; }
  // Links this node to a record in a role (the record is told too). A node
  // that leaves its record clears every role it had there.
  void SetResultsFile(TResultsFile* record, TResultsFileRole role);
  // The role alone (the run's own target or backup, which no record holds).
  void SetResultsRole(TResultsFileRole role) { FResultsRole = role; }
  TSyntaxMatchRole SyntaxRole() const { return FSyntaxRole; }
  void SetSyntaxRole(TSyntaxMatchRole value) { FSyntaxRole = value; }
  bool HasResults() const { return FHasResults; }
  void SetHasResults(bool value) { FHasResults = value; }

 private:
  friend class TFSFolder;
  void DetachResults();
  // What the files of one folder share when their inclusion is decided:
  // the folder whose masks govern them and their folder's path below it,
  // to which each file appends its name.
  struct TIncludeContext {
    TFSFolder* MaskFolder = nullptr;
    std::string Relative;
    std::size_t PrefixLength = 0;
  };
  static TIncludeContext IncludeContextOf(TFSFolder* parent);
  void DecideIncluded(TIncludeContext& context);

  // The small fields first, where they fill the base's tail: a run keeps
  // one node per file listed.
  bool FIncluded = false;
  TResultsFileRole FResultsRole = frSource;
  TSyntaxMatchRole FSyntaxRole{};
  bool FHasResults = false;
  TDateTime FFileDate = 0;
  std::int64_t FFileSize = 0;
  TResultsFile* FResultsFile = nullptr;
};

// The first segment of a relative path and the rest: the segment ends at
// the first "/" or at the first "::" when that comes first.
struct TChildPath {
  std::string Name;
  std::string_view Rest;
  bool ArchiveSeparator = false;  // "::" ended the segment
  bool MoreFollows = false;       // a separator ended it
};
TChildPath SplitChildPath(std::string_view path);

template <class T>
using TFSList = std::vector<std::unique_ptr<T>>;

// Binary search of name (exact bytes) in a sorted child list: the node, or
// nullptr with index where name belongs.
// A folder read as the tree's listings read one; keepGoing as ReadDirectory's.
// Touches no tree, so any thread may call it.
TDirectoryListing ReadDisplayListing(const std::string& osPath, const std::function<bool()>& keepGoing = {});
// A folder read for a run that needs no file's size or date before opening
// it: files are taken from the listing's types, their size and date left 0.
TDirectoryListing ReadRunListing(const std::string& osPath, const std::function<bool()>& keepGoing = {});

template <class T>
T* FindFSItem(std::string_view name, const TFSList<T>& list, int& index);

class TFSFolder : public TFSItem {
 public:
  TFSFolder(TFSFolder* parent, std::string name);
  // A root (drive) of owner's tree.
  TFSFolder(TScandroftFileSelection* owner, std::string name);
  ~TFSFolder() override;

  void UpdateIncluded(bool propagateUp, bool recurse) override;
  // Asks the parent; the drive starts the change watch.
  virtual void StartWatching();
  // Asks the parent to watch folder's listing; the drive does. False when
  // the listing cannot be watched and so must not be kept; true for a tree
  // without a drive.
  virtual bool WatchFolder(TFSFolder& folder);
  virtual void InvalidateScan();
  // This folder's own state without children (Scanned not copied).
  virtual std::unique_ptr<TFSFolder> Clone(TFSFolder* newParent, bool withResults) const;
  virtual void Reset();
  // Lists the folder (when not scanned yet and the mode asks for it),
  // removes what vanished without marks, and descends. Raises EScanError
  // in a run when the permanent exclusion masks are not valid.
  virtual void Scan(TScanMode mode, const TScanEvents& events = {});
  // Scan(smDisplay) of this folder in two halves, so that the folder can
  // be read on another thread while the tree stays with its own: the first
  // puts the watch on and gives the path to read (false: nothing to read,
  // the folder is already settled, its children missing); the second
  // merges what ReadDisplayListing read there.
  bool BeginDisplayListing(std::string& osPath, bool& keep, const TScanEvents& events = {});
  void ApplyDisplayListing(const std::string& osPath, bool keep, const TDirectoryListing& listing,
                           const TScanEvents& events = {});
  // The node for a relative path ("sub/pack.zip::inner/a.txt"), found or
  // created as the flags allow; nullptr when there is none. Segments are
  // taken as they stand: "report " and "report" are two names.
  virtual TFSItem* FindOrCreateChild(std::string_view path, bool onlyExisting, bool create,
                                     bool scanNew);
  // The folder whose masks govern this folder's files, or nullptr.
  virtual TFSFolder* GetMaskFolder(bool inherited);

  int FolderCount() const { return static_cast<int>(FFolders.size()); }
  TFSFolder* Folders(int index) const { return FFolders[index].get(); }
  int ArchiveCount() const { return static_cast<int>(FArchives.size()); }
  TFSArchive* Archives(int index) const { return FArchives[index].get(); }
  // The subfolder of that exact name, or nullptr.
  TFSFolder* FindFolder(std::string_view name) const;
  int FileCount() const { return static_cast<int>(FFiles.size()); }
  TFSFile* Files(int index) const { return FFiles[index].get(); }

  // Inserts a new child at its sorted place; raises EInvalidOperation when
  // a child of that name is there.
  TFSFolder* AddFolder(std::unique_ptr<TFSFolder> folder);
  TFSArchive* AddArchive(std::unique_ptr<TFSArchive> archive);
  TFSFile* AddFile(std::unique_ptr<TFSFile> file);

  void SetMasks(const WideString& include, const WideString& exclude, bool regex);
  // False with the first invalid list's details (include first).
  bool GetMaskError(bool& isInclude, std::string& message, int& position, int& length) const;
  const WideString& IncludeMasks() const { return FIncludeMasks; }
  const WideString& ExcludeMasks() const { return FExcludeMasks; }
  bool RegexMasks() const { return FRegexMasks; }
  bool RecurseMasks() const { return FRecurseMasks; }
  void SetRecurseMasks(bool value) { FRecurseMasks = value; }
  // The folder's exclude masks name the file at relativePath (below this
  // folder); its include masks take it (also when there are none).
  bool MaskExcludes(const std::string& relativePath, const std::string& fileName);
  bool MaskIncludes(const std::string& relativePath, const std::string& fileName);

  void ClearMarks();
  void ClearArchiveScans();
  void ClearResults();
  void CountResults(bool recursive);
  void ApplyResultMarks();
  void PruneUnmarked();
  void PruneMissing();
  TFSItem* FindFirstMarked();
  // Whether a copy or element of that level keeps this folder: 3
  // everything, 0 marks below, 1 also inclusion, 2 also results.
  bool PassesLevel(int level) const;
  std::unique_ptr<TFSFolder> CopyFiltered(TFSFolder* newParent, int level, bool withResults) const;
  // Copies this folder's state and the children that pass level onto copy
  // (a folder of the same name made by the caller, e.g. for another owner).
  void CopyFilteredInto(TFSFolder& copy, int level, bool withResults) const;
  virtual void MergeFrom(const TFSFolder& source);

  // The attributes and children of a "folder" (or "drive") element.
  virtual void SaveToXML(TVXXMLWriter& writer, int level) const;
  // Reads the element whose start tag was just read into this (empty)
  // folder: attributes, then children inserted at their sorted places.
  void ReadXML(TVXXMLReader& reader);
  // The network root's and a server's elements ("network", "server"):
  // servers are the root's subfolders, shares a server's. Readers make
  // them with NewXMLSubfolder.
  void SaveNetworkXML(TVXXMLWriter& writer, int level) const;
  void SaveServerXML(TVXXMLWriter& writer, int level) const;
  void ReadNetworkXML(TVXXMLReader& reader);
  void ReadServerXML(TVXXMLReader& reader);

  bool HasMarks() const { return FHasMarks; }
  bool HasIncluded() const { return FHasIncluded; }
  bool HasResults() const { return FHasResults; }
  std::int64_t IncludedFiles() const { return FIncludedFiles; }
  std::int64_t IncludedSize() const { return FIncludedSize; }
  std::int64_t ResultFiles() const { return FResultFiles; }
  std::int64_t ResultMatches() const { return FResultMatches; }
  // Adds to this folder's included size and its ancestors' (a file's size
  // learnt after the counts were made).
  void AddIncludedSize(std::int64_t delta);
  bool Scanned() const { return FScanned; }
  void SetScanned(bool value) { FScanned = value; }
  // The folder is reached through a symbolic link: a run enters it only
  // when it or something below is marked, so link loops end.
  bool IsLink() const { return FIsLink; }
  void SetIsLink(bool value) { FIsLink = value; }

 protected:
  // The folder is the root of a drive (its listing skips system folders).
  virtual bool IsDriveRoot() const { return false; }
  // Copies what Clone copies of a folder onto copy.
  void CopyFolderState(TFSFolder& copy) const;
  // False when events.Poll stopped it: nothing was changed.
  bool ListFolder(TScanMode mode, bool own, bool sub, const TScanEvents& events);
  // ListFolder's halves: the watch and the path (false: settled without a
  // read), then the merge of what was read.
  bool BeginListing(std::string& here, bool& keep, const TScanEvents& events);
  void MergeDirectoryListing(TScanMode mode, bool own, bool sub, const std::string& here, bool keep,
                             const TDirectoryListing& listing, const TScanEvents& events);
  // What Scan does once the folder is listed: the vanished go, and in a
  // run the marked or governed children are scanned.
  void SettleChildren(TScanMode mode, bool sub, const TScanEvents& events);
  void MarkChildrenMissing();
  // Removes children that vanished without marks (last to first).
  void RemoveMissing();
  // Scans a child folder or archive during a run when the rules say so.
  bool ShouldDescend(const TFSFolder& child, TScanMode mode, bool sub) const;
  void MergeLists(const TFSFolder& source);
  // The scan flag and the children that pass level, copied onto copy; where
  // the copy's selection watches, its listing is kept only when watched.
  void CopyFilteredChildren(TFSFolder& copy, int level, bool withResults) const;

  // Element reading: the type name in messages, a subfolder of the right
  // class, and the attributes a subclass adds (false: not one of them).
  virtual const char* XMLTypeName() const { return "FSFolder"; }
  virtual std::unique_ptr<TFSFolder> NewXMLSubfolder();
  virtual bool ReadXMLAttribute(TVXXMLReader& reader);

  bool FHasMarks = false;
  bool FHasIncluded = false;
  bool FHasResults = false;
  std::int64_t FIncludedFiles = 0;
  std::int64_t FResultFiles = 0;
  std::int64_t FResultMatches = 0;
  std::int64_t FIncludedSize = 0;
  WideString FIncludeMasks;
  WideString FExcludeMasks;
  bool FRegexMasks = false;
  std::unique_ptr<TFileMasks> FIncludeList;
  std::unique_ptr<TFileMasks> FExcludeList;
  TFSList<TFSFolder> FFolders;
  TFSList<TFSArchive> FArchives;
  TFSList<TFSFile> FFiles;
  bool FScanned = false;
  bool FRecurseMasks = false;
  bool FIsLink = false;

  friend class TFSArchive;
  friend class TFSArchiveFolder;
};

}  // namespace scandroft
