#include "desk/controls/ShapedButton.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QStyle>

#include <array>
#include <map>
#include <tuple>

namespace desk {

ShapedButton::ShapedButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    applyShape();
}

void ShapedButton::setShape(ButtonShapeKind kind, int points) {
    kind_ = kind;
    points_ = points;
    applyShape();
}

void ShapedButton::applyShape() {
    needsCut_ = true;
    needsRender_ = true;
    if (isVisible()) cutToShapeIfStale();
    update();
}

namespace {

struct ButtonCut {
    ButtonRings rings;
    QRegion region;
};

// The rings and the mask of a shape at a size. A panel has rows of buttons of
// one shape and size, so the cut is worked out once for them all.
ButtonCut CutFor(ButtonShapeKind kind, int points, QSize size) {
    using Key = std::tuple<int, int, int, int>;
    static std::map<Key, ButtonCut> cuts;  // widgets live on one thread
    const Key key{static_cast<int>(kind), points, size.width(), size.height()};
    if (const auto it = cuts.find(key); it != cuts.end()) return it->second;

    ButtonCut cut;
    cut.rings = BuildButtonRings(kind, points, size);
    // The mask is painted rather than built from the polygon so that the
    // outline's own right and bottom pixels stay inside the button.
    QBitmap mask(size.expandedTo(QSize(1, 1)));
    mask.fill(Qt::color0);
    {
        QPainter p(&mask);
        p.setPen(Qt::color1);
        p.setBrush(Qt::color1);
        p.drawPolygon(cut.rings[0], Qt::OddEvenFill);
    }
    cut.region = QRegion(mask);
    // Sizes pass by while windows are laid out and resized; only the latest
    // few are worth keeping.
    if (cuts.size() >= 64) cuts.clear();
    cuts.emplace(key, cut);
    return cut;
}

} // namespace

void ShapedButton::cutToShapeIfStale() {
    if (!needsCut_) return;
    needsCut_ = false;
    cutSize_ = size();
    ButtonCut cut = CutFor(kind_, points_, cutSize_);
    rings_ = std::move(cut.rings);
    region_ = std::move(cut.region);
    setMask(region_);
}

const ButtonRings& ShapedButton::rings() const {
    const_cast<ShapedButton*>(this)->cutToShapeIfStale();
    return rings_;
}

const QRegion& ShapedButton::shapeRegion() const {
    const_cast<ShapedButton*>(this)->cutToShapeIfStale();
    return region_;
}

ShapedButton::Style ShapedButton::currentStyle() const {
    return {isEnabled(), isFlat(), devicePixelRatioF()};
}

void ShapedButton::renderFaceIfStale(Face which) {
    cutToShapeIfStale();
    const bool ringsAgree = rings_[0].size() == rings_[1].size() && rings_[1].size() == rings_[2].size()
                            && rings_[2].size() == rings_[3].size();
    if (!ringsAgree) {
        setShape(ButtonShapeKind::Rectangle, 0);
        cutToShapeIfStale();
    }
    const Style style = currentStyle();
    if (needsRender_ || style != lastStyle_) {
        faces_ = {};
        lastStyle_ = style;
        needsRender_ = false;
    }
    // A face is rendered when it is first shown: most buttons are never
    // pressed, and only one has the focus.
    QImage& face = faces_[static_cast<std::size_t>(which)];
    if (!face.isNull()) return;
    face = renderFace(which);
    ++renderCount_;
}

const QImage& ShapedButton::face(Face which) {
    renderFaceIfStale(which);
    return faces_[static_cast<std::size_t>(which)];
}

namespace {

struct EdgeColours {
    QColor face, shadow, dark, light, midlight;
};

// The part of a face that depends only on the outline, the size and the
// colours: the shaded rings and the filled inside.
QImage RenderEdges(const ButtonRings& rings, QSize size, qreal ratio, bool pressed, bool flat,
                   const EdgeColours& colours) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(colours.face);

    QPainter p(&image);
    // Outer rings shade from dark shadow to highlight, inner rings from shadow
    // to light; a pressed face swaps each pair so that it looks sunk. A flat
    // button uses the outer pair only.
    for (std::size_t r = 0; r + 1 < rings.size(); ++r) {
        const bool outer = r < 2 || flat;
        QColor dark = outer ? colours.shadow : colours.dark;
        QColor light = outer ? colours.light : colours.midlight;
        if (pressed) std::swap(dark, light);
        const QPolygon& ring = rings[r];
        for (int i = 0; i < ring.size(); ++i) {
            const QPoint a = ring[i], b = ring[(i + 1) % ring.size()];
            p.setPen(QPen(BlendEdgeColour(dark, light, EdgeLightWeight(a, b)), 1));
            p.drawLine(a, b);
        }
        // Close the joints where rounding left a gap between segments.
        if (!ring.isEmpty()) {
            p.setPen(pressed ? colours.shadow : colours.light);
            p.drawPoint(ring[0]);
        }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colours.face);
    p.drawPolygon(rings[3], Qt::OddEvenFill);
    return image;
}

