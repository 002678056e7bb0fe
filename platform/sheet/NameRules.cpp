/*
 * Checks a defined name against its character rules and refuses any name that reads as an A1 or
 * R1C1 reference. It also removes a sheet prefix from a scoped name after checking that the prefix
 * names the given worksheet.
 */
#include "platform/sheet/NameRules.h"

#include "platform/sheet/Address.h"
#include "platform/sheet/AutomationError.h"
#include "platform/sheet/Worksheet.h"

#include <algorithm>
#include <cctype>

namespace sheet {

bool IsValidDefinedName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    const auto c0 = static_cast<unsigned char>(name[0]);
    if (!(std::isalpha(c0) || c0 == '_' || c0 == '\\')) return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '.' || c == '\\')) return false;
    // A name that parses as an A1 reference, such as "AB12", is refused.
    if (ParseA1(name)) return false;
    // R1C1 look-alikes: "R", "C", "R1", "C7", "R1C1", "RC".
    std::string u = name;
    std::transform(u.begin(), u.end(), u.begin(), [](unsigned char c) { return std::toupper(c); });
    // Reads an optional "R" with digits and then an optional "C" with digits; when this uses up
    // the whole name it looks like R1C1. "RC2" is refused, while in "Rate" the "a" stops the scan
    // and the name passes.
    std::size_t i = 0;
    if (i < u.size() && u[i] == 'R') {
        ++i;
        while (i < u.size() && std::isdigit(static_cast<unsigned char>(u[i]))) ++i;
    }
    if (i < u.size() && u[i] == 'C') {
        ++i;
        while (i < u.size() && std::isdigit(static_cast<unsigned char>(u[i]))) ++i;
    }
    return i != u.size();
}

std::string ScopedNamePart(const Worksheet& sheet, const std::string& name) {
    // Only the last "!" separates the sheet from the name.
    const auto bang = name.rfind('!');
    if (bang == std::string::npos) return name;
    std::string sheetPart = name.substr(0, bang);
    if (sheetPart.size() >= 2 && sheetPart.front() == '\'' && sheetPart.back() == '\'') {
        std::string unq;
        // Drops the outer quotes and turns each doubled quote into one: "'O''Brien'" becomes
        // O'Brien.
        for (std::size_t i = 1; i + 1 < sheetPart.size(); ++i) {
            unq += sheetPart[i];
            if (sheetPart[i] == '\'' && i + 2 < sheetPart.size() && sheetPart[i + 1] == '\'') ++i;
        }
        sheetPart = unq;
    }
    auto upper = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
        return s;
    };
    // Sheet names are compared in upper case, so "data!X" matches a sheet called Data; any other
    // sheet raises an error through Fail.
    if (upper(sheetPart) != upper(sheet.Name()))
        Fail(errors::kApplication, "The name \"" + name + "\" belongs to another sheet than " + sheet.Name());
    return name.substr(bang + 1);
}

}  // namespace sheet
