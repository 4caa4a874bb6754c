// Arbitrary bytes read as a stored XML document. The reader must end with
// its own error (EVXXMLReader) or succeed, whatever the input: no crash, no
// read outside the input, no hang, no other exception.
//
// The walk reads every attribute through every typed view and picks how to
// read each element's content by the first letter of its name, so one input
// reaches text, hexadecimal, data elements and skipping.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundations/foundations.h"
#include "foundations/xml_reader/xml_reader.h"
#include "platform/streams.h"

using namespace scandroft;

namespace {

void ReadValues(TVXXMLReader& R) {
  // Each view may refuse the value; that is the reader's own error.
  try { R.ValueAsAnsi(); } catch (const EVXXMLReader&) {}
  try { R.ValueAsDate(); } catch (const EVXXMLReader&) {}
  try { R.ValueAsDateTime(); } catch (const EVXXMLReader&) {}
  try { ValueAsDataFormat(R.ValueAsAnsi()); } catch (const EVXXMLReader&) {}
  try { R.ValueAsBoolean(); } catch (const EVXXMLReader&) {}
}

void Walk(TVXXMLReader& R) {
  std::vector<std::string> open;
  bool start = R.NextElement();
  while (true) {
    if (start) {
      const std::string name = R.Name;
      const char kind = name.empty() ? ' ' : name[0];
      if (kind == 'D') {
        R.ReadDataElement();
      } else if (kind == 's') {
        R.SkipElement();
      } else {
        while (R.NextAttribute()) ReadValues(R);
        if (kind == 'h') {
          AnsiString bytes;
          R.ReadElementHex("", bytes);
        } else if (kind == 't') {
          WideString text;
          R.ReadElementText("", text);
        } else if (R.HasContent) {
          open.push_back(name);
          WideString text;
          R.ReadText(text);
        }
      }
    } else {
      if (open.empty()) return;
      open.pop_back();
    }
    if (open.empty()) return;
    start = R.NextElement();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFoundations();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TCustomMemoryStream stream(Data, Size);
  try {
    TVXXMLReader reader(stream);
    if (!reader.TryReadHeader()) {
      // Input that is not XML at all still reads without harm.
    }
    Walk(reader);
  } catch (const EVXXMLReader&) {
  }
  return 0;
}
