// The palette of paper: white, with black ink, whatever the desktop's
// theme. Printing resolves system colours through it, and the print copies
// of colour sets are made light against it.
#pragma once

#include "editor_model/colors.h"

namespace scandroft {

class TPaperColors final : public ISystemColors {
 public:
  TRgb SystemColor(int index) const override;
};

}  // namespace scandroft
