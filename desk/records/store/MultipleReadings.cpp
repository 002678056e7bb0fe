#include "desk/records/store/MultipleReadings.h"

#include "desk/records/store/ReadingReply.h"

namespace desk {

namespace {

BurstReport takeInto(ReadingSource& meter, RecordWriter& writer, std::int64_t count, const BurstHooks& hooks) {
    BurstReport report;
    const Clock& now = hooks.now ? hooks.now : Clock(SystemNow);
    while (report.committed < count) {
        if (hooks.stopRequested && hooks.stopRequested()) {
            report.end = BurstReport::End::Stopped;
            return report;
        }
        const TimeOfDay taken = now().timeOfDay();
        const std::optional<std::int64_t> stamp =
            writer.stamped() ? std::optional<std::int64_t>(writer.TakeStamp()) : std::nullopt;
        std::string reason;
        const std::optional<std::string> reply = meter.Ask(kReadQuery, reason);
        // A stop asked for while the reading was waited for: it is not stored.
        if (hooks.stopArrived && hooks.stopArrived()) {
            report.end = BurstReport::End::Stopped;
            return report;
        }
        // A silent meter ends the run: storing a made-up 0 for each missing
        // reading would fill the record with values that were never measured.
        if (!reply || reply->empty()) {
            report.end = BurstReport::End::NoReply;
            report.error = reason.empty() ? "the meter sent an empty reply" : reason;
            return report;
        }
        const MeterReading reading = ParseBurstReply(*reply);
        // A reply without a number is no reading either, and a stored 0 would
        // be taken for a measured one.
        if (!reading.value) {
            report.end = BurstReport::End::NoReading;
            report.reply = *reply;
            return report;
        }
        if (RecordOutcome stored = AppendReading(writer, *reading.value, reading.secondValue, taken, stamp);
            !stored.ok()) {
            report.end = BurstReport::End::StoreFailed;
            report.error = stored.error;
            report.moved = stored.moved;
            return report;
        }
        ++report.committed;
        if (hooks.committed) hooks.committed(report.committed);
    }
    report.end = BurstReport::End::Done;
    return report;
}

} // namespace

BurstReport TakeReadings(ReadingSource& meter, RecordWriter& writer, std::int64_t count, const BurstHooks& hooks) {
    BurstReport report = takeInto(meter, writer, count, hooks);
    // Appends look for a moved file only now and then: the readings are
    // reported stored only once the file is known to be still in place.
    if (report.end != BurstReport::End::StoreFailed && report.committed > 0) {
        if (RecordOutcome placed = writer.CheckInPlace(); !placed.ok()) {
            report.end = BurstReport::End::StoreFailed;
            report.error = placed.error;
            report.moved = placed.moved;
        }
    }
    return report;
}

} // namespace desk
