#include "platform/sheet/CellText.h"

#include <cmath>
#include <cstdio>

namespace sheet {

namespace {

std::size_t Utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Shown length of a date or number format: each code letter stands for its
// digits ("h" still shows two for most hours), literals in quotes count as written.
std::size_t FormatLength(const std::string& f) {
    std::size_t n = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted) {
            ++n;
            continue;
        }
        if (c == '\\' && i + 1 < f.size()) {
            ++n;
            ++i;
            continue;
        }
        if (c == ';') break;  // the first section is enough
        if (c == '[' || c == ']') continue;
        if ((c == 'h' || c == 'H') && (i + 1 >= f.size() || (f[i + 1] != 'h' && f[i + 1] != 'H')) &&
            (i == 0 || (f[i - 1] != 'h' && f[i - 1] != 'H'))) {
            n += 2;
            continue;
        }
        ++n;
    }
    return n;
}

}  // namespace

std::string ShownText(const Cell& cell) {
    const Variant& v = cell.value;
    if (v.IsNumber() && cell.format.numberFormat.empty()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.10G", v.number());
        return buf;
    }
    return v.ToText();
}

double DisplayWidth(const Cell& cell) {
    double width = 0;
    const Variant& v = cell.value;
    if (v.IsEmpty()) return 0;
    if ((v.IsDate() || v.IsNumber()) && !cell.format.numberFormat.empty())
        width = static_cast<double>(FormatLength(cell.format.numberFormat));
    else
        width = static_cast<double>(Utf8Length(ShownText(cell)));
    // Bold glyphs run about a tenth wider.
    return cell.format.bold ? width * 1.1 : width;
}

}  // namespace sheet
