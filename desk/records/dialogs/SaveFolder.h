#pragma once
// Where a Save As dialog of the record windows starts: the folder of the
// last file saved from any of them, else the user's documents folder.
#include <QString>

namespace desk {

QString SaveDialogStartFolder();
// Remembers the folder of a file the user chose to save.
void RememberSaveFolder(const QString& chosenFile);

} // namespace desk
