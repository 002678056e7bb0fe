#include "cellpump/host/LogRun.h"

#include "cellpump/Application.h"
#include "cellpump/Logging.h"
#include "cellpump/host/WorkbookLock.h"
#include "platform/sheet/Application.h"
#include "platform/sheet/AutomationError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cctype>
#include <cmath>
#include <cstdio>

namespace cellpump::host {
namespace {

bool SameAddress(std::string a, std::string b) {
    auto lower = [](std::string& s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    lower(a);
    lower(b);
    return a == b;
}

// "hh:nn:ss" means today; a full "yyyy/mm/dd hh:nn:ss" passes as it is.
std::string FullDateTime(const std::string& text, double now) {
    if (text.find('/') != std::string::npos) return text;
    const auto today = sheet::DateFromSerial(now);
    char full[64];
    std::snprintf(full, sizeof full, "%04d/%02d/%02d %s", today.year, today.month, today.day, text.c_str());
    return full;
}

void WriteHeadings(sheet::Worksheet& data, int points) {
    data.Range("A1").SetValue("Time");
    data.Range("B1").SetValue("Reading");
    data.Range("C1").SetValue("2nd Reading");
    data.Range("E1").SetValue("Start");
    data.Range("E3").SetValue("Stop");
    data.Range("E4").SetValue("Readings");
    data.Range("E6").SetValue("Window end");
    data.Range("E8").SetValue("Window");
    data.Range("F8").SetValue(static_cast<double>(points));
    for (const char* cell : {"F1", "F3"}) data.Range(cell).SetNumberFormat("yyyy/mm/dd hh:mm:ss");
}

// Column widths that show every time stamp and heading.
void FitColumns(sheet::Worksheet& data) {
    for (const char* cell : {"A1", "B1", "C1", "E1", "F1"}) data.Range(cell).EntireColumn().AutoFit();
}

} // namespace

int RunLog(const LogOptions& options, LogRunContext& context) {
    std::ostream& err = *context.err;
    WorkbookLock lock(options.out);
    if (!lock.held()) {
        err << "cellpump: " << lock.problem() << '\n';
        return 1;
    }
    sheet::Application& spreadsheet = *context.spreadsheet;
    auto& book = spreadsheet.Workbooks().Add();
    sheet::Worksheet& data = book.Sheets().Item(1);
    data.SetName("Data");
    WriteHeadings(data, options.points);

    cellpump::Application server(context.environment);
    server.SetApp(spreadsheet);
    server.FindDevice();
    short row = -1;
    for (short i = 0; i < server.m_DevCount; ++i) {
        server.GetIDN(i);
        if (SameAddress(server.m_IDNAddr, options.resource)) {
            row = i;
            break;
        }
    }
    if (row < 0) {
        err << "cellpump: no RV-7310 or RV-7320 answers at " << options.resource
            << " (cellpump list shows the meters found)\n";
        return 1;
    }
    server.wkSesn = server.m_IDNSesn;

    auto save = [&]() -> bool {
        try {
            FitColumns(data);
            book.SaveAs(options.out);
            return true;
        } catch (const sheet::AutomationError& error) {
            err << "cellpump: the workbook could not be saved: " << error.description() << '\n';
            return false;
        }
    };

    try {
        server.SetSheet(cellpump::DispatchValue::Object(data));
        server.AddChart(options.chartMode, options.inSheet);
        server.SetNumberOfReading(options.count);
        const double now = context.environment.clock->Now();
        int begin = 1;
        if (options.trigger) begin = 3;
        if (!options.at.empty()) {
            server.SetAtTime(FullDateTime(options.at, now));
            begin = 2;
        }
        server.SetBegin(begin);
        if (begin != 2) data.Range("F1").SetValue(sheet::Variant::Date(now));
        if (!options.until.empty()) {
            const auto until = cellpump::ParseDateTime(FullDateTime(options.until, now));
            if (!until) {
                err << "cellpump: --until is not hh:nn:ss or yyyy/mm/dd hh:nn:ss\n";
                return 2;
            }
            const double base = data.Range("F1").Value().ToNumber();
            const double seconds = std::max(0.0, std::round((*until - base) * 86400));
            server.SetTerimnatingUpon(2);
            server.SetStopTime("0", "0", std::to_string(static_cast<long long>(seconds)));
        } else {
            server.SetTerimnatingUpon(options.count > 0 ? 1 : 0);
        }
    } catch (const sheet::AutomationError& error) {
        err << "cellpump: " << error.description() << '\n';
        return 1;
    }

    server.StartTimer(options.interval);
    auto& run = server.Module().logging;
    int exitCode = 0;
    bool stoppedBySignal = false;
    QElapsedTimer sinceSave;
    sinceSave.start();
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!stoppedBySignal && context.interrupted && context.interrupted()) {
            stoppedBySignal = true;
            server.StopTimer();
        }
        if (!run.running && run.timerId == 0) {
            QCoreApplication::exit(0);
            return;
        }
        if (context.autosaveSeconds > 0 && sinceSave.elapsed() >= context.autosaveSeconds * 1000LL) {
            save();
            sinceSave.restart();
        }
    });
    watch.start();
    QCoreApplication::exec();
    watch.stop();

    const double readings = data.Range("F4").Value().ToNumber();
    if (!save()) exitCode = 1;
    *context.out << static_cast<long long>(readings) << " readings written to " << options.out << '\n';
    if (stoppedBySignal && exitCode == 0) exitCode = 130;
    return exitCode;
}

} // namespace cellpump::host
