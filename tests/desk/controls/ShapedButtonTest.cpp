/*
 * Tests the shaped push button and its helper geometry: edge shading weights, colour blending, the
 * nested outline rings a shape is built from, and the widget's hit region, window mask, cached
 * faces and size hint. The free functions are checked on plain values. Widget tests either show
 * the button inside a host window, so clicks travel the route a user's would, or use hidden
 * buttons and compare their region with a polygon painted from the first ring. Render counts
 * confirm that faces are cached per state and rebuilt only when the look changes, as on disabling.
 */
#include "desk/controls/ButtonShape.h"
#include "desk/controls/ShapedButton.h"

#include <QBitmap>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using desk::BlendEdgeColour;
using desk::ButtonShapeKind;
using desk::EdgeLightWeight;
using desk::ShapedButton;

// Holds one outline edge and its expected light weight; the name becomes the suffix of the
// generated test.
struct EdgeCase {
    const char* name;
    QPoint a, b;  // clockwise on screen
    double weight;
};

class EdgeShading : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeShading, LightFallsFromTheUpperLeft) {
    // A weight of 1 means the edge faces the upper-left light directly and 0 means it faces
    // directly away; the 1e-3 tolerance covers the rounded value in the comment on kSlant.
    EXPECT_NEAR(EdgeLightWeight(GetParam().a, GetParam().b), GetParam().weight, 1e-3);
}

// An axis-aligned edge is 45 degrees off the light, so its weight is (0.7071 + 1) / 2 ≈ 0.854 for
// top and left, and 1 − 0.854 ≈ 0.146 for right and bottom.
const double kSlant = (std::cos(M_PI / 4) + 1) / 2;  // 0.854

