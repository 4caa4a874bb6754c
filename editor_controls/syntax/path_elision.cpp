#include "editor_controls/syntax/path_elision.h"

#include <vector>

namespace scandroft {

namespace {

bool IsSeparator(WideChar ch) { return ch == u'/' || ch == u'\\'; }

bool IsLowSurrogate(WideChar ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

// name with `cut` code units taken from its middle; never splits a pair.
WideString CutMiddle(WideStringView name, std::size_t cut) {
  std::size_t keep = name.size() - cut;
  std::size_t head = (keep + 1) / 2;
  std::size_t tail = keep - head;
  if (head < name.size() && IsLowSurrogate(name[head])) --head;
  std::size_t tailStart = name.size() - tail;
  if (tailStart < name.size() && IsLowSurrogate(name[tailStart])) ++tailStart;
  WideString out(name.substr(0, head));
  out += kEllipsis;
  out += name.substr(tailStart);
  return out;
}

}  // namespace

WideString ElidePathMiddle(WideStringView path, int room,
                           const std::function<int(WideStringView)>& width) {
  if (width(path) <= room) return WideString(path);
  // The separators between the first component and the file name.
  std::vector<std::size_t> seps;
  for (std::size_t i = 1; i < path.size(); ++i)
    if (IsSeparator(path[i])) seps.push_back(i);
  const std::size_t nameStart = seps.empty() ? 0 : seps.back() + 1;
  if (seps.size() >= 2) {
    // Folders between seps[0] and seps.back(); drop k of them around the
    // middle, then keep only the first component and the name.
    const std::size_t inner = seps.size() - 1;
    for (std::size_t k = 1; k <= inner; ++k) {
      const std::size_t left = (inner - k) / 2;
      const std::size_t right = inner - k - left;
      WideString shown(path.substr(0, seps[left] + 1));
      shown += kEllipsis;
      shown += path.substr(seps[seps.size() - 1 - right]);
      if (width(shown) <= room) return shown;
    }
  }
  if (nameStart > 0) {
    WideString shown(1, kEllipsis);
    shown += path.substr(nameStart - 1);
    if (width(shown) <= room) return shown;
  }
  const WideStringView name = path.substr(nameStart);
  for (std::size_t cut = 1; cut + 2 <= name.size(); ++cut) {
    WideString shown = CutMiddle(name, cut);
    if (width(shown) <= room) return shown;
  }
  return WideString(1, kEllipsis);
}

}  // namespace scandroft
