#pragma once
// The geometry and edge shading of a drawn button, apart from any widget:
// the outline of each shape with its three inner rings, and the colour an
// edge segment gets from a light that falls from the upper left.
#include <QColor>
#include <QPoint>
#include <QPolygon>
#include <QSize>

#include <array>

namespace desk {

enum class ButtonShapeKind { Rectangle = 0, Diamond = 1, Circle = 2, Capsule = 3 };

// The outer outline and three rings inside it, 1, 2 and 4 pixels further in.
// Every ring has the same number of points and runs clockwise on screen
// (y grows downwards), which is what the shading below expects.
using ButtonRings = std::array<QPolygon, 4>;
inline constexpr std::array<int, 4> kRingInsets = {0, 1, 2, 4};

// The rings of a shape for a button of the given size. `points` is the number
// of points of a round outline (circle, each half of a capsule's ends get
// half of them); below 2 the radius in pixels, rounded, is used. At most
// kMaxOutlinePoints points are used.
ButtonRings BuildButtonRings(ButtonShapeKind kind, int points, QSize size);
inline constexpr int kMaxOutlinePoints = 1024;

// How much of the light an edge from a to b catches: near 1 for segments that
// face the upper left, near 0 for those facing the lower right.
double EdgeLightWeight(QPoint a, QPoint b);

// (1 - w) * dark + w * light, channel by channel, each cut to a whole number.
QColor BlendEdgeColour(const QColor& dark, const QColor& light, double w);

} // namespace desk
