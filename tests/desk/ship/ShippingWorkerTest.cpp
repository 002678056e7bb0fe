/*
 * Tests the background shipping worker and the status label built on it against the fixture's
 * PostgreSQL cluster. The first test writes a record, names a server and waits until every row is
 * counted and the status reads 0 behind. It then stops the server, appends rows, checks that the
 * error text leaves out the password, restarts the server and waits for all rows to arrive. Naming
 * a wrong password or an empty address changes the status again. The second test does the same
 * through the Qt label and checks that neither the saved address nor shipping.ini holds the
 * password.
 */
#include "ShipFixture.h"

#include "desk/ship/ShippingPanel.h"
#include "desk/ship/ShippingWorker.h"

#include <QApplication>

namespace ship_test {
namespace {

using desk::ship::ShippingStatusText;

class ShippingInBackground : public ShipTest {
protected:
    // Turns the worker's status into its display string, so each assertion compares plain text.
    std::string Text(const desk::ship::ShippingWorker& worker) const { return ShippingStatusText(worker.status()); }
};

TEST_F(ShippingInBackground, ShipsWhileTheRecordIsWrittenAndTellsHowFarBehindItIs) {
    desk::RecordWriter writer;
    WriteRecord(RecordFolder(), 2, 300, At(17, 8, 0, 0), 0, &writer);
    desk::ship::ShippingWorker worker(std::chrono::milliseconds(100));
    EXPECT_EQ(Text(worker), "");  // off until a server is named
    worker.Configure(Url(), "desk", RecordFolder());
    ASSERT_TRUE(WaitFor([&] { return Count() == 300 && Text(worker) == "shipping: 0 behind"; })) << Text(worker);

    // The server goes away: the error is told, the bench logs on, nothing is lost.
    ASSERT_TRUE(cluster_->Stop());
    // 300 + 40 = 340, the count awaited after the restart: these rows are written while the server
    // is down, so reaching 340 shows they were held and shipped later.
    Append(writer, 40, 300, {8, 1, 0});
    ASSERT_TRUE(WaitFor([&] { return Text(worker).find("no PostgreSQL server answers") != std::string::npos; }, 30s))
        << Text(worker);
    EXPECT_EQ(Text(worker).find(cluster_->kPassword), std::string::npos) << Text(worker);
    ASSERT_TRUE(cluster_->StartServer()) << cluster_->error();
    ASSERT_TRUE(WaitFor([&] { return Count() == 340 && Text(worker) == "shipping: 0 behind"; })) << Text(worker);

    // Reconfiguring swaps the server address while the same worker keeps running.
    worker.Configure(cluster_->Url(database_, "wrongpass"), "desk", RecordFolder());
    ASSERT_TRUE(WaitFor([&] { return Text(worker).find("refused the login") != std::string::npos; })) << Text(worker);
    EXPECT_EQ(Text(worker).find("wrongpass"), std::string::npos) << Text(worker);
    worker.Configure("", "desk", RecordFolder());
    EXPECT_EQ(Text(worker), "");
}

TEST_F(ShippingInBackground, TheStatusLabelKeepsTheServerWithoutItsPassword) {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    // The QApplication and its argc and argv are static: Qt allows one application object per
    // process, and it keeps a reference to argc that must stay valid.
    static QApplication app(argc, argv);
    WriteRecord(RecordFolder(), 1, 10, At(17, 8, 0, 0));
    testing_support::TempFolder config;
    desk::ship::ShippingStatusLabel label(desk::ship::ShippingSettings(config.path()), RecordFolder());
    EXPECT_EQ(label.text(), "");
    ASSERT_TRUE(label.setServer(Url()));
    // The saved address keeps user, host, port and database, with the password removed.
    EXPECT_EQ(label.settings().address(),
              "postgresql://rvtest@127.0.0.1:" + std::to_string(cluster_->port()) + "/" + database_);
    EXPECT_EQ(testing_support::ReadBytes(config.file("shipping.ini")).find(cluster_->kPassword), std::string::npos);
    ASSERT_TRUE(WaitFor([&] {
        // Runs the Qt event loop on each poll so that updates delivered through it can reach the
        // label's text.
        QCoreApplication::processEvents();
        return label.text() == "shipping: 0 behind";
    })) << label.text().toStdString();
    EXPECT_EQ(Count(), 10);

    // An empty address stops shipping and is saved as such.
    ASSERT_TRUE(label.setServer(""));
    EXPECT_EQ(label.text(), "");
    EXPECT_EQ(label.settings().address(), "");
}

} // namespace
} // namespace ship_test
