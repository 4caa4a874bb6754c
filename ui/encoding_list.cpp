/*
 * Maps data formats to positions in a fixed list and in a combo box that puts dfBytes before that
 * list. Combo item 0 is dfBytes and item i + 1 is list entry i, so both combo functions must keep
 * the same shift.
 */
#include "ui/encoding_list.h"

#include "platform/exceptions.h"

namespace scandroft {

TVXDataFormat EncodingListEntry(int index) {
  if (index < 0 || index >= kEncodingListCount)
    throw ERangeError("Encoding list index out of range: " + std::to_string(index));
  return DataFormatListOrder[static_cast<std::size_t>(index)];
}

std::string EncodingListCaption(int index) {
  return DataFormatDescription(EncodingListEntry(index));
}

int EncodingListIndex(int format) {
  for (int i = kEncodingListCount - 1; i >= 0; --i)
    if (DataFormatListOrder[static_cast<std::size_t>(i)] == format) return i;
  return -1;
}

int EncodingComboItem(int format, int absentItem) {
  if (format == dfBytes) return 0;
  const int index = EncodingListIndex(format);
  return index < 0 ? absentItem : index + 1;
}

TVXDataFormat EncodingComboFormat(int item) {
  // An item outside the list, such as -1, gives dfBytes instead of reaching the exception in
  // EncodingListEntry.
  if (item < 1 || item > kEncodingListCount) return dfBytes;
  return EncodingListEntry(item - 1);
}

}  // namespace scandroft
