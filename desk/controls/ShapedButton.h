#pragma once
// A push button cut to a shape (capsule, circle, diamond or rectangle) and
// drawn with a three-dimensional edge lit from the upper left, in the
// palette's button colours. Each of its three faces (normal, focused,
// pressed) is rendered when first shown and copied on every paint; faces are
// rendered again only when the shape, the size, the enabled state, the flat
// style, the font or the palette change. Clicks outside the shape do not reach the button: the
// window is masked to the shape.
#include "desk/controls/ButtonShape.h"

#include <QImage>
#include <QPushButton>
#include <QRegion>

#include <array>
#include <optional>

namespace desk {

class ShapedButton : public QPushButton {
    Q_OBJECT
public:
    enum class Face { Normal = 0, Focus = 1, Pressed = 2 };

    explicit ShapedButton(const QString& text = {}, QWidget* parent = nullptr);

    // Cuts the button to the shape; round outlines use `points` points (see
    // BuildButtonRings). Kept across resizes.
    void setShape(ButtonShapeKind kind, int points = 0);
    ButtonShapeKind shapeKind() const { return kind_; }
    const ButtonRings& rings() const;
    // The part of the button that takes clicks, in its own coordinates.
    const QRegion& shapeRegion() const;

    // The face as it will be painted, rendered first when it is stale.
    const QImage& face(Face which);
    // How many faces were rendered; painting a face already shown never renders.
    int renderCount() const { return renderCount_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    struct Style {
        bool enabled = true;
        bool flat = false;
        qreal pixelRatio = 1;
        bool operator==(const Style&) const = default;
    };
    Style currentStyle() const;
    void applyShape();
    void cutToShapeIfStale();
    void renderFaceIfStale(Face which);
    QImage renderFace(Face which) const;

    ButtonShapeKind kind_ = ButtonShapeKind::Rectangle;
    int points_ = 0;
    ButtonRings rings_;
    QSize cutSize_;  // the size rings_ and region_ were cut for
    QRegion region_;
    std::array<QImage, 3> faces_;
    bool needsRender_ = true;
    // The cut is made when the button is about to be seen or asked about:
    // a button is resized several times while a window is built.
    bool needsCut_ = true;
    Style lastStyle_;
    int renderCount_ = 0;
    // Layouts ask for the size hint many times; measuring the caption shapes
    // its text each time.
    struct Hint {
        QString text;
        QFont font;
        ButtonShapeKind kind = ButtonShapeKind::Rectangle;
        QSize size;
    };
    mutable std::optional<Hint> hint_;
};

} // namespace desk
