// Icons drawn by code: drawn only when shown, at the size shown, once per
// size and look; and the style whose extension arrows are drawn that way.
#include "platform/ui/DrawnArrowsStyle.h"
#include "platform/ui/DrawnIcon.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A red square inset by a quarter of the side, so the drawn size shows.
struct CountingDraw {
    std::vector<int>* sides;
    void operator()(QPainter& p, int side) const {
        sides->push_back(side);
        p.fillRect(QRect(side / 4, side / 4, side / 2, side / 2), Qt::red);
    }
};

TEST(DrawnIcon, IsDrawnWhenAskedAtTheSizeAskedOncePerSizeAndLook) {
    std::vector<int> sides;
    const QIcon icon = ui::DrawnIcon(CountingDraw{&sides}, {16, 24, 32});
    EXPECT_TRUE(sides.empty());  // nothing at creation
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}}));

    const QImage at24 = icon.pixmap(24).toImage();
    EXPECT_EQ(at24.size(), QSize(24, 24));
    EXPECT_EQ(at24.pixelColor(12, 12), QColor(Qt::red));
    EXPECT_EQ(at24.pixelColor(2, 2).alpha(), 0);
    icon.pixmap(24);
    EXPECT_EQ(sides, std::vector<int>{24});

    // A size no pixmap was made for is drawn there, not scaled from another.
    const QImage at40 = icon.pixmap(40).toImage();
    EXPECT_EQ(at40.size(), QSize(40, 40));
    EXPECT_EQ(at40.pixelColor(9, 9).alpha(), 0);
    EXPECT_EQ(at40.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(sides, (std::vector<int>{24, 40}));

    // The disabled look is the style's, as for an icon made of pixmaps.
    const QImage disabled = icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage();
    QIcon fromPixmap(QPixmap::fromImage(at24));
    EXPECT_EQ(disabled, fromPixmap.pixmap(QSize(24, 24), QIcon::Disabled).toImage());
    EXPECT_NE(disabled.pixelColor(12, 12), QColor(Qt::red));

    // A copy that is changed (detached) keeps drawing.
    QIcon copy = icon;
    copy.addPixmap(QPixmap(8, 8));
    EXPECT_EQ(copy.pixmap(24).toImage().pixelColor(12, 12), QColor(Qt::red));
}

TEST(DrawnArrowsStyle, ExtensionArrowsAreDrawnAndOtherIconsComeFromTheBaseStyle) {
    ui::DrawnArrowsStyle style("Fusion");
    QWidget leftToRight, rightToLeft;
    rightToLeft.setLayoutDirection(Qt::RightToLeft);
    auto inkColumns = [](const QIcon& icon) {
        const QImage image = icon.pixmap(16).toImage();
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixelColor(x, y).alpha() > 0) {
                    if (first < 0) first = x;
                    last = x;
                }
        return std::pair{first, last};
    };
    const QIcon right = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &leftToRight);
    const QIcon left = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &rightToLeft);
    const QIcon down = style.standardIcon(QStyle::SP_ToolBarVerticalExtensionButton, nullptr, &leftToRight);
    for (const QIcon* icon : {&right, &left, &down}) EXPECT_NE(inkColumns(*icon).first, -1);
    // Mirrored: the ink of the left-pointing arrow is the right one's turned over.
    EXPECT_EQ(inkColumns(left).first, 15 - inkColumns(right).second);
    EXPECT_NE(right.pixmap(16).toImage(), down.pixmap(16).toImage());
    EXPECT_FALSE(style.standardIcon(QStyle::SP_TitleBarCloseButton).isNull());
}

// A menu bar too narrow for its menus shows the drawn arrow on its
// extension button; the button takes its icon from the application's style.
TEST(DrawnArrowsStyle, AnOverflowingMenuBarShowsTheDrawnArrow) {
    const QString previousStyle = QApplication::style()->name();
    QApplication::setStyle(new ui::DrawnArrowsStyle("Fusion"));
    {
        QMainWindow window;
        QMenuBar* bar = window.menuBar();
        for (const char* title : {"First menu", "Second menu", "Third menu", "Fourth menu"}) bar->addMenu(title);
        window.resize(120, 80);
        window.show();
        QApplication::processEvents();
        QToolButton* extension = bar->findChild<QToolButton*>("qt_menubar_ext_button");
        ASSERT_NE(extension, nullptr);
        EXPECT_TRUE(extension->isVisible());
        const QIcon drawn = ui::DrawnArrowsStyle("Fusion").standardIcon(
            QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, extension);
        EXPECT_EQ(extension->icon().pixmap(16).toImage(), drawn.pixmap(16).toImage());
    }
    QApplication::setStyle(previousStyle);
}

} // namespace
