// Where the Save As dialogs of the record windows start, answered as a user
// answers them: the real file dialog, a home folder of the test's own.
#include "RecordViewSupport.h"
#include "desk/records/dialogs/RecordChartDialog.h"
#include "desk/records/dialogs/RecordViewerDialog.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

namespace {

using testing_support::ScopedEnv;
using testing_support::TempFolder;

QString canonical(const QString& folder) { return QDir(folder).canonicalPath(); }

class SaveFolderTest : public records_test::RecordFolderFixture {
protected:
    SaveFolderTest() {
        std::filesystem::create_directory(documents);
        std::filesystem::create_directory(exports);
    }

    // Answers the next file dialog: notes the folder it opens in and saves
    // as `file`.
    QString startFolderOfNextDialog(const std::function<void()>& open, const std::string& file) {
        QString startedIn;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            poll.stop();
            startedIn = dialog->directory().absolutePath();
            // Typed as a user types it: selectFile() of a name in another
            // folder changes folder first, and the name can be lost while
            // that folder is read.
            auto* nameEdit = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(nameEdit, nullptr);
            nameEdit->setText(QString::fromStdString(file));
            static_cast<QDialog*>(dialog)->accept();  // the file dialog's own check of the name runs
        });
        poll.start();
        open();
        return canonical(startedIn);
    }

    TempFolder home;
    ScopedEnv homeVariable{"HOME", home.path()};
    // No user-dirs.dirs there: the documents folder is ~/Documents.
    ScopedEnv configVariable{"XDG_CONFIG_HOME", home.file(".config")};
    std::string documents = home.file("Documents");
    std::string exports = home.file("exports");
    testing_support::ScriptedPrompter prompter;
};

TEST_F(SaveFolderTest, StartsInDocumentsThenTheLastFolderUsedAndNamesTheWrittenFile) {
    fill(1, 5);
    desk::RecordViewerDialog viewer(prompter);  // the program's own file dialogs
    viewer.openRun();
    viewer.controls().recordList->setCurrentRow(0);

    // First Save As: the documents folder, not the record folder the
    // program runs in.
    QString started = startFolderOfNextDialog([&] { viewer.outputToCsv(); }, exports + "/first");
    EXPECT_EQ(started, canonical(QString::fromStdString(documents)));
    EXPECT_NE(started, canonical(QString::fromStdString(folder)));
    ASSERT_FALSE(prompter.texts().empty());
    EXPECT_EQ(prompter.texts().back(), "Output to CSV completed.\n" + exports + "/first.csv");

    // Any later one, of any record window: the folder last saved in.
    started = startFolderOfNextDialog([&] { viewer.outputToWorkbook(); }, exports + "/second");
    EXPECT_EQ(started, canonical(QString::fromStdString(exports)));
    EXPECT_EQ(prompter.texts().back(), "Output to Excel completed.\n" + exports + "/second.xlsx");
    EXPECT_TRUE(std::filesystem::exists(exports + "/second.xlsx"));
    started = startFolderOfNextDialog([] { desk::RecordChartDialog::StandardImageNamePicker(nullptr); },
                                      documents + "/chart");
    EXPECT_EQ(started, canonical(QString::fromStdString(exports)));

    // The last folder removed: documents again.
    std::filesystem::remove_all(exports);
    started = startFolderOfNextDialog([] { desk::RecordViewerDialog::StandardSaveNamePicker(nullptr); },
                                      documents + "/third");
    EXPECT_EQ(started, canonical(QString::fromStdString(documents)));

    // No documents folder either: the home folder, still not the record folder.
    std::filesystem::remove_all(documents);
    started = startFolderOfNextDialog([] { desk::RecordViewerDialog::StandardSaveNamePicker(nullptr); },
                                      home.file("fourth"));
    EXPECT_EQ(started, canonical(QString::fromStdString(home.path())));
}

} // namespace
