// Opens the scanner dialog on a simulated bench in a prepared state and saves
// a picture of it, for looking at the layout. Not a test, never installed.
//   scanner_preview <scenario> <file.png>
// Scenarios: before (a configured 20-channel card, nothing run yet),
// repeating (the second of three scans 3 s apart), grid20 (a finished scan
// over all twenty channels), no-card.
#include "desk/scanner/ScannerDialog.h"
#include "platform/ui/MessageBoxPrompter.h"
#include "sim/visa/SimBackend.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

using desk::scanner::ScanSession;

namespace {

void choose(ScanSession& s, int channel, const char* shown) {
    s.channelSelected(channel - 1);
    const auto& entries = s.form().functions.entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == shown) s.functionSelected(static_cast<int>(i));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string scenario = argc == 3 ? argv[1] : "";
    if (scenario != "before" && scenario != "repeating" && scenario != "grid20" && scenario != "no-card") {
        std::fprintf(stderr, "usage: scanner_preview before|repeating|grid20|no-card file.png\n");
        return 2;
    }
    const auto backend = sim::installSimulatedBench(scenario == "no-card" ? "RV-7320,usb=SIM20001"
                                                                          : "RV-7320,usb=SIM20001,scanner=20;RV-7310,usb=SIM10001");
    ui::MessageBoxPrompter prompter;
    desk::ScannerDialog dialog(prompter);
    prompter.setParent(&dialog);
    dialog.setExportHandler([](const desk::scanner::ScanGrid&) { return true; });
    const QString file = QString::fromLocal8Bit(argv[2]);
    int grabAfterMs = 300;

    QTimer::singleShot(100, &dialog, [&] {
        ScanSession& s = dialog.session();
        if (scenario == "before") {
            choose(s, 1, "DCV");
            choose(s, 2, "4W");
            choose(s, 3, "DCI");
            s.shuntEdited("100");
            s.offsetEdited("0.001");
        } else if (scenario == "repeating") {
            choose(s, 1, "DCV");
            choose(s, 2, "ACV");
            choose(s, 3, "2W");
            s.intervalClicked(true);
            s.form().intervalPicker.value = QTime(0, 0, 3);
            s.stopAfterClicked(true);
            s.scanNumberEdited("3");
            s.startReading();
        } else if (scenario == "grid20") {
            const char* names[] = {"DCV", "ACV", "2W", "Freq", "DCV"};
            for (int k = 1; k <= 20; ++k) choose(s, k, names[k % 5]);
            choose(s, 4, "DCI");
            s.shuntEdited("10");
            s.timerEdited("0");
            s.scanCountEdited("60");
            backend->meter(backend->list().names.front())->setScanInput(5, 5000);
            s.startReading();
        }
        dialog.showForm();
    });
    if (scenario == "repeating") grabAfterMs = 9000;
    if (scenario == "grid20") grabAfterMs = 7000;
    QTimer::singleShot(grabAfterMs, &dialog, [&] {
        dialog.grab().save(file);
        dialog.accept();
    });
    dialog.exec();
    return 0;
}