// A row of buttons of one shape and size has the same edges on every button;
// they are shaded once for the row.
QImage SharedEdges(ButtonShapeKind kind, int points, QSize cutSize, const ButtonRings& rings, QSize size, qreal ratio,
                   bool pressed, bool flat, const EdgeColours& colours) {
    using Key = std::tuple<int, int, int, int, int, int, qreal, bool, bool, std::array<QRgb, 5>>;
    static std::map<Key, QImage> shaded;  // widgets live on one thread
    const Key key{static_cast<int>(kind), points, cutSize.width(), cutSize.height(), size.width(), size.height(),
                  ratio, pressed, flat,
                  std::array<QRgb, 5>{colours.face.rgba(), colours.shadow.rgba(), colours.dark.rgba(),
                                      colours.light.rgba(), colours.midlight.rgba()}};
    if (const auto it = shaded.find(key); it != shaded.end()) return it->second;
    if (shaded.size() >= 64) shaded.clear();  // sizes pass by while windows are laid out
    return shaded.emplace(key, RenderEdges(rings, size, ratio, pressed, flat, colours)).first->second;
}

} // namespace

QImage ShapedButton::renderFace(Face which) const {
    const QPalette& pal = palette();
    const bool pressed = which == Face::Pressed;
    const EdgeColours colours{pal.color(QPalette::Button), pal.color(QPalette::Shadow), pal.color(QPalette::Dark),
                              pal.color(QPalette::Light), pal.color(QPalette::Midlight)};
    QImage image = SharedEdges(kind_, points_, cutSize_, rings_, size(), lastStyle_.pixelRatio, pressed, isFlat(),
                               colours);

    QPainter p(&image);  // draws on this face's own copy
    if (which == Face::Focus) {
        QPen dotted(pal.color(QPalette::ButtonText), 1, Qt::DotLine);
        p.setPen(dotted);
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(rings_[3], Qt::OddEvenFill);
    }

    p.setFont(font());
    QRect textRect = rect().adjusted(0, 0, -1, -1);
    if (pressed) textRect.translate(1, 1);
    if (isEnabled()) {
        p.setPen(pal.color(QPalette::Active, QPalette::ButtonText));
        p.drawText(textRect, Qt::AlignCenter, text());
    } else {
        // Embossed: a highlight one pixel down and right under the shadow text.
        p.setPen(pal.color(QPalette::Light));
        p.drawText(textRect.translated(1, 1), Qt::AlignCenter, text());
        p.setPen(pal.color(QPalette::Dark));
        p.drawText(textRect, Qt::AlignCenter, text());
    }
    return image;
}

QSize ShapedButton::sizeHint() const {
    if (hint_ && hint_->text == text() && hint_->font == font() && hint_->kind == kind_) return hint_->size;
    const QFontMetrics fm(font());
    const int h = fm.height() + 12;
    const int captionWidth = fm.horizontalAdvance(text());
    QSize size(captionWidth + h + 8, h);
    if (kind_ == ButtonShapeKind::Circle || kind_ == ButtonShapeKind::Diamond) {
        const int side = std::max(h, captionWidth + 12);
        size = {side, side};
    }
    hint_ = Hint{text(), font(), kind_, size};
    return size;
}

void ShapedButton::paintEvent(QPaintEvent*) {
    const Face which = isDown() ? Face::Pressed : hasFocus() ? Face::Focus : Face::Normal;
    const QImage& image = face(which);
    QPainter p(this);
    p.drawImage(QPoint(0, 0), image);
}

void ShapedButton::showEvent(QShowEvent* event) {
    cutToShapeIfStale();  // the mask is in place before the first paint
    QPushButton::showEvent(event);
}

void ShapedButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    applyShape();
}

void ShapedButton::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        needsRender_ = true;
        update();
        break;
    default:
        break;
    }
    QPushButton::changeEvent(event);
}

bool ShapedButton::hitButton(const QPoint& pos) const { return shapeRegion().contains(pos); }

} // namespace desk
