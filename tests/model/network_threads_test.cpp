// Finding servers in the background: one enumeration per root, batches
// applied on the main thread, and a root destroyed while the thread waits.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/selection/file_selection.h"
#include "model/selection/fs_network.h"
#include "platform/network_paths.h"
#include "tests/support/pump.h"

namespace scandroft {
namespace {

std::vector<TNetworkShare> Shares() {
  std::vector<TNetworkShare> shares;
  for (const auto& [server, share] : {std::pair{"beta", "b1"}, {"alpha", "a1"}, {"alpha", "a2"}}) {
    TNetworkShare s;
    s.Server = server;
    s.Share = share;
    s.MountPoint = "/nonexistent-mount/" + std::string(share);
    shares.push_back(s);
  }
  return shares;
}

class NetworkEnumeration : public ::testing::Test {
 protected:
  void SetUp() override { SetNetworkShares(Shares()); }
  void TearDown() override { SetNetworkShares(std::nullopt); }
};

TEST_F(NetworkEnumeration, StartingTwiceStartsOneEnumeration) {
  TScandroftFileSelection selection(std::make_shared<const TMountLayout>());
  TFSNetwork& network = *selection.Network();
  network.StartEnumeration(0, false);
  ASSERT_TRUE(network.Scanned());
  // Returns at once, even asked to wait: nothing is served meanwhile.
  network.StartEnumeration(0, true);
  EXPECT_EQ(network.FolderCount(), 0);
  ASSERT_TRUE(test::PumpUntil([&] { return !network.Enumerating(); }));
  test::PumpFor(50);
  ASSERT_EQ(network.FolderCount(), 2);
  EXPECT_EQ(network.Folders(0)->GetPath(false), "//alpha");
  EXPECT_EQ(network.Folders(1)->GetPath(false), "//beta");
  auto* alpha = static_cast<TFSNetServer*>(network.Folders(0));
  EXPECT_TRUE(alpha->Exists());
  ASSERT_EQ(alpha->Resource().Mounted.size(), 2u);

  // The shares are listed when the server is.
  alpha->Scan(smDisplay);
  ASSERT_EQ(alpha->FolderCount(), 2);
  EXPECT_EQ(alpha->Folders(1)->GetPath(false), "//alpha/a2");
}

TEST_F(NetworkEnumeration, WaitingServesTheFirstBatch) {
  TScandroftFileSelection selection(std::make_shared<const TMountLayout>());
  selection.Network()->StartEnumeration(1, true);
  EXPECT_EQ(selection.Network()->FolderCount(), 2);
}

// A server the enumeration no longer reports stops existing; a run prunes
// it unless it holds marks.
TEST_F(NetworkEnumeration, ServersNoLongerReportedAreMissing) {
  TScandroftFileSelection selection(std::make_shared<const TMountLayout>());
  TFSNetwork& network = *selection.Network();
  ASSERT_NE(network.FindOrCreateChild("//gone/share/x", false, true, false), nullptr);
  ASSERT_NE(network.FindOrCreateChild("//kept/share/", false, true, false), nullptr);
  network.FindFolder("//kept")->SetMarks(true, false);
  network.UpdateIncluded(false, true);
  network.StartEnumeration(0, true);
  ASSERT_TRUE(test::PumpUntil([&] { return !network.Enumerating(); }));
  EXPECT_FALSE(network.FindFolder("//gone")->Exists());
  EXPECT_TRUE(network.FindFolder("//alpha")->Exists());
  network.Scan(smRun);
  EXPECT_EQ(network.FindFolder("//gone"), nullptr);
  EXPECT_NE(network.FindFolder("//kept"), nullptr);
}

TEST_F(NetworkEnumeration, DestroyingTheRootWhileTheThreadWaitsEndsCleanly) {
  auto selection = std::make_unique<TScandroftFileSelection>(std::make_shared<const TMountLayout>());
  selection->Network()->StartEnumeration(0, false);
  // Not pumping: the thread blocks handing its batch over.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  selection.reset();
  // Anything the thread left for the main thread finds no root.
  test::PumpFor(50);
}

}  // namespace
}  // namespace scandroft
