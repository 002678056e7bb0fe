/*
 * Paints the picker's row icons at run time. Each meter icon is a transparent 16-by-16 pixmap with
 * a grey rounded body, a coloured display strip and a dark knob; the blank is the same pixmap left
 * empty.
 */
#include "meterlist/PickerIcons.h"

#include <QPainter>
#include <QPixmap>

namespace meterlist {
namespace {

// A 16-pixel meter face: a lit green display for the connected meter, a dark
// grey one for the others.
QIcon MeterIcon(const QColor& display) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(QColor(210, 210, 210));
    // The half-pixel offsets put the 1-pixel pen on pixel centres, so the outline stays sharp.
    painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(display);
    painter.drawRect(QRectF(3.5, 3.5, 9, 4));
    painter.setBrush(QColor(90, 90, 90));
    painter.drawEllipse(QRectF(6, 9, 4, 4));
    return QIcon(pixmap);
}

} // namespace

QIcon ConnectedRowIcon() { return MeterIcon(QColor(40, 200, 60)); }
QIcon IdleRowIcon() { return MeterIcon(QColor(110, 110, 110)); }

QIcon NoRowIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

// The order fixes the picture numbers: 1 is connected and 2 is idle, matching the RowIcon values.
ImageList SmallRowIcons() { return {ConnectedRowIcon(), IdleRowIcon()}; }

QIcon ImageListPicture(const ImageList& list, int index) {
    // For example, 0 or 3 on this two-icon list gives the blank.
    if (index < 1 || index > static_cast<int>(list.size())) return NoRowIcon();
    return list[static_cast<std::size_t>(index - 1)];
}

} // namespace meterlist
