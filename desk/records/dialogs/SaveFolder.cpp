#include "desk/records/dialogs/SaveFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace desk {

namespace {
QString& lastFolder() {
    static QString folder;
    return folder;
}
} // namespace

QString SaveDialogStartFolder() {
    if (!lastFolder().isEmpty() && QDir(lastFolder()).exists()) return lastFolder();
    // A file dialog given a folder that is not there starts in the current
    // one, which is the record folder: a documents folder not made yet gives
    // the home folder instead.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

void RememberSaveFolder(const QString& chosenFile) {
    if (!chosenFile.isEmpty()) lastFolder() = QFileInfo(chosenFile).absolutePath();
}

} // namespace desk
