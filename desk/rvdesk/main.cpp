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
#include "platform/ui/MessageBoxPrompter.h"
#include "platform/ui/WindowWait.h"
#include "platform/visa/backends/DefaultBackends.h"
#include "sim/visa/SimBackend.h"

#include <QApplication>
#include <QStyleFactory>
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
    QApplication::setStyle(QStyleFactory::create("Fusion"));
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
    desk::panel::ModeDialog modeDialog(prompter, &panel);
    desk::panel::PlugModeDialog(panel, modeDialog);
    desk::settings::SettingDialog settingDialog(panel.controller().autoRangeFlags(), prompter, &panel);
    desk::panel::PlugSettingDialog(panel, settingDialog);
    desk::tools::ConsoleDialog consoleDialog(prompter, &panel);
    desk::tools::PlugToolDialogs(panel, consoleDialog);
    desk::ScannerDialog scannerDialog(prompter, &panel);
    scannerDialog.setExportHandler(desk::scanner::ScanExportHandler(prompter));
    panel.setCommandHandler(desk::panel::PanelCommand::SettingScan, [&scannerDialog] { scannerDialog.exec(); });
    // The record windows are made when first asked for (they reopen their
    // record on every showing) and kept for the rest of the run.
    std::unique_ptr<desk::RecordViewerDialog> recordViewer;
    panel.setCommandHandler(desk::panel::PanelCommand::ViewRecord, [&recordViewer, &prompter, &panel] {
        if (!recordViewer) recordViewer = std::make_unique<desk::RecordViewerDialog>(prompter, &panel);
        recordViewer->exec();
    });
    std::unique_ptr<desk::RecordChartDialog> recordChart;
    panel.setCommandHandler(desk::panel::PanelCommand::ChartRecord, [&recordChart, &prompter, &panel] {
        if (!recordChart) recordChart = std::make_unique<desk::RecordChartDialog>(prompter, &panel);
        recordChart->exec();
    });
    desk::MultipleReadingsDialog multipleReadings(prompter, &panel);
    panel.setCommandHandler(desk::panel::PanelCommand::MultipleReadings,
                            [&multipleReadings] { multipleReadings.exec(); });
    // The dialogs open with the meters the panel found; its Refresh searches again.
    const desk::KnownMetersSource knownMeters = [&bus] { return bus.link().knownMeters(); };
    consoleDialog.session().setKnownMeters(knownMeters);
    scannerDialog.setKnownMeters(knownMeters);
    multipleReadings.logic().setKnownMeters(knownMeters);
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
