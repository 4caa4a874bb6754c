/*
 * Serves a lazily filled tree of drives, folders, archives and files to Qt views, and draws the
 * state mark in front of a row. A node gets its children when a view expands it or a path is
 * looked up; a folder's later changes are merged into its rows. A listing on this thread spins the
 * event loop, so FListing marks it as running, and rebuilds, fetches and read results that arrive
 * meanwhile wait for AfterListing. Plain folders and drives are refreshed through the folder
 * reader, whose results queue in FReadListings and reach the rows through SyncRows.
 */
#include "app/window/file_selector/file_selector_tree.h"

#include <cerrno>
#include <typeinfo>

#include <QApplication>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>

#include "app/panes/file_selector_rules.h"
#include "app/window/file_selector/folder_reader.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "model/selection/fs_network.h"

namespace scandroft {

// A listed node. Item is compared, never read, until the node is known to
// belong to the current listing: a listing frees the items that vanished.
struct TFileSelectorModel::TNode {
  TFSItem* Item = nullptr;
  TNode* Parent = nullptr;
  // Must equal the node's position in Parent->Children, because IndexOf builds model indexes from
  // it; whoever inserts or erases rows renumbers the ones behind.
  int Row = 0;
  // True once the children come from a listing, even an empty one; an empty Children alone does
  // not tell an empty folder from an unlisted one.
  bool Populated = false;
  // A fetch for this node waits in the event loop; it keeps repeated requests of a view from
  // queuing more.
  bool FetchQueued = false;
  // Held by pointer so that a node keeps its address when the vector grows or shrinks: model
  // indexes carry the raw TNode pointer.
  std::vector<std::unique_ptr<TNode>> Children;
};

namespace {

QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())); }

}  // namespace

TFileSelectorModel::TFileSelectorModel(TScandroftFileSelection& selection, QObject* parent)
    : QAbstractItemModel(parent), FSelection(selection), FRoot(std::make_unique<TNode>()) {
  // The root has no item to list; Rebuild fills it, so it counts as populated from the start and
  // is not fetched.
  FRoot->Populated = true;
  FReader = std::make_unique<TFolderReader>(
      this, [this](const std::string& osPath, TDirectoryListing& listing) { ListingRead(osPath, listing); });
  Rebuild();
}

// The reader goes first: nothing it read may arrive at a model in destruction.
TFileSelectorModel::~TFileSelectorModel() { FReader.reset(); }

// An invalid index stands for the invisible root, as Qt's models have it, so callers get a node in
// either case.
TFileSelectorModel::TNode* TFileSelectorModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TNode*>(index.internalPointer()) : FRoot.get();
}

QModelIndex TFileSelectorModel::IndexOf(const TNode* node) const {
  if (!node || node == FRoot.get()) return {};
  return createIndex(node->Row, 0, const_cast<TNode*>(node));
}

TFSItem* TFileSelectorModel::Item(const QModelIndex& index) const {
  return index.isValid() ? NodeOf(index)->Item : nullptr;
}

QModelIndex TFileSelectorModel::index(int row, int column, const QModelIndex& parent) const {
  const TNode* node = NodeOf(parent);
  if (column != 0 || row < 0 || row >= static_cast<int>(node->Children.size())) return {};
  return createIndex(row, 0, node->Children[row].get());
}

QModelIndex TFileSelectorModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  return IndexOf(NodeOf(child)->Parent);
}

int TFileSelectorModel::rowCount(const QModelIndex& parent) const {
  return static_cast<int>(NodeOf(parent)->Children.size());
}

int TFileSelectorModel::columnCount(const QModelIndex&) const { return 1; }

// Judges by the item's kind without reading the disk. The root's null item and files give false;
// an archive opens only while the selection includes it.
bool TFileSelectorModel::MayHaveChildren(const TFSItem* item) const {
  if (!item || dynamic_cast<const TFSFile*>(item)) return false;
  if (const auto* archive = dynamic_cast<const TFSArchive*>(item))
    return FSelection.IncludesArchive(*archive);
  return true;
}

