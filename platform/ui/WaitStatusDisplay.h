#pragma once
// A window that shows the notice of a long wait itself (in its status line,
// for example). Windows without it get a small label laid over their bottom
// edge while they wait.
#include <QString>

namespace ui {

class WaitStatusDisplay {
public:
    virtual ~WaitStatusDisplay() = default;
    // `text` names what the program waits for; an empty text ends the notice
    // and the window shows what it showed before.
    virtual void showWaitStatus(const QString& text) = 0;
};

} // namespace ui
