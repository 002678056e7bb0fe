#pragma once
// Where a Save As dialog of the record windows starts: the folder of the
// last file saved from any of them while it exists, else the user's
// documents folder, else the home folder; never the record folder.
#include <QString>

namespace desk {

QString SaveDialogStartFolder();
// Remembers the folder of a file the user chose to save.
void RememberSaveFolder(const QString& chosenFile);

} // namespace desk
