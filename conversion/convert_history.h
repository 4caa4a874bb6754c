// The converter's cache: one item per converted document, the least
// recently used first.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "conversion/column_headers.h"
#include "foundations/unicode/data_format.h"

namespace scandroft {

// What tells one version of a file from another: a document changed or
// replaced on disk gets another stamp, so its old conversion no longer
// answers for it.
struct TSourceStamp {
  dev_t Device = 0;
  ino_t Inode = 0;
  std::int64_t Size = 0;
  std::int64_t ModSeconds = 0;
  std::int64_t ModNanoseconds = 0;

  bool operator==(const TSourceStamp&) const = default;
};

// The stamp of a file (links followed); false when it cannot be examined.
bool ReadSourceStamp(const std::string& fileName, TSourceStamp& stamp);

struct TConvertHistoryItem {
  std::string SourceName;
  TSourceStamp Stamp;
  std::string TempFileName;
  TVXDataFormat Format = dfUTF16LE;  // of the text in the temporary file
  TConvertColumnHeaders ColumnHeaders;
  std::vector<std::string> Notices;
};

class TConvertHistory {
 public:
  bool Empty() const { return FItems.empty(); }
  std::size_t Count() const { return FItems.size(); }
  // The item of a source name (names compare exactly), or null.
  TConvertHistoryItem* Find(const std::string& sourceName);
  // Appends as the most recently used; an item of the same name is replaced
  // (its temporary file deleted).
  void Add(std::unique_ptr<TConvertHistoryItem> item);
  void MoveToEnd(TConvertHistoryItem& item);
  // Deletes the item's temporary file (failures ignored) and the item.
  void Drop(TConvertHistoryItem& item);
  void DropOldest();
  // Every item, newest first.
  void Clear();
  // The source names, least recently used first.
  std::vector<std::string> SourceNames() const;

 private:
  using TItems = std::list<std::unique_ptr<TConvertHistoryItem>>;
  TItems FItems;
  std::unordered_map<std::string, TItems::iterator> FIndex;
};

}  // namespace scandroft
