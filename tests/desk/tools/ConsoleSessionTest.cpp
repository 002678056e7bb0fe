// The console's logic against simulated meters and a loopback LAN instrument.
#include "ConsoleBench.h"

#include "desk/app/LanguageText.h"
#include "desk/tools/ConsoleSession.h"
#include "support/ScriptedPrompter.h"

#include <chrono>
#include <thread>

namespace {

using desk::tools::ConsoleSession;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class Console : public tools_test::ConsoleOnBench {
protected:
    ConsoleSession& openConsole() {
        session = std::make_unique<ConsoleSession>(prompter, consoleOptions());
        session->setBusyListener([this](bool busy) { busyCalls.push_back(busy); });
        session->open();
        return *session;
    }
    // Selects the listed line that contains `text`.
    void selectLine(const std::string& text) {
        const auto& lines = session->form().instruments;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) {
                session->selectInstrument(static_cast<int>(i));
                return;
            }
        FAIL() << "no line with " << text;
    }
    void TearDown() override {
        session.reset();
        ConsoleOnBench::TearDown();
    }

    testing_support::ScriptedPrompter prompter;
    std::unique_ptr<ConsoleSession> session;
    std::vector<bool> busyCalls;
};

TEST(ConsoleHistory, NewestFirstOnceEachAndTwentyAtMost) {
    testing_support::ScriptedPrompter prompter;
    ConsoleSession s(prompter);
    EXPECT_FALSE(s.form().historyVisible);
    s.RememberCommand("a");
    s.RememberCommand("b");
    s.RememberCommand("a");  // the same command again moves to the top, once
    EXPECT_EQ(s.form().history, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(s.form().historyVisible);
    EXPECT_EQ(s.form().historySelection, 0);

    ConsoleSession t(prompter);
    for (int i = 1; i <= 21; ++i) t.RememberCommand("cmd" + std::to_string(i));
    const auto& h = t.form().history;
    ASSERT_EQ(h.size(), 20u);
    EXPECT_EQ(h.front(), "cmd21");
    EXPECT_EQ(h.back(), "cmd2");  // the oldest, cmd1, is gone
    EXPECT_EQ(std::find(h.begin(), h.end(), "cmd1"), h.end());

    t.chooseHistory(3);
    EXPECT_EQ(t.form().sendText, "cmd18");
    t.chooseHistory(20);  // past the end: nothing changes
    EXPECT_EQ(t.form().sendText, "cmd18");
}

TEST_F(Console, ListsEveryInstrumentSupportedOrNot) {
    installBench("RV-7320,usb=C1;XYZ-100,usb=C2;RV-7310,gpib=7", true);
    auto& s = openConsole();
    const auto& lines = s.form().instruments;
    ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "RV-7320-USBTMC-C1");
    EXPECT_NE(lines[1].find("SG-100"), std::string::npos) << lines[1];  // another maker's instrument
    EXPECT_EQ(lines[2], "RV-7310-GPIB-7");
    EXPECT_NE(lines[3].find("SCOPE-9"), std::string::npos);
    EXPECT_EQ(s.form().instrumentSelection, 0);
    EXPECT_TRUE(s.form().controlsEnabled);
    EXPECT_EQ(s.form().sendText, "*IDN?");
    EXPECT_EQ(s.form().receivedText, "");
    EXPECT_EQ(s.form().caption, "Command Control");
    EXPECT_EQ(s.form().exitText, "Exit");
}

TEST_F(Console, WithNoInstrumentTheListSaysSoAndTheControlsAreOff) {
    installBench("");
    auto& s = openConsole();
    EXPECT_EQ(s.form().instruments, (std::vector<std::string>{"No Device Connected"}));
    EXPECT_FALSE(s.form().controlsEnabled);
    s.query();  // refused, nothing happens
    EXPECT_EQ(s.form().receivedText, "");
    EXPECT_TRUE(s.form().history.empty());
}

