#include "cellpump/host/StreamPrompter.h"

namespace cellpump::host {

ui::PromptAnswer StreamPrompter::ask(const std::string& text, const std::string& caption, ui::PromptIcon icon,
                                     ui::PromptButtons buttons) {
    std::string shown = text;
    for (std::size_t at = 0; (at = shown.find("\r\n", at)) != std::string::npos;) shown.replace(at, 2, "\n  ");
    out_ << caption << ": " << shown << '\n';
    if (icon == ui::PromptIcon::Error || icon == ui::PromptIcon::Warning) ++errors_;
    if (buttons == ui::PromptButtons::Ok) return ui::PromptAnswer::Ok;
    return answer_;
}

} // namespace cellpump::host
