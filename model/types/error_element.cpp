/*
 * Reads one results-file error in strict order: the type attribute, no other attribute, then text
 * up to the end tag.
 */
#include "model/types/error_element.h"

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"

namespace scandroft {

void ReadErrorElement(TVXXMLReader& reader, TErrorType& kind, AnsiString& message) {
  if (!reader.NextAttribute() || reader.Name != "type") RaiseXMLMissingAttribute("type", "Error");
  kind = StrToErrorType(reader.ValueAsAnsi());
  if (reader.NextAttribute()) RaiseXMLInvalidAttribute(reader.Name, "Error");
  if (!reader.HasContent) {
    message.clear();
    return;
  }
  WideString text;
  reader.ReadText(text);
  // A child element makes NextElement return true and is refused; otherwise Name must hold the
  // closing "error".
  if (reader.NextElement()) RaiseXMLNoChildElements("Error");
  if (reader.Name != "error") RaiseXMLTagMismatch("error", reader.Name);
  message = WideToUtf8(text);
}

}  // namespace scandroft
