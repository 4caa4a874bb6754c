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
  explicit BytesStream(std::string_view Initial = {}) {
    if (!Initial.empty()) TMemoryStream::Write(Initial.data(), Initial.size());
    SetPosition(0);
  }
  std::size_t Write(const void* Buffer, std::size_t Count) override {
    Writes.emplace_back(static_cast<const char*>(Buffer), Count);
    return TMemoryStream::Write(Buffer, Count);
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
inline int WalkDocument(TVXXMLReader& R) {
  std::vector<std::string> open;
  int elements = 0;
  bool start = R.NextElement();
  while (true) {
    if (start) {
      ++elements;
      std::string name = R.Name;
      while (R.NextAttribute()) {
      }
      if (R.HasContent) {
        open.push_back(name);
        WideString text;
        R.ReadText(text);
      }
    } else {
      if (open.empty() || open.back() != R.Name)
        RaiseXMLTagMismatch(open.empty() ? "" : open.back(), R.Name);
      open.pop_back();
    }
    if (open.empty()) return elements;
    start = R.NextElement();
  }
}

}  // namespace scandroft::xmltest
