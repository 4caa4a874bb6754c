// Mouse buttons and modifier states as the views pass them to the models.
#pragma once

#include <cstdint>

namespace scandroft {

using TShift = std::uint16_t;
constexpr TShift ssShift = 0x01;
constexpr TShift ssAlt = 0x02;
constexpr TShift ssCtrl = 0x04;
constexpr TShift ssLeft = 0x08;
constexpr TShift ssRight = 0x10;
constexpr TShift ssMiddle = 0x20;
constexpr TShift ssDouble = 0x40;  // the press is the second of a double click

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

}  // namespace scandroft
