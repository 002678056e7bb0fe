// The picker's marking rule, driven directly.
#include "meterlist/PickerList.h"

#include <gtest/gtest.h>

namespace meterlist {
namespace {

struct PickerListTest : ::testing::Test {
    PickerList list;
    void addMeters(std::initializer_list<const char*> addresses) {
        for (const char* address : addresses) list.IDN("MAKER,RV-7310,SN,1.0", address);
    }
};

TEST_F(PickerListTest, IdnFillsTheColumnsFromMakerModelAndSerial) {
    list.IDN("MAKER CORP,RV-7320,SN42,2.01", "GPIB0::7::INSTR");
    list.IDN("MAKER CORP,RV-7320, SN43 ", "GPIB0::9::INSTR");
    list.IDN("MAKER CORP,RV-7320", "GPIB0::11::INSTR");
    ASSERT_EQ(list.rows().size(), 3u);
    const auto& row = list.rows()[0];
    EXPECT_EQ(row.instrument, "Multimeter");
    EXPECT_EQ(row.name(), "RV-7320");
    EXPECT_EQ(row.manufacturer(), "MAKER CORP");
    EXPECT_EQ(row.address(), "GPIB0::7::INSTR");
    EXPECT_EQ(row.icon, RowIcon::None);
    EXPECT_EQ(row.serial, "SN42");
    EXPECT_EQ(list.rows()[1].serial, "SN43");
    EXPECT_EQ(list.rows()[2].serial, "");
}

TEST_F(PickerListTest, EmptyReplyGivesCommandErrorRow) {
    list.IDN("", "USB0::1::2::SN::INSTR");
    const auto& row = list.rows()[0];
    EXPECT_EQ(row.instrument, "");
    EXPECT_EQ(row.name(), "");
    EXPECT_EQ(row.manufacturer(), "NA:COMMAND ERR");
    EXPECT_EQ(row.address(), "USB0::1::2::SN::INSTR");
}

TEST_F(PickerListTest, ReplyWithoutCommaFailsAndLeavesBareRow) {
    try {
        list.IDN("GARBAGE", "GPIB0::3::INSTR");
        FAIL() << "IDN must fail for a reply without a model field";
    } catch (const PickerError& error) {
        EXPECT_EQ(error.number(), kSubscriptOutOfRange);
    }
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0].instrument, "Multimeter");
    EXPECT_TRUE(list.rows()[0].subItems.empty());
}

TEST_F(PickerListTest, ClickEnablesConnectOrDisconnectByAddress) {
    addMeters({"A", "B"});
    list.Click(1);
    list.Connect();
    EXPECT_EQ(list.mark_Address, "A");
    list.Click(1);  // the marked row
    EXPECT_FALSE(list.connectEnabled());
    EXPECT_TRUE(list.disconnectEnabled());
    list.Click(2);  // any other row
    EXPECT_TRUE(list.connectEnabled());
    EXPECT_FALSE(list.disconnectEnabled());
    list.Click(0);  // no row: nothing changes
    EXPECT_TRUE(list.connectEnabled());
}

TEST_F(PickerListTest, ConnectRightAfterCreationMarksOnlyTheSelectedRow) {
    addMeters({"A", "B", "C"});
    list.Click(2);
    list.Connect();
    EXPECT_EQ(list.lvw_now, 2);
    EXPECT_EQ(list.connectedIndex(), 2);
    EXPECT_EQ(list.mark_Address, "B");
    EXPECT_EQ(list.rows()[0].icon, RowIcon::None);
    EXPECT_EQ(list.rows()[1].icon, RowIcon::Connected);
    EXPECT_EQ(list.rows()[2].icon, RowIcon::None);
    EXPECT_FALSE(list.connectEnabled());
    EXPECT_TRUE(list.disconnectEnabled());
}

