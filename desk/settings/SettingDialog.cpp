/*
 * Builds the Setting Device widgets, mirrors a SettingsSession's form into them and feeds the
 * user's changes back. Each user action runs the same cycle. takeChoices copies every widget's
 * choice into the form, one session call reacts, and showForm copies the whole form back into the
 * widgets. The refill runs with signals blocked, so it does not fire the handlers again. Each
 * non-spontaneous show opens a run that finds the meters over the dialog's own link, and done
 * closes that link however the dialog ends.
 */
#include "desk/settings/SettingDialog.h"

#include "desk/controls/ShapedButton.h"
#include "platform/ui/WidgetHelpers.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace desk::settings {

namespace {

using ui::Named;
QString ToQ(const std::string& text) { return ui::ToQString(text); }

// Visibility and enabled state are set from the form on every call, so the form alone decides
// them.
void ShowLabel(QLabel* label, const TextLabel& state) {
    label->setText(ToQ(state.text));
    label->setVisible(state.visible);
    label->setEnabled(state.enabled);
}

// The entries are replaced only when they differ from the box's current ones, so repeated
// refreshes leave an unchanged list intact; a selected value of -1 leaves no current item. The
// blocker keeps these programmatic changes from reaching the currentIndexChanged handlers.
void ShowBox(QComboBox* box, const ChoiceBox& state) {
    const QSignalBlocker block(box);
    QStringList entries;
    for (const auto& e : state.entries) entries << ToQ(e);
    QStringList present;
    for (int i = 0; i < box->count(); ++i) present << box->itemText(i);
    if (present != entries) {
        box->clear();
        box->addItems(entries);
    }
    box->setCurrentIndex(state.selected);
    box->setEnabled(state.enabled);
    box->setVisible(state.visible);
}

// Works like ShowBox but for list widgets, whose visibility the form does not drive;
// setCurrentRow(-1) clears the current row.
void ShowList(QListWidget* list, const ChoiceBox& state) {
    const QSignalBlocker block(list);
    QStringList entries;
    for (const auto& e : state.entries) entries << ToQ(e);
    QStringList present;
    for (int i = 0; i < list->count(); ++i) present << list->item(i)->text();
    if (present != entries) {
        list->clear();
        list->addItems(entries);
    }
    list->setCurrentRow(state.selected);
    list->setEnabled(state.enabled);
}

} // namespace

// Only trailing white space is cleaned from replies, so quoted answers arrive with their quotes.
LinkOptions SettingDialog::DialogLinkOptions() {
    LinkOptions options;
    options.cleanup = ReplyCleanup::TrailingSpace;
    return options;
}

// link_ is declared before session_, so it is built first and exists when the session's query
// lambda forwards a slot and command to QueryMeter.
SettingDialog::SettingDialog(AutoRangeFlags& autoRange, ui::Prompter& prompter, QWidget* parent,
                             LinkOptions linkOptions)
    : QDialog(parent),
      link_(std::move(linkOptions)),
      session_(autoRange, prompter,
               [this](int slot, const std::string& command) { return link_.QueryMeter(slot, command); }) {
    setObjectName(QStringLiteral("SettingDialog"));
    buildControls();
    buildLayout();
    connectControls();
    // The widgets must exist before showForm can copy the reset form into them.
    showForm();
}

// Closing here as well as in done covers a dialog destroyed without ending through done.
SettingDialog::~SettingDialog() { link_.CloseAll(); }

