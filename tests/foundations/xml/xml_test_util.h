// Streams over byte strings for the XML tests.
#pragma once

#include <algorithm>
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

}  // namespace scandroft::xmltest
