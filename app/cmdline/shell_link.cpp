#include "app/cmdline/shell_link.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "app/cmdline/command_line.h"
#include "platform/exceptions.h"

namespace scandroft {

namespace {

// Values of desktop entries escape blanks, line breaks, tabs and the
// backslash itself.
std::string Unescape(const std::string& value) {
  std::string result;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      result += value[i];
      continue;
    }
    switch (value[++i]) {
      case 's': result += ' '; break;
      case 'n': result += '\n'; break;
      case 't': result += '\t'; break;
      case 'r': result += '\r'; break;
      default: result += value[i]; break;
    }
  }
  return result;
}

std::string Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

bool ReadSymbolicLink(const std::string& fileName, std::string& target) {
  struct stat info;
  if (lstat(fileName.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
  std::string buffer(static_cast<std::size_t>(info.st_size) + 256, '\0');
  ssize_t length = readlink(fileName.c_str(), buffer.data(), buffer.size());
  if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) return false;
  buffer.resize(static_cast<std::size_t>(length));
  if (buffer.empty()) return false;
  if (buffer[0] != '/') {
    std::string absolute = ExpandLongPathName(fileName);
    buffer = absolute.substr(0, absolute.rfind('/') + 1) + buffer;
  }
  target = ExpandLongPathName(buffer);
  return true;
}

}  // namespace

void TShellLink::Resolve(const std::string& fileName) {
  *this = TShellLink();
  if (ReadSymbolicLink(fileName, Path)) return;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw Exception("Cannot load " + fileName);
  bool inEntry = false, isLink = false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    std::size_t equals = line.find('=');
    if (!inEntry || equals == std::string::npos) continue;
    // Localised keys ("Comment[de]") keep their bracket and so are ignored.
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = Unescape(Trim(line.substr(equals + 1)));
    if (key == "Type") isLink = value == "Link";
    else if (key == "URL") Url = value;
    else if (key == "Comment") Description = value;
    else if (key == "Icon") IconPath = value;
    else if (key == "Path") WorkingDirectory = value;
  }
  if (!isLink) throw Exception("Cannot load " + fileName);
  if (Url.size() >= 5 && (Url.compare(0, 5, "file:") == 0 || Url.compare(0, 5, "FILE:") == 0)) {
    try {
      Path = FileUrlToPath(Url);
    } catch (const Exception&) {
      Path.clear();  // another host's file is no local target
    }
  } else if (!Url.empty() && Url[0] == '/') {
    Path = ExpandLongPathName(Url);
  }
}

}  // namespace scandroft
