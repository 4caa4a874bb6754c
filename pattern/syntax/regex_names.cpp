// Property names and literal escaping of the regex grammar.
#include <algorithm>
#include <array>
#include <utility>

#include "pattern/syntax/regex_grammar.h"

namespace scandroft {

namespace {

char Lower(char C) { return (C >= 'A' && C <= 'Z') ? char(C + 32) : C; }
char Upper(char C) { return (C >= 'a' && C <= 'z') ? char(C - 32) : C; }

constexpr std::uint32_t Bit(int N) { return 1u << N; }
constexpr std::uint32_t kL = 0x1F, kM = 0xE0, kN = 0x700, kP = 0x3F800, kS = 0x3C0000,
                        kZ = 0x1C00000, kC = 0x3E000000;

}  // namespace

std::uint32_t UnicodeCategoryMask(std::string_view Name) {
  if (Name.size() == 1) {
    switch (Upper(Name[0])) {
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
  if (Name.size() == 2) {
    static constexpr std::array<const char*, 30> kCodes = {
        "lu", "ll", "lt", "lm", "lo", "mn", "mc", "me", "nd", "nl", "no", "pc", "pd", "ps", "pe",
        "pi", "pf", "po", "sm", "sc", "sk", "so", "zs", "zl", "zp", "cc", "cf", "cs", "co", "cn"};
    const char A = Lower(Name[0]), B = Lower(Name[1]);
    if (A == 'l' && B == '&') return Bit(0) | Bit(1) | Bit(2);
    for (std::size_t I = 0; I < kCodes.size(); ++I)
      if (kCodes[I][0] == A && kCodes[I][1] == B) return Bit(int(I));
    return 0;
  }
  std::string Key;
  for (char C : Name)
    if (C != ' ' && C != '-' && C != '_') Key += Lower(C);
  if (Key.size() < 3) return 0;
  if (Key.compare(0, 2, "in") == 0 || Key.compare(0, 2, "is") == 0) Key.erase(0, 2);
  if (Key.size() < 3) return 0;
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
    if (Key == Long) return Mask;
  return 0;
}

// NUL becomes "\x00", which the compiler reads as exactly U+0000 whatever
// follows ("\0" would swallow following octal digits).
std::string RegexEscapeLiteral(std::string_view Text) {
  static constexpr std::string_view kMeta = "$()*+.?[\\]^{|}";
  std::string Result;
  Result.reserve(Text.size() + 8);
  for (char C : Text) {
    if (C == '\0') {
      Result += "\\x00";
    } else {
      if (kMeta.find(C) != std::string_view::npos) Result += '\\';
      Result += C;
    }
  }
  return Result;
}

}  // namespace scandroft
