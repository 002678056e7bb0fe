/*
 * Keeps the record viewer's state and acts on it. It finds the record folder and lists the started
 * records. For a chosen record it opens the file to read statistics, learn row positions, and load
 * pages or search results. Each of these calls opens its own db::Connection to the record file.
 * positionsOf_ names the record that the learned positions belong to, and page loads refuse any
 * other record. Deletion and the two exports act on the chosen record, and every outcome is
 * reported through the prompter.
 */
#include "desk/records/dialogs/RecordViewerLogic.h"

#include "desk/app/LanguageText.h"
#include "desk/records/dialogs/ReplaceQuestion.h"
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordSchema.h"

#include <cctype>

namespace desk {

namespace {

using ui::PromptAnswer;
using ui::PromptButtons;
using ui::PromptIcon;

// Case-insensitive test for a ".xlsx" ending: "Book.XLSX" passes, while "a.xls" fails and becomes
// "a.xls.xlsx".
bool EndsWithXlsx(const std::string& path) {
    if (path.size() < 5) return false;
    std::string tail = path.substr(path.size() - 5);
    for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return tail == ".xlsx";
}

} // namespace

std::optional<int> RecordViewerLogic::chosenNumber() const {
    // Gives nothing while no row is chosen (-1) or while the index lies past the end of the list.
    if (state_.selectedRecord < 0 || state_.selectedRecord >= static_cast<int>(state_.records.size()))
        return std::nullopt;
    return state_.records[static_cast<std::size_t>(state_.selectedRecord)].number;
}

bool RecordViewerLogic::enterFolder() {
    auto folder = RecordFolder(prompter_, record_caption::kRecordViewer);
    // When no folder is found, folder_ and the listed records are left unchanged.
    if (!folder) return false;
    folder_ = *folder;
    return true;
}

void RecordViewerLogic::listRecords() {
    if (!enterFolder()) return;
    RecordListing listing = ListStartedRecords(folder_);
    state_.records = std::move(listing.records);
    // A successful listing always starts with nothing chosen.
    state_.selectedRecord = -1;
    // Each problem found while listing is told as a separate warning; the records that were read
    // stay listed.
    for (const std::string& problem : listing.problems) prompter_.tell(problem, {}, PromptIcon::Warning);
}

void RecordViewerLogic::Open() {
    // Everything is reset first, so if the folder cannot be found the list shows empty rather than
    // the previous run's records.
    state_ = RecordViewerState();
    // Zero means that no record's positions are loaded.
    positionsOf_ = 0;
    listRecords();
}

void RecordViewerLogic::Refresh() {
    listRecords();
    // The actions on a chosen record are switched off because the new listing chose none.
    state_.deleteEnabled = false;
    state_.exportEnabled = false;
    state_.searchEnabled = false;
}

bool RecordViewerLogic::openChosen(db::Connection& record, int number) {
    const std::string path = RecordFilePath(folder_, number);
    // A missing file gives false without a message; each caller then leaves its state as it is.
    if (!RecordExists(path)) return false;
    if (RecordOutcome opened = OpenRecordForReading(record, path); !opened.ok()) {
        prompter_.tell(opened.error, {}, PromptIcon::Error);
        return false;
    }
    return true;
}

void RecordViewerLogic::ChooseRecord(int index) {
    if (index < 0 || index >= static_cast<int>(state_.records.size())) return;
    state_.selectedRecord = index;
    // The actions are enabled as soon as a valid row is chosen, before the file is opened, so they
    // stay enabled even if reading fails below.
    state_.deleteEnabled = state_.exportEnabled = state_.searchEnabled = state_.filterEditsEnabled = true;
    const int number = *chosenNumber();
    db::Connection record;
    if (!openChosen(record, number)) return;
    std::int64_t rows = 0;
    // rows receives the row count that Learn needs for the record's positions.
    auto statistics = QueryStatistics(record, &rows);
    if (!statistics.ok()) {
        prompter_.tell("Record " + std::to_string(number) + ": " + statistics.error, {}, PromptIcon::Error);
        return;
    }
    if (RecordOutcome learned = positions_.Learn(record, rows); !learned.ok()) {
        prompter_.tell("Record " + std::to_string(number) + ": " + learned.error, {}, PromptIcon::Error);
        return;
    }
    // Set only after Learn succeeds; after a failure, loadPage refuses to read with positions that
    // belong to another record.
    positionsOf_ = number;
    state_.statistics = FormatStatistics(statistics.value);
    state_.pages = PageLabels(statistics.value.count());
    state_.selectedPage = 0;
    // Closed before loadPage, which opens its own connection.
    record.close();
    loadPage(0);
}

void RecordViewerLogic::ChoosePage(int page) {
    if (page < 0 || page >= static_cast<int>(state_.pages.size())) return;
    state_.selectedPage = page;
    loadPage(page);
}

void RecordViewerLogic::loadPage(int page) {
    const auto number = chosenNumber();
    // Reads only when the positions were learned for the record that is chosen now.
    if (!number || positionsOf_ != *number) return;
    db::Connection record;
    if (!openChosen(record, *number)) return;
    auto rows = ReadPageAt(record, positions_, page);
    if (!rows.ok()) {
        prompter_.tell("Record " + std::to_string(*number) + ": " + rows.error, {}, PromptIcon::Error);
        return;
    }
    state_.grid = std::move(rows.value);
}

std::optional<std::pair<std::string, std::string>> RecordViewerLogic::Search(const std::string& greaterThan,
                                                                             const std::string& lessThan) {
    // A search needs a chosen record: ChooseRecord enables searching, and Refresh and DeleteChosen
    // disable it.
    if (!state_.searchEnabled) return std::nullopt;
    const SearchBounds bounds = CheckSearchBounds(greaterThan, lessThan);
    if (bounds.problem == SearchBounds::Problem::Empty || bounds.problem == SearchBounds::Problem::NotFinite) {
        prompter_.tell(GetText("1022", "Please input a valid value."), {}, PromptIcon::Warning);
        return std::nullopt;
    }
    if (bounds.problem == SearchBounds::Problem::NotAbove) {
        prompter_.tell("Please re-enter the value.", {}, PromptIcon::Warning);
        return std::nullopt;
    }
    // The tidied bounds go back to the edits even when the record then cannot be opened or
    // searched.
    std::pair<std::string, std::string> rewritten{bounds.aboveText, bounds.belowText};
    const auto number = chosenNumber();
    if (!number) return rewritten;
    db::Connection record;
    if (!openChosen(record, *number)) return rewritten;
    auto found = SearchReadings(record, bounds.above, bounds.below);
    if (!found.ok()) {
        prompter_.tell("Record " + std::to_string(*number) + ": " + found.error, {}, PromptIcon::Error);
        return rewritten;
    }
    state_.grid = std::move(found.value.readings);
    record.close();
    // A capped result still replaces the grid, and the user is then asked to narrow the range.
    if (found.value.capped)
        prompter_.ask(GetText("1023", "Please narrow the searching range."), {}, PromptIcon::None, PromptButtons::Ok);
    return rewritten;
}

void RecordViewerLogic::DeleteChosen() {
    const auto number = chosenNumber();
    if (!number) return;
    if (prompter_.ask(GetText("1021", "Are you sure you want to delete this record?"), {}, PromptIcon::Information,
                      PromptButtons::YesNo) != PromptAnswer::Yes)
        return;
    // Refused, with the writer named, while the panel or another program
    // holds the record.
    const RecordOutcome deleted = DeleteRecord(folder_, *number);
    if (!deleted.ok()) {
        prompter_.tell(deleted.error, {}, PromptIcon::Warning);
        return;
    }
    // The entry is erased at the index still held in selectedRecord, which is reset on the next
    // line.
    state_.records.erase(state_.records.begin() + state_.selectedRecord);
    state_.selectedRecord = -1;
    // Forgets the learned positions so that a later page load cannot use them.
    positionsOf_ = 0;
    // The grid and the statistics keep showing the deleted record; what acts
    // on a chosen record waits for the next choice.
    state_.deleteEnabled = state_.exportEnabled = state_.searchEnabled = false;
}

void RecordViewerLogic::ExportChosen(const std::string& chosenPath, const CsvExportHooks& hooks) {
    const auto number = chosenNumber();
    if (!number) return;
    const std::string target = CsvTargetPath(chosenPath);
    // The name written is not the name the file dialog saw, so replacing a
    // file is asked about here.
    if (RecordExists(target) &&
        prompter_.ask(ReplaceQuestion(target), {}, PromptIcon::Warning,
                      PromptButtons::YesNo) != PromptAnswer::Yes)
        return;
    // The label is read while selectedRecord still indexes the list.
    const std::string label = state_.records[static_cast<std::size_t>(state_.selectedRecord)].label;
    db::Connection record;
    const std::string path = RecordFilePath(folder_, *number);
    // A record deleted since it was listed is reported with its number, and nothing is written.
    if (!RecordExists(path)) {
        const std::string gone = GetText("1073", "Record %1 no longer exists; nothing was written.");
        prompter_.tell(FillText(gone, {std::to_string(*number)}), {},
                       PromptIcon::Error);
        return;
    }
    if (!openChosen(record, *number)) return;
    const CsvExportReport report = ExportRecordCsv(record, label, target, hooks);
    switch (report.end) {
    // With no data, the warning is followed by the completion message, just as for Done.
    case CsvExportReport::End::NoData:
        prompter_.tell(GetText("1020", "No data in file"), {}, PromptIcon::Warning);
        [[fallthrough]];
    case CsvExportReport::End::Done:
        prompter_.tell("Output to CSV completed.\n" + target, {}, PromptIcon::Information);
        break;
    // A cancelled export ends without a message.
    case CsvExportReport::End::Cancelled:
        break;
    case CsvExportReport::End::Failed:
        prompter_.tell("Save As Error.\n" + report.error, "Error", PromptIcon::None);
        break;
    }
}

void RecordViewerLogic::ExportChosenToWorkbook(const std::string& chosenPath, const WorkbookExportHooks& hooks) {
    const auto number = chosenNumber();
    if (!number) return;
    const std::string target = EndsWithXlsx(chosenPath) ? chosenPath : chosenPath + ".xlsx";
    // The file dialog asked about the name it saw, not about one with ".xlsx" added.
    if (RecordExists(target) &&
        prompter_.ask(ReplaceQuestion(target), {}, PromptIcon::Warning,
                      PromptButtons::YesNo) != PromptAnswer::Yes)
        return;
    bool cancelled = false;
    WorkbookExportHooks watched;
    // Wraps the caller's hook to remember whether it asked to stop; with no caller hook, the
    // export always goes on.
    watched.progress = [&hooks, &cancelled](std::int64_t done, std::int64_t total) {
        cancelled = hooks.progress && !hooks.progress(done, total);
        return !cancelled;
    };
    const WorkbookExportReport report = ExportRecordToWorkbook(folder_, *number, target, watched);
    // A failure that follows a cancel is not reported as an error.
    if (report.ok())
        prompter_.tell(GetText("1030", "Output to Excel completed.") + "\n" + target, {}, PromptIcon::Information);
    else if (!cancelled)
        prompter_.tell("Save As Error.\n" + report.error, "Error", PromptIcon::None);
}

} // namespace desk