void SettingDialog::buildControls() {
    Controls& c = controls_;
    c.deviceListLabel = Named<QLabel>(this, "deviceListLabel");
    c.deviceList = Named<QListWidget>(this, "deviceList");
    c.settingGroup = Named<QGroupBox>(this, "settingGroup");
    c.functionLabel = Named<QLabel>(c.settingGroup, "functionLabel");
    c.functionList = Named<QListWidget>(c.settingGroup, "functionList");
    c.rangeLabel = Named<QLabel>(c.settingGroup, "rangeLabel");
    c.rangeBox = Named<QComboBox>(c.settingGroup, "rangeBox");
    c.resolutionLabel = Named<QLabel>(c.settingGroup, "resolutionLabel");
    c.resolutionBox = Named<QComboBox>(c.settingGroup, "resolutionBox");
    for (std::size_t i = 0; i < kCoefficientCount; ++i) {
        // The names carry the index, coefficientLabel0 to coefficientLabel5, and each label is the
        // buddy of its box, so a mnemonic in its text focuses the box.
        c.coefficientLabel[i] = Named<QLabel>(c.settingGroup, ("coefficientLabel" + std::to_string(i)).c_str());
        c.coefficientBox[i] = Named<QLineEdit>(c.settingGroup, ("coefficientBox" + std::to_string(i)).c_str());
        c.coefficientLabel[i]->setBuddy(c.coefficientBox[i]);
    }
    c.secondDisplayLine = Named<QFrame>(c.settingGroup, "secondDisplayLine");
    c.secondDisplayLine->setFrameShape(QFrame::HLine);
    c.secondDisplayLine->setFrameShadow(QFrame::Sunken);
    c.secondFunctionLabel = Named<QLabel>(c.settingGroup, "secondFunctionLabel");
    c.secondFunctionBox = Named<QComboBox>(c.settingGroup, "secondFunctionBox");
    c.secondRangeLabel = Named<QLabel>(c.settingGroup, "secondRangeLabel");
    c.secondRangeBox = Named<QComboBox>(c.settingGroup, "secondRangeBox");
    c.secondResolutionLabel = Named<QLabel>(c.settingGroup, "secondResolutionLabel");
    c.secondResolutionBox = Named<QComboBox>(c.settingGroup, "secondResolutionBox");
    // The drawn buttons are created directly and named by hand.
    c.submitButton = new ShapedButton(QString(), this);
    c.submitButton->setObjectName(QStringLiteral("submitButton"));
    c.getButton = new ShapedButton(QString(), this);
    c.getButton->setObjectName(QStringLiteral("getButton"));
    c.exitButton = Named<QPushButton>(this, "exitButton");

    c.rangeLabel->setBuddy(c.rangeBox);
    c.resolutionLabel->setBuddy(c.resolutionBox);
    // Enter must not submit settings by accident.
    for (QPushButton* button : std::initializer_list<QPushButton*>{c.submitButton, c.getButton, c.exitButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void SettingDialog::buildLayout() {
    Controls& c = controls_;
    const QFontMetrics metrics = fontMetrics();
    // Four text lines plus a small margin.
    c.deviceList->setFixedHeight(metrics.height() * 4 + 10);
    // Wide enough for the longest function line and a scroll bar, and the
    // same whatever the boxes beside it hold.
    c.functionList->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("Resistance(2W)")) + 48);
    c.functionList->setMinimumHeight(metrics.height() * 15);

    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(10);
    choices->setVerticalSpacing(8);
    int row = 0;
    choices->addWidget(c.rangeLabel, row, 0);
    choices->addWidget(c.rangeBox, row++, 1, 1, 3);
    choices->addWidget(c.resolutionLabel, row, 0);
    choices->addWidget(c.resolutionBox, row++, 1, 1, 3);
    // The coefficient boxes in two columns, in the order the sensors use them.
    const int coefficientWidth = metrics.horizontalAdvance(QStringLiteral("-0.0000000001")) + 12;
    for (std::size_t i = 0; i < kCoefficientCount; ++i) {
        // Two boxes share a row: i=0 and i=1 take the first row in columns 0-1 and 2-3, and i=5
        // lands on the third row in columns 2-3.
        const int r = row + static_cast<int>(i / 2);
        const int column = static_cast<int>(i % 2) * 2;
        c.coefficientBox[i]->setMinimumWidth(coefficientWidth);
        choices->addWidget(c.coefficientLabel[i], r, column);
        choices->addWidget(c.coefficientBox[i], r, column + 1);
    }
    // Six boxes fill three rows.
    row += 3;
    choices->addWidget(c.secondDisplayLine, row++, 0, 1, 4);
    choices->addWidget(c.secondFunctionLabel, row, 0);
    choices->addWidget(c.secondFunctionBox, row++, 1, 1, 3);
    choices->addWidget(c.secondRangeLabel, row, 0);
    choices->addWidget(c.secondRangeBox, row++, 1, 1, 3);
    choices->addWidget(c.secondResolutionLabel, row, 0);
    choices->addWidget(c.secondResolutionBox, row++, 1, 1, 3);
    // The stretch row below the last control keeps the controls at the top as the group grows.
    choices->setRowStretch(row, 1);
    choices->setColumnStretch(1, 1);
    choices->setColumnStretch(3, 1);
    // Room for the longest label ("GATE TIME (s)", "BandWith (HZ)") so the
    // boxes stay put as labels change.
    choices->setColumnMinimumWidth(0, metrics.horizontalAdvance(QStringLiteral("GATE TIME (s)")) + 4);
    // And for the coefficient columns even while they are hidden, so the
    // dialog keeps its width from sensor to sensor.
    choices->setColumnMinimumWidth(1, coefficientWidth);
    // Column 2 holds the labels of the right-hand boxes, so it is sized for R-zero.
    choices->setColumnMinimumWidth(2, metrics.horizontalAdvance(QStringLiteral("R-zero")));
    choices->setColumnMinimumWidth(3, coefficientWidth);
    for (QComboBox* box : {c.rangeBox, c.resolutionBox, c.secondFunctionBox, c.secondRangeBox, c.secondResolutionBox})
        box->setMinimumContentsLength(14);

    auto* functions = new QVBoxLayout;
    functions->setSpacing(4);
    c.functionLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    functions->addWidget(c.functionLabel);
    functions->addWidget(c.functionList, 1);

    auto* group = new QHBoxLayout(c.settingGroup);
    group->setSpacing(16);
    group->addLayout(functions);
    group->addLayout(choices, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(c.submitButton);
    buttons->addWidget(c.getButton);
    buttons->addStretch(1);
    buttons->addWidget(c.exitButton);

    // Layouts built without a parent are adopted by the layout they are added to, so this top
    // layout on the dialog ends up owning the rest.
    auto* main = new QVBoxLayout(this);
    main->addWidget(c.deviceListLabel);
    main->addWidget(c.deviceList);
    main->addSpacing(4);
    main->addWidget(c.settingGroup, 1);
    main->addSpacing(4);
    main->addLayout(buttons);
}

void SettingDialog::connectControls() {
    Controls& c = controls_;
    SettingsForm& form = session_.form();
    // Each handler that changes what the form offers first takes the current choices, so edits in
    // other boxes survive when the session rebuilds entries. It then ends with showForm to display
    // the result.
    connect(c.deviceList, &QListWidget::currentRowChanged, this, [this](int line) {
        takeChoices();
        session_.deviceSelected(line);
        showForm();
    });
    connect(c.functionList, &QListWidget::currentRowChanged, this, [this](int line) {
        takeChoices();
        session_.functionSelected(line);
        showForm();
    });
    // The boxes are filled with their signals blocked, so these are the user's changes.
    connect(c.rangeBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        takeChoices();
        session_.rangeSelected(index);
        showForm();
    });
    connect(c.secondFunctionBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        takeChoices();
        session_.secondFunctionSelected(index);
        showForm();
    });
    // These choices change nothing else in the form, so only the selection is recorded, without a
    // refresh.
    connect(c.resolutionBox, &QComboBox::currentIndexChanged, this,
            [&form](int index) { form.resolution.select(index); });
    connect(c.secondRangeBox, &QComboBox::currentIndexChanged, this,
            [&form](int index) { form.secondRange.select(index); });
    connect(c.secondResolutionBox, &QComboBox::currentIndexChanged, this,
            [&form](int index) { form.secondResolution.select(index); });
    // textEdited fires on typing only, not on the setText calls in showForm, so the form hears
    // only the user.
    for (std::size_t i = 0; i < kCoefficientCount; ++i)
        connect(c.coefficientBox[i], &QLineEdit::textEdited, this,
                [&form, i](const QString& text) { form.coefficientBoxes[i].text = text.toStdString(); });
    connect(c.submitButton, &QPushButton::clicked, this, [this] {
        takeChoices();
        session_.ApplySettings();
        showForm();
    });
    connect(c.getButton, &QPushButton::clicked, this, [this] {
        takeChoices();
        session_.getSettings();
        showForm();
    });
    // reject ends in done, which closes the link.
    connect(c.exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

void SettingDialog::showEvent(QShowEvent* event) {
    // A window coming back from the task bar is no new run.
    if (!event->spontaneous()) openRun();
    QDialog::showEvent(event);
}

void SettingDialog::openRun() {
    // The wait cursor covers the blocking discovery and the session's first reads of the meter; it
    // is restored before the form is shown.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    link_.OpenManagers();
    link_.DiscoverMeters();
    std::vector<ListedMeter> meters;
    const auto labels = link_.deviceLabels();
    // Labels and devices are paired by index, each label with the identity string the session uses
    // to tell the model.
    for (std::size_t i = 0; i < labels.size(); ++i) meters.push_back({labels[i], link_.devices()[i].identity});
    session_.open(std::move(meters));
    QGuiApplication::restoreOverrideCursor();
    showForm();
}

void SettingDialog::done(int result) {
    // The link closes before QDialog::done, so Exit, Escape and accept alike end with the sessions
    // and managers shut.
    link_.CloseAll();
    QDialog::done(result);
}

void SettingDialog::takeChoices() {
    Controls& c = controls_;
    SettingsForm& form = session_.form();
    // select turns -1 or an out-of-range index into no selection, so an empty widget leaves
    // nothing chosen.
    form.devices.select(c.deviceList->currentRow());
    form.functions.select(c.functionList->currentRow());
    form.range.select(c.rangeBox->currentIndex());
    form.resolution.select(c.resolutionBox->currentIndex());
    form.secondFunction.select(c.secondFunctionBox->currentIndex());
    form.secondRange.select(c.secondRangeBox->currentIndex());
    form.secondResolution.select(c.secondResolutionBox->currentIndex());
    // Box texts are copied as typed; the session parses them later.
    for (std::size_t i = 0; i < kCoefficientCount; ++i) form.coefficientBoxes[i].text = c.coefficientBox[i]->text().toStdString();
}

void SettingDialog::showForm() {
    Controls& c = controls_;
    const SettingsForm& form = session_.form();
    setWindowTitle(ToQ(form.caption));
    ShowLabel(c.deviceListLabel, form.deviceListLabel);
    ShowList(c.deviceList, form.devices);
    c.settingGroup->setTitle(ToQ(form.settingGroup.text));
    c.settingGroup->setEnabled(form.settingGroup.enabled);
    ShowLabel(c.functionLabel, form.functionLabel);
    ShowList(c.functionList, form.functions);
    ShowLabel(c.rangeLabel, form.rangeLabel);
    ShowBox(c.rangeBox, form.range);
    ShowLabel(c.resolutionLabel, form.resolutionLabel);
    ShowBox(c.resolutionBox, form.resolution);
    for (std::size_t i = 0; i < kCoefficientCount; ++i) {
        ShowLabel(c.coefficientLabel[i], form.coefficientLabels[i]);
        // setText replaces the box with the form's text, which takeChoices or textEdited copied in
        // before.
        c.coefficientBox[i]->setText(ToQ(form.coefficientBoxes[i].text));
        c.coefficientBox[i]->setVisible(form.coefficientBoxes[i].visible);
    }
    // The separator follows the second function box, which the session shows only for an RV-7310.
    c.secondDisplayLine->setVisible(form.secondFunction.visible);
    ShowLabel(c.secondFunctionLabel, form.secondFunctionLabel);
    ShowBox(c.secondFunctionBox, form.secondFunction);
    ShowLabel(c.secondRangeLabel, form.secondRangeLabel);
    ShowBox(c.secondRangeBox, form.secondRange);
    ShowLabel(c.secondResolutionLabel, form.secondResolutionLabel);
    ShowBox(c.secondResolutionBox, form.secondResolution);
    c.submitButton->setText(ToQ(form.submitButton.text));
    c.submitButton->setEnabled(form.submitButton.enabled);
    c.getButton->setText(ToQ(form.getButton.text));
    c.getButton->setEnabled(form.getButton.enabled);
    // Exit only takes its text; nothing here disables it.
    c.exitButton->setText(ToQ(form.exitButton.text));
}

} // namespace desk::settings
