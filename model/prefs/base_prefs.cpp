/*
 * Holds the core model's preferences, moves them to and from the settings store, and publishes one
 * object to the whole process through an atomic pointer. ExclusionMasks is derived from two of the
 * fields, so SetDefaults, Assign and Load each rebuild it once both are in place; code that sets
 * those fields directly must call UpdateExclusionMasks itself. Just the pointer is atomic, not the
 * fields behind it. A new stored field needs a line in SetDefaults, Assign, Load and Save alike.
 */
#include "model/prefs/base_prefs.h"

#include <atomic>

#include "platform/settings.h"

namespace scandroft {

namespace {

constexpr char kSection[] = "Prefs";
constexpr char16_t kDefaultExclusion[] = u"*.bak;*.~*;Backup*;Working copy*";

std::atomic<TScandroftBasePrefs*> GlobalPrefs{nullptr};

}  // namespace

// Pairs with the release store in SetBasePrefs: a thread that sees the pointer also sees
// everything written to the object before it was installed.
TScandroftBasePrefs* BasePrefs() { return GlobalPrefs.load(std::memory_order_acquire); }

void SetBasePrefs(TScandroftBasePrefs* prefs) {
  GlobalPrefs.store(prefs, std::memory_order_release);
}

TScandroftBasePrefs::TScandroftBasePrefs() { SetDefaults(); }

TScandroftBasePrefs::~TScandroftBasePrefs() {
  // The exchange clears the pointer only if this very object is installed; destroying another one
  // leaves it alone. It needs a variable of its own because a failed exchange overwrites it with
  // the installed pointer.
  TScandroftBasePrefs* self = this;
  // A freed object must not stay installed.
  GlobalPrefs.compare_exchange_strong(self, nullptr);
}

// Not virtual, and called from the constructor, so it never reaches the fields of a derived class.
// PermanentExclusionChanged keeps its value.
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

void TScandroftBasePrefs::Assign(const TScandroftBasePrefs& source) {
  if (&source == this) return;
  HiddenFiles = source.HiddenFiles;
  NetworkGlob = source.NetworkGlob;
  NetworkWorkgroup = source.NetworkWorkgroup;
  PermanentExclusion = source.PermanentExclusion;
  PermanentExclusionRegex = source.PermanentExclusionRegex;
  PermanentExclusionChanged = source.PermanentExclusionChanged;
  ShowSkippedBinaryFiles = source.ShowSkippedBinaryFiles;
  DefaultBackupType = source.DefaultBackupType;
  ResultsFold = source.ResultsFold;
  UpdateExclusionMasks();
}

void TScandroftBasePrefs::UpdateExclusionMasks() {
  ExclusionMasks.SetMasks(PermanentExclusion,
                          TMaskListOptions{.AllowEmpty = true, .RegexMode = PermanentExclusionRegex});
}

void TScandroftBasePrefs::Load(const TCustomIniFile& settings) {
  HiddenFiles = settings.ReadBool(kSection, "HiddenFiles", HiddenFiles);
  NetworkGlob = settings.ReadBool(kSection, "NetworkGlob", NetworkGlob);
  NetworkWorkgroup = settings.ReadBool(kSection, "NetworkWorkgroup", NetworkWorkgroup);
  PermanentExclusion = Utf8ToWide(
      settings.ReadString(kSection, "PermanentExclusion", WideToUtf8(PermanentExclusion)));
  PermanentExclusionRegex =
      settings.ReadBool(kSection, "PermanentExclusionRegex", PermanentExclusionRegex);
  // Has to wait for both keys above, since the text is compiled according to the regex flag.
  UpdateExclusionMasks();
  ShowSkippedBinaryFiles =
      settings.ReadBool(kSection, "ShowSkippedBinaryFiles", ShowSkippedBinaryFiles);
  const int backupType = settings.ReadInteger(kSection, "DefaultBackupType", DefaultBackupType);
  // Tested as an integer before the cast, so no value outside the enumeration's range gets into
  // the field.
  if (backupType >= btNone && backupType <= btHistory)
    DefaultBackupType = static_cast<TBackupType>(backupType);
  ResultsFold = settings.ReadBool(kSection, "ResultsFold", ResultsFold);
}

void TScandroftBasePrefs::Save(TCustomIniFile& settings) const {
  settings.WriteBool(kSection, "HiddenFiles", HiddenFiles);
  settings.WriteBool(kSection, "NetworkGlob", NetworkGlob);
  settings.WriteBool(kSection, "NetworkWorkgroup", NetworkWorkgroup);
  settings.WriteString(kSection, "PermanentExclusion", WideToUtf8(PermanentExclusion));
  settings.WriteBool(kSection, "PermanentExclusionRegex", PermanentExclusionRegex);
  settings.WriteBool(kSection, "ShowSkippedBinaryFiles", ShowSkippedBinaryFiles);
  settings.WriteInteger(kSection, "DefaultBackupType", DefaultBackupType);
  settings.WriteBool(kSection, "ResultsFold", ResultsFold);
}

}  // namespace scandroft
