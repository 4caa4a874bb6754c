/*
 * Checks an address against a short list of schemes, then passes it to an installed starter or
 * launches the handler process. Without a failure callback the process is started and forgotten;
 * with one, a detached thread waits for its exit code.
 */
#include "ui/controls/web_link.h"

#include <thread>

#include "platform/exceptions.h"
#include "platform/process.h"

namespace scandroft {

namespace {

TWebLinkStarter& Starter() {
  static TWebLinkStarter starter;
  return starter;
}

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsWebLink(const std::string& url) {
  // Control characters and blanks have no place in an address; a handler
  // may split on them.
  for (unsigned char c : url)
    if (c <= ' ' || c == 0x7F) return false;
  for (const char* scheme : {"http://", "https://", "ftp://"})
    if (StartsWithIgnoringCase(url, scheme) && url.size() > std::string(scheme).size()) return true;
  // 7 is the length of "mailto:", so the bare scheme is refused.
  return StartsWithIgnoringCase(url, "mailto:") && url.size() > 7;
}

bool IsWebPageLink(const std::string& url) {
  return IsWebLink(url) && (StartsWithIgnoringCase(url, "http://") || StartsWithIgnoringCase(url, "https://"));
}

bool OpenWebLink(const std::string& url) { return OpenWebLink(url, nullptr); }

bool OpenWebLink(const std::string& url, std::function<void()> failed) {
  if (!IsWebLink(url)) return false;
  const std::vector<std::string> argv = {"xdg-open", url};
  if (Starter()) {
    Starter()(argv);
    return true;
  }
  TProcessOptions options;
  options.Quiet = true;
  options.CloseOtherDescriptors = true;
  try {
    if (!failed) {
      StartDetachedProcess(argv, options);
      return true;
    }
    // The exit code is needed here, so the process is started with a pid to wait for.
    const pid_t pid = StartProcess(argv, options);
    std::thread([pid, failed = std::move(failed)] {
      // Starts as a failure, so a wait that throws is reported too.
      int code = 1;
      try {
        code = WaitForProcess(pid);
      } catch (const Exception&) {
      }
      if (code != 0) failed();
    }).detach();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

void SetWebLinkStarter(TWebLinkStarter starter) { Starter() = std::move(starter); }

}  // namespace scandroft
