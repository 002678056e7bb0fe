// Where rvctl's exports and pictures go: only a free name or a regular file
// is written, relative names are taken from the folder rvctl started in, a
// full disk or a Ctrl-C leaves the earlier file and no temporary one.
#include "RecordViewSupport.h"

#include "desk/cli/Interrupt.h"
#include "support/RvctlRun.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace records_test {
namespace {

namespace fs = std::filesystem;

using Outcome = testing_support::RvctlOutcome;
using testing_support::rvctl;
using testing_support::NamesIn;
using testing_support::ReadBytes;

// Uses the shared record-folder fixture unchanged.
class RecordOutputFiles : public RecordFolderFixture {};

// A FIFO, a link to a precious file, a dangling link and a folder are planted first under plain
// names, then under ".xlsx" and ".png" names. Each CSV, workbook or chart write must exit 1 and
// name what it found. The error must not contain the word "Success".
TEST_F(RecordOutputFiles, EveryWriterRefusesWhatIsNotARegularFileAndLeavesItAlone) {
    fill(1, 20);
    const std::string out = dir.file("out");
    fs::create_directory(out);
    const std::string precious = out + "/precious.csv";
    std::ofstream(precious) << "keep me";
    ASSERT_EQ(::mkfifo((out + "/fifo").c_str(), 0600), 0);
    fs::create_symlink(precious, out + "/link");
    fs::create_symlink(out + "/nowhere", out + "/dangling");
    fs::create_directory(out + "/folder");
    const std::vector<std::pair<std::string, std::string>> planted = {
        {"fifo", "is a FIFO"}, {"link", "is a symbolic link"}, {"dangling", "is a dangling symbolic link"},
        {"folder", "is a folder"}};
    for (const char* extension : {"", ".xlsx", ".png"}) {
        for (const auto& [name, says] : planted) {
            const std::string target = out + "/" + name + extension;
            // The plain-name targets were planted above; the suffixed ones are planted here just
            // before use.
            if (*extension) {
                fs::remove(target);
                if (name == "fifo") {
                    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
                }
                if (name == "link") fs::create_symlink(precious, target);
                if (name == "dangling") fs::create_symlink(out + "/nowhere", target);
                if (name == "folder") fs::create_directory(target);
            }
            SCOPED_TRACE(target);
            // ".png" targets go through the chart command; all others go through export.
            const Outcome r = std::string(extension) == ".png" ? rvctl({"chart", "1", target})
                                                           : rvctl({"export", "1", target});
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("Success"), std::string::npos) << r.err;
        }
    }
    // Writing through the link must not have touched the precious file, and the dangling link must
    // not have created its target.
    EXPECT_EQ(ReadBytes(precious), "keep me");
    EXPECT_FALSE(fs::exists(out + "/nowhere"));
    for (const char* name : {"fifo", "fifo.xlsx", "fifo.png"}) EXPECT_TRUE(fs::is_fifo(out + "/" + name));
    for (const char* name : {"link", "link.xlsx", "link.png", "dangling", "dangling.png"})
        EXPECT_TRUE(fs::is_symlink(out + "/" + name)) << name;
    // 13 entries: the precious file plus four plain and eight suffixed plants.
    EXPECT_EQ(NamesIn(out).size(), 13u);  // nothing was added, no temporary left
}

TEST_F(RecordOutputFiles, RelativeNamesLandInTheFolderRvctlStartedIn) {
    fill(1, 20);
    fs::current_path(dir.path());  // the record folder is DB below here
    const Outcome csv = rvctl({"export", "1", "rel.csv"});
    EXPECT_EQ(csv.status, 0) << csv.err;
    fs::current_path(dir.path());  // locating the record folder moved into it
    const Outcome png = rvctl({"chart", "1", "rel.png"});
    EXPECT_EQ(png.status, 0) << png.err;
    EXPECT_TRUE(fs::is_regular_file(dir.file("rel.csv")));
    EXPECT_TRUE(fs::is_regular_file(dir.file("rel.png")));
    // `folder` is the fixture's record folder, which rvctl enters while locating records.
    EXPECT_FALSE(fs::exists(folder + "/rel.csv"));
    EXPECT_FALSE(fs::exists(folder + "/rel.png"));
}

