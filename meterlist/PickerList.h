#pragma once
// The picker's rows and its marking rule, kept apart from the list widget so the
// rule can be driven and checked directly. Rows are numbered from 1, as the
// host sees them; 0 means "no row".
#include <stdexcept>
#include <string>
#include <vector>

namespace meterlist {

// A failure that reaches the host, carrying the number and text the host's
// automation runtime would report.
class PickerError : public std::runtime_error {
public:
    PickerError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

inline constexpr int kSubscriptOutOfRange = 9;

enum class RowIcon { None = 0, Connected = 1, Idle = 2 };

struct PickerRow {
    std::string instrument;
    std::vector<std::string> subItems;  // "Name", "Manufacturer", "Address"; may be short
    RowIcon icon = RowIcon::None;
    // The identification's third field: two meters of one model differ here.
    std::string serial;

    std::string subItem(std::size_t column) const {
        return column < subItems.size() ? subItems[column] : std::string();
    }
    std::string name() const { return subItem(0); }
    std::string manufacturer() const { return subItem(1); }
    std::string address() const { return subItem(2); }
};

class PickerList {
public:
    PickerList();

    // Host members.
    void IDN(const std::string& sBuffer, const std::string& Addr);
    short selmark();
    void ListClear();

    // User actions.
    void Click(int row);  // the row the user selected, 1-based
    void Connect();
    void Disconnect();

    std::string mark_Address;
    short lvw_now = 0;

    const std::vector<PickerRow>& rows() const { return rows_; }
    int currentRow() const { return currentRow_; }
    bool currentSelected() const { return currentSelected_; }
    int connectedIndex() const { return connectedIndex_; }
    bool connectEnabled() const { return connectEnabled_; }
    bool disconnectEnabled() const { return disconnectEnabled_; }

    // The list widget reports where its selection went.
    void setCurrent(int row, bool selected);

private:
    bool hasRow(int row) const { return row >= 1 && row <= static_cast<int>(rows_.size()); }
    PickerRow& row(int index) { return rows_[static_cast<std::size_t>(index - 1)]; }
    void setIcon(int index, RowIcon icon);
    void markRow(int index);

    std::vector<PickerRow> rows_;
    int currentRow_ = 0;
    bool currentSelected_ = false;
    int connectedIndex_ = -1;
    std::string connectedAddress_;
    bool connectEnabled_ = false;
    bool disconnectEnabled_ = false;
};

} // namespace meterlist
