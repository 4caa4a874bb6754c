// Windows brought wholly onto the screen they are on: frame, title bar and
// bottom inside the screen's available area, at any scale.
#pragma once

class QRect;
class QWidget;

namespace scandroft {

// The available area of the screen that holds the window's centre (or the
// one it is on, or the primary one).
QRect ScreenArea(const QWidget& window);
// Shrinks the window to the area, its frame counted; with place, also
// moves it inside. A maximised or full-screen window is left alone.
void FitOnScreen(QWidget& window, bool place = true);
// Every window of the application fitted as it is shown: a dialog that
// Qt centres on its parent only shrinks (Qt's centring keeps it inside
// once it fits). Installs once.
void KeepWindowsOnScreen();

}  // namespace scandroft
