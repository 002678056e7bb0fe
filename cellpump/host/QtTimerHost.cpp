/*
 * Runs the host's timers on Qt timers kept by id in one map that Start fills and Kill empties, and
 * reads the local clock as a spreadsheet date serial.
 */
#include "cellpump/host/QtTimerHost.h"

#include "platform/sheet/Variant.h"

#include <QDateTime>
#include <QTimer>

namespace cellpump::host {

unsigned QtTimerHost::Start(unsigned intervalMs, std::function<void()> tick) {
    const unsigned id = next_++;
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(static_cast<int>(intervalMs));
    // The timer has no parent: the map owns it.
    QObject::connect(timer.get(), &QTimer::timeout, [tick = std::move(tick)] { tick(); });
    timer->start();
    timers_[id] = std::move(timer);
    return id;
}

void QtTimerHost::Kill(unsigned id) {
    // A timer may kill itself from its own tick: let Qt delete it afterwards.
    if (auto found = timers_.find(id); found != timers_.end()) {
        found->second->stop();
        // release() comes before erase, which would otherwise destroy the QTimer at once.
        found->second.release()->deleteLater();
        timers_.erase(found);
    }
}

double LocalClock::Now() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    // Milliseconds become a fraction of a second, so 12 s 250 ms passes 12.25.
    return sheet::DateSerial(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                             time.second() + time.msec() / 1000.0);
}

} // namespace cellpump::host
