/*
 * Turns the converter's results into plain values that tests can compare: a conversion error into
 * its message, editor text and line lists into UTF-8 strings, a folder into a list of names. The
 * functions keep no state, so tests may call them in any order.
 */
#include "tests/conversion/conversion_test_support.h"

#include <algorithm>

#include "conversion/convert_errors.h"
#include "conversion/readers/document_base.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "tests/support/data_contents.h"

namespace scandroft::test {

// Errors of types not derived from EConvertDocument pass through and fail the calling test.
std::string ConversionError(const std::function<void()>& action) {
  try {
    action();
  } catch (const EConvertDocument& e) {
    return e.Message();
  }
  return "(no error)";
}

std::string Fixture(const std::string& name) {
  return std::string(CONVERSION_FIXTURES) + "/" + name;
}

std::vector<std::string> MxrFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const TFileInfo& info : ListDirectory(folder))
    if (info.Name.rfind("mxr", 0) == 0) names.push_back(info.Name);
  // Sorting makes the result independent of the order in which the folder is listed.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Utf8Text(TVXEditorData& data) {
  return WideToUtf8(AllText(data));
}

std::string LinesText(const TMSWBaseDocument& document) {
  WideString text;
  for (int i = 0; i < document.Lines().Count(); ++i) text += document.Lines().Get(i);
  return WideToUtf8(text);
}

std::vector<std::string> Utf8Lines(const TWideStrings& lines) {
  std::vector<std::string> out;
  for (int i = 0; i < lines.Count(); ++i) out.push_back(WideToUtf8(lines.Get(i)));
  return out;
}

}  // namespace scandroft::test
