// The syntax-coloured text model as the controls make it.
#pragma once

#include <memory>

#include "editor_controls/syntax/editor_syntax.h"

namespace scandroft {

class TVXControlSyntax : public TVXEditorSyntax {
 public:
  explicit TVXControlSyntax(TVXEditorBaseView* view) : TVXEditorSyntax(view) {}

 protected:
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override {
    return std::make_unique<TVXControlSyntax>(view);
  }
};

}  // namespace scandroft
