#pragma once
// A proxy of a built-in style whose tool and menu bar extension buttons show
// drawn double arrows. The built-in arrows are image files: reading the first
// of them starts Qt's image plug-in machinery, which a window with a menu bar
// would otherwise pay for at start even when the bar never overflows.
#include <QProxyStyle>

namespace ui {

class DrawnArrowsStyle : public QProxyStyle {
public:
    // `baseStyle`: the key of the style drawn through ("Fusion", ...).
    explicit DrawnArrowsStyle(const QString& baseStyle);

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace ui
