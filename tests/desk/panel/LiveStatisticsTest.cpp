// Running statistics and the limit test of a run: the numbers against a
// direct computation, what is left out, the limits at their bounds, the
// limits kept across restarts, and the reading cycle feeding them.
#include "PanelFixture.h"

#include "desk/panel/LiveStatistics.h"
#include "desk/panel/Reading.h"
#include "desk/panel/StatisticsSettings.h"
#include "support/ScopedEnv.h"

#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace desk::panel;

// One series for the parameterised test. `value` maps a reading's index to its value and is called
// once per reading by the test and twice by `twoPass`, so it must give the same result for the
// same index. When `sumOfSquaresFails` is set, the test also requires the naive one-pass formula
// to miss the two-pass variance by more than 1%.
struct SeriesCase {
    const char* name;
    std::int64_t count;
    std::function<double(std::int64_t)> value;
    bool sumOfSquaresFails;   // the fixture really is hard: the naive formula is far off
};

// Mean and sample variance the textbook way: a pass for the mean, a second
// pass over the distances from it.
struct TwoPass {
    double mean = 0, variance = 0, minimum = 0, maximum = 0;
};
// Expects `count` of at least 1. The first pass sums in long double and tracks the extremes. The
// second pass sums squared distances from the mean after that mean has been rounded to double,
// which is the same mean the test compares against.
TwoPass twoPass(const SeriesCase& c) {
    long double sum = 0;
    // The extremes start at the far ends of the double range, so the first value replaces both. In
    // OneReading, -2.5 becomes both minimum and maximum.
    TwoPass r{0, 0, std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
    for (std::int64_t i = 0; i < c.count; ++i) {
        const double v = c.value(i);
        sum += v;
        r.minimum = std::min(r.minimum, v);
        r.maximum = std::max(r.maximum, v);
    }
    r.mean = static_cast<double>(sum / c.count);
    long double squares = 0;
    for (std::int64_t i = 0; i < c.count; ++i) {
        const long double d = static_cast<long double>(c.value(i)) - r.mean;
        squares += d * d;
    }
    // Sample variance divides by n-1. TwoReadings {1, 3} gives mean 2 and squares 1 + 1 = 2, so
    // the variance is 2 / 1 = 2. A single reading leaves 0 here, but the test returns before
    // comparing variances in that case.
    r.variance = c.count > 1 ? static_cast<double>(squares / (c.count - 1)) : 0;
    return r;
}

// Uses (Σv² − (Σv)²/n) / (n − 1), all in double. For ten million values near 1e6, Σv² is about
// 1e19, where doubles are 2048 apart. The true sum of squared distances is only about 0.83, so the
// subtraction leaves rounding noise.
double sumOfSquaresVariance(const SeriesCase& c) {
    double sum = 0, squares = 0;
    for (std::int64_t i = 0; i < c.count; ++i) {
        const double v = c.value(i);
        sum += v;
        squares += v * v;
    }
    const double n = static_cast<double>(c.count);
    return (squares - sum * sum / n) / (n - 1);
}

class RunningStatistics : public ::testing::TestWithParam<SeriesCase> {};

// Every value goes through `Add`. The minimum and maximum must match exactly, because no
// arithmetic is involved. The mean tolerance is 1e-12 relative, but never below 1e-12 absolute;
// for a mean near 1e6 that allows about 1e-6.
TEST_P(RunningStatistics, MatchTheTwoPassComputation) {
    const SeriesCase& c = GetParam();
    desk::ReadingStatistics s;
    for (std::int64_t i = 0; i < c.count; ++i) s.Add(c.value(i));
    const TwoPass expected = twoPass(c);
    ASSERT_EQ(s.count(), c.count);
    EXPECT_EQ(*s.minimum(), expected.minimum);
    EXPECT_EQ(*s.maximum(), expected.maximum);
    EXPECT_NEAR(*s.mean(), expected.mean, 1e-12 * std::max(1.0, std::fabs(expected.mean)));
    // With fewer than two readings, variance and deviation must be empty rather than zero.
    if (c.count < 2) {
        EXPECT_FALSE(s.variance());
        EXPECT_FALSE(s.standardDeviation());
        return;
    }
    const double sd = std::sqrt(expected.variance);
    // The 1e-300 keeps the tolerance above zero when the expected variance is 0, as in Constant.
    // There the running variance has to come out as 0 as well.
    EXPECT_NEAR(*s.variance(), expected.variance, 1e-7 * expected.variance + 1e-300);
    EXPECT_NEAR(*s.standardDeviation(), sd, 1e-7 * sd + 1e-300);
    // This confirms that the series defeats the naive formula, so passing the comparison above
    // means something.
    if (c.sumOfSquaresFails) {
        const double naive = sumOfSquaresVariance(c);
        EXPECT_GT(std::fabs(naive - expected.variance), 0.01 * expected.variance) << "naive " << naive;
    }
}

// Readings of a 6-digit display: 1e6 with a spread in the fourth decimal,
// spread out evenly so the expected figures are known in closed form too.
double nearMillion(std::int64_t i) { return 1e6 + static_cast<double>((i * 7919) % 1000) * 1e-6; }

// Each case's name becomes the gtest parameter name. TenMillionNearAMillion makes two
// ten-million-value passes in `twoPass`, plus one for the statistics and one for the naive check.
INSTANTIATE_TEST_SUITE_P(Series, RunningStatistics, ::testing::Values(
    SeriesCase{"OneReading", 1, [](std::int64_t) { return -2.5; }, false},
    SeriesCase{"TwoReadings", 2, [](std::int64_t i) { return i == 0 ? 1.0 : 3.0; }, false},
    SeriesCase{"Constant", 1000, [](std::int64_t) { return 0.1; }, false},
    SeriesCase{"MixedSigns", 10001, [](std::int64_t i) { return std::sin(static_cast<double>(i)) * 1e-3 - 2e-4; }, false},
    SeriesCase{"TenMillionNearAMillion", 10000000, nearMillion, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunningStatisticsSpread, TenMillionNearAMillionHasTheKnownDeviation) {
    // The values run through 0..999 micro-units evenly: the deviation of a
    // uniform set of 1000 steps is 1e-6 * sqrt((1000^2 - 1) / 12) (times n/(n-1)).
    desk::ReadingStatistics s;
    // 7919 shares no factor with 1000, so each block of 1000 consecutive indices hits every
    // micro-unit 0..999 once. The ten million indices make 10000 whole blocks, which puts the mean
    // exactly at 1e6 + 499.5e-6.
    for (std::int64_t i = 0; i < 10000000; ++i) s.Add(nearMillion(i));
    const double n = 1e7;
    // sqrt((1e6 − 1) / 12) is about 288.675, so the expected deviation is about 2.88675e-4, with a
    // tolerance of one part in a million.
    const double expected = 1e-6 * std::sqrt((1000.0 * 1000.0 - 1) / 12 * n / (n - 1));
    EXPECT_NEAR(*s.standardDeviation(), expected, 1e-6 * expected);
    // Doubles near 1e6 are about 1.16e-10 apart, so 1e-9 allows only a few of those steps.
    EXPECT_NEAR(*s.mean(), 1e6 + 499.5e-6, 1e-9);
}

// Main values traced: 1.0 and 3.0 are counted; ±9.9e37 and 9.9e20 are overloads; NaN is neither
// counted nor an overload. That gives count 2, three overloads and mean 2. Second values:
// `kNoSecondValue` is skipped, 2.0 is counted and 9.9e37 is one overload. Positions 4 and -1
// change none of the channels checked.
TEST(LiveStatistics, OverloadsMarkersAndUnreadableValuesAreLeftOut) {
    LiveStatistics live;
    live.startRun();
    live.add(0, 1.0, kNoSecondValue);
    live.add(0, 9.9e37, kNoSecondValue);     // overload
    live.add(0, -9.9e37, 2.0);               // negative overload, second value arrived
    live.add(0, 3.0, 9.9e37);                // second display overloaded
    live.add(0, std::nan(""), kNoSecondValue);
    live.add(0, 9.9e20, kNoSecondValue);     // at the threshold: overload
    live.add(1, 5.0, kNoSecondValue);
    live.add(4, 7.0, 7.0);                   // no such position
    live.add(-1, 7.0, 7.0);

    const ChannelStatistics& main = live.channel(0, ReadingPart::Main);
    EXPECT_EQ(main.readings.count(), 2);
    EXPECT_EQ(main.overloads, 3);
    EXPECT_EQ(*main.readings.mean(), 2.0);
    EXPECT_EQ(*main.readings.maximum(), 3.0);
    const ChannelStatistics& second = live.channel(0, ReadingPart::Second);
    EXPECT_EQ(second.readings.count(), 1);
    EXPECT_EQ(second.overloads, 1);
    EXPECT_EQ(live.channel(1, ReadingPart::Main).readings.count(), 1);
    EXPECT_FALSE(live.channel(1, ReadingPart::Second).used());
    for (int p = 2; p < LiveStatistics::kPositions; ++p) EXPECT_FALSE(live.channel(p, ReadingPart::Main).used());

    // Only used channels get a line, in position order with MAIN before 2ND, labelled by the
    // position plus one. Values have seven decimals. "std dev" appears only from two readings on:
    // {1, 3} gives sqrt(2) ≈ 1.4142136.
    const auto lines = SummaryLines(live);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "1 MAIN: count 2, min 1.0000000, max 3.0000000, mean 2.0000000, std dev 1.4142136, overloads 3");
    EXPECT_EQ(lines[1], "1 2ND: count 1, min 2.0000000, max 2.0000000, mean 2.0000000, overloads 1");
    EXPECT_EQ(lines[2], "2 MAIN: count 1, min 5.0000000, max 5.0000000, mean 5.0000000, overloads 0");
}

struct LimitCase {
    const char* name;
    std::optional<double> low, high;
    double value;
    bool passes;
};

class Limits : public ::testing::TestWithParam<LimitCase> {};

// Limits are set before `startRun` on position 2's second value, while the main value 0.0 has
// none. A notice is pending exactly when the reading failed, and only that part counts a failure.
TEST_P(Limits, AReadingOnALimitPasses) {
    const LimitCase& c = GetParam();
    LiveStatistics live;
    live.setLimits(2, ReadingPart::Second, {c.low, c.high});
    live.startRun();
    live.add(2, 0.0, c.value);
    const ChannelStatistics& channel = live.channel(2, ReadingPart::Second);
    EXPECT_EQ(channel.lastFailed, !c.passes);
    EXPECT_EQ(channel.failures, c.passes ? 0 : 1);
    EXPECT_EQ(live.takeFailureNotice().has_value(), !c.passes);
    EXPECT_EQ(live.channel(2, ReadingPart::Main).failures, 0);  // other part, no limits
}

// `nextafter` moves one double past each limit, so the inclusive bounds are checked at the finest
// step. Unlike the statistics, overloads do take part in the limit test: +9.9e37 fails a high
// limit of 10, while −9.9e37 passes when only a high limit exists.
INSTANTIATE_TEST_SUITE_P(Bounds, Limits, ::testing::Values(
    LimitCase{"OnLow", 1.0, 2.0, 1.0, true},
    LimitCase{"OnHigh", 1.0, 2.0, 2.0, true},
    LimitCase{"JustBelowLow", 1.0, 2.0, std::nextafter(1.0, 0.0), false},
    LimitCase{"JustAboveHigh", 1.0, 2.0, std::nextafter(2.0, 3.0), false},
    LimitCase{"NegativeLimits", -2.0, -1.0, -1.5, true},
    LimitCase{"OnlyLow", -1.0, std::nullopt, 1e15, true},
    LimitCase{"OnlyHighFails", std::nullopt, 0.0, 1e-12, false},
    LimitCase{"LowEqualsHigh", 0.5, 0.5, 0.5, true},
    LimitCase{"OverloadAboveHigh", std::nullopt, 10.0, 9.9e37, false},
    LimitCase{"NegativeOverloadUnderHighOnly", std::nullopt, 10.0, -9.9e37, true},
    LimitCase{"NoLimits", std::nullopt, std::nullopt, 9.9e37, true}),
    [](const auto& info) { return std::string(info.param.name); });

// 1.5 and −0.5 both fail, but only the first failure gives a notice, and taking it clears it.
// After `reset`, 2.0 fails again without a new notice. The counts of 1 show that `reset` dropped
// the earlier failures and readings. `startRun` empties the channels and lets the next failure be
// announced.
TEST(LiveStatistics, TheFirstFailureOfARunIsAnnouncedOnce) {
    LiveStatistics live;
    live.setLimits(0, ReadingPart::Main, {0.0, 1.0});
    live.startRun();
    live.add(0, 0.5, kNoSecondValue);
    EXPECT_FALSE(live.takeFailureNotice());
    live.add(0, 1.5, kNoSecondValue);
    live.add(0, -0.5, kNoSecondValue);
    EXPECT_EQ(live.takeFailureNotice(), "Limit test failed: 1 MAIN read 1.5000000, above the high limit 1.0000000");
    EXPECT_FALSE(live.takeFailureNotice());
    live.reset();  // clears the figures, not the run
    live.add(0, 2.0, kNoSecondValue);
    EXPECT_FALSE(live.takeFailureNotice());
    EXPECT_EQ(live.channel(0, ReadingPart::Main).failures, 1);
    EXPECT_EQ(live.channel(0, ReadingPart::Main).readings.count(), 1);
    live.startRun();
    EXPECT_FALSE(live.channel(0, ReadingPart::Main).used());
    live.add(0, -3.0, kNoSecondValue);
    EXPECT_EQ(live.takeFailureNotice(), "Limit test failed: 1 MAIN read -3.0000000, below the low limit 0.0000000");
    // `startRun` kept the limits set before the first run.
    EXPECT_EQ(live.limits(0, ReadingPart::Main), (ReadingLimits{0.0, 1.0}));  // limits outlive runs
}

// The save goes to a folder that does not exist yet, so saving has to create it. `fresh` already
// holds a limit at position 2 that the file lacks; loading must clear it. Values like 1e-9 and
// 123456.789012345 are compared exactly, so the file must keep enough digits to read back the same
// double.
TEST(StatisticsSettingsFile, LimitsAndVisibilitySurviveARestart) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string configFolder = folder.path().toStdString() + "/not/yet/made";
    {
        LiveStatistics live;
        live.setLimits(0, ReadingPart::Main, {-1.25, 1e-9});
        live.setLimits(1, ReadingPart::Second, {std::nullopt, 123456.789012345});
        live.setLimits(3, ReadingPart::Main, {0.1, std::nullopt});
        const StatisticsSettings settings(configFolder);
        ASSERT_TRUE(settings.saveLimits(live));
        ASSERT_TRUE(settings.setVisible(true));
    }
    LiveStatistics fresh;
    fresh.setLimits(2, ReadingPart::Main, {5.0, 6.0});  // anything not in the file is no limit
    const StatisticsSettings again(configFolder);
    again.loadLimits(fresh);
    EXPECT_EQ(fresh.limits(0, ReadingPart::Main), (ReadingLimits{-1.25, 1e-9}));
    EXPECT_EQ(fresh.limits(1, ReadingPart::Second), (ReadingLimits{std::nullopt, 123456.789012345}));
    EXPECT_EQ(fresh.limits(3, ReadingPart::Main), (ReadingLimits{0.1, std::nullopt}));
    EXPECT_FALSE(fresh.limits(2, ReadingPart::Main).any());
    EXPECT_FALSE(fresh.limits(0, ReadingPart::Second).any());
    EXPECT_TRUE(again.visible());
    // A folder with no saved file reads as not visible.
    EXPECT_FALSE(StatisticsSettings(folder.path().toStdString()).visible());  // nothing saved there
}

// Keys are the position plus one, the part and the bound. "abc" leaves that low limit unset
// without losing the high limit of 2.5 beside it. "inf" leaves position 2 without a limit.
TEST(StatisticsSettingsFile, AHandEditedLimitThatIsNoNumberIsNoLimit) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const StatisticsSettings settings(folder.path().toStdString());
    QFile file(QString::fromStdString(settings.path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[limits]\n1_main_low=abc\n1_main_high=2.5\n2_main_low=inf\n");
    file.close();
    LiveStatistics live;
    settings.loadLimits(live);
    EXPECT_EQ(live.limits(0, ReadingPart::Main), (ReadingLimits{std::nullopt, 2.5}));
    EXPECT_FALSE(live.limits(1, ReadingPart::Main).any());
}

TEST(StatisticsSettingsFile, TheUsersFolderFollowsXdgConfigHome) {
    QTemporaryDir folder;
    const testing_support::ScopedEnv config("XDG_CONFIG_HOME", folder.path().toStdString());
    EXPECT_EQ(StatisticsSettings().path(), folder.path().toStdString() + "/rvdesk/statistics.ini");
}

class StatisticsOfARun : public panel_test::PanelOnBench {};

// A statistics row is labelled with the meter its position polls: each
// position its own meter in multi-device mode, else the selected meter at
// the first position only.
TEST_F(StatisticsOfARun, EachPositionIsLabelledWithTheMeterItPolls) {
    // The bench lists meters separated by semicolons, each with its USB serial. Labels read
    // model-USBTMC-serial. In single-device mode only the selected meter, index 1 here, labels
    // position 0.
    auto& p = startPanel("RV-7320,usb=L1;RV-7310,usb=L2");
    p.selectDevice(1);
    EXPECT_EQ(p.meterLabelAt(0), "RV-7310-USBTMC-L2");
    EXPECT_EQ(p.meterLabelAt(1), "");
    p.mode().multiDevice = true;
    p.applyMode();
    EXPECT_EQ(p.meterLabelAt(0), "RV-7320-USBTMC-L1");
    EXPECT_EQ(p.meterLabelAt(1), "RV-7310-USBTMC-L2");
    EXPECT_EQ(p.meterLabelAt(2), "") << "no meter at the third position";
    // With a meter label, the label and the part name form the row label. Without one, the row is
    // labelled by the position plus one.
    EXPECT_EQ(ChannelLabel(p.meterLabelAt(1), 1, ReadingPart::Second), "RV-7310-USBTMC-L2 2ND");
    EXPECT_EQ(ChannelLabel(p.meterLabelAt(2), 2, ReadingPart::Main), "3 MAIN");
}

// The panel feeds every polled reading into `live`. The 99 added before START is gone after
// `start`, and each tick adds one reading per meter.
TEST_F(StatisticsOfARun, EveryArrivedReadingOfEveryPolledMeterIsCounted) {
    auto& p = startPanel("RV-7320,usb=S1;RV-7310,usb=S2");
    LiveStatistics live;
    p.setLiveStatistics(&live);
    meter(0)->setInput("VOLT:DC", 2.0);
    meter(1)->setInput("VOLT:DC", 3.0);
    p.mode().multiDevice = true;
    p.applyMode();
    live.add(0, 99.0, kNoSecondValue);  // left from before START
    p.start();
    EXPECT_FALSE(live.channel(0, ReadingPart::Main).used());
    for (int i = 0; i < 3; ++i) p.tick();
    EXPECT_EQ(live.channel(0, ReadingPart::Main).readings.count(), 3);
    EXPECT_EQ(live.channel(1, ReadingPart::Main).readings.count(), 3);
    EXPECT_NEAR(*live.channel(1, ReadingPart::Main).readings.mean(), 3.0, 1e-3);
    EXPECT_FALSE(live.channel(1, ReadingPart::Second).used());  // its second display is off

    // A reply without a reading is not counted ...
    sim::Faults garbage;
    garbage.garbage = true;
    backend->setFaults(resource(0), garbage);
    p.tick();
    backend->setFaults(resource(0), sim::Faults{});
    ASSERT_TRUE(p.running());
    EXPECT_EQ(live.channel(0, ReadingPart::Main).readings.count(), 3);
    EXPECT_EQ(live.channel(1, ReadingPart::Main).readings.count(), 4);
    // ... and an overload only as an overload.
    meter(0)->setInput("VOLT:DC", 1e9);
    p.tick();
    // The panel shows OVLD. The statistics count the reading as an overload only, so meter 0's
    // mean stays at the 2.0 from its counted readings.
    ASSERT_EQ(p.view().devices[0].reading, "OVLD");
    EXPECT_EQ(live.channel(0, ReadingPart::Main).readings.count(), 3);
    EXPECT_EQ(live.channel(0, ReadingPart::Main).overloads, 1);
    EXPECT_NEAR(*live.channel(0, ReadingPart::Main).readings.mean(), 2.0, 1e-3);
    p.stop();
    EXPECT_EQ(live.channel(0, ReadingPart::Main).readings.count(), 3);  // STOP keeps the figures
}

TEST_F(StatisticsOfARun, TheSecondDisplayOfAnRv7310IsCountedApart) {
    auto& p = startPanel("RV-7310,usb=W1");
    LiveStatistics live;
    p.setLiveStatistics(&live);
    p.pressFunctionButton(6);    // DCI
    p.chooseDisplayFunction(4);  // PERIOD on the second display
    p.start();
    // Each tick counts the main and second displays separately, so two ticks give two readings for
    // each part.
    p.tick();
    p.tick();
    EXPECT_EQ(live.channel(0, ReadingPart::Main).readings.count(), 2);
    EXPECT_EQ(live.channel(0, ReadingPart::Second).readings.count(), 2);
    EXPECT_NEAR(*live.channel(0, ReadingPart::Second).readings.mean(), 0.001, 1e-6);
}

} // namespace
