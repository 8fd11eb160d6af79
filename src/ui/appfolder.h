#pragma once

#include <QString>

namespace ui {

// The executable's folder (no trailing separator): Database.txt, ini/ and rapor/ lie there.
QString appFolder();
// Tests point it at a temporary folder; an empty text restores the real one.
void setAppFolder(const QString &folder);

}
