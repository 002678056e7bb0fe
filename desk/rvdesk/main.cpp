// RV-DESK: the desktop program of the bench meters.
//
//   rvdesk [--simulate]
//
// --simulate adds the simulated bench (or the one RV_VISA_SIM describes) to
// the real buses, so the program can be tried without a meter.
#include "desk/app/LanguageFileCheck.h"
#include "desk/app/LanguageText.h"
#include "desk/app/WaitTexts.h"
#include "desk/link/ExchangeRunner.h"
#include "desk/panel/MeterBus.h"
#include "desk/panel/ModeDialog.h"
#include "desk/panel/PanelDialog.h"
#include "desk/panel/PlugSettingDialog.h"
#include "desk/panel/RecordLog.h"
#include "desk/panel/StatisticsDock.h"
#include "desk/scanner/DesktopScanExport.h"
#include "desk/scanner/ScannerDialog.h"
#include "desk/records/dialogs/MultipleReadingsDialog.h"
#include "desk/records/dialogs/RecordChartDialog.h"
#include "desk/records/dialogs/RecordViewerDialog.h"
#include "desk/rvdesk/StartupStamp.h"
#include "desk/settings/SettingDialog.h"
#include "desk/ship/ShippingPanel.h"
#include "desk/tools/ConsoleDialog.h"
#include "desk/tools/PlugToolDialogs.h"
#include "platform/ui/DrawnArrowsStyle.h"
#include "platform/ui/MadeOnFirstUse.h"
#include "platform/ui/MessageBoxPrompter.h"
#include "platform/ui/WindowWait.h"
#include "platform/visa/backends/DefaultBackends.h"
#include "sim/visa/SimBackend.h"

#include <QApplication>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct Arguments {
    bool simulate = false;
    bool help = false;
    const char* unknown = nullptr;
};

Arguments parseArguments(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--simulate") == 0) args.simulate = true;
        else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) args.help = true;
        else if (!args.unknown) args.unknown = argv[i];
    }
    return args;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);  // takes Qt's own options (-platform, -style ...) out of argv
    QApplication::setApplicationName("rvdesk");
    QApplication::setStyle(new ui::DrawnArrowsStyle("Fusion"));
    // Qt switches the C library to the user's locale; meter texts always use
    // a decimal point.
    std::setlocale(LC_NUMERIC, "C");

    const Arguments args = parseArguments(argc, argv);
    if (args.help || args.unknown) {
        if (args.unknown) std::fprintf(stderr, "rvdesk: unknown argument %s\n", args.unknown);
        std::fprintf(args.unknown ? stderr : stdout, "usage: rvdesk [--simulate]\n");
        return args.unknown ? 2 : 0;
    }

    ui::MessageBoxPrompter prompter;
    std::string simError;
    if (!sim::installBenchFromEnvironment(args.simulate, &simError)) {
        prompter.tell(simError, "RV-DESK", ui::PromptIcon::Error);
        return 2;
    }
    visa::installDefaultBackends();  // after the simulation, which then keeps its addresses

    desk::panel::LinkBus bus;
    desk::panel::RecordLog readingLog(prompter);  // outlives the panel, which closes it at the end
    desk::panel::PanelDialog panel(bus, prompter);
    prompter.setParent(&panel);
    panel.controller().setReadingLog(&readingLog);
    desk::panel::AttachStatisticsDock(panel);
    desk::ship::AttachShipping(panel, desk::ship::ShippingSettings(desk::panel::StatisticsSettings::DefaultFolder()));
    // The dialogs are made when first opened and kept for the rest of the run,
    // so they remember what was chosen in them; the dialogs that list meters
    // open with the ones the panel found (their Refresh searches again).
    const desk::KnownMetersSource knownMeters = [&bus] { return bus.link().knownMeters(); };
    ui::MadeOnFirstUse<desk::panel::ModeDialog> modeDialog(
        [&] { return std::make_unique<desk::panel::ModeDialog>(prompter, &panel); });
    desk::panel::PlugModeDialog(panel, modeDialog.source());
    ui::MadeOnFirstUse<desk::settings::SettingDialog> settingDialog([&] {
        return std::make_unique<desk::settings::SettingDialog>(panel.controller().autoRangeFlags(), prompter, &panel);
    });
    desk::panel::PlugSettingDialog(panel, settingDialog.source());
    ui::MadeOnFirstUse<desk::tools::ConsoleDialog> consoleDialog([&] {
        auto console = std::make_unique<desk::tools::ConsoleDialog>(prompter, &panel);
        console->session().setKnownMeters(knownMeters);
        return console;
    });
    desk::tools::PlugToolDialogs(panel, consoleDialog.source());
    ui::MadeOnFirstUse<desk::ScannerDialog> scannerDialog([&] {
        auto scanner = std::make_unique<desk::ScannerDialog>(prompter, &panel);
        scanner->setExportHandler(desk::scanner::ScanExportHandler(prompter));
        scanner->setKnownMeters(knownMeters);
        return scanner;
    });
    panel.setCommandHandler(desk::panel::PanelCommand::SettingScan, [&scannerDialog] { scannerDialog->exec(); });
    ui::MadeOnFirstUse<desk::RecordViewerDialog> recordViewer(
        [&] { return std::make_unique<desk::RecordViewerDialog>(prompter, &panel); });
    panel.setCommandHandler(desk::panel::PanelCommand::ViewRecord, [&recordViewer] { recordViewer->exec(); });
    ui::MadeOnFirstUse<desk::RecordChartDialog> recordChart(
        [&] { return std::make_unique<desk::RecordChartDialog>(prompter, &panel); });
    panel.setCommandHandler(desk::panel::PanelCommand::ChartRecord, [&recordChart] { recordChart->exec(); });
    ui::MadeOnFirstUse<desk::MultipleReadingsDialog> multipleReadings([&] {
        auto dialog = std::make_unique<desk::MultipleReadingsDialog>(prompter, &panel);
        dialog->logic().setKnownMeters(knownMeters);
        return dialog;
    });
    panel.setCommandHandler(desk::panel::PanelCommand::MultipleReadings,
                            [&multipleReadings] { multipleReadings->exec(); });
    desk::CheckLanguageFile(prompter);

    // Every exchange with a meter from here on keeps the windows painting
    // while it waits; the window shows before the meters are searched for.
    ui::WindowWait windowWait;
    desk::ScopedExchangeRunner waitForMeters(
        desk::CancellableRunner([&windowWait](const std::string& waitingFor, const std::function<void()>& exchange,
                                              const std::function<void()>& cancel) {
            windowWait.setCancelText(QString::fromStdString(desk::WaitCancelText()));  // the language may change
            windowWait.run(QString::fromStdString(waitingFor), exchange, cancel);
        }),
        [&windowWait] { return windowWait.stopRequestPending(); });
    panel.prepare();
    panel.show();
    desk::StartupStamp startupStamp(panel);
    QTimer::singleShot(0, &panel, [&panel, &startupStamp] {
        panel.discoverAtStart();
        startupStamp.arm();
    });
    return app.exec();
}
