/*
 * Draws the program icon, the toolbar icons and the trace markers in code rather than loading
 * them. Each icon passes a drawing callback and its sizes to ui::DrawnIcon. The callback scales
 * every coordinate by a unit u taken from the requested size s. Trace markers are painted into a
 * pixmap at the requested pixel ratio and cached as images, keyed by colour, kind and ratio.
 */
#include "desk/panel/PanelArt.h"

#include "platform/ui/DrawnIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <map>
#include <tuple>

namespace desk::panel {

namespace {

// The toolbar and window icons are drawn when first shown, at the size shown.
QIcon iconFrom(void (*draw)(QPainter&, int), QList<int> sizes) { return ui::DrawnIcon(draw, std::move(sizes)); }

} // namespace

// Drawn on a 32-unit grid, so at s=64 the unit u is 2 and the rounded body spans x from 8 to 56.
// The shapes are a body, a dark screen with a green line and a round dial with a pointer from its
// centre.
QIcon ProgramIcon() {
    return iconFrom([](QPainter& p, int s) {
        const qreal u = s / 32.0;
        p.setPen(QPen(QColor(40, 44, 48), 1.5 * u));
        p.setBrush(QColor(236, 190, 40));
        p.drawRoundedRect(QRectF(4 * u, 1.5 * u, 24 * u, 29 * u), 4 * u, 4 * u);
        p.setBrush(QColor(30, 35, 39));
        p.drawRect(QRectF(7 * u, 5 * u, 18 * u, 8 * u));
        p.setPen(QPen(QColor(120, 250, 160), 1.5 * u));
        p.drawLine(QPointF(9 * u, 9 * u), QPointF(23 * u, 9 * u));
        p.setPen(QPen(QColor(40, 44, 48), 1.5 * u));
        p.setBrush(QColor(90, 96, 104));
        p.drawEllipse(QPointF(16 * u, 21 * u), 5.5 * u, 5.5 * u);
        p.drawLine(QPointF(16 * u, 21 * u), QPointF(19.5 * u, 17.5 * u));
    }, {16, 32, 64});
}

// On a 16-unit grid; at s=24, u=1.5, so the triangle's tip sits at x 20.25 and y 12.
QIcon StartIcon() {
    return iconFrom([](QPainter& p, int s) {
        const qreal u = s / 16.0;
        p.setPen(QPen(QColor(20, 100, 40), u));
        p.setBrush(QColor(46, 170, 80));
        p.drawPolygon(QPolygonF({QPointF(4 * u, 2 * u), QPointF(13.5 * u, 8 * u), QPointF(4 * u, 14 * u)}));
    }, {16, 24, 32});
}

// A rounded square 10 units wide, inset 3 units on every side.
QIcon StopIcon() {
    return iconFrom([](QPainter& p, int s) {
        const qreal u = s / 16.0;
        p.setPen(QPen(QColor(130, 20, 20), u));
        p.setBrush(QColor(210, 50, 50));
        p.drawRoundedRect(QRectF(3 * u, 3 * u, 10 * u, 10 * u), 1.5 * u, 1.5 * u);
    }, {16, 24, 32});
}

// Three lines at y 4, 8 and 12 units, each with a knob at the x given by knobs[] (10, 5, 8).
QIcon SetDeviceIcon() {
    return iconFrom([](QPainter& p, int s) {
        const qreal u = s / 16.0;
        p.setPen(QPen(QColor(60, 64, 70), 1.4 * u, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i) p.drawLine(QPointF(2 * u, (4 + 4 * i) * u), QPointF(14 * u, (4 + 4 * i) * u));
        p.setBrush(QColor(70, 120, 200));
        p.setPen(QPen(QColor(30, 60, 120), u));
        const qreal knobs[] = {10, 5, 8};
        for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(knobs[i] * u, (4 + 4 * i) * u), 1.8 * u, 1.8 * u);
    }, {16, 24, 32});
}

namespace {

// The pixmap holds kMarkerWidth×kMarkerHeight times pixelRatio device pixels, and its device pixel
// ratio is set so painting uses logical units. With 16×11, w=15 and h=10, so the tip is at (15, 5)
// and the shoulders at x=10.
QPixmap DrawTraceMarker(const QColor& colour, bool secondary, qreal pixelRatio) {
    QPixmap pixmap(QSize(kMarkerWidth, kMarkerHeight) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = kMarkerWidth - 1, h = kMarkerHeight - 1;
    const QPolygonF arrow({QPointF(0.5, 0.5), QPointF(w - h / 2, 0.5), QPointF(w, h / 2),
                           QPointF(w - h / 2, h), QPointF(0.5, h)});
    // A secondary marker is hollow: white inside, with a 2-pixel outline in the trace colour. A
    // primary marker is filled with the colour and outlined in a darker shade.
    if (secondary) {
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::white);
    } else {
        p.setPen(QPen(colour.darker(160), 1));
        p.setBrush(colour);
    }
    p.drawPolygon(arrow);
    return pixmap;
}

} // namespace

// The legend and the graph ask for the same few markers on every update.
QPixmap TraceMarker(const QColor& colour, bool secondary, qreal pixelRatio) {
    // Kept as images: a pixmap must not outlive the application object.
    using Key = std::tuple<QRgb, bool, qreal>;
    // Keyed by rgba(), so two QColor objects with equal channels share one entry.
    static std::map<Key, QImage> drawn;  // used from the window thread only
    const Key key{colour.rgba(), secondary, pixelRatio};
    auto it = drawn.find(key);
    if (it == drawn.end()) {
        // The whole cache is dropped at 64 entries to keep it bounded, and later calls redraw what
        // they need.
        if (drawn.size() >= 64) drawn.clear();  // colours chosen over a long run
        it = drawn.emplace(key, DrawTraceMarker(colour, secondary, pixelRatio).toImage()).first;
    }
    // Every call builds a new pixmap from the stored image.
    return QPixmap::fromImage(it->second);
}

} // namespace desk::panel
