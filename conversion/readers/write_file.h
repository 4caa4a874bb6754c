// The text of Windows Write documents, as one line: the text pages with
// the paragraph table deciding what is kept.
#pragma once

#include "conversion/readers/document_base.h"

namespace scandroft {

class TWRIFile : public TMSWBaseDocument {
 public:
  static constexpr std::size_t kPageSize = 128;

  // Raises EConvertDocument "fcFirst wrong" for a property page that does
  // not follow on from the one before it.
  void LoadFromBuffer(std::string bytes) override;
};

}  // namespace scandroft
