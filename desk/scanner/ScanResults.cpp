// Laying a fetched scan into the result grid: one column per active channel,
// one row per sweep, current channels converted from their shunt voltage.
#include "desk/scanner/ScanSession.h"

namespace desk::scanner {

namespace {

constexpr int kNumberColumnTwips = 600;
constexpr int kTimeColumnTwips = 1600;
constexpr int kChannelColumnTwips = 1580;

int divideRoundingUp(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }

} // namespace

void ScanSession::writeHeadings() {
    grid_.setColumnWidth(0, kNumberColumnTwips);
    grid_.setColumnWidth(1, kTimeColumnTwips);
    grid_.setText(0, 1, "Time");
    for (std::size_t j = 0; j < active_.size(); ++j) {
        const int channel = active_[j];
        const int f = functions_[static_cast<std::size_t>(channel - 1)];
        const int column = static_cast<int>(j) + 2;
        grid_.setColumnWidth(column, kChannelColumnTwips);
        grid_.setText(0, column, "CH" + std::to_string(channel) + "(" + ScanFunctions[static_cast<std::size_t>(f)].shown + ")");
    }
}

void ScanSession::FillScanGrid(const std::string& fetched) {
    const int a = static_cast<int>(active_.size());
    if (a == 0) return;  // nothing was scanned; Start Reading refuses such a run
    grid_.setColumns(a + 2);
    const QTime t = scanStart_.time();
    const std::string start =
        std::to_string(t.hour()) + ":" + std::to_string(t.minute()) + ":" + std::to_string(t.second());

    if (headerRebuild_) {
        grid_.setRows(1);
        writeHeadings();
        appendRow_ = 1;
    }
    if (!form_.interval.checked && !form_.stopAfter.checked && scanCount_ < channels_) grid_.setRows(1);
    if (!(appendRow_ > 1 && grid_.rows() > 2)) writeHeadings();

    if (form_.interval.checked) grid_.setRows(appendRow_ + divideRoundingUp(readingsPerScan_, a));
    else grid_.setRows(1 + divideRoundingUp(totalReadings_, a));

    // Items are taken up to each comma; an empty item ends the reply, and so
    // does the end of the sized grid (a reply with more items than asked for
    // writes no further).
    std::string reply = fetched + ",";
    int rowsWritten = 0;
    bool more = true;
    for (int row = appendRow_; more && row < grid_.rows(); ++row) {
        grid_.setText(row, 0, std::to_string(row));
        grid_.setText(row, 1, start);
        ++rowsWritten;
        for (int j = 0; j < a; ++j) {
            const auto comma = reply.find(',');
            if (comma == std::string::npos || comma == 0) {
                more = false;
                break;
            }
            const int column = j + 2;
            const std::string& heading = grid_.text(0, column);
            const bool current = heading.find("DCI", 1) != std::string::npos || heading.find("ACI", 1) != std::string::npos;
            const auto channel = static_cast<std::size_t>(active_[static_cast<std::size_t>(j)] - 1);
            grid_.setText(row, column, ScanCellText(std::string_view(reply).substr(0, comma), current, shunt_[channel], offset_[channel]));
            reply.erase(0, comma + 1);
        }
    }
    if (form_.interval.checked && grid_.rows() > 1) appendRow_ += rowsWritten;
    headerRebuild_ = false;
    form_.exportButton.enabled = true;
    showBoundValues();
}

} // namespace desk::scanner
