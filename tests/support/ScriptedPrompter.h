/*
 * Stands in for the user at each prompt: ask appends the prompt to prompts in call order and
 * returns the front of script, removing it, or defaultAnswer once script is empty. askWithDefault
 * goes through ask and then fills in the default on the record ask just added, so records made by
 * ask alone keep an empty defaultAnswer. texts() gives the prompt texts in that same order.
 */
#pragma once
// A Prompter for tests: records every prompt and answers from a script
// (the default answer when the script runs out).
#include "platform/ui/Prompter.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct RecordedPrompt {
    std::string text;
    std::string caption;
    ui::PromptIcon icon;
    ui::PromptButtons buttons;
    std::optional<ui::PromptAnswer> defaultAnswer;
};

class ScriptedPrompter final : public ui::Prompter {
public:
    std::vector<RecordedPrompt> prompts;
    std::deque<ui::PromptAnswer> script;
    ui::PromptAnswer defaultAnswer = ui::PromptAnswer::Ok;

    ui::PromptAnswer ask(const std::string& text, const std::string& caption,
                         ui::PromptIcon icon, ui::PromptButtons buttons) override {
        prompts.push_back({text, caption, icon, buttons, std::nullopt});
        if (script.empty()) return defaultAnswer;
        auto answer = script.front();
        script.pop_front();
        return answer;
    }
    ui::PromptAnswer askWithDefault(const std::string& text, const std::string& caption, ui::PromptIcon icon,
                                    ui::PromptButtons buttons, ui::PromptAnswer defaultAnswer) override {
        const auto answer = ask(text, caption, icon, buttons);
        // The default passed here is only recorded; when script is empty the answer is still the
        // member defaultAnswer, which this parameter hides.
        prompts.back().defaultAnswer = defaultAnswer;
        return answer;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& p : prompts) out.push_back(p.text);
        return out;
    }
};

} // namespace testing_support
