/*
 * Opens libxlsxwriter at run time and fills an XlsxCalls with pointers to the functions the
 * workbook writer uses. LoadXlsx hands the library name to loader::LoadCalls with a lambda that
 * resolves each call by its exported symbol name into the matching field. Xlsx does this for
 * kXlsxLibrary through loader::LoadedOnce, keeping the result for the process. Every failure
 * message starts with kLoadFailed.
 */
#include "platform/sheet/XlsxLibrary.h"

#include "platform/loader/LibraryLoader.h"

namespace sheet {

namespace {

// The library is asked for by this file name, major version suffix included.
constexpr const char* kXlsxLibrary = "libxlsxwriter.so.4";
constexpr const char* kLoadFailed = "the workbook library could not be loaded: ";

// Passes the shared message prefix so each lookup below needs only its symbol and field.
template <typename Call>
bool resolve(void* library, const char* name, Call& call, std::string& error) {
    return loader::Resolve(library, name, call, kLoadFailed, error);
}

}  // namespace

bool LoadXlsx(const char* libraryName, XlsxCalls& calls, std::string& error) {
    // The && chain stops at the first call that does not resolve, so later symbols are not looked
    // up once one is missing. Each string must be the exported name of the function whose type its
    // field declares; a new call needs both a field in XlsxCalls and a line here.
    return loader::LoadCalls(libraryName, kLoadFailed, calls, error, [&error](void* library, XlsxCalls& found) {
        return resolve(library, "chart_add_series", found.chartAddSeries, error) &&
               resolve(library, "chart_axis_off", found.chartAxisOff, error) &&
               resolve(library, "chart_axis_set_label_position", found.chartAxisSetLabelPosition, error) &&
               resolve(library, "chart_axis_set_name", found.chartAxisSetName, error) &&
               resolve(library, "chart_axis_set_num_format", found.chartAxisSetNumFormat, error) &&
               resolve(library, "chart_series_set_marker_type", found.chartSeriesSetMarkerType, error) &&
               resolve(library, "chart_series_set_name", found.chartSeriesSetName, error) &&
               resolve(library, "chart_title_off", found.chartTitleOff, error) &&
               resolve(library, "chart_title_set_name", found.chartTitleSetName, error) &&
               resolve(library, "chartsheet_set_chart", found.chartsheetSetChart, error) &&
               resolve(library, "format_set_align", found.formatSetAlign, error) &&
               resolve(library, "format_set_bold", found.formatSetBold, error) &&
               resolve(library, "format_set_num_format", found.formatSetNumFormat, error) &&
               resolve(library, "lxw_strerror", found.lxwStrerror, error) &&
               resolve(library, "lxw_workbook_free", found.lxwWorkbookFree, error) &&
               resolve(library, "workbook_add_chart", found.workbookAddChart, error) &&
               resolve(library, "workbook_add_chartsheet", found.workbookAddChartsheet, error) &&
               resolve(library, "workbook_add_format", found.workbookAddFormat, error) &&
               resolve(library, "workbook_add_worksheet", found.workbookAddWorksheet, error) &&
               resolve(library, "workbook_close", found.workbookClose, error) &&
               resolve(library, "workbook_define_name", found.workbookDefineName, error) &&
               resolve(library, "workbook_new_opt", found.workbookNewOpt, error) &&
               resolve(library, "worksheet_insert_chart_opt", found.worksheetInsertChartOpt, error) &&
               resolve(library, "worksheet_set_column", found.worksheetSetColumn, error) &&
               resolve(library, "worksheet_write_blank", found.worksheetWriteBlank, error) &&
               resolve(library, "worksheet_write_boolean", found.worksheetWriteBoolean, error) &&
               resolve(library, "worksheet_write_number", found.worksheetWriteNumber, error) &&
               resolve(library, "worksheet_write_string", found.worksheetWriteString, error);
    });
}

// A null result means the library or one of its calls could not be found; `error`, when given,
// carries the message.
const XlsxCalls* Xlsx(std::string* error) { return loader::LoadedOnce<XlsxCalls>(kXlsxLibrary, LoadXlsx, error); }

}  // namespace sheet
