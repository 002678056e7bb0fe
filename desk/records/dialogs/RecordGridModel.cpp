/*
 * Serves the readings held in one vector to a QTableView as a flat three-column table. setReadings
 * swaps the whole vector inside a model reset. data formats each cell only when the view asks for
 * it, with the value columns right-aligned and the time column left-aligned.
 */
#include "desk/records/dialogs/RecordGridModel.h"

#include "desk/records/views/RecordGrid.h"

namespace desk {

void RecordGridModel::setReadings(std::vector<StoredReading> readings) {
    // The reset brackets the swap so that views drop every cached row before the vector changes
    // size.
    beginResetModel();
    readings_ = std::move(readings);
    endResetModel();
}

int RecordGridModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has rows; any valid parent gets none, which keeps the table flat.
    return parent.isValid() ? 0 : static_cast<int>(readings_.size());
}

int RecordGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant RecordGridModel::data(const QModelIndex& index, int role) const {
    // Rows past the vector's end give an empty variant instead of an out-of-range read.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const StoredReading& r = readings_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return QString::fromStdString(FormatGridValue(r.value, GridColumn::Value));
        case 1:
            return QString::fromStdString(FormatGridValue(r.secondValue, GridColumn::SecondValue));
        case 2:
            return QString::fromStdString(FormatGridTime(r.time));
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(index.column() == 2 ? (Qt::AlignLeft | Qt::AlignVCenter)
                                                       : (Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // The row number restarts at 1 on every page.
    if (orientation == Qt::Vertical) return QString::number(section + 1);
    static const char* const headings[] = {"Value", "Value_2ND", "Time"};
    // Sections outside 0..2 give an empty variant.
    return section >= 0 && section < 3 ? QString::fromLatin1(headings[section]) : QVariant();
}

} // namespace desk
