/*
 * Stores a window's bounds untouched and fits them to the desktop only when they are read back, so
 * a desktop that has changed since the save is dealt with at load time. Loading rebuilds a
 * rectangle from position and size before it goes through the clamp.
 */
#include "ui/controls/form_position.h"

#include <algorithm>

#include "platform/settings.h"

namespace scandroft {

TRect ClampFormRect(const TRect& rect, const TRect& desktop, int minWidth, int minHeight) {
  // The minimum is applied after the desktop's limit, so this width can exceed a very small
  // desktop.
  const int width = std::max(std::min(rect.Width(), desktop.Width()), minWidth);
  const int height = std::max(std::min(rect.Height(), desktop.Height()), minHeight);
  TRect r;
  // An overhanging window is moved before it is shrunk: on a desktop of 0..1000, 900..1300 becomes
  // 600..1000, and -100..300 becomes 0..400.
  r.Left = rect.Left < desktop.Left ? desktop.Left : std::min(rect.Left, desktop.Right - width);
  r.Top = rect.Top < desktop.Top ? desktop.Top : std::min(rect.Top, desktop.Bottom - height);
  r.Right = rect.Right >= desktop.Right ? desktop.Right : std::max(rect.Right, desktop.Left + width);
  r.Bottom =
      rect.Bottom >= desktop.Bottom ? desktop.Bottom : std::max(rect.Bottom, desktop.Top + height);
  return r;
}

void SaveFormPlacement(TCustomIniFile& ini, const std::string& section,
                       const TFormPlacement& placement) {
  ini.WriteBool(section, "Max", placement.Maximized);
  ini.WriteInteger(section, "Left", placement.Bounds.Left);
  ini.WriteInteger(section, "Top", placement.Bounds.Top);
  ini.WriteInteger(section, "Width", placement.Bounds.Width());
  ini.WriteInteger(section, "Height", placement.Bounds.Height());
}

TFormPlacement LoadFormPlacement(const TCustomIniFile& ini, const std::string& section,
                                 const TFormPlacement& current, const TRect& desktop,
                                 int minWidth, int minHeight) {
  TFormPlacement placement = current;
  placement.Maximized = ini.ReadBool(section, "Max", false);
  // Stored bounds are skipped here, as they would otherwise become the size to restore to.
  if (placement.Maximized) return placement;
  const int left = ini.ReadInteger(section, "Left", current.Bounds.Left);
  const int top = ini.ReadInteger(section, "Top", current.Bounds.Top);
  const int width = ini.ReadInteger(section, "Width", current.Bounds.Width());
  const int height = ini.ReadInteger(section, "Height", current.Bounds.Height());
  placement.Bounds = ClampFormRect({left, top, left + width, top + height}, desktop, minWidth,
                                   minHeight);
  return placement;
}

}  // namespace scandroft
