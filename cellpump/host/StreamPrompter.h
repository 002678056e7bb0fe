#pragma once
// Message boxes of a run from the command line: printed to standard error.
// Questions get a fixed answer, since nobody sits at the terminal to click.
#include "platform/ui/Prompter.h"

#include <ostream>

namespace cellpump::host {

class StreamPrompter final : public ui::Prompter {
public:
    StreamPrompter(std::ostream& out, ui::PromptAnswer answer) : out_(out), answer_(answer) {}
    ui::PromptAnswer ask(const std::string& text, const std::string& caption, ui::PromptIcon icon,
                         ui::PromptButtons buttons) override;
    // Nobody can press another button: a question with a default button gets it.
    ui::PromptAnswer askWithDefault(const std::string& text, const std::string& caption, ui::PromptIcon icon,
                                    ui::PromptButtons buttons, ui::PromptAnswer defaultAnswer) override {
        ask(text, caption, icon, buttons);
        return defaultAnswer;
    }
    int errorsShown() const { return errors_; }

private:
    std::ostream& out_;
    ui::PromptAnswer answer_;
    int errors_ = 0;
};

} // namespace cellpump::host
