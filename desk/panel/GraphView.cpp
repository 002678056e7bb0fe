/*
 * Fixed-size widget holding a marker strip kStripWidth wide, then the graph picture inside a
 * one-pixel frame. setPicture and setMarkers store their data and repaint only the area they
 * affect. paintEvent clears the strip, draws the frame and any picture, then the markers.
 */
#include "desk/panel/GraphView.h"

#include "desk/panel/GraphPicture.h"
#include "desk/panel/PanelArt.h"

#include <QPainter>

namespace desk::panel {

GraphView::GraphView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// 20 + 584 + 2 = 606 wide and 338 + 2 = 340 high.
QSize GraphView::sizeHint() const {
    return {kStripWidth + GraphPicture::kWidth + 2 * kFrame, GraphPicture::kHeight + 2 * kFrame};
}

QRect GraphView::graphRect() const {
    return {kStripWidth + kFrame, kFrame, GraphPicture::kWidth, GraphPicture::kHeight};
}

void GraphView::setPicture(const QImage& picture) {
    picture_ = picture;
    update(graphRect());
}

void GraphView::setMarkers(const std::array<TraceMarkerView, 8>& markers) {
    markers_ = markers;
    update(QRect(0, 0, kStripWidth, height()));
}

void GraphView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, 0, kStripWidth, height()), palette().window());
    const QRect graph = graphRect();
    p.setPen(palette().color(QPalette::Dark));
    // With the rectangle grown at its top-left, the outline runs from x 20 to 605, one pixel
    // outside the picture's 21 to 604.
    p.drawRect(graph.adjusted(-1, -1, 0, 0));
    if (!picture_.isNull()) p.drawImage(graph, picture_);

    const qreal ratio = devicePixelRatioF();
    // Secondary markers first, so a primary marker at the same height stays on top.
    for (bool secondary : {true, false}) {
        for (const TraceMarkerView& m : markers_) {
            if (!m.visible || m.secondary != secondary) continue;
            // Centres the marker on its position.
            const int y = graph.top() + m.position - kMarkerHeight / 2;
            p.drawPixmap(QPoint(kStripWidth - kMarkerWidth - 2, y), TraceMarker(m.colour, m.secondary, ratio));
        }
    }
}

} // namespace desk::panel
