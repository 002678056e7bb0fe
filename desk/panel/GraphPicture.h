#pragma once
// The trend graph as a picture: a white field with a light-grey grid of ten
// by ten divisions and the traces drawn over it, newest point at the left.
// x runs from 0 to `dots` across the width; y is in hundredths of a division
// (100 per grid line), +500 at the top, 0 on the centre line.
#include "desk/panel/TrendBuffers.h"

#include <QColor>
#include <QImage>
#include <QTransform>

#include <span>

namespace desk::panel {

struct TraceToDraw {
    int trace = 0;        // which buffer
    QColor colour;
    double offset = 0;    // the reading that sits on the centre line
    double factor = 1;    // divisions per unit, from the division table
};

// The height of a point in hundredths of a division, cut towards zero. The
// value is clamped first, so a huge reading on a fine scale stays far off
// the chart instead of overflowing the integer.
int GraphHeight(double reading, double offset, double factor);
inline constexpr int kGraphHeightLimit = 100000;  // a hundred graph heights

class GraphPicture {
public:
    static constexpr int kWidth = 584;
    static constexpr int kHeight = 338;
    static constexpr int kDivisions = 10;
    static inline const QColor kField{255, 255, 255};
    static inline const QColor kGrid{192, 192, 192};

    // pixelRatio > 1 renders at that many device pixels per graph pixel.
    explicit GraphPicture(qreal pixelRatio = 1);

    void setPixelRatio(qreal ratio);
    // The bare grid, also what is shown before the first drawing; drawn when
    // first asked for, once the panel knows its screen's pixel ratio.
    const QImage& grid() const;
    // The last drawing, or the bare grid when nothing was drawn yet.
    const QImage& picture() const { return picture_.isNull() ? grid() : picture_; }
    bool hasDrawing() const { return !picture_.isNull(); }

    // Draws the traces over the grid: a line through every stored point of a
    // trace (0 is "no point" and is passed over; a zero reading is stored as
    // kZeroPoint). A trace with no stored point is not drawn.
    void draw(const TrendBuffers& buffers, std::span<const TraceToDraw> traces);
    // Wipes the drawing back to the bare grid.
    void clearDrawing();

    // The graph's logical coordinates for `dots` points: x from 0 to dots
    // across the width, y +1000 one graph height above the centre line to
    // -1000 one below it, so a division is 100 units. Set after START and
    // after a change of dots; a drawing with other dots sets it itself.
    void SetUpGraphMapping(int dots);
    const QTransform& mapping() const { return mapping_; }
    int mappedDots() const { return mappedDots_; }

    // Graph coordinates to picture coordinates (in graph pixels).
    static double PixelX(double x, int dots);
    static double PixelY(int height);

private:
    void buildGrid() const;

    QTransform mapping_;
    int mappedDots_ = 0;

    qreal ratio_ = 1;
    mutable QImage grid_;
    QImage picture_;
};

} // namespace desk::panel
