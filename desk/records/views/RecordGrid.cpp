/*
 * Turns stored readings into what the record grid shows: page labels, cell text, and the readings
 * of one page or of a value-range search. A page is read by asking RowPositions for the rowid at
 * the page's first position, then fetching up to pageSize rows from that rowid on. A search
 * fetches by value instead. Both pass through collect, which returns either an error or every row,
 * never part of them. Search bounds are checked and rewritten as six-decimal text before
 * SearchReadings uses them.
 */
#include "desk/records/views/RecordGrid.h"

#include "desk/app/NumberText.h"
#include "desk/records/store/RecordNames.h"

#include <cmath>
#include <cstdio>

namespace desk {

namespace {

// ?1 is the page's first rowid and ?2 the page size; "rowid >=" with ORDER BY rowid gives the
// right rows whether or not the rowids have gaps.
constexpr char kReadingsFrom[] =
    "SELECT read_value, read_value_2ND, read_time FROM read WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2";

// expected only sizes the reservation; the statement's LIMIT decides how many rows arrive. A time
// that does not parse leaves r.time at its default.
RecordRead<std::vector<StoredReading>> collect(db::Statement& statement, std::int64_t expected) {
    RecordRead<std::vector<StoredReading>> read;
    read.value.reserve(static_cast<std::size_t>(expected));
    db::StepResult step;
    while ((step = statement.step()) == db::StepResult::Row) {
        StoredReading r;
        r.value = statement.columnNumber(0);
        r.secondValue = statement.columnNumber(1);
        if (auto t = ParseStoredDateTime(statement.columnText(2))) r.time = t->timeOfDay();
        read.value.push_back(r);
    }
    // Rows already gathered are dropped, so a failed step never hands back a partial list.
    if (step == db::StepResult::Error) {
        read.error = statement.error();
        read.value.clear();
    }
    return read;
}

} // namespace

std::string FormatGridValue(std::optional<double> value, GridColumn column) {
    if (!value) return {};
    const double v = *value;
    if (column == GridColumn::SecondValue && v == NoSecondValue) return {};
    // NaN fails every comparison, so it needs its own test to become "OVLD".
    if (std::isnan(v) || v > 9.9e25 || v < -9.9e25) return "OVLD";
    if (v > 1000000) return FormatFixed(v, 1);
    // Example: 2500.5 gives "2500.500", 0.5 gives "0.500000", and -2e6 falls through to six
    // decimals.
    if (v > 1000) return FormatFixed(v, 3);
    return FormatFixed(v, 6);
}

std::string FormatGridTime(const std::optional<TimeOfDay>& time) {
    if (!time) return {};
    char text[48];
    std::snprintf(text, sizeof text, "%02d : %02d : %02d", time->hour, time->minute, time->second);
    return text;
}

std::vector<std::string> PageLabels(std::int64_t readingCount) {
    auto label = [](std::int64_t first, std::int64_t last) {
        return " " + std::to_string(first) + " - " + std::to_string(last) + " ";
    };
    std::vector<std::string> labels;
    // A zero or negative count yields only " 1 - 0 ".
    if (readingCount <= 0) return {label(1, 0)};
    // With pages of 10,000, a count of 25,000 gives " 1 - 10000 ", " 10001 - 20000 " and then "
    // 20001 - 25000 " from the remainder.
    const std::int64_t fullPages = readingCount / kReadingsPerPage;
    for (std::int64_t k = 1; k <= fullPages; ++k)
        labels.push_back(label(kReadingsPerPage * (k - 1) + 1, kReadingsPerPage * k));
    if (readingCount % kReadingsPerPage != 0) labels.push_back(label(fullPages * kReadingsPerPage + 1, readingCount));
    return labels;
}

RecordRead<std::vector<StoredReading>> ReadPageAt(db::Connection& record, RowPositions& positions,
                                                  std::int64_t pageIndex, std::int64_t pageSize) {
    RecordRead<std::vector<StoredReading>> read;
    // A negative index or a non-positive size returns an empty page with no error.
    if (pageIndex < 0 || pageSize <= 0) return read;
    auto first = positions.RowIdAt(record, pageIndex * pageSize);
    if (!first.ok()) {
        read.error = first.error;
        return read;
    }
    // An empty rowid with no error means the position lies past the last reading, so the page
    // comes back empty.
    if (!first.value) return read;  // past the end, or no readings at all
    db::Statement page = record.prepare(kReadingsFrom);
    if (!page.ok() || !page.bindAll({db::Value(*first.value), db::Value(pageSize)})) {
        read.error = page.error();
        return read;
    }
    return collect(page, pageSize);
}

std::string RewriteSearchText(std::string_view text) {
    // A number beyond the double range stays as typed for the search to refuse.
    const double value = TextToNumber(text);
    return std::isfinite(value) ? FormatFixed(value, 6) : std::string(text);
}

SearchBounds CheckSearchBounds(std::string_view greaterThan, std::string_view lessThan) {
    SearchBounds bounds;
    if (greaterThan.empty() || lessThan.empty()) {
        bounds.problem = SearchBounds::Problem::Empty;
        return bounds;
    }
    const double g = TextToNumber(greaterThan);
    const double l = TextToNumber(lessThan);
    if (!std::isfinite(g) || !std::isfinite(l)) {
        bounds.problem = SearchBounds::Problem::NotFinite;
        return bounds;
    }
    // Equal bounds also fail, e.g. 5 and 5 give NotAbove.
    if (!(l - g > 0)) {
        bounds.problem = SearchBounds::Problem::NotAbove;
        return bounds;
    }
    bounds.aboveText = FormatFixed(g, 6);
    bounds.belowText = FormatFixed(l, 6);
    // Example: a typed 0.0000004 shows as "0.000000", so the search uses 0.
    bounds.above = TextToNumber(bounds.aboveText);
    bounds.below = TextToNumber(bounds.belowText);
    return bounds;
}

RecordRead<SearchResult> SearchReadings(db::Connection& record, double above, double below) {
    RecordRead<SearchResult> read;
    db::Statement search = record.prepare(
        "SELECT read_value, read_value_2ND, read_time FROM read WHERE read_value > ?1 AND read_value < ?2 "
        "ORDER BY rowid LIMIT ?3");
    if (!search.ok() || !search.bindAll({db::Value(above), db::Value(below), db::Value(kSearchLimit)})) {
        read.error = search.error();
        return read;
    }
    auto rows = collect(search, kSearchLimit);
    if (!rows.ok()) {
        read.error = rows.error;
        return read;
    }
    read.value.readings = std::move(rows.value);
    // collect can return no more than the LIMIT, so this is true only at exactly kSearchLimit
    // rows.
    read.value.capped = static_cast<std::int64_t>(read.value.readings.size()) >= kSearchLimit;
    return read;
}

} // namespace desk
