// Property names and literal escaping of the regex grammar.
#include <algorithm>
#include <array>
#include <utility>

#include "pattern/syntax/regex_grammar.h"

namespace scandroft {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

constexpr std::uint32_t Bit(int n) { return 1u << n; }
// Bit n stands for entry n of kCodes below, so each class is one run of bits: L is 0 to 4, M 5 to
// 7, N 8 to 10, P 11 to 17, S 18 to 21, Z 22 to 24 and C 25 to 29.
constexpr std::uint32_t kL = 0x1F, kM = 0xE0, kN = 0x700, kP = 0x3F800, kS = 0x3C0000,
                        kZ = 0x1C00000, kC = 0x3E000000;

}  // namespace

// The length of the name picks the lookup: one letter for a class, two for a single category, more
// for a long name. Case is ignored throughout, and 0 means the name is unknown.
std::uint32_t UnicodeCategoryMask(std::string_view name) {
  if (name.size() == 1) {
    switch (Upper(name[0])) {
      case 'C': return kC;
      case 'L': return kL;
      case 'M': return kM;
      case 'N': return kN;
      case 'P': return kP;
      case 'S': return kS;
      case 'Z': return kZ;
      default: return 0;
    }
  }
  if (name.size() == 2) {
    // The index is the bit number, so the order must stay in step with the class masks above and
    // kNames below: "nd" is entry 8 and gives 0x100.
    static constexpr std::array<const char*, 30> kCodes = {
        "lu", "ll", "lt", "lm", "lo", "mn", "mc", "me", "nd", "nl", "no", "pc", "pd", "ps", "pe",
        "pi", "pf", "po", "sm", "sc", "sk", "so", "zs", "zl", "zp", "cc", "cf", "cs", "co", "cn"};
    const char a = Lower(name[0]), b = Lower(name[1]);
    // "L&" has no entry of its own; it joins upper, lower and title case letters, giving 7.
    if (a == 'l' && b == '&') return Bit(0) | Bit(1) | Bit(2);
    for (std::size_t i = 0; i < kCodes.size(); ++i)
      if (kCodes[i][0] == a && kCodes[i][1] == b) return Bit(int(i));
    return 0;
  }
  std::string key;
  // Separators and case drop out, so "Uppercase_Letter" is looked up as "uppercaseletter". An
  // empty name also gets this far and fails the length test.
  for (char c : name)
    if (c != ' ' && c != '-' && c != '_') key += Lower(c);
  if (key.size() < 3) return 0;
  if (key.compare(0, 2, "in") == 0 || key.compare(0, 2, "is") == 0) key.erase(0, 2);
  if (key.size() < 3) return 0;
  // Keys must be spelled in lower case without separators, as that is what key holds. "assigned"
  // has the bits 0 to 28, leaving out only bit 29, "cn".
  static const std::pair<const char*, std::uint32_t> kNames[] = {
      {"letter", kL}, {"letter&", Bit(0) | Bit(1) | Bit(2)},
      {"uppercaseletter", Bit(0)}, {"lowercaseletter", Bit(1)}, {"titlecaseletter", Bit(2)},
      {"modifierletter", Bit(3)}, {"otherletter", Bit(4)},
      {"mark", kM}, {"nonspacingmark", Bit(5)}, {"spacingcombiningmark", Bit(6)},
      {"enclosingmark", Bit(7)},
      {"number", kN}, {"decimaldigitnumber", Bit(8)}, {"letternumber", Bit(9)},
      {"othernumber", Bit(10)},
      {"punctuation", kP}, {"connectorpunctuation", Bit(11)}, {"dashpunctuation", Bit(12)},
      {"openpunctuation", Bit(13)}, {"closepunctuation", Bit(14)},
      {"initialpunctuation", Bit(15)}, {"finalpunctuation", Bit(16)},
      {"otherpunctuation", Bit(17)},
      {"symbol", kS}, {"mathsymbol", Bit(18)}, {"currencysymbol", Bit(19)},
      {"modifiersymbol", Bit(20)}, {"othersymbol", Bit(21)},
      {"separator", kZ}, {"spaceseparator", Bit(22)}, {"lineseparator", Bit(23)},
      {"paragraphseparator", Bit(24)},
      {"other", kC}, {"control", Bit(25)}, {"format", Bit(26)}, {"surrogate", Bit(27)},
      {"privateuse", Bit(28)}, {"notassigned", Bit(29)}, {"unassigned", Bit(29)},
      {"assigned", 0x1FFFFFFF}, {"any", 0x3FFFFFFF}, {"all", 0x3FFFFFFF},
  };
  for (const auto& [Long, Mask] : kNames)
    if (key == Long) return Mask;
  return 0;
}

// NUL becomes "\x00", which the compiler reads as exactly U+0000 whatever
// follows ("\0" would swallow following octal digits).
std::string RegexEscapeLiteral(std::string_view text) {
  // "-" is not in the set, so it is passed on bare. The metacharacters are ASCII, so the bytes of
  // a multi-byte UTF-8 character are copied unchanged.
  static constexpr std::string_view kMeta = "$()*+.?[\\]^{|}";
  std::string result;
  result.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\0') {
      result += "\\x00";
    } else {
      if (kMeta.find(c) != std::string_view::npos) result += '\\';
      result += c;
    }
  }
  return result;
}

}  // namespace scandroft
