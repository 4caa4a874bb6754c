/*
 * Lists and mounts network locations by turning GIO's asynchronous calls into blocking ones with a
 * deadline. Each operation creates a private loop, starts the call, and iterates until the
 * callback has filled a result struct on the caller's stack. Listing tries the location directly,
 * mounts it if GIO says it is not mounted, and then tries once more. Mounting answers the password
 * question from the given login and turns the outcome into ok, denied or failed with a message.
 * Calls block their thread, and the deadline applies to each step separately.
 */
#include "platform/gio/gio_network_browser.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace scandroft {

namespace {

template <class T>
struct TUnref {
  void operator()(T* object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using TRef = std::unique_ptr<T, TUnref<T>>;

// unique_ptr skips its deleter for null, so a TError can be reset with the null error of a call
// that succeeded.
struct TErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using TError = std::unique_ptr<GError, TErrorFree>;

// Runs GIO's asynchronous calls on a private main context of the calling
// thread (the window's own loop stays out of it), and gives up at a
// deadline by cancelling.
class TPrivateLoop {
 public:
  // GIO delivers a call's callback to the context that was the thread's default when the call
  // started. The loop must therefore exist before the call, and must be destroyed on the same
  // thread, since the default contexts form a stack per thread.
  explicit TPrivateLoop(int timeout)
      : FContext(g_main_context_new()),
        FCancel(g_cancellable_new()),
        FDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout)) {
    g_main_context_push_thread_default(FContext);
    // Wakes the loop now and then to look at the deadline.
    FTick = g_timeout_source_new(100);
    g_source_set_callback(FTick, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
    g_source_attach(FTick, FContext);
  }
  ~TPrivateLoop() {
    // A cancelled call still reports back: let it, before the context goes.
    g_cancellable_cancel(FCancel.get());
    while (g_main_context_iteration(FContext, FALSE)) {
    }
    g_source_destroy(FTick);
    g_source_unref(FTick);
    g_main_context_pop_thread_default(FContext);
    g_main_context_unref(FContext);
  }
  GCancellable* Cancellable() const { return FCancel.get(); }
  bool TimedOut() const { return FTimedOut; }
  // Iterates until done is set; cancels once past the deadline.
  void Run(const bool& done) {
    while (!done) {
      if (!FTimedOut && std::chrono::steady_clock::now() > FDeadline) {
        FTimedOut = true;
        g_cancellable_cancel(FCancel.get());
      }
      // Blocks until some source is ready; the 100 ms tick limits how late the deadline is
      // noticed.
      g_main_context_iteration(FContext, TRUE);
    }
  }

 private:
  GMainContext* FContext;
  TRef<GCancellable> FCancel;
  GSource* FTick = nullptr;
  std::chrono::steady_clock::time_point FDeadline;
  bool FTimedOut = false;
};

// Answers the server's questions from one login: once, since a second
// question for the same mount means the answer was refused.
struct TAnswer {
  const TNetworkLogin* Login = nullptr;
  int Asked = 0;
  bool Refused = false;
};

// Every path ends in a reply, since the mount waits for one. The values must be set before the
// reply that hands them over.
void OnAskPassword(GMountOperation* op, const char*, const char*, const char*, GAskPasswordFlags flags,
                   gpointer data) {
  auto* answer = static_cast<TAnswer*>(data);
  ++answer->Asked;
  // We never keep credentials, nor let the desktop keep them for us.
  g_mount_operation_set_password_save(op, G_PASSWORD_SAVE_NEVER);
  if (answer->Asked == 1 && answer->Login) {
    g_mount_operation_set_anonymous(op, FALSE);
    g_mount_operation_set_username(op, answer->Login->User().c_str());
    const std::string domain = answer->Login->Domain();
    if (!domain.empty()) g_mount_operation_set_domain(op, domain.c_str());
    g_mount_operation_set_password(op, answer->Login->Password.c_str());
    g_mount_operation_reply(op, G_MOUNT_OPERATION_HANDLED);
    return;
  }
  // Anonymous access is tried only without a login, so a refused login is not quietly replaced by
  // a guest session.
  if (answer->Asked == 1 && !answer->Login && (flags & G_ASK_PASSWORD_ANONYMOUS_SUPPORTED)) {
    g_mount_operation_set_anonymous(op, TRUE);
    g_mount_operation_reply(op, G_MOUNT_OPERATION_HANDLED);
    return;
  }
  // Remembered here because the error that follows our own abort need not say "permission denied";
  // MountEnclosing reads it to report nsDenied.
  answer->Refused = true;
  g_mount_operation_reply(op, G_MOUNT_OPERATION_ABORTED);
}

// There is nobody to choose an answer, so the mount is ended. Refused stays unset, so this alone
// does not count as a denied login.
void OnAskQuestion(GMountOperation* op, const char*, const char**, gpointer) {
  g_mount_operation_reply(op, G_MOUNT_OPERATION_ABORTED);
}

// GLib keeps its own copy of the password until the operation goes.
void WipeOperationPassword(GMountOperation* op) {
  if (const char* password = g_mount_operation_get_password(op)) {
    // Volatile keeps the compiler from dropping writes to memory that is about to be freed. The
    // length is taken once, before the first zero would shorten it.
    volatile char* bytes = const_cast<char*>(password);
    for (std::size_t i = 0, n = std::strlen(password); i < n; ++i) bytes[i] = 0;
  }
}

struct TMountResult {
  bool Done = false;
  TError Error;
};

// Mounts the location file lies in; nsOk also when it already was.
TNetworkStatus MountEnclosing(GFile* file, const TNetworkLogin* login, int timeout, std::string& message) {
  // Declared before op, so it outlives the operation whose handler holds a pointer to it.
  TAnswer answer;
  answer.Login = login;
  TRef<GMountOperation> op(g_mount_operation_new());
  g_signal_connect(op.get(), "ask-password", G_CALLBACK(OnAskPassword), &answer);
  g_signal_connect(op.get(), "ask-question", G_CALLBACK(OnAskQuestion), nullptr);
  TMountResult result;
  {
    TPrivateLoop loop(timeout);
    g_file_mount_enclosing_volume(
        file, G_MOUNT_MOUNT_NONE, op.get(), loop.Cancellable(),
        [](GObject* source, GAsyncResult* res, gpointer data) {
          auto* out = static_cast<TMountResult*>(data);
          GError* error = nullptr;
          g_file_mount_enclosing_volume_finish(G_FILE(source), res, &error);
          out->Error.reset(error);
          out->Done = true;
        },
        &result);
    loop.Run(result.Done);
    // Needs the error as well: a mount that succeeded just as the deadline passed still counts as
    // mounted.
    if (loop.TimedOut() && result.Error) {
      message = "The server did not answer in time";
      WipeOperationPassword(op.get());
      return nsFailed;
    }
  }
  WipeOperationPassword(op.get());
  if (!result.Error || g_error_matches(result.Error.get(), G_IO_ERROR, G_IO_ERROR_ALREADY_MOUNTED)) return nsOk;
  message = result.Error->message;
  // message already holds GIO's text here, so a denied login comes back with an explanation too.
  if (answer.Refused || g_error_matches(result.Error.get(), G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED))
    return nsDenied;
  return nsFailed;
}

// Reused for opening the enumerator and for each batch, so Done is cleared before every new call.
// Infos is owned by hand and freed after its batch is copied.
struct TListResult {
  bool Done = false;
  TError Error;
  TRef<GFileEnumerator> Enumerator;
  GList* Infos = nullptr;
};

// One listing of an already reachable location.
TNetworkStatus Enumerate(GFile* file, int timeout, std::vector<TNetworkEntry>& entries, GError** failure) {
  TPrivateLoop loop(timeout);
  TListResult result;
  g_file_enumerate_children_async(
      file, "standard::name,standard::display-name,standard::target-uri,standard::type",
      G_FILE_QUERY_INFO_NONE, G_PRIORITY_DEFAULT, loop.Cancellable(),
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* out = static_cast<TListResult*>(data);
        GError* error = nullptr;
        out->Enumerator.reset(g_file_enumerate_children_finish(G_FILE(source), res, &error));
        out->Error.reset(error);
        out->Done = true;
      },
      &result);
  loop.Run(result.Done);
  while (result.Enumerator && !result.Error) {
    result.Done = false;
    g_file_enumerator_next_files_async(
        result.Enumerator.get(), 64, G_PRIORITY_DEFAULT, loop.Cancellable(),
        [](GObject* source, GAsyncResult* res, gpointer data) {
          auto* out = static_cast<TListResult*>(data);
          GError* error = nullptr;
          out->Infos = g_file_enumerator_next_files_finish(G_FILE_ENUMERATOR(source), res, &error);
          out->Error.reset(error);
          out->Done = true;
        },
        &result);
    loop.Run(result.Done);
    // A null list means either the end or an error; the check after the loop tells them apart.
    if (!result.Infos) break;
    for (GList* item = result.Infos; item; item = item->next) {
      auto* info = G_FILE_INFO(item->data);
      TNetworkEntry entry;
      entry.Name = g_file_info_get_name(info);
      if (const char* target = g_file_info_get_attribute_string(info, G_FILE_ATTRIBUTE_STANDARD_TARGET_URI))
        entry.TargetUri = target;
      entries.push_back(std::move(entry));
      // The finish call handed over both the list and a reference to each item. g_list_free
      // releases just the list nodes, so the items are released here.
      g_object_unref(info);
    }
    g_list_free(result.Infos);
    result.Infos = nullptr;
  }
  // Passes no cancellable, since the loop's own may already be cancelled. A failed close does not
  // change the result.
  if (result.Enumerator) g_file_enumerator_close(result.Enumerator.get(), nullptr, nullptr);
  if (!result.Error) return nsOk;
  *failure = result.Error.release();
  return nsFailed;
}

bool IsDirectory(const std::string& path) {
  struct stat status{};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The session bus address without starting one (GLib's fallback would
// launch a bus for an X display).
bool HasSessionBus() {
  // A set address is taken at its word; otherwise there must be a socket named "bus" in the
  // runtime directory.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat status{};
  return runtime && *runtime && stat((std::string(runtime) + "/bus").c_str(), &status) == 0 &&
         S_ISSOCK(status.st_mode);
}

}  // namespace

namespace {

// Returns an empty string when browsing is possible. The bus is checked before GVFS is asked for,
// because loading GVFS can make GLib look for a bus.
std::string WhyUnavailable() {
  if (!HasSessionBus())
    return "Network servers cannot be browsed: no session bus (D-Bus) is running for this program. "
           "Start it in a desktop session, or install the packages dbus-user-session, gvfs-backends "
           "and gvfs-fuse; mounted network file systems are listed all the same.";
  bool smb = false;
  for (const char* const* scheme = g_vfs_get_supported_uri_schemes(g_vfs_get_default()); scheme && *scheme;
       ++scheme)
    smb = smb || std::strcmp(*scheme, "smb") == 0;
  if (!smb)
    return "Network servers cannot be browsed: the desktop's network layer (GVFS) is missing. Install "
           "the packages gvfs-backends and gvfs-fuse; mounted network file systems are listed all the "
           "same.";
  return {};
}

}  // namespace

std::string TGioNetworkBrowser::Unavailable() {
  // Threads that call at the same time wait for the first check, so FUnavailable is written before
  // anyone reads it.
  std::call_once(FChecked, [this] { FUnavailable = WhyUnavailable(); });
  return FUnavailable;
}

// The login matters only when the location still has to be mounted; an existing mount is listed as
// it is. With up to three steps of FTimeout each, the default of 30 seconds can add up to about
// 90.
TNetworkListing TGioNetworkBrowser::List(const std::string& uri, const TNetworkLogin* login) {
  TNetworkListing listing;
  TRef<GFile> file(g_file_new_for_uri(uri.c_str()));
  GError* raw = nullptr;
  listing.Status = Enumerate(file.get(), FTimeout, listing.Entries, &raw);
  // Takes over the error Enumerate released; it is null after success.
  TError error(raw);
  if (listing.Status == nsOk) return listing;
  // Other errors go straight to the message below. A location still not mounted after the second
  // listing is not tried again.
  if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NOT_MOUNTED)) {
    listing.Status = MountEnclosing(file.get(), login, FTimeout, listing.Message);
    if (listing.Status != nsOk) return listing;
    raw = nullptr;
    listing.Status = Enumerate(file.get(), FTimeout, listing.Entries, &raw);
    error.reset(raw);
    if (listing.Status == nsOk) return listing;
  }
  listing.Message = error ? error->message : "The location could not be listed";
  if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED)) listing.Status = nsDenied;
  return listing;
}

TNetworkStatus TGioNetworkBrowser::Mount(const std::string& uri, const TNetworkLogin* login,
                                         std::string& localPath, std::string& message) {
  TRef<GFile> file(g_file_new_for_uri(uri.c_str()));
  // An existing mount also counts as nsOk, so mounting the same share twice just yields its path
  // again.
  const TNetworkStatus status = MountEnclosing(file.get(), login, FTimeout, message);
  if (status != nsOk) return status;
  // Null when the location has no local path. Even a path that is returned may not be readable,
  // hence the directory check. On that failure the share stays mounted.
  char* path = g_file_get_path(file.get());
  localPath = path ? path : "";
  g_free(path);
  if (localPath.empty() || !IsDirectory(localPath)) {
    message = "The share is mounted, but the system cannot read it as a folder: GVFS's FUSE folder is "
              "missing (package gvfs-fuse)";
    return nsFailed;
  }
  return nsOk;
}

void InstallGioNetworkBrowser() {
  // Static, because the registered pointer must stay valid after this function returns. Calling
  // again registers the same object.
  static TGioNetworkBrowser browser;
  SetNetworkBrowser(&browser);
}

}  // namespace scandroft
