#pragma once
// Reads the first worksheet of a saved .xlsx back: each cell's value (shared
// strings resolved), whether it is a text, and whether its style is bold and
// centred vertically. Enough of the package format for the scan export's
// checks; the package itself comes from the spreadsheet layer's zip reader.
#include "platform/sheet/ZipPackage.h"

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace scanner_test {

struct SavedCell {
    std::string value;
    bool text = false;
    bool bold = false;
    bool centred = false;
};

inline std::vector<std::string> Matches(const std::string& xml, const std::string& pattern, int group = 1) {
    std::vector<std::string> out;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[group].str());
    return out;
}

inline std::string Attribute(const std::string& element, const std::string& name) {
    std::smatch m;
    const std::regex re(" " + name + "=\"([^\"]*)\"");
    return std::regex_search(element, m, re) ? m[1].str() : std::string();
}

// Cell reference ("B2") to what the file holds there.
inline std::map<std::string, SavedCell> ReadSavedSheet(const std::string& path) {
    const sheet::ZipPackage package(path);
    const std::string sheet = package.Read("xl/worksheets/sheet1.xml").value_or("");
    const std::string strings = package.Read("xl/sharedStrings.xml").value_or("");
    const std::string styles = package.Read("xl/styles.xml").value_or("");
    const auto shared = Matches(strings, "<si><t[^>]*>([^<]*)</t></si>");
    const auto fonts = Matches(styles, "<font>([\\s\\S]*?)</font>");
    const std::string xfList = Matches(styles, "<cellXfs[^>]*>([\\s\\S]*?)</cellXfs>").at(0);
    const auto xfs = Matches(xfList, "(<xf [^>]*?(/>|>[\\s\\S]*?</xf>))");

    std::map<std::string, SavedCell> cells;
    const std::regex cellRe("<c( [^>]*?)(/>|>([\\s\\S]*?)</c>)");
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), cellRe); it != std::sregex_iterator(); ++it) {
        const std::string attributes = (*it)[1].str() + " ";
        SavedCell cell;
        const auto v = Matches((*it)[3].str(), "<(v|t)>([^<]*)</\\1>", 2);
        if (!v.empty()) cell.value = v[0];
        const std::string type = Attribute(attributes, "t");
        cell.text = type == "s" || type == "inlineStr" || type == "str";
        if (type == "s") cell.value = shared.at(std::stoul(cell.value));
        const std::string style = Attribute(attributes, "s");
        if (!style.empty()) {
            const std::string& xf = xfs.at(std::stoul(style));
            cell.bold = fonts.at(std::stoul(Attribute(xf, "fontId"))).find("<b/>") != std::string::npos;
            cell.centred = xf.find("vertical=\"center\"") != std::string::npos;
        }
        cells[Attribute(attributes, "r")] = cell;
    }
    return cells;
}

}  // namespace scanner_test
