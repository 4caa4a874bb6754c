// What the panes say when a stored file (an action, a file selection,
// results, a library) does not load: the error's own message and an
// explanation chosen by its class, as HTML for the assistant.
#pragma once

#include <exception>
#include <string>

namespace scandroft {

// The action pane puts the explanation first, the other panes the message.
enum TLoadErrorOrder { leExplanationFirst, leMessageFirst };

// A stored-file error is its own message; an XML reader error, a stream
// error and any other error add their explanation naming the file (without
// its folder), two line breaks apart. Text from outside is escaped.
std::string StoredFileLoadError(const std::exception& e, const std::string& fileName,
                                TLoadErrorOrder order);

}  // namespace scandroft
