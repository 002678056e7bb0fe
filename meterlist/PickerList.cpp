/*
 * Keeps the picker's rows and decides which one is marked as connected, with no widget involved.
 * IDN adds one row for each identification reply. Click and setCurrent track the selection and
 * choose which button is enabled. Connect and Disconnect move the mark, and selmark finds it again
 * from mark_Address after the host refills the list. markRow and Disconnect update
 * connectedIndex_, connectedAddress_ and mark_Address together.
 */
#include "meterlist/PickerList.h"

namespace meterlist {
namespace {

// Splits at every comma and keeps empty pieces: "a,,b" gives three pieces, text without a comma
// gives one, and a trailing comma adds an empty last piece.
std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (;;) {
        auto comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return pieces;
        start = comma + 1;
    }
}

// Text made only of whitespace yields an empty string.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

PickerList::PickerList() {
    // A new picker: both buttons off, no rows, nothing being connected.
    lvw_now = 0;
}

void PickerList::IDN(const std::string& sBuffer, const std::string& Addr) {
    // An empty reply still lists the meter: a blank name, the error text in the manufacturer
    // column, and its address.
    if (sBuffer.empty()) {
        rows_.push_back(PickerRow{"", {"", "NA:COMMAND ERR", Addr}, RowIcon::None, {}});
        return;
    }
    const auto pieces = SplitAtCommas(sBuffer);
    // The row appears before its columns are filled; a reply without a model
    // field leaves it bare and the host hears of the failure.
    rows_.push_back(PickerRow{"Multimeter", {}, RowIcon::None, {}});
    if (pieces.size() < 2) throw PickerError(kSubscriptOutOfRange, "Subscript out of range");
    // Model first, maker second: "Maker,Model7, 123 " gives name "Model7", manufacturer "Maker"
    // and serial "123"; only the serial is trimmed.
    rows_.back().subItems = {pieces[1], pieces[0], Addr};
    if (pieces.size() > 2) rows_.back().serial = Trimmed(pieces[2]);
}

void PickerList::ListClear() {
    rows_.clear();
    currentRow_ = 0;
    currentSelected_ = false;
    // The marked address and lvw_now stay for the host, but the marked row is
    // gone: a row index kept from the old list would name a stranger.
    connectedIndex_ = -1;
}

void PickerList::setCurrent(int index, bool selected) {
    // An index outside 1..rows is stored as 0, and row 0 is never selected.
    currentRow_ = hasRow(index) ? index : 0;
    currentSelected_ = currentRow_ != 0 && selected;
}

void PickerList::Click(int index) {
    if (index <= 0 || !hasRow(index)) return;
    setCurrent(index, true);
    // A row counts as connected by its address, not its index, so after a refill the same meter
    // still offers Disconnect.
    const bool isConnected = row(index).address() == connectedAddress_;
    connectEnabled_ = !isConnected;
    disconnectEnabled_ = isConnected;
}

void PickerList::setIcon(int index, RowIcon icon) {
    if (hasRow(index)) row(index).icon = icon;
}

// index must name an existing row, because row() indexes the vector without a check.
void PickerList::markRow(int index) {
    setCurrent(index, true);
    connectedIndex_ = index;
    setIcon(index, RowIcon::Connected);
    connectedAddress_ = row(index).address();
    mark_Address = connectedAddress_;
    connectEnabled_ = false;
    disconnectEnabled_ = true;
}

void PickerList::Connect() {
    // Connect needs a current row that is also selected; a focused but unselected row does
    // nothing.
    if (currentRow_ == 0 || !currentSelected_) return;
    lvw_now = static_cast<short>(currentRow_);
    if (rows_.empty()) return;
    // The previously marked row turns idle before the new row is marked.
    if (connectedIndex_ >= 0) setIcon(connectedIndex_, RowIcon::Idle);
    markRow(lvw_now);
}

void PickerList::Disconnect() {
    disconnectEnabled_ = false;
    connectEnabled_ = true;
    if (currentRow_ != 0) setIcon(currentRow_, RowIcon::Idle);
    connectedIndex_ = -1;
    lvw_now = 0;
    connectedAddress_.clear();
    mark_Address.clear();
    if (currentRow_ != 0) currentSelected_ = false;
}

// Returns 0 on every path. With rows present, it marks the last row whose address equals
// mark_Address; if none matches, it runs Disconnect, which also clears mark_Address. An empty list
// leaves all state as it was.
short PickerList::selmark() {
    if (rows_.empty()) return 0;
    connectEnabled_ = true;
    disconnectEnabled_ = false;
    int found = 0;
    for (int index = 1; index <= static_cast<int>(rows_.size()); ++index)
        if (row(index).address() == mark_Address) found = index;
    if (found == 0) {
        Disconnect();
        return 0;
    }
    lvw_now = static_cast<short>(found);
    if (connectedIndex_ >= 0) setIcon(connectedIndex_, RowIcon::Idle);
    markRow(found);
    return 0;
}

} // namespace meterlist
