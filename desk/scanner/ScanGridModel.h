#pragma once
// The result grid as a table model: row 0 of the grid gives the column
// headings, the other rows are the table's rows.
#include "desk/scanner/ScanGrid.h"

#include <QAbstractTableModel>

namespace desk::scanner {

class ScanGridModel final : public QAbstractTableModel {
public:
    explicit ScanGridModel(const ScanGrid* grid, QObject* parent = nullptr);

    // Shows another grid, or the same one after it changed.
    void show(const ScanGrid* grid);
    unsigned shownRevision() const { return shownRevision_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ScanGrid* grid_;
    unsigned shownRevision_ = 0;
};

} // namespace desk::scanner
