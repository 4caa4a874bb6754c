// Streams over byte strings for the XML tests.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/stream.h"

namespace scandroft::xmltest {

// Reads from a byte string; records each write separately.
class BytesStream : public TStream {
 public:
  explicit BytesStream(std::string Bytes = {}) : Bytes(std::move(Bytes)) {}
  std::int32_t Read(void* Buffer, std::int32_t Count) override {
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(Count), Bytes.size() - Pos);
    std::memcpy(Buffer, Bytes.data() + Pos, n);
    Pos += n;
    return static_cast<std::int32_t>(n);
  }
  std::int32_t Write(const void* Buffer, std::int32_t Count) override {
    Writes.emplace_back(static_cast<const char*>(Buffer), static_cast<std::size_t>(Count));
    Bytes.append(static_cast<const char*>(Buffer), static_cast<std::size_t>(Count));
    return Count;
  }
  std::string Bytes;
  std::size_t Pos = 0;
  std::vector<std::string> Writes;
};

}  // namespace scandroft::xmltest

#include "foundations/xml/xml_messages.h"
#include "foundations/xml/xml_reader.h"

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
