// A real Samba server on the loopback for one test, with a private session
// bus and GVFS, so GIO's "smb://" locations reach it as a desktop's would.
// The server listens on a free high port of 127.0.0.1 only; its state and
// shares live in a temporary folder; everything it started is stopped when
// the object goes.
#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {

struct TSambaOptions {
  // Anonymous sessions may not list the shares (a login is needed).
  bool RestrictAnonymous = true;
  // Start the session bus and GVFS too (set this process's environment).
  bool Gvfs = true;
};

class TSambaServer {
 public:
  explicit TSambaServer(TSambaOptions options = {});
  ~TSambaServer();
  TSambaServer(const TSambaServer&) = delete;
  TSambaServer& operator=(const TSambaServer&) = delete;

  // False with Reason when something it needs is missing here.
  bool Ok() const { return FReason.empty(); }
  const std::string& Reason() const { return FReason; }
  // Whether GVFS's FUSE folder came up (shares readable as paths).
  bool HasFuse() const { return FFuse; }

  // "127.0.0.1:PORT": the server's name in "//server/share" paths.
  std::string Host() const;
  std::string Uri(const std::string& share = {}) const;
  const std::string& User() const { return FUser; }
  static const char* Password() { return "secret1"; }
  // The folder the share "docs" serves (with a.txt and sub/b.txt); the
  // server also has "other" and the hidden "admin$".
  std::string DocsFolder() const { return FDir / "docs"; }
  // The session's runtime folder (GVFS's FUSE folder is its "gvfs").
  std::string RuntimeFolder() const { return FDir / "xdg"; }

 private:
  bool StartSamba(bool restrictAnonymous);
  bool StartGvfs();
  void Stop();

  TTempDir FDir;
  std::string FReason;
  std::string FUser;
  int FPort = 0;
  pid_t FBus = -1;
  pid_t FGvfsd = -1;
  bool FFuse = false;
};

// Ends a test that cannot have its Samba server: skipped with the reason,
// or failed where every test must run.
#define SCANDROFT_SKIP_WITHOUT_SAMBA(server)                                            \
  do {                                                                                 \
    if (!(server).Ok()) {                                                              \
      if (::scandroft::test::MustRunEveryTest()) FAIL() << (server).Reason();          \
      GTEST_SKIP() << (server).Reason();                                               \
    }                                                                                  \
  } while (false)


}  // namespace scandroft::test
