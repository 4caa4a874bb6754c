// doc2text [--twice] FILE
//
// Prints the converter's kind of FILE and the text it makes of it (UTF-8),
// or its error. --twice converts a second time and tells whether that came
// from the cache. Exit status: 0 converted or not a document, 1 the
// conversion failed, 2 bad command line.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "conversion/convert_errors.h"
#include "conversion/converter.h"
#include "foundations/editdata/editor_data.h"
#include "foundations/foundations.h"
#include "platform/strings.h"

using namespace scandroft;

namespace {

int Usage() {
  std::fputs("usage: doc2text [--twice] FILE\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  InitFoundations();
  bool twice = false;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--twice") == 0 && file.empty()) {
      twice = true;
    } else if (file.empty() && (argv[i][0] != '-' || std::strcmp(argv[i], "-") == 0)) {
      file = argv[i];
    } else {
      return Usage();
    }
  }
  if (file.empty()) return Usage();

  TScandroftConverter converter;
  const TConverterKind kind = TScandroftConverter::ConverterKind(file);
  std::printf("kind %d (%s)\n", kind, std::string(ConverterKindName(kind)).c_str());
  try {
    std::unique_ptr<TVXEditorData> data = converter.Convert(file, kind);
    if (!data) {
      std::puts("not converted: read as an ordinary file");
      return 0;
    }
    WideString text;
    data->GetAllText(text);
    const std::string utf8 = WideToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    if (twice) {
      const std::int64_t before = converter.ConversionCount();
      data = converter.Convert(file, kind);
      std::printf("%ssecond conversion: %s\n", utf8.empty() || utf8.back() == '\n' ? "" : "\n",
                  converter.ConversionCount() == before ? "from the cache" : "converted again");
    }
    return 0;
  } catch (const EConvertPassword& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "password-protected: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "error: %s\n", e.what());
  }
  return 1;
}
