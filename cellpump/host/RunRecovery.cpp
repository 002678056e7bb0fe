/*
 * Turns a journal left by a killed run back into a workbook. RecoverInterruptedRun finds the
 * journal with JournalPathFor, takes the workbook's lock unless this process holds it, and reads
 * and parses the file. RebuildWorkbook then replays the run's own steps into a new workbook that
 * is saved as `into`, and only after that save is the journal removed. RecoveryResult records each
 * outcome and Message words it; FileNameStamp and RecoveredNameBeside name the extra file when the
 * workbook itself is to be replaced.
 */
#include "cellpump/host/RunRecovery.h"

#include "cellpump/Environment.h"
#include "cellpump/Logging.h"
#include "cellpump/ModuleState.h"
#include "cellpump/host/DataSheet.h"
#include "platform/sheet/Application.h"
#include "platform/sheet/AutomationError.h"
#include "platform/sheet/Variant.h"
#include "platform/sheet/WorkbookLock.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

namespace cellpump::host {
namespace {

// The chart's error message, kept for the user rather than shown in a box:
// the rebuild runs outside any run.
class KeptMessages final : public ui::Prompter {
public:
    std::string text;
    // Only the first message is kept, and every question gets Ok, so the rebuild never stops to
    // wait.
    ui::PromptAnswer ask(const std::string& message, const std::string&, ui::PromptIcon, ui::PromptButtons) override {
        if (text.empty()) text = message;
        return ui::PromptAnswer::Ok;
    }
};

std::string Plural(long long n) { return std::to_string(n) + (n == 1 ? " reading" : " readings"); }

// lstat, so a dangling symbolic link still counts as taken.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string OneLine(std::string text) {
    // Example: "Error\r\nNo data" becomes "Error: No data"; the search goes on from the
    // replacement.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.replace(at, 2, ": ");
    return text;
}

} // namespace

std::string RecoveryResult::Message() const {
    // The cases are tried in order: no journal, not written, empty journal, then the count of
    // readings.
    if (!found) return {};
    if (!written) return "the readings of an interrupted run in " + journal + " were not recovered: " + problem;
    if (readings == 0) return "an interrupted run left no readings in " + journal + "; it was removed";
    std::string text = Plural(readings) + " of an interrupted run " + (readings == 1 ? "was" : "were") +
                       " recovered from " + journal + " into " + into;
    if (unreadBytes > 0)
        text += " (its last " + std::to_string(unreadBytes) + " bytes were incomplete or damaged and were left out)";
    if (!problem.empty()) text += "; " + problem;
    return text;
}

// The run's own steps, in its order: the sheet, the names of AddChart, F1
// and F3, then per reading its row and counters, the chart at the first one,
// and the scroll bars at the end.
std::string RebuildWorkbook(sheet::Workbook& book, const JournalContents& contents) {
    const JournalSetup& setup = contents.setup;
    sheet::Worksheet& data = book.Sheets().Item(1);
    PrepareDataSheet(data, setup.points, setup.chartMode);

    // A state of its own: the thread's may belong to a run going on.
    ModuleState module;
    // The chart variant follows the version number set here: 16 when the run used the modern
    // chart, 11 otherwise.
    module.majorVersion = setup.modernChart ? 16 : 11;
    LoggingState& state = module.logging;
    state.chartMode = setup.chartMode;
    state.inSheet = setup.inSheet;
    state.secondDisplay = setup.secondDisplay;
    state.worksheet = &data;
    KeptMessages messages;
    Environment environment;
    environment.prompter = &messages;
    Logging logging(module, environment);
    logging.DefineChartNames();
    data.Range("F1").SetValue(sheet::Variant::Date(setup.reference));
    if (setup.stopTime) data.Range("F3").SetValue(sheet::Variant::Date(*setup.stopTime));

    // Counter F4 is kept for modes 0 to 2 and chart counter F6 only for modes 1 and 2; other modes
    // set neither.
    const bool counted = setup.chartMode >= 0 && setup.chartMode <= 2;
    const bool charted = setup.chartMode == 1 || setup.chartMode == 2;
    for (const JournalReading& reading : contents.readings) {
        sheet::Range stamp = data.Cells(reading.row, 1);
        stamp.SetNumberFormat("hh:mm:ss.0");
        stamp.SetValue(sheet::Variant::Date(reading.time));
        data.Cells(reading.row, 2).SetValue(reading.value);
        if (reading.second) data.Cells(reading.row, 3).SetValue(*reading.second);
        // The chart is built at the first reading, with both counters at 1 as the run had them
        // then; the totals follow after the loop.
        if (reading.row == 2 && charted) {
            data.Range("F4").SetValue(1.0);
            data.Range("F6").SetValue(1.0);
            logging.BuildChart(setup.modernChart);
            // A chart that fails leaves the readings as they are.
            state.worksheet = &data;
        }
    }
    const double readings = static_cast<double>(contents.readings.size());
    if (counted) data.Range("F4").SetValue(readings);
    if (charted) data.Range("F6").SetValue(readings);
    // Example: 57 readings pass 59.
    if (setup.chartMode == 2) logging.ConfigureScrollBars(static_cast<int>(contents.readings.size()) + 2);
    return OneLine(messages.text);
}

