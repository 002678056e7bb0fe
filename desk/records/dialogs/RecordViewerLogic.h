#pragma once
// What the record viewer decides: the list of started records, the chosen
// record's statistics and pages, the range search, deleting and the text
// and workbook exports. The dialog forwards its events here and shows `state()`. Every
// action opens the record for itself and closes it before returning.
#include "desk/records/views/CsvExport.h"
#include "desk/records/views/RecordGrid.h"
#include "desk/records/store/RecordLabels.h"
#include "desk/records/views/RecordWorkbook.h"
#include "desk/records/views/RowPositions.h"
#include "desk/records/views/StatisticsQuery.h"
#include "platform/ui/Prompter.h"

#include <optional>
#include <string>
#include <vector>

namespace desk {

struct RecordViewerState {
    std::vector<ListedRecord> records;
    int selectedRecord = -1;        // index into records, -1 for none
    bool deleteEnabled = false;
    bool exportEnabled = false;
    bool searchEnabled = false;     // Search and Enter in "Less than"
    bool filterEditsEnabled = false;
    StatisticsTexts statistics{"0", "0", "0", "0"};
    std::vector<std::string> pages;
    int selectedPage = -1;
    // The readings the grid shows; row i is numbered i + 1.
    std::vector<StoredReading> grid;
};

class RecordViewerLogic {
public:
    explicit RecordViewerLogic(ui::Prompter& prompter) : prompter_(prompter) {}

    const RecordViewerState& state() const { return state_; }

    // Opening: finds the record folder and lists the records.
    void Open();
    // Refresh: lists again; what needs a record is disabled until one is chosen.
    void Refresh();
    // Selection change in the record list.
    void ChooseRecord(int index);
    // Selection change in the page list.
    void ChoosePage(int page);
    // Search with the two edits' texts. Gives the rewritten texts ("%f") when
    // the search ran, nothing when it was refused.
    std::optional<std::pair<std::string, std::string>> Search(const std::string& greaterThan,
                                                              const std::string& lessThan);
    // Delete Record, after asking.
    void DeleteChosen();
    // Output to CSV into the file the user chose (".csv" is appended).
    // `hooks` show progress; answers come through the prompter.
    void ExportChosen(const std::string& chosenPath, const CsvExportHooks& hooks = {});
    // Output to Excel into the file the user chose (".xlsx" appended when the
    // name lacks it); progress and cancelling through `hooks`.
    void ExportChosenToWorkbook(const std::string& chosenPath, const WorkbookExportHooks& hooks = {});

    const std::string& folder() const { return folder_; }
    // The chosen record's number, if any.
    std::optional<int> chosenNumber() const;

private:
    bool enterFolder();
    void listRecords();
    void loadPage(int page);
    bool openChosen(db::Connection& record, int number);

    ui::Prompter& prompter_;
    RecordViewerState state_;
    std::string folder_;
    RowPositions positions_;
    int positionsOf_ = 0;   // the record number positions_ belongs to
};

} // namespace desk
