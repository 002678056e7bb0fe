/*
 * Shows live statistics in a dock with one table row per position and reading part. The columns
 * hold the last value, the count, minimum, maximum, mean, deviation, overloads, failures and
 * editable low and high limits. The table is built only when the dock is first shown or its
 * widgets are asked for. A 100 ms timer drives refresh, which applies language changes, shows
 * failure notices and updates meter names. It rewrites the numbers only when the statistics'
 * change counter has moved. Limit edits are checked, stored in the statistics and saved through
 * the settings. AttachStatisticsDock places the dock under the panel, hands its statistics to the
 * controller, adds its toggle to the Tool menu and supplies position names.
 */
#include "desk/panel/StatisticsDock.h"

#include "desk/app/LanguageText.h"
#include "desk/panel/PanelDialog.h"
#include "desk/panel/Reading.h"
#include "platform/ui/WidgetHelpers.h"

#include <QAction>
#include <QBrush>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace desk::panel {

namespace {

// The timer runs from construction even while the dock is hidden, so a language change still
// reaches the title.
constexpr int kRefreshMs = 100;
const QColor kFailureBackground(255, 190, 190);
const QColor kFailureText(170, 0, 0);

// An empty cell means no limit is set, in both directions: empty text clears a limit in editLimit.
QString limitText(std::optional<double> limit) { return limit ? QString::number(*limit, 'g', 12) : QString(); }

// The column titles are one text, "|" between titles, so that a translation
// keeps them together; one with a title too many or too few is not used.
QStringList columnTitles() {
    constexpr char kEnglish[] = "Meter|Last|Count|Min|Max|Mean|Std dev|OVLD|Fail|Low|High";
    QStringList titles = QString::fromStdString(GetText("1058", kEnglish)).split('|');
    // A translation with ten or twelve titles falls back to the eleven English ones instead of
    // mislabeling columns.
    if (titles.size() != StatisticsDock::ColumnCount) titles = QString(kEnglish).split('|');
    return titles;
}

} // namespace

StatisticsDock::StatisticsDock(StatisticsSettings settings, QWidget* parent)
    : QDockWidget(parent), settings_(std::move(settings)) {
    setObjectName("statisticsDock");
    // Limits are loaded before any table exists; showLimits puts them into cells once the body is
    // built.
    settings_.loadLimits(statistics_);
    applyTexts();
    // Also while the table is not built: the title is the Tool menu's item,
    // which follows the language.
    refreshTimer_ = new QTimer(this);
    connect(refreshTimer_, &QTimer::timeout, this, &StatisticsDock::refresh);
    refreshTimer_->start(kRefreshMs);
}

void StatisticsDock::setVisible(bool visible) {
    // This is taken before buildBody creates the table, so only the first showing fits the window
    // to the screen.
    const bool firstShowing = visible && !ui_.table;
    if (visible) buildBody();
    QDockWidget::setVisible(visible);
    // Runs after the dock is shown, so the window's size hint includes it.
    if (firstShowing) fitScreen();
}

void StatisticsDock::fitScreen() {
    // The window with the dock within the screen's height (1000 pixels and
    // less): rows that do not fit scroll.
    const QWidget* window = parentWidget();
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen) return;
    const int room = screen->availableGeometry().height() - 40;  // the window frame
    const int overflow = window->sizeHint().height() - room;
    // Rounds up so the whole overflow goes. With rows 20 pixels high and 45 pixels too many,
    // (45+19)/20 = 3 rows are hidden; limitVisibleRows never goes below one row.
    if (overflow > 0) limitVisibleRows(visibleRows_ - (overflow + rowHeight() - 1) / rowHeight());
}

// Building on demand lets callers reach the widgets before the dock has ever been shown.
const StatisticsDock::Widgets& StatisticsDock::widgets() {
    buildBody();
    return ui_;
}

// The same height serves as the table's row height and as the unit fitScreen counts in.
int StatisticsDock::rowHeight() const { return fontMetrics().height() + 6; }

