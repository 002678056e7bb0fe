#include "meterlist/DmmPickCtl.h"

#include <algorithm>

#include "meterlist/PickerIcons.h"
#include "platform/ui/WidgetHelpers.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace meterlist {
namespace {

// The layout was drawn in twips; 15 twips make a pixel at 96 dpi.
constexpr int Px(int twips) { return twips / 15; }

const char* const kColumns[] = {"Instrument", "Name", "Manufacturer", "Address"};
constexpr int kFirstColumnWidths[] = {Px(1500), Px(1800), Px(2400)};

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

QFont ButtonFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    return font;
}

} // namespace

DmmPickCtl::DmmPickCtl(QWidget* parent) : QWidget(parent) {
    resize(Px(8130), Px(3660));
    Frame1 = ui::Named<QGroupBox>(this, "Frame1");
    Frame1->setTitle(QStringLiteral("Identified Instruments on My Computer"));
    Frame1->setGeometry(0, 0, Px(8055), Px(3615));

    lvwDmm = ui::Named<QTreeWidget>(Frame1, "lvwDmm");
    lvwDmm->setGeometry(Px(120), Px(240), Px(7815), Px(2655));
    lvwDmm->setRootIsDecorated(false);
    lvwDmm->setItemsExpandable(false);
    lvwDmm->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwDmm->setSelectionBehavior(QAbstractItemView::SelectRows);  // full-row selection
    lvwDmm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwDmm->setIconSize(QSize(16, 16));
    lvwDmm->setColumnCount(4);
    lvwDmm->header()->setStretchLastSection(false);
    QStringList headers;
    for (const char* column : kColumns) headers << QString::fromLatin1(column);
    lvwDmm->setHeaderLabels(headers);
    int used = 0;
    for (int column = 0; column < 3; ++column) {
        lvwDmm->setColumnWidth(column, kFirstColumnWidths[column]);
        used += kFirstColumnWidths[column];
    }
    lvwDmm->setColumnWidth(3, lvwDmm->width() - used - Px(60));

    cmdConnect = ui::Named<QPushButton>(Frame1, "cmdConnect");
    cmdConnect->setText(QStringLiteral("Connect"));
    cmdConnect->setGeometry(Px(5400), Px(3000), Px(1215), Px(495));
    cmdConnect->setFont(ButtonFont());
    cmdDisconnect = ui::Named<QPushButton>(Frame1, "cmdDisconnect");
    cmdDisconnect->setText(QStringLiteral("Disconnect"));
    cmdDisconnect->setGeometry(Px(6720), Px(3000), Px(1215), Px(495));
    cmdDisconnect->setFont(ButtonFont());

    connect(lvwDmm, &QTreeWidget::itemClicked, this, [this] { onRowClicked(); });
    connect(lvwDmm, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (showing_) return;
        auto* current = lvwDmm->currentItem();
        list_.setCurrent(current ? lvwDmm->indexOfTopLevelItem(current) + 1 : 0,
                         current && current->isSelected());
    });
    connect(cmdConnect, &QPushButton::clicked, this, [this] { onConnect(); });
    connect(cmdDisconnect, &QPushButton::clicked, this, [this] { onDisconnect(); });
    showState();
}

QString DmmPickCtl::markAddress() const { return FromStd(list_.mark_Address); }
void DmmPickCtl::setMarkAddress(const QString& address) { list_.mark_Address = address.toStdString(); }
short DmmPickCtl::lvwNow() const { return list_.lvw_now; }
void DmmPickCtl::setLvwNow(short row) { list_.lvw_now = row; }

void DmmPickCtl::IDN(const QString& sBuffer, const QString& Addr) {
    identities_.append(sBuffer.trimmed());
    try {
        list_.IDN(sBuffer.toStdString(), Addr.toStdString());
    } catch (...) {
        showState();
        throw;
    }
    showState();
}

short DmmPickCtl::selmark() {
    const short result = list_.selmark();
    if (list_.currentRow() != 0) lvwDmm->setFocus();
    showState();
    return result;
}

void DmmPickCtl::ListClear() {
    identities_.clear();
    list_.ListClear();
    showState();
}

void DmmPickCtl::onRowClicked() {
    auto* item = lvwDmm->currentItem();
    list_.Click(item ? lvwDmm->indexOfTopLevelItem(item) + 1 : 0);
    showState();
}

void DmmPickCtl::onConnect() {
    list_.Connect();
    if (list_.connectedIndex() > 0) lvwDmm->setFocus();
    showState();
}

void DmmPickCtl::onDisconnect() {
    list_.Disconnect();
    showState();
}

// Copies the rows, icons, selection and button states into the widgets.
void DmmPickCtl::showState() {
    showing_ = true;
    const QSignalBlocker block(lvwDmm);
    const auto& rows = list_.rows();
    while (lvwDmm->topLevelItemCount() > static_cast<int>(rows.size()))
        delete lvwDmm->takeTopLevelItem(lvwDmm->topLevelItemCount() - 1);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        auto* item = lvwDmm->topLevelItem(static_cast<int>(index));
        if (!item) item = new QTreeWidgetItem(lvwDmm);
        const auto& row = rows[index];
        item->setText(0, FromStd(row.instrument));
        for (int column = 1; column < 4; ++column)
            item->setText(column, FromStd(row.subItem(static_cast<std::size_t>(column - 1))));
        const QString identity = index < static_cast<std::size_t>(identities_.size())
                                     ? identities_[static_cast<qsizetype>(index)] : QString();
        for (int column = 0; column < 4; ++column) item->setToolTip(column, identity);
        switch (row.icon) {
        case RowIcon::Connected: item->setIcon(0, ImageListPicture(ImageList2, 1)); break;
        case RowIcon::Idle: item->setIcon(0, ImageListPicture(ImageList2, 2)); break;
        case RowIcon::None: item->setIcon(0, NoRowIcon()); break;
        }
    }
    lvwDmm->clearSelection();
    if (list_.currentRow() != 0) {
        auto* current = lvwDmm->topLevelItem(list_.currentRow() - 1);
        lvwDmm->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
        current->setSelected(list_.currentSelected());
    }
    // A long address (a LAN socket's) is shown whole; the list scrolls sideways.
    int widest = 0;
    for (int index = 0; index < lvwDmm->topLevelItemCount(); ++index)
        widest = std::max(widest, lvwDmm->fontMetrics().horizontalAdvance(lvwDmm->topLevelItem(index)->text(3)));
    if (widest > 0) lvwDmm->setColumnWidth(3, std::max(lvwDmm->columnWidth(3), widest + Px(120)));
    cmdConnect->setEnabled(list_.connectEnabled());
    cmdDisconnect->setEnabled(list_.disconnectEnabled());
    showing_ = false;
}

} // namespace meterlist
