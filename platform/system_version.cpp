/*
 * Builds a short description of the running system from the os-release text and uname.
 * ReadSystemVersion loads the text, OsReleaseName picks a display name from its KEY=value lines,
 * and Unquote strips the shell-style quoting. Failures raise nothing here: an unreadable file
 * counts as empty text, which ends in the name "Linux".
 */
#include "platform/system_version.h"

#include <sys/utsname.h>

#include <fstream>
#include <map>
#include <sstream>

namespace scandroft {

namespace {

// A value as the os-release format writes it: shell-like quotes, with
// backslash escapes inside double quotes.
std::string Unquote(const std::string& value) {
  if (value.size() < 2 || (value.front() != '"' && value.front() != '\'')) return value;
  const char quote = value.front();
  std::string out;
  for (std::size_t i = 1; i < value.size(); ++i) {
    const char c = value[i];
    // Text after the closing quote is dropped; if that quote is missing, the rest of the line is
    // taken.
    if (c == quote) break;
    // Inside single quotes a backslash is an ordinary character.
    if (quote == '"' && c == '\\' && i + 1 < value.size()) {
      out += value[++i];
      continue;
    }
    out += c;
  }
  return out;
}

std::string ReadWhole(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string OsReleaseName(const std::string& osReleaseText) {
  std::map<std::string, std::string> values;
  std::istringstream lines(osReleaseText);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    // Splits at the first '=', so values may contain more. A repeated key keeps its last value.
    values[line.substr(0, eq)] = Unquote(line.substr(eq + 1));
  }
  // operator[] yields an empty string for an absent key, so missing and empty entries are treated
  // alike.
  if (!values["PRETTY_NAME"].empty()) return values["PRETTY_NAME"];
  std::string name = values["NAME"].empty() ? "Linux" : values["NAME"];
  if (!values["VERSION"].empty()) name += " " + values["VERSION"];
  return name;
}

TSystemVersion ReadSystemVersion() {
  TSystemVersion version;
  std::string text = ReadWhole("/etc/os-release");
  if (text.empty()) text = ReadWhole("/usr/lib/os-release");
  version.Name = OsReleaseName(text);
  utsname names{};
  if (uname(&names) == 0) version.KernelRelease = names.release;
  return version;
}

}  // namespace scandroft
