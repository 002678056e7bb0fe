#include "cellpump/host/StreamPrompter.h"

#include "platform/terminal/TerminalText.h"

namespace cellpump::host {

ui::PromptAnswer StreamPrompter::ask(const std::string& text, const std::string& caption, ui::PromptIcon icon,
                                     ui::PromptButtons buttons) {
    // The text may carry a meter's reply or a file's contents: each of its
    // lines is escaped and cut before it reaches the terminal.
    std::string shown;
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", from);
        shown += terminal::ShownText(std::string_view(text).substr(from, end - from), terminal::kMessageBytes);
        if (end == std::string::npos) break;
        shown += "\n  ";
        from = end + 2;
    }
    out_ << terminal::ShownText(caption, terminal::kMessageBytes) << ": " << shown << '\n';
    if (icon == ui::PromptIcon::Error || icon == ui::PromptIcon::Warning) ++errors_;
    if (buttons == ui::PromptButtons::Ok) return ui::PromptAnswer::Ok;
    return answer_;
}

} // namespace cellpump::host