// Before the listing this is a guess that gives the node its expand mark; afterwards the rows
// decide, so an empty folder loses the mark.
bool TFileSelectorModel::hasChildren(const QModelIndex& parent) const {
  const TNode* node = NodeOf(parent);
  if (node->Populated) return !node->Children.empty();
  return MayHaveChildren(node->Item);
}

bool TFileSelectorModel::canFetchMore(const QModelIndex& parent) const {
  const TNode* node = NodeOf(parent);
  return !node->Populated && MayHaveChildren(node->Item);
}

// A view asks from the middle of its own layout; a listing spins the event
// loop (Esc may stop it), so it runs from the loop instead.
void TFileSelectorModel::fetchMore(const QModelIndex& parent) {
  TNode* node = NodeOf(parent);
  if (node->Populated || node->FetchQueued || !parent.isValid()) return;
  node->FetchQueued = true;
  // The persistent index follows its row through insertions and removals and turns invalid when
  // the node goes, which a raw node pointer could not show.
  QMetaObject::invokeMethod(
      this, [this, index = QPersistentModelIndex(parent)] { FetchQueued(index); }, Qt::QueuedConnection);
}

void TFileSelectorModel::FetchQueued(const QPersistentModelIndex& index) {
  // Gone with a rebuild or a removal: nothing to list.
  if (!index.isValid()) return;
  TNode* node = NodeOf(index);
  // Cleared before the fetch is put off as well: AfterListing hands it to fetchMore again, which
  // ignores a node whose flag is still set.
  node->FetchQueued = false;
  if (FListing > 0)
    FDeferredFetches.push_back(index);
  else
    Populate(node);
}

// Picks up what had to wait for a listing. Whoever calls ListFolder calls this afterwards, on the
// stopped path too, or the waiting work would stay where it is.
void TFileSelectorModel::AfterListing() {
  if (FListing > 0) return;
  if (OnScanEnd) OnScanEnd();
  // The caller may still hold nodes: a rebuild asked for meanwhile waits
  // for the loop.
  if (FRebuildPending) {
    FRebuildPending = false;
    // Queued ahead of the fetches below, so the reset normally comes first and makes their indexes
    // invalid; FetchQueued then drops them.
    QMetaObject::invokeMethod(this, [this] { Rebuild(); }, Qt::QueuedConnection);
  }
  if (!FReadListings.empty()) QMetaObject::invokeMethod(this, [this] { ApplyNextRefresh(); }, Qt::QueuedConnection);
  std::vector<QPersistentModelIndex> fetches;
  // Taken out in one go, so that the member is empty before the fetches are asked for again.
  fetches.swap(FDeferredFetches);
  for (const QPersistentModelIndex& index : fetches)
    if (index.isValid()) fetchMore(index);
}

// Filters what the folder holds now, without scanning it. The order is folders, archives, files,
// and it becomes the row order.
std::vector<TFSItem*> TFileSelectorModel::VisibleChildren(TFSFolder& folder) const {
  std::vector<TFSItem*> items;
  items.reserve(folder.FolderCount() + folder.ArchiveCount() + folder.FileCount());
  for (int i = 0; i < folder.FolderCount(); ++i)
    if (PassesFolderFilter(*folder.Folders(i), FShowIncluded, FShowMatched)) items.push_back(folder.Folders(i));
  for (int i = 0; i < folder.ArchiveCount(); ++i)
    if (PassesFolderFilter(*folder.Archives(i), FShowIncluded, FShowMatched))
      items.push_back(folder.Archives(i));
  for (int i = 0; i < folder.FileCount(); ++i)
    if (PassesFileFilter(*folder.Files(i), FShowIncluded, FShowMatched)) items.push_back(folder.Files(i));
  return items;
}

