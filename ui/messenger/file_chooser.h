// Choosing a file to open or to save, beside the messenger: a file dialog
// when there is a window; in batch runs nobody is there to choose, so the
// choice is refused on standard error. Tests script it.
#pragma once

#include <string>
#include <vector>

namespace scandroft {

struct TFileFilter {
  std::string Caption;  // "Scandroft Action"
  std::string Masks;    // "*.mxa", several separated by blanks
};

struct TFileChoice {
  std::string Title;
  // Where the dialog starts; empty: where it was last.
  std::string Folder;
  // In: the name proposed; out: the file chosen (a full path).
  std::string FileName;
  std::vector<TFileFilter> Filters;
  // In and out: the filter shown.
  int FilterIndex = 0;
  // Added to a saved name that has none ("mxa").
  std::string DefaultExtension;
  // Whether the save dialog asks before an existing file is chosen; off
  // where the caller asks itself.
  bool ConfirmOverwrite = true;
};

class IFileChooser {
 public:
  virtual ~IFileChooser() = default;
  // True, with choice.FileName and FilterIndex set, when a file was chosen.
  virtual bool ChooseOpen(TFileChoice& choice) = 0;
  virtual bool ChooseSave(TFileChoice& choice) = 0;
};

// The chooser the program uses; nullptr restores the batch form. Set once
// at start-up, before anything asks.
void SetFileChooser(IFileChooser* chooser);
bool ChooseFileToOpen(TFileChoice& choice);
bool ChooseFileToSave(TFileChoice& choice);

// Refuses every choice, saying so on standard error.
class TStderrFileChooser : public IFileChooser {
 public:
  bool ChooseOpen(TFileChoice& choice) override;
  bool ChooseSave(TFileChoice& choice) override;
};

}  // namespace scandroft