// Points run clockwise on screen, so the diagonal from (0,10) to (10,0) gets weight 1 and the same
// diagonal reversed gets weight 0.
INSTANTIATE_TEST_SUITE_P(Edges, EdgeShading, ::testing::Values(
    EdgeCase{"Top", {0, 0}, {10, 0}, kSlant},
    EdgeCase{"Left", {0, 10}, {0, 0}, kSlant},
    EdgeCase{"Right", {10, 0}, {10, 10}, 1 - kSlant},
    EdgeCase{"Bottom", {10, 10}, {0, 10}, 1 - kSlant},
    EdgeCase{"FacingUpperLeft", {0, 10}, {10, 0}, 1.0},
    EdgeCase{"FacingLowerRight", {10, 0}, {0, 10}, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Each channel is dark + (light − dark) × t, cut toward zero. At 0.5, 255 × 0.5 = 127.5 gives 127.
// At 0.25, red is 100 + 25 = 125, green 0 + 25 = 25 and blue 200 − 50 = 150.
TEST(EdgeShading, BlendCutsEachChannelToAWholeNumber) {
    const QColor dark(0, 0, 0), light(255, 255, 255);
    EXPECT_EQ(BlendEdgeColour(dark, light, 0.0), dark);
    EXPECT_EQ(BlendEdgeColour(dark, light, 1.0), light);
    EXPECT_EQ(BlendEdgeColour(dark, light, 0.5), QColor(127, 127, 127));
    EXPECT_EQ(BlendEdgeColour(QColor(100, 0, 200), QColor(200, 100, 0), 0.25), QColor(125, 25, 150));
}

// Every shape must give four rings with equal point counts, the innermost fitting inside the
// outermost and narrower than it.
TEST(ButtonRings, FourRingsOfOneCountNestedInsideEachOther) {
    for (auto kind : {ButtonShapeKind::Rectangle, ButtonShapeKind::Diamond, ButtonShapeKind::Circle, ButtonShapeKind::Capsule}) {
        const auto rings = desk::BuildButtonRings(kind, 24, QSize(80, 30));
        for (const auto& ring : rings) EXPECT_EQ(ring.size(), rings[0].size()) << static_cast<int>(kind);
        const QRect outer = rings[0].boundingRect();
        const QRect inner = rings[3].boundingRect();
        EXPECT_TRUE(outer.contains(inner)) << static_cast<int>(kind);
        EXPECT_LT(inner.width(), outer.width());
    }
    // A round outline with fewer than two points uses its radius as the count.
    EXPECT_EQ(desk::BuildButtonRings(ButtonShapeKind::Circle, 0, QSize(41, 41))[0].size(), 20);
}

// Shows the button in a visible host so mouse events pass through the window system; the button is
// a 120×40 capsule placed at (20, 20).
class ShapedButtonOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(200, 100);
        button = new ShapedButton("DCV", &host);
        button->setGeometry(20, 20, 120, 40);
        button->setShape(ButtonShapeKind::Capsule, 40);
        host.show();
        // Setup fails if the window is never exposed, because the clicks and face images below
        // need a mapped window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    // Clicks through the window, the way a user's click is routed.
    void clickAt(QPoint inButton) {
        // Mapping the point into host coordinates and clicking the window handle rather than the
        // button lets the button's shape decide whether the click reaches it.
        QWindow* window = host.windowHandle();
        const QPoint at = button->mapTo(&host, inButton);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    }
    QWidget host;
    ShapedButton* button = nullptr;
};

// The corners (1,1) and (118,38) lie outside the rounded ends of the 120×40 capsule, so they emit
// no clicked signal; the centre and a point three pixels in on the left end's mid-line each emit
// one.
TEST_F(ShapedButtonOnScreen, ClickOutsideTheCapsuleDoesNotReachTheButton) {
    QSignalSpy clicked(button, &QPushButton::clicked);
    clickAt(QPoint(1, 1));      // corner, outside the rounded end
    clickAt(QPoint(118, 38));   // other corner
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(button->shapeRegion().contains(QPoint(1, 1)));
    clickAt(QPoint(60, 20));    // the middle
    EXPECT_EQ(clicked.count(), 1);
    clickAt(QPoint(3, 20));     // the tip of the left end is inside
    EXPECT_EQ(clicked.count(), 2);
}

TEST_F(ShapedButtonOnScreen, FacesAreLitFromTheUpperLeftAndSinkWhenPressed) {
    const QImage normal = button->face(ShapedButton::Face::Normal);
    const QImage pressed = button->face(ShapedButton::Face::Pressed);
    // Faces are images at the screen's device pixel ratio, so logical coordinates are scaled by r
    // before a pixel is read.
    const qreal r = normal.devicePixelRatio();
    auto lightness = [r](const QImage& image, int x, int y) {
        return image.pixelColor(static_cast<int>(x * r), static_cast<int>(y * r)).lightness();
    };
    // Top edge against bottom edge of the straight part of the capsule.
    EXPECT_GT(lightness(normal, 60, 0), lightness(normal, 60, 39));
    // Pressing reverses the shading, so the bottom edge is lighter than the top, which gives the
    // sunken look.
    EXPECT_LT(lightness(pressed, 60, 0), lightness(pressed, 60, 39));
    // The focus face must differ from the normal one.
    EXPECT_NE(button->face(ShapedButton::Face::Focus), normal);
}

TEST_F(ShapedButtonOnScreen, EachFaceIsRenderedWhenFirstShownAndAgainWhenDisabled) {
    button->face(ShapedButton::Face::Normal);
    button->repaint();
    // renderCount counts face renders. After the first face call and a repaint have settled the
    // normal face, further repaints must not raise it.
    const int rendered = button->renderCount();
    const QImage enabledFace = button->face(ShapedButton::Face::Normal);
    button->repaint();
    EXPECT_EQ(button->renderCount(), rendered);  // painting copies a ready face
    // The pressed face waits for the first press, and is kept after it.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    button->repaint();
    // The first press renders the pressed face once; the second press below reuses it, so the
    // count stays at rendered + 1.
    EXPECT_EQ(button->renderCount(), rendered + 1);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    button->repaint();
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    EXPECT_EQ(button->renderCount(), rendered + 1);
    button->setEnabled(false);
    // Disabling changes the look, so asking for the normal face renders it again, bringing the
    // count to rendered + 2.
    const QImage disabledFace = button->face(ShapedButton::Face::Normal);
    EXPECT_EQ(button->renderCount(), rendered + 2);
    EXPECT_NE(disabledFace, enabledFace);  // embossed text
}

// Shaping and sizing a hidden button only notes the cut; it is made by the
// time the button shows, and at once for a button already shown.
TEST(ShapedButton, TheWindowMaskFollowsTheLastShapeAndSize) {
    QWidget host;
    host.resize(300, 100);
    auto* button = new ShapedButton("DCV", &host);
    // Shape and size change while the button is hidden; only the final capsule at 60×30 should
    // decide the mask once it is shown.
    button->setShape(ButtonShapeKind::Circle, 32);
    button->setFixedSize(60, 30);
    button->setShape(ButtonShapeKind::Capsule, 40);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // A fresh hidden button with the same shape and size yields the region the mask should equal.
    auto maskFor = [](ButtonShapeKind kind, QSize size) {
        ShapedButton reference("DCV");
        reference.setShape(kind, 40);
        reference.resize(size);
        return reference.shapeRegion();
    };
    EXPECT_EQ(button->mask(), button->shapeRegion());
    EXPECT_EQ(button->mask(), maskFor(ButtonShapeKind::Capsule, QSize(60, 30)));
    // (0,0) is a corner cut away by the rounded end, and (30,15) is the centre.
    EXPECT_FALSE(button->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(button->mask().contains(QPoint(30, 15)));

    // Resizing a button that is already shown must update the mask at once, with no new show in
    // between.
    button->setFixedSize(100, 40);
    EXPECT_EQ(button->mask(), maskFor(ButtonShapeKind::Capsule, QSize(100, 40)));
    EXPECT_TRUE(button->mask().contains(QPoint(80, 20)));
}

// Buttons of one shape and size share their cut; any difference in shape,
// point count or size gets a cut of its own, the one its rings paint.
TEST(ShapedButton, EachShapePointCountAndSizeGetsItsOwnCut) {
    // Builds the expected cut by filling the first ring into a one-bit bitmap with odd-even fill
    // and turning the set pixels into a region.
    auto paintedMask = [](ButtonShapeKind kind, int points, QSize size) {
        QBitmap mask(size);
        mask.fill(Qt::color0);
        QPainter p(&mask);
        p.setPen(Qt::color1);
        p.setBrush(Qt::color1);
        p.drawPolygon(desk::BuildButtonRings(kind, points, size)[0], Qt::OddEvenFill);
        p.end();
        return QRegion(mask);
    };
    struct Cut {
        ButtonShapeKind kind;
        int points;
        QSize size;
    };
    // The first two entries are identical, so they exercise sharing; each other entry differs from
    // them in exactly one of kind, point count, width or height.
    const Cut cuts[] = {
        {ButtonShapeKind::Capsule, 40, {77, 28}}, {ButtonShapeKind::Capsule, 40, {77, 28}},
        {ButtonShapeKind::Circle, 40, {77, 28}},  {ButtonShapeKind::Diamond, 40, {77, 28}},
        {ButtonShapeKind::Capsule, 8, {77, 28}},  {ButtonShapeKind::Capsule, 40, {78, 28}},
        {ButtonShapeKind::Capsule, 40, {77, 29}}, {ButtonShapeKind::Rectangle, 0, {77, 28}},
    };
    std::vector<std::unique_ptr<ShapedButton>> buttons;
    for (const Cut& c : cuts) {
        auto button = std::make_unique<ShapedButton>("DCV");
        button->setShape(c.kind, c.points);
        button->resize(c.size);
        EXPECT_EQ(button->shapeRegion(), paintedMask(c.kind, c.points, c.size))
            << static_cast<int>(c.kind) << " " << c.points << " " << c.size.width() << "x" << c.size.height();
        // The button's outer ring must match exactly what the ring builder returns for the same
        // inputs.
        EXPECT_EQ(button->rings()[0], desk::BuildButtonRings(c.kind, c.points, c.size)[0]);
        buttons.push_back(std::move(button));
    }
    // A circle and a capsule of the same size must not share a region.
    EXPECT_NE(buttons[2]->shapeRegion(), buttons[0]->shapeRegion());
}

// Buttons of one shape share their shaded edges; colours, size, the pressed
// look and the caption stay each button's own.
TEST(ShapedButton, ButtonsOfOneShapeShareEdgesButNotColoursSizeOrCaption) {
    auto button = [](const char* caption, QSize size, const QPalette* palette = nullptr) {
        auto b = std::make_unique<ShapedButton>(caption);
        if (palette) b->setPalette(*palette);
        b->setShape(ButtonShapeKind::Capsule, 40);
        b->resize(size);
        return b;
    };
    // Red shadow and green light replace the default edge colours, so an edge pixel must change
    // colour even though the outline is shared.
    QPalette loud;
    loud.setColor(QPalette::Shadow, Qt::red);
    loud.setColor(QPalette::Light, Qt::green);
    const auto dcv = button("DCV", {77, 28}), acv = button("ACV", {77, 28});
    const auto loudDcv = button("DCV", {77, 28}, &loud), wide = button("DCV", {97, 28});
    const QImage dcvFace = dcv->face(ShapedButton::Face::Normal);
    const QImage acvFace = acv->face(ShapedButton::Face::Normal);
    const QImage loudFace = loudDcv->face(ShapedButton::Face::Normal);
    const QImage wideFace = wide->face(ShapedButton::Face::Normal);
    const qreal r = dcvFace.devicePixelRatio();
    auto at = [r](const QImage& image, int x, int y) {
        return image.pixelColor(static_cast<int>(x * r), static_cast<int>(y * r));
    };
    // Pixel (38, 0) sits on the top edge about midway across the 77-pixel width.
    EXPECT_EQ(at(acvFace, 38, 0), at(dcvFace, 38, 0));  // the same edge
    EXPECT_NE(acvFace, dcvFace);                         // another caption
    EXPECT_NE(at(loudFace, 38, 0), at(dcvFace, 38, 0));  // other colours
    // A face image is the button's size times the device pixel ratio, so the wider button cannot
    // be using the 77-pixel faces.
    EXPECT_EQ(wideFace.size(), QSize(97, 28) * r);
    EXPECT_NE(at(dcv->face(ShapedButton::Face::Pressed), 38, 0), at(dcvFace, 38, 0));
}

TEST(ShapedButton, WithoutAShapeItIsARectangle) {
    ShapedButton button("X");
    button.resize(50, 20);
    // A button that was never given a shape is a four-point rectangle whose region reaches both
    // corners.
    EXPECT_EQ(button.shapeKind(), ButtonShapeKind::Rectangle);
    EXPECT_TRUE(button.shapeRegion().contains(QPoint(0, 0)));
    EXPECT_TRUE(button.shapeRegion().contains(QPoint(49, 19)));
    EXPECT_EQ(button.rings()[0].size(), 4);
}

} // namespace

namespace {

// The size hint is kept between layouts, so it must follow the caption, the
// font and the shape.
TEST(ShapedButton, TheSizeHintFollowsCaptionFontAndShape) {
    ShapedButton button("DCV");
    const QSize first = button.sizeHint();
    // Asking again with nothing changed must return the same size.
    EXPECT_EQ(button.sizeHint(), first);
    button.setText("PERIOD");
    const QSize longer = button.sizeHint();
    EXPECT_GT(longer.width(), first.width());
    QFont larger = button.font();
    // The pixel size is read through QFontInfo so it is known even when the font was given in
    // points; doubling it must make the hint taller.
    larger.setPixelSize(QFontInfo(larger).pixelSize() * 2);
    button.setFont(larger);
    EXPECT_GT(button.sizeHint().height(), longer.height());
    button.setShape(ButtonShapeKind::Circle, 24);
    // A circle makes the hint square.
    EXPECT_EQ(button.sizeHint().width(), button.sizeHint().height());
}

} // namespace