// Scans the folder on this thread and returns false when the user declined or stopped it, or when
// the network shows no folder. Changes no rows: the callers do that once the scan is over.
bool TFileSelectorModel::ListFolder(TFSFolder& folder) {
  auto* network = dynamic_cast<TFSNetwork*>(&folder);
  if (network && network->FolderCount() == 0 && OnNetworkQuestion && !OnNetworkQuestion())
    return false;
  bool aborted = false;
  TScanEvents events;
  events.Progress = [&](const std::string& path, bool& abort) {
    if (OnScanProgress) OnScanProgress(path, abort);
    // Sticky: once an abort was asked for, later progress calls cannot take it back, and Poll
    // keeps answering false.
    aborted |= abort;
  };
  events.Poll = [&] {
    if (OnScanPoll && !OnScanPoll()) aborted = true;
    return !aborted;
  };
  // Collected during the scan and copied into the queued call below, since this vector is gone by
  // the time that call runs.
  std::vector<std::pair<std::string, std::string>> complaints;
  events.Error = [&](const std::string& path, const std::string& message) {
    complaints.emplace_back(path, message);
  };
  // The catch-all below makes sure the matching decrement runs; a count left above zero would
  // block every later listing and rebuild.
  ++FListing;
  try {
    folder.Scan(smDisplay, events);
  } catch (...) {
    // What could not be read shows as it is; the run reports it.
  }
  --FListing;
  // Told after the rows settled: the teller may show another pane.
  if (OnScanError && !complaints.empty())
    QMetaObject::invokeMethod(
        this,
        [this, complaints] {
          for (const auto& [path, message] : complaints) OnScanError(path, message);
        },
        Qt::QueuedConnection);
  if (aborted) return false;
  // An empty network counts as not listed, so its node stays closed and opening it asks again.
  return network ? network->FolderCount() > 0 : true;
}

// Fills an unlisted node. True means its rows are up to date with a listing or that there is
// nothing to list; false means another listing runs or this one was stopped, and the node can be
// tried later.
bool TFileSelectorModel::Populate(TNode* node) {
  if (node->Populated || !node->Item) return true;
  // One listing at a time: the event loop runs while one goes on.
  if (FListing > 0) return false;
  // The cast is unchecked: the node must hold a folder kind, so a file's node must not get here.
  auto& folder = static_cast<TFSFolder&>(*node->Item);
  // A stopped listing leaves the folder unlisted and the node closed.
  if (!ListFolder(folder)) {
    if (OnListingStopped) OnListingStopped(IndexOf(node));
    AfterListing();
    return false;
  }
  const std::vector<TFSItem*> items = VisibleChildren(folder);
  node->Populated = true;
  if (items.empty()) {
    // The expand mark goes.
    const QModelIndex index = IndexOf(node);
    Q_EMIT dataChanged(index, index);
    AfterListing();
    return true;
  }
  // Qt wants the range announced before the rows exist: three items give rows 0 to 2. The node was
  // unpopulated, so its rows start at 0.
  beginInsertRows(IndexOf(node), 0, static_cast<int>(items.size()) - 1);
  node->Children.reserve(items.size());
  for (TFSItem* item : items) {
    auto child = std::make_unique<TNode>();
    child->Item = item;
    child->Parent = node;
    child->Row = static_cast<int>(node->Children.size());
    node->Children.push_back(std::move(child));
  }
  endInsertRows();
  AfterListing();
  return true;
}

// Lists the node's folder again and brings its rows in line: rows of items
// that went are removed, new items inserted at their places, the rest (and
// what is open below them) kept.
void TFileSelectorModel::SyncChildren(TNode* node) {
  // Rows go and come only between listings.
  if (!node->Populated || FListing > 0) return;
  std::vector<TFSItem*> items;
  // The root has no folder to scan. Drives come first and the network last, the order Rebuild uses
  // too; SyncRows depends on the same order to keep rows.
  if (node == FRoot.get()) {
    for (int i = 0; i < FSelection.DriveCount(); ++i)
      if (PassesFolderFilter(*FSelection.Drives(i), FShowIncluded, FShowMatched))
        items.push_back(FSelection.Drives(i));
    if (PassesFolderFilter(*FSelection.Network(), FShowIncluded, FShowMatched))
      items.push_back(FSelection.Network());
  } else {
    auto& folder = static_cast<TFSFolder&>(*node->Item);
    // The result is not looked at: after a stop the rows follow whatever the folder holds at that
    // point.
    ListFolder(folder);
    items = VisibleChildren(folder);
    AfterListing();
  }
  SyncRows(node, items);
}

