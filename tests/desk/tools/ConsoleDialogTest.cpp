// The console window: what it shows, the wait cursor during an exchange, the
// history list, and Enter closing it with its link.
#include "ConsoleBench.h"

#include "desk/tools/ConsoleDialog.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using desk::tools::ConsoleDialog;

// Opens the dialog with the scripted prompter and the short-timeout options. The dialog is
// destroyed before the base TearDown removes the backends its session used.
class ConsoleWindow : public tools_test::ConsoleOnBench {
protected:
    ConsoleDialog& openDialog() {
        dialog = std::make_unique<ConsoleDialog>(prompter, nullptr, consoleOptions());
        dialog->show();
        return *dialog;
    }
    void TearDown() override {
        dialog.reset();
        ConsoleOnBench::TearDown();
    }
    testing_support::ScriptedPrompter prompter;
    std::unique_ptr<ConsoleDialog> dialog;
};

TEST_F(ConsoleWindow, OpensWithTheInstrumentsAndTheIdentityQuery) {
    // The bench string lists two simulated meters separated by ';', and both appear in the
    // instrument list.
    installBench("RV-7320,usb=D1;XYZ-100,usb=D2");
    auto& d = openDialog();
    const auto& c = d.controls();
    EXPECT_EQ(d.windowTitle(), "Command Control");
    EXPECT_EQ(c.instrumentList->count(), 2);
    EXPECT_EQ(c.sendEdit->text(), "*IDN?");
    EXPECT_TRUE(c.queryButton->isEnabled());
    EXPECT_FALSE(c.historyList->isVisible());
    EXPECT_EQ(c.exitButton->text(), "Exit");
    EXPECT_TRUE(c.receivedEdit->isReadOnly());
}

TEST_F(ConsoleWindow, AQueryShowsTheWaitCursorUntilItEnds) {
    installBench("RV-7320,usb=D3");
    auto& d = openDialog();
    // Making D3's resource silent leaves the query unanswered until the short time-out, so the
    // wait state lasts the whole exchange.
    backend->setFaults("USB0::0x5256::0x7320::D3::INSTR", [] { sim::Faults f; f.silent = true; return f; }());
    std::vector<std::pair<bool, int>> seen;  // (busy, override cursor shape or -1)
    // Each waiting signal records the override cursor at that moment. The first must be busy with
    // the wait cursor and the last not busy, and no override cursor may remain afterwards.
    QObject::connect(&d, &ConsoleDialog::waiting, [&](bool busy) {
        const QCursor* cursor = QApplication::overrideCursor();
        seen.emplace_back(busy, cursor ? static_cast<int>(cursor->shape()) : -1);
    });
    d.controls().queryButton->click();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(true, static_cast<int>(Qt::WaitCursor)));
    EXPECT_FALSE(seen.back().first);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(d.controls().receivedEdit->toPlainText(), "Couldn't return a value.");
}

TEST_F(ConsoleWindow, TheHistoryAppearsAndAnEntryReplacesTheSendText) {
    installBench("RV-7320,usb=D4");
    auto& d = openDialog();
    const auto& c = d.controls();
    QTest::keyClicks(c.sendEdit, "");  // typed text reaches the logic
    c.sendEdit->setText("func?");
    // setText does not emit textEdited, so the test emits it to hand the text to the dialog's
    // logic as a user's edit would.
    emit c.sendEdit->textEdited("func?");
    c.queryButton->click();
    EXPECT_EQ(c.receivedEdit->toPlainText(), "\"VOLT\"");
    c.sendEdit->setText("CONF:RES");
    emit c.sendEdit->textEdited("CONF:RES");
    c.writeButton->click();
    EXPECT_TRUE(c.historyList->isVisible());
    ASSERT_EQ(c.historyList->count(), 2);
    // Newest first: CONF:RES was sent last, so it is entry 0 and func? is entry 1.
    EXPECT_EQ(c.historyList->itemText(0), "CONF:RES");
    // The history list lies under the send edit, which leaves its arrow free.
    EXPECT_GT(c.historyList->width(), c.sendEdit->width());
    c.historyList->setCurrentIndex(1);
    // Activating entry 1 copies func? back into the send edit.
    emit c.historyList->activated(1);
    EXPECT_EQ(c.sendEdit->text(), "func?");
}

TEST_F(ConsoleWindow, EnterInTheSendEditClosesTheDialogAndItsLink) {
    installBench("RV-7320,usb=D5");
    auto& d = openDialog();
    // candidateCount is the number of instruments the session's link holds. Closing with Return
    // drops it to 0, and showing the dialog again finds the one meter anew.
    ASSERT_EQ(d.session().link().candidateCount(), 1);
    d.controls().sendEdit->setFocus();
    QTest::keyClick(d.controls().sendEdit, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.session().link().candidateCount(), 0);

    d.show();  // a new opening finds the instruments again, history empty
    EXPECT_EQ(d.session().link().candidateCount(), 1);
    EXPECT_TRUE(d.session().form().history.empty());
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.session().link().candidateCount(), 0);
}

// Refresh searches again inside the open dialog: the instrument plugged in
// since it opened is listed and can be queried, the command and the history
// stay, and a bench with no instrument left gives the no-device state.
TEST_F(ConsoleWindow, RefreshFindsAnInstrumentThatCameAfterTheDialogOpened) {
    installBench("RV-7320,usb=D6");
    auto& d = openDialog();
    const auto& c = d.controls();
    EXPECT_EQ(c.refreshButton->text(), "Refresh");
    c.queryButton->click();
    ASSERT_EQ(c.instrumentList->count(), 1);

    // Installing a new bench under the open dialog lets Refresh see three entries. D6 stays first
    // and selected, D7 is listed, and the silent GPIB meter is named as not answering with its
    // resource. The history from the earlier query is kept.
    installBench("RV-7320,usb=D6;RV-7310,gpib=7,silent;RV-7310,usb=D7");
    c.refreshButton->click();
    ASSERT_EQ(c.instrumentList->count(), 3);
    EXPECT_EQ(c.instrumentList->itemText(1), "RV-7310-USBTMC-D7");
    EXPECT_EQ(c.instrumentList->itemText(2), "not answering (GPIB0::7::INSTR)");
    EXPECT_EQ(c.instrumentList->currentIndex(), 0);
    EXPECT_EQ(c.historyList->count(), 1);
    c.instrumentList->setCurrentIndex(1);
    emit c.instrumentList->activated(1);
    c.queryButton->click();
    // Querying the newly selected entry returns D7's identity, which shows that the refreshed list
    // reaches the new instrument.
    EXPECT_NE(c.receivedEdit->toPlainText().indexOf("RV-7310,D7"), -1) << c.receivedEdit->toPlainText().toStdString();

    installBench("");
    // With an empty bench only the placeholder entry is left. Query and the send edit are
    // disabled, while Refresh stays enabled so another search is still possible.
    c.refreshButton->click();
    ASSERT_EQ(c.instrumentList->count(), 1);
    EXPECT_EQ(c.instrumentList->itemText(0), "No Device Connected");
    EXPECT_FALSE(c.queryButton->isEnabled());
    EXPECT_FALSE(c.sendEdit->isEnabled());
    EXPECT_TRUE(c.refreshButton->isEnabled());
}

} // namespace
