#include "platform/sheet/PackagePatch.h"

#include "platform/sheet/AutomationError.h"
#include "platform/sheet/Worksheet.h"
#include "platform/sheet/ZipPackage.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace sheet {

namespace {

std::string Unescape(std::string s) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities) {
        std::string out;
        std::size_t pos = 0, hit;
        const std::string f = from;
        while ((hit = s.find(f, pos)) != std::string::npos) {
            out.append(s, pos, hit - pos);
            out += to;
            pos = hit + f.size();
        }
        out.append(s, pos, std::string::npos);
        s = std::move(out);
    }
    return s;
}

std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Number(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", x);
    return buf;
}

// The cell under a point of the sheet (0-based) and the offset into it in pixels.
void CellUnder(const Worksheet& sheet, double left, double top, int& column, int& columnOffset, int& row,
               int& rowOffset) {
    int c = 1;
    double x = 0;
    while (c < kMaxColumns && x + sheet.ColumnWidthPoints(c) <= left) x += sheet.ColumnWidthPoints(c++);
    int r = 1;
    double y = 0;
    while (r < kMaxRows && y + sheet.RowHeight(r) <= top) y += sheet.RowHeight(r++);
    column = c - 1;
    row = r - 1;
    columnOffset = static_cast<int>(std::lround((left - x) / 0.75));
    rowOffset = static_cast<int>(std::lround((top - y) / 0.75));
}

const char* kSecondaryCatAxis = "50010091";
const char* kSecondaryValAxis = "50010092";

std::string VmlDrawing(int idmap, const std::vector<const ControlPlan*>& controls) {
    std::string x =
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\n"
        " <o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"" + std::to_string(idmap) + "\"/></o:shapelayout>\n"
        " <v:shapetype id=\"_x0000_t201\" coordsize=\"21600,21600\" o:spt=\"201\" path=\"m,l,21600r21600,l21600,xe\">\n"
        "  <v:stroke joinstyle=\"miter\"/><v:path shadowok=\"f\" o:extrusionok=\"f\" strokeok=\"f\" fillok=\"f\" "
        "o:connecttype=\"rect\"/><o:lock v:ext=\"edit\" shapetype=\"t\"/>\n"
        " </v:shapetype>\n";
    int k = 1;
    for (const ControlPlan* c : controls) {
        const int id = idmap * 1024 + k++;
        x += " <v:shape id=\"_x0000_s" + std::to_string(id) + "\" type=\"#_x0000_t201\" alt=\"" + Escape(c->name) +
             "\" style=\"position:absolute;margin-left:" + Number(c->left) + "pt;margin-top:" + Number(c->top) +
             "pt;width:" + Number(c->width) + "pt;height:" + Number(c->height) +
             "pt;z-index:" + std::to_string(k) + "\" o:insetmode=\"auto\">\n"
             "  <x:ClientData ObjectType=\"Scroll\">\n"
             "   <x:Anchor>" + std::to_string(c->fromColumn) + ", " + std::to_string(c->fromColumnOffset) + ", " +
             std::to_string(c->fromRow) + ", " + std::to_string(c->fromRowOffset) + ", " + std::to_string(c->toColumn) +
             ", " + std::to_string(c->toColumnOffset) + ", " + std::to_string(c->toRow) + ", " +
             std::to_string(c->toRowOffset) + "</x:Anchor>\n"
             "   <x:PrintObject>False</x:PrintObject>\n   <x:AutoFill>False</x:AutoFill>\n";
        if (!c->linkedCell.empty()) x += "   <x:FmlaLink>" + Escape(c->linkedCell) + "</x:FmlaLink>\n";
        x += "   <x:Val>" + Number(c->value) + "</x:Val>\n   <x:Min>" + Number(c->min) + "</x:Min>\n   <x:Max>" +
             Number(c->max) + "</x:Max>\n   <x:Inc>" + Number(c->smallChange) + "</x:Inc>\n   <x:Page>" +
             Number(c->largeChange) + "</x:Page>\n";
        if (c->width > c->height) x += "   <x:Horiz/>\n";
        x += "  </x:ClientData>\n </v:shape>\n";
    }
    return x + "</xml>\n";
}

void InsertBefore(std::string& xml, const std::string& marker, const std::string& text, const std::string& part) {
    const auto pos = xml.rfind(marker);
    if (pos == std::string::npos) Fail(errors::kApplication, "Unexpected contents of " + part);
    xml.insert(pos, text);
}

}  // namespace

std::vector<std::string> ChartValueFormulas(const std::string& xml) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while ((pos = xml.find("<c:val>", pos)) != std::string::npos) {
        const auto end = xml.find("</c:val>", pos);
        const auto f = xml.find("<c:f>", pos);
        if (end == std::string::npos) break;
        if (f != std::string::npos && f < end) {
            const auto fe = xml.find("</c:f>", f);
            out.push_back(Unescape(xml.substr(f + 5, fe - f - 5)));
        }
        pos = end;
    }
    return out;
}

