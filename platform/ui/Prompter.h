#pragma once
// Every message box of the programs goes through a Prompter, so logic classes can
// ask the user without knowing about widgets and tests can answer from a script.
#include <string>

namespace ui {

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer ask(const std::string& text, const std::string& caption,
                             PromptIcon icon, PromptButtons buttons) = 0;

    // A question whose default button (the one Enter presses, and the
    // answer of a prompter that cannot ask anybody) is `defaultAnswer`.
    // Prompters that have no notion of a default ask as usual.
    virtual PromptAnswer askWithDefault(const std::string& text, const std::string& caption, PromptIcon icon,
                                        PromptButtons buttons, PromptAnswer defaultAnswer) {
        (void)defaultAnswer;
        return ask(text, caption, icon, buttons);
    }

    // The common case: a message with an OK button.
    void tell(const std::string& text, const std::string& caption = {},
              PromptIcon icon = PromptIcon::Warning) {
        ask(text, caption, icon, PromptButtons::Ok);
    }
};

} // namespace ui
