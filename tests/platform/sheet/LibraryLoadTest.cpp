// The workbook and zip libraries are opened when first used; one that cannot
// be opened, or lacks a call, is reported and never half-used.
#include "platform/sheet/XlsxLibrary.h"
#include "platform/sheet/ZipLibrary.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* library;
    const char* why;  // part of the loader's own reason
};

const Case kCases[] = {{"libthat-is-not-there.so.4", "libthat-is-not-there.so.4"},
                       // a library that loads but has none of the calls
                       {"libc.so.6", "undefined symbol"}};

TEST(SheetLibraries, AMissingLibraryOrCallIsReportedAndNoCallIsHandedOut) {
    for (const Case& c : kCases) {
        sheet::XlsxCalls xlsx;
        std::string error;
        EXPECT_FALSE(sheet::LoadXlsx(c.library, xlsx, error)) << c.library;
        EXPECT_EQ(error.rfind("the workbook library could not be loaded: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(xlsx.workbookNewOpt, nullptr);

        sheet::ZipCalls zip;
        error.clear();
        EXPECT_FALSE(sheet::LoadZip(c.library, zip, error)) << c.library;
        EXPECT_EQ(error.rfind("the zip library could not be loaded: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(zip.open, nullptr);
    }
}

TEST(SheetLibraries, TheInstalledLibrariesResolveEveryCallOnce) {
    std::string error;
    const sheet::XlsxCalls* xlsx = sheet::Xlsx(&error);
    ASSERT_NE(xlsx, nullptr) << error;
    EXPECT_NE(xlsx->worksheetWriteString, nullptr);
    EXPECT_EQ(sheet::Xlsx(), xlsx);
    const sheet::ZipCalls* zip = sheet::Zip(&error);
    ASSERT_NE(zip, nullptr) << error;
    EXPECT_NE(zip->close, nullptr);
    EXPECT_EQ(sheet::Zip(), zip);
}

} // namespace
