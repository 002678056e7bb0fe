/*
 * Implements ScanClock with one QTimer for each ScanTimer id, made on first start and parented to
 * `owner_`. Each timeout calls `fired_` with that id.
 */
#include "desk/scanner/QtScanClock.h"

#include <QTimer>

namespace desk::scanner {

QtScanClock::QtScanClock(QObject* owner, std::function<void(ScanTimer)> fired)
    : owner_(owner), fired_(std::move(fired)) {}

QDateTime QtScanClock::now() const { return QDateTime::currentDateTime(); }

QTimer* QtScanClock::timer(ScanTimer id) {
    auto& slot = timers_[id];
    if (!slot) {
        slot = new QTimer(owner_);
        slot->setTimerType(Qt::PreciseTimer);
        // Using `owner_` as the context means the connection goes away with the owner.
        QObject::connect(slot, &QTimer::timeout, owner_, [this, id] { fired_(id); });
    }
    return slot;
}

// QTimer::start on a running timer restarts it, as ScanClock requires.
void QtScanClock::startTimer(ScanTimer id, int periodMs) { timer(id)->start(periodMs); }

// A timer that was never started is not created just to be stopped.
void QtScanClock::stopTimer(ScanTimer id) {
    const auto it = timers_.find(id);
    if (it != timers_.end()) it->second->stop();
}

bool QtScanClock::timerActive(ScanTimer id) const {
    const auto it = timers_.find(id);
    // A timer never started counts as inactive.
    return it != timers_.end() && it->second->isActive();
}

} // namespace desk::scanner
