/*
 * Pins down how FindString and ReadString locate a value in INI text: case-insensitive section and
 * key matching, the first match winning, blank trimming, removal of matching quotes, comments,
 * CRLF and a byte order mark. Each ReadCase writes its text to a temporary file and states the
 * expected value, with nullopt meaning missing, so ReadString must answer with its default there.
 * Further tests cover SectionNames, KeysOf, ReadSection and the UTF-8-aware CutToLength.
 */
#include "platform/profile/Profile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using testing_support::TempFolder;

struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    // An empty string and nullopt differ: "k=" is present with an empty value, whereas an absent
    // key is missing.
    std::optional<std::string> expected;  // nullopt: the key counts as missing
};

// Google Test uses this to show a failing parameter; printing only the name keeps whole file texts
// out of the output.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadRules : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadRules, FindsTheValueTheWindowsRulesGive) {
    const ReadCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.write("case.ini", c.file);
    // Both readers are checked against the same case, so the present-but-empty and missing
    // outcomes cannot drift apart between them.
    EXPECT_EQ(profile::FindString(path, c.section, c.key), c.expected);
    // ReadString agrees, answering the default only where the key is missing.
    EXPECT_EQ(profile::ReadString(path, c.section, c.key, "<default>"), c.expected.value_or("<default>"));
}

// The two headers differ only in case, so they name the same section; lookup stops in the first,
// which is why onlyLater in the second is never found.
const std::string kSectionTwice = "[Lang]\nk=first\n[LANG]\nk=second\nonlyLater=2\n";

