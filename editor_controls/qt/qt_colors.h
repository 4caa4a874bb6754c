// The desktop's palette for the system colours of the editor views.
#pragma once

#include <QPalette>

#include "editor_model/colors.h"

namespace scandroft {

class TQtSystemColors final : public ISystemColors {
 public:
  explicit TQtSystemColors(const QPalette& palette) : FPalette(palette) {}
  void SetPalette(const QPalette& palette) { FPalette = palette; }
  TRgb SystemColor(int index) const override;

 private:
  QPalette FPalette;
};

}  // namespace scandroft
