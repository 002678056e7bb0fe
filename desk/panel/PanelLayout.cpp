// How the panel's widgets are laid out: the trend graph with its controls on
// the left; the device list, the reading display and the function buttons on
// the right.
#include "desk/panel/PanelDialog.h"

#include "desk/controls/ShapedButton.h"
#include "desk/panel/GraphView.h"
#include "desk/panel/PanelWidgets.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace desk::panel {

namespace {

// The reading display's colours: light figures on a dark glass.
const QColor kGlass(22, 26, 29);
// Caption ink becomes the glass's WindowText in buildDisplayPanel, so the labels left unpainted
// there (legends, device labels) take it. Reading ink is for the primary readings, second ink for
// the 2ND caption and the secondary reading, and function ink for the function name, function text
// and range text.
const QColor kCaptionInk(150, 162, 170);
const QColor kReadingInk(140, 255, 170);
const QColor kSecondInk(120, 205, 255);
const QColor kFunctionInk(255, 196, 80);

// Sets the object name and hands back the same pointer, so a widget can be created, named and
// stored in ui_ in one expression.
template <typename W>
W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// Starts from the system's fixed-pitch font, so every digit has the same advance and readings of
// equal length line up. The TypeWriter hint asks for a monospaced substitute if that family has to
// be replaced.
QFont fixedFont(qreal points, bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// Changes only the WindowText role on a copy of the widget's palette and leaves every other role
// as the widget had it.
void paint(QWidget* widget, const QColor& ink) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, ink);
    widget->setPalette(pal);
}

// With retainSizeWhenHidden the layout keeps the widget's space while it is hidden, so showing or
// hiding it never shifts its neighbours.
void keepPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

