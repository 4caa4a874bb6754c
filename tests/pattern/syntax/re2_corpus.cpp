/*
 * Decodes Go string literals to raw bytes and walks the search data file, handing each pair of
 * regex and subject to a callback. Subjects collect under "strings" and stay until the next such
 * section, so each regex line after "regexps" runs against the whole list. One result line per
 * subject follows the regex, and the reader takes it off without using it.
 */
#include "tests/pattern/syntax/re2_corpus.h"

#include <fstream>
#include <vector>

namespace scandroft::test {
namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string UnquoteGo(const std::string& q) {
  std::string out;
  for (std::size_t i = 1; i + 1 < q.size(); ++i) {
    if (q[i] != '\\') {
      out += q[i];
      continue;
    }
    const char e = q[++i];
    // Leaves i on the last digit, since the loop's own increment steps past it.
    auto hex = [&](int digits) {
      char32_t v = std::stoul(q.substr(i + 1, digits), nullptr, 16);
      i += digits;
      return v;
    };
    switch (e) {
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'v': out += '\v'; break;
      case 'x': out += char(hex(2)); break;
      case 'u': AppendUtf8(out, hex(4)); break;
      case 'U': AppendUtf8(out, hex(8)); break;
      default:
        if (e >= '0' && e <= '7') {
          // e is already the first of the three octal digits, so only two more are stepped over:
          // \101 gives 'A'.
          out += char(std::stoul(q.substr(i, 3), nullptr, 8));
          i += 2;
        } else {
          out += e;
        }
    }
  }
  return out;
}

bool ForEachRe2Case(const std::function<void(const std::string&, const std::string&)>& visit) {
  std::ifstream in(kRe2SearchData);
  if (!in) return false;
  std::vector<std::string> strings;
  bool inStrings = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "strings" || line == "regexps") {
      inStrings = line == "strings";
      if (inStrings) strings.clear();
      continue;
    }
    if (line.empty() || line[0] != '"') continue;
    if (inStrings) {
      strings.push_back(UnquoteGo(line));
      continue;
    }
    const std::string regex = UnquoteGo(line);
    for (const std::string& subject : strings) {
      std::string results;
      std::getline(in, results);  // what RE2 found; not needed here
      visit(regex, subject);
    }
  }
  return true;
}

}  // namespace scandroft::test
