/*
 * Keeps the statistics dock's per-position low and high limits and its visibility in one INI file.
 * Each call opens the file afresh through QSettings, so nothing is cached between calls. A limit
 * is stored as text, with empty text for no limit; on loading, any text that does not convert to a
 * finite number becomes no limit. Both writers create the folder first and report failure through
 * the QSettings status after an explicit sync.
 */
#include "desk/panel/StatisticsSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>

namespace desk::panel {

namespace {

// Positions are 1-based in the key: position 0, part Second, side "high" gives
// "limits/1_second_high".
QString limitKey(int position, ReadingPart part, const char* side) {
    return QString::fromStdString("limits/" + std::to_string(position + 1) +
                                  (part == ReadingPart::Main ? "_main_" : "_second_") + side);
}

std::optional<double> readLimit(const QSettings& file, const QString& key) {
    bool ok = false;
    // Read through toString so that the empty text written for "no limit" fails conversion and
    // leaves ok false.
    const double value = file.value(key).toString().toDouble(&ok);
    // Infinite or NaN values are refused as well, so a loaded limit is always a finite bound.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// 17 significant digits in 'g' form let a double read back to the same value; no limit is written
// as empty text.
QString limitText(std::optional<double> limit) { return limit ? QString::number(*limit, 'g', 17) : QString(); }

} // namespace

// The file name is fixed once: folder "/home/a/.config/rvdesk" gives
// "/home/a/.config/rvdesk/statistics.ini".
StatisticsSettings::StatisticsSettings(std::string folder) : path_(folder + "/statistics.ini") {}

std::string StatisticsSettings::DefaultFolder() {
    // Honours XDG_CONFIG_HOME, falls back to ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() + "/rvdesk";
}

// Every position and both parts are overwritten, so a key missing from the file clears a limit
// previously set in the statistics.
void StatisticsSettings::loadLimits(LiveStatistics& statistics) const {
    const QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    for (int position = 0; position < LiveStatistics::kPositions; ++position) {
        for (ReadingPart part : {ReadingPart::Main, ReadingPart::Second}) {
            ReadingLimits limits;
            limits.low = readLimit(file, limitKey(position, part, "low"));
            limits.high = readLimit(file, limitKey(position, part, "high"));
            statistics.setLimits(position, part, limits);
        }
    }
}

bool StatisticsSettings::saveLimits(const LiveStatistics& statistics) const {
    // Creates the folder first, because QSettings cannot create the file inside a folder that does
    // not exist yet.
    QDir().mkpath(QFileInfo(QString::fromStdString(path_)).absolutePath());
    QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    for (int position = 0; position < LiveStatistics::kPositions; ++position) {
        for (ReadingPart part : {ReadingPart::Main, ReadingPart::Second}) {
            const ReadingLimits& limits = statistics.limits(position, part);
            file.setValue(limitKey(position, part, "low"), limitText(limits.low));
            file.setValue(limitKey(position, part, "high"), limitText(limits.high));
        }
    }
    // Writing now makes status() report a failed write here, rather than only when the object is
    // destroyed.
    file.sync();
    return file.status() == QSettings::NoError;
}

bool StatisticsSettings::visible() const {
    const QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    // Defaults to false, so the dock starts hidden when the file or the key is absent.
    return file.value("window/visible", false).toBool();
}

bool StatisticsSettings::setVisible(bool visible) const {
    QDir().mkpath(QFileInfo(QString::fromStdString(path_)).absolutePath());
    QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    file.setValue("window/visible", visible);
    file.sync();
    return file.status() == QSettings::NoError;
}

} // namespace desk::panel
