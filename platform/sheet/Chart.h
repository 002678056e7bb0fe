#pragma once
// A chart: its type, series (values and names given as formulas in R1C1 or
// A1 form, or as ranges), axes, title and where it lives (a chart sheet of
// its own or a shape on a worksheet).
#include "platform/sheet/Constants.h"
#include "platform/sheet/Range.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sheet {

class Workbook;
class Worksheet;
class Shape;
class Chart;

class Series {
public:
    // A literal name, or a formula "=Sheet!R1C2" naming a cell.
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    // A formula "=Sheet!DmmyAxis", "=Sheet!R2C2:R9C2" or "=Sheet!$B$2:$B$9".
    const std::string& Values() const { return values_; }
    void SetValues(const std::string& formula) { values_ = formula; }
    void SetValues(const Range& range);
    const std::string& XValues() const { return xValues_; }
    void SetXValues(const std::string& formula) { xValues_ = formula; }
    void SetXValues(const Range& range);
    int AxisGroup() const { return axisGroup_; }
    void SetAxisGroup(int group);
    int ChartType() const { return chartType_; }
    void SetChartType(int type);

private:
    friend class Chart;
    friend class SeriesCollection;
    std::string name_;
    std::string values_;
    std::string xValues_;
    int axisGroup_ = xlPrimary;
    int chartType_ = xlLineMarkers;
};

class SeriesCollection {
public:
    int Count() const { return static_cast<int>(series_.size()); }
    Series& Item(int index);  // from 1
    Series& NewSeries();
    // Removes series `index` (from 1); the later ones move up.
    void Delete(int index);

private:
    friend class Chart;
    explicit SeriesCollection(Chart& chart) : chart_(&chart) {}
    Chart* chart_;
    std::vector<std::unique_ptr<Series>> series_;
};

class Axis {
public:
    int CategoryType() const { return categoryType_; }
    void SetCategoryType(int type) { categoryType_ = type; }
    int TickLabelPosition() const { return tickLabelPosition_; }
    void SetTickLabelPosition(int position) { tickLabelPosition_ = position; }
    bool HasTitle() const { return !title_.empty(); }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& text) { title_ = text; }

private:
    int categoryType_ = xlAutomatic;
    int tickLabelPosition_ = xlTickLabelPositionNextToAxis;
    std::string title_;
};

class ChartTitle {
public:
    const std::string& Text() const { return text_; }
    void SetText(const std::string& text) { text_ = text; }

private:
    std::string text_;
};

class Chart {
public:
    int ChartType() const { return chartType_; }
    // xlLine or xlLineMarkers; another type is an AutomationError.
    void SetChartType(int type);
    // Makes one series per column of `source` after its first, whose cells
    // become the categories; a single cell stands for the block of filled
    // cells around it. Row 1 of the block names the series.
    void SetSourceData(const Range& source);

    sheet::SeriesCollection& SeriesCollection() { return series_; }
    sheet::Series& SeriesCollection(int index) { return series_.Item(index); }
    sheet::Series& NewSeries() { return series_.NewSeries(); }

    bool HasAxis(int type, int group = xlPrimary) const;
    void SetHasAxis(int type, int group, bool has);
    sheet::Axis& Axes(int type, int group = xlPrimary);

    bool HasTitle() const { return hasTitle_; }
    void SetHasTitle(bool has) { hasTitle_ = has; }
    sheet::ChartTitle& ChartTitle();  // switches the title on, as the model does

    // xlLocationAsNewSheet with the chart sheet's name, or xlLocationAsObject
    // with the worksheet's name. Returns this chart at its new place.
    Chart& Location(int where, const std::string& name = {});

    // A chart sheet's name, or "Sheet Chart n" for a chart on a worksheet.
    std::string Name() const;
    void SetName(const std::string& name);

    Workbook& Parent() const { return *book_; }
    bool IsChartSheet() const { return host_ == nullptr; }
    // The worksheet and shape of a chart placed on a worksheet; null else.
    Worksheet* HostSheet() const { return host_; }
    Shape* HostShape() const { return shape_; }
    const std::string& SheetName() const { return sheetName_; }

private:
    friend class Workbook;
    friend class Charts;
    Chart(Workbook& book, std::string sheetName);
    Workbook* book_;
    int chartType_ = xlLineMarkers;
    sheet::SeriesCollection series_;
    bool hasAxis_[2][2] = {{true, true}, {false, false}};  // [group-1][type-1]
    sheet::Axis axes_[2][2];
    bool hasTitle_ = false;
    sheet::ChartTitle title_;
    std::string sheetName_;        // chart sheet name
    Worksheet* host_ = nullptr;    // worksheet holding the chart
    Shape* shape_ = nullptr;
};

class Charts {
public:
    int Count() const;
    Chart& Item(int index);  // from 1
    // A new chart on a chart sheet of its own, named "Chart n".
    Chart& Add();

private:
    friend class Workbook;
    explicit Charts(Workbook& book) : book_(&book) {}
    Workbook* book_;
};

}  // namespace sheet
