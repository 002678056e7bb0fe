/*
 * Stores the reconnect option between sessions in an INI file through QSettings. load keeps the
 * value already in mode when the key is absent. save makes the folder first, writes the key,
 * forces it to disk and returns true only when QSettings reports no error.
 */
#include "desk/panel/RunSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace desk::panel {

namespace {
constexpr char kReconnectKey[] = "run/reconnect";
} // namespace

RunSettings::RunSettings(std::string folder) : path_(folder + "/panel.ini") {}

void RunSettings::load(ModeState& mode) const {
    const QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    mode.reconnect = file.value(kReconnectKey, mode.reconnect).toBool();
}

bool RunSettings::save(const ModeState& mode) const {
    QDir().mkpath(QFileInfo(QString::fromStdString(path_)).absolutePath());
    QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    file.setValue(kReconnectKey, mode.reconnect);
    file.sync();
    // sync() writes at once, so status() reflects this write.
    return file.status() == QSettings::NoError;
}

} // namespace desk::panel
