// Opens the record dialogs on a prepared record folder and saves pictures of
// them, for looking at the layout. Not a test, never installed.
//   records_preview <folder for the pictures>
// Makes viewer.png, chart.png and multiple.png.
#include "desk/records/dialogs/MultipleReadingsDialog.h"
#include "desk/records/dialogs/RecordChartDialog.h"
#include "desk/records/store/RecordNames.h"
#include "desk/records/dialogs/RecordViewerDialog.h"
#include "desk/records/store/RecordWriter.h"
#include "platform/ui/MessageBoxPrompter.h"
#include "sim/visa/SimBackend.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QRadioButton>
#include <QSlider>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without a folder argument it prints usage and exits with status 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: records_preview FOLDER\n");
        return 2;
    }
    const std::string out = argv[1];
    std::string pattern = (std::filesystem::temp_directory_path() / "rvpreview-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so pattern becomes the path of the directory it
    // created; if creation fails the program exits with status 1.
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    const std::string folder = pattern + "/DB";
    std::filesystem::create_directory(folder);
    std::filesystem::current_path(folder);
    // Writes two empty records, numbered 2 and 5, both stamped with the same fixed local time.
    for (int n : {2, 5}) {
        desk::RecordWriter w;
        desk::OpenRecordForWriting(w, folder, n, [] { return desk::LocalDateTime{2024, 5, 17, 14, 3, 9}; });
        w.Close();
    }
    {
        db::Connection c;
        c.open(desk::RecordFilePath(folder, 2));
        // Fills record 2 with 25000 rows one second apart. The first value is a slow sine plus a
        // small fast ripple. The second value is 9.9e21 on every row whose k divides by 3 (k = 3,
        // 6, ...) and a slow cosine on the others.
        c.execute("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 25000) "
                  "INSERT INTO read(read_value, read_value_2ND, read_time) SELECT 2.5 * sin(k / 900.0) + 0.3 * sin(k / 37.0), "
                  "CASE WHEN k % 3 = 0 THEN 9.9e21 ELSE cos(k / 1500.0) END, "
                  "datetime('1899-12-30 09:00:00', '+' || k || ' seconds') FROM n");
    }
    ui::MessageBoxPrompter prompter;

    desk::RecordViewerDialog viewer(prompter);
    viewer.openRun();
    viewer.show();
    viewer.chooseRecord(0);
    viewer.choosePage(1);
    app.processEvents();
    viewer.grab().save(QString::fromStdString(out + "/viewer.png"));
    viewer.hide();

    desk::RecordChartDialog chart(prompter);
    chart.openRun();
    chart.show();
    chart.chooseRecord(0);
    chart.draw(desk::ReadingColumn::Value);
    chart.chooseDivision(12);  // "2"
    chart.draw(desk::ReadingColumn::SecondValue);
    // controls() hands out a const pointer, so const_cast is needed to drag the slider to 16000
    // before the picture is taken.
    const_cast<QSlider*>(chart.controls().slider)->setValue(16000);
    app.processEvents();
    chart.grab().save(QString::fromStdString(out + "/chart.png"));
    chart.hide();

    // Installs two simulated meters before the multiple readings dialog opens, so there are
    // devices for it to list.
    sim::installSimulatedBench("RV-7310,usb=SIM10001;RV-7320,gpib=7");
    desk::MultipleReadingsDialog multiple(prompter);
    multiple.openRun();
    multiple.show();
    app.processEvents();
    multiple.grab().save(QString::fromStdString(out + "/multiple.png"));
    multiple.done(0);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(pattern);
    return 0;
}
