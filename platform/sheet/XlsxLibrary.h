#pragma once
// libxlsxwriter, opened on first use: only saving a workbook needs it, and
// linking it costs every start-up of the programs carrying this code the
// loading of it and of the crypto library it depends on.
#include <xlsxwriter.h>

#include <string>

namespace sheet {

// The libxlsxwriter calls the workbook writer makes, resolved from the
// loaded library.
struct XlsxCalls {
    decltype(&::chart_add_series) chartAddSeries = nullptr;
    decltype(&::chart_axis_off) chartAxisOff = nullptr;
    decltype(&::chart_axis_set_label_position) chartAxisSetLabelPosition = nullptr;
    decltype(&::chart_axis_set_name) chartAxisSetName = nullptr;
    decltype(&::chart_axis_set_num_format) chartAxisSetNumFormat = nullptr;
    decltype(&::chart_series_set_marker_type) chartSeriesSetMarkerType = nullptr;
    decltype(&::chart_series_set_name) chartSeriesSetName = nullptr;
    decltype(&::chart_title_off) chartTitleOff = nullptr;
    decltype(&::chart_title_set_name) chartTitleSetName = nullptr;
    decltype(&::chartsheet_set_chart) chartsheetSetChart = nullptr;
    decltype(&::format_set_align) formatSetAlign = nullptr;
    decltype(&::format_set_bold) formatSetBold = nullptr;
    decltype(&::format_set_num_format) formatSetNumFormat = nullptr;
    decltype(&::lxw_strerror) lxwStrerror = nullptr;
    decltype(&::lxw_workbook_free) lxwWorkbookFree = nullptr;
    decltype(&::workbook_add_chart) workbookAddChart = nullptr;
    decltype(&::workbook_add_chartsheet) workbookAddChartsheet = nullptr;
    decltype(&::workbook_add_format) workbookAddFormat = nullptr;
    decltype(&::workbook_add_worksheet) workbookAddWorksheet = nullptr;
    decltype(&::workbook_close) workbookClose = nullptr;
    decltype(&::workbook_define_name) workbookDefineName = nullptr;
    decltype(&::workbook_new_opt) workbookNewOpt = nullptr;
    decltype(&::worksheet_insert_chart_opt) worksheetInsertChartOpt = nullptr;
    decltype(&::worksheet_set_column) worksheetSetColumn = nullptr;
    decltype(&::worksheet_write_blank) worksheetWriteBlank = nullptr;
    decltype(&::worksheet_write_boolean) worksheetWriteBoolean = nullptr;
    decltype(&::worksheet_write_number) worksheetWriteNumber = nullptr;
    decltype(&::worksheet_write_string) worksheetWriteString = nullptr;
};

// The calls, loading the library the first time; null when it cannot be
// loaded, with `error` saying why. The answer is kept for the process.
const XlsxCalls* Xlsx(std::string* error = nullptr);

// Loads the named library afresh and resolves every call; false with `error`
// set ("the workbook library could not be loaded: ...") when the library or
// one of its calls is missing.
bool LoadXlsx(const char* libraryName, XlsxCalls& calls, std::string& error);

}  // namespace sheet
