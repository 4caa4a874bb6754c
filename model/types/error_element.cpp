#include "model/types/error_element.h"

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"

namespace scandroft {

void ReadErrorElement(TVXXMLReader& Reader, TErrorType& Kind, AnsiString& Message) {
  if (!Reader.NextAttribute() || Reader.Name != "type") RaiseXMLMissingAttribute("type", "Error");
  Kind = StrToErrorType(Reader.ValueAsAnsi());
  if (Reader.NextAttribute()) RaiseXMLInvalidAttribute(Reader.Name, "Error");
  if (!Reader.HasContent) {
    Message.clear();
    return;
  }
  WideString text;
  Reader.ReadText(text);
  if (Reader.NextElement()) RaiseXMLNoChildElements("Error");
  if (Reader.Name != "error") RaiseXMLTagMismatch("error", Reader.Name);
  Message = WideToUtf8(text);
}

}  // namespace scandroft
