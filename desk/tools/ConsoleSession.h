#pragma once
// The command console's logic: it lists every instrument on the buses
// (supported or not), sends the typed text to the chosen one, reads replies of
// any length, and keeps the last twenty commands. The dialog copies `form()`
// into its widgets after every call.
#include "desk/link/InstrumentLink.h"
#include "platform/ui/Prompter.h"

#include <functional>
#include <string>
#include <vector>

namespace desk::tools {

// What the console dialog shows.
struct ConsoleForm {
    std::string caption;
    std::vector<std::string> instruments;  // list lines; "No Device Connected" alone when none
    int instrumentSelection = -1;
    bool controlsEnabled = false;          // send and received edits, Query, Write, Read
    std::string refreshText;
    std::string sendLabel, receivedLabel;
    std::string queryText, writeText, readText, exitText;
    std::string sendText;
    std::string receivedText;
    std::vector<std::string> history;      // newest first
    bool historyVisible = false;
    int historySelection = -1;
    bool focusSendEdit = false;            // set by Query and Write; the dialog clears it
};

// The console finds instruments like every dialog's link, with its own
// searches: it counts with the bus-wide patterns, walks board 0 again, and
// keeps every instrument whatever its identity.
LinkOptions ConsoleLinkOptions();

class ConsoleSession {
public:
    static constexpr std::size_t kHistoryLength = 20;
    static constexpr const char* kNoValue = "Couldn't return a value.";
    static constexpr const char* kWriteFailed = "FAIL.";

    explicit ConsoleSession(ui::Prompter& prompter, LinkOptions options = ConsoleLinkOptions());

    // Called around every exchange that can wait for an instrument, so the
    // window can show that it waits.
    void setBusyListener(std::function<void(bool busy)> listener) { busy_ = std::move(listener); }
    // With a source, open() lists the meters it knows instead of searching.
    void setKnownMeters(KnownMetersSource source) { knownMeters_ = std::move(source); }

    // Discovery, the texts in the current language, "*IDN?" in the send edit.
    void open();
    // Closes every session and both resource managers.
    void close();
    // Refresh: searches every bus again and lists what it found, the first
    // instrument selected; the command, the reply and the history stay. A
    // search the user cancelled keeps the list as it was (false).
    bool refresh();

    void selectInstrument(int position);
    void setSendText(std::string text) { form_.sendText = std::move(text); }
    void chooseHistory(int index);

    void query();
    void write();
    void read();

    // Puts `command` at the top of the history (once), keeps twenty entries,
    // selects the top one and shows the list.
    void RememberCommand(const std::string& command);

    const ConsoleForm& form() const { return form_; }
    ConsoleForm& form() { return form_; }
    InstrumentLink& link() { return link_; }

private:
    void listInstruments();
    // Reads the reply in 1024-byte pieces and sets the received text.
    void readReply();
    bool ready() const { return form_.controlsEnabled && current_ >= 0; }

    class BusyScope;

    ui::Prompter& prompter_;
    InstrumentLink link_;
    ConsoleForm form_;
    int current_ = -1;
    std::function<void(bool)> busy_;
    KnownMetersSource knownMeters_;
};

} // namespace desk::tools
