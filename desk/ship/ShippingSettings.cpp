/*
 * Reads and writes the server address and the bench name as two keys of shipping.ini in the given
 * folder. Each getter opens the file again, so a value saved by another instance is seen on the
 * next read.
 */
#include "desk/ship/ShippingSettings.h"

#include "platform/pg/PgAddress.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace desk::ship {

ShippingSettings::ShippingSettings(std::string folder) : path_(std::move(folder) + "/shipping.ini") {}

std::string ShippingSettings::address() const {
    const QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    return file.value("shipping/server").toString().toStdString();
}

std::string ShippingSettings::bench() const {
    const QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    return file.value("shipping/bench").toString().toStdString();
}

bool ShippingSettings::save(const std::string& address, const std::string& bench) const {
    // Creates the folder first, so the file can be written into a configuration folder that does
    // not exist yet.
    QDir().mkpath(QFileInfo(QString::fromStdString(path_)).absolutePath());
    QSettings file(QString::fromStdString(path_), QSettings::IniFormat);
    file.setValue("shipping/server", QString::fromStdString(pg::AddressWithoutPassword(address)));
    file.setValue("shipping/bench", QString::fromStdString(bench));
    // Writes now, so status() reports a failed write here rather than when the object is
    // destroyed.
    file.sync();
    return file.status() == QSettings::NoError;
}

} // namespace desk::ship
