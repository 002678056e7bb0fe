// Output to Excel in the record viewer: the button follows Output to CSV, the
// chosen name gets ".xlsx", the workbook is written and every end is told.
#include "RecordViewSupport.h"
#include "desk/records/dialogs/RecordViewerDialog.h"
#include "platform/sheet/ZipPackage.h"
#include "support/ScriptedPrompter.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using records_test::RecordFolderFixture;
using testing_support::ScriptedPrompter;

class RecordViewerWorkbookTest : public RecordFolderFixture {
protected:
    std::string sheet1(const std::string& path) {
        return sheet::ZipPackage(path).Read("xl/worksheets/sheet1.xml").value_or("");
    }
    ScriptedPrompter prompter;
    std::optional<QString> chosen;
    std::unique_ptr<desk::RecordViewerDialog> viewer() {
        auto v = std::make_unique<desk::RecordViewerDialog>(prompter, nullptr, nullptr, [this](QWidget*) {
            std::filesystem::current_path("/");  // a file dialog may move the current directory
            return chosen;
        });
        v->openRun();
        return v;
    }
};

TEST_F(RecordViewerWorkbookTest, TheButtonWritesTheChosenRecordAsAWorkbook) {
    fill(2, 3, "k + 0.5");
    auto v = viewer();
    const auto& c = v->controls();
    EXPECT_FALSE(c.xlsxButton->isEnabled());  // no record chosen
    EXPECT_EQ(c.xlsxButton->text(), "Output to Excel");
    c.recordList->setCurrentRow(0);
    ASSERT_TRUE(c.xlsxButton->isEnabled());
    EXPECT_EQ(c.csvButton->isEnabled(), c.xlsxButton->isEnabled());

    chosen = QString::fromStdString(dir.path() + "/out");
    c.xlsxButton->click();
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Output to Excel completed.\n" + dir.path() + "/out.xlsx"});
    EXPECT_EQ(std::filesystem::current_path(), folder);  // the record folder again
    const std::string path = dir.path() + "/out.xlsx";
    const std::string xml = sheet1(path);
    EXPECT_NE(xml.find("<c r=\"B2\"><v>1.5</v></c>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<c r=\"B4\"><v>3.5</v></c>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("r=\"A5\""), std::string::npos) << xml;

    // A name that already ends in .xlsx keeps it; replacing is asked about.
    chosen = QString::fromStdString(path);
    prompter.script = {ui::PromptAnswer::No};
    std::filesystem::resize_file(path, 10);
    c.xlsxButton->click();
    ASSERT_EQ(prompter.prompts.size(), 2u);
    EXPECT_EQ(prompter.prompts[1].text, path + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(std::filesystem::file_size(path), 10u);
    EXPECT_FALSE(std::filesystem::exists(path + ".xlsx"));

    // A folder that is not there: the failure names it.
    chosen = QString::fromStdString(dir.path() + "/missing/out");
    c.xlsxButton->click();
    ASSERT_EQ(prompter.prompts.size(), 3u);
    EXPECT_EQ(prompter.prompts[2].caption, "Error");
    EXPECT_TRUE(prompter.prompts[2].text.starts_with("Save As Error.\n")) << prompter.prompts[2].text;
    EXPECT_NE(prompter.prompts[2].text.find(dir.path() + "/missing"), std::string::npos) << prompter.prompts[2].text;

    // Refresh drops the choice, and the button with it.
    v->refresh();
    EXPECT_FALSE(c.xlsxButton->isEnabled());
}

TEST_F(RecordViewerWorkbookTest, CancellingLeavesNoFileAndSaysNothing) {
    fill(2, 500);
    auto v = viewer();
    v->chooseRecord(0);
    desk::WorkbookExportHooks hooks;
    int calls = 0;
    hooks.progress = [&calls](std::int64_t, std::int64_t) { return ++calls < 1; };
    v->logic().ExportChosenToWorkbook(dir.path() + "/cancelled.xlsx", hooks);
    EXPECT_GE(calls, 1);
    EXPECT_TRUE(prompter.prompts.empty()) << prompter.prompts[0].text;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/cancelled.xlsx"));
}

}  // namespace
