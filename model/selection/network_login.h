// The question for a user name and password when a network server refuses
// access. A widget library implements it; the model only asks through it.
#pragma once

#include <string>

namespace scandroft {

class INetworkLogin {
 public:
  virtual ~INetworkLogin() = default;
  // Whether someone can be asked now (a display to show the question on).
  virtual bool CanAsk() const = 0;
  // Shows server, userName and password; on OK stores what was typed and
  // returns true; on Cancel leaves both as they were.
  virtual bool Execute(const std::string& server, std::string& userName, std::string& password) = 0;
};

// Installs the question (nullptr: none); the caller keeps it alive.
void SetNetworkLogin(INetworkLogin* login);
// The question installed; null when none is.
INetworkLogin* NetworkLogin();
// Asks through the installed question; false without asking when none is
// installed, it cannot ask, or the caller is not the main thread (a run's
// worker never shows a window).
bool NetworkLoginDialog(const std::string& server, std::string& userName, std::string& password);

}  // namespace scandroft