// Turns the node's rows into items with as few changes as the order allows. With rows A B C D and
// items A C X D, B is removed as row 1, then X is inserted as row 2; A, C and D keep their nodes
// and open subtrees.
void TFileSelectorModel::SyncRows(TNode* node, const std::vector<TFSItem*>& items) {
  const QModelIndex parentIndex = IndexOf(node);
  auto& children = node->Children;
  // Removals first, last to first, by identity with the new listing.
  std::vector<bool> keep(children.size(), false);
  {
    // One forward pass, where j is the first item not yet matched. An item that moved forward is
    // not kept: for rows A B and items B A, A matches at 1, B is removed and inserted anew in
    // front. This is what makes the kept rows a subsequence of items.
    std::size_t j = 0;
    for (std::size_t i = 0; i < children.size() && j < items.size(); ++i) {
      std::size_t k = j;
      while (k < items.size() && items[k] != children[i]->Item) ++k;
      if (k < items.size()) {
        keep[i] = true;
        j = k + 1;
      }
    }
  }
  for (int i = static_cast<int>(children.size()) - 1; i >= 0; --i) {
    if (keep[i]) continue;
    // Neighbouring rows go as one range. With keep 1 0 0 1 the loop stops at i = 2, first becomes
    // 1 and rows 1 to 2 are removed together.
    int first = i;
    while (first > 0 && !keep[first - 1]) --first;
    beginRemoveRows(parentIndex, first, i);
    children.erase(children.begin() + first, children.begin() + i + 1);
    keep.erase(keep.begin() + first, keep.begin() + i + 1);
    // Renumbered before endRemoveRows, because views may ask for indexes and parents as soon as it
    // is called.
    for (std::size_t r = first; r < children.size(); ++r) children[r]->Row = static_cast<int>(r);
    endRemoveRows();
    i = first;
  }
  // Insertions at their places: the kept nodes are a subsequence of items.
  std::size_t k = 0;
  // Here k counts in both lists: rows before it already equal the items before it. When the loop
  // ends, the rows match items one to one.
  while (k < items.size()) {
    if (k < children.size() && children[k]->Item == items[k]) {
      TNode& kept = *children[k];
      // An item freed and another made at the same address: a folder that
      // is new has no listing, so what the node lists is stale.
      auto* folder = dynamic_cast<TFSFolder*>(kept.Item);
      if (kept.Populated && !kept.Children.empty() && folder && !folder->Scanned() &&
          folder->FolderCount() + folder->ArchiveCount() + folder->FileCount() == 0) {
        beginRemoveRows(IndexOf(&kept), 0, static_cast<int>(kept.Children.size()) - 1);
        kept.Children.clear();
        endRemoveRows();
        // Back to unlisted, so that the next expansion fetches the new folder's content.
        kept.Populated = false;
      }
      ++k;
      continue;
    }
    // Null when no kept row is left; the scan for end then runs to the end of items and the whole
    // tail goes in as one range.
    const TFSItem* nextKept = k < children.size() ? children[k]->Item : nullptr;
    std::size_t end = k;
    while (end < items.size() && items[end] != nextKept) ++end;
    beginInsertRows(parentIndex, static_cast<int>(k), static_cast<int>(end) - 1);
    std::vector<std::unique_ptr<TNode>> added;
    for (std::size_t a = k; a < end; ++a) {
      auto child = std::make_unique<TNode>();
      child->Item = items[a];
      child->Parent = node;
      added.push_back(std::move(child));
    }
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(k),
                    std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    for (std::size_t r = k; r < children.size(); ++r) children[r]->Row = static_cast<int>(r);
    endInsertRows();
    k = end;
  }
  // Kept rows may show a new caption or mark although they did not move.
  EmitChanged(node, false);
}

