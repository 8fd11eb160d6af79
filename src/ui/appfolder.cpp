/*
 * Decides once per process where the program keeps its files and caches that choice in file-scope
 * strings. appFolder returns the folder set by setAppFolder when there is one. Otherwise it lazily
 * calls chooseAppFolder with the executable's folder and share/velkora beside it (or the folders
 * given to resetAppFolder), storing the result in g_chosen. usesUserFolder reads the flag that
 * chooseAppFolder sets. personalFolder ignores that choice and depends only on the override and
 * the environment.
 */
#include "appfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace ui {
namespace {
// When not empty, this wins over every decision, and usesUserFolder then reports false.
QString g_override;
QString g_chosen;
QString g_exeFolder;
QString g_sharedData;
bool g_userFolder = false;

// Permissions say little for root and for read-only mounts: a file is tried.
bool canWriteIn(const QString &folder)
{
    // The probe file is removed when it goes out of scope; a successful open is the whole test.
    QTemporaryFile probe(folder + QStringLiteral("/.velkora-XXXXXX"));
    return probe.open();
}

QString userFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/velkora");
}

}

QString chooseAppFolder(const QString &exeFolder, const QString &sharedData)
{
    // Cleared first, so returning the executable's folder leaves the flag false.
    g_userFolder = false;
    // An installed program (its templates under share/) never writes beside its executable, even
    // when root could.
    const bool installed = QFileInfo(sharedData + QStringLiteral("/rapor")).isDir();
    // With sharedData /opt/v/share/velkora holding rapor/, the user folder is used even when root
    // could write in /opt/v/bin.
    if (!installed && canWriteIn(exeFolder))
        return exeFolder;
    g_userFolder = true;
    const QString folder = userFolder();
    QDir().mkpath(folder + QStringLiteral("/ini"));
    QDir().mkpath(folder + QStringLiteral("/rapor"));
    const QDir shipped(sharedData + QStringLiteral("/rapor"));
    for (const QString &name : shipped.entryList(QDir::Files)) {
        const QString copy = folder + QStringLiteral("/rapor/") + name;
        // Templates that already exist are never overwritten. A failed copy is tried again on the
        // next run, since the file still does not exist.
        if (!QFile::exists(copy) && QFile::copy(shipped.filePath(name), copy))
            QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return folder;
}

bool usesUserFolder()
{
    if (!g_override.isEmpty())
        return false;
    // Called for its side effect of making and recording the decision.
    appFolder();  // decided on first use
    return g_userFolder;
}

QString appFolder()
{
    if (!g_override.isEmpty())
        return g_override;
    if (g_chosen.isEmpty()) {
        const QString exe = g_exeFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_exeFolder;
        // The default for /usr/bin is /usr/share/velkora, because cleanPath resolves the "..".
        g_chosen = chooseAppFolder(exe, g_sharedData.isEmpty() ? QDir::cleanPath(exe + QStringLiteral("/../share/velkora"))
                                                               : g_sharedData);
    }
    return g_chosen;
}

void resetAppFolder(const QString &exeFolder, const QString &sharedData)
{
    // The next appFolder decides again; an override set by setAppFolder is left as it is.
    g_chosen.clear();
    g_userFolder = false;
    g_exeFolder = exeFolder;
    g_sharedData = sharedData;
}

void setAppFolder(const QString &folder)
{
    g_override = folder;
}

QString personalFolder()
{
    if (!g_override.isEmpty())
        return g_override + QStringLiteral("/kisisel");
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/velkora");
}

}
