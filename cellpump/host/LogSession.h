#pragma once
// One logging run as the add-in drives it: the workbook with its headings,
// the chosen meter, the rules, and the server's START, PAUSE and STOP. The
// workbook is saved on every pause and when the run ends, under a lock that
// keeps a second writer away for the whole run.
#include "cellpump/Application.h"
#include "cellpump/host/LogOptions.h"
#include "cellpump/host/WorkbookLock.h"

#include <memory>
#include <string>

namespace sheet {
class Application;
class Workbook;
class Worksheet;
} // namespace sheet

namespace cellpump::host {

class LogSession {
public:
    LogSession(sheet::Application& spreadsheet, const Environment& environment);
    ~LogSession();

    // Sets everything up and starts the run; false with `problem` set when
    // it cannot start (the workbook is locked, the meter is not there, ...).
    bool Start(const LogOptions& options, std::string* problem);
    void Pause();
    void Resume();
    void Stop();
    // The run has ended (by its rules, a failure or Stop).
    bool Finished() const;
    bool Paused() const { return paused_; }
    long long Readings() const;
    // Saves to the output file; false with `problem` set on failure.
    bool Save(std::string* problem);

    cellpump::Application& Server() { return *server_; }

private:
    sheet::Application& spreadsheet_;
    Environment environment_;
    std::unique_ptr<cellpump::Application> server_;
    std::unique_ptr<WorkbookLock> lock_;
    sheet::Workbook* book_ = nullptr;
    sheet::Worksheet* data_ = nullptr;
    std::string out_;
    bool started_ = false;
    bool paused_ = false;
};

} // namespace cellpump::host
