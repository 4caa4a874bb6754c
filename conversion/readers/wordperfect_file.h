// The text of WordPerfect 6 and later documents: the byte codes of the
// document area, as one line.
#pragma once

#include <cstdint>

#include "conversion/readers/document_base.h"

namespace scandroft {

class TWordPerfectFile : public TMSWBaseDocument {
 public:
  // The major version of WordPerfect 6 and later documents.
  static constexpr std::uint8_t kMajorVersion = 2;

  void Clear() override;
  // Raises EConvertDocument for bytes without the "WPC" signature, another
  // major version, and damaged function codes.
  void LoadFromBuffer(std::string bytes) override;
  bool IsPasswordProtected() const override { return FEncryptionKey != 0; }

  // The signature at the start of a document's bytes.
  static bool HasSignature(std::string_view bytes);

 private:
  std::uint16_t FEncryptionKey = 0;
};

}  // namespace scandroft
