// The plain-text description of an action (undo history, library pane,
// results heading) and its one-line default label (undo list).
#pragma once

#include "platform/strings.h"

namespace scandroft {

class TScandroftAction;

// Lines joined by CR LF, none after the last: each a label right-aligned to
// the width of the longest label, ": " and the value; continuation lines
// (hexadecimal dumps, the collect target's encoding) line up with the
// values.
WideString GetDescription(const TScandroftAction& action);

// "Search and replace "a" with "b"", "Copy files containing 3 steps", ...;
// empty for actions without such a wording.
AnsiString GetDefaultLabel(const TScandroftAction& action);

// Upper-case hexadecimal pairs, 16 to a row, a double blank after the
// eighth; each row followed by three blanks and its bytes as characters of
// Default8BitDataFormat (a middle dot below 32). Rows are joined by CR LF
// and the blanks that line a continuation up with the value column.
WideString HexDump(std::string_view bytes);

// Upper-case hexadecimal pairs without separators.
AnsiString BytesToHex(std::string_view bytes);

// The width of the description's labels, computed once.
int DescriptionLabelWidth();

}  // namespace scandroft
