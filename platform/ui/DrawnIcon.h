#pragma once
// An icon drawn by code at the size it is shown at, when it is first shown
// there: nothing is drawn while a window is being built, and only the sizes
// used are ever drawn. Each size and mode is drawn once and kept; the
// disabled and selected looks come from the application's style, as they do
// for icons made of pixmaps.
#include <QIcon>
#include <QList>

#include <functional>

class QPainter;

namespace ui {

// `draw` paints the icon into a square of `side` pixels with its top left at
// (0, 0), antialiased, on a transparent ground. `sizes` are the sizes the
// icon reports as its own (a window icon, for one, is handed over in each).
QIcon DrawnIcon(std::function<void(QPainter& painter, int side)> draw, QList<int> sizes);

} // namespace ui
