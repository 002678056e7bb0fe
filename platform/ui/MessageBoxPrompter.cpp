/*
 * Turns Prompter questions into modal QMessageBox dialogs. The helpers map the prompt enums to Qt
 * icons and buttons; ask and askWithDefault both funnel into show, which builds the box over
 * parent_, runs it with exec and maps the pressed button back to a PromptAnswer.
 */
#include "platform/ui/MessageBoxPrompter.h"

#include <QMessageBox>

#include <optional>

namespace ui {

namespace {
QMessageBox::Icon toQtIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::None: break;
    }
    // PromptIcon::None, and any value outside the listed cases, gives a box with no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQtButtons(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::Ok: break;
    }
    // PromptButtons::Ok, and any unlisted value, gives a single Ok button.
    return QMessageBox::Ok;
}

QMessageBox::StandardButton toQtButton(PromptAnswer answer) {
    switch (answer) {
    case PromptAnswer::Ok: return QMessageBox::Ok;
    case PromptAnswer::Cancel: return QMessageBox::Cancel;
    case PromptAnswer::Yes: return QMessageBox::Yes;
    case PromptAnswer::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}
} // namespace

PromptAnswer MessageBoxPrompter::ask(const std::string& text, const std::string& caption,
                                     PromptIcon icon, PromptButtons buttons) {
    return show(text, caption, icon, buttons, std::nullopt);
}

PromptAnswer MessageBoxPrompter::askWithDefault(const std::string& text, const std::string& caption, PromptIcon icon,
                                                PromptButtons buttons, PromptAnswer defaultAnswer) {
    return show(text, caption, icon, buttons, defaultAnswer);
}

PromptAnswer MessageBoxPrompter::show(const std::string& text, const std::string& caption, PromptIcon icon,
                                      PromptButtons buttons, std::optional<PromptAnswer> defaultAnswer) {
    QMessageBox box(toQtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    toQtButtons(buttons), parent_);
    // The default button is set only when askWithDefault supplied one; a plain ask leaves the
    // choice to QMessageBox.
    if (defaultAnswer) box.setDefaultButton(toQtButton(*defaultAnswer));
    switch (box.exec()) {
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    // Any other result, Ok included, becomes Ok when the box offered Ok and Cancel when it offered
    // only Yes/No choices. For example, a YesNo box returning something other than Yes or No
    // yields Cancel.
    default: return buttons == PromptButtons::Ok || buttons == PromptButtons::OkCancel
                 ? PromptAnswer::Ok : PromptAnswer::Cancel;
    }
}

} // namespace ui
