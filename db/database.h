#pragma once

#include <QString>

namespace fb {
class Connection;
}

namespace schema {

QString schemaScript();
QString seedScript();

// The trigger that records who changed and who deleted a voucher.
QString auditScript();

// The indexes the program's statements use, one CREATE INDEX each.
QString indexesScript();
// Those of them the connected book lacks (a book made by another program or an older version).
QStringList missingIndexes(fb::Connection &connection);

// Adds to a book made by an earlier version or by another program what this version keeps in
// the database (the audit trigger, the indexes). Commits; returns what it added, empty when nothing.
QStringList upgrade(fb::Connection &connection);

// A new database file ready for the program: schema, seed rows and, on request, a demo book.
void createDatabase(const QString &path, bool withDemoBook);

// A few hundred accounts with Turkish names and a few thousand vouchers over two years.
void addDemoBook(fb::Connection &connection, int accounts = 320, int vouchers = 4200);

}
