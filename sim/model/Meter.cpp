#include "sim/model/Meter.h"

#include "sim/model/Commands.h"
#include "sim/model/MeterCore.h"
#include "sim/model/ProgramMessage.h"
#include "sim/model/HeaderPattern.h"

namespace sim {

std::string modelName(Model model)
{
    switch (model) {
    case Model::RV7310: return "RV-7310";
    case Model::RV7320: return "RV-7320";
    case Model::Foreign: break;
    }
    return "SG-100";
}

struct Meter::State {
    explicit State(MeterConfig config) : core(std::move(config)) {}
    MeterCore core;
    Meter::Clock clock = [] { return std::chrono::steady_clock::now(); };
};

Meter::Meter(MeterConfig config) : state_(std::make_unique<State>(std::move(config))) {}

Meter::~Meter() = default;

std::optional<std::string> Meter::execute(std::string_view line)
{
    MeterCore& core = state_->core;
    std::optional<std::string> response;
    // The header path is relative within one message and resets at its end.
    std::vector<std::string> path;
    core.scanner().update(state_->clock(), core);
    try {
        for (std::string_view text : splitProgramUnits(line)) {
            try {
                const ProgramUnit unit = parseProgramUnit(text);
                if (std::optional<std::string> reply = dispatch(core, unit, path)) {
                    // Several queries in one message give one response
                    // message with ';' between the units.
                    if (response)
                        *response += ';';
                    else
                        response.emplace();
                    *response += *reply;
                }
            } catch (const ScpiError& error) {
                core.errors().push(error.code);
            }
        }
    } catch (...) {
        // Only resource exhaustion can end up here; the meter stays usable.
        core.errors().push(scpi_error::DeviceSpecificError);
    }
    return response;
}

void Meter::deviceClear()
{
    // Messages arrive whole here, so there is no partial input to drop; a
    // clear leaves settings, status and the error queue alone, as IEEE 488.2
    // asks.
}

std::string Meter::identity() const
{
    return state_->core.identity();
}

const MeterConfig& Meter::config() const
{
    return state_->core.config();
}

void Meter::setInput(std::string_view functionRoot, double value)
{
    if (const auto fn = findFunction(splitNodes(functionRoot), BothMeters))
        state_->core.setInput(*fn, value);
}

void Meter::setClock(Clock clock)
{
    if (clock)
        state_->clock = std::move(clock);
}

void Meter::setScanInput(int channel, double value)
{
    state_->core.scanner().setInput(channel, value);
}

} // namespace sim
