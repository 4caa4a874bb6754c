// Whether data read as UTF-8 is 8-bit text: what is written into it must
// take the form its bytes were read in.
#pragma once

namespace scandroft {

class TVXEditorData;

// True when the bytes of Data, read as UTF-8, hold at least one byte that is
// not UTF-8 and no character of several bytes: the high bytes were read as
// themselves (detect_format.cpp).
bool ReadsAsEightBitText(TVXEditorData& data);

}  // namespace scandroft