// Throws all nodes away and starts with the top level, so open folders close. While a listing
// runs, its callers still hold node pointers, and freeing the nodes would leave these dangling;
// the request is then noted for AfterListing.
void TFileSelectorModel::Rebuild() {
  if (FListing > 0) {
    FRebuildPending = true;
    return;
  }
  beginResetModel();
  FRoot->Children.clear();
  for (int i = 0; i < FSelection.DriveCount(); ++i)
    if (PassesFolderFilter(*FSelection.Drives(i), FShowIncluded, FShowMatched)) {
      auto node = std::make_unique<TNode>();
      node->Item = FSelection.Drives(i);
      node->Parent = FRoot.get();
      node->Row = static_cast<int>(FRoot->Children.size());
      FRoot->Children.push_back(std::move(node));
    }
  if (PassesFolderFilter(*FSelection.Network(), FShowIncluded, FShowMatched)) {
    auto node = std::make_unique<TNode>();
    node->Item = FSelection.Network();
    node->Parent = FRoot.get();
    node->Row = static_cast<int>(FRoot->Children.size());
    FRoot->Children.push_back(std::move(node));
  }
  endResetModel();
}

// Stores the filters and touches no rows; they take effect with the next Rebuild or sync.
void TFileSelectorModel::SetFilters(bool showIncluded, bool showMatched) {
  FShowIncluded = showIncluded;
  FShowMatched = showMatched;
}

// Compares addresses and does not read the items, so it also works on nodes whose items may have
// been freed.
TFileSelectorModel::TNode* TFileSelectorModel::FindNode(TNode* parent, const TFSItem* item) const {
  for (const auto& child : parent->Children)
    if (child->Item == item) return child.get();
  return nullptr;
}

// Finds the row of an item and lists folders on the way down as needed, which may spin the event
// loop. Gives an invalid index when a listing was stopped or is already running, or when a filter
// hides a level of the path.
QModelIndex TFileSelectorModel::FindOrAddNode(TFSItem* item) {
  if (!item) return {};
  std::vector<TFSItem*> chain;
  for (TFSItem* i = item; i; i = i->Parent()) chain.push_back(i);
  TNode* node = FRoot.get();
  // The chain was gathered from the item upwards, so it is walked backwards: for a file in a
  // folder of a drive, the drive, the folder, then the file.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!node->Populated && !Populate(node)) return {};
    TNode* child = FindNode(node, *it);
    if (!child && node != FRoot.get()) {
      // Made since the folder was listed (a typed path): list it again.
      SyncChildren(node);
      child = FindNode(node, *it);
    }
    if (!child) return {};
    node = child;
  }
  return IndexOf(node);
}

// One signal per parent, because a dataChanged range must lie under a single parent. With recurse
// it goes down into populated children; the others have no rows to redraw.
void TFileSelectorModel::EmitChanged(TNode* node, bool recurse) {
  if (!node->Children.empty()) {
    const QModelIndex parentIndex = IndexOf(node);
    Q_EMIT dataChanged(index(0, 0, parentIndex),
                       index(static_cast<int>(node->Children.size()) - 1, 0, parentIndex));
    if (recurse)
      for (const auto& child : node->Children)
        if (child->Populated) EmitChanged(child.get(), true);
  }
}

// Has the listed rows drawn again; nothing is read and no row comes or goes.
void TFileSelectorModel::RefreshAll() { EmitChanged(FRoot.get(), true); }

// Redraws the path down to item and everything listed below it. Where the path leaves the listed
// part it stops, with the levels above already announced.
void TFileSelectorModel::RefreshBranch(TFSItem* item) {
  std::vector<TFSItem*> chain;
  for (TFSItem* i = item; i; i = i->Parent()) chain.push_back(i);
  TNode* node = FRoot.get();
  for (auto it = chain.rbegin(); it != chain.rend() && node; ++it) {
    TNode* child = FindNode(node, *it);
    if (!child) break;
    // The ancestors (and their following siblings: one range per level).
    const QModelIndex parentIndex = IndexOf(node);
    Q_EMIT dataChanged(index(child->Row, 0, parentIndex),
                       index(static_cast<int>(node->Children.size()) - 1, 0, parentIndex));
    node = child;
    if (*it == item) EmitChanged(node, true);
  }
}

