#include "xlaclean/RemoverWindow.h"

#include "platform/sheet/AutomationError.h"
#include "xlaclean/AddInRemoval.h"
#include "xlaclean/RemoverCommandLine.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QTimer>

namespace xlaclean {
namespace {

// Dialog units: a quarter of the font's average character width across, an
// eighth of its height down.
QSize DialogUnits(const QFont& font, int across, int down) {
    const QFontMetrics metrics(font);
    return QSize(across * metrics.averageCharWidth() / 4, down * metrics.height() / 8);
}

} // namespace

RemoverWindow::RemoverWindow(ui::Prompter& prompter, std::filesystem::path profile, QWidget* parent)
    : QDialog(parent), prompter_(prompter), profile_(std::move(profile)) {
    setWindowTitle(QStringLiteral("RV-Sheet additionals remove"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    setFont(font);
    setFixedSize(DialogUnits(font, 243, 82));
    setWindowIcon(RemoverIcon());
}

QIcon RemoverIcon() { return QIcon(QStringLiteral(":/xlaclean/remover-136.png")); }

void RemoverWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The removal runs after the window has been painted, once the paint is
    // done, so the user sees the window while it works.
    if (removalDue_ || removalRuns_ > 0) return;
    removalDue_ = true;
    QTimer::singleShot(0, this, [this] { runRemoval(); });
}

void RemoverWindow::runRemoval() {
    ++removalRuns_;
    std::unique_ptr<sheet::Application> application;
    try {
        application = StartSpreadsheet(profile_);
    } catch (const sheet::AutomationError& error) {
        prompter_.tell("Couldn't start the spreadsheet application. " + error.description(), {},
                       ui::PromptIcon::Error);
        accept();
        return;
    }
    RemovalCount removed;
    try {
        removed = RemoveAddIn(*application);
    } catch (const sheet::AutomationError& error) {
        prompter_.tell("The add-in could not be removed completely. " + error.description(), {},
                       ui::PromptIcon::Error);
    }
    application.reset();
    // The window shows only for a moment: what went is said (nothing found
    // stays silent).
    if (const std::string summary = RemovalSummary(removed); !summary.empty())
        prompter_.tell(summary, {}, ui::PromptIcon::Information);
    accept();
}

} // namespace xlaclean
