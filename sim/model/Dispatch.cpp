/*
 * Flattens the CommandSpec lists into one table of concrete commands, built once on first use, and
 * finds the handler for each parsed program unit. Each '<F>' pattern is expanded into one entry
 * per function. dispatch searches the table in order, first from the root and then relative to the
 * path the previous unit left. It then checks the query or set form and passes the unit's
 * parameters to the handler. The shared path vector changes only after a successful match.
 */
#include "sim/model/Commands.h"

#include "sim/model/HeaderPattern.h"
#include "sim/model/ScpiError.h"

namespace sim {

namespace {

struct Command {
    bool common = false;
    std::string commonKeyword;  // without '*'
    HeaderPath path;
    std::optional<Fn> function;
    Handler handler = nullptr;
    unsigned forms = 0;
    unsigned models = 0;
};

// Common patterns keep only their keyword without '*'. For '<F>' each function's header is spliced
// in and the model masks are intersected, so 'CONFigure:<F>' with FREQuency:CURRent yields a
// command for the Rv7310Only bit alone.
void expand(const CommandSpec& entry, std::vector<Command>& out)
{
    const std::string_view pattern = entry.pattern;
    if (!pattern.empty() && pattern.front() == '*') {
        Command command;
        command.common = true;
        command.commonKeyword = std::string(pattern.substr(1));
        command.handler = entry.handler;
        command.forms = entry.forms;
        command.models = entry.models;
        out.push_back(std::move(command));
        return;
    }
    const std::size_t slot = pattern.find("<F>");
    if (slot == std::string_view::npos) {
        out.push_back({false, {}, parseHeaderPattern(pattern), std::nullopt, entry.handler, entry.forms, entry.models});
        return;
    }
    // One concrete command per function, so matching never has to guess
    // where a function path ends.
    for (const FunctionInfo& info : allFunctions()) {
        std::string concrete(pattern.substr(0, slot));
        concrete += info.headerPattern;
        concrete += pattern.substr(slot + 3);
        out.push_back({false, {}, parseHeaderPattern(concrete), info.fn, entry.handler, entry.forms,
                       entry.models & info.models});
    }
}

const std::vector<Command>& commandTable()
{
    // Groups go in the order scanner, common, measurement, sense, and find returns the first
    // match, so an earlier group wins when two patterns accept the same header.
    static const std::vector<Command> table = [] {
        std::vector<Command> built;
        for (const auto group : {scannerCommands(), commonCommands(), measurementCommands(), senseCommands()})
            for (const CommandSpec& entry : group)
                expand(entry, built);
        return built;
    }();
    return table;
}

const Command* find(const ProgramUnit& unit, std::span<const std::string> nodes, unsigned model)
{
    for (const Command& command : commandTable()) {
        if ((command.models & model) == 0 || command.common != unit.common)
            continue;
        const bool matches = command.common ? (nodes.size() == 1 && nodes.front() == command.commonKeyword)
                                            : matchesHeader(command.path, nodes);
        if (matches)
            return &command;
    }
    return nullptr;
}

} // namespace

std::optional<std::string> dispatch(MeterCore& meter, const ProgramUnit& unit, std::vector<std::string>& path)
{
    const unsigned model = meter.modelMask();
    std::vector<std::string> nodes = unit.nodes;
    const Command* command = find(unit, nodes, model);
    // Example: after 'SENS:VOLT:RANG 10' path is [SENS, VOLT]; 'NPLC 1' fails from the root and is
    // retried as [SENS, VOLT, NPLC]. Absolute and common units are never retried.
    if (command == nullptr && !unit.common && !unit.absolute && !path.empty()) {
        std::vector<std::string> relative = path;
        relative.insert(relative.end(), unit.nodes.begin(), unit.nodes.end());
        command = find(unit, relative, model);
        if (command != nullptr)
            nodes = std::move(relative);
    }
    if (command == nullptr)
        throw ScpiError{scpi_error::UndefinedHeader};
    // A known header in the wrong form also reports UndefinedHeader, and path stays as it was.
    if ((command->forms & (unit.query ? access::Query : access::Set)) == 0)
        throw ScpiError{scpi_error::UndefinedHeader};

    // The matched nodes minus the last become the base for the next unit; common commands leave it
    // unchanged.
    if (!unit.common) {
        nodes.pop_back();
        path = std::move(nodes);
    }
    return command->handler(meter, Call{command->function, unit.query, unit.parameters});
}

} // namespace sim
