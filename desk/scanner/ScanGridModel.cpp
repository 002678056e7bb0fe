/*
 * Adapts a ScanGrid to Qt's table model by shifting every row down one, since grid row 0 supplies
 * the horizontal headings. The model reads the grid live through the pointer it is given; show
 * resets the view and records the revision it now displays.
 */
#include "desk/scanner/ScanGridModel.h"

namespace desk::scanner {

ScanGridModel::ScanGridModel(const ScanGrid* grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {
    if (grid_) shownRevision_ = grid_->revision();
}

void ScanGridModel::show(const ScanGrid* grid) {
    beginResetModel();
    grid_ = grid;
    shownRevision_ = grid_ ? grid_->revision() : 0;
    endResetModel();
}

int ScanGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !grid_) return 0;
    // Grid row 0 holds the headings, so a grid of 1 row shows no rows.
    return std::max(grid_->rows() - 1, 0);
}

int ScanGridModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !grid_) return 0;
    return grid_->columns();
}

QVariant ScanGridModel::data(const QModelIndex& index, int role) const {
    if (!grid_ || !index.isValid()) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(grid_->text(index.row() + 1, index.column()));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant ScanGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers, and all headers when there is no grid, fall back to Qt's defaults.
    if (!grid_ || orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return QString::fromStdString(grid_->text(0, section));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

} // namespace desk::scanner
