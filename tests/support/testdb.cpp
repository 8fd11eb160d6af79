/*
 * Makes test databases in three ways. freshDatabase builds the schema once into a static template
 * file and copies it on each call. legacyDatabase runs the schema and seed scripts on a new file.
 * freshServerDatabase has the server named by the environment make the book.
 */
#include "testdb.h"

#include <database.h>
#include <fb/client.h>
#include <fb/connection.h>
#include <fb/script.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testing {
namespace {

// The embedded engine's threads end before the process does, as in the program.
struct ShutdownAtExit
{
    // Runs when static objects are destroyed at process exit.
    ~ShutdownAtExit() { fb::shutdownClient(); }
} const shutdownAtExit;

}

QString freshDatabase(const QString &folder, const QString &fileName)
{
    static QTemporaryDir templateFolder;
    // The lambda runs on the first call only; later calls reuse the same template file.
    static const QString templatePath = [] {
        const QString path = templateFolder.filePath(QStringLiteral("template.fdb"));
        schema::createDatabase(path, false);
        return path;
    }();
    const QString path = QDir(folder).filePath(fileName);
    // QFile::copy refuses an existing target, so an earlier file of that name is removed first.
    QFile::remove(path);
    if (!QFile::copy(templatePath, path))
        qFatal("cannot copy the template database to %s", qPrintable(path));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QString legacyDatabase(const QString &folder, const QString &fileName)
{
    const QString path = QDir(folder).filePath(fileName);
    fb::Connection::createDatabase(path);
    fb::Connection connection;
    connection.setDatabaseName(path);
    connection.ensureTransaction();
    fb::runScript(connection, schema::schemaScript());
    fb::runScript(connection, schema::seedScript());
    connection.disconnect();
    return path;
}

QString testServer()
{
    return qEnvironmentVariable("VELKORA_TEST_SERVER");
}

QString freshServerDatabase(const QString &folder, const QString &fileName)
{
    QFile(folder).setPermissions(QFileDevice::Permissions(0x7777));
    const QString name = testServer() + u':' + QDir(folder).filePath(fileName);
    schema::createDatabase(name, false);
    return name;
}

}
