#include "model/selection/fs_item.h"

#include "model/results/results_file.h"
#include "model/selection/fs_archive.h"
#include "model/selection/file_selection.h"
#include "model/types/file_names.h"

namespace scandroft {

// ---- TFSItem ---------------------------------------------------------------

TFSItem::TFSItem(TScandroftFileSelection* owner, TFSFolder* parent, std::string name)
    : FOwner(parent ? parent->Owner() : owner), FParent(parent), FName(std::move(name)) {}

std::string TFSItem::GetPath(bool trailing) const {
  std::string path = FParent ? FParent->GetPath(true) : std::string();
  path += FName;
  if (trailing) path += TrailingSeparator();
  return path;
}

std::string TFSItem::GetRelativePath(const TFSFolder* ancestor, bool trailing) const {
  // A root that is not the ancestor: the full path.
  if (!FParent) return GetPath(trailing);
  std::string path;
  if (FParent && FParent != ancestor) path = FParent->GetRelativePath(ancestor, true);
  path += FName;
  if (trailing) path += TrailingSeparator();
  return path;
}

bool TFSItem::IsInArchive(bool excludeSelf) const {
  for (const TFSItem* item = excludeSelf ? FParent : this; item; item = item->Parent())
    if (dynamic_cast<const TFSArchive*>(item)) return true;
  return false;
}

bool TFSItem::InTimeSpan(TDateTime date) const {
  const TScandroftFileSelection& owner = *FOwner;
  bool outside;
  switch (owner.TimeSpanType()) {
    case tsNone:
      return true;
    case tsSince:
      outside = date < owner.TimeSpanStart();
      break;
    case tsBetween:
      outside = date < owner.TimeSpanStart() || date > owner.TimeSpanStop();
      break;
    default:
      outside = date < owner.RelativeStart();
      break;
  }
  return outside == owner.TimeSpanNegated();
}

// ---- TFSFile ---------------------------------------------------------------

TFSFile::TFSFile(TFSFolder* parent, std::string name) : TFSItem(nullptr, parent, std::move(name)) {}

TFSFile::~TFSFile() { DetachResults(); }

// The node can stand in several roles of one record (source and target of
// a file replaced in place): every one of them goes.
void TFSFile::DetachResults() {
  if (FResultsFile) FResultsFile->ForgetNode(this);
}

void TFSFile::SetResultsFile(TResultsFile* record, TResultsFileRole role) {
  if (record != FResultsFile) DetachResults();
  FResultsFile = record;
  FResultsRole = role;
  if (record) record->SetFileNode(role, this);
}

void TFSFile::UpdateIncluded(bool propagateUp, bool) {
  const TScandroftFileSelection& owner = *FOwner;
  if (owner.SearchResults() && owner.HasResults() && !FHasResults) {
    FIncluded = false;
  } else {
    TDateTime date = FFileDate;
    // The members of a document are searched when the document is.
    auto documentRule = [&] {
      const auto* folder = dynamic_cast<const TFSArchiveFolder*>(FParent);
      const TFSArchive* archive = folder ? folder->ArchiveNode() : nullptr;
      if (archive && archive->Kind() == akDocument) {
        date = archive->ArchiveDate();
        return archive->IncludedDocument();
      }
      return false;
    };
    if (FUnmarked) {
      FIncluded = false;
    } else if (FMarked) {
      FIncluded = true;
    } else if (TFSFolder* maskFolder = FParent ? FParent->GetMaskFolder(false) : nullptr) {
      const std::string relative = GetRelativePath(maskFolder, false);
      if (maskFolder->MaskExcludes(relative, FName))
        FIncluded = false;
      else
        FIncluded = maskFolder->MaskIncludes(relative, FName) || documentRule();
    } else {
      FIncluded = documentRule();
    }
    if (FIncluded) FIncluded = InTimeSpan(date);
  }
  if (propagateUp && FParent) FParent->UpdateIncluded(true, false);
}

std::unique_ptr<TFSFile> TFSFile::Clone(TFSFolder* newParent, bool withResults) const {
  auto copy = std::make_unique<TFSFile>(newParent, FName);
  copy->FExists = FExists;
  copy->FMarked = FMarked;
  copy->FUnmarked = FUnmarked;
  copy->FFileDate = FFileDate;
  copy->FFileSize = FFileSize;
  copy->FIncluded = FIncluded;
  copy->FHasResults = FHasResults;
  if (withResults) {
    // The record keeps pointing at the original: a copy only reads it.
    copy->FResultsFile = FResultsFile;
    copy->FResultsRole = FResultsRole;
  }
  return copy;
}

void TFSFile::ClearState() {
  FIncluded = FMarked = FUnmarked = FHasResults = false;
  DetachResults();
  FResultsFile = nullptr;
}

void TFSFile::CopyState(const TFSFile& source) {
  FIncluded = source.FIncluded;
  FMarked = source.FMarked;
  FUnmarked = source.FUnmarked;
  FResultsFile = source.FResultsFile;
  FResultsRole = source.FResultsRole;
  FHasResults = source.FHasResults;
}

// ---- FindFSItem -------------------------------------------------------------

template <class T>
T* FindFSItem(std::string_view name, const TFSList<T>& list, int& index) {
  const int count = static_cast<int>(list.size());
  int lo = 0;
  int hi = count - 1;
  int mid = 0;
  while (lo < hi) {
    mid = (lo + hi) / 2;
    const int order = CompareFileNames(list[mid]->Name(), name);
    if (order == 0) {
      index = mid;
      return list[mid].get();
    }
    if (order > 0)
      hi = mid;
    else
      lo = mid + 1;
    mid = lo;
  }
  if (mid < count) {
    const int order = CompareFileNames(list[mid]->Name(), name);
    if (order == 0) {
      index = mid;
      return list[mid].get();
    }
    if (order < 0) ++mid;
  }
  index = mid;
  return nullptr;
}

template TFSFolder* FindFSItem(std::string_view, const TFSList<TFSFolder>&, int&);
template TFSArchive* FindFSItem(std::string_view, const TFSList<TFSArchive>&, int&);
template TFSFile* FindFSItem(std::string_view, const TFSList<TFSFile>&, int&);

}  // namespace scandroft
