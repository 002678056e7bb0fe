#pragma once
// The record viewer ("View Record"): the started records, the chosen one's
// statistics and pages of readings, the range search, Delete Record, Output
// to CSV and Output to Excel. Widgets only; RecordViewerLogic decides.
#include "desk/records/dialogs/RecordViewerLogic.h"
#include "platform/ui/Prompter.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

namespace desk {

class RecordGridModel;

class RecordViewerDialog : public QDialog {
    Q_OBJECT
public:
    // The Save As dialog of Output to CSV: the chosen path, nothing on Cancel.
    using SaveNamePicker = std::function<std::optional<QString>(QWidget* parent)>;
    static std::optional<QString> StandardSaveNamePicker(QWidget* parent);
    // The Save As dialog of Output to Excel.
    static std::optional<QString> StandardWorkbookNamePicker(QWidget* parent);

    explicit RecordViewerDialog(ui::Prompter& prompter, QWidget* parent = nullptr,
                                SaveNamePicker picker = StandardSaveNamePicker,
                                SaveNamePicker workbookPicker = StandardWorkbookNamePicker);
    ~RecordViewerDialog() override;

    // Sets everything up again and runs the dialog modally.
    int exec() override;
    // What exec() does before the modal loop, for tests that show it themselves.
    void openRun();

    RecordViewerLogic& logic() { return logic_; }
    RecordGridModel& gridModel() { return *model_; }

    // Event handlers, public so tests drive them as the widgets would.
    void chooseRecord(int row);
    void choosePage(int page);
    void search();
    void deleteRecord();
    void outputToCsv();
    void outputToWorkbook();
    void refresh();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void buildLayout();
    void connectControls();
    void applyTexts();
    void showState();

    RecordViewerLogic logic_;
    SaveNamePicker picker_;
    SaveNamePicker workbookPicker_;
    RecordGridModel* model_ = nullptr;

    struct Controls {
        QLabel* recordListLabel = nullptr;
        QListWidget* recordList = nullptr;
        QPushButton* refreshButton = nullptr;
        QPushButton* deleteButton = nullptr;
        QPushButton* csvButton = nullptr;
        QPushButton* xlsxButton = nullptr;
        QGroupBox* contentsGroup = nullptr;
        QTableView* grid = nullptr;
        QLabel* countLabel = nullptr;
        QLabel* countValue = nullptr;
        QLabel* maxLabel = nullptr;
        QLabel* maxValue = nullptr;
        QLabel* minLabel = nullptr;
        QLabel* minValue = nullptr;
        QLabel* avgLabel = nullptr;
        QLabel* avgValue = nullptr;
        QGroupBox* filterGroup = nullptr;
        QLabel* greaterLabel = nullptr;
        QLineEdit* greaterEdit = nullptr;
        QLabel* lessLabel = nullptr;
        QLineEdit* lessEdit = nullptr;
        QLabel* pageLabel = nullptr;
        QComboBox* pageList = nullptr;
        QPushButton* searchButton = nullptr;
        QPushButton* exitButton = nullptr;
    } controls_;

public:
    const Controls& controls() const { return controls_; }
};

} // namespace desk
