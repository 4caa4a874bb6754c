#include "pattern/syntax/unicode_categories.h"

namespace scandroft {

// Coarse classification until the Unicode tables are linked in: exact for
// ASCII and Latin-1, letters (Lo) for the other scripts, punctuation (Po) for
// the general punctuation and symbol blocks.
std::uint32_t RegexCategoryBit(char16_t C) {
  constexpr std::uint32_t Lu = 1u << 0, Ll = 1u << 1, Lo = 1u << 4, Nd = 1u << 8,
                          Pc = 1u << 11, Po = 1u << 17, Zs = 1u << 22, Cc = 1u << 25,
                          Cs = 1u << 27, Co = 1u << 28;
  if (C >= u'A' && C <= u'Z') return Lu;
  if (C >= u'a' && C <= u'z') return Ll;
  if (C >= u'0' && C <= u'9') return Nd;
  if (C == u'_') return Pc;
  if (C < 0x20 || (C >= 0x7F && C < 0xA0)) return Cc;
  if (C < 0xC0) return (C == 0xAA || C == 0xB5 || C == 0xBA) ? Ll : (C == 0xA0 ? Zs : Po);
  if (C == 0xD7 || C == 0xF7) return Po;
  if (C >= 0xD800 && C <= 0xDFFF) return Cs;
  if (C >= 0xE000 && C <= 0xF8FF) return Co;
  if ((C >= 0x2000 && C <= 0x2BFF) || (C >= 0x3000 && C <= 0x303F) ||
      (C >= 0xFE30 && C <= 0xFE4F) || (C >= 0xFF00 && C <= 0xFF0F))
    return Po;
  return C <= 0x24F ? (C < 0x100 ? (C < 0xDF ? Lu : Ll) : Ll) : Lo;
}

}  // namespace scandroft