std::string FileNameStamp(cellpump::Clock* clock) {
    char stamp[32];
    // Without a clock the local wall time is used; with one, its date serial is converted and its
    // seconds are truncated.
    if (!clock) {
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        ::localtime_r(&now, &local);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        return stamp;
    }
    const auto now = sheet::DateFromSerial(clock->Now());
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour,
                  now.minute, static_cast<int>(now.second));
    return stamp;
}

std::string RecoveredNameBeside(const std::string& workbook, cellpump::Clock* clock) {
    // Without a current folder the name is kept as given rather than thrown over.
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(workbook, ec);
    if (ec) path = workbook;
    const std::string stem = (path.parent_path() / path.stem()).string() + "-recovered-" + FileNameStamp(clock);
    std::string name = stem + ".xlsx";
    // A taken name gets "-2", then "-3" and so on, e.g. "run-recovered-<stamp>-2.xlsx".
    for (int n = 2; Exists(name); ++n) name = stem + "-" + std::to_string(n) + ".xlsx";
    return name;
}

RecoveryResult RecoverInterruptedRun(sheet::Application& spreadsheet, const std::string& workbook,
                                     const std::string& into) {
    RecoveryResult result;
    if (workbook.empty()) return result;
    result.journal = JournalPathFor(workbook);
    result.into = into;
    // With no journal, found stays false and Message says nothing.
    if (!Exists(result.journal)) return result;
    result.found = true;
    // The workbook's writer owns its journal: one that is alive is left alone.
    std::optional<sheet::WorkbookLock> lock;
    // A lock this process already holds is not taken twice; a taken lock lives until the function
    // returns, keeping other writers out during the rebuild.
    if (!sheet::WorkbookLock::HeldHere(workbook)) {
        lock.emplace(workbook);
        if (!lock->held()) {
            result.problem = lock->problem();
            return result;
        }
    }
    files::AppendFile journal;
    std::string bytes;
    if (!journal.open(result.journal, files::AppendFile::Mode::Existing, &result.problem) ||
        !journal.readAll(&bytes, &result.problem))
        return result;
    std::string why;
    const auto contents = ParseJournal(bytes, &why);
    if (!contents) {
        // An unparsable journal is kept, so nothing in it is lost.
        result.problem = "it is no journal of a run, or " + why + "; it was left as it is";
        return result;
    }
    result.readings = static_cast<long long>(contents->readings.size());
    result.unreadBytes = contents->unreadBytes;
    // A journal with only a header writes no workbook; it is just removed, and the result still
    // counts as written.
    if (!contents->readings.empty()) {
        sheet::Workbook book(spreadsheet, "Recovered");
        book.AddWorksheet({});
        std::string chartProblem;
        try {
            chartProblem = RebuildWorkbook(book, *contents);
            book.SaveAs(into);
        } catch (const sheet::AutomationError& error) {
            result.problem = error.description();
            return result;
        }
        if (!chartProblem.empty()) result.problem = "its chart could not be built: " + chartProblem;
    }
    std::string removal;
    if (!journal.remove(&removal)) {
        // The readings are safe in the workbook; a journal that stays would
        // only bring them back once more.
        result.problem = "the journal could not be removed: " + removal;
    }
    // Set even when removal failed, since the readings are already in `into`.
    result.written = true;
    return result;
}

} // namespace cellpump::host
