/*
 * ColourSwatch fills its rectangle with its colour inside a shadow-coloured border. DisplayText
 * draws its text in its own colour, aligned and elided at the right to fit, and asks for its digit
 * count times the width of "0".
 */
#include "desk/panel/PanelWidgets.h"

#include <QEvent>
#include <QPainter>

namespace desk::panel {

ColourSwatch::ColourSwatch(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ColourSwatch::setColour(const QColor& colour) {
    // Repaints only on a real change.
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Shadow));
    p.setBrush(colour_);
    // Shrinking by one pixel keeps the right and bottom edges of the 1-pixel pen inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

DisplayText::DisplayText(int widthInCharacters, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), widthInCharacters_(widthInCharacters), alignment_(alignment) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    colour_ = palette().color(QPalette::WindowText);
}

void DisplayText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void DisplayText::setTextColour(const QColor& colour) {
    colour_ = colour;
    update();
}

QSize DisplayText::sizeHint() const {
    const QFontMetrics fm(font());
    // For a "0" advance of 12 and 20 characters, the width is 12 * 20 + 4 = 244.
    return {fm.horizontalAdvance(QLatin1Char('0')) * widthInCharacters_ + 4, fm.height() + 2};
}

void DisplayText::changeEvent(QEvent* event) {
    // A new font changes sizeHint, so the layout has to ask again.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

void DisplayText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(colour_);
    p.setFont(font());
    const QRect area = rect().adjusted(2, 0, -2, 0);
    const QString shown = p.fontMetrics().elidedText(text_, Qt::ElideRight, area.width());
    p.drawText(area, static_cast<int>(alignment_ | Qt::AlignVCenter), shown);
}

} // namespace desk::panel
