/*
 * Takes a counted burst of readings from one chosen meter into one numbered record. Open resets
 * the state, finds the meters through the link and lists the record slots. The dialog then passes
 * in the selections and the typed count. Run checks them, opens the record with a RecordWriter and
 * hands a LinkSource and hooks to TakeReadings. Results go into state_, which the window redraws
 * from; stopAsked_ is the flag Stop shares with a run that pumps events.
 */
#include "desk/records/dialogs/MultipleReadingsLogic.h"

#include "desk/app/LanguageText.h"
#include "desk/link/ExchangeFailure.h"
#include "desk/link/ExchangeRunner.h"
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/store/RecordWriter.h"
#include "platform/visa/VisaTypes.h"

#include <charconv>

namespace desk {

namespace {

using ui::PromptIcon;

// The chosen meter of the dialog's link as a source of readings.
class LinkSource final : public ReadingSource {
public:
    LinkSource(InstrumentLink& link, int meter) : link_(link), meter_(meter) {}
    // A reply is judged by the link's last exchange status, not by its text: a failed status gives
    // no reply and a reason, while any other reply, even an empty one, is returned as it is.
    std::optional<std::string> Ask(const std::string& query, std::string& reason) override {
        std::string reply = link_.QueryMeter(meter_, query);
        if (visa::failed(link_.lastExchangeStatus())) {
            reason = NoReplyReason(link_.lastExchangeStatus());
            return std::nullopt;
        }
        return reply;
    }

private:
    InstrumentLink& link_;
    int meter_;
};

} // namespace

// Spaces at both ends and one leading '+' are dropped, since from_chars takes no '+'; the rest
// must be one whole number from kMinReadingCount to kMaxReadingCount. So " +25 " gives 25 if in
// range, and "12a", "+" and "" give nothing.
std::optional<int> ParseReadingCount(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (n < kMinReadingCount || n > kMaxReadingCount) return std::nullopt;
    return static_cast<int>(n);
}

std::string ReadingCountPrompt() {
    return FillText(GetText("1082", "Please enter an integer between %1 and %2."),
                    {std::to_string(kMinReadingCount), std::to_string(kMaxReadingCount)});
}

// An empty field is let stand so the user can type anew, and count_ keeps the last good value; a
// bad entry warns and returns that value, so "5x" typed over a count of 5 shows "5" again.
std::string MultipleReadingsLogic::CountEdited(const std::string& text) {
    if (text.empty()) return text;
    if (const std::optional<int> n = ParseReadingCount(text)) {
        count_ = *n;
        return std::to_string(*n);
    }
    prompter_.tell(ReadingCountPrompt(), {}, PromptIcon::Warning);
    return std::to_string(count_);
}

LinkOptions MultipleReadingsLogic::DefaultOptions() {
    LinkOptions options;
    options.timeoutMs = 20000;
    options.readStyle = ReadStyle::Pieces1024;
    options.identityReadStyle = ReadStyle::Pieces1024;
    return options;
}

MultipleReadingsLogic::MultipleReadingsLogic(ui::Prompter& prompter, LinkOptions options)
    : prompter_(prompter), link_(std::move(options)) {}

void MultipleReadingsLogic::Open() {
    state_ = MultipleReadingsState();
    count_ = kMinReadingCount;
    link_.OpenManagers();
    // A knownMeters_ callback, when set, supplies the meters instead of a discovery.
    if (knownMeters_) link_.UseKnownMeters(knownMeters_());
    else link_.DiscoverMeters();
    listMeters();
    fillSlots();
}

// Returns false during a run or when SearchAgain fails; the old list then stays and the window is
// not redrawn.
bool MultipleReadingsLogic::Refresh() {
    if (state_.running) return false;
    link_.OpenManagers();
    if (!link_.SearchAgain()) return false;
    listMeters();
    return true;
}

// Meter rows come first and only they can be selected: no meter and two silent instruments give
// "No Device Connected" and the two silent lines, with meterCount 0 and selectedMeter -1.
void MultipleReadingsLogic::listMeters() {
    state_.meters = link_.deviceLabels();
    state_.meterCount = static_cast<int>(state_.meters.size());
    state_.noMeter = state_.meterCount == 0;
    state_.selectedMeter = -1;
    if (state_.noMeter) {
        state_.meters = {GetText("1000", "No Device Connected")};
        state_.slotsEnabled = false;
    } else {
        state_.selectedMeter = 0;
        state_.slotsEnabled = true;
    }
    const std::string notAnswering = GetText("1032", "not answering");
    for (const std::string& resource : link_.silentResources())
        state_.meters.push_back(NotAnsweringLabel(resource, notAnswering));
}

bool MultipleReadingsLogic::Close() {
    if (state_.running) return false;
    link_.CloseAll();
    return true;
}

void MultipleReadingsLogic::SelectMeter(int index) {
    // Only a meter's line: "No Device Connected" and the instruments that do
    // not answer are no device slot.
    if (!state_.running && index >= 0 && index < state_.meterCount) state_.selectedMeter = index;
}

void MultipleReadingsLogic::SelectSlot(int index) {
    // -1 means no slot chosen, as an empty combo box reports; other out-of-range indices are
    // ignored.
    if (index >= -1 && index < static_cast<int>(state_.slotLabels.size())) state_.selectedSlot = index;
}

void MultipleReadingsLogic::fillSlots() {
    state_.slotLabels.clear();
    state_.selectedSlot = -1;
    // FolderUse::Write makes a missing folder; if the folder cannot be entered, the list stays
    // empty and Run asks for a record.
    auto folder = RecordFolder(prompter_, record_caption::kMultipleReadings, FolderUse::Write);
    if (!folder) return;
    std::vector<std::string> problems;
    state_.slotLabels = ListAllSlots(*folder, "DBSfile", &problems);
    for (const std::string& p : problems) prompter_.tell(p, {}, PromptIcon::Warning);
}

void MultipleReadingsLogic::Stop() {
    // The run sees the flag at its next stopRequested or stopArrived check.
    stopAsked_ = true;
    state_.stopEnabled = false;
}

void MultipleReadingsLogic::Run(const std::string& countText, const std::function<void()>& pump,
                                const std::function<void()>& progress) {
    // Each refusal below tells the user and changes nothing; the checks run in this order:
    // running, meter, slot, count, folder, trial query.
    if (state_.running) return;
    // Without a meter the record list is disabled: the meter is what is missing.
    if (state_.noMeter || state_.selectedMeter < 0 || state_.selectedMeter >= state_.meterCount) {
        prompter_.tell(GetText("1000", "No Device Connected"), {}, PromptIcon::Warning);
        return;
    }
    if (state_.selectedSlot < 0 || state_.selectedSlot >= static_cast<int>(state_.slotLabels.size())) {
        prompter_.tell(GetText("1013", "Please select a record."), {}, PromptIcon::Warning);
        return;
    }
    const std::optional<int> count = ParseReadingCount(countText);
    if (!count) {
        prompter_.tell(ReadingCountPrompt(), {}, PromptIcon::Warning);
        return;
    }
    const int meter = state_.selectedMeter;
    // The first slot, index 0, is record 1.
    const int recordNumber = state_.selectedSlot + 1;

    auto folder = RecordFolder(prompter_, record_caption::kMultipleReadings, FolderUse::Write);
    if (!folder) return;
    // A trial exchange before the record is opened, so a silent meter is reported without touching
    // the record file.
    link_.QueryMeter(meter, kSampleCountOne);
    if (visa::failed(link_.lastExchangeStatus())) {
        prompter_.tell(GetText("1001", "Check Device Connection"), "ERROR", PromptIcon::Error);
        return;
    }
    RecordWriter writer;
    const OpenRecordResult opened = OpenRecordForWriting(writer, *folder, recordNumber);
    if (!opened.ok()) {
        prompter_.tell(opened.error, {}, PromptIcon::Error);
        return;
    }

    state_.startEnabled = false;
    state_.exitEnabled = false;
    state_.refreshEnabled = false;
    state_.stopEnabled = true;
    state_.running = true;
    state_.taken = 0;
    state_.target = *count;
    // Cleared here, so a Stop left over from an earlier run does not end this one at once.
    stopAsked_ = false;

    LinkSource source(link_, meter);
    BurstHooks hooks;
    hooks.stopRequested = [&] {
        // Pumping first lets a Run Stop click set stopAsked_ before it is read.
        if (pump) pump();
        return stopAsked_ || StopRequestPending();
    };
    // Run Stop clicked while a reading was waited for counts at once, so
    // that reading is not stored.
    hooks.stopArrived = [&] { return stopAsked_ || StopRequestPending(); };
    hooks.committed = [&](std::int64_t done) {
        state_.taken = done;
        if (progress) progress();
    };
    const BurstReport report = TakeReadings(source, writer, *count, hooks);
    // Closed before fillSlots lists the records again.
    writer.Close();

    state_.running = false;
    state_.startEnabled = true;
    state_.exitEnabled = true;
    state_.refreshEnabled = true;
    state_.stopEnabled = false;
    state_.taken = report.committed;
    // Only these three ends show a message; failure details are added only when the last exchange
    // status failed.
    if (report.end == BurstReport::End::NoReply) {
        const visa::ViStatus status = link_.lastExchangeStatus();
        prompter_.tell(GetText("1001", "Check Device Connection") + "\n" + report.error + "\n" +
                           FillText(GetText("1059", "%1 readings were stored."), {std::to_string(report.committed)}) +
                           (visa::failed(status) ? "\n" + ExchangeFailureDetails(status) : std::string()),
                       "ERROR", PromptIcon::Error);
    }
    else if (report.end == BurstReport::End::NoReading)
        // A reply without a number is no reading: nothing is stored for it.
        prompter_.tell(GetText("1083", "The meter's reply holds no reading; the run stopped.") + "\n" +
                           FillText(GetText("1059", "%1 readings were stored."), {std::to_string(report.committed)}),
                       "ERROR", PromptIcon::Error);
    else if (report.end == BurstReport::End::StoreFailed)
        prompter_.tell(report.error, {}, PromptIcon::Error);
    // Relists the labels after the write, and sets selectedSlot back to -1.
    fillSlots();
}

} // namespace desk
