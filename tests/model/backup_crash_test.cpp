// A process that replaces files with backups is killed at random moments:
// whatever the moment, every target holds a whole version and every
// backup a whole earlier one.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/target/backup_control.h"
#include "model/target/target_control.h"
#include "model/model.h"
#include "tests/support/child_process.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

constexpr int kFiles = 200;
constexpr int kKills = 20;

std::string FileName(const std::string& folder, int file) {
  char name[32];
  std::snprintf(name, sizeof name, "/f%03d.txt", file);
  return folder + name;
}

// Version `round` of a file: a header naming both, a payload whose length
// and bytes follow from them, and an end line, so a cut or mixed file shows.
std::string Content(int file, int round) {
  const std::string header = "file " + std::to_string(file) + " round " + std::to_string(round) + "\n";
  const std::size_t length = 500 + static_cast<std::size_t>((file * 37 + round * 1009) % 8000);
  std::string text(header.size() + length, '\0');
  header.copy(text.data(), header.size());
  std::uint32_t state = static_cast<std::uint32_t>(file * 7919 + round * 104729 + 1);
  for (std::size_t i = header.size(); i < text.size(); ++i) {
    state = state * 1103515245u + 12345u;
    text[i] = static_cast<char>('a' + (state >> 16) % 26);
  }
  return text + "\nend\n";
}

// The round of a whole version of file, or -1.
int RoundOf(const std::string& bytes, int file) {
  const std::string prefix = "file " + std::to_string(file) + " round ";
  if (bytes.compare(0, prefix.size(), prefix) != 0) return -1;
  const int round = std::atoi(bytes.c_str() + prefix.size());
  return bytes == Content(file, round) ? round : -1;
}

// One run: every file backed up ("multi bak", beside it) and replaced.
void ReplaceAll(const std::string& folder, int round) {
  TTargetControl targets(ttSame, tdSingleFolder, "");
  TBackupControl backups(btMultiBak, bdSameFolder, "");
  targets.SetSearchFolder(folder + "/");
  backups.SetSearchFolder(folder + "/");
  for (int file = 0; file < kFiles; ++file) {
    std::string path, backup, temp, temp2;
    if (!targets.PrepareTarget(FileName(folder, file), path) || !backups.MakeBackup(targets, true, backup) ||
        !targets.MakeTempName(1, temp, temp2))
      _exit(2);
    test::WriteFile(temp, Content(file, round));
    if (!targets.SaveTarget(1, 0)) _exit(2);
  }
}

TEST(BackupCrash, KilledReplacementsLeaveWholeTargetsAndWholeBackups) {
  InitModel();
  // A kill tests what the process leaves, not the disk: memory serves.
  test::TTempDir shm("/dev/shm");
  std::unique_ptr<test::TTempDir> fallback;
  if (!shm.Ok()) fallback = std::make_unique<test::TTempDir>();
  const std::string folder = (shm.Ok() ? shm : *fallback) / "files";
  std::filesystem::create_directories(folder);
  std::map<int, int> rounds;  // file → the round its target holds
  for (int file = 0; file < kFiles; ++file) {
    test::WriteFile(FileName(folder, file), Content(file, 0));
    rounds[file] = 0;
  }
  // One whole run first, to learn how long a run takes.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(test::WaitChild(test::StartChild([&] { ReplaceAll(folder, 1); })), 0);
  const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  for (auto& [file, round] : rounds) round = 1;
  std::map<std::string, int> backups;  // backup → the round it holds
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().string().find(".bak") != std::string::npos) backups[entry.path().string()] = 0;
  ASSERT_EQ(backups.size(), static_cast<std::size_t>(kFiles));

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long long> moment(0, runTime.count());
  int cutShort = 0;
  for (int attempt = 0; attempt < kKills; ++attempt) {
    const int round = attempt + 2;
    const pid_t child = test::StartChild([&] { ReplaceAll(folder, round); });
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(child, SIGKILL);
    const int status = test::WaitChild(child);
    ASSERT_TRUE(status == 0 || status == -SIGKILL) << status;
    if (status == -SIGKILL) ++cutShort;

    // No temporary output is visible; only the instant between naming one
    // and renaming it over its target can leave a hidden one, which the
    // next round sweeps.
    int hidden = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string leaf = entry.path().filename().string();
      if (leaf.find("Scandroft~Temp~") == std::string::npos) continue;
      EXPECT_EQ(leaf[0], '.') << leaf << " visible after kill " << attempt;
      ++hidden;
    }
    EXPECT_LE(hidden, 1) << "after kill " << attempt;

    // Every backup made in this round holds the version it replaced.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().string();
      const std::string leaf = entry.path().filename().string();
      if (leaf[0] != 'f' || leaf.find(".txt.bak") != 4 || backups.count(name)) continue;
      const int file = std::atoi(leaf.c_str() + 1);
      EXPECT_EQ(RoundOf(test::ReadFile(name), file), rounds[file]) << name;
      backups[name] = rounds[file];
    }
    for (int file = 0; file < kFiles; ++file) {
      const std::string path = FileName(folder, file);
      const int now = RoundOf(test::ReadFile(path), file);
      ASSERT_TRUE(now == rounds[file] || now == round) << path << " holds no whole version after kill " << attempt;
      rounds[file] = now;
    }
  }
  // Older backups never change afterwards.
  for (const auto& [name, round] : backups) {
    const int file = std::atoi(std::filesystem::path(name).filename().c_str() + 1);
    EXPECT_EQ(RoundOf(test::ReadFile(name), file), round) << name;
  }
  RecordProperty("cut short", cutShort);
}

}  // namespace
}  // namespace scandroft
