#pragma once
// Shipping on the measurement panel: "Shipping server..." at the end of the
// Tool menu names the server (an empty address turns shipping off), and a
// label at the right of the window's status bar says how it goes ("shipping:
// 12 behind", or the server's error). The records of the panel's record
// folder are shipped by a ShippingWorker on a thread of its own, so the
// reading cycle never waits on the server and never sees a message box from
// it.
#include "desk/ship/ShippingSettings.h"
#include "desk/ship/ShippingWorker.h"

#include <QLabel>

#include <memory>

class QTimer;

namespace desk::panel {
class PanelDialog;
}

namespace desk::ship {

class ShippingStatusLabel : public QLabel {
    Q_OBJECT
public:
    ShippingStatusLabel(ShippingSettings settings, std::string recordFolder, QWidget* parent = nullptr);

    ShippingWorker& worker() { return *worker_; }
    const ShippingSettings& settings() const { return settings_; }
    const std::string& recordFolder() const { return recordFolder_; }

    // Ships to `address` from now on (nothing: stop) and saves it; false
    // when the settings could not be saved.
    bool setServer(const std::string& address);
    // Copies the worker's status into the label; a timer calls it.
    void refresh();

private:
    ShippingSettings settings_;
    std::string recordFolder_;
    std::unique_ptr<ShippingWorker> worker_;
    QTimer* timer_ = nullptr;
};

// The record folder of the current directory, as the panel's writers find it,
// without changing the current directory.
std::string PanelRecordFolder();

// Adds the label and the menu entry to the panel and starts shipping when a
// server is saved. The window owns what it adds.
ShippingStatusLabel* AttachShipping(panel::PanelDialog& panel, ShippingSettings settings,
                                    std::string recordFolder = PanelRecordFolder());

} // namespace desk::ship
