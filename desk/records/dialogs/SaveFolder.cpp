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
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void RememberSaveFolder(const QString& chosenFile) {
    if (!chosenFile.isEmpty()) lastFolder() = QFileInfo(chosenFile).absolutePath();
}

} // namespace desk
