/*
 * Replaces the proxied style's two tool bar extension icons with double chevrons drawn through
 * DrawnIcon, and passes every other standard icon on to the base style. standardIcon takes the
 * ButtonText colour from the widget's palette, or from the standard palette, and the direction
 * from the layout direction. DoubleArrow draws on a 16-unit grid that is scaled to whatever side
 * DrawnIcon asks for.
 */
#include "platform/ui/DrawnArrowsStyle.h"

#include "platform/ui/DrawnIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>
#include <QWidget>

namespace ui {

namespace {

enum class Pointing { Right, Left, Down };

// Two chevrons side by side (one above the other when pointing down), in the
// button text colour, as the built-in arrows are.
QIcon DoubleArrow(Pointing pointing, const QColor& colour) {
    return DrawnIcon([pointing, colour](QPainter& p, int side) {
        // The pen is a tenth of the side, for example 1.6 px at 16 and 3.2 px at 32.
        p.setPen(QPen(colour, side / 10.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // Scale from the 16-unit grid to pixels: at side 32, u is 2.
        const qreal u = side / 16.0;
        // Each chevron spans x from offset to offset + 3.5 and y from 4 to 12, so the two chevrons
        // cover 4..7.5 and 9..12.5.
        for (qreal offset : {4.0, 9.0}) {
            // A chevron pointing right, turned as asked.
            QPolygonF chevron({QPointF(offset, 4), QPointF(offset + 3.5, 8), QPointF(offset, 12)});
            for (QPointF& point : chevron) {
                // Mirrors about the grid's width: (4, 4) goes to (12, 4), turning the chevrons to
                // point left.
                if (pointing == Pointing::Left) point.setX(16 - point.x());
                // Swapping x and y reflects across the diagonal: (4,4), (7.5,8), (4,12) becomes
                // (4,4), (8,7.5), (12,4), a V pointing down, with the two chevrons stacked.
                if (pointing == Pointing::Down) point = QPointF(point.y(), point.x());
                // Scaling comes last, so both turns work in grid units.
                point *= u;
            }
            p.drawPolyline(chevron);
        }
    }, {16, 32});
}

} // namespace

DrawnArrowsStyle::DrawnArrowsStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

QIcon DrawnArrowsStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
    // `widget` may be null, so the style's own palette is used then.
    const QPalette palette = widget ? widget->palette() : standardPalette();
    const QColor colour = palette.color(QPalette::Active, QPalette::ButtonText);
    switch (which) {
    case SP_ToolBarHorizontalExtensionButton: {
        // In a right-to-left layout the arrows point left.
        const bool rightToLeft = (widget ? widget->layoutDirection() : QGuiApplication::layoutDirection()) == Qt::RightToLeft;
        return DoubleArrow(rightToLeft ? Pointing::Left : Pointing::Right, colour);
    }
    case SP_ToolBarVerticalExtensionButton:
        return DoubleArrow(Pointing::Down, colour);
    default:
        // Every other icon comes from the base style unchanged.
        return QProxyStyle::standardIcon(which, option, widget);
    }
}

} // namespace ui
