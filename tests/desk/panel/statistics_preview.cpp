// Opens the panel window with its statistics window on a simulated bench of
// two meters, takes a few readings with one limit failing, and saves a
// picture of the window. For looking at the layout; not a test, never installed.
//   statistics_preview FILE.png
#include "desk/panel/PanelDialog.h"
#include "desk/panel/StatisticsDock.h"
#include "platform/ui/MessageBoxPrompter.h"
#include "sim/model/Meter.h"
#include "sim/visa/SimBackend.h"

#include <QApplication>
#include <QPixmap>
#include <QTableWidget>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: statistics_preview FILE.png\n");
        return 2;
    }
    auto backend = sim::installSimulatedBench("RV-7320,usb=P1;RV-7310,usb=P2");
    QTemporaryDir config;
    desk::panel::LinkBus bus;
    ui::MessageBoxPrompter prompter;
    desk::panel::PanelDialog panel(bus, prompter);
    desk::panel::StatisticsDock* dock =
        desk::panel::AttachStatisticsDock(panel, desk::panel::StatisticsSettings(config.path().toStdString()));
    panel.initialise();
    for (const auto& slot : bus.devices()) backend->meter(slot.resourceName)->setInput("VOLT:DC", 1.25);
    dock->widgets().table->item(2, desk::panel::StatisticsDock::Low)->setText("0");
    dock->widgets().table->item(2, desk::panel::StatisticsDock::High)->setText("1.2");
    panel.controller().mode().multiDevice = true;
    panel.controller().applyMode();
    panel.show();
    dock->show();
    panel.controller().chooseReadingSpeed(5);
    panel.controller().start();
    for (int i = 0; i < 12; ++i) panel.controller().tick();
    dock->refresh();
    for (int i = 0; i < 20; ++i) app.processEvents();
    const bool saved = panel.grab().save(argv[1]);
    panel.controller().stop();
    return saved ? 0 : 1;
}
