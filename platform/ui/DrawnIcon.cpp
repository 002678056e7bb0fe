/*
 * Backs the icons DrawnIcon returns with a QIconEngine that calls the draw function on demand.
 * pixmap draws a square of the smaller requested side once per side and mode and keeps it in
 * drawn_. Modes other than Normal and Active go through the application style's generated look.
 * paint centres that square in the target rectangle. availableSizes reports the sizes given at
 * creation, and clone copies the draw function and the sizes but not the cache.
 */
#include "platform/ui/DrawnIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <map>
#include <utility>

namespace ui {

namespace {

class DrawnIconEngine : public QIconEngine {
public:
    DrawnIconEngine(std::function<void(QPainter&, int)> draw, QList<int> sizes)
        : draw_(std::move(draw)), sizes_(std::move(sizes)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        // The pixmap is square, so it is centred: a 40x24 rect gets a 24x24 pixmap offset by (8,
        // 0).
        const QPixmap drawn = pixmap(rect.size(), mode, state);
        painter->drawPixmap(QRect(rect.topLeft() + QPoint((rect.width() - drawn.width()) / 2,
                                                          (rect.height() - drawn.height()) / 2),
                                  drawn.size()),
                            drawn);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // Clamped to at least 1, so an empty request still yields a valid 1x1 pixmap.
        const int side = std::max(1, std::min(size.width(), size.height()));
        // State is not part of the key, so on and off share one drawing.
        const std::pair<int, int> key{side, static_cast<int>(mode)};
        if (const auto it = drawn_.find(key); it != drawn_.end()) return it->second;
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        {
            // The painter's scope closes before the pixmap is styled or cached, so drawing is
            // finished first.
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            draw_(p, side);
        }
        // Disabled and Selected get the style's generated look. Without a style, the plain drawing
        // is used.
        if (mode != QIcon::Normal && mode != QIcon::Active) {
            if (const QStyle* style = QApplication::style()) {
                QStyleOption option;
                option.palette = QApplication::palette();
                pixmap = style->generatedIconPixmap(mode, pixmap, &option);
            }
        }
        // The styled result is what gets cached, so a later hit returns the final look.
        drawn_.emplace(key, pixmap);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // Reports a square of the smaller side, matching the shape pixmap draws.
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : sizes_) sizes.append(QSize(side, side));
        return sizes;
    }

    // The clone starts with an empty cache and redraws on demand.
    QIconEngine* clone() const override { return new DrawnIconEngine(draw_, sizes_); }
    QString key() const override { return QStringLiteral("DrawnIcon"); }

private:
    std::function<void(QPainter&, int)> draw_;
    QList<int> sizes_;
    std::map<std::pair<int, int>, QPixmap> drawn_;  // by side and mode
};

} // namespace

QIcon DrawnIcon(std::function<void(QPainter& painter, int side)> draw, QList<int> sizes) {
    // The QIcon takes ownership of the engine.
    return QIcon(new DrawnIconEngine(std::move(draw), std::move(sizes)));
}

} // namespace ui
