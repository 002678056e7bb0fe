/*
 * Checks how the record folder is found and how a record is deleted. A current directory whose
 * path contains "DB" (upper case, anywhere in the path) is used as it is. Any other directory gets
 * "/DB" appended, which is created only for `FolderUse::Write`. On success the process moves into
 * the folder. `RecordFolder` reports a failure through the prompter under a title chosen by the
 * caller's caption, returns nullopt and leaves the directory unchanged. The fixture's guard is
 * declared before the temporary folder, so it is built first and destroyed last.
 */
#include "desk/records/store/RecordFolder.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/store/RecordWriter.h"
#include "RecordTestSupport.h"
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using records_test::CurrentDirectoryGuard;
using testing_support::ScriptedPrompter;
using testing_support::TempFolder;

class RecordFolderTest : public ::testing::Test {
protected:
    // Creates the nested folders below the temporary folder and moves into them, so each case
    // starts from a known current directory. It returns the full path, because
    // `LocateRecordFolder` reports full paths and tests compare against it.
    std::string enter(const std::string& relative) {
        const std::string path = dir.path() + "/" + relative;
        fs::create_directories(path);
        fs::current_path(path);
        return path;
    }
    CurrentDirectoryGuard cwd;
    TempFolder dir;
};

TEST_F(RecordFolderTest, APathHoldingDBIsTheFolderItself) {
    // "DB" can be a whole folder name's tail ("RDB"), the start of a parent's name ("DBdata" above
    // "sub"), or sit inside a name ("xDBy"). In each case the directory itself is the answer and
    // no "DB" subfolder is made.
    for (const char* folder : {"RDB", "DBdata/sub", "xDBy"}) {
        const std::string path = enter(folder);
        desk::FolderResult found = desk::LocateRecordFolder(desk::FolderUse::Read);
        ASSERT_TRUE(found.ok()) << found.reason;
        EXPECT_EQ(found.path, path);
        EXPECT_EQ(fs::current_path(), path);
        EXPECT_FALSE(fs::exists(path + "/DB"));
    }
}

TEST_F(RecordFolderTest, OtherPathsGetDBAppendedAndOnlyWritersMakeIt) {
    const std::string program = enter("program/db");  // lower-case "db" does not count
    // A reader fails when "program/db/DB" is missing. Its reason names that path, nothing is
    // created and the current directory stays where it was.
    desk::FolderResult read = desk::LocateRecordFolder(desk::FolderUse::Read);
    EXPECT_FALSE(read.ok());
    EXPECT_NE(read.reason.find(program + "/DB"), std::string::npos) << read.reason;
    EXPECT_FALSE(fs::exists(program + "/DB"));
    EXPECT_EQ(fs::current_path(), program);

    // A writer creates the missing "DB" folder and enters it. A later read from there finds "DB"
    // in the path and keeps it unchanged.
    desk::FolderResult write = desk::LocateRecordFolder(desk::FolderUse::Write);
    ASSERT_TRUE(write.ok()) << write.reason;
    EXPECT_EQ(write.path, program + "/DB");
    EXPECT_EQ(fs::current_path(), program + "/DB");
    // Now the current directory holds "DB" and is kept as it is.
    EXPECT_EQ(desk::LocateRecordFolder(desk::FolderUse::Read).path, program + "/DB");
}

// A regular file named "DB" stands where the folder would be created, so both the writing and the
// reading call fail.
TEST_F(RecordFolderTest, AFailureTellsTheUserUnderTheCallersCaption) {
    const std::string program = enter("program");
    dir.write("program/DB", "a file where the folder should be");
    ScriptedPrompter prompter;
    EXPECT_EQ(desk::RecordFolder(prompter, desk::record_caption::kMultipleReadings, desk::FolderUse::Write),
              std::nullopt);
    // The second call omits the use, so it relies on the default argument. Only its caption is
    // compared, to show the title follows the caller's caption.
    EXPECT_EQ(desk::RecordFolder(prompter, desk::record_caption::kRecordViewer), std::nullopt);
    ASSERT_EQ(prompter.prompts.size(), 2u);
    EXPECT_EQ(prompter.prompts[0].text, "Database working folder not found.");
    EXPECT_EQ(prompter.prompts[0].caption, "Vire2V Database folder check");
    EXPECT_EQ(prompter.prompts[0].buttons, ui::PromptButtons::Ok);
    EXPECT_EQ(prompter.prompts[1].caption, "RecordView Database folder check");
    EXPECT_EQ(fs::current_path(), program);
}

// The loop adds 42-character parts to "RDB" until the name reaches 600 characters: 3 + 15 × 42 =
// 633 characters, plus the temporary prefix. A path this long must still be returned whole, with
// no prompt.
TEST_F(RecordFolderTest, DeepFoldersAreUsedWhole) {
    std::string deep = "RDB";
    while (deep.size() < 600) deep += "/a-rather-long-folder-name-for-a-deep-tree";
    const std::string path = enter(deep);
    ScriptedPrompter prompter;
    EXPECT_EQ(desk::RecordFolder(prompter, desk::record_caption::kLoggingStart), path);
    EXPECT_TRUE(prompter.prompts.empty());
}

// While the writer is open, the write-ahead journal exists beside the record.
TEST_F(RecordFolderTest, DeletingARecordTakesItsJournalsAndAFailureKeepsIt) {
    const std::string folder = enter("RDB");
    desk::RecordWriter writer;
    ASSERT_TRUE(desk::OpenRecordForWriting(writer, folder, 4).ok());
    ASSERT_TRUE(desk::AppendReading(writer, 1.0, std::nullopt, {1, 2, 3}).ok());
    const std::string path = desk::RecordFilePath(folder, 4);
    ASSERT_TRUE(fs::exists(path + "-wal"));  // still open: the journal is there

    writer.Close();
    // After closing, a stray "-wal" file is planted by name; deleting the record must remove it,
    // and any "-shm", along with the database.
    dir.write("RDB/DBfile_DB4.db-wal", "left over");
    EXPECT_TRUE(desk::DeleteRecord(folder, 4).ok());
    EXPECT_FALSE(desk::RecordExists(path));
    EXPECT_FALSE(fs::exists(path + "-wal"));
    EXPECT_FALSE(fs::exists(path + "-shm"));

    // Deleting again fails because the file is gone. Number 0 fails because it names no record
    // slot.
    EXPECT_FALSE(desk::DeleteRecord(folder, 4).ok());   // nothing there
    EXPECT_FALSE(desk::DeleteRecord(folder, 0).ok());   // no such number

    // Something that cannot be removed as a file (even by root) stays, with the reason.
    fs::create_directories(desk::RecordFilePath(folder, 5) + "/inside");
    // A directory at record 5's path cannot be unlinked as a file. The error names the record, and
    // the entry stays in place.
    desk::RecordOutcome failed = desk::DeleteRecord(folder, 5);
    EXPECT_NE(failed.error.find("cannot delete record 5"), std::string::npos) << failed.error;
    EXPECT_TRUE(desk::RecordExists(desk::RecordFilePath(folder, 5)));
}

} // namespace
