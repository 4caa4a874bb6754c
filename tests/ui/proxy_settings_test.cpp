// The proxy settings: detection from the values a system keeps and from
// the environment's proxy URLs, what ApplyTo sets on a client, and the
// password kept protected in the store.
#include "ui/prefs/proxy_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "platform/http_interface.h"
#include "platform/secret/protected_text.h"
#include "platform/settings.h"
#include "tests/support/file_io.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/prefs_test_support.h"

namespace scandroft::test {
namespace {

using TEnable = std::optional<std::variant<std::int32_t, std::string>>;

struct TDetectCase {
  TEnable Enable;
  std::optional<std::string> Server;
  bool UseProxy;
  std::string Host;
  std::int32_t Port;
};

TEST(ProxyDetection, ReadsTheEnableSwitchAndTheProxyText) {
  const std::string none;
  const TDetectCase cases[] = {
      {std::string("1"), "proxy:3128", true, "proxy", 3128},
      {1, "Proxy.Example.COM", true, "proxy.example.com", 8080},
      {0, "proxy:3128", false, "", 8080},
      {std::string("0"), "proxy:3128", false, "", 8080},
      {std::string("yes"), "proxy:3128", false, "", 8080},
      {std::nullopt, "proxy:3128", false, "", 8080},
      {1, std::nullopt, false, "", 8080},
      {1, "host:", true, "host", 8080},
      {1, "host:abc", true, "host", 8080},
      {1, "ftp=f:21;http=Web.Proxy:8000;https=s:443", true, "web.proxy", 8000},
      {1, "http=web.proxy;https=s", true, "web.proxy", 8080},
      {1, "http=web.proxy:x", true, "web.proxy", 8080},
      {1, "ftp=f:21;https=s:443", true, "", 8080},
      // Ports that are no port: as if the text were no number.
      {1, "host:0", false, "", 8080},
      {1, "host:70000", false, "", 8080},
      {1, "host:99999999999", false, "", 8080},
      {1, "http=h:0;ftp=f", false, "", 8080},
      {1, "host:65535", true, "host", 65535},
  };
  for (const auto& c : cases) {
    TProxySettings settings{TProxySettings::TNoDetection{}};
    settings.DetectedUseProxy = true;
    settings.DetectedServer = "stale";
    settings.DetectSystemProxy({c.Enable, c.Server});
    std::string label = c.Server.value_or("(none)");
    EXPECT_EQ(settings.DetectedUseProxy, c.UseProxy) << label;
    EXPECT_EQ(settings.DetectedServer, c.Host) << label;
    EXPECT_EQ(settings.DetectedPort, c.Port) << label;
  }
}

TEST(ProxyDetection, TakesTheEnvironmentsProxyUrl) {
  struct TCase {
    const char* Lower;
    const char* Upper;
    bool UseProxy;
    std::string Host;
    std::int32_t Port;
  } cases[] = {
      {"http://user:p%40ss@Proxy.Local:3128/", nullptr, true, "proxy.local", 3128},
      {"proxy.local:8000", nullptr, true, "proxy.local", 8000},
      {"https://p.example:443/path?x=1#y", nullptr, true, "p.example", 443},
      {"http://p.example", nullptr, true, "p.example", 8080},
      {nullptr, "http://upper:1234", true, "upper", 1234},
      {"http://lower:1", "http://upper:2", true, "lower", 1},
      {"", "http://upper:2", true, "upper", 2},
      {"", nullptr, false, "", 8080},
      {nullptr, nullptr, false, "", 8080},
      {"http://host:0/", nullptr, false, "", 8080},
  };
  for (const auto& c : cases) {
    TScopedEnv lower("http_proxy", c.Lower);
    TScopedEnv upper("HTTP_PROXY", c.Upper);
    TProxySettings settings;
    std::string label = std::string(c.Lower ? c.Lower : "-") + " / " + (c.Upper ? c.Upper : "-");
    EXPECT_EQ(settings.DetectedUseProxy, c.UseProxy) << label;
    EXPECT_EQ(settings.DetectedServer, c.Host) << label;
    EXPECT_EQ(settings.DetectedPort, c.Port) << label;
    EXPECT_TRUE(settings.AutoDetect);
    EXPECT_EQ(settings.ProxyPort, 8080);
  }
}

// Writes down what is set on it.
class TRecordingClient : public IHttpProxyClient {
 public:
  std::vector<std::string> Calls;
  void ClearProxy() override { Calls.push_back("clear"); }
  void SetProxy(const std::string& host, int port) override {
    Calls.push_back("proxy " + host + ":" + std::to_string(port));
  }
  void SetProxyLogin(const std::string& userName, const std::string& password) override {
    Calls.push_back("login " + userName + "/" + password);
  }
};

TEST(ProxyApply, SetsTheDetectedOrTheManualProxy) {
  struct TCase {
    bool AutoDetect, Detected, UseProxy, UseLogin;
    std::vector<std::string> Calls;
  } cases[] = {
      // No system proxy: none, however the manual values stand.
      {true, false, true, true, {"clear"}},
      {true, true, true, true, {"clear", "proxy sys:3128"}},
      {false, true, true, false, {"clear", "proxy man:8000"}},
      {false, true, true, true, {"clear", "proxy man:8000", "login ann/pw"}},
      {false, true, false, true, {"clear"}},
  };
  for (const auto& c : cases) {
    TProxySettings settings{TProxySettings::TNoDetection{}};
    settings.AutoDetect = c.AutoDetect;
    settings.DetectedUseProxy = c.Detected;
    settings.DetectedServer = "sys";
    settings.DetectedPort = 3128;
    settings.UseProxy = c.UseProxy;
    settings.ProxyServer = "man";
    settings.ProxyPort = 8000;
    settings.UseLogin = c.UseLogin;
    settings.UserName = "ann";
    settings.Password = "pw";
    TRecordingClient client;
    settings.ApplyTo(client);
    EXPECT_EQ(client.Calls, c.Calls) << c.AutoDetect << c.Detected << c.UseProxy << c.UseLogin;
  }
}

TEST(ProxyApply, PortTextsThatAreNoPortGive8080) {
  const std::pair<std::string, std::int32_t> cases[] = {
      {"3128", 3128}, {"1", 1}, {"65535", 65535}, {"abc", 8080}, {"70000", 8080},
      {"0", 8080},    {"-1", 8080}, {"", 8080},   {"12a", 8080}, {"999999999999", 8080},
  };
  for (const auto& [text, port] : cases) EXPECT_EQ(ProxyPortFromText(text), port) << text;
}

// The store in a config folder of the test's own.
class ProxyStore : public testing::Test {
 protected:
  TTempDir FDir;
  TScopedEnv FConfig{"XDG_CONFIG_HOME", FDir / "config"};