// Unlike FindOrAddNode this lists nothing: null when a level of the path, or the item itself, has
// no listing yet. Such a folder needs no refresh, since opening it will read it.
TFileSelectorModel::TNode* TFileSelectorModel::ListedNode(TFSItem* item) const {
  std::vector<TFSItem*> chain;
  for (TFSItem* i = item; i; i = i->Parent()) chain.push_back(i);
  TNode* node = FRoot.get();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!node->Populated) return nullptr;
    node = FindNode(node, *it);
    if (!node) return nullptr;
  }
  return node->Populated ? node : nullptr;
}

void TFileSelectorModel::FolderChanged(TFSFolder& folder) {
  TNode* node = ListedNode(&folder);
  if (!node) return;
  // A drive's change concerns every listing below it.
  const bool drive = dynamic_cast<TFSDrive*>(&folder) && !folder.Parent();
  // A std::function because the lambda calls itself by name. The parent is asked for before its
  // children.
  std::function<void(TNode*)> refresh = [&](TNode* n) {
    RequestRefresh(n);
    if (drive)
      for (const auto& child : n->Children)
        if (child->Populated) refresh(child.get());
  };
  refresh(node);
}

void TFileSelectorModel::SetFolderRead(
    std::function<TDirectoryListing(const std::string&, const std::function<bool()>&)> read) {
  FReader->SetRead(std::move(read));
}

// Brings a listed node up to date with the disk, through the reader for plain folders and drives.
// The folder must be marked unscanned beforehand, or nothing is read.
void TFileSelectorModel::RequestRefresh(TNode* node) {
  auto& folder = static_cast<TFSFolder&>(*node->Item);
  // Archives and the network list themselves their own way, on this thread.
  if (typeid(folder) != typeid(TFSFolder) && typeid(folder) != typeid(TFSDrive)) {
    SyncChildren(node);
    return;
  }
  if (folder.Scanned()) return;
  std::string osPath;
  bool keep = false;
  // A folder that is gone or not mounted settles without a read; its
  // parent's listing takes its node away.
  if (!folder.BeginDisplayListing(osPath, keep)) {
    if (FListing == 0) SyncRows(node, VisibleChildren(folder));
    return;
  }
  // One read at a time for a path. A change that arrives while it is under way sets Again, and
  // ApplyNextRefresh then reads once more; ten changes during one read cost one further read.
  auto [refresh, added] = FRefreshing.try_emplace(osPath);
  if (!added) {
    refresh->second.Again = true;
    return;
  }
  // The path is kept rather than the node, which may be freed before the read comes back.
  refresh->second.ItemPath = folder.GetPath(false);
  refresh->second.Keep = keep;
  FReader->Read(osPath);
}

// The reader's callback: takes the content out of listing and queues it, since a running listing
// may forbid changing rows right now.
void TFileSelectorModel::ListingRead(const std::string& osPath, TDirectoryListing& listing) {
  FReadListings.emplace_back(osPath, std::make_shared<TDirectoryListing>(std::move(listing)));
  ApplyNextRefresh();
}