TEST_F(RecordOutputFiles, AFullDiskExitsOneAndLeavesNoFile) {
    fill(1, 5000);
    testing_support::SmallDisk disk(dir.file("small"), 64);
    // Mounting can fail where the test lacks the rights, so the test is skipped with the reason
    // rather than failed.
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.whyNot();
    // Once the filler takes the free space, each write fails. The chart must not print its "drawn
    // into" success line.
    disk.fill();
    const Outcome chart = rvctl({"chart", "1", disk.folder() + "/full.png"});
    EXPECT_EQ(chart.status, 1) << chart.out;
    EXPECT_NE(chart.err.find("No space left on device"), std::string::npos) << chart.err;
    EXPECT_EQ(chart.out.find("drawn into"), std::string::npos) << chart.out;
    const Outcome csv = rvctl({"export", "1", disk.folder() + "/full.csv"});
    EXPECT_EQ(csv.status, 1);
    EXPECT_NE(csv.err.find("No space left on device"), std::string::npos) << csv.err;
    const Outcome xlsx = rvctl({"export", "1", disk.folder() + "/full.xlsx"});
    EXPECT_EQ(xlsx.status, 1);
    // Only the filler is left, so no partial output or temporary survives a failed write.
    EXPECT_EQ(NamesIn(disk.folder()), std::vector<std::string>{"filler"});
}

TEST_F(RecordOutputFiles, CtrlCDuringAnExportLeavesTheEarlierFileAndNoTemporary) {
    // 70,000 readings are enough that the export reaches its first check for an interruption.
    fill(1, 70000);  // past the first look at the interruption
    const std::string out = dir.file("out");
    fs::create_directory(out);
    // Temporaries a killed run left behind (this version's and the older name).
    std::ofstream(out + "/.rv.partQwErTy") << std::string(4096, 'k');
    std::ofstream(out + "/r.csv.partAbCdEf") << std::string(4096, 'k');
    for (const char* name : {"r.csv", "r.xlsx"}) {
        SCOPED_TRACE(name);
        const std::string target = out + "/" + name;
        std::ofstream(target) << "earlier";
        // The guard is in place before `SIGINT` is raised, so the signal is recorded rather than
        // ending the test. The export then sees it and exits 130, which is 128 plus the number of
        // `SIGINT`, leaving the earlier content in place.
        desk::cli::InterruptGuard pressed;  // Ctrl-C comes while the export runs
        std::raise(SIGINT);
        const Outcome r = rvctl({"export", "1", target});
        EXPECT_EQ(r.status, 130) << r.err;
        EXPECT_EQ(ReadBytes(target), "earlier");
    }
    EXPECT_EQ(NamesIn(out), (std::vector<std::string>{"r.csv", "r.xlsx"}));
}

TEST_F(RecordOutputFiles, TheWorkbookExportRefusesARecordThatWasNotStarted) {
    // Removing the start-date row turns record 2 into one that was not started. Both exports must
    // say so, and the workbook export must exit 1 without creating its file.
    fill(2, 3);
    {
        db::Connection c;
        ASSERT_TRUE(c.open(path(2)));
        ASSERT_TRUE(c.execute("DELETE FROM read_date"));
    }
    const Outcome csv = rvctl({"export", "2", dir.file("r.csv")});
    EXPECT_NE(csv.err.find("has not been started"), std::string::npos) << csv.err;
    const Outcome xlsx = rvctl({"export", "2", dir.file("r.xlsx")});
    EXPECT_EQ(xlsx.status, 1);
    EXPECT_NE(xlsx.err.find("has not been started"), std::string::npos) << xlsx.err;
    EXPECT_FALSE(fs::exists(dir.file("r.xlsx")));
}

} // namespace
} // namespace records_test
