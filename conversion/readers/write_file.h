// The text of Windows Write documents, as one line: the text pages with
// the paragraph table deciding what is kept.
#pragma once

#include <cstdint>
#include <string_view>

#include "conversion/readers/document_base.h"
#include "conversion/readers/write_output.h"

namespace scandroft {

class TWRIFile : public TMSWBaseDocument {
 public:
  static constexpr std::size_t kPageSize = 128;

  // Whether head (the file's first page, or all of it when shorter) starts
  // a Write document of fileSize bytes: its marks, and a text and a
  // paragraph table that lie inside the file.
  static bool HasHeader(std::string_view head, std::uint64_t fileSize);

  void Clear() override;
  // Raises EConvertDocument "The file is not a Write document." without
  // the header, and "fcFirst wrong" for a property page that does not
  // follow on from the one before it.
  void LoadFromBuffer(std::string bytes) override;

  // The first 94 bytes of the file as read, and its font table (empty when
  // it has none); kept for a caller, and the faces of RTF and HTML.
  const std::string& Header() const { return FHeader; }
  const TWRIFontList& Fonts() const { return FFonts; }

 private:
  void ReadFonts(std::string_view doc);
  // The character runs of the character property pages, for RTF and HTML.
  std::vector<TWriteRun> ReadCharRuns(std::string_view doc) const;

  std::string FHeader;
  TWRIFontList FFonts;
};

}  // namespace scandroft