// One folder a turn of the event loop, and none while a listing spins it
// (AfterListing comes back here).
void TFileSelectorModel::ApplyNextRefresh() {
  if (FListing > 0 || FReadListings.empty()) return;
  const auto [osPath, listing] = std::move(FReadListings.front());
  FReadListings.pop_front();
  // FApplyQueued allows one such call in the queue at a time; that call posts the next while
  // results remain.
  if (!FReadListings.empty() && !FApplyQueued) {
    FApplyQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          FApplyQueued = false;
          ApplyNextRefresh();
        },
        Qt::QueuedConnection);
  }
  const auto found = FRefreshing.find(osPath);
  if (found == FRefreshing.end()) return;
  const TRefresh refresh = found->second;
  // Erased before the result is applied: the repeat at the end would otherwise find its own entry,
  // set Again there and never start a read.
  FRefreshing.erase(found);
  // The tree may have changed while the folder was read: it is found again.
  TFSItem* item = FSelection.FindItem(refresh.ItemPath, true, false, false);
  TNode* node = item ? ListedNode(item) : nullptr;
  if (!node) return;
  auto& folder = static_cast<TFSFolder&>(*item);
  // Listed here meanwhile, more lately than this read.
  if (folder.Scanned() && !refresh.Again) return;
  // Skipped when the folder was scanned meanwhile and Again is set: this result is older than the
  // rows, so the new read alone counts.
  if (!folder.Scanned()) {
    // A folder that vanished while it was read says nothing: its parent's
    // listing takes it away.
    const bool vanished = !listing->Opened && (listing->Error == ENOENT || listing->Error == ENOTDIR);
    // Gathered here and told after SyncRows, so that the handler finds the rows settled.
    std::vector<std::pair<std::string, std::string>> complaints;
    TScanEvents events;
    if (!vanished)
      events.Error = [&](const std::string& path, const std::string& message) {
        complaints.emplace_back(path, message);
      };
    folder.ApplyDisplayListing(osPath, refresh.Keep, *listing, events);
    SyncRows(node, VisibleChildren(folder));
    if (OnScanError)
      for (const auto& [path, message] : complaints) OnScanError(path, message);
  }
  if (refresh.Again) {
    // RequestRefresh returns at once for a scanned folder, so the mark has to go first.
    folder.SetScanned(false);
    RequestRefresh(node);
  }
}

QIcon TFileSelectorModel::IconOf(const TFSItem* item, bool open) const {
  // Looks the icon up by key and runs make on a miss, so theme and MIME lookups happen once per
  // key, not once per row.
  auto cached = [this](const QString& key, auto make) -> QIcon {
    auto found = FIconCache.constFind(key);
    if (found != FIconCache.constEnd()) return *found;
    const QIcon icon = make();
    FIconCache.insert(key, icon);
    return icon;
  };
  QStyle* style = QApplication::style();
  // Network and server nodes are exempt from the missing icon and keep their own even when Exists
  // is false.
  if (!item->Exists() && !dynamic_cast<const TFSNetwork*>(item) &&
      !dynamic_cast<const TFSNetServer*>(item))
    return cached("missing", [&] { return QIcon::fromTheme("user-trash", style->standardIcon(QStyle::SP_TrashIcon)); });
  if (dynamic_cast<const TFSNetwork*>(item))
    return cached("network", [&] { return QIcon::fromTheme("network-workgroup", style->standardIcon(QStyle::SP_DriveNetIcon)); });
  if (dynamic_cast<const TFSNetServer*>(item))
    return cached("server", [&] { return QIcon::fromTheme("network-server", style->standardIcon(QStyle::SP_ComputerIcon)); });
  if (const auto* drive = dynamic_cast<const TFSDrive*>(item)) {
    // A drive with a parent is a network share; one at the top level is a local drive.
    if (drive->Parent()) return cached("share", [&] { return QIcon::fromTheme("folder-remote", style->standardIcon(QStyle::SP_DriveNetIcon)); });
    return cached("drive", [&] { return QIcon::fromTheme("drive-harddisk", style->standardIcon(QStyle::SP_DriveHDIcon)); });
  }
  if (dynamic_cast<const TFSFile*>(item) || dynamic_cast<const TFSArchive*>(item)) {
    // By the name's extension only: a folder of 100,000 files is never read for icons.
    const std::string& name = item->Name();
    const std::size_t dot = name.rfind('.');
    // "Report.TXT" gives ".txt" and the key "file.txt"; "a.tar.gz" gives ".gz". A name without a
    // dot, or with its last dot in front as in ".profile", has no suffix and shares the key
    // "file".
    const QString suffix = dot == std::string::npos || dot == 0 ? QString() : Text(name.substr(dot)).toLower();
    return cached("file" + suffix, [&] {
      static QMimeDatabase mimes;
      const QMimeType type = mimes.mimeTypeForFile("x" + suffix, QMimeDatabase::MatchExtension);
      return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(),
                                                                style->standardIcon(QStyle::SP_FileIcon)));
    });
  }
  if (open) return cached("folder-open", [&] { return QIcon::fromTheme("folder-open", style->standardIcon(QStyle::SP_DirOpenIcon)); });
  return cached("folder", [&] { return QIcon::fromTheme("folder", style->standardIcon(QStyle::SP_DirIcon)); });
}

