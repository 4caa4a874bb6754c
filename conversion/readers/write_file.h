// The text of Windows Write documents, as one line: the text pages with
// the paragraph table deciding what is kept.
#pragma once

#include <cstdint>
#include <string_view>

#include "conversion/readers/document_base.h"

namespace scandroft {

class TWRIFile : public TMSWBaseDocument {
 public:
  static constexpr std::size_t kPageSize = 128;

  // Whether head (the file's first page, or all of it when shorter) starts
  // a Write document of fileSize bytes: its marks, and a text and a
  // paragraph table that lie inside the file.
  static bool HasHeader(std::string_view head, std::uint64_t fileSize);

  // Raises EConvertDocument "The file is not a Write document." without
  // the header, and "fcFirst wrong" for a property page that does not
  // follow on from the one before it.
  void LoadFromBuffer(std::string bytes) override;
};

}  // namespace scandroft
