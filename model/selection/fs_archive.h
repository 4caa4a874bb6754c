// Zip archives and zip-based documents in the selection tree: the archive
// node is the root folder of its members; nested archives are archive
// nodes again. Paths continue after "::" ("/d/pack.zip::docs/a.txt").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/archive/archive_names.h"
#include "model/selection/fs_item.h"

namespace scandroft {

// A folder inside an archive: filled by its archive's scan, never listed
// on disk.
class TFSArchiveFolder : public TFSFolder {
 public:
  TFSArchiveFolder(TFSFolder* parent, std::string name);

  std::unique_ptr<TFSFolder> Clone(TFSFolder* newParent, bool withResults) const override;
  void Scan(TScanMode mode, const TScanEvents& events = {}) override;
  TFSItem* FindOrCreateChild(std::string_view path, bool onlyExisting, bool create,
                             bool scanNew) override;
  // Nothing while the owner does not include the archive.
  TFSFolder* GetMaskFolder(bool inherited) override;

  TFSArchive* ArchiveNode() const { return FArchiveNode; }

 protected:
  const char* XMLTypeName() const override { return "FSArchiveFolder"; }
  std::unique_ptr<TFSFolder> NewXMLSubfolder() override;

  TFSArchive* FArchiveNode = nullptr;
};

class TFSArchive : public TFSArchiveFolder {
 public:
  TFSArchive(TFSFolder* parent, std::string name, TArchiveKind kind);
  // Clears the results record's reference to this node.
  ~TFSArchive() override;

  // Members follow "::".
  const char* TrailingSeparator() const override { return "::"; }
  void UpdateIncluded(bool propagateUp, bool recurse) override;
  std::unique_ptr<TFSFolder> Clone(TFSFolder* newParent, bool withResults) const override;
  void Reset() override;
  // Opens the archive through the archive list and turns its member list
  // into nodes; an archive that cannot be read lists nothing and does not
  // exist (the error goes to events.Error).
  void Scan(TScanMode mode, const TScanEvents& events = {}) override;
  void MergeFrom(const TFSFolder& source) override;
  void MarkEntriesMissing();
  void SaveToXML(TVXXMLWriter& writer, int level) const override;

  TArchiveKind Kind() const { return FKind; }
  TDateTime ArchiveDate() const { return FArchiveDate; }
  void SetArchiveDate(TDateTime value) { FArchiveDate = value; }
  bool IncludedDocument() const { return FIncludedDocument; }
  bool ArchiveHasResults() const { return FArchiveHasResults; }
  void SetArchiveHasResults(bool value) { FArchiveHasResults = value; }
  // Member names of the last listing that got no node, being unsafe.
  const std::vector<std::string>& RefusedMembers() const { return FRefusedMembers; }
  TResultsFile* ResultsFile() const { return FResultsFile; }
  TResultsFileRole ResultsRole() const { return FResultsRole; }
  void SetResultsFile(TResultsFile* record, TResultsFileRole role);

 protected:
  const char* XMLTypeName() const override { return "FSArchive"; }
  bool ReadXMLAttribute(TVXXMLReader& reader) override;

 private:
  // Whether the archive file itself passes the masks of its folder.
  bool PassesMasks();
  void AddMembers(class TListedVCLZip& zip);
  // Removes what vanished from every folder of the archive; prunes or
  // scans the nested archives found there.
  void SettleMembers(TFSFolder& folder, TScanMode mode, bool sub, const TScanEvents& events);

  TArchiveKind FKind;
  TDateTime FArchiveDate = 0;
  bool FIncludedDocument = false;
  TResultsFile* FResultsFile = nullptr;
  TResultsFileRole FResultsRole = frSource;
  bool FArchiveHasResults = false;
  std::vector<std::string> FRefusedMembers;
};

}  // namespace scandroft
