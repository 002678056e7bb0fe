#pragma once
// What the multiple-readings dialog decides: the meters it found, the ten
// record slots, the reading count and a run (a counted burst of readings
// from the chosen meter into the chosen record). The dialog shows `state()`
// and hands in a pump that lets its window handle events between readings,
// so Run Stop is taken during a run.
#include "desk/link/InstrumentLink.h"
#include "desk/records/store/MultipleReadings.h"
#include "platform/ui/Prompter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

inline constexpr int kMinReadingCount = 1;
inline constexpr int kMaxReadingCount = 50000;

// The count edit's text as a whole number from 1 to 50,000; nothing otherwise.
std::optional<int> ParseReadingCount(std::string_view text);
// The message shown for a count outside its range.
std::string ReadingCountPrompt();

struct MultipleReadingsState {
    // The meter list: the meters (their rows are their device slots), or one
    // "No Device Connected" line without meters; then a "not answering
    // (<resource>)" line for each instrument that did not answer, which is
    // never selected.
    std::vector<std::string> meters;
    int meterCount = 0;               // the leading lines that are meters
    bool noMeter = true;
    int selectedMeter = -1;
    std::vector<std::string> slotLabels;   // "DBSfile 1" ... "DBSfile 10", with start dates
    int selectedSlot = -1;
    bool slotsEnabled = true;
    bool startEnabled = true;
    bool stopEnabled = false;
    bool exitEnabled = true;
    bool refreshEnabled = true;       // a search while a run reads would pull the sessions away
    bool running = false;
    std::int64_t taken = 0;           // readings committed in the current or last run
    std::int64_t target = 0;          // the count of the current or last run
};

class MultipleReadingsLogic {
public:
    MultipleReadingsLogic(ui::Prompter& prompter, LinkOptions options = DefaultOptions());
    static LinkOptions DefaultOptions();

    const MultipleReadingsState& state() const { return state_; }
    InstrumentLink& link() { return link_; }
    // With a source, Open() lists the meters it knows instead of searching.
    void setKnownMeters(KnownMetersSource source) { knownMeters_ = std::move(source); }

    // Opening: finds the meters, lists the slots.
    void Open();
    // Refresh: searches every bus again and lists what it found, the first
    // meter selected. Refused during a run; a search the user cancelled
    // leaves the list and the selection as they were (false).
    bool Refresh();
    // Closing: the sessions and managers go. Refused (false) during a run.
    bool Close();

    void SelectMeter(int index);
    void SelectSlot(int index);
    // Every change of the count edit: a count from 1 to 50,000 is taken and
    // given back as it is written ("007" as "7"); anything else is refused
    // with the range prompt and the count taken before comes back. An empty
    // edit (being retyped) is left alone; Run Start refuses it.
    std::string CountEdited(const std::string& text);
    int count() const { return count_; }

    // Run Start with the count edit's text. `pump` is called before each
    // reading; `progress` after each committed one.
    void Run(const std::string& countText, const std::function<void()>& pump,
             const std::function<void()>& progress = {});
    // Run Stop: the run ends before its next reading; what was taken stays.
    void Stop();

private:
    void fillSlots();
    void listMeters();

    ui::Prompter& prompter_;
    InstrumentLink link_;
    KnownMetersSource knownMeters_;
    MultipleReadingsState state_;
    bool stopAsked_ = false;
    int count_ = kMinReadingCount;
};

} // namespace desk