std::string AddSecondaryAxis(const std::string& xml, const std::vector<bool>& secondary, const std::string& title) {
    bool any = false;
    for (bool s : secondary) any = any || s;
    if (!any) return xml;
    const auto open = xml.find("<c:lineChart>");
    const auto close = xml.find("</c:lineChart>");
    if (open == std::string::npos || close == std::string::npos) Fail(errors::kApplication, "A chart part has no line chart");
    std::string first = xml.substr(open, close - open);
    std::string moved;
    std::string kept;
    std::size_t pos = 0;
    std::size_t index = 0;
    std::size_t cursor = 0;
    while ((pos = first.find("<c:ser>", cursor)) != std::string::npos) {
        const auto end = first.find("</c:ser>", pos) + 8;
        kept += first.substr(cursor, pos - cursor);
        const std::string ser = first.substr(pos, end - pos);
        if (index < secondary.size() && secondary[index]) moved += ser;
        else kept += ser;
        ++index;
        cursor = end;
    }
    kept += first.substr(cursor);
    // The second group keeps the marker setting of the first.
    const std::string marker = first.find("<c:marker val=\"1\"/>") != std::string::npos ? "<c:marker val=\"1\"/>" : "";
    const std::string second = "<c:lineChart><c:grouping val=\"standard\"/>" + moved + marker + "<c:axId val=\"" +
                               kSecondaryCatAxis + "\"/><c:axId val=\"" + kSecondaryValAxis + "\"/></c:lineChart>";
    std::string axisTitle;
    if (!title.empty())
        axisTitle = "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:rPr "
                    "lang=\"en-US\"/><a:t>" + Escape(title) + "</a:t></a:r></a:p></c:rich></c:tx><c:layout/></c:title>";
    const std::string axes =
        std::string("<c:catAx><c:axId val=\"") + kSecondaryCatAxis +
        "\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"1\"/><c:axPos val=\"b\"/>"
        "<c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"" +
        kSecondaryValAxis + "\"/><c:crosses val=\"autoZero\"/><c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/>"
        "<c:lblOffset val=\"100\"/></c:catAx>"
        "<c:valAx><c:axId val=\"" + kSecondaryValAxis +
        "\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"r\"/>" + axisTitle +
        "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark val=\"out\"/>"
        "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"" + kSecondaryCatAxis +
        "\"/><c:crosses val=\"max\"/><c:crossBetween val=\"between\"/></c:valAx>";
    std::string out = xml.substr(0, open) + kept + "</c:lineChart>" + second + xml.substr(close + 14);
    InsertBefore(out, "</c:plotArea>", axes, "a chart part");
    return out;
}

void PackagePatch::AddControl(int worksheetIndex, Worksheet& sheet, Shape& shape) {
    ControlPlan p;
    p.worksheetIndex = worksheetIndex;
    p.left = shape.Left();
    p.top = shape.Top();
    p.width = shape.Width();
    p.height = shape.Height();
    p.name = shape.Name();
    CellUnder(sheet, p.left, p.top, p.fromColumn, p.fromColumnOffset, p.fromRow, p.fromRowOffset);
    CellUnder(sheet, p.left + p.width, p.top + p.height, p.toColumn, p.toColumnOffset, p.toRow, p.toRowOffset);
    const ControlFormat& c = shape.ControlFormat();
    p.min = c.Min();
    p.max = c.Max();
    p.value = c.Value();
    p.smallChange = c.SmallChange();
    p.largeChange = c.LargeChange();
    p.linkedCell = c.LinkedCell();
    controls_.push_back(std::move(p));
}

void PackagePatch::Apply(const std::string& path) const {
    ZipPackage zip(path);
    std::vector<std::string> parts = zip.PartNames();
    // Charts: found by the value references they were written with.
    for (const ChartPatchPlan& plan : charts_) {
        bool found = false;
        for (const std::string& part : parts) {
            if (part.rfind("xl/charts/chart", 0) != 0) continue;
            const std::string xml = *zip.Read(part);
            if (ChartValueFormulas(xml) != plan.valueFormulas) continue;
            zip.Write(part, AddSecondaryAxis(xml, plan.secondary, plan.secondaryTitle));
            found = true;
            break;
        }
        if (!found) Fail(errors::kApplication, "The saved package lacks a chart it was given");
    }
    // Scroll bars: one legacy drawing per worksheet.
    std::map<int, std::vector<const ControlPlan*>> bySheet;
    for (const ControlPlan& c : controls_) bySheet[c.worksheetIndex].push_back(&c);
    if (!bySheet.empty()) {
        std::string types = *zip.Read("[Content_Types].xml");
        if (types.find("Extension=\"vml\"") == std::string::npos)
            InsertBefore(types, "</Types>",
                         "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>",
                         "[Content_Types].xml");
        zip.Write("[Content_Types].xml", types);
    }
    for (const auto& [index, controls] : bySheet) {
        const std::string n = std::to_string(index);
        const std::string sheetPart = "xl/worksheets/sheet" + n + ".xml";
        const std::string relsPart = "xl/worksheets/_rels/sheet" + n + ".xml.rels";
        const std::string vmlPart = "xl/drawings/vmlDrawing" + n + ".vml";
        const std::string rid = "rIdRvControls" + n;
        zip.Write(vmlPart, VmlDrawing(index, controls));
        std::string rels = zip.Read(relsPart).value_or(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"></Relationships>");
        InsertBefore(rels, "</Relationships>",
                     "<Relationship Id=\"" + rid +
                         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing\" "
                         "Target=\"../drawings/vmlDrawing" + n + ".vml\"/>",
                     relsPart);
        zip.Write(relsPart, rels);
        std::optional<std::string> sheetXml = zip.Read(sheetPart);
        if (!sheetXml) Fail(errors::kApplication, "The saved package lacks " + sheetPart);
        std::string xml = *sheetXml;
        const std::string legacy = "<legacyDrawing r:id=\"" + rid + "\"/>";
        // legacyDrawing follows drawing; nothing we write comes after it.
        if (const auto d = xml.find("<drawing "); d != std::string::npos)
            xml.insert(xml.find("/>", d) + 2, legacy);
        else
            InsertBefore(xml, "</worksheet>", legacy, sheetPart);
        zip.Write(sheetPart, xml);
    }
    zip.Commit();
}

}  // namespace sheet
