#include "model/selection/fs_item.h"

#include <cmath>
#include <cstring>

#include "model/results/results_file.h"
#include "model/selection/fs_archive.h"
#include "model/selection/file_selection.h"
#include "model/types/file_names.h"

namespace scandroft {

// ---- TFSItem ---------------------------------------------------------------

TFSItem::TFSItem(TScandroftFileSelection* owner, TFSFolder* parent, std::string name)
    : FOwner(parent ? parent->Owner() : owner), FParent(parent), FName(std::move(name)) {}

namespace {

// head, then the names from below stop (or the root) down to item, each
// with what follows it: sized first and filled from the end, so a deep path
// is not copied once per level.
std::string JoinNames(const TFSItem& item, const TFSFolder* stop, std::string head, bool trailing) {
  auto last = [&](const TFSItem* a) { return a == stop || (!stop && !a->Parent()); };
  std::size_t size = head.size() + item.Name().size() + (trailing ? std::strlen(item.TrailingSeparator()) : 0);
  for (const TFSItem* a = item.Parent(); a && !last(a); a = a->Parent())
    size += a->Name().size() + std::strlen(a->TrailingSeparator());
  std::size_t end = size;
  head.resize(size);
  auto put = [&](std::string_view text) {
    end -= text.size();
    head.replace(end, text.size(), text);
  };
  if (trailing) put(item.TrailingSeparator());
  put(item.Name());
  for (const TFSItem* a = item.Parent(); a && !last(a); a = a->Parent()) {
    put(a->TrailingSeparator());
    put(a->Name());
  }
  return head;
}

const TFSItem* RootOf(const TFSItem& item) {
  const TFSItem* root = &item;
  while (root->Parent()) root = root->Parent();
  return root;
}

}  // namespace

std::string TFSItem::GetPath(bool trailing) const {
  // Only roots (drives, the network) spell their own path.
  if (!FParent) return FName + (trailing ? TrailingSeparator() : "");
  return JoinNames(*this, nullptr, RootOf(*this)->GetPath(true), trailing);
}

std::string TFSItem::GetRelativePath(const TFSFolder* ancestor, bool trailing) const {
  for (const TFSItem* a = FParent; a; a = a->Parent())
    if (a == ancestor) return JoinNames(*this, ancestor, std::string(), trailing);
  // A root, or an ancestor that is not above: the full path.
  return GetPath(trailing);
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
      // The whole stop day counts, up to its last fraction of a second:
      // file dates keep theirs, so the end is the next midnight, exclusive.
      outside = date < owner.TimeSpanStart() || date >= std::floor(owner.TimeSpanStop()) + 1;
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

TFSFile::TIncludeContext TFSFile::IncludeContextOf(TFSFolder* parent) {
  TIncludeContext context;
  context.MaskFolder = parent ? parent->GetMaskFolder(false) : nullptr;
  // The mask folder is the parent or above it.
  if (context.MaskFolder && context.MaskFolder != parent)
    context.Relative = parent->GetRelativePath(context.MaskFolder, true);
  context.PrefixLength = context.Relative.size();
  return context;
}

void TFSFile::UpdateIncluded(bool propagateUp, bool) {
  TIncludeContext context = IncludeContextOf(FParent);
  DecideIncluded(context);
  if (propagateUp && FParent) FParent->UpdateIncluded(true, false);
}

void TFSFile::DecideIncluded(TIncludeContext& context) {
  const TScandroftFileSelection& owner = *FOwner;
  if (owner.SearchResults() && owner.HasResults() && !FHasResults) {
    FIncluded = false;
    return;
  }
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
  } else if (TFSFolder* maskFolder = context.MaskFolder) {
    std::string& relative = context.Relative;
    relative.resize(context.PrefixLength);
    relative += FName;
    if (maskFolder->MaskExcludes(relative, FName))
      FIncluded = false;
    else
      FIncluded = maskFolder->MaskIncludes(relative, FName) || documentRule();
  } else {
    FIncluded = documentRule();
  }
  if (FIncluded) FIncluded = InTimeSpan(date);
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
