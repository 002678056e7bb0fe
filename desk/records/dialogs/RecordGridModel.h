#pragma once
// The record viewer's grid as a table model: the readings of one page or of
// a search, numbered from 1 in the row headers, with the cell texts of
// FormatGridValue. Texts are made when a row is shown, so a page of 10,000
// readings costs nothing until it is scrolled to.
#include "desk/records/store/RecordQueries.h"

#include <QAbstractTableModel>

#include <vector>

namespace desk {

class RecordGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setReadings(std::vector<StoredReading> readings);
    const std::vector<StoredReading>& readings() const { return readings_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<StoredReading> readings_;
};

} // namespace desk
