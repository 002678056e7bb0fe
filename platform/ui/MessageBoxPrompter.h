/*
 * Declares the Prompter that shows each question as a modal QMessageBox parented to a window that
 * is chosen at construction or changed later with setParent.
 */
#pragma once
#include "platform/ui/Prompter.h"

#include <optional>

class QWidget;

namespace ui {

// Shows each prompt as a modal QMessageBox over the given parent window.
class MessageBoxPrompter final : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    PromptAnswer ask(const std::string& text, const std::string& caption,
                     PromptIcon icon, PromptButtons buttons) override;
    PromptAnswer askWithDefault(const std::string& text, const std::string& caption, PromptIcon icon,
                                PromptButtons buttons, PromptAnswer defaultAnswer) override;

private:
    PromptAnswer show(const std::string& text, const std::string& caption, PromptIcon icon, PromptButtons buttons,
                      std::optional<PromptAnswer> defaultAnswer);

    // It may be null, which gives boxes with no parent; the class never deletes it.
    QWidget* parent_;
};

} // namespace ui
