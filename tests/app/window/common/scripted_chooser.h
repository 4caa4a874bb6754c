// A file chooser that answers from lists: each name is the file chosen, an
// empty one a cancel; when a list runs out, every choice is cancelled.
#pragma once

#include <deque>
#include <string>

#include "ui/messenger/file_chooser.h"

namespace scandroft::test {

class TScriptedChooser : public IFileChooser {
 public:
  bool ChooseOpen(TFileChoice& choice) override { return Answer(OpenAnswers, choice); }
  bool ChooseSave(TFileChoice& choice) override { return Answer(SaveAnswers, choice); }

  std::deque<std::string> OpenAnswers, SaveAnswers;
  // What each dialog started with.
  std::deque<TFileChoice> Asked;

 private:
  bool Answer(std::deque<std::string>& answers, TFileChoice& choice) {
    Asked.push_back(choice);
    if (answers.empty()) return false;
    const std::string name = answers.front();
    answers.pop_front();
    if (name.empty()) return false;
    choice.FileName = name;
    return true;
  }
};

}  // namespace scandroft::test
