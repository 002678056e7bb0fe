/*
 * Builds the status-bar label that shows a ShippingWorker's progress, and the Tool menu entry that
 * sets its server. The label owns the worker and configures it from the saved settings when it is
 * made; a timer then copies the worker's status into the label every half second, so the GUI
 * thread only reads a copy taken under the worker's lock. The menu entry asks for an address and
 * hands it to setServer, which reconfigures the worker before it saves.
 */
#include "desk/ship/ShippingPanel.h"

#include "desk/app/LanguageText.h"
#include "desk/panel/PanelDialog.h"
#include "desk/records/store/RecordFolder.h"
#include "platform/pg/PgAddress.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>

#include <filesystem>

namespace desk::ship {

namespace {
constexpr int kRefreshMs = 500;
}

// current_path with an error_code does not throw; on failure it yields an empty path, and
// RecordFolderOf is handed an empty string.
std::string PanelRecordFolder() {
    std::error_code ec;
    return RecordFolderOf(std::filesystem::current_path(ec).string());
}

ShippingStatusLabel::ShippingStatusLabel(ShippingSettings settings, std::string recordFolder, QWidget* parent)
    : QLabel(parent), settings_(std::move(settings)), recordFolder_(std::move(recordFolder)),
      worker_(std::make_unique<ShippingWorker>()) {
    setObjectName("shippingStatus");
    // The worker's thread already runs, so this starts shipping at once; an empty saved address
    // leaves the thread waiting without connecting.
    worker_->Configure(settings_.address(), settings_.bench(), recordFolder_);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &ShippingStatusLabel::refresh);
    timer_->start(kRefreshMs);
    // Shows the status now instead of after the first timer tick.
    refresh();
}

bool ShippingStatusLabel::setServer(const std::string& address) {
    // The worker gets the address as typed, password included, while save() stores it without the
    // password; shipping follows the new address even when saving fails.
    worker_->Configure(address, settings_.bench(), recordFolder_);
    const bool saved = settings_.save(address, settings_.bench());
    refresh();
    return saved;
}

void ShippingStatusLabel::refresh() {
    const QString text = QString::fromStdString(ShippingStatusText(worker_->status()));
    if (text != this->text()) setText(text);
    // The tooltip carries the same text as the label.
    setToolTip(text);
}

ShippingStatusLabel* AttachShipping(panel::PanelDialog& panel, ShippingSettings settings, std::string recordFolder) {
    // The panel owns the label and the label owns the worker, so closing the window destroys the
    // worker, whose destructor joins its thread.
    auto* label = new ShippingStatusLabel(std::move(settings), std::move(recordFolder), &panel);
    panel.statusBar()->addPermanentWidget(label);

    auto* action = new QAction(QString::fromStdString(GetText("1075", "Shipping server...")), &panel);
    action->setObjectName("shippingServerAction");
    QMenu* tool = panel.widgets().menus[3];  // "Tool"
    tool->addSeparator();
    tool->addAction(action);
    QObject::connect(action, &QAction::triggered, label, [label, &panel] {
        bool ok = false;
        const QString address = QInputDialog::getText(
            &panel, QString::fromStdString(GetText("1079", "Shipping server")),
            QString::fromStdString(
                GetText("1080", "PostgreSQL server the records are shipped to (postgresql://user@host/database);") +
                "\n" + GetText("1081", "empty to stop shipping. A password is not saved: keep it in ~/.pgpass.")),
            QLineEdit::Normal, QString::fromStdString(label->settings().address()), &ok);
        // Cancel keeps the current server; OK on an empty field turns shipping off.
        if (!ok) return;
        const std::string chosen = address.trimmed().toStdString();
        // This message lasts only until the next timer tick, when refresh() puts the status text
        // back.
        if (!label->setServer(chosen)) label->setText(QObject::tr("shipping: the setting could not be saved"));
    });
    return label;
}

} // namespace desk::ship
