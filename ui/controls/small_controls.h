// Small pieces the windows share, without a toolkit: the link label's
// colours and when it opens, and a list of strings a form carries.
#pragma once

#include <string>
#include <vector>

#include "editor_model/colors.h"

namespace scandroft {

// The link label's colours: blue under the pointer, red while pressed; a
// release inside the label opens the link.
class TURLLabelState {
 public:
  TColor ColorMoveOver = 0xFF0000;
  TColor ColorClick = 0x0000FF;
  TColor Color = clWindowText;

  void Enter();
  void Leave();
  void Press();
  // True when the link is to be opened: released inside (edges included)
  // after a press.
  bool Release(int x, int y, int width, int height);
  bool Pressed() const { return FPressed; }

 private:
  TColor FNormal = clWindowText;
  bool FPressed = false;
};

// A list of strings set up once; sorted (ignoring case) while Sorted is on.
class TSomeStrings {
 public:
  const std::vector<std::string>& Strings() const { return FStrings; }
  void SetStrings(std::vector<std::string> strings);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool sorted);
  // Copies the strings into target.
  void AssignTo(std::vector<std::string>& target) const { target = FStrings; }
  std::string Text() const;

 private:
  void Sort();
  std::vector<std::string> FStrings;
  bool FSorted = false;
};

}  // namespace scandroft
