// The results grid mapped into a workbook as the scan export copies it.
#include "platform/sheet/GridWorkbook.h"
#include "platform/sheet/WorkbookLock.h"
#include "platform/sheet/ZipPackage.h"
#include "platform/sheet/AutomationError.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace sheet;

struct GridWorkbookTest : ::testing::Test {
    testing_support::TempFolder dir;
    Application app{ApplicationOptions{dir.file("profile.json"), "16.0"}};
};

TEST_F(GridWorkbookTest, HeadingOnlyGridGivesOneBoldCentredRow) {
    Workbook& book = app.Workbooks().Add();
    CopyGridToWorkbook({{"", "Start Time", "CH1(DCV)", "CH2(ACV)"}}, book);
    Worksheet& ws = book.Sheets().Item(1);
    EXPECT_EQ(ws.Cells(1, 1).Value(), Variant::Text("Start Time"));
    EXPECT_EQ(ws.Cells(1, 3).Value(), Variant::Text("CH2(ACV)"));
    for (int c = 1; c <= 3; ++c) {
        EXPECT_TRUE(ws.Cells(1, c).Font().Bold());
        EXPECT_EQ(ws.Cells(1, c).VerticalAlignment(), xlCenter);
        EXPECT_TRUE(ws.ColumnWidth(c));
    }
    EXPECT_TRUE(ws.Cells(1, 4).Value().IsEmpty());
    EXPECT_TRUE(ws.Cells(2, 1).Value().IsEmpty());
    EXPECT_EQ(ws.StoredCells().size(), 3u);
}

TEST_F(GridWorkbookTest, RowsMoveDownOneAndCellsAreTypedInput) {
    Workbook& book = app.Workbooks().Add();
    const TextGrid grid{{"", "Start Time", "CH1(DCV)", "CH2(OHM)"},
                        {"1", "14:3:9", "+1.23456789E+00", "OVLD"},
                        {"2", "14:3:19", "-2.5E-03", "+9.99E+02"},
                        {"3", "14:3:29", "0.5", "1,5"}};  // appended scans, each with its own start time
    CopyGridToWorkbook(grid, book);
    Worksheet& ws = book.Sheets().Item(1);
    EXPECT_EQ(ws.Cells(2, 2).Value(), Variant::Number(1.23456789));
    EXPECT_EQ(ws.Cells(2, 3).Value(), Variant::Text("OVLD"));
    EXPECT_EQ(ws.Cells(3, 2).Value(), Variant::Number(-2.5e-3));
    EXPECT_EQ(ws.Cells(4, 3).Value(), Variant::Text("1,5"));
    EXPECT_TRUE(ws.Cells(2, 1).Value().IsDate());
    EXPECT_EQ(ws.Cells(4, 1).NumberFormat(), "h:mm:ss");
    EXPECT_NEAR(ws.Cells(4, 1).Value().number(), (14 * 3600 + 3 * 60 + 29) / 86400.0, 1e-12);
    EXPECT_FALSE(ws.Cells(2, 2).Font().Bold());
    EXPECT_TRUE(ws.Cells(5, 1).Value().IsEmpty());
    // Saved, the numbers are numbers and the overload a text.
    const std::string path = DatedWorkbookPath(dir.path(), "Scan", 2024, 5, 17, 14, 3, 9);
    book.SaveAs(path);
    const std::string xml = *ZipPackage(path).Read("xl/worksheets/sheet1.xml");
    EXPECT_NE(xml.find("<c r=\"B2\"><v>1.23456789</v></c><c r=\"C2\" t=\"s\">"), std::string::npos) << xml;
}

TEST_F(GridWorkbookTest, DatedNamesNeverOverwrite) {
    const std::string first = DatedWorkbookPath(dir.path(), "Scan", 2024, 5, 17, 14, 3, 9);
    EXPECT_EQ(first, dir.path() + "/Scan 2024-05-17 14-03-09.xlsx");
    std::ofstream(first) << "x";
    EXPECT_EQ(DatedWorkbookPath(dir.path(), "Scan", 2024, 5, 17, 14, 3, 9), dir.path() + "/Scan 2024-05-17 14-03-09 (2).xlsx");
}

// Folders that cannot be looked into, and a temporary folder that is gone:
// naming and saving report them as automation errors and never throw anything
// a caller does not expect.
TEST_F(GridWorkbookTest, UnreachableFoldersAreReportedNotThrown) {
    const std::string loop = dir.file("loop");
    std::filesystem::create_symlink("loop", loop);
    std::string path;
    EXPECT_NO_THROW(path = DatedWorkbookPath(loop, "Scan", 2024, 5, 17, 14, 3, 9));
    EXPECT_EQ(path, loop + "/Scan 2024-05-17 14-03-09.xlsx");
    Workbook& book = app.Workbooks().Add();
    CopyGridToWorkbook({{"", "Time"}}, book);
    try {
        book.SaveAs(path);
        ADD_FAILURE() << "saved into a symlink loop";
    } catch (const AutomationError& e) {
        EXPECT_NE(e.description().find(path), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("Too many levels of symbolic links"), std::string::npos)
            << e.description();
    }

    // Without a runtime folder the lock goes to the temporary folder; one
    // that names no folder falls back to /tmp and the save goes ahead.
    testing_support::ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    testing_support::ScopedEnv goneTemp("TMPDIR", dir.file("gone"));
    std::string lock;
    EXPECT_NO_THROW(lock = WorkbookLockPath(dir.file("a.xlsx")));
    EXPECT_EQ(lock.rfind("/tmp/rvbench-locks-", 0), 0u) << lock;
    EXPECT_NO_THROW(book.SaveAs(dir.file("a.xlsx")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("a.xlsx")));
}

// The holder named in a refusal is read from a file any program can write:
// it reaches the message as printable text only.
TEST(WorkbookLockTest, AHolderNameWithControlBytesIsShownWithoutThem) {
    testing_support::TempFolder dir;
    const std::string book = dir.file("run.xlsx");
    const std::string lockFile = WorkbookLockPath(book);
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const std::string planted = "42 \x1b]2;owned\x07logger\x9b\n";
    ASSERT_EQ(::pwrite(fd, planted.data(), planted.size(), 0), static_cast<ssize_t>(planted.size()));
    {
        WorkbookLock refused(book);
        EXPECT_FALSE(refused.held());
        EXPECT_EQ(refused.problem(), "]2;ownedlogger (process 42) is writing " + book);
    }
    ::unlink(lockFile.c_str());
    ::close(fd);
}

}  // namespace
