// The messenger's presenter while the window runs: a modal dialog over the
// active window with the message's picture, text, choices, edit line and
// buttons.
#pragma once

#include "ui/messenger/messenger.h"

namespace scandroft {

class TMessageBoxPresenter : public IMessengerPresenter {
 public:
  int Present(const TMessenger& messenger, std::string& editText, int& choiceIndex) override;
};

}  // namespace scandroft
