#pragma once
// A start-up probe for measuring how long a program takes to be of use.
// With RV_STARTUP_STAMP set in the environment, the first paint of `window`
// after arm(), once it is over (every widget inside drawn and the window
// handed to the screen), writes
//
//   startup-stamp NANOSECONDS CPU-NANOSECONDS WIDTH HEIGHT
//
// to standard error (the monotonic clock, the processor time the process has
// used so far, all its threads together, and the window's size, so a
// comparison can paint as much) and ends the process
// at once; without the variable it does nothing at all. With RV_STARTUP_WIDGETS
// naming a file as well, the widgets the window showed are written there after
// the stamp (see StartupWidgetTree.h). arm() is called once
// the window shows what it is for (RV-DESK: after the meter search filled
// the list), so the stamp covers everything before that.
#include "desk/rvdesk/StartupWidgetTree.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace desk {

class StartupStamp : public QObject {
public:
    explicit StartupStamp(QWidget& window) : window_(window), enabled_(std::getenv("RV_STARTUP_STAMP") != nullptr) {}

    void arm() {
        if (!enabled_ || armed_) return;
        armed_ = true;
        qApp->installEventFilter(this);
        window_.update();  // a paint follows even when nothing changed
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!stamped_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == &window_) {
            stamped_ = true;
            // The stamp is taken once the whole window has been painted and
            // handed to the screen: after the paint that is under way.
            QMetaObject::invokeMethod(this, [this] { stampAndEnd(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void stampAndEnd() {
        const auto ns = [](clockid_t clock) {
            timespec t{};
            ::clock_gettime(clock, &t);
            return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
        };
        char line[120];
        const int n = std::snprintf(line, sizeof line, "startup-stamp %lld %lld %d %d\n", ns(CLOCK_MONOTONIC),
                                    ns(CLOCK_PROCESS_CPUTIME_ID), window_.width(), window_.height());
        if (n > 0 && ::write(2, line, static_cast<std::size_t>(n)) < 0) {
            // nothing more to do: the process ends either way
        }
        if (const char* treePath = std::getenv("RV_STARTUP_WIDGETS"); treePath && *treePath) {
            if (!WriteStartupWidgetTree(window_, QString::fromLocal8Bit(treePath))) ::_exit(3);
        }
        ::_exit(0);  // the measurement ends here; tearing down is not part of it
    }

    QWidget& window_;
    bool enabled_;
    bool armed_ = false;
    bool stamped_ = false;
};

}  // namespace desk