TEST_F(PickerListTest, ConnectingAnotherRowIdlesThePreviousMark) {
    addMeters({"A", "B"});
    list.Click(1);
    list.Connect();
    list.Click(2);
    list.Connect();
    EXPECT_EQ(list.rows()[0].icon, RowIcon::Idle);
    EXPECT_EQ(list.rows()[1].icon, RowIcon::Connected);
    EXPECT_EQ(list.mark_Address, "B");
}

TEST_F(PickerListTest, ConnectWithoutSelectedRowDoesNothing) {
    addMeters({"A"});
    list.Connect();
    EXPECT_EQ(list.lvw_now, 0);
    EXPECT_EQ(list.mark_Address, "");
    list.Click(1);
    list.Connect();
    list.Disconnect();  // deselects the current row
    list.Connect();
    EXPECT_EQ(list.mark_Address, "");
    EXPECT_EQ(list.connectedIndex(), -1);
}

TEST_F(PickerListTest, DisconnectClearsTheMark) {
    addMeters({"A", "B"});
    list.Click(2);
    list.Connect();
    list.Disconnect();
    EXPECT_EQ(list.mark_Address, "");
    EXPECT_EQ(list.lvw_now, 0);
    EXPECT_EQ(list.connectedIndex(), -1);
    EXPECT_EQ(list.rows()[1].icon, RowIcon::Idle);
    EXPECT_FALSE(list.currentSelected());
    EXPECT_TRUE(list.connectEnabled());
    EXPECT_FALSE(list.disconnectEnabled());
}

TEST_F(PickerListTest, SelmarkMarksTheLaterOfTwoRowsWithOneAddress) {
    addMeters({"A", "X", "A"});
    list.mark_Address = "A";
    EXPECT_EQ(list.selmark(), 0);
    EXPECT_EQ(list.lvw_now, 3);
    EXPECT_EQ(list.connectedIndex(), 3);
    EXPECT_EQ(list.rows()[0].icon, RowIcon::None);
    EXPECT_EQ(list.rows()[2].icon, RowIcon::Connected);
    EXPECT_EQ(list.currentRow(), 3);
    EXPECT_FALSE(list.connectEnabled());
    EXPECT_TRUE(list.disconnectEnabled());
}

TEST_F(PickerListTest, SelmarkWithUnknownAddressDisconnects) {
    addMeters({"A", "B"});
    list.Click(1);
    list.Connect();
    list.mark_Address = "GONE";
    list.selmark();
    EXPECT_EQ(list.mark_Address, "");
    EXPECT_EQ(list.connectedIndex(), -1);
    EXPECT_EQ(list.rows()[0].icon, RowIcon::Idle);
}

TEST_F(PickerListTest, SelmarkOnEmptyListChangesNothing) {
    addMeters({"A"});
    list.Click(1);
    list.Connect();
    list.ListClear();
    list.mark_Address = "A";
    EXPECT_EQ(list.selmark(), 0);
    EXPECT_FALSE(list.connectEnabled());
    EXPECT_TRUE(list.disconnectEnabled());
    EXPECT_EQ(list.mark_Address, "A");
}

TEST_F(PickerListTest, ListClearKeepsPropertiesButForgetsTheMarkedRow) {
    addMeters({"A", "B", "C"});
    list.Click(3);
    list.Connect();
    list.ListClear();
    EXPECT_EQ(list.mark_Address, "C");
    EXPECT_EQ(list.lvw_now, 3);
    // A shorter list: the old row number names no row, and must not touch one.
    addMeters({"D"});
    list.Click(1);
    list.Connect();
    EXPECT_EQ(list.rows()[0].icon, RowIcon::Connected);
    EXPECT_EQ(list.mark_Address, "D");
    // A list as long as before: row 3 is a stranger now and keeps no icon.
    list.ListClear();
    addMeters({"E", "F", "G"});
    list.Click(1);
    list.Connect();
    EXPECT_EQ(list.rows()[2].icon, RowIcon::None);
}

} // namespace
} // namespace meterlist
