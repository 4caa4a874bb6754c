// One encoding definition of the preferences: which files it applies to
// (a wildcard mask list) and how they are decoded and saved.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundations/unicode/data_format.h"

namespace scandroft {

class TCustomIniFile;
class TFileMasks;

class TScandroftDataFormatPrefs {
 public:
  // A new definition: "New text encoding definition", no mask, the
  // system's code page, WriteBOM on, no detection.
  TScandroftDataFormatPrefs();
  ~TScandroftDataFormatPrefs();
  TScandroftDataFormatPrefs(const TScandroftDataFormatPrefs&) = delete;
  TScandroftDataFormatPrefs& operator=(const TScandroftDataFormatPrefs&) = delete;

  // A copy of the stored fields; its masks are built on its first lookup.
  std::unique_ptr<TScandroftDataFormatPrefs> Clone() const;

  // The keys of one definition's section. Missing keys read as an empty
  // caption and mask, the system's code page, no detection and WriteBOM
  // on; a format number that names no format reads as the system's code
  // page.
  void Load(const TCustomIniFile& settings, const std::string& section);
  void Save(TCustomIniFile& settings, const std::string& section) const;

  // True when a mask of FileMask matches: path is tested by masks that
  // hold "/", fileName by the others. A mask text of blanks only matches
  // nothing. The masks are built when first needed and again whenever
  // FileMask changed; not safe for two threads at once.
  bool Matches(std::string_view path, std::string_view fileName) const;

  std::string Caption;
  std::string FileMask;
  TVXDataFormat DataFormat;
  // Read the encoding from an XML declaration.
  bool DetectXML = false;
  // Files that look binary are read as bytes.
  bool DetectBinary = false;
  // Byte order marks and Unicode text decide the encoding.
  bool DetectUnicode = false;
  // A file saved in a Unicode encoding starts with a byte order mark.
  bool WriteBOM = true;

 private:
  mutable std::unique_ptr<TFileMasks> FMasks;
  mutable std::string FMasksText;
};

}  // namespace scandroft
