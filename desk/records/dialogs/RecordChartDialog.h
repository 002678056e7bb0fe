#pragma once
// The record chart ("Chart Record"): draws the main or second values of a
// record over the grid picture, for all readings or a range, in a chosen
// division and colour, laid over earlier drawings; the slider then marks a
// reading and shows its number, value and the record's start. The decisions
// are RecordChartLogic's; this class forwards events and shows its state.
#include "desk/records/dialogs/RecordChartLogic.h"
#include "platform/ui/Prompter.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;

namespace desk {

class RecordChartDialog : public QDialog {
    Q_OBJECT
public:
    using ColourPicker = std::function<std::optional<QColor>(QWidget* parent)>;
    using SaveNamePicker = std::function<std::optional<QString>(QWidget* parent)>;
    static std::optional<QColor> StandardColourPicker(QWidget* parent);
    static std::optional<QString> StandardImageNamePicker(QWidget* parent);

    explicit RecordChartDialog(ui::Prompter& prompter, QWidget* parent = nullptr,
                               ColourPicker colourPicker = StandardColourPicker,
                               SaveNamePicker imagePicker = StandardImageNamePicker);

    int exec() override;
    // What exec() does before the modal loop.
    void openRun();

    // Event handlers, public so tests drive them as the widgets would.
    void chooseRecord(int index);
    void chooseDivision(int row);
    void changeColour();
    void draw(ReadingColumn column);
    void clear();
    void saveImage();
    void moveSlider(int position);

    // What the plot shows now (the kept image plus the marker).
    const QImage& shownImage() const { return logic_.state().shown; }
    const QImage& keptImage() const { return logic_.state().kept; }
    bool drawn() const { return logic_.state().drawn; }
    double scaleFactor() const { return logic_.state().factor; }
    const RecordChartLogic& logic() const { return logic_; }

    struct Controls {
        QGroupBox* settingGroup = nullptr;
        QComboBox* recordList = nullptr;
        QLabel* countLabel = nullptr;
        QLabel* countValue = nullptr;
        QLabel* colourLabel = nullptr;
        QLabel* colourSquare = nullptr;
        QPushButton* colourButton = nullptr;
        QLabel* divisionLabel = nullptr;
        QComboBox* divisionList = nullptr;
        QRadioButton* allRadio = nullptr;
        QRadioButton* rangeRadio = nullptr;
        QLineEdit* fromEdit = nullptr;
        QLabel* toLabel = nullptr;
        QLineEdit* toEdit = nullptr;
        QLabel* afterLabel = nullptr;
        QPushButton* drawButton = nullptr;
        QPushButton* secondDrawButton = nullptr;
        QPushButton* clearButton = nullptr;
        QPushButton* saveImageButton = nullptr;
        QLabel* plot = nullptr;
        QSlider* slider = nullptr;
        QProgressBar* progress = nullptr;
        QLabel* dateLabel = nullptr;
        QLabel* valueLabel = nullptr;
        QLabel* numberLabel = nullptr;
        QPushButton* exitButton = nullptr;
    };
    const Controls& controls() const { return controls_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void buildControls();
    void buildLayout();
    void connectControls();
    void applyTexts();
    void showRecords();
    void showState();
    void showPlot();
    void showColour();

    RecordChartLogic logic_;
    ColourPicker colourPicker_;
    SaveNamePicker imagePicker_;
    Controls controls_;
};

} // namespace desk