TEST_F(Console, QueryWriteAndReadOnASimulatedMeter) {
    installBench("RV-7320,usb=C3;RV-7310,usb=C4");
    auto& s = openConsole();
    s.selectInstrument(1);
    s.query();  // "*IDN?" as set at opening
    EXPECT_NE(s.form().receivedText.find("RV-7310"), std::string::npos) << s.form().receivedText;
    EXPECT_TRUE(s.form().focusSendEdit);

    s.setSendText("CONF:RES");
    s.write();  // no reply expected: the received text is emptied
    EXPECT_EQ(s.form().receivedText, "");
    s.setSendText("func?");
    s.write();  // written only: the reply waits in the meter ...
    EXPECT_EQ(s.form().receivedText, "");
    s.read();   // ... until Read fetches it, quotes kept
    EXPECT_EQ(s.form().receivedText, "\"RES\"");
    EXPECT_EQ(s.form().history, (std::vector<std::string>{"func?", "CONF:RES", "*IDN?"}));
}

TEST_F(Console, ReadWithoutAPendingReplyFailsAfterTheTimeOut) {
    installBench("RV-7320,usb=C5");
    auto& s = openConsole();
    s.query();
    const auto history = s.form().history;
    busyCalls.clear();
    const auto start = Clock::now();
    s.read();
    const auto took = Clock::now() - start;
    EXPECT_EQ(s.form().receivedText, "Couldn't return a value.");
    EXPECT_GE(took, milliseconds(tools_test::kShortTimeoutMs - 10));
    EXPECT_EQ(s.form().history, history);  // Read leaves the history alone
    EXPECT_EQ(busyCalls, (std::vector<bool>{true, false}));
}

TEST_F(Console, QueryToASilentInstrumentWaitsTheTimeOutWhileBusy) {
    installBench("RV-7320,usb=C6");
    auto& s = openConsole();
    backend->setFaults("USB0::0x5256::0x7320::C6::INSTR", [] { sim::Faults f; f.silent = true; return f; }());
    busyCalls.clear();
    const auto start = Clock::now();
    s.query();
    const auto took = Clock::now() - start;
    EXPECT_EQ(s.form().receivedText, "Couldn't return a value.");
    EXPECT_GE(took, milliseconds(tools_test::kShortTimeoutMs - 10));
    EXPECT_LT(took, milliseconds(5 * tools_test::kShortTimeoutMs));
    ASSERT_FALSE(busyCalls.empty());
    EXPECT_TRUE(busyCalls.front());
    EXPECT_FALSE(busyCalls.back());
    EXPECT_EQ(s.form().history.front(), "*IDN?");  // a failed Query is still remembered
}

TEST_F(Console, AFailedWriteSaysFail) {
    installBench("RV-7320,usb=C7,drop=3");  // L0, *IDN?, one more line, then the link is gone
    auto& s = openConsole();
    s.setSendText("*RST");
    s.write();
    EXPECT_EQ(s.form().receivedText, "");
    s.write();
    EXPECT_EQ(s.form().receivedText, "FAIL.");
}

TEST_F(Console, AReplyOfExactly1024BytesLeadsToASecondRead) {
    installBench("", true);
    auto& s = openConsole();
    selectLine("SCOPE-9");
    s.setSendText("BLOCK?");
    const auto start = Clock::now();
    s.query();
    const auto took = Clock::now() - start;
    // The second read finds nothing and ends with the time-out; the 1024
    // bytes that came are the reply all the same.
    EXPECT_GE(took, milliseconds(tools_test::kShortTimeoutMs - 10));
    EXPECT_EQ(s.form().receivedText, std::string(1023, 'b'));
}

TEST_F(Console, LongRepliesAreAssembledAndLongCommandsSentWhole) {
    installBench("", true);
    auto& s = openConsole();
    selectLine("SCOPE-9");
    s.setSendText("LONG?");
    const auto start = Clock::now();
    s.query();
    EXPECT_LT(Clock::now() - start, milliseconds(tools_test::kShortTimeoutMs));  // the short last piece ends it
    EXPECT_EQ(s.form().receivedText, std::string(5000, 'l'));

    // Far past the old 100-byte command buffer: the instrument gets every byte.
    const std::string command = "LEN? " + std::string(995, 'c');
    s.setSendText(command);
    s.query();
    EXPECT_EQ(s.form().receivedText, "1000");
}

