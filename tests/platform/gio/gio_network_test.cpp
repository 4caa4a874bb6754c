// The GIO network browser against a real Samba server on the loopback,
// through a private session bus and GVFS (tests/support/samba_server.h).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/gio/gio_network_browser.h"
#include "tests/support/file_io.h"
#include "tests/support/samba_server.h"
#include "tests/support/scoped_env.h"

namespace scandroft {
namespace {

using test::TSambaServer;

// A set makes the comparison independent of the order in which the server lists its shares.
std::set<std::string> Names(const TNetworkListing& listing) {
  std::set<std::string> names;
  for (const TNetworkEntry& entry : listing.Entries) names.insert(entry.Name);
  return names;
}

TEST(GioNetworkBrowser, ASharesListingWantsTheRightLogin) {
  TSambaServer server;
  SCANDROFT_SKIP_WITHOUT_SAMBA(server);
  TGioNetworkBrowser browser;
  // An empty string means the browser can be used; otherwise it holds the reason, which this
  // assertion prints.
  ASSERT_EQ(browser.Unavailable(), "");

  EXPECT_EQ(browser.List(server.Uri(), nullptr).Status, nsDenied);
  TNetworkLogin wrong(server.User(), "wrong");
  EXPECT_EQ(browser.List(server.Uri(), &wrong).Status, nsDenied);
  TNetworkLogin right(server.User(), TSambaServer::Password());
  const TNetworkListing listing = browser.List(server.Uri(), &right);
  ASSERT_EQ(listing.Status, nsOk) << listing.Message;
  // The whole set is compared, so an additional name fails as well as a missing one, and `admin$`
  // has to be listed despite its trailing `$`.
  EXPECT_EQ(Names(listing), (std::set<std::string>{"docs", "other", "admin$"}));
}

TEST(GioNetworkBrowser, AMountedShareIsAFolderOfTheSystem) {
  TSambaServer server;
  SCANDROFT_SKIP_WITHOUT_SAMBA(server);
  if (!server.HasFuse()) {
    // A machine without FUSE normally skips this test, but a run that demands every test turns the
    // same condition into a failure.
    if (test::MustRunEveryTest()) FAIL() << "no FUSE here: GVFS cannot show shares as folders";
    GTEST_SKIP() << "no FUSE here: GVFS cannot show shares as folders";
  }
  TGioNetworkBrowser browser;
  std::string path, message;
  // The refused attempts must come before the good one: once the share is mounted, a call without
  // a login succeeds, so these denials could no longer be seen.
  EXPECT_EQ(browser.Mount(server.Uri("docs"), nullptr, path, message), nsDenied);
  TNetworkLogin wrong(server.User(), "wrong");
  EXPECT_EQ(browser.Mount(server.Uri("docs"), &wrong, path, message), nsDenied);
  TNetworkLogin login(server.User(), TSambaServer::Password());
  ASSERT_EQ(browser.Mount(server.Uri("docs"), &login, path, message), nsOk) << message;
  // The folder must lie under the test server's own runtime folder, which shows that its private
  // GVFS made the mount.
  EXPECT_EQ(path.rfind(server.RuntimeFolder() + "/gvfs/", 0), 0u) << path;
  EXPECT_EQ(test::ReadFile(path + "/sub/b.txt"), "gamma\nneedle delta\n");
  // Mounted once, found again without a login.
  std::string again;
  EXPECT_EQ(browser.Mount(server.Uri("docs"), nullptr, again, message), nsOk) << message;
  EXPECT_EQ(again, path);
}

TEST(GioNetworkBrowser, AnAnonymousListingNeedsNoLogin) {
  TSambaServer server({.RestrictAnonymous = false});
  SCANDROFT_SKIP_WITHOUT_SAMBA(server);
  TGioNetworkBrowser browser;
  const TNetworkListing listing = browser.List(server.Uri(), nullptr);
  ASSERT_EQ(listing.Status, nsOk) << listing.Message;
  // Here a null login is enough, while the server with default options in the first test answers
  // it with nsDenied.
  EXPECT_EQ(Names(listing).count("docs"), 1u);
}

TEST(GioNetworkBrowser, WithoutASessionBusItSaysWhyAtOnce) {
  // Both variables matter: without an address, D-Bus clients can still look for a bus socket in
  // the runtime folder.
  test::TScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
  test::TScopedEnv runtime("XDG_RUNTIME_DIR", "/nonexistent");
  TGioNetworkBrowser browser;
  // The clock starts after construction, so the three seconds cover just the call to Unavailable.
  const auto start = std::chrono::steady_clock::now();
  const std::string why = browser.Unavailable();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_NE(why.find("no session bus"), std::string::npos) << why;
  EXPECT_NE(why.find("gvfs-backends"), std::string::npos) << why;
}

}  // namespace
}  // namespace scandroft
