#pragma once
// Small helpers for driving a simulated meter the way the desktop does.
#include "sim/model/Meter.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace simtest {

inline constexpr const char* NoReply = "<no reply>";

inline sim::MeterConfig configFor(sim::Model model, std::string maker = "RIVO", std::uint64_t seed = 1)
{
    sim::MeterConfig config;
    config.model = model;
    config.maker = std::move(maker);
    config.seed = seed;
    return config;
}

inline std::string ask(sim::Meter& meter, std::string_view line)
{
    const auto reply = meter.execute(line);
    return reply ? *reply : std::string(NoReply);
}

// Every queued error, oldest first, as "code,\"text\"" entries.
inline std::vector<std::string> drainErrors(sim::Meter& meter)
{
    std::vector<std::string> errors;
    for (int i = 0; i < 64; ++i) {
        const std::string entry = ask(meter, "SYST:ERR?");
        if (entry.rfind("+0,", 0) == 0)
            break;
        errors.push_back(entry);
    }
    return errors;
}

// The leading error numbers only.
inline std::vector<int> drainErrorCodes(sim::Meter& meter)
{
    std::vector<int> codes;
    for (const std::string& entry : drainErrors(meter))
        codes.push_back(std::atoi(entry.c_str()));
    return codes;
}

// The desktop's conversion: the leading number, 0 for none.
inline double number(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

} // namespace simtest
