/*
 * Keeps the installed login question in an atomic pointer, so that threads can set and read it
 * without a lock; NetworkLoginDialog loads it once and tests and calls that same pointer.
 */
#include "model/selection/network_login.h"

#include <atomic>

#include "platform/dispatcher.h"

namespace scandroft {

namespace {

std::atomic<INetworkLogin*> gLogin{nullptr};

}  // namespace

void SetNetworkLogin(INetworkLogin* login) { gLogin.store(login); }

INetworkLogin* NetworkLogin() { return gLogin.load(); }

bool NetworkLoginDialog(const std::string& server, std::string& userName, std::string& password) {
  INetworkLogin* login = gLogin.load();
  if (!login || !IsMainThread() || !login->CanAsk()) return false;
  return login->Execute(server, userName, password);
}

}  // namespace scandroft
