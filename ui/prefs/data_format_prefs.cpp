/*
 * Keeps one encoding definition, moves it to and from a settings section, and tests files against
 * its mask. The public fields can be changed at any time, so Matches compares FileMask with the
 * text its cached masks were built from and rebuilds them on a difference. A new stored field has
 * to be added to Clone, Load and Save alike.
 */
#include "ui/prefs/data_format_prefs.h"

#include "pattern/syntax/file_masks.h"
#include "platform/settings.h"
#include "platform/strings.h"

namespace scandroft {

namespace {

bool IsBlank(std::string_view text) {
  // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and count as
  // blank.
  for (char c : text)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

}  // namespace

TScandroftDataFormatPrefs::TScandroftDataFormatPrefs()
    : Caption("New text encoding definition"), DataFormat(SystemDataFormat) {}

// Defined here because the header only declares TFileMasks, and the unique_ptr needs the full type
// to delete it.
TScandroftDataFormatPrefs::~TScandroftDataFormatPrefs() = default;

std::unique_ptr<TScandroftDataFormatPrefs> TScandroftDataFormatPrefs::Clone() const {
  auto copy = std::make_unique<TScandroftDataFormatPrefs>();
  copy->Caption = Caption;
  copy->FileMask = FileMask;
  copy->DataFormat = DataFormat;
  copy->DetectXML = DetectXML;
  copy->DetectBinary = DetectBinary;
  copy->DetectUnicode = DetectUnicode;
  copy->WriteBOM = WriteBOM;
  return copy;
}

void TScandroftDataFormatPrefs::Load(const TCustomIniFile& settings, const std::string& section) {
  Caption = settings.ReadString(section, "Caption", "");
  FileMask = settings.ReadString(section, "FileMask", "");
  const int format = settings.ReadInteger(section, "DataFormat", SystemDataFormat);
  // The number is checked before the cast, so an unknown stored value never becomes a
  // TVXDataFormat.
  DataFormat = IsDefinedFormat(format) ? static_cast<TVXDataFormat>(format) : SystemDataFormat;
  DetectXML = settings.ReadBool(section, "DetectXML", false);
  DetectBinary = settings.ReadBool(section, "DetectBinary", false);
  DetectUnicode = settings.ReadBool(section, "DetectUnicode", false);
  WriteBOM = settings.ReadBool(section, "WriteBOM", true);
}

void TScandroftDataFormatPrefs::Save(TCustomIniFile& settings, const std::string& section) const {
  settings.WriteString(section, "Caption", Caption);
  settings.WriteString(section, "FileMask", FileMask);
  settings.WriteInteger(section, "DataFormat", DataFormat);
  settings.WriteBool(section, "DetectXML", DetectXML);
  settings.WriteBool(section, "DetectBinary", DetectBinary);
  settings.WriteBool(section, "DetectUnicode", DetectUnicode);
  settings.WriteBool(section, "WriteBOM", WriteBOM);
}

bool TScandroftDataFormatPrefs::Matches(std::string_view path, std::string_view fileName) const {
  // A blank mask would read as "*.*" and take every file.
  if (IsBlank(FileMask)) return false;
  if (!FMasks || FMasksText != FileMask) {
    FMasks = std::make_unique<TFileMasks>(Utf8ToWide(FileMask),
                                          TMaskListOptions{.AllowEmpty = false, .RegexMode = false});
    // Recorded only after the masks are built: if building throws, the old text stays and the next
    // call tries again.
    FMasksText = FileMask;
  }
  return FMasks->Matches(path, fileName);
}

}  // namespace scandroft
