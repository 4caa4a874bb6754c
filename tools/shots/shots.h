// What every screenshot tool does with Qt: wait for a state, let the paints
// land, save a widget's picture.
#pragma once

#include <functional>
#include <string>

class QMenu;
class QPoint;
class QWidget;

namespace scandroft {

// Serves Qt's events until done() holds, for 30 s at the most; returns
// done().
bool WaitUntil(const std::function<bool()>& done);

// Serves Qt's events for half a second, so that queued layouts, paints and
// a worker's posts have landed before a grab.
void Settle();

// Settles, then saves widget's picture as path (a PNG by its ending); names
// the file on standard output, or says on standard error that it could not.
bool SaveShot(QWidget& widget, const std::string& path);

// Puts the pointer at point of over (over's coordinates), pops menu up
// there and saves over's whole window from the screen as path: a pop-up
// menu is a window of its own, which a widget's grab leaves out. Closes the
// menu again, the pointer left in the screen's corner. Saves nothing, and
// says why, where the menu reaches past the window or the window past the
// screen.
bool MenuShot(QMenu& menu, QWidget& over, const QPoint& point, const std::string& path);

}  // namespace scandroft
