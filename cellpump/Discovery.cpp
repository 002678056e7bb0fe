// Finding the meters on GPIB, LAN and USB and keeping the ones of the family.
#include "cellpump/Application.h"

#include "cellpump/Errors.h"
#include "cellpump/TextCase.h"
#include "platform/visa/Visa.h"

#include <algorithm>
#include <chrono>
#include <cctype>

namespace cellpump {
namespace {

// VISA timeouts are in milliseconds, so each probe gets 30 s in total; the elapsed milliseconds
// are subtracted from this budget.
constexpr ViUInt32 kProbeTimeout = 30000;
// At most 255 bytes of a reply are read.
constexpr ViUInt32 kIdentitySize = 255;

// VISA handles are unsigned 32-bit numbers; anything else names no handle.
ViSession HandleFromText(const std::string& text) {
    // For example, "123" gives 123, while "", "-1", "12a" and "4294967296" all give 0. An overlong
    // digit string that strtoull saturates also exceeds the limit and gives 0.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    return value > 0xFFFFFFFFull ? 0 : static_cast<ViSession>(value);
}

ViSession HandleFromDouble(double value) {
    // The fraction is truncated. A negative value, one above 2^32-1, or NaN (which fails both
    // comparisons) gives 0, which RMClose treats as no handle.
    return value >= 0 && value <= 4294967295.0 ? static_cast<ViSession>(value) : 0;
}

// The status of the read (or of the write, when that failed).
ViStatus Transfer(ViSession session, const char* command, std::string* reply) {
    ViUInt32 count = 0;
    // Exactly five bytes are written, with no terminator; both commands sent here, "*esr?" and
    // "*idn?", are five characters long.
    const ViStatus written = viWrite(session, reinterpret_cast<const ViByte*>(command), 5, &count);
    std::string field(kIdentitySize, '\0');
    // When the write fails, the read is skipped and the write's status is returned.
    const ViStatus status = written < VI_SUCCESS
                                ? written
                                : viRead(session, reinterpret_cast<ViByte*>(field.data()), kIdentitySize, &count);
    // Only the bytes of this read count: a short or failed reply leaves no
    // tail of an earlier one behind.
    field.resize(status < VI_SUCCESS ? 0 : std::min(count, kIdentitySize));
    if (reply) *reply = std::move(field);
    return status;
}

} // namespace

void Application::FindDevice() {
    // Every row is emptied before the three bus scans.
    for (auto& row : deviceTable_) row.fill(std::string());
    // Each scan opens its own default manager. dfltRM is copied into the bus's field right after
    // its scan, before the next scan overwrites it, so RMClose can later close all three.
    FindRsrc("GPIB?*", "GPIB?*");
    GPIBRM = dfltRM;
    FindRsrc("TCPIP?*", "TCPIP?*");
    TCPIPRM = dfltRM;
    FindRsrc("USB?*INSTR", "USB?*INSTR");
    USBRM = dfltRM;
}

void Application::FindRsrc(const std::string& add0, const std::string& add1) {
    ViSession rm = 0;
    ViStatus status = viOpenDefaultRM(&rm);
    // The manager is recorded even when opening it failed, and lastStatus carries the failing
    // status.
    dfltRM = rm;
    module_->logging.lastStatus = status;
    if (status < VI_SUCCESS) return;
    char name[VI_FIND_BUFLEN] = {};
    ViUInt32 count = 0;
    status = viFindRsrc(rm, add0.c_str(), &fList, &count, name);
    // The second pattern is tried only if the first search fails; FindDevice passes the same
    // pattern twice.
    if (status < VI_SUCCESS) status = viFindRsrc(rm, add1.c_str(), &fList, &count, name);
    module_->logging.lastStatus = status;
    // Only the first match's name is passed on; GetDevSesn gets the rest from fList through
    // viFindNext.
    if (status >= VI_SUCCESS && count > 0) GetDevSesn(static_cast<int>(count), rm, name);
}

void Application::GetDevSesn(int nList, ViSession rm, const std::string& rsrcName) {
    LoggingState& run = module_->logging;
    char name[VI_FIND_BUFLEN] = {};
    // The copy stops at VI_FIND_BUFLEN - 1 bytes, so the name is always NUL-terminated.
    rsrcName.copy(name, VI_FIND_BUFLEN - 1);
    for (int probe = 0; probe < nList; ++probe) {
        ViSession session = 0;
        viOpen(rm, name, VI_NULL, 0, &session);
        sesn = session;
        ViUInt32 saved = 0;
        // The working session's timeout is saved here and restored at the end of each probe,
        // whatever the probe's outcome.
        viGetAttribute(run.workingSession, VI_ATTR_TMO_VALUE, &saved);
        run.savedTimeout = saved;
        // A resource that will not take the probe timeout is closed and skipped.
        if (viSetAttribute(sesn, VI_ATTR_TMO_VALUE, kProbeTimeout) < VI_SUCCESS) {
            viClose(sesn);
        } else {
            if (env_.onProbe) env_.onProbe(name);
            // viClear discards any pending I/O on the device before it is asked anything.
            viClear(sesn);
            // One time-out for the whole identification: a resource that
            // lets "*esr?" time out is silent and not asked again, and
            // "*idn?" gets what is left of the time.
            const auto began = std::chrono::steady_clock::now();
            std::string identity;
            if (Transfer(sesn, "*esr?", nullptr) != VI_ERROR_TMO) {
                const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - began).count();
                // For example, if "*esr?" took 12000 ms, "*idn?" gets 18000 ms; once the budget is
                // spent, it still gets 1 ms.
                const auto left = static_cast<ViUInt32>(std::max<long long>(1, kProbeTimeout - spent));
                viSetAttribute(sesn, VI_ATTR_TMO_VALUE, left);
                Transfer(sesn, "*idn?", &identity);
                viSetAttribute(sesn, VI_ATTR_TMO_VALUE, kProbeTimeout);
            }
            retcount = static_cast<ViInt32>(identity.size());
            const std::string capitals = Capitals(identity);
            // Capitals on both sides make the match case-insensitive. A device matches if its
            // identity contains one of the three model strings or "58821".
            const bool ours = std::any_of(models_.begin(), models_.end(),
                                          [&](const std::string& model) {
                                              return capitals.find(Capitals(model)) != std::string::npos;
                                          }) ||
                              capitals.find("58821") != std::string::npos;
            if (ours) {
                // A 257th match raises a subscript error instead of writing past the table.
                if (m_DevCount < 0 || m_DevCount >= kDeviceTableRows) FailSubscript();
                // The row keeps the identity, resource name, session and manager, the last two as
                // decimal text; the matched session is left open.
                deviceTable_[static_cast<std::size_t>(m_DevCount)] = {identity, name, std::to_string(sesn),
                                                                      std::to_string(rm)};
                ++m_DevCount;
            }
        }
        viSetAttribute(run.workingSession, VI_ATTR_TMO_VALUE, run.savedTimeout);
        std::fill(std::begin(name), std::end(name), '\0');
        // The name is cleared first and the next one is fetched only between probes, so nothing is
        // looked up after the last resource.
        if (probe + 1 < nList) viFindNext(fList, name);
    }
}

void Application::GetIDN(short i) {
    if (i < 0 || i >= kDeviceTableRows) FailSubscript();
    const DeviceRow& row = deviceTable_[static_cast<std::size_t>(i)];
    m_IDNbuff = row[0];
    m_IDNAddr = row[1];
    // The session text is turned back into a handle; empty or malformed text gives 0.
    m_IDNSesn = HandleFromText(row[2]);
}

void Application::RMClose() {
    // Each manager is closed and zeroed, so a second call finds 0 and closes nothing again.
    for (double* manager : {&USBRM, &GPIBRM, &TCPIPRM}) {
        if (const ViSession handle = HandleFromDouble(*manager); handle != 0) viClose(handle);
        *manager = 0;
    }
}

} // namespace cellpump
