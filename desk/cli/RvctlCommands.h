#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace desk::cli {

struct Options {
    bool simulate = false;
    std::uint32_t timeoutMs = 20000;
    bool errorIsTerminal = false;  // progress is rewritten in place on a terminal
};

int CommandList(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CommandQuery(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int CommandWrite(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Takes a counted burst of readings from one meter into a record file.
int CommandLog(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Lists the labels of the records that have been started.
int CommandRecords(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Writes a record as comma-separated text, as the viewer's Output to CSV does.
int CommandExport(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Prints a record's count, maximum, minimum and average as the viewer shows them.
int CommandStats(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Prints the readings whose main value lies between two numbers.
int CommandSearch(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// Draws a record's chart into a PNG picture, as the chart dialog draws it.
int CommandChart(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Ships the readings of the record files into a PostgreSQL server.
int CommandShip(const Options& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace desk::cli
