/*
 * Exercises LoadFile, the size-bounded whole-file loader, and the profile reader and writer built
 * on it, each test working in its own fresh TempFolder. Planted non-regular files (a FIFO, a link
 * to /dev/zero, a folder) must come back as Unreadable at once, an absent path as Missing, and a
 * plain file as Ok with its exact bytes. StampOf is checked as a change detector for a path whose
 * file is swapped.
 */
#include "platform/profile/FileIo.h"
#include "platform/profile/Profile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using profile::LoadFile;
using profile::LoadStatus;
using testing_support::TempFolder;

// None of these may block: a FIFO with no writer would hold a blocking open
// for ever, /dev/zero would hold a read loop for ever.
TEST(LoadFile, ReadsOnlyRegularFilesAndNeverBlocks) {
    TempFolder folder;
    // The FIFO has no writer, so any blocking open of it would hang the test; ASSERT because the
    // checks below depend on it existing.
    ASSERT_EQ(::mkfifo(folder.file("fifo.ini").c_str(), 0644), 0);
    ::symlink("/dev/zero", folder.file("zero.ini").c_str());
    folder.write("plain.ini", "[S]\nk=v\n");

    EXPECT_EQ(LoadFile(folder.file("fifo.ini")).status, LoadStatus::Unreadable);
    EXPECT_EQ(LoadFile(folder.file("zero.ini")).status, LoadStatus::Unreadable);
    // The folder itself is Unreadable, not Missing: something is there, it just is not a regular
    // file.
    EXPECT_EQ(LoadFile(folder.path()).status, LoadStatus::Unreadable);
    EXPECT_EQ(LoadFile(folder.file("absent.ini")).status, LoadStatus::Missing);
    const auto plain = LoadFile(folder.file("plain.ini"));
    EXPECT_EQ(plain.status, LoadStatus::Ok);
    EXPECT_EQ(plain.bytes, "[S]\nk=v\n");
    // The profile readers built on it answer with the default.
    EXPECT_EQ(profile::ReadString(folder.file("fifo.ini"), "S", "k", "default"), "default");
}

TEST(LoadFile, IsBoundedInSize) {
    TempFolder folder;
    folder.write("ten.ini", std::string(10, 'x'));
    // The bound is inclusive: 10 bytes with a limit of 10 is Ok, while a limit of 9 gives TooLarge
    // with no partial bytes.
    EXPECT_EQ(LoadFile(folder.file("ten.ini"), 10).status, LoadStatus::Ok);
    const auto tooLarge = LoadFile(folder.file("ten.ini"), 9);
    EXPECT_EQ(tooLarge.status, LoadStatus::TooLarge);
    EXPECT_TRUE(tooLarge.bytes.empty());
}

TEST(LoadFile, AWriterNeverReplacesAFileItCouldNotRead) {
    TempFolder folder;
    // One byte over the default cap makes the load TooLarge, so WriteString must refuse rather
    // than rebuild the file from nothing; the unchanged file_size shows it was left alone.
    const std::string big(profile::kDefaultMaxFileBytes + 1, ';');
    const std::string path = folder.write("big.ini", big);
    EXPECT_FALSE(profile::WriteString(path, "S", "k", "v"));
    EXPECT_EQ(std::filesystem::file_size(path), big.size());
    ASSERT_EQ(::mkfifo(folder.file("fifo.ini").c_str(), 0644), 0);
    EXPECT_FALSE(profile::WriteString(folder.file("fifo.ini"), "S", "k", "v"));
}

TEST(FileStamp, MovesWhenTheFileIsReplacedOrRewritten) {
    TempFolder folder;
    const std::string path = folder.write("a.ini", "one");
    const auto first = profile::StampOf(path);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(profile::StampOf(path), first);
    folder.write("b.ini", "two");
    // "one" and "two" are both three bytes, so size alone cannot tell the files apart; the stamp
    // must still differ once another file is renamed over the path.
    std::filesystem::rename(folder.file("b.ini"), path);
    EXPECT_NE(profile::StampOf(path), first);
    // An absent path yields a stamp with exists false rather than an error.
    EXPECT_FALSE(profile::StampOf(folder.file("absent")).exists);
}

} // namespace
