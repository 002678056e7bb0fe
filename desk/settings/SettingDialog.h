#pragma once
// The Setting Device dialog: configures one meter in detail (function, range
// or sensor, resolution, sensor coefficients and an RV-7310's second display).
// It finds the meters itself each time it opens, over its own instrument
// link, and closes that link when it closes. The panel owns one and runs it
// modally; the auto-range flags it sets are the panel's.
#include "desk/link/InstrumentLink.h"
#include "desk/settings/AutoRangeFlags.h"
#include "desk/settings/SettingsSession.h"
#include "platform/ui/Prompter.h"

#include <QDialog>

#include <array>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace desk {
class ShapedButton;
}

namespace desk::settings {

class SettingDialog : public QDialog {
    Q_OBJECT
public:
    SettingDialog(AutoRangeFlags& autoRange, ui::Prompter& prompter, QWidget* parent = nullptr,
                  LinkOptions linkOptions = DialogLinkOptions());
    ~SettingDialog() override;

    // The dialog's link: replies keep their double quotes (only trailing white
    // space goes); the steps that compare replies remove them where they must.
    static LinkOptions DialogLinkOptions();

    SettingsSession& session() { return session_; }
    const InstrumentLink& link() const { return link_; }

    // Ends the run: the sessions and managers of the dialog's link close first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildLayout();
    void connectControls();
    void openRun();
    // Copies the form into the widgets, and the widgets' choices into the form.
    void showForm();
    void takeChoices();

    InstrumentLink link_;
    SettingsSession session_;

    // Every widget's objectName is its name here.
    struct Controls {
        QLabel* deviceListLabel = nullptr;
        QListWidget* deviceList = nullptr;
        QGroupBox* settingGroup = nullptr;
        QLabel* functionLabel = nullptr;
        QListWidget* functionList = nullptr;
        QLabel* rangeLabel = nullptr;
        QComboBox* rangeBox = nullptr;
        QLabel* resolutionLabel = nullptr;
        QComboBox* resolutionBox = nullptr;
        // objectNames "coefficientLabel0".."coefficientLabel5", "coefficientBox0".."coefficientBox5"
        std::array<QLabel*, kCoefficientCount> coefficientLabel{};
        std::array<QLineEdit*, kCoefficientCount> coefficientBox{};
        QFrame* secondDisplayLine = nullptr;  // sets the second display apart
        QLabel* secondFunctionLabel = nullptr;
        QComboBox* secondFunctionBox = nullptr;
        QLabel* secondRangeLabel = nullptr;
        QComboBox* secondRangeBox = nullptr;
        QLabel* secondResolutionLabel = nullptr;
        QComboBox* secondResolutionBox = nullptr;
        // Submit and Get are drawn buttons, as on the panel.
        ShapedButton* submitButton = nullptr;
        ShapedButton* getButton = nullptr;
        QPushButton* exitButton = nullptr;
    } controls_;
};

} // namespace desk::settings

namespace desk {
// The panel knows the dialog by this name.
using settings::SettingDialog;
} // namespace desk
