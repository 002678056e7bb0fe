#pragma once
// A settings session talking to simulated meters over the dialog's own kind
// of instrument link, with every command recorded and chosen replies replaced
// (a meter that answers wrongly).
#include "desk/link/InstrumentLink.h"
#include "desk/settings/SettingDialog.h"
#include "desk/settings/SettingsSession.h"
#include "sim/visa/SimBackend.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace settings_test {

inline constexpr const char* kRv7320 = "RV-7320,usb=A20";
inline constexpr const char* kRv7310 = "RV-7310,usb=A10";

class SimulatedBench {
public:
    explicit SimulatedBench(const std::string& benchText, std::uint32_t timeoutMs = 20000) {
        std::string error;
        backend = sim::installSimulatedBench(benchText, &error);
        EXPECT_NE(backend, nullptr) << error;
        auto options = desk::SettingDialog::DialogLinkOptions();
        options.timeoutMs = timeoutMs;
        link = std::make_unique<desk::InstrumentLink>(options);
        link->DiscoverMeters();
        session = reopen();
        sent.clear();
    }
    ~SimulatedBench() {
        session.reset();
        link.reset();
        sim::installSimulatedBench("");
    }

    // A new session opened on the same meters, as when the dialog opens again:
    // it lists them and reads the first one.
    std::unique_ptr<desk::settings::SettingsSession> reopen() {
        auto fresh = std::make_unique<desk::settings::SettingsSession>(
            flags, prompter, [this](int slot, const std::string& command) { return exchange(slot, command); });
        std::vector<desk::settings::ListedMeter> meters;
        for (std::size_t i = 0; i < link->devices().size(); ++i)
            meters.push_back({link->deviceLabels()[i], link->devices()[i].identity});
        fresh->open(std::move(meters));
        return fresh;
    }

    desk::settings::SettingsForm& form() { return session->form(); }
    sim::Meter& meter(int slot = 0) { return *backend->meter(link->devices()[static_cast<std::size_t>(slot)].resourceName); }
    // Sends a command straight to the meter, outside the record.
    std::string direct(const std::string& command, int slot = 0) { return link->QueryMeter(slot, command); }
    // Puts the meter into a state with commands separated by '|'.
    void prepare(const std::string& commands, int slot = 0);
    // The meter's error queue, emptied: every command it did not take.
    std::vector<std::string> meterErrors(int slot = 0) {
        std::vector<std::string> errors;
        for (int i = 0; i < 32; ++i) {
            const std::string entry = direct("SYST:ERR?\n", slot);
            if (entry.empty() || entry.rfind("+0,", 0) == 0) break;
            errors.push_back(entry);
        }
        return errors;
    }

    // Selects as the user does: a function line, then a range and resolution entry.
    void choose(int functionLine, int rangeEntry, int resolutionEntry) {
        session->functionSelected(functionLine);
        session->rangeSelected(rangeEntry);
        form().resolution.select(resolutionEntry);
    }
    void chooseSecond(const std::string& function, int rangeEntry = 0, int resolutionEntry = 0) {
        session->secondFunctionSelected(form().secondFunction.find(function));
        form().secondRange.select(rangeEntry);
        form().secondResolution.select(resolutionEntry);
    }

    std::shared_ptr<sim::SimBackend> backend;
    std::unique_ptr<desk::InstrumentLink> link;
    testing_support::ScriptedPrompter prompter;
    desk::AutoRangeFlags flags;
    std::unique_ptr<desk::settings::SettingsSession> session;
    std::vector<std::string> sent;                  // every command, line feed included
    std::map<std::string, std::string> wrongReply;  // command -> the reply it gets instead

private:
    std::string exchange(int slot, const std::string& command) {
        sent.push_back(command);
        const std::string reply = link->QueryMeter(slot, command);
        const auto wrong = wrongReply.find(command);
        return wrong == wrongReply.end() ? reply : wrong->second;
    }
};

// Splits "a|b|c" into lines each ended by a line feed, for comparing command sequences.
inline std::vector<std::string> Lines(const std::string& joined) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= joined.size()) {
        const auto bar = joined.find('|', start);
        lines.push_back(joined.substr(start, bar - start) + "\n");
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return lines;
}

inline void SimulatedBench::prepare(const std::string& commands, int slot) {
    for (const std::string& line : Lines(commands)) direct(line, slot);
}

} // namespace settings_test
