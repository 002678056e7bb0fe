#include "platform/sheet/XlsxWriter.h"

#include "platform/sheet/AutomationError.h"

namespace sheet {

void WriteXlsx(Workbook&, const std::string& path, const SaveOptions&) {
    Fail(errors::kFileAccess, "Saving " + path + ": the .xlsx writer is not built yet");
}

}  // namespace sheet
