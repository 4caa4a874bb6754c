// The icons of the desktop's programs, from the icon theme: the image list
// behind the file actions' icon indexes.
#pragma once

#include <string>
#include <vector>

#include <QIcon>

#include "ui/shell/file_actions.h"

namespace scandroft {

class TQtShellImages final : public IShellImages {
 public:
  // A theme icon name through QIcon::fromTheme, an absolute path as an
  // image file; -1 when neither gives an icon.
  int AddIcon(const std::string& iconName, int iconIndex) override;
  const QIcon& Icon(int index) const;
  int Count() const { return static_cast<int>(FIcons.size()); }

 private:
  std::vector<QIcon> FIcons;
};

}  // namespace scandroft
