/*
 * Builds the outline polygons of a button in one of four shapes, one polygon per inset in
 * kRingInsets. It also gives the weight and colour blend for shading an edge by its direction.
 * Coordinates are pixel positions from 0 to width-1 and height-1, so centres may fall on half
 * pixels and every point is rounded to the nearest pixel. Circles and capsules take their point
 * count from the caller, or from the radius when the caller gives fewer than two.
 */
#include "desk/controls/ButtonShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace desk {

namespace {

constexpr double kPi = std::numbers::pi;

int roundPointCount(int points, double radius) {
    // With points 0 and radius 9.5 the count is lround(9.5) = 10, unless that exceeds
    // kMaxOutlinePoints; a request of 2 is raised to 3.
    const int n = points >= 2 ? points : static_cast<int>(std::lround(radius));
    return std::clamp(n, 3, kMaxOutlinePoints);
}

QPoint at(double x, double y) { return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))}; }

// Points from angle `from` to angle `to` (inclusive) on a circle; angles grow
// clockwise on screen because y grows downwards.
void appendArc(QPolygon& out, double cx, double cy, double r, double from, double to, int segments) {
    // Gives segments + 1 points with both ends included; the callers pass at least 2 segments, so
    // the division is by a nonzero count.
    for (int i = 0; i <= segments; ++i) {
        const double phi = from + (to - from) * i / segments;
        out << at(cx + r * std::cos(phi), cy + r * std::sin(phi));
    }
}

QPolygon rectangleRing(QSize size, int d) {
    // For 10x6 with inset 1 the corners are (1,1), (8,1), (8,4) and (1,4).
    const int right = size.width() - 1 - d, bottom = size.height() - 1 - d;
    return QPolygon({QPoint(d, d), QPoint(right, d), QPoint(right, bottom), QPoint(d, bottom)});
}

QPolygon diamondRing(QSize size, int d) {
    const double cx = (size.width() - 1) / 2.0, cy = (size.height() - 1) / 2.0;
    // Sized from the smaller side, so the diamond fits both dimensions.
    const double half = (std::min(size.width(), size.height()) - 1) / 2.0 - d;
    return QPolygon({at(cx, cy - half), at(cx + half, cy), at(cx, cy + half), at(cx - half, cy)});
}

QPolygon circleRing(QSize size, int points, int d) {
    const double cx = (size.width() - 1) / 2.0, cy = (size.height() - 1) / 2.0;
    const double outer = (std::min(size.width(), size.height()) - 1) / 2.0;
    // The count comes from the outer radius, not the inset one, so every ring of a circle has the
    // same number of points.
    const int n = roundPointCount(points, outer);
    // Clamped so an inset larger than the radius collapses the ring onto the centre.
    const double r = std::max(0.0, outer - d);
    QPolygon ring;
    for (int i = 0; i < n; ++i) {
        const double phi = 2 * kPi * i / n;
        ring << at(cx + r * std::cos(phi), cy + r * std::sin(phi));
    }
    return ring;
}

QPolygon capsuleRing(QSize size, int points, int d) {
    // A square counts as across.
    const bool across = size.width() >= size.height();  // ends left and right
    const double outer = ((across ? size.height() : size.width()) - 1) / 2.0;
    // With n = 20, half is 9: each arc gives 10 points, 20 in all.
    const int half = std::max(2, roundPointCount(points, outer) / 2 - 1);
    const double r = std::max(0.0, outer - d);
    QPolygon ring;
    if (across) {
        const double cy = (size.height() - 1) / 2.0;
        // Each arc's centre sits one outer radius in from its end, so the arcs touch the short
        // sides.
        const double left = outer, right = size.width() - 1 - outer;
        appendArc(ring, left, cy, r, kPi / 2, 3 * kPi / 2, half);   // bottom, left, top
        appendArc(ring, right, cy, r, -kPi / 2, kPi / 2, half);     // top, right, bottom
    } else {
        const double cx = (size.width() - 1) / 2.0;
        const double top = outer, bottom = size.height() - 1 - outer;
        appendArc(ring, cx, top, r, kPi, 2 * kPi, half);            // left, top, right
        appendArc(ring, cx, bottom, r, 0, kPi, half);               // right, bottom, left
    }
    return ring;
}

} // namespace

ButtonRings BuildButtonRings(ButtonShapeKind kind, int points, QSize size) {
    // Sizes below 1 are raised to 1, so width-1 and height-1 are never negative.
    size = size.expandedTo(QSize(1, 1));
    ButtonRings rings;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const int d = kRingInsets[i];
        switch (kind) {
        case ButtonShapeKind::Rectangle: rings[i] = rectangleRing(size, d); break;
        case ButtonShapeKind::Diamond: rings[i] = diamondRing(size, d); break;
        case ButtonShapeKind::Circle: rings[i] = circleRing(size, points, d); break;
        case ButtonShapeKind::Capsule: rings[i] = capsuleRing(size, points, d); break;
        }
    }
    return rings;
}

double EdgeLightWeight(QPoint a, QPoint b) {
    // Weight 1 for an edge heading up and right on screen, 0 for one heading down and left. Going
    // right gives theta = 3π/2, then |3π/4 − π/2| = π/4 and (cos(π/4) + 1) / 2 ≈ 0.854. Going down
    // gives theta = 0 and ≈ 0.146.
    double theta = std::atan2(static_cast<double>(a.x() - b.x()), static_cast<double>(b.y() - a.y()));
    if (theta < 0) theta += 2 * kPi;
    return (std::cos(std::fabs(3 * kPi / 4 - (2 * kPi - theta))) + 1) / 2;
}

QColor BlendEdgeColour(const QColor& dark, const QColor& light, double w) {
    // Truncates toward zero: dark 0, light 255 and w 0.5 give 127.
    auto mix = [w](int d, int l) { return std::clamp(static_cast<int>((1 - w) * d + w * l), 0, 255); };
    return QColor(mix(dark.red(), light.red()), mix(dark.green(), light.green()), mix(dark.blue(), light.blue()));
}

} // namespace desk