void StatisticsDock::buildBody() {
    // Building happens once; later calls return at once.
    if (ui_.table) return;
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    ui_.table = ui::Named<QTableWidget>(body, "table");
    ui_.table->setRowCount(kRows);
    ui_.table->setColumnCount(ColumnCount);
    ui_.table->setHorizontalHeaderLabels(columnTitles());  // before the table's height is taken
    ui_.table->verticalHeader()->hide();
    ui_.table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The meter's label takes the width left over: no blank strip right of the table.
    ui_.table->horizontalHeader()->setSectionResizeMode(Meter, QHeaderView::Stretch);
    // Every column is at least wide enough for a signed value with seven decimals plus 8 pixels.
    ui_.table->horizontalHeader()->setMinimumSectionSize(ui_.table->fontMetrics().horizontalAdvance("-0.0000000") + 8);
    ui_.table->verticalHeader()->setDefaultSectionSize(rowHeight());
    ui_.table->setSelectionMode(QAbstractItemView::NoSelection);
    // These triggers act only on Low and High, the only items given ItemIsEditable; the rest stay
    // read-only.
    ui_.table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem();
            const bool limit = column == Low || column == High;
            item->setFlags(limit ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::ItemIsEnabled);
            item->setTextAlignment(column == Meter ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            ui_.table->setItem(row, column, item);
        }
        // Rows start with the channel's plain name; refresh replaces it once a position-name
        // source is set.
        cell(row, Meter)->setText(QString::fromStdString(ChannelName(PositionOfRow(row), PartOfRow(row))));
    }
    layout->addWidget(ui_.table);

    auto* buttons = new QHBoxLayout();
    ui_.resetButton = ui::Named<QPushButton>(body, "resetButton");
    buttons->addWidget(ui_.resetButton);
    ui_.statusLine = ui::Named<QLabel>(body, "statusLine");
    // A long notice must not widen the window.
    ui_.statusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    buttons->addWidget(ui_.statusLine, 1);
    layout->addLayout(buttons);
    setWidget(body);

    connect(ui_.resetButton, &QPushButton::clicked, this, [this] {
        statistics_.reset();
        // Called at once so the cleared table shows without waiting for the timer.
        refresh();
    });
    // itemChanged also fires for text set by code; filling_ lets editLimit ignore those.
    connect(ui_.table, &QTableWidget::itemChanged, this, &StatisticsDock::editLimit);

    // Every row in view and no more: the dock stays as small as its table.
    limitVisibleRows(visibleRows_);
    applyTexts();
    showLimits();
    refresh();
}

void StatisticsDock::applyTexts() {
    // refresh compares this with the current language to know when to call applyTexts again.
    shownLanguage_ = LanguageName();
    // The title is also the text of the Tool menu's item.
    setWindowTitle(QString::fromStdString(GetText("1034", "Statistics")));
    // Before the table exists, only the title follows the language.
    if (!ui_.table) return;
    ui_.table->setHorizontalHeaderLabels(columnTitles());
    ui_.resetButton->setText(QString::fromStdString(GetText("1035", "Reset statistics")));
}

QTableWidgetItem* StatisticsDock::cell(int row, int column) const { return ui_.table->item(row, column); }

void StatisticsDock::showLimits() {
    // While filling_ is set, the itemChanged signals these writes raise are ignored by editLimit.
    filling_ = true;
    for (int row = 0; row < kRows; ++row) {
        const ReadingLimits& limits = statistics_.limits(PositionOfRow(row), PartOfRow(row));
        cell(row, Low)->setText(limitText(limits.low));
        cell(row, High)->setText(limitText(limits.high));
    }
    filling_ = false;
}

void StatisticsDock::editLimit(QTableWidgetItem* item) {
    if (filling_ || (item->column() != Low && item->column() != High)) return;
    const int row = item->row();
    // Works on a copy, so a refused value leaves the stored limits alone, and showLimits then puts
    // the stored text back into the cell.
    ReadingLimits limits = statistics_.limits(PositionOfRow(row), PartOfRow(row));
    std::optional<double>& limit = item->column() == Low ? limits.low : limits.high;
    const QString text = item->text().trimmed();
    if (text.isEmpty()) {
        limit.reset();
    } else {
        bool ok = false;
        const double value = text.toDouble(&ok);
        // Text that is not a number, or a non-finite value such as infinity, is refused.
        if (!ok || !std::isfinite(value)) {
            ui_.statusLine->setText(QString::fromStdString(
                FillText(GetText("1076", "A limit must be a number, not \"%1\""), {text.toStdString()})));
            showLimits();
            return;
        }
        limit = value;
    }
    // Either limit may be absent. Entering high 3 while low is 5 is refused.
    if (limits.low && limits.high && *limits.low > *limits.high) {
        ui_.statusLine->setText(
            QString::fromStdString(GetText("1077", "The low limit must not be above the high limit")));
        showLimits();
        return;
    }
    statistics_.setLimits(PositionOfRow(row), PartOfRow(row), limits);
    // Rewrites the cell in limitText's form, so "1e3" shows as "1000".
    showLimits();
    // A limit that cannot be saved still applies for this session; only the status line tells.
    if (!settings_.saveLimits(statistics_))
        ui_.statusLine->setText(QString::fromStdString(
            FillText(GetText("1078", "The limits could not be saved to %1"), {settings_.path()})));
}

void StatisticsDock::closeEvent(QCloseEvent* event) {
    // Closing through the dock's own close button is recorded as hidden.
    settings_.setVisible(false);
    QDockWidget::closeEvent(event);
}

