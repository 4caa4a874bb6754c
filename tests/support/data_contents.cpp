/*
 * Wraps the editor data's output-argument getters as plain return values and builds byte lists.
 */
#include "tests/support/data_contents.h"

namespace scandroft::test {

std::string AllBytes(TVXEditorData& data) {
  AnsiString bytes;
  data.GetAllBytes(dfBytes, bytes);
  return bytes;
}

WideString AllText(TVXEditorData& data) {
  WideString text;
  data.GetAllText(text);
  return text;
}

TBytes ByteList(std::initializer_list<int> values) {
  TBytes bytes;
  // Keeps the low eight bits: 0x1FF becomes 0xFF.
  for (int value : values) bytes.push_back(static_cast<std::uint8_t>(value));
  return bytes;
}

}  // namespace scandroft::test
