// The characters of WordPerfect's character sets 1 to 14, as its
// character-set tables give them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace scandroft {

// The UTF-16 text of character number of set (one character, or a letter
// and its combining mark); nullptr where the set has no such character.
// Set 0, ASCII, is not held here.
const char16_t* WordPerfectCharacter(std::uint8_t set, std::uint8_t number);

}  // namespace scandroft
