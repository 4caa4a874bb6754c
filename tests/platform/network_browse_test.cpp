// The desktop network layer's plain parts: the machine's workgroup from a
// Samba configuration, a typed user name split into domain and user, the
// host of a location, and wiping a password.
#include <gtest/gtest.h>

#include "platform/network_browse.h"
#include "platform/network_paths.h"

namespace scandroft {
namespace {

TEST(NetworkBrowse, TheWorkgroupOfASambaConfiguration) {
  const struct {
    const char* Text;
    const char* Workgroup;
  } cases[] = {
      {"", "WORKGROUP"},
      {"[global]\n  workgroup = OFFICE\n", "OFFICE"},
      {"[Global]\nWork Group=Home Net  \n", "Home Net"},
      {"[global]\n# workgroup = COMMENTED\n; workgroup = ALSO\n", "WORKGROUP"},
      {"[homes]\n  workgroup = NOTGLOBAL\n", "WORKGROUP"},
      {"[global]\n  server string = x\n[share]\n  workgroup = LATE\n", "WORKGROUP"},
      {"[global]\n  workgroup =\n", "WORKGROUP"},
  };
  for (const auto& c : cases) EXPECT_EQ(SambaWorkgroup(c.Text), c.Workgroup) << c.Text;
}

TEST(NetworkBrowse, ALoginSplitsItsUserNameAndWipesItsPassword) {
  TNetworkLogin login("OFFICE\\ann", "pw");
  EXPECT_EQ(login.Domain(), "OFFICE");
  EXPECT_EQ(login.User(), "ann");
  TNetworkLogin plain("bob", "pw");
  EXPECT_EQ(plain.Domain(), "");
  EXPECT_EQ(plain.User(), "bob");

  std::string secret = "a password longer than the small-string buffer";
  const char* bytes = secret.data();
  const std::size_t size = secret.size();
  WipeSecret(secret);
  EXPECT_TRUE(secret.empty());
  // The buffer is still the string's own: its old bytes are zeros now.
  for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(bytes[i], '\0') << i;
}

TEST(NetworkBrowse, TheHostOfALocation) {
  EXPECT_EQ(UriHost("smb://127.0.0.1:4450/docs/"), "127.0.0.1:4450");
  EXPECT_EQ(UriHost("smb://server/"), "server");
  EXPECT_EQ(UriHost("smb://me@server"), "server");
  EXPECT_EQ(UriHost("smb:///"), "");
  EXPECT_EQ(UriHost("server"), "");
}

}  // namespace
}  // namespace scandroft

namespace scandroft {
namespace {

TEST(NetworkBrowse, ASharePathReachesTheFolderItWasMountedAt) {
  SetNetworkShares(std::vector<TNetworkShare>{});
  TNetworkShare share;
  share.Server = "127.0.0.1:4450";
  share.Share = "docs";
  share.MountPoint = "/run/user/1/gvfs/smb-share:port=4450,server=127.0.0.1,share=docs";
  std::string osPath;
  EXPECT_FALSE(TryToOsPath("//127.0.0.1:4450/docs/a.txt", osPath));
  AddMountedShare(share);
  ASSERT_TRUE(TryToOsPath("//127.0.0.1:4450/docs/a.txt", osPath));
  EXPECT_EQ(osPath, share.MountPoint + "/a.txt");
  // Mounted again elsewhere: the new folder serves it.
  share.MountPoint = "/elsewhere";
  AddMountedShare(share);
  ASSERT_TRUE(TryToOsPath("//127.0.0.1:4450/docs", osPath));
  EXPECT_EQ(osPath, "/elsewhere");
  EXPECT_EQ(CurrentNetworkShares().size(), 1u);
  SetNetworkShares(std::nullopt);
}

}  // namespace
}  // namespace scandroft
