/*
 * Checks how the scan preferences turn their exclusion text into masks, and how they travel
 * through an in-memory ini store. Text and mode flag are plain settings, while the masks are
 * derived from them, so the tests that set these directly call UpdateExclusionMasks before
 * matching, and those using Load or Assign expect the rebuild to have happened. Matching is judged
 * on names alone, and no file is created.
 */
#include <gtest/gtest.h>

#include "model/prefs/base_prefs.h"
#include "platform/settings.h"

namespace scandroft {
namespace {

bool Excluded(TScandroftBasePrefs& p, const char* name) {
  return p.ExclusionMasks.Matches(std::string("/d/") + name, name);
}

TEST(BasePrefs, DefaultsExcludeBackupsAndWorkingCopies) {
  TScandroftBasePrefs prefs;
  EXPECT_EQ(prefs.PermanentExclusion, u"*.bak;*.~*;Backup*;Working copy*");
  EXPECT_TRUE(prefs.ExclusionMasks.Valid());
  // Each name hits one default mask; the lower-case "working copy of b" matches only because case
  // is ignored.
  for (const char* name : {"a.bak", "notes.~txt", "Backup 2 of a.txt", "working copy of b"})
    EXPECT_TRUE(Excluded(prefs, name)) << name;
  // A mask must cover the whole name: "bak" lacks the dot, "a.bak.txt" goes on after .bak, and
  // "MyBackup" has text before Backup.
  for (const char* name : {"a.txt", "bak", "a.bak.txt", "MyBackup"})
    EXPECT_FALSE(Excluded(prefs, name)) << name;
}

TEST(BasePrefs, LoadFromAnEmptyStoreKeepsTheDefaults) {
  TMemIniFile ini("");
  TScandroftBasePrefs prefs;
  prefs.Load(ini);
  TMemIniFile saved("");
  prefs.Save(saved);
  TScandroftBasePrefs fresh;
  TMemIniFile expected("");
  fresh.Save(expected);
  EXPECT_EQ(saved.ToText(), expected.ToText());
  // The literal pins key names, order and default values, which comparing two default objects
  // cannot do.
  EXPECT_EQ(saved.ToText(),
            "[Prefs]\nHiddenFiles=0\nNetworkGlob=0\nNetworkWorkgroup=1\n"
            "PermanentExclusion=*.bak;*.~*;Backup*;Working copy*\nPermanentExclusionRegex=0\n"
            "ShowSkippedBinaryFiles=1\nDefaultBackupType=4\nResultsFold=0\n");
}

TEST(BasePrefs, SaveAndLoadEveryKey) {
  TScandroftBasePrefs prefs;
  prefs.HiddenFiles = true;
  prefs.NetworkGlob = true;
  prefs.NetworkWorkgroup = false;
  // Two regexes split at the semicolon; the accented letter and the space must survive the round
  // trip.
  prefs.PermanentExclusion = u"^tmp\u00E9 ;\\.o$";
  prefs.PermanentExclusionRegex = true;
  prefs.PermanentExclusionChanged = true;
  prefs.ShowSkippedBinaryFiles = false;
  prefs.DefaultBackupType = btHistory;
  prefs.ResultsFold = true;
  TMemIniFile ini("");
  prefs.Save(ini);
  // The changed flag is session state: set above, it must neither reach the store nor come back
  // from Load.
  EXPECT_FALSE(ini.ValueExists("Prefs", "PermanentExclusionChanged"));
  TScandroftBasePrefs loaded;
  loaded.Load(ini);
  EXPECT_TRUE(loaded.HiddenFiles);
  EXPECT_TRUE(loaded.NetworkGlob);
  EXPECT_FALSE(loaded.NetworkWorkgroup);
  EXPECT_EQ(loaded.PermanentExclusion, prefs.PermanentExclusion);
  EXPECT_TRUE(loaded.PermanentExclusionRegex);
  EXPECT_FALSE(loaded.PermanentExclusionChanged);
  EXPECT_FALSE(loaded.ShowSkippedBinaryFiles);
  EXPECT_EQ(loaded.DefaultBackupType, btHistory);
  EXPECT_TRUE(loaded.ResultsFold);
  EXPECT_TRUE(Excluded(loaded, "a.o"));
  // Upper-case É against the stored é shows that case is ignored beyond ASCII too.
  EXPECT_TRUE(Excluded(loaded, "TMP\u00C9 x"));
}

TEST(BasePrefs, EmptyExclusionExcludesNothing) {
  TScandroftBasePrefs prefs;
  prefs.PermanentExclusion = u" ";
  prefs.UpdateExclusionMasks();
  EXPECT_TRUE(prefs.ExclusionMasks.Valid());
  EXPECT_EQ(prefs.ExclusionMasks.Count(), 0);
  EXPECT_FALSE(Excluded(prefs, "a.bak"));
  EXPECT_FALSE(Excluded(prefs, "x"));
}

TEST(BasePrefs, AssignAndLoadRebuildTheMasksInTheNewMode) {
  TScandroftBasePrefs source;
  source.PermanentExclusion = u"^a.*z$";
  source.PermanentExclusionRegex = true;
  source.PermanentExclusionChanged = true;
  TScandroftBasePrefs prefs;
  prefs.PermanentExclusion = source.PermanentExclusion;
  prefs.UpdateExclusionMasks();
  EXPECT_FALSE(Excluded(prefs, "abcz"));  // a wildcard: only that very name
  prefs.Assign(source);
  EXPECT_TRUE(prefs.ExclusionMasks.RegexMode());
  EXPECT_TRUE(Excluded(prefs, "abcz"));
  EXPECT_TRUE(prefs.PermanentExclusionChanged);

  TMemIniFile ini("");
  // Only the mode is stored, so Load keeps the current text and rereads it as a wildcard: ^, the
  // dot and $ become literal, and "abcz" stops matching.
  ini.WriteBool("Prefs", "PermanentExclusionRegex", false);
  prefs.Load(ini);
  EXPECT_FALSE(prefs.ExclusionMasks.RegexMode());
  EXPECT_FALSE(Excluded(prefs, "abcz"));
  EXPECT_TRUE(Excluded(prefs, "^a.*z$"));
}

TEST(BasePrefs, InvalidExclusionIsReportedNotEmpty) {
  TScandroftBasePrefs prefs;
  // The first regex compiles and the second does not; the error must name just the failing one.
  prefs.PermanentExclusion = u"\\.bak$;(unclosed";
  prefs.PermanentExclusionRegex = true;
  prefs.UpdateExclusionMasks();
  EXPECT_FALSE(prefs.ExclusionMasks.Valid());
  EXPECT_FALSE(prefs.ExclusionMasks.ErrorMessage().empty());
  EXPECT_EQ(prefs.ExclusionMasks.ErrorMask(), "(unclosed");
}

TEST(BasePrefs, BackupTypeOutsideItsValuesKeepsTheCurrentOne) {
  // 260 is 256 + 4, so cutting it to a byte before the range check would turn it into the valid
  // value 4.
  for (int stored : {-1, 8, 260}) {
    TMemIniFile ini("");
    ini.WriteInteger("Prefs", "DefaultBackupType", stored);
    TScandroftBasePrefs prefs;
    prefs.DefaultBackupType = btSingleBak;
    prefs.Load(ini);
    EXPECT_EQ(prefs.DefaultBackupType, btSingleBak) << stored;
  }
  // Zero is a real value, not a sign of a missing key.
  TMemIniFile ini("");
  ini.WriteInteger("Prefs", "DefaultBackupType", 0);
  TScandroftBasePrefs prefs;
  prefs.Load(ini);
  EXPECT_EQ(prefs.DefaultBackupType, btNone);
}

}  // namespace
}  // namespace scandroft
