// Sets of UTF-16 code units as the optimiser builds them: one byte per unit,
// with the bounds of those set, so that sets made per branch of a long list
// stay cheap to read, copy and clear.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pattern/engine/unicode_access.h"

namespace scandroft::pattern_detail {

struct TUnitSet {
  std::vector<std::uint8_t> Bits = std::vector<std::uint8_t>(0x10000, 0);
  unsigned Lo = 0x10000, Hi = 0;

  void Set(unsigned d) {
    Bits[d] = 1;
    Lo = std::min(Lo, d);
    Hi = std::max(Hi, d);
  }
  bool Has(unsigned d) const { return Bits[d] != 0; }
  bool Empty() const { return Lo > Hi; }
  void Unite(const TUnitSet& o) {
    if (o.Empty()) return;
    for (unsigned d = o.Lo; d <= o.Hi; ++d) Bits[d] |= o.Bits[d];
    Lo = std::min(Lo, o.Lo);
    Hi = std::max(Hi, o.Hi);
  }
  void Fill() {
    std::fill(Bits.begin(), Bits.end(), 1);
    Lo = 0;
    Hi = 0xFFFF;
  }
  // Takes d out; the bounds may then be wider than the members until Tighten.
  void Remove(unsigned d) { Bits[d] = 0; }
  void Tighten() {
    while (Lo <= Hi && !Bits[Lo]) ++Lo;
    if (Lo > Hi) {
      Lo = 0x10000;
      Hi = 0;
      return;
    }
    while (!Bits[Hi]) --Hi;
  }
  // The units of the categories whose bits are set (clear with negated),
  // and every high surrogate where a pair may have one of them.
  void AddCategories(std::uint32_t categories, bool negated) {
    if (CategoriesReachAstral(negated ? ~categories : categories))
      for (unsigned d = 0xD800; d <= 0xDBFF; ++d) Set(d);
    for (unsigned cat = 0; cat < 32; ++cat) {
      if ((((categories >> cat) & 1u) != 0) == negated) continue;
      const std::span<const WideChar> units = UnitsOfCategory(std::uint8_t(cat));
      if (units.empty()) continue;
      std::uint8_t* bits = Bits.data();
      for (WideChar d : units) bits[d] = 1;
      Lo = std::min<unsigned>(Lo, units.front());
      Hi = std::max<unsigned>(Hi, units.back());
    }
  }
  void Clear() {
    if (!Empty()) std::fill(Bits.begin() + Lo, Bits.begin() + Hi + 1, 0);
    Lo = 0x10000;
    Hi = 0;
  }
};

}  // namespace scandroft::pattern_detail
