#pragma once
// The state of one simulated meter that its SCPI commands act on, and the
// measurement rules that turn the simulated inputs into readings.
#include "sim/model/Functions.h"
#include "sim/model/Meter.h"
#include "sim/model/Prng.h"
#include "sim/model/ScannerCard.h"
#include "sim/model/ScpiError.h"

#include <array>
#include <optional>
#include <span>
#include <string>

namespace sim {

enum class TemperatureUnit : std::uint8_t { Celsius, Fahrenheit, Kelvin };
enum class TriggerSource : std::uint8_t { Immediate, External, Bus };

struct FunctionSettings {
    bool autoRange = true;
    std::size_t rangeIndex = 0;  // into rangesOf(); used while autoRange is off
    double nplc = 1.0;
    double aperture = 0.1;  // gate time: frequency and period functions only
};

struct UserRtdCoefficients {
    double alpha = 0.00385;
    double beta = 0.10863;
    double delta = 1.4999;
    double rZero = 100.0;
};

struct SprtdCoefficients {
    double rZero = 25.5;
    double a4 = -0.0001;
    double b4 = -0.00001;
    double ax = 0.0;
    double bx = 0.0;
    double cx = 0.0;
};

struct Settings {
    Fn function = Fn::DcVolts;
    std::optional<Fn> secondFunction;  // RV-7310 second display; empty is "NONE"
    std::array<FunctionSettings, FunctionCount> functions{};
    double bandwidth = 20.0;  // AC detector filter, shared by all AC functions
    TemperatureUnit unit = TemperatureUnit::Celsius;
    std::string rtdType = "PT100";
    std::string thermocoupleType = "K";
    UserRtdCoefficients userRtd;
    SprtdCoefficients sprtd;
    int sampleCount = 1;
    int triggerCount = 1;
    TriggerSource triggerSource = TriggerSource::Immediate;
    double triggerDelay = 0.0;
    bool triggerDelayAuto = true;
};

class MeterCore {
public:
    explicit MeterCore(MeterConfig config);

    const MeterConfig& config() const { return config_; }
    Model model() const { return config_.model; }
    unsigned modelMask() const { return modelBit(config_.model); }
    // A KOVA-branded RV-7320 runs firmware with other integration times.
    bool isKovaVariant() const;
    // "maker,model,serial,firmware", the reply of "*IDN?".
    std::string identity() const;

    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    ErrorQueue& errors() { return errors_; }

    std::uint8_t eventStatusEnable = 0;
    std::uint8_t serviceRequestEnable = 0;
    std::optional<std::string> lastReadings;  // taken by INIT or READ?, returned by FETC?

    // *RST: settings back to power-on values; the error queue and the inputs stay.
    void reset();

    // An RV-7320 measures DC ratio with its DC-volts settings.
    FunctionSettings& settingsOf(Fn fn);
    std::span<const double> ranges(Fn fn) const;
    // The range in use: the manual one, or the one auto range picks for the
    // present input.
    double rangeValue(Fn fn);
    std::size_t autoRangeIndex(Fn fn) const;
    void setManualRange(Fn fn, std::size_t index);
    void setAutoRange(Fn fn, bool on);

    std::span<const double> nplcChoices() const;

    void setInput(Fn fn, double value) { inputs_[indexOf(fn)] = value; }
    double input(Fn fn) const { return inputs_[indexOf(fn)]; }

    // One reading of a function in the meter's units, 9.9E37 for overload.
    double measure(Fn fn);
    // The reply of "READ?": sampleCount x triggerCount readings, each the
    // primary value or, with the RV-7310's second display on, "primary,second".
    std::string takeReadings();

    ScannerCard& scanner() { return scanner_; }

private:
    MeterConfig config_;
    ScannerCard scanner_{config_.model == Model::RV7320 ? config_.scannerChannels : 0};
    Settings settings_;
    ErrorQueue errors_;
    std::array<double, FunctionCount> inputs_{};
    Prng rng_;
};

inline constexpr double OverloadReading = 9.9e37;
// A manual range reads up to 120 % of its nominal value.
inline constexpr double OverRangeFactor = 1.2;
inline constexpr int MaxReadingsPerRequest = 50000;

} // namespace sim
