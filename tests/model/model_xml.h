// XML helpers of the model tests: elements written to a string, readers
// over a string.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "platform/streams.h"

namespace scandroft::modeltest {

// What Body writes, indented as stored files are.
inline std::string Written(const std::function<void(TVXXMLWriter&)>& body) {
  TMemoryStream stream;
  TVXXMLWriter writer(stream, true);
  body(writer);
  writer.Flush();
  return stream.ToString();
}

// A reader over Text, standing on the first start tag (its name read).
class XmlInput {
 public:
  explicit XmlInput(std::string text) : FText(std::move(text)), FStream(FText.data(), FText.size()) {
    FReader = std::make_unique<TVXXMLReader>(FStream);
    FReader->TryReadHeader();
    FReader->NextElement();
  }
  TVXXMLReader& Reader() { return *FReader; }

 private:
  std::string FText;
  TCustomMemoryStream FStream;
  std::unique_ptr<TVXXMLReader> FReader;
};

// The message of the EVXXMLReader that Body raises, or "(no error)".
inline std::string XmlError(const std::function<void()>& body) {
  try {
    body();
  } catch (const EVXXMLReader& e) {
    return e.Message();
  }
  return "(no error)";
}

}  // namespace scandroft::modeltest
