// What a pane remembers in the settings of its last object (the action,
// the file selection) when the user chose to keep search terms: the
// object's element inside a "scandroft" root with the format's version,
// kept as a binary value.
#pragma once

#include <functional>
#include <string>

namespace scandroft {

class TVXXMLReader;
class TVXXMLWriter;

// The value: content writes the element's attributes and children.
std::string RememberedXml(const char* element,
                          const std::function<void(TVXXMLWriter&)>& content);

// Hands read the reader on element's start tag when xml is such a value
// of a version this program reads (3.0, 3.1, 3.3); false, with nothing
// read, when it is not. What read raises, and errors of the XML, pass on.
bool ReadRememberedXml(const std::string& xml, const char* element,
                       const std::function<void(TVXXMLReader&)>& read);

}  // namespace scandroft
