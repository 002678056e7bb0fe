#pragma once
// The panel's way to its meters: discovery, one exchange with a device slot,
// and the status of that exchange. The program uses the panel's own
// InstrumentLink; tests and benchmarks can watch or wrap the exchanges.
#include "desk/link/InstrumentLink.h"

#include <string>
#include <vector>

namespace desk::panel {

class MeterBus {
public:
    virtual ~MeterBus() = default;
    // Closes the previous discovery's sessions and finds the meters again.
    virtual void discover() = 0;
    virtual const std::vector<DeviceSlot>& devices() const = 0;
    virtual std::vector<std::string> deviceLabels() const = 0;
    // Writes the command to the device slot; a query's cleaned reply, else "".
    virtual std::string query(int slot, const std::string& command) = 0;
    // The status of the latest exchange (the read's for a query).
    virtual visa::ViStatus lastStatus() const = 0;
    // Sessions, then the resource managers.
    virtual void closeAll() = 0;
    // Instruments the latest discovery saw but could not use, in words (a
    // device node without permission, for example).
    virtual std::vector<std::string> accessProblems() const { return {}; }
    // Instruments of the latest discovery that did not answer their
    // identification (listed as not answering, never as a device slot).
    virtual std::vector<std::string> silentResources() const { return {}; }
};

class LinkBus final : public MeterBus {
public:
    explicit LinkBus(LinkOptions options = {}) : link_(std::move(options)) {}

    void discover() override {
        link_.OpenManagers();
        link_.DiscoverMeters();
    }
    const std::vector<DeviceSlot>& devices() const override { return link_.devices(); }
    std::vector<std::string> deviceLabels() const override { return link_.deviceLabels(); }
    std::string query(int slot, const std::string& command) override { return link_.QueryMeter(slot, command); }
    visa::ViStatus lastStatus() const override { return link_.lastExchangeStatus(); }
    void closeAll() override { link_.CloseAll(); }
    std::vector<std::string> accessProblems() const override { return link_.accessProblems(); }
    std::vector<std::string> silentResources() const override { return link_.silentResources(); }

    InstrumentLink& link() { return link_; }

private:
    InstrumentLink link_;
};

} // namespace desk::panel
