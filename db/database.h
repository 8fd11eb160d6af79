#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace fb {
class Connection;
}

namespace schema {

QString schemaScript();
QString seedScript();

// The indexes the program's statements use (db/indexes.sql) that the connected book lacks (a
// book made by another program or an older version).
QStringList missingIndexes(fb::Connection &connection);

// One step of what this program adds to a book: an SQL file of db/, run once.
struct UpgradeStep
{
    int version;
    const char *file;
    const char *what;
};
QList<UpgradeStep> upgradeSteps();
// The version a book made now has.
int latestVersion();
// The connected book's version: the last step it has taken; 0 for a book made elsewhere.
int schemaVersion(fb::Connection &connection);

// Runs the steps the book has not taken, each in its own transaction, recorded when done (a book
// made elsewhere starts at 0 and keeps every table and column it had). Returns the steps run.
QList<UpgradeStep> upgrade(fb::Connection &connection);

// A new database file ready for the program: schema, seed rows and, on request, a demo book.
void createDatabase(const QString &path, bool withDemoBook);

// A few hundred accounts with Turkish names and a few thousand vouchers over two years.
void addDemoBook(fb::Connection &connection, int accounts = 320, int vouchers = 4200);

}
