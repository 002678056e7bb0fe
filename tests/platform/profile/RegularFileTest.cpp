// Files planted where a plain file is expected are refused without blocking
// and without being read.
#include "platform/profile/FileIo.h"
#include "platform/profile/RegularFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using profile::ReadRegularFile;
using Status = profile::RegularFileRead::Status;
using testing_support::TempFolder;

struct Planted {
    const char* what;
    // Makes the thing at path; returns false to skip when the system cannot.
    bool (*make)(const std::string& path);
    Status status;
    const char* problem;  // expected end of the problem text ("" for none)
};

bool fifo(const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }
bool linkToZero(const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; }
bool folder(const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }
bool nothing(const std::string&) { return true; }
bool danglingLink(const std::string& p) { return ::symlink("/nonexistent/x", p.c_str()) == 0; }

class PlantedFiles : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedFiles, AreRefusedAtOnce) {
    TempFolder dir;
    const std::string path = dir.file("resources");
    ASSERT_TRUE(GetParam().make(path));
    // A FIFO with no writer would block a plain open for ever; /dev/zero would never end.
    const auto read = ReadRegularFile(path, 1 << 20);
    EXPECT_EQ(read.status, GetParam().status);
    EXPECT_TRUE(read.bytes.empty());
    if (*GetParam().problem) EXPECT_EQ(read.problem, path + ": " + GetParam().problem);
    else EXPECT_EQ(read.problem, "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, PlantedFiles, ::testing::Values(
    Planted{"fifo", fifo, Status::NotRegular, "is a FIFO, not a regular file"},
    Planted{"zero", linkToZero, Status::NotRegular, "is a character device, not a regular file"},
    Planted{"folder", folder, Status::NotRegular, "is a folder, not a regular file"},
    Planted{"missing", nothing, Status::Missing, ""},
    Planted{"dangling", danglingLink, Status::Missing, ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(RegularFile, AProfileThatIsAFifoIsUnreadableInsteadOfBlocking) {
    TempFolder dir;
    const std::string path = dir.file("RV_DESK.ini");
    ASSERT_TRUE(fifo(path));
    EXPECT_EQ(profile::LoadFile(path).status, profile::LoadStatus::Unreadable);
}

TEST(RegularFile, IsReadWholeUpToTheBoundAndRefusedPastIt) {
    TempFolder dir;
    const std::string path = dir.write("list", std::string(1000, 'a'));
    const auto exact = ReadRegularFile(path, 1000);
    EXPECT_EQ(exact.status, Status::Ok);
    EXPECT_EQ(exact.bytes, std::string(1000, 'a'));

    const auto over = ReadRegularFile(path, 999);
    EXPECT_EQ(over.status, Status::TooLarge);
    EXPECT_TRUE(over.bytes.empty());
    EXPECT_EQ(over.problem, path + ": is larger than 999 bytes; it is not read");

    EXPECT_EQ(ReadRegularFile(dir.write("empty", ""), 10).status, Status::Ok);
}

} // namespace
