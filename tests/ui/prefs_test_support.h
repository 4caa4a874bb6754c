// What the preference tests share: a pinned code page, home folder and
// set of installed schemes, and loading from INI text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundations/unicode/data_format.h"
#include "platform/settings.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "ui/prefs/installed_schemes.h"
#include "ui/prefs/prefs.h"
#include "ui/prefs/proxy_settings.h"

namespace scandroft::test {

// Runs with the system code page of locale (win1252 for "C"), a fresh
// home folder without a documents folder and no installed schemes, so the
// defaults are fixed.
class TPrefsTest : public testing::Test {
 protected:
  explicit TPrefsTest(const char* locale = "C")
      : FHome("HOME", FDir.Path()), FConfig("XDG_CONFIG_HOME", nullptr) {
    InitDataFormats(locale);
    ListInstalledSchemes(FDir / "no schemes");
    ResetProxySettings();
  }
  ~TPrefsTest() override {
    ResetProxySettings();
    InitDataFormats(ThreadLocaleName());
    ListInstalledSchemes(SchemeFolder());
  }

  const std::string& Home() const { return FDir.Path(); }
  // The program's proxy settings are loaded with the preferences: each test
  // starts from the defaults, without detection.
  static void ResetProxySettings() { ProxySettings() = TProxySettings{TProxySettings::TNoDetection{}}; }

 private:
  TTempDir FDir;
  TScopedEnv FHome;
  TScopedEnv FConfig;
};

inline void LoadFromText(TScandroftPrefs& prefs, const std::string& text) {
  TMemIniFile store("");
  EXPECT_EQ(store.SetText(text), "") << text;
  prefs.LoadPrefs(store);
}

inline std::string SavedText(const TScandroftPrefs& prefs) {
  TMemIniFile store("");
  prefs.SavePrefs(store);
  return store.ToText();
}

}  // namespace scandroft::test
