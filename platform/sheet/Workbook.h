#pragma once
// Workbooks of the application: a workbook holds worksheets and chart sheets
// in one sheet order, and charts placed on its worksheets.
#include "platform/sheet/Chart.h"
#include "platform/sheet/Worksheet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sheet {

class Application;

struct SaveOptions {
    // Rows go to the file one at a time (memory stays small whatever the
    // size); cells must then be written in row order, which the model does.
    bool constantMemory = false;
    // Called now and then with rows written so far and the rows expected;
    // returning false cancels the save (nothing is left at the target). It
    // is asked once more, with the last figures, after the package is
    // written and before it takes the workbook's name.
    std::function<bool(std::int64_t done, std::int64_t total)> progress;
};

// The lock file that keeps a second writer of the workbook at `path` out.
std::string WorkbookLockPath(const std::string& path);

class Sheets {
public:
    int Count() const;
    // A worksheet by position (from 1); a chart sheet there is a type mismatch.
    Worksheet& Item(int index);
    Worksheet& Item(const std::string& name);
    bool IsChartSheet(int index) const;
    std::string NameAt(int index) const;
    // A new worksheet after the last sheet, named "Sheet n".
    Worksheet& Add();

private:
    friend class Workbook;
    explicit Sheets(Workbook& book) : book_(&book) {}
    Workbook* book_;
};

class Workbook {
public:
    Workbook(Application& app, std::string name);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    Application& Parent() const { return *app_; }
    const std::string& Name() const { return name_; }
    const std::string& FullName() const { return fullName_; }
    sheet::Sheets& Sheets() { return sheets_; }
    sheet::Charts& Charts() { return charts_; }

    // Writes the workbook as an .xlsx file: to a temporary name beside `path`,
    // renamed over it when complete, while a lock (WorkbookLockPath) keeps any
    // other writer of the same workbook out. Failures are an AutomationError
    // naming the file.
    void SaveAs(const std::string& path, const SaveOptions& options = {});

    // Model internals shared by sheets, charts and the writer.
    struct SheetEntry {
        Worksheet* worksheet = nullptr;  // one of the two is set
        Chart* chart = nullptr;
    };
    const std::vector<SheetEntry>& Order() const { return order_; }
    Worksheet* FindWorksheet(const std::string& name);
    Worksheet& AddWorksheet(const std::string& name);
    Chart& AddChart();
    const std::vector<std::unique_ptr<Chart>>& AllCharts() const { return charts_list_; }
    void DetachChartSheet(const Chart& chart);
    void AttachChartSheet(Chart& chart);
    bool SheetNameTaken(const std::string& name, const void* except = nullptr) const;

private:
    Application* app_;
    std::string name_;
    std::string fullName_;
    sheet::Sheets sheets_;
    sheet::Charts charts_;
    std::vector<std::unique_ptr<Worksheet>> worksheets_;
    std::vector<std::unique_ptr<Chart>> charts_list_;
    std::vector<SheetEntry> order_;
    int nextSheet_ = 1;
    int nextChart_ = 1;
};

class Workbooks {
public:
    int Count() const { return static_cast<int>(books_.size()); }
    Workbook& Item(int index);  // from 1
    // A new workbook "Book n" with one worksheet "Sheet1".
    Workbook& Add();

private:
    friend class Application;
    explicit Workbooks(Application& app) : app_(&app) {}
    Application* app_;
    std::vector<std::unique_ptr<Workbook>> books_;
    int next_ = 1;
};

}  // namespace sheet
