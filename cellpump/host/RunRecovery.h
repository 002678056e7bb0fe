#pragma once
// Bringing back the readings of a run that was killed (or lost its power)
// before it wrote its workbook: its journal beside the workbook is rebuilt
// into a workbook as the run would have written it (rows, time cells,
// counters, names, chart and scroll bars), and the journal is removed only
// once that workbook is written.
#include "cellpump/host/RunJournal.h"

#include <string>

namespace sheet {
class Application;
class Workbook;
}

namespace cellpump {
class Clock;
}

namespace cellpump::host {

struct RecoveryResult {
    bool found = false;    // a journal lay beside the workbook
    bool written = false;  // its readings are in `into` and the journal is gone
    long long readings = 0;
    std::uint64_t unreadBytes = 0;  // a torn or damaged tail left out
    std::string journal;
    std::string into;
    std::string problem;   // why a journal that was found is still there

    // What the user is told: "57 readings of an interrupted run were
    // recovered from … into …", or why they were not.
    std::string Message() const;
};

// Recovers the journal beside `workbook`, if there is one, into `into`
// (usually `workbook` itself). Takes the workbook's lock unless this process
// holds it already; a journal whose workbook another program holds belongs
// to a live run and is left alone (found, with the holder as the problem).
RecoveryResult RecoverInterruptedRun(sheet::Application& spreadsheet, const std::string& workbook,
                                     const std::string& into);

// The date and time of `clock` (the wall clock without one) as names of
// new files carry it: "20261216-190102".
std::string FileNameStamp(cellpump::Clock* clock);

// A free name beside `workbook` for readings recovered while the workbook
// itself is to be replaced: "run-recovered-20261216-190102.xlsx", dated by `clock`.
std::string RecoveredNameBeside(const std::string& workbook, cellpump::Clock* clock);

// Fills `book` (with its one empty worksheet) as the run of the journal
// would have left it; what went wrong with the chart, or "".
std::string RebuildWorkbook(sheet::Workbook& book, const JournalContents& contents);

} // namespace cellpump::host
