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

void ReadValues(TVXXMLReader& r) {
  // Each view may refuse the value; that is the reader's own error.
  try { r.ValueAsAnsi(); } catch (const EVXXMLReader&) {}
  try { r.ValueAsDate(); } catch (const EVXXMLReader&) {}
  try { r.ValueAsDateTime(); } catch (const EVXXMLReader&) {}
  try { ValueAsDataFormat(r.ValueAsAnsi()); } catch (const EVXXMLReader&) {}
  try { r.ValueAsBoolean(); } catch (const EVXXMLReader&) {}
}

void Walk(TVXXMLReader& r) {
  std::vector<std::string> open;
  bool start = r.NextElement();
  while (true) {
    if (start) {
      const std::string name = r.Name;
      const char kind = name.empty() ? ' ' : name[0];
      if (kind == 'D') {
        r.ReadDataElement();
      } else if (kind == 's') {
        r.SkipElement();
      } else {
        while (r.NextAttribute()) ReadValues(r);
        if (kind == 'h') {
          AnsiString bytes;
          r.ReadElementHex("", bytes);
        } else if (kind == 't') {
          WideString text;
          r.ReadElementText("", text);
        } else if (r.HasContent) {
          open.push_back(name);
          WideString text;
          r.ReadText(text);
        }
      }
    } else {
      if (open.empty()) return;
      open.pop_back();
    }
    if (open.empty()) return;
    start = r.NextElement();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFoundations();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TCustomMemoryStream stream(data, size);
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
