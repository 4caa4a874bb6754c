#include "app/panes/remembered_xml.h"

#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "platform/streams.h"

namespace scandroft {

std::string RememberedXml(const char* element,
                          const std::function<void(TVXXMLWriter&)>& content) {
  TMemoryStream stream;
  TVXXMLWriter writer(stream, false);
  writer.WriteHeader(false);
  writer.OpenElement("scandroft");
  writer.WriteAttribute("version", u"3.3");
  writer.OpenElement(element);
  content(writer);
  writer.CloseElement(element);
  writer.CloseElement("scandroft");
  writer.Flush();
  return stream.ToString();
}

bool ReadRememberedXml(const std::string& xml, const char* element,
                       const std::function<void(TVXXMLReader&)>& read) {
  if (xml.empty()) return false;
  TMemoryStream stream;
  stream.WriteBuffer(xml.data(), xml.size());
  stream.SetPosition(0);
  TVXXMLReader reader(stream);
  reader.TryReadHeader();
  bool ok = reader.NextElement() && reader.Name == "scandroft";
  bool versioned = false;
  while (ok && reader.NextAttribute())
    if (reader.Name == "version") {
      versioned = true;
      ok = reader.Value == u"3.0" || reader.Value == u"3.1" || reader.Value == u"3.3";
    }
  if (!ok || !versioned || !reader.HasContent || !reader.NextElement() || reader.Name != element)
    return false;
  read(reader);
  return true;
}

}  // namespace scandroft