TEST_F(Console, AReplyPastTheCapIsCutSaidAndItsTailNeverAnswersLater) {
    installBench("", true);
    auto options = consoleOptions();
    options.maxReplyBytes = 2048;
    session = std::make_unique<ConsoleSession>(prompter, options);
    session->open();
    selectLine("SCOPE-9");
    session->setSendText("LONG?");
    session->query();
    EXPECT_EQ(session->form().receivedText, std::string(2048, 'l'));
    ASSERT_EQ(prompter.prompts.size(), 1u);
    EXPECT_NE(prompter.prompts[0].text.find("2048"), std::string::npos) << prompter.prompts[0].text;
    session->setSendText("LEN? abc");
    session->query();
    EXPECT_EQ(session->form().receivedText, "8");
}

// A reply that stops at the time-out after some bytes is no reply: its part
// is not shown, and its late rest never becomes the start of the next answer.
// Replies that end with a full piece are still whole.
TEST_F(Console, AReplyCutByTheTimeOutIsNoReplyAndItsRestNeverAnswersLater) {
    installBench("", true);
    auto& s = openConsole();
    selectLine("SCOPE-9");
    s.setSendText("CUT?");
    s.query();
    EXPECT_EQ(s.form().receivedText, "Couldn't return a value.");
    std::this_thread::sleep_for(milliseconds(3 * tools_test::kShortTimeoutMs));  // the rest has come meanwhile
    s.setSendText("LEN? abc");
    s.query();
    EXPECT_EQ(s.form().receivedText, "8");

    s.setSendText("CUT?");
    s.write();
    s.read();  // the same reply fetched with Read
    EXPECT_EQ(s.form().receivedText, "Couldn't return a value.");
    std::this_thread::sleep_for(milliseconds(3 * tools_test::kShortTimeoutMs));
    s.setSendText("LEN? abcd");
    s.query();
    EXPECT_EQ(s.form().receivedText, "9");

    for (const auto& [command, length] : {std::pair{"BLOCK?", 1023}, std::pair{"BLOCK2?", 2047}}) {
        s.setSendText(command);
        s.query();
        EXPECT_EQ(s.form().receivedText, std::string(static_cast<std::size_t>(length), 'b')) << command;
    }
    EXPECT_TRUE(prompter.prompts.empty());
}

// Every candidate is listed whatever it answered, one that cannot be opened
// with the reason; choosing it gives the failure texts, never a crash.
TEST_F(Console, AnInstrumentThatCannotBeOpenedIsListedWithTheReason) {
    installBench("RV-7320,usb=C8");
    unsigned closedPort = 0;
    {
        transport_test::LoopbackPeer gone([](int) {});
        closedPort = gone.port();
    }
    const std::string resource = transport_test::socketResource(closedPort);
    lanList.emplace("RV_VISA_RESOURCES", resource);
    auto& s = openConsole();
    const auto& lines = s.form().instruments;
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "RV-7320-USBTMC-C8");
    EXPECT_EQ(lines[1].rfind(resource + " (cannot be opened: ", 0), 0u) << lines[1];
    EXPECT_GT(lines[1].size(), resource.size() + 22) << lines[1];  // a reason follows
    selectLine("cannot be opened");
    s.query();
    EXPECT_EQ(s.form().receivedText, "Couldn't return a value.");
    s.write();
    EXPECT_EQ(s.form().receivedText, "FAIL.");
    selectLine("RV-7320");
    s.query();
    EXPECT_NE(s.form().receivedText.find("RV-7320"), std::string::npos);
}

TEST_F(Console, TextsComeFromTheCurrentLanguageAtEachOpening) {
    testing_support::TempFolder folder;
    folder.write("RV_DESK.ini", "[Mine]\n31=Console\n182=Ask\n1000=Nothing here\n");
    testing_support::ScopedEnv system("RV_SYSTEM_DIR", folder.path());
    installBench("");
    desk::SetLanguageName("English(U.S)");
    auto& s = openConsole();
    EXPECT_EQ(s.form().queryText, "Query");
    desk::SetLanguageName("Mine");
    s.open();
    desk::SetLanguageName("");
    EXPECT_EQ(s.form().caption, "Console");
    EXPECT_EQ(s.form().queryText, "Ask");
    EXPECT_EQ(s.form().writeText, "Write");
    EXPECT_EQ(s.form().instruments, (std::vector<std::string>{"Nothing here"}));
}

} // namespace
