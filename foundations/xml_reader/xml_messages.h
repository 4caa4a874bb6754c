// The messages of EVXXMLReader that the model readers raise for their own
// structure checks.
#pragma once

#include "platform/strings.h"

namespace scandroft {

[[noreturn]] void RaiseXMLInvalidAttribute(AnsiStringView attribute, AnsiStringView elementType);
[[noreturn]] void RaiseXMLMissingAttribute(AnsiStringView attribute, AnsiStringView elementType);
[[noreturn]] void RaiseXMLInvalidChild(AnsiStringView child, AnsiStringView elementType);
[[noreturn]] void RaiseXMLMissingChild(AnsiStringView child, AnsiStringView elementType);
[[noreturn]] void RaiseXMLMustBeEmpty(AnsiStringView elementType);
[[noreturn]] void RaiseXMLNoAttributes(AnsiStringView elementType);
[[noreturn]] void RaiseXMLNoChildElements(AnsiStringView elementType);
[[noreturn]] void RaiseXMLTagMismatch(AnsiStringView open, AnsiStringView close);
// "<value>" is not a valid value for type "<type>" (enumerations, dates).
[[noreturn]] void RaiseXMLInvalidValue(AnsiStringView value, AnsiStringView typeName);

}  // namespace scandroft
