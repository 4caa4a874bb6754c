/*
 * Checks how an os-release text becomes a display name, over literal samples, and that the running
 * machine yields a non-empty name and kernel release.
 */
#include "platform/system_version.h"

#include <gtest/gtest.h>

namespace scandroft {
namespace {

TEST(SystemVersion, TheOsReleaseNameUndoesItsQuotingAndFallsBackToNameAndVersion) {
  const struct {
    const char* Text;
    const char* Name;
  } cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Fedora Linux 39'\r\nNAME=Fedora\r\n", "Fedora Linux 39"},
      {"# comment\nPRETTY_NAME=\"Say \\\"hi\\\" \\$HOME\"\n", "Say \"hi\" $HOME"},
      {"NAME=Alpine\nVERSION=\"3.19\"\n", "Alpine 3.19"},
      {"NAME=Arch\nPRETTY_NAME=\"\"\n", "Arch"},
      {"", "Linux"},
      {"garbage without equals\n=\n", "Linux"},
  };
  for (const auto& c : cases) EXPECT_EQ(OsReleaseName(c.Text), c.Name) << c.Text;
}

TEST(SystemVersion, TheRunningSystemHasANameAndAKernelRelease) {
  const TSystemVersion version = ReadSystemVersion();
  EXPECT_FALSE(version.Name.empty());
  EXPECT_FALSE(version.KernelRelease.empty());
}

}  // namespace
}  // namespace scandroft
