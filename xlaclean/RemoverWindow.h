#pragma once
// The remover's only window: shown while the removal runs once after the
// first paint, then closed.
#include "platform/ui/Prompter.h"

#include <QDialog>

#include <filesystem>

namespace xlaclean {

// Icon 136: the window's large and small icon.
QIcon RemoverIcon();

class RemoverWindow : public QDialog {
    Q_OBJECT

public:
    RemoverWindow(ui::Prompter& prompter, std::filesystem::path profile = {}, QWidget* parent = nullptr);

    int removalRuns() const { return removalRuns_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void runRemoval();

    ui::Prompter& prompter_;
    std::filesystem::path profile_;
    bool removalDue_ = false;
    int removalRuns_ = 0;
};

} // namespace xlaclean
