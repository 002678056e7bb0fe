// The late-bound face of the picker: its members by published name and
// dispatch identifier, through the same dispatch table as the server's.
#include "meterlist/DmmPickCtl.h"

#include "platform/automation/Dispatch.h"

#include <cstdint>

namespace meterlist {
namespace {

using automation::Arguments;
using automation::Variant;

// Packs a runtime error number into the 32-bit result-code form; only the low 16 bits survive, so
// 65545 (0x10009) yields the same code as 9.
std::int32_t RuntimeErrorCode(int number) {
    return static_cast<std::int32_t>(0x800A0000u | (static_cast<std::uint32_t>(number) & 0xFFFFu));
}

// Built once, on the first call from any picker, and shared by all of them; each entry ties a
// published name and dispatch identifier to lambdas that reach the widget's own accessors.
const automation::Dispatcher<DmmPickCtl>& Members() {
    static const automation::Dispatcher<DmmPickCtl> members({
        automation::Property<DmmPickCtl>(
            "mark_Address", kDispidMarkAddress,
            [](DmmPickCtl& p) { return Variant::Text(p.markAddress().toStdString()); },
            [](DmmPickCtl& p, const Variant& v) { p.setMarkAddress(QString::fromStdString(v.ToText())); }),
        automation::Property<DmmPickCtl>(
            "lvw_now", kDispidLvwNow, [](DmmPickCtl& p) { return Variant::Integer(p.lvwNow()); },
            [](DmmPickCtl& p, const Variant& v) { p.setLvwNow(automation::ToInt16(v)); }),
        automation::Method<DmmPickCtl>("IDN", kDispidIdn, 2,
                                       [](DmmPickCtl& p, const Arguments& x) {
                                           // The dispatcher has already insisted on exactly two
                                           // arguments; ToText turns a number into its decimal
                                           // text and raises Type mismatch for an object.
                                           const QString reply = QString::fromStdString(x[0].ToText());
                                           const QString address = QString::fromStdString(x[1].ToText());
                                           try {
                                               // Only PickerError is translated here; any other
                                               // exception reaches the caller unchanged.
                                               p.IDN(reply, address);
                                           } catch (const PickerError& e) {
                                               // The runtime's error number in its result-code form (9 gives
                                               // 0x800A0009), as the server reports "Overflow".
                                               automation::Fail(RuntimeErrorCode(e.number()), e.what());
                                           }
                                           // An empty Variant, the result of a method that returns
                                           // nothing.
                                           return Variant();
                                       }),
        automation::Method<DmmPickCtl>("selmark", kDispidSelmark, 0,
                                       [](DmmPickCtl& p, const Arguments&) { return Variant::Integer(p.selmark()); }),
        automation::Method<DmmPickCtl>("ListClear", kDispidListClear, 0, [](DmmPickCtl& p, const Arguments&) {
            p.ListClear();
            return Variant();
        }),
    });
    return members;
}

} // namespace

// Names match without regard to case, so "selmark" and "SELMARK" give the same identifier.
int DmmPickCtl::DispatchId(const std::string& name) { return Members().DispatchId(name); }

// The first table entry whose name matches, ignoring case, handles the call; a miss raises Member
// not found.
automation::Variant DmmPickCtl::Invoke(const std::string& name, const automation::Arguments& arguments, bool put) {
    return Members().Invoke(*this, name, arguments, put);
}

// Identifiers must match exactly; a put on a method or a get with arguments fails in the
// dispatcher before any picker code runs.
automation::Variant DmmPickCtl::Invoke(int dispid, const automation::Arguments& arguments, bool put) {
    return Members().Invoke(*this, dispid, arguments, put);
}

} // namespace meterlist
