#include "platform/profile/Encoding.h"
#include "platform/profile/Profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string LegacyFixture() {
    const char* root = std::getenv("RV_TEST_FIXTURES");
    return std::string(root ? root : "tests/fixtures") + "/profile/legacy-chinese.ini";
}

struct LegacyCase {
    const char* section;
    const char* codePage;
    const char* key;
    const char* expected;
};

TEST(ProfileEncoding, LegacyChineseSectionsDecodeToUtf8) {
    // Big5 "功" is A5 5C: its trail byte is a backslash, which must pass through
    // reading untouched. Big5 "設" is B3 5D, whose trail byte is ']'.
    const LegacyCase cases[] = {
        {"Chinese(Traditional)", "CP950", "00", "設定"},
        {"Chinese(Traditional)", "CP950", "01", "功能設定"},
        {"Chinese(Traditional)", "BIG5", "22", "開始"},
        {"Chinese(Simplify)", "CP936", "00", "设置"},
        {"Chinese(Simplify)", "GBK", "01", "功能设置"},
        {"Chinese(Simplify)", "CP936", "22", "开始"},
    };
    for (const auto& c : cases) {
        const std::string raw = profile::ReadString(LegacyFixture(), c.section, c.key, "");
        ASSERT_FALSE(raw.empty()) << c.section << " " << c.key << ": fixture not read";
        EXPECT_FALSE(profile::IsValidUtf8(raw)) << c.section << " " << c.key;
        EXPECT_EQ(profile::DecodeToUtf8(raw, c.codePage), c.expected) << c.section << " " << c.key;
    }
}

TEST(ProfileEncoding, Utf8IsLeftAsItIs) {
    // Valid UTF-8 that would also be legal code-page bytes must not be converted again.
    const std::string utf8 = "功能設定 Setting";
    EXPECT_EQ(profile::DecodeToUtf8(utf8, "CP950"), utf8);
    EXPECT_EQ(profile::DecodeToUtf8("plain", "GBK"), "plain");
}

TEST(ProfileEncoding, BadBytesBecomeReplacementCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    // 0xFF is no Big5 lead byte; a lead byte at the very end has no partner.
    EXPECT_EQ(profile::ConvertToUtf8("a\xFF" "b\xA5", "CP950"), "a" + replacement + "b" + replacement);
    // Without a usable code page, only the bytes that are not UTF-8 are replaced.
    EXPECT_EQ(profile::ConvertToUtf8("\xC3\xA9\xB3]", "NO-SUCH-CODE-PAGE"), "\xC3\xA9" + replacement + "]");
    EXPECT_EQ(profile::DecodeToUtf8("x\x80y", ""), "x" + replacement + "y");
}

TEST(ProfileEncoding, Utf8Validation) {
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"ascii", true},
        {"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", true},  // é 中 😀
        {"\xC0\xAF", false},                            // overlong '/'
        {"\xE0\x80\xAF", false},                        // overlong, three bytes
        {"\xED\xA0\x80", false},                        // surrogate
        {"\xF4\x90\x80\x80", false},                    // above U+10FFFF
        {"\xE4\xB8", false},                            // cut short
        {"\xB3\x5D\xA9\x77", false},                    // Big5 "設定"
    };
    for (const auto& c : cases) EXPECT_EQ(profile::IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

} // namespace
