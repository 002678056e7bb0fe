/*
 * Drives the command console over its own InstrumentLink and keeps a ConsoleForm that the dialog
 * renders. open() resets the form, takes known meters or discovers them, lists them and loads the
 * texts. Query, write and read need an enabled list and a current instrument. Every call that may
 * wait on an instrument runs inside a BusyScope, so the listener sees true and then false.
 * Commands sent by Query and Write enter a newest-first history.
 */
#include "desk/tools/ConsoleSession.h"

#include "desk/app/LanguageText.h"
#include "desk/link/DeviceLabel.h"

#include <algorithm>

namespace desk::tools {

LinkOptions ConsoleLinkOptions() {
    LinkOptions options;
    options.groups = {{"USB[0-9]::?*INSTR", "USB0?*INSTR", 0},
                      {"GPIB?*INSTR", "GPIB0?*INSTR", 1},
                      {"TCPIP?*SOCKET", "", 1},
                      {"TCPIP?*INSTR", "", 1}};
    // Every found instrument is kept, whatever it answers to the identity query.
    options.keep = [](const std::string&) { return true; };
    options.timeoutMs = 20000;
    options.identityReadStyle = ReadStyle::Single60;
    options.listUnopened = true;
    return options;
}

// Calls the listener with true on entry and false on exit, even when an exception leaves the
// scope; it refers to the member busy_ rather than holding a copy.
class ConsoleSession::BusyScope {
public:
    explicit BusyScope(const std::function<void(bool)>& busy) : busy_(busy) {
        if (busy_) busy_(true);
    }
    ~BusyScope() {
        if (busy_) busy_(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    const std::function<void(bool)>& busy_;
};

ConsoleSession::ConsoleSession(ui::Prompter& prompter, LinkOptions options)
    : prompter_(prompter), link_(std::move(options)) {}

void ConsoleSession::open() {
    form_ = ConsoleForm{};  // each opening starts afresh, the history hidden and empty
    // There is no current instrument until listInstruments picks one.
    current_ = -1;
    {
        BusyScope busy(busy_);
        if (knownMeters_) link_.UseKnownMeters(knownMeters_());
        else link_.DiscoverMeters();
    }
    listInstruments();
    form_.caption = GetText("31", "Command Control");
    form_.sendLabel = GetText("180", "Send String");
    form_.receivedLabel = GetText("181", "String Received");
    form_.queryText = GetText("182", "Query");
    form_.writeText = GetText("183", "Write");
    form_.readText = GetText("184", "Read");
    form_.exitText = GetText("09", "Exit");
    form_.refreshText = GetText("05", "Refresh");
    form_.sendText = "*IDN?";
    form_.receivedText.clear();
}

void ConsoleSession::listInstruments() {
    form_.instruments.clear();
    // A device that could not be opened is listed by its resource name with the reason. Any other
    // device is listed through ListedDeviceLabel, which is given the "not answering" text.
    for (const DeviceSlot& device : link_.devices())
        form_.instruments.push_back(device.openProblem.empty()
                                        ? ListedDeviceLabel(device, GetText("1032", "not answering"))
                                        : device.resourceName + " (cannot be opened: " + device.openProblem + ")");
    form_.instrumentSelection = 0;
    // With no device, the placeholder line sits at index 0 and the controls are disabled, so
    // ready() is false and selectInstrument ignores choices.
    if (form_.instruments.empty()) {
        form_.instruments.push_back(GetText("1000", "No Device Connected"));
        current_ = -1;
        form_.controlsEnabled = false;
    } else {
        current_ = 0;
        form_.controlsEnabled = true;
    }
}

bool ConsoleSession::refresh() {
    bool found;
    {
        BusyScope busy(busy_);
        link_.OpenManagers();
        found = link_.SearchAgain();
    }
    // A cancelled search leaves the list, the selection and current_ untouched.
    if (found) listInstruments();
    return found;
}

void ConsoleSession::close() { link_.CloseAll(); }

void ConsoleSession::selectInstrument(int position) {
    // A position is both a list line and a device index; choices beyond the device count are
    // ignored.
    if (!form_.controlsEnabled || position < 0 || position >= link_.deviceCount()) return;
    form_.instrumentSelection = position;
    current_ = position;
}

void ConsoleSession::chooseHistory(int index) {
    if (index < 0 || index >= static_cast<int>(form_.history.size())) return;
    form_.historySelection = index;
    form_.sendText = form_.history[static_cast<std::size_t>(index)];
}

void ConsoleSession::readReply() {
    ReplyRead reply;
    {
        BusyScope busy(busy_);
        reply = link_.ReadText(current_, ReadStyle::Pieces1024);
    }
    // Only a reply whose end was read is a reply. One that stopped at the
    // time-out, with or without some bytes, is not shown in part: the link
    // drops its rest, so it never becomes the start of the next answer. A
    // reply of exactly 1024 bytes (or 2048 ...) ended with its last piece,
    // and the further read that finds nothing does not undo that.
    if (!reply.ended || visa::failed(reply.status)) {
        form_.receivedText = kNoValue;
        return;
    }
    std::string text = InstrumentLink::CleanReply(std::move(reply.bytes), ReplyCleanup::TrailingSpace);
    form_.receivedText = std::move(text);
    // The shown text is what the link kept, up to maxReplyBytes, and the user is warned that it
    // was cut.
    if (reply.truncated)
        prompter_.tell("The reply was longer than " + std::to_string(link_.options().maxReplyBytes) +
                           " bytes; only its beginning is shown.",
                       "", ui::PromptIcon::Warning);
}

void ConsoleSession::query() {
    if (!ready()) return;
    {
        BusyScope busy(busy_);
        link_.WriteText(current_, form_.sendText + "\n");  // a failed write shows as a failed read
    }
    readReply();
    // The command is remembered after the exchange, whatever its outcome.
    RememberCommand(form_.sendText);
    form_.focusSendEdit = true;
}

void ConsoleSession::write() {
    if (!ready()) return;
    visa::ViStatus status;
    {
        BusyScope busy(busy_);
        status = link_.WriteText(current_, form_.sendText + "\n");
    }
    // An empty received text means the write succeeded.
    form_.receivedText = visa::failed(status) ? kWriteFailed : "";
    RememberCommand(form_.sendText);
    form_.focusSendEdit = true;
}

void ConsoleSession::read() {
    if (!ready()) return;
    readReply();
}

void ConsoleSession::RememberCommand(const std::string& command) {
    auto& history = form_.history;
    // Example: with history B, A, C, remembering A gives A, B, C; a twenty-first distinct command
    // drops the oldest entry.
    history.erase(std::remove(history.begin(), history.end(), command), history.end());
    history.insert(history.begin(), command);
    if (history.size() > kHistoryLength) history.resize(kHistoryLength);
    form_.historySelection = 0;
    form_.historyVisible = true;
}

} // namespace desk::tools
