// Text forms the clipboard and the clips share.
#pragma once

#include "platform/strings.h"

namespace scandroft {

// Two upper-case hexadecimal digits per byte, lineBreak before every byte
// whose index is a non-zero multiple of 16: n bytes give one line per 16
// and no break at the end.
AnsiString HexText(AnsiStringView bytes, AnsiStringView lineBreak);

// The page address in the header of an "HTML Format" block: the printable
// run after "SourceURL:" within the first StartHTML characters; empty when
// either is missing or StartHTML is 0.
AnsiString HTMLSourceURL(AnsiStringView block);

}  // namespace scandroft
