/*
 * FakeClock is the session's only source of time: nothing moves until a test calls advance, which
 * steps through the due timers in time order and hands each one to the attached session, while
 * every simulated meter reads the same elapsed milliseconds through meterTime. ScanBench installs
 * the simulated bench, discovers its meters, points each meter's clock at the FakeClock and builds
 * a ScanSession. The session's query callback appends each command with its elapsed time to sent
 * before passing it to the InstrumentLink. The constructor clears sent after open, so tests see
 * only their own commands, and the destructor drops the session before the link and then empties
 * the simulated bench.
 */
#pragma once
// A scan session on a simulated RV-7320 over the dialog's kind of instrument
// link, with one hand-moved clock for the session's timers and the meter's
// card, and every command recorded with the moment it was sent.
#include "desk/link/InstrumentLink.h"
#include "desk/scanner/ScanLinkOptions.h"
#include "desk/scanner/ScanSession.h"
#include "sim/visa/SimBackend.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scanner_test {

using desk::scanner::ScanClock;
using desk::scanner::ScanSession;
using desk::scanner::ScanTimer;

class FakeClock final : public ScanClock {
public:
    QDateTime now() const override { return start.addMSecs(elapsedMs); }
    // The first firing of a started timer comes one full period after the current time, and
    // starting it again replaces its entry, due time included.
    void startTimer(ScanTimer id, int periodMs) override { timers[id] = {true, periodMs, elapsedMs + periodMs}; }
    void stopTimer(ScanTimer id) override { timers[id].active = false; }
    bool timerActive(ScanTimer id) const override {
        const auto t = timers.find(id);
        return t != timers.end() && t->second.active;
    }

    // Moves time on, firing each timer as it falls due, in time order.
    void advance(qint64 ms) {
        const qint64 target = elapsedMs + ms;
        for (;;) {
            ScanTimer next{};
            // One past the target acts as "nothing due": the loop ends once no active timer falls
            // due at or before target.
            qint64 due = target + 1;
            // The map is walked in ScanTimer order and only a strictly earlier due time wins, so
            // when two timers fall due together the lower id fires first.
            for (const auto& [id, t] : timers)
                if (t.active && t.due < due) {
                    due = t.due;
                    next = id;
                }
            if (due > target) break;
            elapsedMs = due;
            // The next due time is set before the session is told, so if timerFired stops or
            // restarts this timer, the session's change is the one that stays. For example, a 500
            // ms timer and advance(1200) from 0 fire it at 500 and 1000, then leave elapsedMs at
            // 1200.
            timers[next].due += timers[next].period;
            // With no session attached, the timers still step on but nothing is notified.
            if (session) session->timerFired(next);
        }
        elapsedMs = target;
    }
    std::chrono::steady_clock::time_point meterTime() const {
        // The meters' clock starts one hour past the steady_clock epoch and moves with elapsedMs.
        return std::chrono::steady_clock::time_point(std::chrono::hours(1) + std::chrono::milliseconds(elapsedMs));
    }

    struct Timer {
        bool active = false;
        int period = 0;
        qint64 due = 0;
    };
    QDateTime start{QDate(2026, 5, 17), QTime(13, 0, 0)};
    qint64 elapsedMs = 0;
    std::map<ScanTimer, Timer> timers;
    ScanSession* session = nullptr;
};

struct SentCommand {
    std::string text;
    qint64 atMs;
};

class ScanBench {
public:
    explicit ScanBench(const std::string& benchText, std::uint32_t timeoutMs = 30000) {
        std::string error;
        backend = sim::installSimulatedBench(benchText, &error);
        EXPECT_NE(backend, nullptr) << error;
        auto options = desk::scanner::ScanLinkOptions();
        options.timeoutMs = timeoutMs;
        link = std::make_unique<desk::InstrumentLink>(options);
        link->DiscoverMeters();
        for (const auto& device : link->devices())
            backend->meter(device.resourceName)->setClock([this] { return clock.meterTime(); });
        session = std::make_unique<ScanSession>(
            prompter, clock,
            desk::scanner::ScanLink{[this](int slot, const std::string& command) {
                                        // Each command is logged with the clock's current elapsed
                                        // time before it reaches the link.
                                        sent.push_back({command, clock.elapsedMs});
                                        return link->QueryMeter(slot, command);
                                    },
                                    [this] { return visa::failed(link->lastExchangeStatus()); }});
        // The clock can only forward timer firings once the session exists.
        clock.session = session.get();
        session->open(link->deviceLabels());
        // Drops whatever commands open sent, so each test counts only the commands it causes
        // itself.
        sent.clear();
    }
    ~ScanBench() {
        // The session goes first, because its callbacks capture this and call into link.
        session.reset();
        link.reset();
        sim::installSimulatedBench("");
    }

    sim::Meter& meter(int slot = 0) { return *backend->meter(link->devices()[static_cast<std::size_t>(slot)].resourceName); }
    desk::scanner::ScanForm& form() { return session->form(); }

    // Gives channel (from 1) a function by its shown name, as the user does.
    void setFunction(int channel, const std::string& shown) {
        // Channels are numbered from 1 here, but the session counts them from 0.
        session->channelSelected(channel - 1);
        const auto& entries = form().functions.entries;
        const auto it = std::find(entries.begin(), entries.end(), shown);
        ASSERT_NE(it, entries.end()) << shown;
        // The function is chosen by its position in the shown list; if the name is missing,
        // ASSERT_NE returns from this helper before anything is selected.
        session->functionSelected(static_cast<int>(it - entries.begin()));
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& c : sent) out.push_back(c.text);
        return out;
    }
    int countSent(const std::string& text) const {
        int n = 0;
        for (const auto& c : sent) n += c.text == text;
        return n;
    }
    // The grid's data rows as text, from row 1.
    std::vector<std::vector<std::string>> dataRows() const {
        const auto& cells = session->grid().cells();
        // Row 0 of the grid holds the headings, so it is skipped.
        return {cells.begin() + 1, cells.end()};
    }

    std::shared_ptr<sim::SimBackend> backend;
    std::unique_ptr<desk::InstrumentLink> link;
    FakeClock clock;
    testing_support::ScriptedPrompter prompter;
    std::unique_ptr<ScanSession> session;
    std::vector<SentCommand> sent;
};

} // namespace scanner_test
