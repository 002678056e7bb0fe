#pragma once
// The journal of a logging run: a hidden file beside the workbook that gets
// every reading the moment it is written into the worksheet, so that the
// workbook itself is written only on pause and at the end of the run, and a
// run that is killed or loses its power can be rebuilt from the journal.
//
// The file is a fixed header (how the workbook was set up) followed by one
// fixed-size record per reading (its row, time cell and values), each with a
// checksum: a record cut short by a kill or a power cut, or one the disk
// never finished, is recognised and left out, never misread. Appends reach
// the file at once (a kill loses nothing appended); they are made durable
// within 30 s (a power cut loses at most the readings of the last 30 s) by a
// thread of the journal's own, so a slow disk never holds a reading up.
#include "platform/files/AppendFile.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <mutex>
#include <thread>
#include <vector>

namespace sheet {
class Worksheet;
}

namespace cellpump::host {

// How a run set up its workbook: enough to build the same workbook again.
struct JournalSetup {
    short chartMode = 0;       // none 0, all 1, strip 2
    bool inSheet = false;      // the chart sits on the worksheet
    bool secondDisplay = false;
    bool modernChart = true;   // the chart variant of spreadsheet versions above 11
    int points = 50;           // the strip window (F8)
    double reference = 0;      // F1: the start, the chart's title
    std::optional<double> stopTime;  // F3, when the run stops at a time
};

// One reading as it stands in the worksheet.
struct JournalReading {
    int row = 0;
    double time = 0;                // column A, a date serial
    double value = 0;               // column B
    std::optional<double> second;   // column C, when the reading has one
};

// The reading in `row` of a run's worksheet.
JournalReading ReadingAt(const sheet::Worksheet& data, int row);

// "/d/.run.xlsx.journal" for "/d/run.xlsx", whatever the spelling of the folder.
std::string JournalPathFor(const std::string& workbook);

class RunJournal {
public:
    // Seconds on a clock that never jumps; tests and benchmarks give their own.
    using SecondsClock = std::function<double()>;
    // A reading is on the disk at most this long after it was appended, when
    // SyncIfDue runs at least every second.
    static constexpr double kDurableWithinSeconds = 29;

    explicit RunJournal(SecondsClock clock = {}, double durableWithin = kDurableWithinSeconds);
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // Starts an empty journal for `workbook` (a journal left at the name is
    // emptied: recover it first) and writes the set-up into it.
    bool Create(const std::string& workbook, const JournalSetup& setup, std::string* problem);
    // False (and nothing of the record in the file) when it cannot be written.
    bool Append(const JournalReading& reading, std::string* problem);
    // Has the journal's thread sync it when the oldest reading not yet on the
    // disk is due, and returns at once; called after appending and at least
    // every second while readings wait for the disk. False with the reason
    // when an earlier sync failed.
    bool SyncIfDue(std::string* problem);
    // Syncs now and waits for it (a pause, the end of a run).
    bool Sync(std::string* problem);
    // Once the workbook holds every reading: the journal goes.
    bool Remove(std::string* problem);

    bool IsOpen() const { return file_.isOpen(); }
    long long Readings() const { return readings_; }
    const std::string& Path() const { return path_; }
    // Syncs done so far (the thread's among them).
    long long Syncs() const;

private:
    void syncLoop();
    void stopSyncing();

    files::AppendFile file_;
    SecondsClock clock_;
    double durableWithin_;
    std::string path_;
    long long readings_ = 0;
    std::optional<double> oldestUnsynced_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread syncer_;
    bool syncWanted_ = false;
    bool stopping_ = false;
    long long syncs_ = 0;
    std::string syncProblem_;
};

// What a journal holds: its set-up and the readings up to the first record
// that is incomplete or damaged.
struct JournalContents {
    JournalSetup setup;
    std::vector<JournalReading> readings;
    std::uint64_t unreadBytes = 0;  // a torn or damaged tail, left out
};

// The contents of a journal's bytes; nullopt with `problem` when they do not
// start with a journal's header.
std::optional<JournalContents> ParseJournal(std::string_view bytes, std::string* problem);

// The bytes of a journal, for tests that build damaged ones.
constexpr std::size_t kJournalHeaderBytes = 64;
constexpr std::size_t kJournalRecordBytes = 40;
std::array<char, kJournalHeaderBytes> EncodeJournalSetup(const JournalSetup& setup);
std::array<char, kJournalRecordBytes> EncodeJournalReading(const JournalReading& reading);

} // namespace cellpump::host
