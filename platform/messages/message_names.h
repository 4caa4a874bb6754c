// File names in the message folder (internal to platform/messages).
#pragma once

#include <string>

#include "platform/messages/message_window.h"

namespace scandroft::messages {

// Raises EArgumentError unless name is usable as a class or mutex name:
// 1 to 64 letters, digits, "_", "-" or ".", not starting with "." or a digit.
void CheckClassName(const std::string& name);
bool IsClassName(const std::string& name);

// A window's socket: the handle in decimal.
std::string WindowSocketPath(const std::string& folder, TWindowHandle window);
// The link naming the newest window of a class: "<name>.window" -> handle.
std::string ClassLinkPath(const std::string& folder, const std::string& name);

// Reads a positive decimal handle (no sign, no blanks); 0 when it is not one.
TWindowHandle ParseHandle(const std::string& text);

}  // namespace scandroft::messages
