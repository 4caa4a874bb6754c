// A list of unique texts kept sorted by text, with lookups by binary search.
//
// New texts wait in an unsorted tail with a hash index and join the sorted
// part when the list is next read, so n new texts cost O(n log n) in place
// of the O(n^2) moves of inserting each one at its sorted place. Readers
// always see the sorted list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

// <0, 0, >0 by UTF-16 code units, or ignoring case through the Unicode
// tables' simple lower-case mapping.
int CompareUniqueTexts(WideStringView a, WideStringView b, bool caseSensitive);
std::size_t HashUniqueText(WideStringView text, bool caseSensitive);

template <class T>
class TUniqueList {
 public:
  using TItems = std::vector<std::unique_ptr<T>>;

  TUniqueList() = default;
  // The index refers to FCaseSensitive: the list stays where it is.
  TUniqueList(const TUniqueList&) = delete;
  TUniqueList& operator=(const TUniqueList&) = delete;

  // The entry whose text equals text, or nullptr.
  T* Find(WideStringView text, bool caseSensitive) {
    UseCase(caseSensitive);
    int index = 0;
    if (T* found = FindSorted(text, index)) return found;
    if (FPending.empty()) return nullptr;
    auto it = FIndex.find(text);
    return it == FIndex.end() ? nullptr : *it;
  }
  // Adds an entry whose text is not in the list yet.
  T* Add(std::unique_ptr<T> item, bool caseSensitive) {
    UseCase(caseSensitive);
    T* raw = item.get();
    FPending.push_back(std::move(item));
    FIndex.insert(raw);
    return raw;
  }
  // Appends at the end of the sorted part: for readers of stored lists,
  // which were written sorted.
  void AppendSorted(std::unique_ptr<T> item) {
    Settle();
    FItems.push_back(std::move(item));
  }

  int Count() {
    Settle();
    return static_cast<int>(FItems.size());
  }
  T* operator[](int index) {
    Settle();
    return FItems[static_cast<std::size_t>(index)].get();
  }
  TItems& Items() {
    Settle();
    return FItems;
  }
  void Clear() {
    FIndex.clear();
    FPending.clear();
    FItems.clear();
  }
  bool CaseSensitive() const { return FCaseSensitive; }

  // Sorts the waiting entries into the list.
  void Settle() {
    if (FPending.empty()) return;
    FIndex.clear();
    const bool cs = FCaseSensitive;
    auto less = [cs](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
      return CompareUniqueTexts(a->Text(), b->Text(), cs) < 0;
    };
    std::sort(FPending.begin(), FPending.end(), less);
    const std::size_t middle = FItems.size();
    FItems.reserve(middle + FPending.size());
    for (auto& item : FPending) FItems.push_back(std::move(item));
    FPending.clear();
    std::inplace_merge(FItems.begin(), FItems.begin() + static_cast<std::ptrdiff_t>(middle),
                       FItems.end(), less);
  }

 private:
  // Transparent, so a lookup by text needs no entry to compare with.
  static WideStringView TextOf(const T* item) { return item->Text(); }
  static WideStringView TextOf(WideStringView text) { return text; }
  struct THash {
    using is_transparent = void;
    const bool* CaseSensitive;
    template <class K>
    std::size_t operator()(const K& key) const {
      return HashUniqueText(TextOf(key), *CaseSensitive);
    }
  };
  struct TEqual {
    using is_transparent = void;
    const bool* CaseSensitive;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return CompareUniqueTexts(TextOf(a), TextOf(b), *CaseSensitive) == 0;
    }
  };

  // A change of case rule settles the tail first: its index hashes by the
  // old rule.
  void UseCase(bool caseSensitive) {
    if (caseSensitive == FCaseSensitive) return;
    Settle();
    FCaseSensitive = caseSensitive;
  }

  // Binary search of the sorted part: the entry, or nullptr with index
  // where text belongs.
  T* FindSorted(WideStringView text, int& index) const {
    std::size_t lo = 0, hi = FItems.size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      const int c = CompareUniqueTexts(FItems[mid]->Text(), text, FCaseSensitive);
      if (c == 0) {
        index = static_cast<int>(mid);
        return FItems[mid].get();
      }
      if (c > 0)
        hi = mid;
      else
        lo = mid + 1;
    }
    index = static_cast<int>(lo);
    return nullptr;
  }

  bool FCaseSensitive = true;
  TItems FItems;
  TItems FPending;
  std::unordered_set<T*, THash, TEqual> FIndex{0, THash{&FCaseSensitive},
                                               TEqual{&FCaseSensitive}};
};

}  // namespace scandroft
