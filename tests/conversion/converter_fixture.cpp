/*
 * Gives each converter test an empty temporary folder and a converter on it, whose Write and Excel
 * files go to one counting lambda. The lambda holds a pointer to the fixture and uses its count
 * and sheet headers at the time of the call, so a test may set them after construction, but the
 * converter must not outlive the fixture.
 */
#include "tests/conversion/converter_fixture.h"

#include "conversion/convert_errors.h"
#include "foundations/editdata/editor_data.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/support/file_io.h"

namespace scandroft::test {

ConverterTest::ConverterTest() : FTemp(FDir / "tmp") {
  CreateDir(FTemp);
  Recreate();
}

void ConverterTest::Recreate() {
  // Assignment alone would build the new converter before destroying the old one, and both would
  // work in the same folder for a moment.
  FConverter.reset();
  FConverter = std::make_unique<TScandroftConverter>(FTemp);
  // Text files starting "not mine" are not of the kind; "locked" ones are
  // password-protected.
  auto reader = [this](const std::string& fileName, TVXEditorData& output,
                       TConvertColumnHeaders& headers, TConvertNotices&) {
    // Counted first, so that refused and failed reads count too.
    ++FReaderCalls;
    if (!PathExists(fileName)) throw EConvertDocument("cannot open");
    const std::string bytes = ReadFile(fileName);
    if (bytes.rfind("not mine", 0) == 0) return false;
    if (bytes.rfind("locked", 0) == 0) throw EConvertPassword();
    TVXDataCursor cursor(0);
    output.LocateCursor(cursor);
    output.InsertText(cursor, Utf8ToWide(bytes));
    if (ConverterKindOf(fileName) == ckExcel) headers = FSheetHeaders;
    return true;
  };
  FConverter->SetReader(ckWrite, reader);
  FConverter->SetReader(ckExcel, reader);
}

std::string ConverterTest::CopyFixture(const std::string& fixture, const std::string& name) {
  const std::string path = FDir / name;
  CopyFile(Fixture(fixture), path, false);
  return path;
}

std::vector<std::string> ConverterTest::TempFiles() const { return MxrFiles(FTemp); }

}  // namespace scandroft::test
