/*
 * Gives these members bodies that do nothing: AddControl ignores its arguments, Apply leaves the
 * file unchanged, AddSecondaryAxis returns the chart part as given, and ChartValueFormulas returns
 * an empty list.
 */
#include "platform/sheet/PackagePatch.h"

#include "platform/sheet/AutomationError.h"
#include "platform/sheet/Worksheet.h"
#include "platform/sheet/ZipPackage.h"

namespace sheet {

void PackagePatch::AddControl(int, Worksheet&, Shape&) {}
void PackagePatch::Apply(const std::string&) const {}
std::string AddSecondaryAxis(const std::string& x, const std::vector<bool>&, const std::string&) { return x; }
std::vector<std::string> ChartValueFormulas(const std::string&) { return {}; }

}  // namespace sheet
