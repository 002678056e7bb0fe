// The picker called late-bound, as a host's form calls it: members by
// dispatch identifier and by name, the server's value type and errors.
#include "meterlist/DmmPickCtl.h"
#include "platform/automation/AutomationError.h"
#include "platform/sheet/Variant.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace meterlist {
namespace {

using automation::AutomationError;
using automation::Variant;

std::int32_t ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const AutomationError& e) {
        return e.number();
    }
    return 0;
}

struct PickerDispatchTest : ::testing::Test {
    DmmPickCtl picker;
    QTreeWidget* list = picker.findChild<QTreeWidget*>("lvwDmm");

    Variant call(int dispid, std::vector<Variant> arguments = {}) { return picker.Invoke(dispid, arguments); }
    void idn(const char* reply, const char* address) {
        call(kDispidIdn, {Variant::Text(reply), Variant::Text(address)});
    }
};

TEST_F(PickerDispatchTest, TheHostSequenceByDispatchIdentifier) {
    call(kDispidListClear);
    idn("MAKER,RV-7310,SN1,1.0", "USB0::0x1::0x7310::SN1::INSTR");
    idn("", "GPIB0::3::INSTR");
    idn("MAKER,RV-7320,SN2,1.0", "GPIB0::7::INSTR");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(1)->text(2), "NA:COMMAND ERR");

    // A cell's value is a late-bound value: it goes to the picker as it is.
    picker.Invoke(kDispidMarkAddress, {sheet::Variant::Text("GPIB0::7::INSTR")}, true);
    const Variant marked = call(kDispidSelmark);
    EXPECT_EQ(marked.kind(), Variant::Kind::Integer);
    EXPECT_EQ(marked.ToInteger(), 0);
    EXPECT_EQ(call(kDispidLvwNow).ToInteger(), 3);
    EXPECT_TRUE(list->topLevelItem(2)->isSelected());
    EXPECT_EQ(picker.Invoke("MARK_ADDRESS").ToText(), "GPIB0::7::INSTR");

    // Assigning lvw_now is what the control's form does; numbers arrive in any numeric form.
    picker.Invoke("lvw_now", {Variant::Text("1")}, true);
    EXPECT_EQ(picker.lvwNow(), 1);
    picker.Invoke(kDispidLvwNow, {Variant::Double(2.0)}, true);
    EXPECT_EQ(picker.property("lvw_now").toInt(), 2);

    call(kDispidListClear);
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(PickerDispatchTest, NamesAndIdentifiersAgreeAndFaultsAreAutomationErrors) {
    const std::pair<const char*, int> members[] = {{"mark_Address", kDispidMarkAddress}, {"lvw_now", kDispidLvwNow},
                                                   {"idn", kDispidIdn}, {"SelMark", kDispidSelmark},
                                                   {"ListClear", kDispidListClear}};
    for (const auto& [name, dispid] : members) EXPECT_EQ(DmmPickCtl::DispatchId(name), dispid) << name;
    EXPECT_EQ(DmmPickCtl::DispatchId("Connect"), -1);

    EXPECT_EQ(ErrorOf([&] { call(0x60030099); }), automation::errors::kMemberNotFound);
    EXPECT_EQ(ErrorOf([&] { picker.Invoke("Refresh"); }), automation::errors::kMemberNotFound);
    EXPECT_EQ(ErrorOf([&] { call(kDispidIdn, {Variant::Text("A,B")}); }), automation::errors::kBadParamCount);
    EXPECT_EQ(ErrorOf([&] { call(kDispidLvwNow, {Variant::Integer(1)}); }), automation::errors::kBadParamCount);
    EXPECT_EQ(ErrorOf([&] { picker.Invoke(kDispidSelmark, {Variant::Integer(1)}, true); }),
              automation::errors::kMemberNotFound);  // a method cannot be assigned
    EXPECT_EQ(ErrorOf([&] { picker.Invoke(kDispidLvwNow, {Variant::Integer(40000)}, true); }),
              static_cast<std::int32_t>(0x800A0006));  // Overflow: lvw_now is 16 bits
    EXPECT_EQ(picker.lvwNow(), 0);
    EXPECT_EQ(ErrorOf([&] { picker.Invoke(kDispidLvwNow, {Variant::Text("two")}, true); }),
              automation::errors::kTypeMismatch);
    EXPECT_EQ(ErrorOf([&] { call(kDispidIdn, {Variant::Object(picker), Variant::Text("GPIB0::9::INSTR")}); }),
              automation::errors::kTypeMismatch);
    EXPECT_EQ(list->topLevelItemCount(), 0);  // refused before the call

    // IDN's own failure keeps its text and the runtime's number; the bare row stays.
    try {
        idn("NOCOMMA", "GPIB0::9::INSTR");
        ADD_FAILURE() << "IDN without a model field was accepted";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), static_cast<std::int32_t>(0x800A0009));
        EXPECT_EQ(e.description(), "Subscript out of range");
    }
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Multimeter");
}

} // namespace
} // namespace meterlist
