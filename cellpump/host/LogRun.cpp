#include "cellpump/host/LogRun.h"

#include "cellpump/host/LogSession.h"
#include "platform/terminal/TerminalText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace cellpump::host {

int RunLog(const LogOptions& options, LogRunContext& context) {
    std::ostream& err = *context.err;
    LogSession session(*context.spreadsheet, context.environment);
    std::string problem;
    if (!session.Start(options, &problem)) {
        err << "cellpump: " << terminal::ShownText(problem, terminal::kMessageBytes) << '\n';
        return 1;
    }
    bool stoppedBySignal = false;
    QElapsedTimer sinceSave;
    sinceSave.start();
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!stoppedBySignal && context.interrupted && context.interrupted()) {
            stoppedBySignal = true;
            session.Stop();
        }
        if (session.Finished()) {
            QCoreApplication::exit(0);
            return;
        }
        // A crash or power cut loses at most the readings since the last save.
        if (context.autosaveSeconds > 0 && sinceSave.elapsed() >= context.autosaveSeconds * 1000LL) {
            if (!session.Save(&problem)) err << "cellpump: " << terminal::ShownText(problem, terminal::kMessageBytes) << '\n';
            sinceSave.restart();
        }
    });
    watch.start();
    if (!session.Finished()) QCoreApplication::exec();
    watch.stop();

    int exitCode = 0;
    if (!session.Save(&problem)) {
        err << "cellpump: " << terminal::ShownText(problem, terminal::kMessageBytes) << '\n';
        exitCode = 1;
    }
    *context.out << session.Readings() << " readings written to " << options.out << '\n';
    if (stoppedBySignal && exitCode == 0) exitCode = 130;
    return exitCode;
}

} // namespace cellpump::host
