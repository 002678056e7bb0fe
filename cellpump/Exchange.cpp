// Commands and replies on the working session, with the error report that
// ends a run.
#include "cellpump/Logging.h"

#include "platform/visa/Visa.h"

#include <algorithm>

namespace cellpump {
namespace {

constexpr ViUInt32 kReplySize = 256;

std::string Trim(std::string text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Cleaned(std::string text) {
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 32; });
    std::erase(text, '"');
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Reads up to `size` bytes; the bytes read, or the failed status.
ViStatus ReadInto(ViSession session, ViUInt32 size, std::string& text, ViUInt32& count) {
    text.assign(size, '\0');
    count = 0;
    const ViStatus status = viRead(session, reinterpret_cast<ViByte*>(text.data()), size, &count);
    text.resize(status < VI_SUCCESS ? 0 : std::min(count, size));
    return status;
}

ViStatus WriteText(ViSession session, const std::string& text, ViUInt32& count) {
    return viWrite(session, reinterpret_cast<const ViByte*>(text.data()), static_cast<ViUInt32>(text.size()),
                   &count);
}

} // namespace

void Logging::exchange(const std::function<void()>& call) {
    if (env_.runExchange) env_.runExchange("Waiting for the meter\u2026", call);
    else call();
}

void Logging::reportExchangeFailure(ViStatus failed) {
    LoggingState& state = run();
    state.running = false;
    std::string text = Trim(visa::statusDescription(failed));
    state.replyBuffer.clear();
    std::string queue;
    exchange([&] {
        viClear(state.workingSession);
        if (failed != VI_ERROR_CONN_LOST) {
            ViUInt32 count = 0;
            WriteText(state.workingSession, "syst:err?", count);
            ReadInto(state.workingSession, kReplySize, queue, count);
        }
    });
    if (failed != VI_ERROR_CONN_LOST) text = Trim(queue) + "\r\n" + text;
    tell("Error status description:\r\n" + text);
    state.replyBuffer.clear();
    StopLogging();
}

void Logging::reportIncompleteReply() {
    LoggingState& state = run();
    state.running = false;
    state.replyBuffer.clear();
    // The rest of the reply is still on its way: clearing the link drops it,
    // so the next command does not read its tail as an answer.
    viClear(state.workingSession);
    tell("Error status description:\r\nThe meter's reply did not end within " + std::to_string(kReplySize) +
             " bytes: the reading did not arrive and the link was cleared.",
         ui::PromptIcon::Error);
    StopLogging();
}

bool Logging::SendCommand(const std::string& text) {
    LoggingState& state = run();
    exchange([&] { state.lastStatus = WriteText(state.workingSession, text, state.transferCount); });
    if (state.lastStatus >= VI_SUCCESS) return true;
    reportExchangeFailure(state.lastStatus);
    return false;
}

std::optional<std::string> Logging::ReadReply() {
    LoggingState& state = run();
    exchange([&] {
        state.lastStatus = ReadInto(state.workingSession, kReplySize, state.replyBuffer, state.transferCount);
    });
    if (state.lastStatus < VI_SUCCESS) {
        reportExchangeFailure(state.lastStatus);
        return std::nullopt;
    }
    // A reply ends at its terminator or END. A full buffer without either is
    // a piece of something longer (a padded reply, a meter that never stops):
    // taking it would store a number the meter never measured.
    if (state.lastStatus == VI_SUCCESS_MAX_CNT) {
        reportIncompleteReply();
        return std::nullopt;
    }
    std::string reply = Cleaned(state.replyBuffer);
    state.replyBuffer.clear();
    return reply;
}

void Logging::ReportTriggerError(ViStatus status) {
    if (status == VI_ERROR_TMO) return;
    run().running = false;
    tell("Trigger error:\r\n" + Trim(visa::statusDescription(status)), ui::PromptIcon::Error);
    StopLogging();
}

} // namespace cellpump
