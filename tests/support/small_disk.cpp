/*
 * Mounts a size-limited tmpfs over a temporary folder and makes filler data for tests. TSmallDisk
 * records a failed mount in FReason rather than throwing, and the skip macro combines that with
 * MustRunEveryTest. The two generators are deterministic: the same size and seed give the same
 * bytes.
 */
#include "tests/support/small_disk.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

namespace scandroft::test {

TSmallDisk::TSmallDisk(std::size_t kilobytes) {
  const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
  if (::mount("tmpfs", FDir.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
    FMounted = true;
  } else {
    FReason = std::string("a small tmpfs cannot be mounted here (") + std::strerror(errno) +
              "); the test needs root";
  }
}

TSmallDisk::~TSmallDisk() {
  // Runs before FDir is destroyed, so the bare folder can then be removed.
  if (FMounted) ::umount2(FDir.Path().c_str(), MNT_DETACH);
}

std::string TSmallDisk::Names() const {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(FDir.Path())) {
    std::string name = std::filesystem::relative(entry.path(), FDir.Path()).string();
    // A folder sub holding b.txt gives "sub/ sub/b.txt".
    if (entry.is_directory()) name += "/";
    names.insert(name);
  }
  std::string all;
  for (const std::string& name : names) all += (all.empty() ? "" : " ") + name;
  return all;
}

bool MustRunEveryTest() {
  const char* ci = std::getenv("SCANDROFT_CI");
  return ci && *ci && std::string(ci) != "0";
}

std::string Incompressible(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // Adding 1 gives seed 0 a nonzero start; from zero the shifts below would yield only zeros.
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes + "\nfind me\n";
}

std::string IncompressibleText(std::size_t size, unsigned seed) {
  std::string text(size, '\n');
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Indexes 79, 159 and so on keep their newline; the rest become 0x21 to 0x7E, so x = 270369
    // gives 0x21 + 25, a colon.
    if (i % 80 != 79) text[i] = static_cast<char>(0x21 + x % 94);
  }
  return text + "\nfind me\n";
}

}  // namespace scandroft::test
