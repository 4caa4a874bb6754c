/*
 * Keeps the converted documents in a list ordered by use, with a map from source name to list
 * position for lookup. Both must change together, and dropping an item also deletes its temporary
 * file. Stamps are read here but compared by the caller.
 */
#include "conversion/convert_history.h"

#include <sys/stat.h>

#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

bool ReadSourceStamp(const std::string& fileName, TSourceStamp& stamp) {
  struct stat st;
  if (fileName.empty() || stat(KernelPath(fileName).c_str(), &st) != 0) return false;
  stamp.Device = st.st_dev;
  stamp.Inode = st.st_ino;
  stamp.Size = st.st_size;
  stamp.ModSeconds = st.st_mtim.tv_sec;
  stamp.ModNanoseconds = st.st_mtim.tv_nsec;
  return true;
}

TConvertHistoryItem* TConvertHistory::Find(const std::string& sourceName) {
  auto found = FIndex.find(sourceName);
  return found == FIndex.end() ? nullptr : found->second->get();
}

void TConvertHistory::Add(std::unique_ptr<TConvertHistoryItem> item) {
  if (TConvertHistoryItem* old = Find(item->SourceName)) Drop(*old);
  // Copied before the move, which leaves item null.
  const std::string name = item->SourceName;
  FItems.push_back(std::move(item));
  FIndex.emplace(name, std::prev(FItems.end()));
}

void TConvertHistory::MoveToEnd(TConvertHistoryItem& item) {
  auto at = FIndex.at(item.SourceName);
  // Relinks the node without copying, so the iterator in FIndex and pointers to the item stay
  // valid.
  FItems.splice(FItems.end(), FItems, at);
}

void TConvertHistory::Drop(TConvertHistoryItem& item) {
  auto at = FIndex.at(item.SourceName);
  DeleteFile((*at)->TempFileName);
  // The index goes first, as its key is read from the item that the next line destroys. The
  // caller's reference is dead afterwards.
  FIndex.erase((*at)->SourceName);
  FItems.erase(at);
}

void TConvertHistory::DropOldest() {
  if (!FItems.empty()) Drop(*FItems.front());
}

void TConvertHistory::Clear() {
  while (!FItems.empty()) Drop(*FItems.back());
}

std::vector<std::string> TConvertHistory::SourceNames() const {
  std::vector<std::string> names;
  names.reserve(FItems.size());
  for (const auto& item : FItems) names.push_back(item->SourceName);
  return names;
}

}  // namespace scandroft
