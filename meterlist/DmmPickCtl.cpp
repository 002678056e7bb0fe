#include "meterlist/DmmPickCtl.h"

#include <algorithm>

#include "meterlist/PickerIcons.h"
#include "platform/ui/WidgetHelpers.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace meterlist {
namespace {

// The layout was drawn in twips; 15 twips make a pixel at 96 dpi.
constexpr int Px(int twips) { return twips / 15; }

// The serial number comes last, so the address keeps its place as the fourth column.
const char* const kColumns[] = {"Instrument", "Name", "Manufacturer", "Address", "Serial"};
constexpr int kColumnCount = 5;
constexpr int kAddressColumn = 3;
// The narrowest each column gets; the address takes what the others leave.
constexpr int kColumnWidths[] = {Px(1500), Px(1200), Px(1500), 0, Px(1200)};

// The drawn layout, which the control keeps at its drawn size and stretches from.
const QRect kControl(0, 0, Px(8130), Px(3660));
const QRect kFrame(0, 0, Px(8055), Px(3615));
const QRect kList(Px(120), Px(240), Px(7815), Px(2655));
const QRect kConnect(Px(5400), Px(3000), Px(1215), Px(495));
const QRect kDisconnect(Px(6720), Px(3000), Px(1215), Px(495));
// Space between one column's longest text and the next column.
constexpr int kColumnGap = Px(120);
// What the list's frame takes from its width.
constexpr int kListChrome = Px(60);

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

QFont ButtonFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    return font;
}

} // namespace

DmmPickCtl::DmmPickCtl(QWidget* parent) : QWidget(parent) {
    resize(kControl.size());
    Frame1 = ui::Named<QGroupBox>(this, "Frame1");
    Frame1->setTitle(QStringLiteral("Identified Instruments on My Computer"));
    Frame1->setGeometry(kFrame);

    lvwDmm = ui::Named<QTreeWidget>(Frame1, "lvwDmm");
    lvwDmm->setGeometry(kList);
    lvwDmm->setRootIsDecorated(false);
    lvwDmm->setItemsExpandable(false);
    lvwDmm->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwDmm->setSelectionBehavior(QAbstractItemView::SelectRows);  // full-row selection
    lvwDmm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwDmm->setIconSize(QSize(16, 16));
    lvwDmm->setColumnCount(kColumnCount);
    lvwDmm->header()->setStretchLastSection(false);
    QStringList headers;
    for (const char* column : kColumns) headers << QString::fromLatin1(column);
    lvwDmm->setHeaderLabels(headers);

    cmdConnect = ui::Named<QPushButton>(Frame1, "cmdConnect");
    cmdConnect->setText(QStringLiteral("Connect"));
    cmdConnect->setGeometry(kConnect);
    cmdConnect->setFont(ButtonFont());
    cmdDisconnect = ui::Named<QPushButton>(Frame1, "cmdDisconnect");
    cmdDisconnect->setText(QStringLiteral("Disconnect"));
    cmdDisconnect->setGeometry(kDisconnect);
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

void DmmPickCtl::selectRow(int row) {
    if (row < 1 || row > static_cast<int>(list_.rows().size())) return;
    list_.Click(row);
    showState();
}

QSize DmmPickCtl::minimumSizeHint() const { return {std::max(kControl.width(), neededWidth_), kControl.height()}; }
QSize DmmPickCtl::sizeHint() const { return minimumSizeHint(); }

// The drawn layout, stretched: the frame and the list grow with the control,
// the buttons keep their place at the list's bottom right corner.
void DmmPickCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int dw = std::max(0, width() - kControl.width());
    const int dh = std::max(0, height() - kControl.height());
    Frame1->setGeometry(kFrame.adjusted(0, 0, dw, dh));
    lvwDmm->setGeometry(kList.adjusted(0, 0, dw, dh));
    cmdConnect->setGeometry(kConnect.translated(dw, dh));
    cmdDisconnect->setGeometry(kDisconnect.translated(dw, dh));
    fitColumns();
}

// Every column at least as wide as its longest text (two meters of one model
// differ only in their serial numbers, a LAN address is long); the address
// takes the width the others leave. When the texts need more room than the
// list has, the control asks its host for it.
void DmmPickCtl::fitColumns() {
    int widths[kColumnCount];
    int others = 0;
    for (int column = 0; column < kColumnCount; ++column) {
        // The column's width for its texts and its heading.
        lvwDmm->resizeColumnToContents(column);
        widths[column] = std::max(kColumnWidths[column], lvwDmm->columnWidth(column) + kColumnGap);
        if (column != kAddressColumn) others += widths[column];
    }
    // A list longer than the view has a scroll bar that takes part of the width.
    int scrollBar = 0;
    if (const int rows = lvwDmm->topLevelItemCount(); rows > 0) {
        const int viewHeight = lvwDmm->height() - kListChrome - lvwDmm->header()->sizeHint().height();
        if (rows * lvwDmm->sizeHintForRow(0) > viewHeight)
            scrollBar = lvwDmm->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lvwDmm);
    }
    const int neededAddress = widths[kAddressColumn];
    widths[kAddressColumn] = std::max(neededAddress, lvwDmm->width() - kListChrome - scrollBar - others);
    for (int column = 0; column < kColumnCount; ++column) lvwDmm->setColumnWidth(column, widths[column]);

    const int drawnRoom = kList.width() - kListChrome - scrollBar;
    const int needed = kControl.width() + std::max(0, others + neededAddress - drawnRoom);
    if (needed != neededWidth_) {
        neededWidth_ = needed;
        updateGeometry();
    }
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
        for (int column = 1; column <= kAddressColumn; ++column)
            item->setText(column, FromStd(row.subItem(static_cast<std::size_t>(column - 1))));
        item->setText(kAddressColumn + 1, FromStd(row.serial));
        const QString identity = index < static_cast<std::size_t>(identities_.size())
                                     ? identities_[static_cast<qsizetype>(index)] : QString();
        for (int column = 0; column < kColumnCount; ++column) item->setToolTip(column, identity);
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
    fitColumns();
    cmdConnect->setEnabled(list_.connectEnabled());
    cmdDisconnect->setEnabled(list_.disconnectEnabled());
    showing_ = false;
}

} // namespace meterlist
