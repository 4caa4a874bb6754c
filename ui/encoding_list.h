// The encodings a user picks from, shared by every list that offers them
// (the preferences dialog's encoding boxes, the action pane's target
// encodings): 56 formats in a fixed order, each shown with its
// description. A combo box over the list may have a first item of its own
// standing for value 0 (raw bytes, or "same as the source"), so its item
// i + 1 is the list's entry i.
#pragma once

#include <string>

#include "foundations/unicode/data_format.h"

namespace scandroft {

constexpr int kEncodingListCount = 56;

// Entry index (0 to 55); outside that range raises ERangeError.
TVXDataFormat EncodingListEntry(int index);
// What the user sees for entry index.
std::string EncodingListCaption(int index);
// The entry that holds format, searched from the end; -1 when none does.
int EncodingListIndex(int format);

// A combo box whose item 0 stands for value 0: dfBytes gives item 0, a
// listed format its entry + 1, any other value absentItem.
int EncodingComboItem(int format, int absentItem);
// The format of a combo item: item 0 and items outside 1 to 56 (none
// selected) give dfBytes.
TVXDataFormat EncodingComboFormat(int item);

// The formats that count as Unicode: values 1 to 7.
constexpr bool IsUnicodeEncoding(int format) { return format >= 1 && format <= 7; }

}  // namespace scandroft
