#include "appfolder.h"

#include <QCoreApplication>

namespace ui {
namespace {
QString g_override;
}

QString appFolder()
{
    return g_override.isEmpty() ? QCoreApplication::applicationDirPath() : g_override;
}

void setAppFolder(const QString &folder)
{
    g_override = folder;
}

}
