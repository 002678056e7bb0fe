#pragma once
// The panel's small pictures, drawn rather than loaded: the program icon,
// the toolbar's icons and the trace markers.
#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace desk::panel {

QIcon ProgramIcon();
QIcon StartIcon();
QIcon StopIcon();
QIcon SetDeviceIcon();

// The marker of a trace: an arrow pointing into the graph in the trace's
// colour, filled for a primary trace and hollow for a secondary one.
QPixmap TraceMarker(const QColor& colour, bool secondary, qreal pixelRatio);
inline constexpr int kMarkerWidth = 16;
inline constexpr int kMarkerHeight = 11;

} // namespace desk::panel
