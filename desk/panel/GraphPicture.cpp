#include "desk/panel/GraphPicture.h"

#include <QPainter>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace desk::panel {

int GraphHeight(double reading, double offset, double factor) {
    const double y = (reading - offset) * factor * 100;
    if (std::isnan(y)) return 0;
    if (y > kGraphHeightLimit) return kGraphHeightLimit;
    if (y < -kGraphHeightLimit) return -kGraphHeightLimit;
    return static_cast<int>(y);
}

GraphPicture::GraphPicture(qreal pixelRatio) { setPixelRatio(pixelRatio); }

void GraphPicture::setPixelRatio(qreal ratio) {
    ratio_ = ratio > 0 ? ratio : 1;
    grid_ = QImage();
    picture_ = QImage();
}

double GraphPicture::PixelX(double x, int dots) { return x * kWidth / (dots > 0 ? dots : 1); }

// One graph height is 1000 units: +500 at the top edge, -500 at the bottom.
double GraphPicture::PixelY(int height) { return kHeight / 2.0 - height * (kHeight / 1000.0); }

void GraphPicture::SetUpGraphMapping(int dots) {
    mappedDots_ = dots > 0 ? dots : 1;
    // Logical (x, y) to pixels: x scaled by width / dots; y about the centre line.
    mapping_ = QTransform(double(kWidth) / mappedDots_, 0, 0, -kHeight / 1000.0, 0, kHeight / 2.0);
}

const QImage& GraphPicture::grid() const {
    if (grid_.isNull()) buildGrid();
    return grid_;
}

void GraphPicture::buildGrid() const {
    grid_ = QImage(QSize(kWidth, kHeight) * ratio_, QImage::Format_RGB32);
    grid_.setDevicePixelRatio(ratio_);
    grid_.fill(kField);
    if (grid_.isNull()) return;  // a ratio so small that nothing is left to draw on
    // One-pixel lines at the division marks, set pixel by pixel: the same
    // pixels a painter's hairlines would cover (each mark's device position,
    // rounded down), for a fraction of the cost at start.
    const QRgb line = kGrid.rgb();
    auto devicePixel = [this](double at, int limit) { return std::clamp(static_cast<int>(std::floor(at * ratio_)), 0, limit); };
    const int lastColumn = devicePixel(kWidth - 1, grid_.width() - 1);
    const int lastRow = devicePixel(kHeight - 1, grid_.height() - 1);
    for (int i = 0; i <= kDivisions; ++i) {
        const int column = devicePixel(std::min<double>(i * kWidth / double(kDivisions), kWidth - 1), lastColumn);
        const int row = devicePixel(std::min<double>(i * kHeight / double(kDivisions), kHeight - 1), lastRow);
        for (int y = 0; y <= lastRow; ++y) reinterpret_cast<QRgb*>(grid_.scanLine(y))[column] = line;
        QRgb* rowPixels = reinterpret_cast<QRgb*>(grid_.scanLine(row));
        std::fill(rowPixels, rowPixels + lastColumn + 1, line);
    }
}

void GraphPicture::clearDrawing() { picture_ = QImage(); }

void GraphPicture::draw(const TrendBuffers& buffers, std::span<const TraceToDraw> traces) {
    picture_ = grid().copy();
    QPainter p(&picture_);
    const int fill = buffers.fillCount();
    const int dots = buffers.dots();
    if (mappedDots_ != (dots > 0 ? dots : 1)) SetUpGraphMapping(dots);
    const int count = std::min(fill, dots);
    std::vector<QPointF> line;
    line.reserve(static_cast<std::size_t>(count));
    for (const TraceToDraw& t : traces) {
        const std::span<const double> points = buffers.points(t.trace);
        if (points.empty()) continue;
        // The newest point (the last held) sits at x = 0, older ones to the
        // right; the line runs through every stored point and passes over a
        // place where no reading was stored.
        line.clear();
        for (int x = 0; x < count; ++x) {
            const double v = points[static_cast<std::size_t>(fill - 1 - x)];
            if (v == 0) continue;
            line.push_back(mapping_.map(QPointF(x, GraphHeight(v, t.offset, t.factor))));
        }
        if (line.empty()) continue;
        p.setPen(QPen(t.colour, 0));
        if (line.size() > 1) p.drawPolyline(line.data(), static_cast<int>(line.size()));
        else p.drawPoint(line.front());
    }
}

} // namespace desk::panel
