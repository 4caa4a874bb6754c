// Streams over byte strings for the XML tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <string_view>

#include "platform/streams.h"

namespace scandroft::xmltest {

// A memory stream over a byte string that records each write separately.
class BytesStream : public TMemoryStream {
 public:
  explicit BytesStream(std::string_view initial = {}) {
    if (!initial.empty()) TMemoryStream::Write(initial.data(), initial.size());
    SetPosition(0);
  }
  std::size_t Write(const void* buffer, std::size_t count) override {
    Writes.emplace_back(static_cast<const char*>(buffer), count);
    return TMemoryStream::Write(buffer, count);
  }
  std::string Bytes() {
    return std::string(reinterpret_cast<const char*>(Memory()), static_cast<std::size_t>(Size()));
  }
  std::vector<std::string> Writes;
};

}  // namespace scandroft::xmltest

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"

namespace scandroft::xmltest {

// Walks a whole document the way the model readers do: every attribute
// read, text read with ReadText, end tags matched against the open
// elements. Returns the number of elements.
inline int WalkDocument(TVXXMLReader& r) {
  std::vector<std::string> open;
  int elements = 0;
  bool start = r.NextElement();
  while (true) {
    if (start) {
      ++elements;
      std::string name = r.Name;
      while (r.NextAttribute()) {
      }
      if (r.HasContent) {
        open.push_back(name);
        WideString text;
        r.ReadText(text);
      }
    } else {
      if (open.empty() || open.back() != r.Name)
        RaiseXMLTagMismatch(open.empty() ? "" : open.back(), r.Name);
      open.pop_back();
    }
    if (open.empty()) return elements;
    start = r.NextElement();
  }
}

// The byte offset of the first character, raw or referenced, that XML 1.0
// does not allow in a UTF-8 document (a control other than tab, LF and CR,
// U+FFFE, U+FFFF, a byte that is not UTF-8), or npos. References to
// surrogates are let through: the ASCII form writes pairs that way.
inline std::size_t FirstNonXmlChar(std::string_view bytes) {
  auto allowed = [](std::uint32_t c) {
    return c == 9 || c == 10 || c == 13 || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    std::uint32_t c = b;
    std::size_t length = 1;
    if (b >= 0xF0) c = b & 0x07, length = 4;
    else if (b >= 0xE0) c = b & 0x0F, length = 3;
    else if (b >= 0xC0) c = b & 0x1F, length = 2;
    else if (b >= 0x80) return i;
    if (i + length > bytes.size()) return i;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return i;
      c = (c << 6) | (next & 0x3F);
    }
    if (!allowed(c)) return i;
    if (b == '&' && i + 2 < bytes.size() && bytes[i + 1] == '#') {
      const bool hex = bytes[i + 2] == 'x';
      const std::size_t end = bytes.find(';', i);
      if (end == std::string_view::npos) return i;
      const std::string digits(bytes.substr(i + (hex ? 3 : 2), end - i - (hex ? 3 : 2)));
      const unsigned long value = std::stoul(digits, nullptr, hex ? 16 : 10);
      if (!allowed(static_cast<std::uint32_t>(value))) return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

}  // namespace scandroft::xmltest
