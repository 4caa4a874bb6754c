/*
 * Builds the paths of sockets and class links in the message folder and reads handles back from
 * text. An accepted name holds no "/" and does not start with ".", so a path made from it stays
 * directly in the folder; the path builders themselves check nothing.
 */
#include "platform/messages/message_names.h"

#include <limits>

namespace scandroft::messages {

bool IsClassName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name[0] == '.' || (name[0] >= '0' && name[0] <= '9'))
    return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

void CheckClassName(const std::string& name) {
  if (!IsClassName(name)) throw EArgumentError("\"%s\" is not a valid window class name", {name});
}

std::string WindowSocketPath(const std::string& folder, TWindowHandle window) {
  return folder + "/" + std::to_string(window);
}

std::string ClassLinkPath(const std::string& folder, const std::string& name) {
  return folder + "/" + name + ".window";
}

TWindowHandle ParseHandle(const std::string& text) {
  // Ten digits is the length of the largest handle, 2147483647, and 9999999999 still fits the
  // 64-bit sum.
  if (text.empty() || text.size() > 10) return 0;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  if (value > std::numeric_limits<TWindowHandle>::max()) return 0;
  return static_cast<TWindowHandle>(value);
}

}  // namespace scandroft::messages
