#pragma once

#include <QString>

namespace ui {

// The program's own folder (no trailing separator): Database.txt, ini/ and rapor/ lie there.
// It is the executable's folder when that is writable (a build, a portable copy), else the
// user's data folder, $XDG_DATA_HOME/velkora (~/.local/share/velkora), as for an installed program.
QString appFolder();
// Tests point it at a temporary folder; an empty text restores the real one.
void setAppFolder(const QString &folder);

// What belongs to the person at this computer alone, never to a shared program folder:
// $XDG_CONFIG_HOME/velkora (~/.config/velkora). Under a test's program folder when one is set.
QString personalFolder();

// Where the program's files go when the executable's folder is exeFolder: exeFolder when a file
// can be made there and the program is not installed (no sharedData/rapor); else the user's
// folder, made on first use and given copies of the templates shipped in sharedData/rapor that it
// lacks (copies the user changed are kept).
QString chooseAppFolder(const QString &exeFolder, const QString &sharedData);
// True when appFolder() is the user's folder (deciding it, when not yet decided).
bool usesUserFolder();
// Forgets the decision: the next use decides again, for these folders (empty: the real ones).
void resetAppFolder(const QString &exeFolder = {}, const QString &sharedData = {});

}
