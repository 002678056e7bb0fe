/*
 * Keeps a workbook's worksheets and chart sheets. Each is owned by its own vector of unique_ptr,
 * while order_ holds one entry per sheet in sheet order and is what Sheets counts and indexes from
 * 1. Names are compared without regard to ASCII case through Upper. New sheets get the first free
 * "SheetN" or "ChartN" name, and a chart can leave and rejoin the sheet order while charts_list_
 * keeps owning it.
 */
#include "platform/sheet/Workbook.h"

#include "platform/sheet/AutomationError.h"

#include <algorithm>
#include <cctype>

namespace sheet {

namespace {
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}
}  // namespace

int Sheets::Count() const { return static_cast<int>(book_->Order().size()); }

Worksheet& Sheets::Item(int index) {
    // Positions count over all sheets, charts included, so a chart sheet at an index is a type
    // mismatch rather than being skipped.
    if (index < 1 || index > Count()) Fail(errors::kBadIndex, "Subscript out of range");
    const auto& e = book_->Order()[static_cast<std::size_t>(index - 1)];
    if (!e.worksheet) Fail(errors::kTypeMismatch, "Type mismatch: sheet " + std::to_string(index) + " is a chart sheet");
    return *e.worksheet;
}

Worksheet& Sheets::Item(const std::string& name) {
    // Only worksheets are searched, so a chart sheet's name is not found here.
    if (Worksheet* w = book_->FindWorksheet(name)) return *w;
    Fail(errors::kBadIndex, "Subscript out of range: no worksheet \"" + name + "\"");
}

bool Sheets::IsChartSheet(int index) const {
    if (index < 1 || index > Count()) Fail(errors::kBadIndex, "Subscript out of range");
    return book_->Order()[static_cast<std::size_t>(index - 1)].chart != nullptr;
}

std::string Sheets::NameAt(int index) const {
    if (index < 1 || index > Count()) Fail(errors::kBadIndex, "Subscript out of range");
    const auto& e = book_->Order()[static_cast<std::size_t>(index - 1)];
    return e.worksheet ? e.worksheet->Name() : e.chart->Name();
}

Worksheet& Sheets::Add() { return book_->AddWorksheet({}); }

Workbook::Workbook(Application& app, std::string name)
    : app_(&app), name_(std::move(name)), sheets_(*this), charts_(*this) {}

Workbook::~Workbook() = default;

Worksheet* Workbook::FindWorksheet(const std::string& name) {
    for (auto& w : worksheets_)
        if (Upper(w->Name()) == Upper(name)) return w.get();
    return nullptr;
}

bool Workbook::SheetNameTaken(const std::string& name, const void* except) const {
    for (const auto& e : order_) {
        // A sheet is identified by its address, so a sheet being renamed can pass itself as except
        // and not clash with its own name.
        const void* who = e.worksheet ? static_cast<const void*>(e.worksheet) : static_cast<const void*>(e.chart);
        if (who == except) continue;
        const std::string n = e.worksheet ? e.worksheet->Name() : e.chart->SheetName();
        if (Upper(n) == Upper(name)) return true;
    }
    return false;
}

Worksheet& Workbook::AddWorksheet(const std::string& name) {
    std::string n = name;
    if (n.empty()) {
        // The counter only grows: with nextSheet_ at 2 and "Sheet2" already taken, the new sheet
        // is "Sheet3".
        do n = "Sheet" + std::to_string(nextSheet_++);
        while (SheetNameTaken(n));
    }
    // The worksheet is owned before SetName so it exists while being named; if SetName throws it
    // is dropped again and order_ never sees it.
    worksheets_.push_back(std::unique_ptr<Worksheet>(new Worksheet(*this, "")));
    Worksheet& w = *worksheets_.back();
    try {
        w.SetName(n);
    } catch (...) {
        worksheets_.pop_back();
        throw;
    }
    order_.push_back({&w, nullptr});
    return w;
}

Chart& Workbook::AddChart() {
    std::string n;
    do n = "Chart" + std::to_string(nextChart_++);
    while (SheetNameTaken(n));
    charts_list_.push_back(std::unique_ptr<Chart>(new Chart(*this, n)));
    Chart& c = *charts_list_.back();
    order_.push_back({nullptr, &c});
    return c;
}

void Workbook::DetachChartSheet(const Chart& chart) {
    // The chart stays owned by charts_list_; only its place in the sheet order goes, and
    // AttachChartSheet puts it back at the end.
    std::erase_if(order_, [&](const SheetEntry& e) { return e.chart == &chart; });
}

void Workbook::AttachChartSheet(Chart& chart) { order_.push_back({nullptr, &chart}); }

Workbook& Workbooks::Item(int index) {
    if (index < 1 || index > Count()) Fail(errors::kBadIndex, "Subscript out of range");
    return *books_[static_cast<std::size_t>(index - 1)];
}

Workbook& Workbooks::Add() {
    books_.push_back(std::make_unique<Workbook>(*app_, "Book" + std::to_string(next_++)));
    books_.back()->AddWorksheet({});
    return *books_.back();
}

}  // namespace sheet