// The graph panel keeps its own width (stretch 0) at the top of the left column, and the right
// column gets stretch 1 and with it all spare width. Each builder fills its ui_ pointers as it
// goes.
void PanelDialog::buildCentre() {
    auto* centre = named(new QWidget(this), "centre");
    auto* columns = new QHBoxLayout(centre);
    columns->setContentsMargins(10, 8, 10, 10);
    columns->setSpacing(14);
    columns->addWidget(buildGraphPanel(), 0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    ui_.deviceList = named(new QListWidget, "deviceList");
    ui_.deviceList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list is sized for exactly four rows of font height plus 4. With a font height of 16 and
    // a frame of 1, line is 20 and the height is 20 * 4 + 2 + 4 = 86.
    const int line = ui_.deviceList->fontMetrics().height() + 4;
    ui_.deviceList->setFixedHeight(line * 4 + 2 * ui_.deviceList->frameWidth() + 4);
    right->addWidget(ui_.deviceList);
    // Stretch 1 gives the reading display all the spare height of the right column, while the
    // list, the combo row and the buttons keep their own height.
    right->addWidget(buildDisplayPanel(), 1);

    auto* displayFunction = new QHBoxLayout;
    ui_.displayFunctionCaption = named(new QLabel("Display Function :"), "displayFunctionCaption");
    ui_.displayFunctionList = named(new QComboBox, "displayFunctionList");
    ui_.displayFunctionList->setMinimumContentsLength(12);
    ui_.displayFunctionList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Both keep their place when hidden, so the function buttons below do not move when the
    // display-function row is shown or hidden.
    keepPlaceWhenHidden(ui_.displayFunctionCaption);
    keepPlaceWhenHidden(ui_.displayFunctionList);
    displayFunction->addWidget(ui_.displayFunctionCaption);
    displayFunction->addWidget(ui_.displayFunctionList);
    displayFunction->addStretch();
    right->addLayout(displayFunction);
    right->addWidget(buildFunctionButtons());
    columns->addLayout(right, 1);
    setCentralWidget(centre);
}

QWidget* PanelDialog::buildDisplayPanel() {
    auto* glass = named(new QFrame, "displayPanel");
    glass->setFrameShape(QFrame::StyledPanel);
    glass->setFrameShadow(QFrame::Sunken);
    // Auto-fill paints the frame's Window role, so the dark glass shows behind the labels.
    glass->setAutoFillBackground(true);
    QPalette pal = glass->palette();
    pal.setColor(QPalette::Window, kGlass);
    pal.setColor(QPalette::WindowText, kCaptionInk);
    glass->setPalette(pal);

    auto* layout = new QVBoxLayout(glass);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(2);

    auto* header = new QHBoxLayout;
    ui_.functionText = named(new QLabel, "functionText");
    ui_.rangeText = named(new QLabel, "rangeText");
    for (QLabel* label : {ui_.functionText, ui_.rangeText}) {
        label->setFont(fixedFont(11, true));
        paint(label, kFunctionInk);
        // Each header label is at least 17 digits wide in its own font, so a function or range
        // text up to that length does not resize the header.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString(17, QLatin1Char('0'))));
    }
    ui_.rangeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(ui_.functionText);
    header->addStretch();
    header->addWidget(ui_.rangeText);
    layout->addLayout(header);

    // A 1-pixel rule, drawn by filling its background with a grey Window colour rather than by its
    // frame.
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette rulePalette = rule->palette();
    rulePalette.setColor(QPalette::Window, QColor(70, 78, 84));
    rule->setPalette(rulePalette);
    layout->addSpacing(4);
    layout->addWidget(rule);
    layout->addStretch(1);  // the readings sit in the middle of the glass

    // One block per device position 1-4. Row 0 holds the legend, device label and function name,
    // row 1 the big reading across all three columns, and row 2 the secondary line. Column 1's
    // stretch pushes the function name to the right edge.
    for (std::size_t i = 0; i < 4; ++i) {
        const QString n = QString::number(i + 1);
        auto* row = new QGridLayout;
        row->setHorizontalSpacing(6);
        row->setVerticalSpacing(0);
        ui_.legend[i] = named(new QLabel, "legend" + n);
        ui_.deviceLabel[i] = named(new QLabel, "deviceLabel" + n);
        ui_.deviceLabel[i]->setFont(fixedFont(9, false));
        ui_.functionName[i] = named(new QLabel("MAIN"), "functionName" + n);
        ui_.functionName[i]->setFont(fixedFont(10, true));
        paint(ui_.functionName[i], kFunctionInk);
        // Asks for room for 20 digits at this font; a longer text is cut with an ellipsis instead
        // of widening the glass.
        ui_.reading[i] = named(new DisplayText(20, Qt::AlignRight), "reading" + n);
        ui_.reading[i]->setFont(fixedFont(21, true));
        ui_.reading[i]->setTextColour(kReadingInk);
        ui_.reading[i]->setText("0");
        ui_.secondLegend[i] = named(new QLabel, "secondLegend" + n);
        ui_.secondCaption[i] = named(new QLabel("2ND"), "secondCaption" + n);
        ui_.secondCaption[i]->setFont(fixedFont(9, true));
        paint(ui_.secondCaption[i], kSecondInk);
        ui_.secondReading[i] = named(new DisplayText(20, Qt::AlignRight), "secondReading" + n);
        ui_.secondReading[i]->setFont(fixedFont(12, true));
        ui_.secondReading[i]->setTextColour(kSecondInk);
        ui_.secondReading[i]->setText("0");
        // The secondary line keeps its space when hidden, so the four blocks stay where they are
        // whether or not a meter shows a second reading.
        for (QWidget* w : {static_cast<QWidget*>(ui_.secondLegend[i]), static_cast<QWidget*>(ui_.secondCaption[i]),
                           static_cast<QWidget*>(ui_.secondReading[i])})
            keepPlaceWhenHidden(w);

        row->addWidget(ui_.legend[i], 0, 0);
        row->addWidget(ui_.deviceLabel[i], 0, 1);
        row->addWidget(ui_.functionName[i], 0, 2, Qt::AlignRight);
        row->addWidget(ui_.reading[i], 1, 0, 1, 3);
        auto* second = new QHBoxLayout;
        second->setSpacing(6);
        second->addWidget(ui_.secondLegend[i]);
        second->addWidget(ui_.secondCaption[i]);
        second->addWidget(ui_.secondReading[i], 1);
        row->addLayout(second, 2, 0, 1, 3);
        row->setColumnStretch(1, 1);
        layout->addLayout(row);
        // Spacing goes between blocks only, not after the fourth.
        if (i < 3) layout->addSpacing(6);
    }
    layout->addStretch(1);
    return glass;
}

QWidget* PanelDialog::buildFunctionButtons() {
    auto* box = named(new QWidget, "functionButtonBox");
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 2, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // A light instrument grey with its own shades for the lit edges.
    const QPalette buttonPalette(QColor(222, 226, 231));
    QFont font = this->font();
    font.setBold(true);
    for (std::size_t b = 0; b < FunctionButtons.size(); ++b) {
        const FunctionButton& entry = FunctionButtons[b];
        // Caption and name come from the FunctionButtons entry together with their sizes, so no
        // terminating null is needed.
        auto* button = new ShapedButton(QString::fromUtf8(entry.caption.data(), static_cast<qsizetype>(entry.caption.size())));
        button->setObjectName(QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
        button->setPalette(buttonPalette);
        button->setFont(font);
        button->setFocusPolicy(Qt::TabFocus);
        const QFontMetrics fm(font);
        // Every button gets the same size, taken from the width of "PERIOD" and the font height.
        // With an advance of 50 and a height of 15 that is 77 by 29 pixels.
        button->setFixedSize(fm.horizontalAdvance("PERIOD") + fm.height() + 12, fm.height() + 14);
        button->setShape(ButtonShapeKind::Capsule, 40);
        ui_.functionButtons[b] = button;
        // Two rows of six; CAP closes the top row.
        const int index = static_cast<int>(b);
        // Buttons fill rows of six by index, so index 7 lands at row 1, column 1. The CAP button
        // is placed at row 0, column 6 instead.
        if (index == kCapButton) grid->addWidget(button, 0, 6);
        else grid->addWidget(button, index / 6, index % 6);
    }
    // Column 7's stretch takes the spare width, so the buttons stay packed to the left at their
    // fixed size.
    grid->setColumnStretch(7, 1);
    return box;
}

QWidget* PanelDialog::buildGraphPanel() {
    auto* panel = named(new QWidget, "graphPanel");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    ui_.graphView = named(new GraphView, "graphView");
    layout->addWidget(ui_.graphView);

    auto* axis = new QHBoxLayout;
    // The axis row starts kStripWidth pixels in, so its left end lines up past the graph's strip
    // of that width.
    axis->setContentsMargins(GraphView::kStripWidth, 0, 0, 0);
    ui_.axisZeroLabel = named(new QLabel("0"), "axisZeroLabel");
    ui_.statusText = named(new QLabel, "statusText");
    // "100" matches the default dotsLabel of PanelView.
    ui_.axisDotsLabel = named(new QLabel("100"), "axisDotsLabel");
    axis->addWidget(ui_.axisZeroLabel);
    axis->addStretch();
    axis->addWidget(ui_.statusText);
    axis->addStretch();
    axis->addWidget(ui_.axisDotsLabel);
    layout->addLayout(axis);

    auto* controls = named(new QFrame, "graphControls");
    controls->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(controls);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);

    ui_.divisionLabel = named(new QLabel, "divisionLabel");
    ui_.divisionBox = named(new QLineEdit, "divisionBox");
    // Display only and takes no focus; its text is set from code.
    ui_.divisionBox->setReadOnly(true);
    ui_.divisionBox->setFocusPolicy(Qt::NoFocus);
    ui_.divisionBox->setAlignment(Qt::AlignRight);
    ui_.divisionUpButton = named(new QPushButton("Up"), "divisionUpButton");
    ui_.divisionDownButton = named(new QPushButton("Dn"), "divisionDownButton");
    ui_.offsetLabel = named(new QLabel, "offsetLabel");
    ui_.offsetBox = named(new QLineEdit, "offsetBox");
    ui_.offsetBox->setAlignment(Qt::AlignRight);
    ui_.setButton = named(new QPushButton("SET"), "setButton");
    // Both boxes get the width of 11 digits in the offset box's font.
    const int boxWidth = ui_.offsetBox->fontMetrics().horizontalAdvance(QString(11, QLatin1Char('0')));
    ui_.divisionBox->setFixedWidth(boxWidth);
    ui_.offsetBox->setFixedWidth(boxWidth);
    for (QPushButton* b : {ui_.divisionUpButton, ui_.divisionDownButton, ui_.setButton}) {
        // Not auto-default, so none of these becomes the button that Enter presses.
        b->setAutoDefault(false);
        // All three share the width of "SET" plus 24 pixels, whatever their caption.
        b->setFixedWidth(b->fontMetrics().horizontalAdvance("SET") + 24);
    }

    auto* scale = new QHBoxLayout;
    scale->setSpacing(6);
    scale->addWidget(ui_.divisionLabel);
    scale->addWidget(ui_.divisionBox);
    scale->addWidget(ui_.divisionUpButton);
    scale->addWidget(ui_.divisionDownButton);
    scale->addSpacing(18);
    scale->addWidget(ui_.offsetLabel);
    scale->addWidget(ui_.offsetBox);
    scale->addWidget(ui_.setButton);
    scale->addStretch();
    grid->addLayout(scale, 0, 0, 1, 2);

    // Trace buttons: "1".."4" for the primary and "1_2ND".."4_2ND" for the
    // secondary readings, each with its colour swatch.
    auto* tracesRow = new QGridLayout;
    tracesRow->setHorizontalSpacing(4);
    tracesRow->setVerticalSpacing(4);
    // Trace t is 0-3 for the primary and 4-7 for the secondary of device t % 4 + 1. For example, t
    // = 5 gives "2_2ND", "traceRadio2_2ND" and "secondSwatch2" at row 1, column 1.
    for (std::size_t t = 0; t < 8; ++t) {
        const bool secondary = t >= 4;
        const QString caption = QString::number(t % 4 + 1) + (secondary ? "_2ND" : "");
        ui_.traceRadio[t] = named(new QRadioButton(caption), "traceRadio" + caption);
        ui_.swatch[t] = named(new ColourSwatch, (secondary ? "secondSwatch" : "swatch") + QString::number(t % 4 + 1));
        keepPlaceWhenHidden(ui_.traceRadio[t]);
        keepPlaceWhenHidden(ui_.swatch[t]);
        auto* cell = new QHBoxLayout;
        cell->setSpacing(3);
        cell->addWidget(ui_.swatch[t]);
        cell->addWidget(ui_.traceRadio[t]);
        cell->addSpacing(6);
        tracesRow->addLayout(cell, secondary ? 1 : 0, static_cast<int>(t % 4));
    }
    // Column 4 takes the spare width, so the trace cells stay at the left.
    tracesRow->setColumnStretch(4, 1);
    grid->addLayout(tracesRow, 1, 0);

    auto* position = new QVBoxLayout;
    position->setSpacing(4);
    ui_.traceUpButton = named(new ShapedButton(QString::fromUtf8("\u25B2")), "traceUpButton");
    ui_.traceDownButton = named(new ShapedButton(QString::fromUtf8("\u25BC")), "traceDownButton");
    ui_.traceUpButton->setToolTip("Up");
    ui_.traceDownButton->setToolTip("Dn");
    const QPalette buttonPalette(QColor(222, 226, 231));
    // Round buttons with a side of font height plus 14, in the same grey as the function buttons.
    const int side = ui_.traceUpButton->fontMetrics().height() + 14;
    for (ShapedButton* b : {ui_.traceUpButton, ui_.traceDownButton}) {
        b->setPalette(buttonPalette);
        b->setFixedSize(side, side);
        b->setShape(ButtonShapeKind::Circle, 32);
        b->setFocusPolicy(Qt::TabFocus);
        position->addWidget(b);
    }
    grid->addLayout(position, 1, 1, Qt::AlignRight);

    auto* sampling = new QHBoxLayout;
    sampling->setSpacing(6);
    ui_.readingSpeedLabel = named(new QLabel, "readingSpeedLabel");
    ui_.readingSpeedList = named(new QComboBox, "readingSpeedList");
    // List rows follow kReadingSpeeds and kDotsChoices in order, so a list index is an index into
    // that table; chooseDots relies on this for the dots list.
    for (int speed : PanelController::kReadingSpeeds) ui_.readingSpeedList->addItem(QString::number(speed) + "ms");
    ui_.dotsLabel = named(new QLabel, "dotsLabel");
    ui_.dotsList = named(new QComboBox, "dotsList");
    for (int dots : PanelController::kDotsChoices) ui_.dotsList->addItem(QString::number(dots));
    sampling->addWidget(ui_.readingSpeedLabel);
    sampling->addWidget(ui_.readingSpeedList);
    sampling->addSpacing(18);
    sampling->addWidget(ui_.dotsLabel);
    sampling->addWidget(ui_.dotsList);
    sampling->addStretch();
    grid->addLayout(sampling, 2, 0, 1, 2);

    layout->addWidget(controls);
    return panel;
}

} // namespace desk::panel
