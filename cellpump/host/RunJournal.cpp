/*
 * Writes and reads the journal's binary format and keeps its file. The encoders lay out a 64-byte
 * header and 40-byte records in the machine's own byte order, each ending in a CRC-32 of the bytes
 * before it, and ParseJournal checks them back. RunJournal appends on the caller's thread and
 * hands delayed syncs to its own thread through mutex_, wake_, syncWanted_ and stopping_. Create
 * must come first, and Remove or the destructor stops that thread.
 */
#include "cellpump/host/RunJournal.h"

#include "platform/sheet/Range.h"
#include "platform/sheet/Variant.h"
#include "platform/sheet/Worksheet.h"

#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>

namespace cellpump::host {
namespace {

// Header: magic, byte-order mark, the set-up, checksum of what precedes it.
constexpr char kMagic[8] = {'R', 'V', 'J', 'O', 'U', 'R', 'N', '1'};
// Written as is, so a journal read on a machine of the other byte order fails this comparison in
// ParseJournal instead of giving swapped numbers.
constexpr std::uint32_t kByteOrder = 0x01020304;
// Record: tag, row, time, value, second value, flags, checksum.
constexpr std::uint32_t kRecordTag = 0x524a5652;  // "RVJR" on the disk of this machine
// Flag bit for a present second value; without it the 0 stored at offset 24 is ignored.
constexpr std::uint32_t kHasSecond = 1;

static_assert(sizeof(double) == 8 && sizeof(std::uint32_t) == 4);

template <typename T, std::size_t N>
void Put(std::array<char, N>& out, std::size_t at, T value) {
    std::memcpy(out.data() + at, &value, sizeof value);
}

template <typename T>
T Get(std::string_view bytes, std::size_t at) {
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// zlib's CRC-32 started from 0, so the same bytes always give the same value.
std::uint32_t Checksum(const char* bytes, std::size_t size) {
    return static_cast<std::uint32_t>(::crc32(0L, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(size)));
}

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::array<char, kJournalHeaderBytes> EncodeJournalSetup(const JournalSetup& setup) {
    // Zero-filled, so the gap bytes 18–19 and 40–59 are zero and equal set-ups give equal
    // checksums.
    std::array<char, kJournalHeaderBytes> out{};
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    Put(out, 8, kByteOrder);
    Put(out, 12, static_cast<std::int16_t>(setup.chartMode));
    out[14] = setup.inSheet;
    out[15] = setup.secondDisplay;
    out[16] = setup.modernChart;
    out[17] = setup.stopTime.has_value();
    Put(out, 20, static_cast<std::int32_t>(setup.points));
    Put(out, 24, setup.reference);
    Put(out, 32, setup.stopTime.value_or(0));
    Put(out, 60, Checksum(out.data(), 60));
    return out;
}

std::array<char, kJournalRecordBytes> EncodeJournalReading(const JournalReading& reading) {
    std::array<char, kJournalRecordBytes> out{};
    Put(out, 0, kRecordTag);
    Put(out, 4, static_cast<std::int32_t>(reading.row));
    Put(out, 8, reading.time);
    Put(out, 16, reading.value);
    Put(out, 24, reading.second.value_or(0));
    Put(out, 32, reading.second ? kHasSecond : 0u);
    Put(out, 36, Checksum(out.data(), 36));
    return out;
}

std::optional<JournalContents> ParseJournal(std::string_view bytes, std::string* problem) {
    // The size test comes first, so memcmp and Get never read past a short buffer.
    if (bytes.size() < kJournalHeaderBytes || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 ||
        Get<std::uint32_t>(bytes, 8) != kByteOrder ||
        Get<std::uint32_t>(bytes, 60) != Checksum(bytes.data(), 60)) {
        *problem = bytes.size() < kJournalHeaderBytes ? "its beginning is missing" : "its beginning is damaged";
        return std::nullopt;
    }
    JournalContents contents;
    JournalSetup& setup = contents.setup;
    setup.chartMode = Get<std::int16_t>(bytes, 12);
    setup.inSheet = bytes[14] != 0;
    setup.secondDisplay = bytes[15] != 0;
    setup.modernChart = bytes[16] != 0;
    if (bytes[17] != 0) setup.stopTime = Get<double>(bytes, 32);
    setup.points = Get<std::int32_t>(bytes, 20);
    setup.reference = Get<double>(bytes, 24);

    std::size_t at = kJournalHeaderBytes;
    // Rows start at 2, one per record, and the loop stops once fewer than 40 bytes remain, so a
    // torn last record is never read.
    for (int expectedRow = 2; at + kJournalRecordBytes <= bytes.size(); at += kJournalRecordBytes, ++expectedRow) {
        const std::string_view record = bytes.substr(at, kJournalRecordBytes);
        // A record whose checksum fails or that breaks the row sequence ends
        // what can be trusted: everything from there on is left out.
        if (Get<std::uint32_t>(record, 0) != kRecordTag ||
            Get<std::uint32_t>(record, 36) != Checksum(record.data(), 36) ||
            Get<std::int32_t>(record, 4) != expectedRow)
            break;
        JournalReading reading;
        reading.row = expectedRow;
        reading.time = Get<double>(record, 8);
        reading.value = Get<double>(record, 16);
        if (Get<std::uint32_t>(record, 32) & kHasSecond) reading.second = Get<double>(record, 24);
        contents.readings.push_back(reading);
    }
    // Counts everything from the first rejected or short record on. Example: 64 header bytes,
    // three good records (120) and 17 torn bytes give three readings and 17 unread; if the second
    // record failed, `at` stays at 104 and 97 bytes are unread.
    contents.unreadBytes = bytes.size() - at;
    return contents;
}

JournalReading ReadingAt(const sheet::Worksheet& data, int row) {
    // Straight from the stored cells: this runs for every reading of a run.
    const auto number = [&](int column) -> std::optional<double> {
        const sheet::Cell* cell = data.CellAt(row, column);
        if (!cell || !(cell->value.IsNumber() || cell->value.IsDate())) return std::nullopt;
        return cell->value.number();
    };
    JournalReading reading;
    reading.row = row;
    reading.time = number(1).value_or(0);
    reading.value = number(2).value_or(0);
    reading.second = number(3);
    return reading;
}

std::string JournalPathFor(const std::string& workbook) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A relative name gets the current folder; if that fails, "run.xlsx" yields
    // ".run.xlsx.journal" with no folder.
    fs::path target = fs::absolute(workbook, ec);
    if (ec) target = workbook;
    return (target.parent_path() / ("." + target.filename().string() + ".journal")).string();
}

RunJournal::RunJournal(SecondsClock clock, double durableWithin)
    : clock_(clock ? std::move(clock) : SecondsClock(SteadySeconds)), durableWithin_(durableWithin) {}

RunJournal::~RunJournal() { stopSyncing(); }

bool RunJournal::Create(const std::string& workbook, const JournalSetup& setup, std::string* problem) {
    stopSyncing();
    path_ = JournalPathFor(workbook);
    readings_ = 0;
    oldestUnsynced_.reset();
    if (!file_.open(path_, files::AppendFile::Mode::Create, problem)) return false;
    const auto header = EncodeJournalSetup(setup);
    // The header is synced before the thread starts; if either step fails, the file is removed so
    // no journal without a whole header stays.
    if (!file_.append({header.data(), header.size()}, problem) || !Sync(problem)) {
        std::string ignored;
        file_.remove(&ignored);
        return false;
    }
    stopping_ = false;
    syncer_ = std::thread([this] { syncLoop(); });
    return true;
}

bool RunJournal::Append(const JournalReading& reading, std::string* problem) {
    const auto record = EncodeJournalReading(reading);
    if (!file_.append({record.data(), record.size()}, problem)) return false;
    ++readings_;
    // Only the first append since the last sync starts the durability window.
    if (!oldestUnsynced_) oldestUnsynced_ = clock_();
    return true;
}

bool RunJournal::SyncIfDue(std::string* problem) {
    std::lock_guard lock(mutex_);
    // A failure of the thread's sync is reported once, because exchange clears it.
    if (!syncProblem_.empty()) {
        *problem = std::exchange(syncProblem_, {});
        return false;
    }
    // Example with 29 s: first unsynced append at 100.0 and the clock at 128.5 is not due; at
    // 129.0 the sync is handed over. Without a thread (before Create, after Remove) nothing
    // happens.
    if (!oldestUnsynced_ || clock_() - *oldestUnsynced_ < durableWithin_ || !syncer_.joinable()) return true;
    syncWanted_ = true;
    oldestUnsynced_.reset();
    wake_.notify_one();
    return true;
}

bool RunJournal::Sync(std::string* problem) {
    if (!file_.isOpen()) return true;
    // The disk orders this after any sync the thread has in flight.
    if (!file_.sync(problem)) return false;
    std::lock_guard lock(mutex_);
    ++syncs_;
    oldestUnsynced_.reset();
    return true;
}

long long RunJournal::Syncs() const {
    std::lock_guard lock(mutex_);
    return syncs_;
}

void RunJournal::syncLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The flags are read under the mutex; a stop that arrives with a sync wanted still runs
        // that sync, then returns on the next pass.
        wake_.wait(lock, [this] { return syncWanted_ || stopping_; });
        if (!syncWanted_) return;
        syncWanted_ = false;
        lock.unlock();
        // The file stays open while this thread lives; appends go on meanwhile.
        std::string why;
        const bool synced = file_.sync(&why);
        lock.lock();
        if (synced) ++syncs_;
        else syncProblem_ = why;
    }
}

void RunJournal::stopSyncing() {
    if (!syncer_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the thread cannot miss it between its check and its wait; Create
        // clears it for the next thread.
        stopping_ = true;
    }
    wake_.notify_one();
    syncer_.join();
}

bool RunJournal::Remove(std::string* problem) {
    stopSyncing();
    oldestUnsynced_.reset();
    if (!file_.isOpen()) return true;
    return file_.remove(problem);
}

} // namespace cellpump::host
