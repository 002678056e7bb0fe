/*
 * Checks how one meter reply line becomes a reading: a main value and an optional second value
 * split at a comma, each read as a leading number with a point as decimal mark. Parameterized
 * cases cover signs, exponents, trailing text, a 15-character cut when there is no comma, empty
 * halves, and words or hex that yield nothing or only a leading zero. A separate test runs the
 * parse under a decimal-comma locale.
 */
#include "desk/records/store/ReadingReply.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace {

struct ReplyCase {
    const char* reply;
    std::optional<double> value;  // nothing: no reading arrived, no row
    std::optional<double> second;
};

class BurstReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(BurstReply, StoresTheValuesTheReplyCarries) {
    const ReplyCase& c = GetParam();
    const desk::MeterReading r = desk::ParseBurstReply(c.reply);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.secondValue, c.second);
}

// Without a comma, "12345678901234567" keeps only its first 15 digits; "0x1p4" stops after the
// leading 0, and "1e999" overflows to HUGE_VAL.
INSTANTIATE_TEST_SUITE_P(
    Replies, BurstReply,
    ::testing::Values(ReplyCase{"1.234E+00,5.6E-03", 1.234, 0.0056},
                      ReplyCase{"+1.23456789E+00", 1.23456789, std::nullopt},
                      ReplyCase{"+9.90000000E+37", 9.9e37, std::nullopt},
                      ReplyCase{"-0.00012", -0.00012, std::nullopt},
                      // only the first 15 characters count without a comma
                      ReplyCase{"+1.23456789E+0012345", 1.23456789, std::nullopt},
                      ReplyCase{"12345678901234567", 123456789012345.0, std::nullopt},
                      ReplyCase{"  +2.5E+01 V", 25.0, std::nullopt},
                      ReplyCase{"+1.0E+00,", 1.0, std::nullopt},
                      ReplyCase{",+3.0E+00", std::nullopt, 3.0},
                      ReplyCase{"garbage", std::nullopt, std::nullopt},
                      ReplyCase{"+1.0E+00,OVER", 1.0, std::nullopt},
                      ReplyCase{"nan", std::nullopt, std::nullopt},
                      ReplyCase{"inf", std::nullopt, std::nullopt},
                      ReplyCase{"0x1p4", 0.0, std::nullopt},
                      ReplyCase{".5e", 0.5, std::nullopt},
                      ReplyCase{"5.E-1x", 0.5, std::nullopt},
                      ReplyCase{"1e999", HUGE_VAL, std::nullopt},
                      ReplyCase{"", std::nullopt, std::nullopt}));

TEST(BurstReplyLocale, ADecimalPointIsAPointInEveryLocale) {
    // The current numeric locale is saved and restored right after the parse, so later tests keep
    // it; with no comma locale installed the test is skipped.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    const desk::MeterReading r = desk::ParseBurstReply("+1.5E+00,2.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(r.value, 1.5);
    EXPECT_EQ(r.secondValue, 2.5);
}

} // namespace
