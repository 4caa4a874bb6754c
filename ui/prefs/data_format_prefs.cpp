#include "ui/prefs/data_format_prefs.h"

#include "pattern/syntax/file_masks.h"
#include "platform/settings.h"
#include "platform/strings.h"

namespace scandroft {

namespace {

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

}  // namespace

TScandroftDataFormatPrefs::TScandroftDataFormatPrefs()
    : Caption("New text encoding definition"), DataFormat(SystemDataFormat) {}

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

void TScandroftDataFormatPrefs::Load(const TCustomIniFile& Settings, const std::string& Section) {
  Caption = Settings.ReadString(Section, "Caption", "");
  FileMask = Settings.ReadString(Section, "FileMask", "");
  const int format = Settings.ReadInteger(Section, "DataFormat", SystemDataFormat);
  DataFormat = IsDefinedFormat(format) ? static_cast<TVXDataFormat>(format) : SystemDataFormat;
  DetectXML = Settings.ReadBool(Section, "DetectXML", false);
  DetectBinary = Settings.ReadBool(Section, "DetectBinary", false);
  DetectUnicode = Settings.ReadBool(Section, "DetectUnicode", false);
  WriteBOM = Settings.ReadBool(Section, "WriteBOM", true);
}

void TScandroftDataFormatPrefs::Save(TCustomIniFile& Settings, const std::string& Section) const {
  Settings.WriteString(Section, "Caption", Caption);
  Settings.WriteString(Section, "FileMask", FileMask);
  Settings.WriteInteger(Section, "DataFormat", DataFormat);
  Settings.WriteBool(Section, "DetectXML", DetectXML);
  Settings.WriteBool(Section, "DetectBinary", DetectBinary);
  Settings.WriteBool(Section, "DetectUnicode", DetectUnicode);
  Settings.WriteBool(Section, "WriteBOM", WriteBOM);
}

bool TScandroftDataFormatPrefs::Matches(std::string_view Path, std::string_view FileName) const {
  // A blank mask would read as "*.*" and take every file.
  if (IsBlank(FileMask)) return false;
  if (!FMasks || FMasksText != FileMask) {
    FMasks = std::make_unique<TFileMasks>(Utf8ToWide(FileMask),
                                          TMaskListOptions{.AllowEmpty = false, .RegexMode = false});
    FMasksText = FileMask;
  }
  return FMasks->Matches(Path, FileName);
}

}  // namespace scandroft
