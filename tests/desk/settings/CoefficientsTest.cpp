// The sensor coefficients of "USER" and "SPRTD": their boxes, the range checks
// in order, and Submit's handling of entries it cannot use.
#include "SimulatedBench.h"
#include "desk/settings/SensorCoefficients.h"

#include <gtest/gtest.h>

namespace {

using namespace settings_test;
using namespace desk;
using namespace desk::settings;

// One field set to one value while the others stay inside their ranges; message holds the expected
// refusal text, or nullptr when the value must be accepted.
struct Bound {
    CoefficientSensor sensor;
    // Index into Coefficients; USER rows use fields 0 to 3 and SPRTD rows use fields 0 to 5.
    std::size_t field;
    double value;
    const char* message;  // nullptr: accepted
};

// Prints sensor, field and value, so a failing boundary row can be told apart from its neighbours.
void PrintTo(const Bound& b, std::ostream* out) {
    *out << (b.sensor == CoefficientSensor::User ? "USER" : "SPRTD") << " field " << b.field << " = " << b.value;
}

class CoefficientBounds : public ::testing::TestWithParam<Bound> {};

// CheckCoefficients returns an optional message; the baseline arrays keep every other field valid,
// so only the field under test can trigger a refusal.
TEST_P(CoefficientBounds, AreInclusive) {
    const Bound& b = GetParam();
    // Every other field at a value inside its range.
    Coefficients values = b.sensor == CoefficientSensor::User ? Coefficients{0.004, 0.5, 1, 100, 0, 0}
                                                              : Coefficients{100, 0, 0, 0, 0, 0};
    values[b.field] = b.value;
    const auto message = CheckCoefficients(b.sensor, values);
    if (b.message == nullptr) {
        // The streamed *message is evaluated only on failure, which here means the optional holds
        // a value.
        EXPECT_FALSE(message.has_value()) << *message;
    } else {
        // value_or turns an unexpected acceptance into a readable mismatch instead of the
        // exception value() would throw.
        EXPECT_EQ(message.value_or("<accepted>"), b.message);
    }
}

constexpr auto User = CoefficientSensor::User;
constexpr auto Sprtd = CoefficientSensor::Sprtd;
const char* const kAlpha = "ALPHA range is 0 - 0.01\xEF\xBC\x8Cplease re-enter.";
const char* const kRZero = "R-ZERO range is 10 - 1000\xEF\xBC\x8Cplease re-enter.";

// Both ends of each range are accepted and values just beyond them are refused: alpha accepts 0
// and 0.01 but refuses 0.0100001 and -1e-15, and R-zero accepts 10 and 1000 but refuses 9.999 and
// 1000.001.
INSTANTIATE_TEST_SUITE_P(Fields, CoefficientBounds, ::testing::Values(
    Bound{User, 0, 0.0, nullptr}, Bound{User, 0, 0.01, nullptr}, Bound{User, 0, 0.0100001, kAlpha},
    Bound{User, 0, -1e-15, kAlpha},
    Bound{User, 1, 1.0, nullptr}, Bound{User, 1, 1.0000001, "BETA range is 0 - 1\xEF\xBC\x8Cplease re-enter."},
    Bound{User, 2, 5.0, nullptr}, Bound{User, 2, -0.5, "DELTA range is 0 - 5\xEF\xBC\x8Cplease re-enter."},
    Bound{User, 3, 10.0, nullptr}, Bound{User, 3, 1000.0, nullptr}, Bound{User, 3, 9.999, kRZero},
    Bound{User, 3, 1000.001, kRZero},
    Bound{Sprtd, 0, 10.0, nullptr}, Bound{Sprtd, 0, 1000.0, nullptr}, Bound{Sprtd, 0, 0.0, kRZero},
    Bound{Sprtd, 1, -1.0, nullptr}, Bound{Sprtd, 1, -1.0000001, "A4 range is (-1) - 1\xEF\xBC\x8Cplease re-enter."},
    Bound{Sprtd, 2, 1.0, nullptr}, Bound{Sprtd, 2, 1.5, "B4 range is (-1) - 1\xEF\xBC\x8Cplease re-enter."},
    Bound{Sprtd, 3, 1.01, "A7 range is (-1) - 1\xEF\xBC\x8Cplease re-enter."},
    Bound{Sprtd, 4, -2, "B7 range is (-1) - 1\xEF\xBC\x8Cplease re-enter."},
    Bound{Sprtd, 5, 1.0, nullptr}, Bound{Sprtd, 5, 1.0000001, "C7 range is (-1) - 1\xEF\xBC\x8Cplease re-enter."}));

// Several fields are out of range in each call, but only the lowest-indexed one is reported: for
// USER, alpha 0.5 is named ahead of beta 7, delta 9 and R-zero 0; for SPRTD, B7 is named ahead of
// C7.
TEST(CoefficientChecks, OnlyTheFirstFieldOutOfRangeIsNamed) {
    EXPECT_EQ(CheckCoefficients(User, {0.5, 7, 9, 0, 0, 0}).value_or(""), kAlpha);
    EXPECT_EQ(CheckCoefficients(Sprtd, {100, 0, 0, 0, 5, 5}).value_or(""),
              "B7 range is (-1) - 1\xEF\xBC\x8Cplease re-enter.");
}

// Which coefficient boxes and labels are shown, and what they are called, follows both the
// function and the sensor chosen.
TEST(CoefficientBoxes, FollowTheSensorPicked) {
    SimulatedBench bench(kRv7320);
    auto& form = bench.form();
    // The sensor list starts on its first entry, which uses no coefficients, so every box is
    // hidden.
    bench.session->functionSelected(10);
    for (const auto& box : form.coefficientBoxes) EXPECT_FALSE(box.visible);

    bench.session->rangeSelected(7);  // USER
    const std::vector<std::string> user = {"Alpha", "Beta", "Delta", "R-zero"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(form.coefficientBoxes[i].visible, i < 4) << i;
        EXPECT_EQ(form.coefficientLabels[i].visible, i < 4) << i;
        if (i < 4) {
            EXPECT_EQ(form.coefficientLabels[i].text, user[i]);
        }
    }
    form.coefficientBoxes[0].text = "0.004";

    bench.session->rangeSelected(6);  // SPRTD relabels the same boxes and clears them
    const std::vector<std::string> sprtd = {"R-zero", "A4", "B4", "A7", "B7", "C7"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(form.coefficientBoxes[i].visible);
        EXPECT_EQ(form.coefficientLabels[i].text, sprtd[i]);
        EXPECT_EQ(form.coefficientBoxes[i].text, "0");
    }
    // Sensor 0 needs no coefficients, so all six boxes are hidden again.
    bench.session->rangeSelected(0);
    for (const auto& box : form.coefficientBoxes) EXPECT_FALSE(box.visible);
    bench.session->rangeSelected(7);
    bench.session->functionSelected(0);  // another function hides them all
    for (const auto& label : form.coefficientLabels) EXPECT_FALSE(label.visible);
}

// The sensor type is written and read back before the values are checked, so the refusal comes
// after SENS:TEMP:RTD:TYPE? and the meter keeps USER; the prompt uses a single Ok button and no
// caption.
TEST(CoefficientSubmit, AValueOutOfRangeStopsAfterTheSensorTypeIsSet) {
    SimulatedBench bench(kRv7320);
    bench.choose(10, 7, 0);
    for (std::size_t i = 0; i < 4; ++i) bench.form().coefficientBoxes[i].text = "2";  // alpha and delta too big
    bench.sent.clear();
    EXPECT_EQ(bench.session->ApplySettings(), SubmitOutcome::Refused);
    EXPECT_EQ(bench.sent, Lines("CONF:TEMP|func?|SENS:TEMP:RTD:TYPE USER|SENS:TEMP:RTD:TYPE?"));
    ASSERT_EQ(bench.prompter.prompts.size(), 1u);
    EXPECT_EQ(bench.prompter.prompts[0].text, kAlpha);
    EXPECT_EQ(bench.prompter.prompts[0].caption, "");
    EXPECT_EQ(bench.prompter.prompts[0].buttons, ui::PromptButtons::Ok);
    EXPECT_EQ(bench.direct("SENS:TEMP:RTD:TYPE?\n"), "USER");
}

// A first valid Submit stores known coefficients; the second attempt then shows that a non-numeric
// box is refused with InvalidEntry before any command is sent.
TEST(CoefficientSubmit, ABoxThatIsNotANumberStopsSubmitBeforeAnythingIsSent) {
    SimulatedBench bench(kRv7310);
    bench.choose(10, 7, 0);
    auto& boxes = bench.form().coefficientBoxes;
    boxes[0].text = "0.004";
    boxes[1].text = "0.5";
    boxes[2].text = "1";
    boxes[3].text = "100";
    ASSERT_EQ(bench.session->ApplySettings(), SubmitOutcome::Done);
    ASSERT_TRUE(bench.prompter.prompts.empty());

    // Box 0 is changed too, so the checks below can show that a valid neighbour is not taken in
    // while another box is invalid.
    boxes[0].text = "0.005";
    boxes[1].text = "abc";
    bench.sent.clear();
    EXPECT_EQ(bench.session->ApplySettings(), SubmitOutcome::InvalidEntry);
    EXPECT_TRUE(bench.sent.empty());
    EXPECT_EQ(bench.prompter.texts(), std::vector<std::string>{"Please enter a number for Beta."});
    EXPECT_EQ(boxes[1].text, "0.5");  // the value it held before
    EXPECT_EQ(bench.session->coefficients()[0], 0.004);  // nothing was taken from the boxes
    // The meter still holds the alpha of the first Submit, printed with fifteen decimals.
    EXPECT_EQ(bench.direct("SENS:TEMP:RTD:ALPH?\n"), "0.004000000000000");
}

} // namespace
