// IEEE 488.2 common commands, the error queue and the few system commands.
// A foreign instrument answers these and nothing else.
#include "sim/model/Commands.h"
#include "sim/model/Parameters.h"
#include "sim/model/ScpiText.h"

#include <array>
#include <cmath>

namespace sim {

namespace {

using Reply = std::optional<std::string>;

// Entries marked Meters reach only the two meter models; a foreign instrument's model bit is 4,
// outside this mask, so those headers give it UndefinedHeader.
constexpr unsigned Meters = BothMeters;

// Reads the single parameter of *ESE or *SRE as an 8-bit mask. A Maximum keyword gives 255 and any
// other keyword gives 0. A number is rounded first, so 254.6 sets 255, while 255.5 rounds to 256
// and fails with DataOutOfRange, as does -1.
std::uint8_t parseRegisterMask(const Call& call)
{
    expectParameterCount(call.parameters, 1, 1);
    const NumericValue mask = parseNumeric(call.parameters[0], "");
    if (mask.keyword == NumericKeyword::Maximum)
        return 255;
    if (mask.keyword != NumericKeyword::None)
        return 0;
    const double rounded = std::round(mask.value);
    if (rounded < 0.0 || rounded > 255.0)
        throw ScpiError{scpi_error::DataOutOfRange};
    return static_cast<std::uint8_t>(rounded);
}

// Builds the *STB? reply from the live error queue and event status register, not from stored
// state. Bit 64 is set when the bits computed so far share a bit with the service request enable
// mask, so with errors queued and *SRE 4 the reply is 68.
std::uint8_t statusByte(MeterCore& meter)
{
    std::uint8_t status = 0;
    if (!meter.errors().empty())
        status |= 4;  // error/event queue not empty
    if ((meter.errors().eventStatus() & meter.eventStatusEnable) != 0)
        status |= 32;
    if ((status & meter.serviceRequestEnable) != 0)
        status |= 64;
    return status;
}

Reply identify(MeterCore& meter, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    return meter.identity();
}

Reply resetMeter(MeterCore& meter, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    meter.reset();
    return std::nullopt;
}

// Empties the error queue, then calls takeEventStatus only for its effect on the register,
// dropping the value it returns.
Reply clearStatus(MeterCore& meter, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    meter.errors().clear();
    meter.errors().takeEventStatus();
    return std::nullopt;
}

// Reads the register through takeEventStatus, the same call *CLS uses, whereas *STB? only looks at
// eventStatus().
Reply eventStatus(MeterCore& meter, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    return std::to_string(meter.errors().takeEventStatus());
}

Reply eventStatusEnable(MeterCore& meter, const Call& call)
{
    if (call.query) {
        expectParameterCount(call.parameters, 0, 0);
        return std::to_string(meter.eventStatusEnable);
    }
    meter.eventStatusEnable = parseRegisterMask(call);
    return std::nullopt;
}

Reply serviceRequestEnable(MeterCore& meter, const Call& call)
{
    if (call.query) {
        expectParameterCount(call.parameters, 0, 0);
        return std::to_string(meter.serviceRequestEnable);
    }
    meter.serviceRequestEnable = parseRegisterMask(call);
    return std::nullopt;
}

Reply readStatusByte(MeterCore& meter, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    return std::to_string(statusByte(meter));
}

Reply operationComplete(MeterCore& meter, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    // Every command completes before the next one is parsed.
    if (call.query)
        return std::string("1");
    // The set form ORs the bit straight into the event status register, where *ESR? and *STB? see
    // it.
    meter.errors().eventStatus() |= esr_bit::OperationComplete;
    return std::nullopt;
}

Reply selfTest(MeterCore&, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    return std::string("0");
}

Reply noOperation(MeterCore&, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    return std::nullopt;
}

// Each call pops one entry, so the value-4 bit of *STB? goes away once the last queued error has
// been read.
Reply nextError(MeterCore& meter, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    return meter.errors().pop();
}

Reply scpiVersion(MeterCore&, const Call& call)
{
    expectParameterCount(call.parameters, 0, 0);
    return std::string("1999.0");
}

// A set form on a query-only entry such as *IDN, or the reverse, is rejected by dispatch. *WAI,
// *TRG and the remote/local words all share noOperation. The optional [NEXT] lets both SYST:ERR?
// and SYST:ERR:NEXT? reach nextError.
constexpr std::array kCommands{
    CommandSpec{"*IDN", identify, access::Query, AllInstruments},
    CommandSpec{"*RST", resetMeter, access::Set, AllInstruments},
    CommandSpec{"*CLS", clearStatus, access::Set, AllInstruments},
    CommandSpec{"*ESR", eventStatus, access::Query, AllInstruments},
    CommandSpec{"*ESE", eventStatusEnable, access::Both, AllInstruments},
    CommandSpec{"*SRE", serviceRequestEnable, access::Both, AllInstruments},
    CommandSpec{"*STB", readStatusByte, access::Query, AllInstruments},
    CommandSpec{"*OPC", operationComplete, access::Both, AllInstruments},
    CommandSpec{"*WAI", noOperation, access::Set, AllInstruments},
    CommandSpec{"*TST", selfTest, access::Query, AllInstruments},
    CommandSpec{"*TRG", noOperation, access::Set, Meters},
    CommandSpec{"SYSTem:ERRor:[NEXT]", nextError, access::Query, AllInstruments},
    CommandSpec{"SYSTem:VERSion", scpiVersion, access::Query, Meters},
    // "L0" is sent to every candidate before "*IDN?" during discovery.
    CommandSpec{"L0", noOperation, access::Set, Meters},
    CommandSpec{"SYSTem:LOCal", noOperation, access::Set, Meters},
    CommandSpec{"SYSTem:REMote", noOperation, access::Set, Meters},
};

} // namespace

std::span<const CommandSpec> commonCommands()
{
    return kCommands;
}

} // namespace sim
