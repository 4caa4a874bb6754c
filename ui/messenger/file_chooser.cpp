/*
 * Sends each request for a file to the installed chooser, or to the standard-error one while none
 * is set. That fallback refuses with false and leaves the choice as it was.
 */
#include "ui/messenger/file_chooser.h"

#include <atomic>
#include <cstdio>

namespace scandroft {

namespace {

TStderrFileChooser StderrChooser;
std::atomic<IFileChooser*> Chooser{nullptr};

IFileChooser& Current() {
  // Loaded once, so the null test and the use see the same pointer even if SetFileChooser runs in
  // between.
  IFileChooser* chooser = Chooser.load();
  return chooser ? *chooser : static_cast<IFileChooser&>(StderrChooser);
}

bool Refuse(const char* what, const TFileChoice& choice) {
  std::fprintf(stderr, "%s: no file chosen to %s in a run without a window\n",
               choice.Title.empty() ? "Scandroft" : choice.Title.c_str(), what);
  return false;
}

}  // namespace

void SetFileChooser(IFileChooser* chooser) { Chooser.store(chooser); }

bool ChooseFileToOpen(TFileChoice& choice) { return Current().ChooseOpen(choice); }
bool ChooseFileToSave(TFileChoice& choice) { return Current().ChooseSave(choice); }

bool TStderrFileChooser::ChooseOpen(TFileChoice& choice) { return Refuse("open", choice); }
bool TStderrFileChooser::ChooseSave(TFileChoice& choice) { return Refuse("save", choice); }

}  // namespace scandroft
