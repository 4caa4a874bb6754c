// The whole contents of editor data, for comparing in tests.
#pragma once

#include <initializer_list>
#include <string>

#include "foundations/editdata/editor_data.h"

namespace scandroft::test {

// Every stored byte, unconverted.
std::string AllBytes(TVXEditorData& data);
// The whole text as the data decodes it.
WideString AllText(TVXEditorData& data);
// Bytes written as numbers: ByteList({0xEF, 0xBB, 0xBF}).
TBytes ByteList(std::initializer_list<int> values);

}  // namespace scandroft::test
