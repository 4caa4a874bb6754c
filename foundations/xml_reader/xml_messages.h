// The messages of EVXXMLReader that the model readers raise for their own
// structure checks.
#pragma once

#include "platform/strings.h"

namespace scandroft {

[[noreturn]] void RaiseXMLInvalidAttribute(AnsiStringView Attribute, AnsiStringView ElementType);
[[noreturn]] void RaiseXMLMissingAttribute(AnsiStringView Attribute, AnsiStringView ElementType);
[[noreturn]] void RaiseXMLInvalidChild(AnsiStringView Child, AnsiStringView ElementType);
[[noreturn]] void RaiseXMLMissingChild(AnsiStringView Child, AnsiStringView ElementType);
[[noreturn]] void RaiseXMLMustBeEmpty(AnsiStringView ElementType);
[[noreturn]] void RaiseXMLNoAttributes(AnsiStringView ElementType);
[[noreturn]] void RaiseXMLNoChildElements(AnsiStringView ElementType);
[[noreturn]] void RaiseXMLTagMismatch(AnsiStringView Open, AnsiStringView Close);
// "<value>" is not a valid value for type "<type>" (enumerations, dates).
[[noreturn]] void RaiseXMLInvalidValue(AnsiStringView Value, AnsiStringView TypeName);

}  // namespace scandroft
