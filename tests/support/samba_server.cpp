/*
 * Builds a throwaway Samba setup and, if asked, a session bus with gvfsd, with their files in
 * FDir. The constructor checks for the programs, then StartSamba makes the user, shares and
 * configuration and starts the daemons; StartGvfs follows only when that worked. Failures found on
 * the way do not throw: they end up in FReason, which Ok() reads. The bus and gvfsd are tracked by
 * pid, the Samba daemons by their pid files, and Stop uses both. StartGvfs changes this process's
 * environment, which programs started later inherit.
 */
#include "tests/support/samba_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/file_io.h"

namespace scandroft::test {

namespace {

constexpr const char* kSmbd = "/usr/sbin/smbd";
constexpr const char* kDcerpcd = "/usr/libexec/samba/samba-dcerpcd";
constexpr const char* kSmbpasswd = "/usr/bin/smbpasswd";
constexpr const char* kDbusDaemon = "/usr/bin/dbus-daemon";
constexpr const char* kGvfsd = "/usr/libexec/gvfsd";
constexpr const char* kTestUser = "scandrofttest";

bool Executable(const char* path) { return access(path, X_OK) == 0; }

// A port nobody listens on now.
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname then reads
  // back; the result is 0 when either call fails.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

template <class F>
bool WaitUntil(F done, int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  // done is tested before the clock, so a condition that already holds succeeds even with no time
  // left.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Runs a program to its end, its output in log; its exit status.
int Run(const std::string& program, const std::vector<std::string>& arguments, const std::string& log,
        const std::vector<std::pair<std::string, std::string>>& environment = {}) {
  return WaitChild(StartProgram(program, arguments, environment, log, log));
}

bool IsMounted(const std::string& folder) {
  std::ifstream table("/proc/self/mountinfo");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    // The mount point is the fifth field: "36 35 0:50 / /tmp/x/gvfs rw" gives /tmp/x/gvfs.
    fields >> id >> parent >> device >> root >> point;
    if (point == folder) return true;
  }
  return false;
}

void StopPidFile(const std::string& file) {
  std::ifstream in(file);
  pid_t pid = 0;
  // A missing or empty file leaves nothing to signal; pid 0 must be kept out, as kill would then
  // signal the whole process group.
  if (in >> pid && pid > 0) kill(pid, SIGTERM);
}

}  // namespace

TSambaServer::TSambaServer(TSambaOptions options) {
  for (const char* program : {kSmbd, kDcerpcd, kSmbpasswd})
    if (!Executable(program)) {
      FReason = std::string(program) + " is missing (package samba)";
      return;
    }
  if (options.Gvfs)
    for (const char* program : {kDbusDaemon, kGvfsd})
      if (!Executable(program)) {
        FReason = std::string(program) + " is missing (packages dbus-daemon, gvfs, gvfs-backends)";
        return;
      }
  // smbd serves files as the user: the folders must be open to it.
  chmod(FDir.Path().c_str(), 0755);
  if (!StartSamba(options.RestrictAnonymous)) return;
  // A failure here sets FReason too, so Ok() turns false although smbd runs.
  if (options.Gvfs) StartGvfs();
}

TSambaServer::~TSambaServer() { Stop(); }

std::string TSambaServer::Host() const { return "127.0.0.1:" + std::to_string(FPort); }

std::string TSambaServer::Uri(const std::string& share) const {
  // Uri("docs") ends in "/docs/", while an empty share gives the server's root with a single
  // slash.
  return "smb://" + Host() + "/" + share + (share.empty() ? "" : "/");
}

bool TSambaServer::StartSamba(bool restrictAnonymous) {
  // smbpasswd needs a system user behind the Samba one.
  if (getuid() == 0) {
    if (!getpwnam(kTestUser))
      Run("/usr/sbin/useradd", {"-M", "-N", "-s", "/usr/sbin/nologin", kTestUser}, FDir / "useradd.log");
    // Looking the user up again shows whether useradd worked, so its exit status is not needed.
    if (getpwnam(kTestUser)) FUser = kTestUser;
  } else if (const passwd* me = getpwuid(getuid())) {
    FUser = me->pw_name;
  }
  if (FUser.empty()) {
    FReason = "no system user for the Samba login could be made";
    return false;
  }
  // mkdir makes one level at a time, so docs must precede docs/sub.
  for (const char* folder : {"private", "lock", "state", "cache", "pid", "ncalrpc", "log", "docs", "docs/sub",
                             "other", "admin"}) {
    mkdir((FDir / folder).c_str(), 0755);
  }
  FDir.Write("docs/a.txt", "alpha needle\nbeta\n");
  FDir.Write("docs/sub/b.txt", "gamma\nneedle delta\n");
  FDir.Write("other/c.txt", "no match here\n");
  FPort = FreePort();
  std::ostringstream conf;
  // The directories point into FDir, which keeps this server's state apart from that of an
  // installed Samba.
  conf << "[global]\n"
       << "  workgroup = SCANDROFTTEST\n"
       << "  server role = standalone server\n"
       << "  smb ports = " << FPort << "\n"
       << "  interfaces = lo\n  bind interfaces only = yes\n"
       << "  private dir = " << FDir / "private" << "\n"
       << "  lock directory = " << FDir / "lock" << "\n"
       << "  state directory = " << FDir / "state" << "\n"
       << "  cache directory = " << FDir / "cache" << "\n"
       << "  pid directory = " << FDir / "pid" << "\n"
       << "  ncalrpc dir = " << FDir / "ncalrpc" << "\n"
       << "  log file = " << FDir / "log" << "/log.%m\n"
       << "  passdb backend = tdbsam:" << FDir / "private/passdb.tdb" << "\n"
       // The on-demand RPC helpers would read the system's smb.conf, not this.
       << "  rpc start on demand helpers = no\n"
       << "  load printers = no\n  printing = bsd\n  printcap name = /dev/null\n  disable spoolss = yes\n"
       << "  map to guest = never\n"
       << "  restrict anonymous = " << (restrictAnonymous ? 2 : 0) << "\n"
       << "[docs]\n  path = " << FDir / "docs" << "\n  read only = yes\n"
       << "[other]\n  path = " << FDir / "other" << "\n  read only = yes\n"
       << "[admin$]\n  path = " << FDir / "admin" << "\n  read only = yes\n";
  const std::string confFile = FDir.Write("smb.conf", conf.str());
  // smbpasswd -s reads the new password and its repeat from standard input. The temporary stream
  // closes at the end of this statement, so the file is written out before the shell opens it.
  std::ofstream(FDir / "password") << Password() << "\n" << Password() << "\n";
  // A shell is needed for the input redirection, which StartProgram does not offer.
  const pid_t passwd = StartProgram("/bin/sh", {"-c", std::string(kSmbpasswd) + " -c " + confFile + " -s -a " +
                                                          FUser + " < " + FDir / "password"},
                                    {}, FDir / "smbpasswd.log", FDir / "smbpasswd.log");
  if (WaitChild(passwd) != 0) {
    FReason = "smbpasswd could not add the user: " + ReadFile(FDir / "smbpasswd.log");
    return false;
  }
  // With helpers on demand turned off, smbd relies on this RPC daemon already running, so it goes
  // first.
  Run(kDcerpcd, {"-s", confFile, "--libexec-rpcds", "-D"}, FDir / "dcerpcd.log");
  // With -D the command returns once the daemon has detached, which may be before it listens;
  // hence up to 10 seconds of trying to connect.
  if (Run(kSmbd, {"-s", confFile, "-D"}, FDir / "smbd.log") != 0 || !WaitUntil([&] { return Accepts(FPort); }, 10000)) {
    FReason = "smbd did not start: " + ReadFile(FDir / "smbd.log");
    return false;
  }
  return true;
}

bool TSambaServer::StartGvfs() {
  const std::string runtime = RuntimeFolder();
  mkdir(runtime.c_str(), 0700);
  const std::string bus = "unix:path=" + FDir / "bus";
  // Set before the programs below start, as they are given no changes of their own and inherit
  // these.
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  // GVFS's volume monitors (udisks and the like) have nothing to offer here.
  setenv("GIO_USE_VOLUME_MONITOR", "unix", 1);
  // --nofork keeps the bus under the pid stored here, so Stop can signal and reap it.
  FBus = StartProgram(kDbusDaemon, {"--session", "--nofork", "--address=" + bus}, {}, FDir / "bus.log",
                      FDir / "bus.log");
  if (!WaitUntil([&] { return access((FDir / "bus").c_str(), F_OK) == 0; }, 5000)) {
    FReason = "the session bus did not start: " + ReadFile(FDir / "bus.log");
    return false;
  }
  FGvfsd = StartProgram(kGvfsd, {}, {}, FDir / "gvfsd.log", FDir / "gvfsd.log");
  // Without /dev/fuse GVFS runs on, and only paths are missing.
  FFuse = access("/dev/fuse", R_OK | W_OK) == 0 &&
          WaitUntil([&] { return IsMounted(runtime + "/gvfs"); }, 5000);
  return true;
}

void TSambaServer::Stop() {
  // gvfsd goes before its mount and the bus it talks to. After an early failure the pids are still
  // -1 and these steps are skipped.
  if (FGvfsd > 0) {
    kill(FGvfsd, SIGTERM);
    WaitChild(FGvfsd);
  }
  if (FFuse) {
    // Either tool may be absent; that run just ends with 127, which is ignored.
    Run("/bin/fusermount3", {"-u", "-z", RuntimeFolder() + "/gvfs"}, "/dev/null");
    Run("/bin/fusermount", {"-u", "-z", RuntimeFolder() + "/gvfs"}, "/dev/null");
  }
  if (FBus > 0) {
    kill(FBus, SIGTERM);
    WaitChild(FBus);
  }
  // The daemons detached from this process, so waitpid cannot reap them and their pid files are
  // used.
  StopPidFile(FDir / "pid/smbd.pid");
  StopPidFile(FDir / "pid/samba-dcerpcd.pid");
  // Give the daemons time to go before their folder does.
  WaitUntil([&] { return !Accepts(FPort); }, 3000);
}

}  // namespace scandroft::test