QVariant TFileSelectorModel::data(const QModelIndex& index, int role) const {
  const TNode* node = NodeOf(index);
  if (!index.isValid() || !node->Item) return {};
  switch (role) {
    // The caption depends on whether there are results, so views need a dataChanged when results
    // come or go.
    case Qt::DisplayRole: return Text(NodeCaption(*node->Item, FSelection.HasResults()));
    case Qt::DecorationRole: return IconOf(node->Item, false);
    case Qt::ToolTipRole: return Text(node->Item->GetPath(false));
    case StateImageRole: return StateImage(*node->Item);
    default: return {};
  }
}

// ---- TStateImageDelegate ----------------------------------------------------

QPixmap TStateImageDelegate::StatePixmap(int image) {
  // An image outside the range gives a null pixmap, which paint leaves out. The value also indexes
  // the cache, so siExcluded must stay below its size of 6.
  if (image < siMarked || image > siExcluded) return {};
  static QPixmap cache[6];
  QPixmap& pixmap = cache[image];
  if (!pixmap.isNull()) return pixmap;
  pixmap = QPixmap(ImageWidth, ImageWidth);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel offset puts the 1-wide pen on whole pixels: the edge at 2.5 covers 2 to 3,
  // which keeps it sharp under antialiasing.
  const QRectF box(2.5, 2.5, 11, 11);
  const QColor green(0x2E, 0x8B, 0x3A), grey(0x90, 0x90, 0x90), red(0xC0, 0x30, 0x30);
  const QColor colour = image == siExcluded ? red : image == siPartly ? grey : green;
  p.setPen(QPen(colour, 1));
  // A governed item shows a pale green box without a tick; the other states have a white box with
  // a tick or a cross.
  p.setBrush(image == siGoverned ? QColor(0xDD, 0xF0, 0xDD) : Qt::white);
  p.drawRect(box);
  p.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (image == siExcluded) {
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
  } else if (image != siGoverned) {
    const QPointF tick[] = {{4.8, 8.2}, {7, 10.5}, {11.2, 5.2}};
    p.drawPolyline(tick, 3);
    if (image == siMarkedRecurse) {
      // A second mark below: the subfolders too.
      p.setPen(QPen(colour, 1.2));
      // The lowest stroke: 14.5 plus half the pen, 0.6, reaches 15.1, so a smaller ImageWidth
      // would cut it off.
      p.drawLine(QPointF(4, 14.5), QPointF(12, 14.5));
    }
  }
  return pixmap;
}

void TStateImageDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const QPixmap pixmap = StatePixmap(index.data(TFileSelectorModel::StateImageRole).toInt());
  // Centred in height: with an ImageWidth of 16, a row 24 high leaves 4 above and 4 below.
  const QRect box(option.rect.left(), option.rect.top() + (option.rect.height() - ImageWidth) / 2,
                  ImageWidth, ImageWidth);
  if (!pixmap.isNull()) painter->drawPixmap(box.topLeft(), pixmap);
  QStyleOptionViewItem rest = option;
  // The base class draws icon and caption in what is left. The space is taken even without a
  // pixmap, so that captions line up.
  rest.rect.setLeft(option.rect.left() + ImageWidth + 2);
  QStyledItemDelegate::paint(painter, rest, index);
}

QSize TStateImageDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // The same ImageWidth + 2 that paint takes off the left; if the two differ, captions are cut
  // short or leave a gap.
  size.rwidth() += ImageWidth + 2;
  size.setHeight(std::max(size.height(), ImageWidth + 2));
  return size;
}

}  // namespace scandroft
