/*
 * Checks that WriteString edits a hand-edited profile as little as possible: a known key keeps its
 * line and spacing and only its value changes, a new key goes after the last entry of the first
 * matching section, and a missing section is added at the end in the file's own line ending.
 * Further tests cover creating a file, reading values back exactly, refusing text a line cannot
 * hold, failing where no file can be written, and rewriting through a symlink without losing the
 * mode or leaving a temporary file.
 */
#include "platform/profile/Profile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;

// A file with everything a hand-edited profile has: comments, blank lines,
// odd spacing, a duplicated section and CRLF line ends.
const std::string kHandEdited =
    "; settings of the bench\r\n"
    "\r\n"
    "[Meter]\r\n"
    "  Speed =  fast   \r\n"
    "speed=ignored duplicate\r\n"
    "Count=3\r\n"
    "\r\n"
    "; the next block is about colours\r\n"
    "[Colours]\r\n"
    "trace1=red\r\n"
    "[meter]\r\n"
    "Speed=second section\r\n";

struct EditCase {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    // The whole file expected after one write, compared byte for byte.
    std::string expected;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class WriteEdits : public testing::TestWithParam<EditCase> {};

TEST_P(WriteEdits, ChangesOnlyWhatItMust) {
    const EditCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.write("edit.ini", kHandEdited);
    // Both the exact bytes and a FindString read-back are checked, so the layout is held along
    // with the meaning.
    ASSERT_TRUE(profile::WriteString(path, c.section, c.key, c.value));
    EXPECT_EQ(ReadBytes(path), c.expected);
    EXPECT_EQ(profile::FindString(path, c.section, c.key), c.value);
}

// Replacing keeps "  Speed =  " and the trailing blanks and leaves the duplicate speed line and
// the later [meter] alone. Mode lands after Count=3, ahead of the blank line and the comment,
// inside the first [Meter]. The new [Scan] follows a blank line and uses CRLF like the rest of the
// file.
INSTANTIATE_TEST_SUITE_P(
    Profile, WriteEdits,
    testing::Values(
        EditCase{"ReplacesFirstKeyOfFirstSection", "METER", "speed", "slow",
                 "; settings of the bench\r\n"
                 "\r\n"
                 "[Meter]\r\n"
                 "  Speed =  slow   \r\n"
                 "speed=ignored duplicate\r\n"
                 "Count=3\r\n"
                 "\r\n"
                 "; the next block is about colours\r\n"
                 "[Colours]\r\n"
                 "trace1=red\r\n"
                 "[meter]\r\n"
                 "Speed=second section\r\n"},
        EditCase{"AppendsKeyAfterTheSectionsLastEntry", "meter", "Mode", "dual",
                 "; settings of the bench\r\n"
                 "\r\n"
                 "[Meter]\r\n"
                 "  Speed =  fast   \r\n"
                 "speed=ignored duplicate\r\n"
                 "Count=3\r\n"
                 "Mode=dual\r\n"
                 "\r\n"
                 "; the next block is about colours\r\n"
                 "[Colours]\r\n"
                 "trace1=red\r\n"
                 "[meter]\r\n"
                 "Speed=second section\r\n"},
        EditCase{"AppendsMissingSectionAtTheEnd", "Scan", "01", "on",
                 kHandEdited + "\r\n[Scan]\r\n01=on\r\n"},
        EditCase{"WritesAnEmptyValue", "Colours", "trace1", "",
                 "; settings of the bench\r\n"
                 "\r\n"
                 "[Meter]\r\n"
                 "  Speed =  fast   \r\n"
                 "speed=ignored duplicate\r\n"
                 "Count=3\r\n"
                 "\r\n"
                 "; the next block is about colours\r\n"
                 "[Colours]\r\n"
                 "trace1=\r\n"
                 "[meter]\r\n"
                 "Speed=second section\r\n"}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// The line ending is taken from the file, so LF stays LF; the unterminated "y=2" gets its newline
// before z=3 is appended. The second write places w=0 after x=1, before the blank line.
TEST(ProfileWrite, KeepsLfLineEndsAndMendsAnUnterminatedLastLine) {
    TempFolder folder;
    const std::string path = folder.write("lf.ini", "[A]\nx=1\n\n[B]\ny=2");
    ASSERT_TRUE(profile::WriteString(path, "B", "z", "3"));
    EXPECT_EQ(ReadBytes(path), "[A]\nx=1\n\n[B]\ny=2\nz=3\n");
    ASSERT_TRUE(profile::WriteString(path, "A", "w", "0"));
    EXPECT_EQ(ReadBytes(path), "[A]\nx=1\nw=0\n\n[B]\ny=2\nz=3\n");
}

// With no entries in the section, the key goes right after the header, ahead of the comment line.
TEST(ProfileWrite, AddsAKeyToASectionThatHasNone) {
    TempFolder folder;
    const std::string path = folder.write("empty-section.ini", "[A]\n; only a comment\n[B]\n");
    ASSERT_TRUE(profile::WriteString(path, "A", "k", "v"));
    EXPECT_EQ(ReadBytes(path), "[A]\nk=v\n; only a comment\n[B]\n");
}

// A new file gets LF endings and the second key joins the existing section, so KeysOf lists 1000
// then 1001.
TEST(ProfileWrite, CreatesAMissingFile) {
    TempFolder folder;
    const std::string path = folder.file("new.ini");
    ASSERT_TRUE(profile::WriteString(path, "English(U.S)", "1000", "No Device Connected"));
    EXPECT_EQ(ReadBytes(path), "[English(U.S)]\n1000=No Device Connected\n");
    ASSERT_TRUE(profile::WriteString(path, "English(U.S)", "1001", "Check Device Connection"));
    EXPECT_EQ(profile::KeysOf(path, "English(U.S)"), (std::vector<std::string>{"1000", "1001"}));
}

// The reader trims blanks and removes matching quotes, so the writer must store these values in a
// form that reads back unchanged; for example "  padded  " would otherwise lose its blanks. All
// eight keys, k0 to k7, go into the same section of one file.
TEST(ProfileWrite, ValuesReadBackAsWritten) {
    TempFolder folder;
    const std::string path = folder.file("roundtrip.ini");
    const char* values[] = {"  padded  ", "\"quoted\"", "'single'", "", "a=b", "x ; y", "\"", "tab\t"};
    int n = 0;
    for (const char* value : values) {
        const std::string key = "k" + std::to_string(n++);
        ASSERT_TRUE(profile::WriteString(path, "S", key, value)) << key;
        EXPECT_EQ(profile::FindString(path, "S", key), value) << key;
    }
}

TEST(ProfileWrite, RefusesWhatALineCannotHoldAndLeavesTheFile) {
    TempFolder folder;
    const std::string original = "[S]\nk=v\n";
    const std::string path = folder.write("refuse.ini", original);
    struct Refused {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each refused case would read back differently or break the line layout: an '=' in the key,
    // an empty or blank key or section, a key starting with ';' or '[', or a line break in a value
    // or section.
    const Refused cases[] = {
        {"S", "a=b", "v"}, {"S", "", "v"},    {"S", "  ", "v"},       {"", "k", "v"},
        {"S", ";k", "v"},  {"S", "[k", "v"},  {"S", "k", "two\nlines"}, {"S", "k", "cr\rhere"},
        {"S\nT", "k", "v"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(profile::WriteString(path, c.section, c.key, c.value))
            << "[" << c.section << "] " << c.key << "=" << c.value;
    // Even after nine refused writes, the file must still hold its original bytes.
    EXPECT_EQ(ReadBytes(path), original);
}

// The parent is a file, the path is a folder, or the parent folders do not exist; WriteString
// returns false in each case and does not create folders.
TEST(ProfileWrite, FailsCleanlyWhereNoFileCanBe) {
    TempFolder folder;
    const std::string plainFile = folder.write("plain", "not a folder");
    EXPECT_FALSE(profile::WriteString(plainFile + "/x.ini", "S", "k", "v"));
    EXPECT_FALSE(profile::WriteString(folder.path(), "S", "k", "v"));  // the path is a folder
    EXPECT_FALSE(profile::WriteString(folder.file("no/such/folder/x.ini"), "S", "k", "v"));
    EXPECT_EQ(ReadBytes(plainFile), "not a folder");
}

TEST(ProfileWrite, FailsInAReadOnlyFolderAndKeepsTheFile) {
    // Root bypasses the permission bits, so the test would prove nothing there.
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: permission bits do not stop writes";
    TempFolder folder;
    const std::string path = folder.write("kept.ini", "[S]\nk=old\n");
    // The folder is read-only, not the file, so what fails is making a new file next to it; the
    // old contents must survive. The mode is put back before the read so the folder can be cleaned
    // up.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    EXPECT_FALSE(profile::WriteString(path, "S", "k", "new"));
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(ReadBytes(path), "[S]\nk=old\n");
}

TEST(ProfileWrite, ReplacesInPlaceWithoutLeftoversKeepingModeAndLinks) {
    TempFolder folder;
    const std::string target = folder.write("real.ini", "[S]\nk=old\n");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::string link = folder.file("link.ini");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);

    ASSERT_TRUE(profile::WriteString(link, "S", "k", "new"));

    // Writing through the link changes the target's contents while the link stays a link.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "[S]\nk=new\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type bits, so 0640 must survive the
    // rewrite.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path())) ++entries;
    // Only real.ini and link.ini may remain in the folder.
    EXPECT_EQ(entries, 2) << "a temporary file was left behind";
}

} // namespace