void StatisticsDock::limitVisibleRows(int rows) {
    // Kept in 1..kRows and stored even before the table exists, so buildBody applies it later.
    rows = std::clamp(rows, 1, kRows);
    visibleRows_ = rows;
    if (!ui_.table) return;
    ui_.table->setVerticalScrollBarPolicy(rows < kRows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Header plus the visible rows plus the frame on both sides; a fixed height keeps the dock
    // from growing past those rows.
    ui_.table->setFixedHeight(ui_.table->horizontalHeader()->sizeHint().height() +
                              rows * ui_.table->verticalHeader()->defaultSectionSize() + 2 * ui_.table->frameWidth());
}

std::string StatisticsDock::channelLabel(int position, ReadingPart part) const {
    // Without a name source, an empty name goes to ChannelLabel.
    return ChannelLabel(positionNames_ ? positionNames_(position) : std::string(), position, part);
}

void StatisticsDock::refresh() {
    // The About dialog may have chosen another language.
    if (LanguageName() != shownLanguage_) applyTexts();
    // Nothing more is shown before the dock is first opened; a failure
    // notice waits in the statistics until then.
    if (!ui_.table) return;
    // The notice names the channel as its row does.
    if (auto notice = statistics_.takeFailureNotice([this](int p, ReadingPart part) { return channelLabel(p, part); }))
        ui_.statusLine->setText(QString::fromStdString(*notice));
    // Labels are compared with those last shown, so cells are rewritten only when a meter's label
    // changes.
    if (positionNames_) {
        std::vector<std::string> names;
        for (int row = 0; row < kRows; ++row) names.push_back(channelLabel(PositionOfRow(row), PartOfRow(row)));
        if (names != shownNames_) {
            filling_ = true;
            for (int row = 0; row < kRows; ++row) cell(row, Meter)->setText(QString::fromStdString(names[static_cast<std::size_t>(row)]));
            filling_ = false;
            shownNames_ = std::move(names);
        }
    }
    // Unchanged statistics cost nothing more per tick than this comparison.
    if (statistics_.changes() == shownChanges_) return;
    shownChanges_ = statistics_.changes();
    filling_ = true;
    for (int row = 0; row < kRows; ++row) {
        const ChannelStatistics& channel = statistics_.channel(PositionOfRow(row), PartOfRow(row));
        const ReadingStatistics& r = channel.readings;
        const bool used = channel.used();
        auto set = [&](int column, const std::string& text) { cell(row, column)->setText(QString::fromStdString(text)); };
        std::string last;
        // A last reading whose magnitude is at or above kOverloadThreshold shows as OVLD, not as a
        // number.
        if (channel.last) last = std::fabs(*channel.last) >= kOverloadThreshold ? "OVLD" : StatisticValueText(channel.last);
        set(Last, last);
        set(Count, used ? std::to_string(r.count()) : "");
        set(Minimum, StatisticValueText(r.minimum()));
        set(Maximum, StatisticValueText(r.maximum()));
        set(Mean, StatisticValueText(r.mean()));
        set(Deviation, StatisticValueText(r.standardDeviation()));
        set(Overloads, used ? std::to_string(channel.overloads) : "");
        // The failure count shows only when the channel has at least one limit, since without
        // limits nothing is tested.
        const bool tested = statistics_.limits(PositionOfRow(row), PartOfRow(row)).any();
        set(Failures, used && tested ? std::to_string(channel.failures) : "");
        // The Last cell is colored while the latest reading failed; the Failures text turns red
        // once any failure has been counted.
        const bool warn = used && channel.lastFailed;
        cell(row, Last)->setBackground(warn ? QBrush(kFailureBackground) : QBrush());
        cell(row, Last)->setForeground(warn ? QBrush(kFailureText) : QBrush());
        cell(row, Failures)->setForeground(channel.failures > 0 ? QBrush(kFailureText) : QBrush());
    }
    filling_ = false;
}

StatisticsDock* AttachStatisticsDock(PanelDialog& panel, StatisticsSettings settings) {
    auto* dock = new StatisticsDock(std::move(settings), &panel);
    dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    // Under the panel, where its eleven columns fit the panel's width.
    panel.addDockWidget(Qt::BottomDockWidgetArea, dock);
    // The controller's run adds each reading into these statistics.
    panel.controller().setLiveStatistics(&dock->statistics());

    QAction* toggle = dock->toggleViewAction();
    toggle->setObjectName("statisticsAction");
    QMenu* tool = panel.widgets().menus[3];  // "Tool"
    tool->addSeparator();
    tool->addAction(toggle);

    // Restores the visibility saved last; through the dock's setVisible, a shown dock builds its
    // body here.
    dock->setVisible(dock->settings().visible());
    // Only the user's choice is kept: the dock also hides when the program
    // closes, and that must not count as hiding it.
    QObject::connect(toggle, &QAction::triggered, dock, [dock](bool shown) { dock->settings().setVisible(shown); });

    // Each row reads the label of the meter its position polls.
    PanelController& controller = panel.controller();
    // Labels come from the controller at each refresh, so a row follows a change of the meter its
    // position polls.
    dock->setPositionNames([&controller](int position) { return controller.meterLabelAt(position); });
    // Fills names and values at once, before the first timer tick.
    dock->refresh();
    return dock;
}

} // namespace desk::panel
