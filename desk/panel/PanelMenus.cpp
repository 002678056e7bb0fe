// The panel's menu bar, toolbar and translatable texts.
#include "desk/panel/PanelDialog.h"

#include "desk/panel/PanelArt.h"
#include "platform/ui/WindowWait.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace desk::panel {

// Menus are made in PanelMenus order. Each item then goes to the menu its item.menu indexes, in
// PanelMenuItems order, so ui_.menuActions[i] matches PanelMenuItems[i] and texts_.menuItems[i].
void PanelDialog::buildMenus() {
    for (std::size_t n = 0; n < PanelMenus.size(); ++n) {
        ui_.menus[n] = menuBar()->addMenu(QString::fromUtf8(PanelMenus[n].english.data(),
                                                             static_cast<qsizetype>(PanelMenus[n].english.size())));
        ui_.menus[n]->setObjectName(QString::fromUtf8(PanelMenus[n].name.data(), static_cast<qsizetype>(PanelMenus[n].name.size())));
    }
    // Holds the last position used in each menu, starting at 0. Positions 1, 2, 4 give a separator
    // before 4, and a first item at position 2 would get one at the top of its menu.
    int lastPosition[PanelMenus.size()] = {};
    for (std::size_t i = 0; i < PanelMenuItems.size(); ++i) {
        const MenuItemInfo& item = PanelMenuItems[i];
        QMenu* menu = ui_.menus[static_cast<std::size_t>(item.menu)];
        // A gap in the positions is a separator.
        if (item.position > lastPosition[item.menu] + 1) menu->addSeparator();
        lastPosition[item.menu] = item.position;
        QAction* action = menu->addAction(QString::fromUtf8(item.english.data(), static_cast<qsizetype>(item.english.size())));
        action->setObjectName(QString::fromUtf8(item.name.data(), static_cast<qsizetype>(item.name.size())));
        ui_.menuActions[i] = action;
    }
}

void PanelDialog::buildToolBar() {
    ui_.toolBar = addToolBar("Run");
    ui_.toolBar->setObjectName("toolBar");
    ui_.toolBar->setMovable(true);  // docked at the top, with a gripper
    ui_.toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ui_.toolBar->setIconSize(QSize(16, 16));
    ui_.startAction = ui_.toolBar->addAction(StartIcon(), "START");
    ui_.startAction->setObjectName("startAction");
    ui_.stopAction = ui_.toolBar->addAction(StopIcon(), "STOP");
    ui_.stopAction->setObjectName("stopAction");
    // STOP clicked while a meter is waited for acts as soon as the exchange ends.
    ui::MarkAsStopRequest(qobject_cast<QAbstractButton*>(ui_.toolBar->widgetForAction(ui_.stopAction)));
    ui_.toolBar->addSeparator();
    ui_.setDeviceAction = ui_.toolBar->addAction(SetDeviceIcon(), "Set Device");
    ui_.setDeviceAction->setObjectName("setDeviceAction");
}

// Needs buildMenus, buildToolBar and the graph panel built first, because it writes into their
// widgets. texts_ keeps the new strings after the call.
void PanelDialog::applyPanelTexts(const std::string& language) {
    texts_ = PanelTextsFor(language);
    auto qt = [](const std::string& s) { return QString::fromStdString(s); };
    // Indices are shared: menu n and action i take texts_.menuTitles[n] and texts_.menuItems[i],
    // and both are built in the same table order.
    for (std::size_t n = 0; n < ui_.menus.size(); ++n) ui_.menus[n]->setTitle(qt(texts_.menuTitles[n]));
    for (std::size_t i = 0; i < ui_.menuActions.size(); ++i) ui_.menuActions[i]->setText(qt(texts_.menuItems[i]));
    // The toolbar buttons carry their tooltip as their caption too.
    for (auto [action, tip] : {std::pair{ui_.startAction, &texts_.startTip}, std::pair{ui_.stopAction, &texts_.stopTip},
                               std::pair{ui_.setDeviceAction, &texts_.setDeviceTip}}) {
        action->setText(qt(*tip));
        action->setToolTip(qt(*tip));
    }
    ui_.divisionLabel->setText(qt(texts_.division));
    ui_.offsetLabel->setText(qt(texts_.offset));
    ui_.readingSpeedLabel->setText(qt(texts_.readingSpeed));
    ui_.dotsLabel->setText(qt(texts_.dots));
}

} // namespace desk::panel
