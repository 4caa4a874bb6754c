#include "editor_model/free_notifier.h"

#include <algorithm>

namespace scandroft {

TFreeNotifier::~TFreeNotifier() {
  // A handler may link elsewhere or unlink others: take one at a time.
  while (!FLinks.empty()) {
    TFreeLinkBase* link = FLinks.back();
    FLinks.pop_back();
    link->FNotifier = nullptr;
    link->Freed();
  }
}

void TFreeLinkBase::Listen(TFreeNotifier* notifier) {
  if (notifier == FNotifier) return;
  if (FNotifier) {
    auto& links = FNotifier->FLinks;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
  }
  FNotifier = notifier;
  if (notifier) notifier->FLinks.push_back(this);
}

void TFreeLinkBase::Freed() {
  Forget();
  if (FOnFreed) FOnFreed();
}

}  // namespace scandroft
