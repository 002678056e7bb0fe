/*
 * Runs one logging run to its end and turns the result into messages and an exit code. A
 * LogSession is started and any recovered journal is reported. Then the Qt event loop runs while
 * one check function is called both every 100 ms and after each server tick. That check aborts the
 * run on Ctrl-C or SIGTERM, echoes status-bar text, prints reading counts, reports changes in the
 * journal's health, and leaves the loop once the session is finished. Afterwards the workbook is
 * saved; if that fails it is saved under another name and the journal is pointed out.
 */
#include "cellpump/host/LogRun.h"

#include "cellpump/host/LogSession.h"
#include "platform/terminal/TerminalText.h"
#include "platform/sheet/Application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <filesystem>

namespace cellpump::host {

int RunLog(const LogOptions& options, LogRunContext& context) {
    std::ostream& err = *context.err;
    LogSession session(*context.spreadsheet, context.environment);
    std::string problem;
    const bool started = session.Start(options, &problem);
    // A recovery that was written is reported even when Start then fails. A recovery that failed
    // is Start's own problem message.
    if (const RecoveryResult& recovered = session.Recovered(); recovered.found && recovered.written)
        err << "cellpump: " << terminal::ShownText(recovered.Message(), terminal::kMessageBytes) << '\n';
    if (!started) {
        // Being interrupted during Start, for example during the meter search, returns 130 without
        // printing the problem.
        if (context.interrupted && context.interrupted()) return 130;
        err << "cellpump: " << terminal::ShownText(problem, terminal::kMessageBytes) << '\n';
        return 1;
    }
    bool stoppedBySignal = false;
    std::string journalProblem;
    QTimer watch;
    watch.setInterval(100);
    long long shown = 0;
    std::string status;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    auto check = [&] {
        if (!stoppedBySignal && context.interrupted && context.interrupted()) {
            stoppedBySignal = true;
            // Nobody is there to press the meter's keys: a run that waits for
            // a trigger ends without the question.
            session.Abort();
        }
        // Progress: what the run waits for, and the readings so far.
        if (const std::string now = context.spreadsheet->StatusBar(); now != status && now != "Reading..." && now != "Ready") {
            status = now;
            err << "cellpump: " << status << '\n';
        }
        if (const long long readings = session.Readings();
            readings != shown && (sinceProgress.elapsed() >= 1000 || session.Finished())) {
            shown = readings;
            sinceProgress.restart();
            err << "cellpump: " << readings << (readings == 1 ? " reading\n" : " readings\n");
        }
        // The journal keeps the run safe from a crash: say when it cannot.
        if (session.JournalProblem() != journalProblem) {
            journalProblem = session.JournalProblem();
            err << "cellpump: "
                << (journalProblem.empty() ? std::string("the journal keeps up with the readings again")
                                           : "the journal cannot keep up with the readings (they are kept until "
                                             "the workbook is written): " +
                                                 terminal::ShownText(journalProblem, terminal::kMessageBytes))
                << '\n';
        }
        if (session.Finished()) {
            // This only makes exec return. The early return skips nothing further, because this is
            // the last step.
            QCoreApplication::exit(0);
            return;
        }
    };
    QObject::connect(&watch, &QTimer::timeout, check);
    // The check also runs straight after each server tick, after busy_ has dropped, so the end of
    // a run is seen without waiting for the 100 ms timer.
    session.SetAfterTick(check);
    watch.start();
    // A run that is already finished never enters the loop.
    if (!session.Finished()) QCoreApplication::exec();
    watch.stop();

    const long long readings = session.Readings();
    const char* noun = readings == 1 ? " reading" : " readings";
    // The workbook is also saved after a signal, so readings taken before Ctrl-C are kept and the
    // code is 130 only once they are written.
    if (!session.Save(&problem)) {
        err << "cellpump: the workbook " << terminal::ShownText(options.out, terminal::kMessageBytes) << " was not written: " << terminal::ShownText(problem, terminal::kMessageBytes) << '\n';
        std::string why;
        const std::string kept = session.SaveElsewhere(&why);
        if (!kept.empty()) err << "cellpump: " << readings << noun << " saved instead to " << kept << '\n';
        else err << "cellpump: the readings could not be saved anywhere: " << terminal::ShownText(why, terminal::kMessageBytes) << '\n';
        // When Save fails the journal is not removed, so it still exists for the next run to the
        // same workbook.
        if (const std::string journal = session.JournalPath(); !journal.empty() && std::filesystem::exists(journal))
            err << "cellpump: the journal " << terminal::ShownText(journal, terminal::kMessageBytes)
                << " keeps them too; the next run to " << terminal::ShownText(options.out, terminal::kMessageBytes)
                << " recovers them into it\n";
        return 1;
    }
    *context.out << readings << noun << " written to " << options.out << '\n';
    return stoppedBySignal ? 130 : 0;
}

} // namespace cellpump::host
