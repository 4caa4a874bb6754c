// Incremental colouring through the syntax-coloured model: random typing,
// removals, pastes, undo, redo and scrolling on a text of the block
// parser, and after every command the page a fresh model coloured whole
// paints, byte by byte and pixel by pixel.
#pragma once

#include <cstdint>
#include <string>

namespace scandroft::test {

// Runs `commands` random commands from a text made from seed, with the
// block parser colouring data above syncLimit bytes on its thread. Returns
// the first difference, or "".
std::string RunRandomModelCommands(std::uint32_t seed, int commands, std::int64_t syncLimit);

}  // namespace scandroft::test
