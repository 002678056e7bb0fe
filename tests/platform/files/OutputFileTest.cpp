// Output files: only a free name or a regular file is written, through a
// temporary file that takes the name when complete; anything planted at the
// name is refused as what it is; failures leave the earlier file and no
// temporary; temporaries of killed runs are removed by the next run.
#include "platform/files/OutputFile.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

using testing_support::NamesIn;
using testing_support::ReadBytes;

TEST(OutputFile, ReplacesARegularFileOnlyWhenCommittedKeepingItsPermissions) {
    TempFolder dir;
    const std::string target = dir.write("out.csv", "old");
    ::chmod(target.c_str(), 0640);
    std::string problem;
    {
        files::OutputFile out;
        ASSERT_TRUE(out.open(target, &problem)) << problem;
        ASSERT_TRUE(out.write("new contents", &problem)) << problem;
        EXPECT_EQ(ReadBytes(target), "old");  // nothing shows before the commit
        // The temporary name is short whatever the target is called.
        EXPECT_EQ(fs::path(out.temporaryPath()).filename().string().size(), 14u);
        ASSERT_TRUE(out.commit(&problem)) << problem;
    }
    EXPECT_EQ(ReadBytes(target), "new contents");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    {
        files::OutputFile out;
        ASSERT_TRUE(out.open(target, &problem));
        ASSERT_TRUE(out.write("abandoned", &problem));
    }  // not committed: as if the run failed or was cancelled
    EXPECT_EQ(ReadBytes(target), "new contents");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out.csv"});

    // A 250-character name works: the temporary does not grow with it.
    const std::string longName = dir.file(std::string(246, 'n') + ".csv");
    files::OutputFile out;
    ASSERT_TRUE(out.open(longName, &problem)) << problem;
    ASSERT_TRUE(out.write("x", &problem));
    ASSERT_TRUE(out.commit(&problem)) << problem;
    EXPECT_EQ(ReadBytes(longName), "x");
}

TEST(OutputFile, AnythingButARegularFileAtTheNameIsRefusedUntouched) {
    TempFolder dir;
    const std::string regular = dir.write("workbook.xlsx", "someone's workbook");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    fs::create_symlink(regular, dir.file("link"));
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    fs::create_directory(dir.file("folder"));
    struct Case {
        std::string path;
        const char* says;
    } cases[] = {
        {dir.file("fifo"), "is a FIFO"},
        {dir.file("link"), "is a symbolic link"},
        {dir.file("dangling"), "is a dangling symbolic link"},
        {dir.file("folder"), "is a folder"},
        {"/dev/null", "is a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string problem;
        files::OutputFile out;
        EXPECT_FALSE(out.open(c.path, &problem));
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        EXPECT_EQ(problem.find("Success"), std::string::npos) << problem;
        EXPECT_EQ(files::OutputTargetProblem(c.path), problem);
    }
    EXPECT_TRUE(fs::is_fifo(dir.file("fifo")));
    EXPECT_TRUE(fs::is_symlink(dir.file("link")));
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling")));
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
    EXPECT_EQ(ReadBytes(regular), "someone's workbook");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"dangling", "fifo", "folder", "link", "workbook.xlsx"}));

    // A link planted while the file is written is refused at the commit.
    std::string problem;
    files::OutputFile out;
    ASSERT_TRUE(out.open(dir.file("late.csv"), &problem));
    ASSERT_TRUE(out.write("data", &problem));
    fs::create_symlink(regular, dir.file("late.csv"));
    EXPECT_FALSE(out.commit(&problem));
    EXPECT_NE(problem.find("is a symbolic link"), std::string::npos) << problem;
    EXPECT_EQ(ReadBytes(regular), "someone's workbook");
    EXPECT_TRUE(fs::is_symlink(dir.file("late.csv")));
}

TEST(OutputFile, TemporariesOfKilledRunsGoTheLiveOnesStay) {
    TempFolder dir;
    // Left by killed runs: this version's name and the older one after the target.
    dir.write(".rv.partAbC123", std::string(1000, 'k'));
    dir.write("out.csv.partXyZ789", std::string(1000, 'k'));
    dir.write("notes.part", "not ours");
    std::string problem;
    files::OutputFile alive;  // another run, still writing
    ASSERT_TRUE(alive.open(dir.file("other.csv"), &problem));
    const std::string aliveName = fs::path(alive.temporaryPath()).filename().string();

    files::OutputFile out;
    ASSERT_TRUE(out.open(dir.file("out.csv"), &problem)) << problem;
    const std::string ours = fs::path(out.temporaryPath()).filename().string();
    auto expected = std::vector<std::string>{"notes.part", aliveName, ours};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(dir.path()), expected);
    ASSERT_TRUE(alive.write("still here", &problem));
    EXPECT_TRUE(alive.commit(&problem)) << problem;
}

TEST(OutputFile, AFullDiskFailsAndLeavesNoFile) {
    TempFolder dir;
    testing_support::SmallDisk disk(dir.file("small"), 64);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.whyNot();
    const std::string target = disk.folder() + "/out.csv";
    std::ofstream(target) << "earlier";
    disk.fill();
    std::string problem;
    files::OutputFile out;
    ASSERT_TRUE(out.open(target, &problem)) << problem;
    const std::string block(64 * 1024, 'x');
    const bool wrote = out.write(block, &problem) && out.commit(&problem);
    EXPECT_FALSE(wrote);
    EXPECT_NE(problem.find("No space left on device"), std::string::npos) << problem;
    out.discard();
    EXPECT_EQ(ReadBytes(target), "earlier");
    EXPECT_EQ(NamesIn(disk.folder()), (std::vector<std::string>{"filler", "out.csv"}));
}

} // namespace