// Keys match as text, not as numbers: "01" and "1" are separate keys and "001" finds neither.
// Quotes are removed only when the first and last characters are the same quote; a semicolon is a
// comment only at the start of a line, after blanks. The lambda turns each case name into the test
// name, so names must stay unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Profile, ReadRules,
    testing::Values(
        ReadCase{"SectionIgnoresCase", "[English(U.S)]\r\n01=a\r\n", "english(u.s)", "01", "a"},
        ReadCase{"KeyIgnoresCase", "[S]\nAbC=x\n", "S", "aBc", "x"},
        ReadCase{"FirstSectionWins", kSectionTwice, "lang", "k", "first"},
        ReadCase{"LaterSameSectionIsNotMerged", kSectionTwice, "Lang", "onlyLater", std::nullopt},
        ReadCase{"FirstKeyWins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        ReadCase{"LeadingZeroKey", "[S]\n1=one\n01=zero-one\n", "S", "01", "zero-one"},
        ReadCase{"KeyWithoutZero", "[S]\n01=zero-one\n1=one\n", "S", "1", "one"},
        ReadCase{"MoreZerosIsAnotherKey", "[S]\n01=zero-one\n1=one\n", "S", "001", std::nullopt},
        ReadCase{"EmptyValueIsPresent", "[S]\nk=\n", "S", "k", ""},
        ReadCase{"BlankValueIsPresent", "[S]\nk =  \t\n", "S", "k", ""},
        ReadCase{"MissingKey", "[S]\nk=v\n", "S", "other", std::nullopt},
        ReadCase{"MissingSection", "[S]\nk=v\n", "T", "k", std::nullopt},
        ReadCase{"EntriesOfNextSectionDoNotCount", "[A]\nx=1\n[B]\ny=2\n", "A", "y", std::nullopt},
        ReadCase{"KeysBeforeAnySectionBelongToNone", "k=orphan\n[S]\nx=1\n", "S", "k", std::nullopt},
        ReadCase{"BlanksAroundKeyAndValue", "[S]\n  k \t=  v v \t\n", "S", "k", "v v"},
        ReadCase{"BlanksInsideHeader", "  [ S ]  \nk=v\n", "S", "k", "v"},
        ReadCase{"DoubleQuotesRemoved", "[S]\nk=\"  padded  \"\n", "S", "k", "  padded  "},
        ReadCase{"SingleQuotesRemoved", "[S]\nk='single'\n", "S", "k", "single"},
        ReadCase{"EmptyQuotes", "[S]\nk=\"\"\n", "S", "k", ""},
        ReadCase{"UnmatchedQuotesKept", "[S]\nk=\"mixed'\n", "S", "k", "\"mixed'"},
        ReadCase{"LoneQuoteKept", "[S]\nk=\"\n", "S", "k", "\""},
        ReadCase{"InnerQuotesKept", "[S]\nk=say \"hi\" now\n", "S", "k", "say \"hi\" now"},
        ReadCase{"CrlfLeavesNoCarriageReturn", "[S]\r\nk=v\r\nm=w\r\n", "S", "m", "w"},
        ReadCase{"CommentLineIgnored", "[S]\n;k=hidden\n  ; k=also hidden\nk=shown\n", "S", "k", "shown"},
        ReadCase{"SemicolonInValueIsText", "[S]\nk=v ; not a comment\n", "S", "k", "v ; not a comment"},
        ReadCase{"ValueMayHoldEquals", "[S]\nk=a=b\n", "S", "k", "a=b"},
        ReadCase{"LineWithoutEqualsIgnored", "[S]\njunk\nk=v\n", "S", "junk", std::nullopt},
        ReadCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF[S]\nk=v", "S", "k", "v"},
        ReadCase{"UnterminatedLastLine", "[S]\nk=last", "S", "k", "last"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Every reader gives its empty answer for a missing file; ReadSection gives nullopt, not an empty
// list.
TEST(ProfileRead, MissingFileGivesTheDefault) {
    TempFolder folder;
    const std::string path = folder.file("absent.ini");
    EXPECT_EQ(profile::FindString(path, "S", "k"), std::nullopt);
    EXPECT_EQ(profile::ReadString(path, "S", "k", "fallback"), "fallback");
    EXPECT_TRUE(profile::SectionNames(path).empty());
    EXPECT_TRUE(profile::KeysOf(path, "S").empty());
    EXPECT_EQ(profile::ReadSection(path, "S"), std::nullopt);
}

// The readers treat a folder like an absent file and return the default.
TEST(ProfileRead, ADirectoryReadsAsMissing) {
    TempFolder folder;
    EXPECT_EQ(profile::ReadString(folder.path(), "S", "k", "fallback"), "fallback");
}

// The default limit is 4095 bytes: the 4095-byte value comes back whole, the 5000-byte one is cut
// to 4095, and an explicit limit of 10 gives 10 bytes.
TEST(ProfileRead, LongValueIsCutAtTheMaximum) {
    TempFolder folder;
    const std::string path = folder.write("long.ini", "[S]\nexact=" + std::string(4095, 'x') +
                                                          "\nlong=" + std::string(5000, 'y') + "\n");
    EXPECT_EQ(profile::ReadString(path, "S", "exact", ""), std::string(4095, 'x'));
    EXPECT_EQ(profile::ReadString(path, "S", "long", ""), std::string(4095, 'y'));
    EXPECT_EQ(profile::ReadString(path, "S", "long", "", 10), std::string(10, 'y'));
    // The default is subject to the same cut: "a default" with a limit of 3 becomes "a d".
    EXPECT_EQ(profile::ReadString(path, "S", "missing", "a default", 3), "a d");
    // ReadSection hands over whole values; cutting is the reader's choice.
    EXPECT_EQ(profile::ReadSection(path, "S")->at(1).value.size(), 5000u);
}

struct CutCase {
    const char* text;
    std::size_t max;
    const char* expected;
};

// A multi-byte sequence that does not fit completely is dropped, so the result can be shorter than
// the limit: two euro signs (6 bytes) cut at 5 keep only 3 bytes.
TEST(ProfileRead, CutNeverSplitsAUtf8Sequence) {
    const CutCase cases[] = {
        {"a\xC3\xA9", 2, "a"},                          // é would lose its second byte
        {"a\xC3\xA9", 3, "a\xC3\xA9"},                  // fits exactly
        {"\xE2\x82\xAC\xE2\x82\xAC", 4, "\xE2\x82\xAC"},  // € €: one byte into the second
        {"\xE2\x82\xAC\xE2\x82\xAC", 5, "\xE2\x82\xAC"},  // two bytes into the second
        {"\xF0\x9F\x98\x80!", 3, ""},                   // a four-byte sequence cut short
        {"\xF0\x9F\x98\x80!", 4, "\xF0\x9F\x98\x80"},
        {"abc", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(profile::CutToLength(c.text, c.max), c.expected) << "max " << c.max;
}

// The file mixes a head comment, a hidden ;c key, a case-duplicate B, a second [ZETA] and an empty
// [Mid]. Names come once each, in file order, with their first spelling, so ZETA is not listed.
TEST(ProfileRead, SectionNamesAndKeysInFileOrderEachOnce) {
    TempFolder folder;
    const std::string path = folder.write("list.ini",
                                          "; head\r\n[Zeta]\r\nb=1\r\n;c=hidden\r\na=2\r\nB=3\r\n\r\n"
                                          "[alpha]\r\nx=1\r\n[ZETA]\r\nlater=1\r\n[Mid]\r\n");
    EXPECT_EQ(profile::SectionNames(path), (std::vector<std::string>{"Zeta", "alpha", "Mid"}));
    // Only the first Zeta section counts and B repeats b, so the keys are b then a; later belongs
    // to the second section.
    EXPECT_EQ(profile::KeysOf(path, "zeta"), (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(profile::KeysOf(path, "Mid").empty());
    EXPECT_TRUE(profile::KeysOf(path, "nowhere").empty());
    // Unlike KeysOf, ReadSection keeps the duplicate B as a third entry with its own value.
    const auto entries = profile::ReadSection(path, "Zeta");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ(entries->at(2).key, "B");
    EXPECT_EQ(entries->at(2).value, "3");
}

} // namespace
