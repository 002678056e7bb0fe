#pragma once
// The scanner's clock in the program: the local time of day and window
// timers of the dialog.
#include "desk/scanner/ScanClock.h"

#include <QObject>

#include <functional>
#include <map>

class QTimer;

namespace desk::scanner {

class QtScanClock final : public ScanClock {
public:
    // `fired` is called on the window thread each time a timer runs out.
    QtScanClock(QObject* owner, std::function<void(ScanTimer)> fired);

    QDateTime now() const override;
    void startTimer(ScanTimer id, int periodMs) override;
    void stopTimer(ScanTimer id) override;
    bool timerActive(ScanTimer id) const override;

private:
    QTimer* timer(ScanTimer id);

    QObject* owner_;
    std::function<void(ScanTimer)> fired_;
    std::map<ScanTimer, QTimer*> timers_;
};

} // namespace desk::scanner
