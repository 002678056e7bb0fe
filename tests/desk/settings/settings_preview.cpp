// Opens the Setting Device dialog on a simulated bench in a prepared state and
// saves a picture of it, for looking at the layout. Not a test, never installed.
//   settings_preview <scenario> <file.png>
// Scenarios: rv7320-dcv, rv7310-sprtd, rv7310-second, no-meter. With
// PREVIEW_GEOMETRY set, the named widgets' positions and sizes go to stderr;
// PREVIEW_LANGUAGE names the language section of RV_DESK.ini to show.
#include "desk/app/LanguageText.h"
#include "desk/settings/SettingDialog.h"
#include "platform/ui/MessageBoxPrompter.h"
#include "sim/visa/SimBackend.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

struct Scenario {
    const char* bench;
    const char* meterState;  // one program message for the first meter
};

const std::map<std::string, Scenario> kScenarios = {
    {"rv7320-dcv", {"RV-7320,usb=SIM20001", "CONF:VOLT:DC;:SENS:VOLT:DC:RANGE 10;:SENS:VOLT:DC:NPLC 1"}},
    {"rv7310-sprtd",
     {"RV-7310,usb=SIM10001;RV-7320,gpib=7",
      "CONF:TEMP;:SENS:TEMP:RTD:TYPE SPRTD;:SENS:TEMP:SPRTD:RZER 25.5;:SENS:TEMP:SPRTD:A4 -0.003;"
      ":SENS:TEMP:SPRTD:B4 0.0002;:SENS:TEMP:SPRTD:AX -0.00001;:SENS:UNIT C"}},
    {"rv7310-second",
     {"RV-7310,usb=SIM10001",
      "CONF:CURR:DC;:SENS:CURR:DC:RANGE 3;:SENS:CURR:DC:NPLC 10;:FUNC2 \"FREQ:CURR\";:FREQ:CURR:RANGE 3;:FREQ:APER 1"}},
    {"no-meter", {"", ""}},
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3 || kScenarios.count(argv[1]) == 0) {
        std::fprintf(stderr, "usage: settings_preview rv7320-dcv|rv7310-sprtd|rv7310-second|no-meter file.png\n");
        return 2;
    }
    const Scenario& scenario = kScenarios.at(argv[1]);
    const auto backend = sim::installSimulatedBench(scenario.bench);
    if (*scenario.meterState) {
        const auto listing = backend->list();
        backend->meter(listing.names.front())->execute(scenario.meterState);
    }

    if (qEnvironmentVariableIsSet("PREVIEW_LANGUAGE"))
        desk::SetLanguageName(qEnvironmentVariable("PREVIEW_LANGUAGE").toStdString());
    desk::AutoRangeFlags flags;
    ui::MessageBoxPrompter prompter;
    desk::SettingDialog dialog(flags, prompter);
    const QString file = QString::fromLocal8Bit(argv[2]);
    QTimer::singleShot(300, &dialog, [&] {
        if (qEnvironmentVariableIsSet("PREVIEW_GEOMETRY"))
            for (auto* w : dialog.findChildren<QWidget*>())
                if (!w->objectName().isEmpty())
                    std::fprintf(stderr, "%s %d,%d %dx%d\n", qPrintable(w->objectName()), w->x(), w->y(), w->width(), w->height());
        dialog.grab().save(file);
        dialog.accept();
    });
    dialog.exec();
    return 0;
}
