#pragma once

#include <QString>

namespace fb {
class Connection;
}

namespace schema {

QString schemaScript();
QString seedScript();

// A new database file ready for the program: schema, seed rows and, on request, a demo book.
void createDatabase(const QString &path, bool withDemoBook);

// A few hundred accounts with Turkish names and a few thousand vouchers over two years.
void addDemoBook(fb::Connection &connection, int accounts = 320, int vouchers = 4200);

}
