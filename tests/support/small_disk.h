// A small file system of its own for one test (a tmpfs mounted on a fresh
// folder), so that a test can fill it up. Mounting needs root (CI and the
// build machine run tests as root); elsewhere Ok() is false and Reason()
// says why, for the test to skip with.
#pragma once

#include <cstddef>
#include <string>

#include "tests/support/temp_dir.h"

namespace scandroft::test {

class TSmallDisk {
 public:
  explicit TSmallDisk(std::size_t kilobytes);
  // Unmounts (lazily, so a file still open cannot keep it) and removes it.
  ~TSmallDisk();
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;

  bool Ok() const { return FMounted; }
  const std::string& Reason() const { return FReason; }
  const std::string& Path() const { return FDir.Path(); }
  std::string operator/(const std::string& name) const { return FDir / name; }
  // The names in the file system, folders with a trailing "/", sorted.
  std::string Names() const;

 private:
  TTempDir FDir;
  bool FMounted = false;
  std::string FReason;
};

// Whether every test must run here (SCANDROFT_CI set, as .ci/run does):
// a test that cannot then fails instead of skipping.
bool MustRunEveryTest();

// Ends a test that has no small disk: skipped with the reason, or failed
// where every test must run.
#define SCANDROFT_SKIP_WITHOUT(disk)                                                   \
  do {                                                                                 \
    if (!(disk).Ok()) {                                                                \
      if (::scandroft::test::MustRunEveryTest()) FAIL() << (disk).Reason();            \
      GTEST_SKIP() << (disk).Reason();                                                 \
    }                                                                                  \
  } while (false)

// Bytes deflate cannot shrink (so they fill a small disk as they are),
// with a line to find at the end.
std::string Incompressible(std::size_t size, unsigned seed);
// The same as text (printable characters in lines of 80), which a replace
// searches like any text file; deflate hardly shrinks it.
std::string IncompressibleText(std::size_t size, unsigned seed);

}  // namespace scandroft::test
