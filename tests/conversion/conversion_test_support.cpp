#include "tests/conversion/conversion_test_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "foundations/editdata/editor_data.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace scandroft::test {

std::string Fixture(const std::string& name) {
  return std::string(CONVERSION_FIXTURES) + "/" + name;
}

std::vector<std::string> MxrFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const TFileInfo& info : ListDirectory(folder))
    if (info.Name.rfind("mxr", 0) == 0) names.push_back(info.Name);
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Utf8Text(TVXEditorData& data) {
  WideString text;
  data.GetAllText(text);
  return WideToUtf8(text);
}

}  // namespace scandroft::test
