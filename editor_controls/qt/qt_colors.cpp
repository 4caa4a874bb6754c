#include "editor_controls/qt/qt_colors.h"

namespace scandroft {

namespace {

// Where each stored system colour index lives in a Qt palette.
struct TRoleOf {
  int Index;
  QPalette::ColorGroup Group;
  QPalette::ColorRole Role;
};

constexpr TRoleOf kRoles[] = {
    {0, QPalette::Active, QPalette::Button},            // scroll bar
    {1, QPalette::Active, QPalette::Window},            // desktop
    {2, QPalette::Active, QPalette::Highlight},         // active caption
    {3, QPalette::Inactive, QPalette::Window},          // inactive caption
    {4, QPalette::Active, QPalette::Window},            // menu
    {scWindow, QPalette::Active, QPalette::Base},
    {6, QPalette::Active, QPalette::Dark},              // window frame
    {7, QPalette::Active, QPalette::WindowText},        // menu text
    {scWindowText, QPalette::Active, QPalette::Text},
    {9, QPalette::Active, QPalette::HighlightedText},   // caption text
    {10, QPalette::Active, QPalette::Mid},              // active border
    {11, QPalette::Inactive, QPalette::Mid},            // inactive border
    {12, QPalette::Active, QPalette::Mid},              // application workspace
    {scHighlight, QPalette::Active, QPalette::Highlight},
    {scHighlightText, QPalette::Active, QPalette::HighlightedText},
    {scBtnFace, QPalette::Active, QPalette::Button},
    {16, QPalette::Active, QPalette::Mid},              // button shadow
    {scGrayText, QPalette::Disabled, QPalette::Text},
    {scBtnText, QPalette::Active, QPalette::ButtonText},
    {19, QPalette::Inactive, QPalette::WindowText},     // inactive caption text
    {20, QPalette::Active, QPalette::Light},            // button highlight
    {21, QPalette::Active, QPalette::Shadow},           // 3-D dark shadow
    {22, QPalette::Active, QPalette::Midlight},         // 3-D light
    {23, QPalette::Active, QPalette::ToolTipText},      // info text
    {24, QPalette::Active, QPalette::ToolTipBase},      // info background
};

}  // namespace

TRgb TQtSystemColors::SystemColor(int index) const {
  for (const TRoleOf& role : kRoles) {
    if (role.Index != index) continue;
    const QColor color = FPalette.color(role.Group, role.Role);
    return {static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
            static_cast<std::uint8_t>(color.blue())};
  }
  return {};
}

}  // namespace scandroft