  static TProxySettings Load(const std::string& text) {
    TMemIniFile store("");
    EXPECT_EQ(store.SetText(text), "");
    TProxySettings settings{TProxySettings::TNoDetection{}};
    settings.LoadFromIni(store, "ProxySettings");
    return settings;
  }
  static std::string Saved(const TProxySettings& settings) {
    TMemIniFile store("");
    settings.SaveToIni(store, "ProxySettings");
    return store.ReadString("ProxySettings", "Password", "(missing)");
  }
};

TEST_F(ProxyStore, ThePasswordIsStoredProtectedAndReadBack) {
  TProxySettings settings{TProxySettings::TNoDetection{}};
  settings.AutoDetect = false;
  settings.UseProxy = settings.UseLogin = true;
  settings.ProxyServer = "proxy.local";
  settings.ProxyPort = 3128;
  settings.UserName = "ann";
  settings.Password = "pä ss:w=rd";
  TMemIniFile store("");
  settings.SaveToIni(store, "ProxySettings");
  const std::string stored = store.ReadString("ProxySettings", "Password", "");
  EXPECT_EQ(stored.rfind("protected:", 0), 0u) << stored;
  EXPECT_EQ(store.ToText().find("ss:w=rd"), std::string::npos) << store.ToText();
  EXPECT_EQ(store.ReadSection("ProxySettings"),
            (std::vector<std::string>{"AutoDetect", "UseProxy", "UseLogin", "ProxyServer", "ProxyPort",
                                      "UserName", "Password"}));
  // Each save protects afresh: the same password never reads the same.
  EXPECT_NE(Saved(settings), stored);

  TProxySettings loaded = Load(store.ToText());
  EXPECT_EQ(loaded.Password, "pä ss:w=rd");
  EXPECT_FALSE(loaded.AutoDetect);
  EXPECT_TRUE(loaded.UseProxy && loaded.UseLogin);
  EXPECT_EQ(loaded.ProxyServer, "proxy.local");
  EXPECT_EQ(loaded.ProxyPort, 3128);
  EXPECT_EQ(loaded.UserName, "ann");

  struct stat st {};
  ASSERT_EQ(::stat(ProtectionKeyFile().c_str(), &st), 0);
  EXPECT_EQ(ProtectionKeyFile(), FDir / "config/Scandroft/secret.key");
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
}

TEST_F(ProxyStore, APlainValueIsTakenAndSavedProtected) {
  TProxySettings settings = Load("[ProxySettings]\nPassword=hunter2\n");
  EXPECT_EQ(settings.Password, "hunter2");
  const std::string saved = Saved(settings);
  EXPECT_EQ(saved.rfind("protected:", 0), 0u) << saved;
  EXPECT_EQ(UnprotectText(saved), "hunter2");
  // An empty password stays empty, and makes no key.
  EXPECT_EQ(Saved(Load("[ProxySettings]\nPassword=\n")), "");
}

TEST_F(ProxyStore, AValueThatDoesNotDecryptReadsEmpty) {
  const std::string mine = ProtectText("mine");
  std::string other;
  {
    TScopedEnv elsewhere("XDG_CONFIG_HOME", FDir / "other config");
    other = ProtectText("theirs");
    EXPECT_EQ(UnprotectText(other), "theirs");
  }
  std::string tampered = mine;
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  for (const std::string& value : {other, tampered, std::string("protected:"), std::string("protected:!!!!"),
                                   std::string("protected:QUJD")}) {
    EXPECT_EQ(Load("[ProxySettings]\nPassword=" + value + "\n").Password, "") << value;
  }
  EXPECT_EQ(Load("[ProxySettings]\nPassword=" + mine + "\n").Password, "mine");
  // A key file that is no key is made again; what it protected is gone.
  WriteFile(ProtectionKeyFile(), "short");
  EXPECT_EQ(UnprotectText(mine), "");
  EXPECT_EQ(UnprotectText(ProtectText("new")), "new");
}

// A FIFO (or anything but a regular file) in the key's place is no key:
// reading the password neither hangs nor reads it, and protecting puts a
// real key in its place.
TEST_F(ProxyStore, AKeyFileThatIsAFifoIsNoKeyAndNothingWaitsOnIt) {
  const std::string mine = ProtectText("mine");
  ASSERT_EQ(::unlink(ProtectionKeyFile().c_str()), 0);
  ASSERT_EQ(::mkfifo(ProtectionKeyFile().c_str(), 0600), 0);
  // Without O_NONBLOCK the open below would wait for a writer forever; the
  // test's time-out is the safety net.
  EXPECT_EQ(Load("[ProxySettings]\nPassword=" + mine + "\n").Password, "");
  EXPECT_EQ(UnprotectText(ProtectText("again")), "again");
  struct stat st {};
  ASSERT_EQ(::lstat(ProtectionKeyFile().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A key others could read protects nothing: reading the password through
// it puts a new key in its place and stores the password again under it at
// once, so what was read of the old key decrypts nothing that is kept.
TEST_F(ProxyStore, AKeyOthersCouldReadIsReplacedAndThePasswordStoredAgain) {
  for (mode_t mode : {0644, 0640, 0604}) {
    SCOPED_TRACE(mode);
    const std::string stored = ProtectText("s3cret");
    const std::string oldKey = ReadFile(ProtectionKeyFile());
    ASSERT_EQ(::chmod(ProtectionKeyFile().c_str(), mode), 0);
    const std::string ini = FDir / "Scandroft3.ini";
    WriteFile(ini, "[ProxySettings]\nPassword=" + stored + "\n");
    TMemIniFile store(ini);
    TProxySettings settings{TProxySettings::TNoDetection{}};
    settings.LoadFromIni(store, "ProxySettings");
    EXPECT_EQ(settings.Password, "s3cret");

    struct stat st {};
    ASSERT_EQ(::stat(ProtectionKeyFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(ReadFile(ProtectionKeyFile()), oldKey);
    // The file on disk holds the password under the new key already.
    TMemIniFile again(ini);
    const std::string renewed = again.ReadString("ProxySettings", "Password", "");
    EXPECT_NE(renewed, stored);
    EXPECT_EQ(UnprotectText(renewed), "s3cret");
    EXPECT_EQ(UnprotectText(stored), "");
  }
  // A private key stays as it is, and so does the store.
  const std::string stored = ProtectText("kept");
  const std::string key = ReadFile(ProtectionKeyFile());
  std::string renewed = "x";
  EXPECT_EQ(UnprotectText(stored, &renewed), "kept");
  EXPECT_EQ(renewed, "");
  EXPECT_EQ(ReadFile(ProtectionKeyFile()), key);
}

TEST_F(ProxyStore, MissingKeysKeepTheFields) {
  TProxySettings settings{TProxySettings::TNoDetection{}};
  settings.AutoDetect = false;
  settings.ProxyPort = 1234;
  settings.Password = "kept";
  TMemIniFile store("");
  ASSERT_EQ(store.SetText("[ProxySettings]\nUserName=bob\n"), "");
  settings.LoadFromIni(store, "ProxySettings");
  EXPECT_FALSE(settings.AutoDetect);
  EXPECT_EQ(settings.ProxyPort, 1234);
  EXPECT_EQ(settings.Password, "kept");
  EXPECT_EQ(settings.UserName, "bob");
}

// The preferences load and save the program's proxy settings with them.
class ProxyPrefs : public TPrefsTest {};

TEST_F(ProxyPrefs, TravelWithThePreferences) {
  TScopedEnv config("XDG_CONFIG_HOME", Home() + "/config");
  TScandroftPrefs prefs;
  LoadFromText(prefs, "[ProxySettings]\nAutoDetect=0\nUseProxy=1\nProxyServer=p\nProxyPort=3128\n"
                      "UseLogin=1\nUserName=ann\nPassword=plain\n");
  EXPECT_FALSE(ProxySettings().AutoDetect);
  EXPECT_EQ(ProxySettings().ProxyPort, 3128);
  EXPECT_EQ(ProxySettings().Password, "plain");
  const std::string text = SavedText(prefs);
  EXPECT_NE(text.find("[ProxySettings]\nAutoDetect=0\nUseProxy=1\nUseLogin=1\nProxyServer=p\n"
                      "ProxyPort=3128\nUserName=ann\nPassword=protected:"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("plain"), std::string::npos);
}

TEST_F(ProxyPrefs, TheToolDumpsAPlainPasswordProtected) {
  WriteFile(Home() + "/store.ini", "[ProxySettings]\nPassword=plain text\n");
  TRun run = RunProgram("LC_ALL=C HOME='" + Home() + "' XDG_CONFIG_HOME= XDG_DATA_HOME= " PREFS_TOOL_PATH
                        " --ini '" + Home() + "/store.ini' dump 2>&1");
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("\nPassword=protected:"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Out.find("plain text"), std::string::npos) << run.Out;
  EXPECT_TRUE(PathExists(Home() + "/.config/Scandroft/secret.key"));
}

}  // namespace
}  // namespace scandroft::test
