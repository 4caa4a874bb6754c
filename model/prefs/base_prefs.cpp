#include "model/prefs/base_prefs.h"

#include <atomic>

#include "platform/settings.h"

namespace scandroft {

namespace {

constexpr char kSection[] = "Prefs";
constexpr char16_t kDefaultExclusion[] = u"*.bak;*.~*;Backup*;Working copy*";

std::atomic<TScandroftBasePrefs*> GlobalPrefs{nullptr};

}  // namespace

TScandroftBasePrefs* BasePrefs() { return GlobalPrefs.load(std::memory_order_acquire); }

void SetBasePrefs(TScandroftBasePrefs* Prefs) {
  GlobalPrefs.store(Prefs, std::memory_order_release);
}

TScandroftBasePrefs::TScandroftBasePrefs() { SetDefaults(); }

TScandroftBasePrefs::~TScandroftBasePrefs() {
  TScandroftBasePrefs* self = this;
  // A freed object must not stay installed.
  GlobalPrefs.compare_exchange_strong(self, nullptr);
}

void TScandroftBasePrefs::SetDefaults() {
  HiddenFiles = false;
  NetworkGlob = false;
  NetworkWorkgroup = true;
  PermanentExclusion = kDefaultExclusion;
  PermanentExclusionRegex = false;
  ShowSkippedBinaryFiles = true;
  DefaultBackupType = btMultiName;
  ResultsFold = false;
  UpdateExclusionMasks();
}

void TScandroftBasePrefs::Assign(const TScandroftBasePrefs& Source) {
  if (&Source == this) return;
  HiddenFiles = Source.HiddenFiles;
  NetworkGlob = Source.NetworkGlob;
  NetworkWorkgroup = Source.NetworkWorkgroup;
  PermanentExclusion = Source.PermanentExclusion;
  PermanentExclusionRegex = Source.PermanentExclusionRegex;
  PermanentExclusionChanged = Source.PermanentExclusionChanged;
  ShowSkippedBinaryFiles = Source.ShowSkippedBinaryFiles;
  DefaultBackupType = Source.DefaultBackupType;
  ResultsFold = Source.ResultsFold;
  UpdateExclusionMasks();
}

void TScandroftBasePrefs::UpdateExclusionMasks() {
  ExclusionMasks.SetMasks(PermanentExclusion,
                          TMaskListOptions{.AllowEmpty = true, .RegexMode = PermanentExclusionRegex});
}

void TScandroftBasePrefs::Load(const TCustomIniFile& Settings) {
  HiddenFiles = Settings.ReadBool(kSection, "HiddenFiles", HiddenFiles);
  NetworkGlob = Settings.ReadBool(kSection, "NetworkGlob", NetworkGlob);
  NetworkWorkgroup = Settings.ReadBool(kSection, "NetworkWorkgroup", NetworkWorkgroup);
  PermanentExclusion = Utf8ToWide(
      Settings.ReadString(kSection, "PermanentExclusion", WideToUtf8(PermanentExclusion)));
  PermanentExclusionRegex =
      Settings.ReadBool(kSection, "PermanentExclusionRegex", PermanentExclusionRegex);
  UpdateExclusionMasks();
  ShowSkippedBinaryFiles =
      Settings.ReadBool(kSection, "ShowSkippedBinaryFiles", ShowSkippedBinaryFiles);
  const int backupType = Settings.ReadInteger(kSection, "DefaultBackupType", DefaultBackupType);
  if (backupType >= btNone && backupType <= btHistory)
    DefaultBackupType = static_cast<TBackupType>(backupType);
  ResultsFold = Settings.ReadBool(kSection, "ResultsFold", ResultsFold);
}

void TScandroftBasePrefs::Save(TCustomIniFile& Settings) const {
  Settings.WriteBool(kSection, "HiddenFiles", HiddenFiles);
  Settings.WriteBool(kSection, "NetworkGlob", NetworkGlob);
  Settings.WriteBool(kSection, "NetworkWorkgroup", NetworkWorkgroup);
  Settings.WriteString(kSection, "PermanentExclusion", WideToUtf8(PermanentExclusion));
  Settings.WriteBool(kSection, "PermanentExclusionRegex", PermanentExclusionRegex);
  Settings.WriteBool(kSection, "ShowSkippedBinaryFiles", ShowSkippedBinaryFiles);
  Settings.WriteInteger(kSection, "DefaultBackupType", DefaultBackupType);
  Settings.WriteBool(kSection, "ResultsFold", ResultsFold);
}

}  // namespace scandroft
