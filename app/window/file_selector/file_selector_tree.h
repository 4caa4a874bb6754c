// The file selector's tree: a model over the selection's nodes that lists
// a folder only when it opens, so a tree of millions of files costs what is
// shown; its captions and state images come from the pane's rules, its
// icons from names and MIME types (never from reading files).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace scandroft {

class TFolderReader;
class TFSFolder;
class TFSItem;
class TScandroftFileSelection;
struct TDirectoryListing;

class TFileSelectorModel : public QAbstractItemModel {
 public:
  // The state image (TStateImage) of a node's item.
  static constexpr int StateImageRole = Qt::UserRole + 1;

  explicit TFileSelectorModel(TScandroftFileSelection& selection, QObject* parent = nullptr);
  ~TFileSelectorModel() override;

  // ---- QAbstractItemModel ----
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // The item of a node, nullptr for none.
  TFSItem* Item(const QModelIndex& index) const;
  // The node of an item: its ancestors are listed on the way (they are
  // not expanded in a view); invalid when a filter hides it or an
  // ancestor is missing.
  QModelIndex FindOrAddNode(TFSItem* item);
  // Lists the node's folder now (opening it in a view lists it from the
  // event loop); false when the listing was stopped.
  bool ListNow(const QModelIndex& index) { return Populate(NodeOf(index)); }
  // Every node again from the selection's drives and network root.
  void Rebuild();
  // The state images (and captions) of every listed node changed.
  void RefreshAll();
  // The state images of item's node, everything listed below it and its
  // ancestors changed.
  void RefreshBranch(TFSItem* item);
  // The folder's listing went out of date: where it is shown it is read
  // again on the reader's thread and merged from the event loop, one folder
  // a turn, keeping what still exists (and its open branches). Changes that
  // come while it is read make one more read.
  void FolderChanged(TFSFolder& folder);
  // What reads a changed folder on the reader's thread (for tests).
  void SetFolderRead(std::function<TDirectoryListing(const std::string& osPath,
                                                     const std::function<bool()>& keepGoing)> read);

  void SetFilters(bool showIncluded, bool showMatched);
  bool ShowIncluded() const { return FShowIncluded; }
  bool ShowMatched() const { return FShowMatched; }

  // Called with each folder's path while one is listed; setting abort
  // stops the listing (the folder stays unlisted).
  std::function<void(const std::string& path, bool& abort)> OnScanProgress;
  // Called now and then while a big folder is read (the caller may spin
  // the event loop: meanwhile no other folder is listed and no row goes);
  // false stops the listing as OnScanProgress's abort does.
  std::function<bool()> OnScanPoll;
  // A listing that OnScanProgress announced is over.
  std::function<void()> OnScanEnd;
  // A listing was stopped: the node stays unlisted (a view should close it).
  std::function<void(const QModelIndex& index)> OnListingStopped;
  // Asked before the network is first listed; false refuses.
  std::function<bool()> OnNetworkQuestion;
  // A listing's complaint about an item (a network server that cannot be
  // connected to), told once the listing is over.
  std::function<void(const std::string& path, const std::string& message)> OnScanError;

 private:
  struct TNode;
  TNode* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(const TNode* node) const;
  TNode* FindNode(TNode* parent, const TFSItem* item) const;
  std::vector<TFSItem*> VisibleChildren(TFSFolder& folder) const;
  bool MayHaveChildren(const TFSItem* item) const;
  bool Populate(TNode* node);
  void FetchQueued(const QPersistentModelIndex& index);
  // What waited for the listing that just ended.
  void AfterListing();
  void SyncChildren(TNode* node);
  void SyncRows(TNode* node, const std::vector<TFSItem*>& items);
  // The node of a folder that the tree shows listed, or nullptr.
  TNode* ListedNode(TFSItem* item) const;
  void RequestRefresh(TNode* node);
  void ListingRead(const std::string& osPath, TDirectoryListing& listing);
  void ApplyNextRefresh();
  void EmitChanged(TNode* node, bool recurse);
  bool ListFolder(TFSFolder& folder);
  QIcon IconOf(const TFSItem* item, bool open) const;

  TScandroftFileSelection& FSelection;
  std::unique_ptr<TNode> FRoot;
  bool FShowIncluded = false;
  bool FShowMatched = false;
  mutable QHash<QString, QIcon> FIconCache;
  int FListing = 0;
  bool FRebuildPending = false;
  std::vector<QPersistentModelIndex> FDeferredFetches;
  // Folders being read again, by the path read: their own path, whether
  // the listing may be kept, and whether it changed again meanwhile.
  struct TRefresh {
    std::string ItemPath;
    bool Keep = false;
    bool Again = false;
  };
  std::map<std::string, TRefresh> FRefreshing;
  std::deque<std::pair<std::string, std::shared_ptr<TDirectoryListing>>> FReadListings;
  bool FApplyQueued = false;
  std::unique_ptr<TFolderReader> FReader;
};

// Draws a node's state image in front of its icon.
class TStateImageDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  static constexpr int ImageWidth = 16;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The state image's picture (1 to 5; null for none).
  static QPixmap StatePixmap(int image);
};

}  // namespace scandroft
