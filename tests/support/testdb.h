#pragma once

#include <QString>

namespace testing {

// A new database made from the project's schema and seed, in folder. The schema runs once per
// test program; each call copies that file, so every test starts from the same fresh book.
QString freshDatabase(const QString &folder, const QString &fileName = QStringLiteral("test.fdb"));

// A book as another program makes it: the tables and their first rows, nothing this program
// adds (version 0, plain passwords).
QString legacyDatabase(const QString &folder, const QString &fileName = QStringLiteral("legacy.fdb"));

// The loopback server named by VELKORA_TEST_SERVER (for instance 127.0.0.1), or empty.
QString testServer();

// A new book made through the test server in folder, as "server:path". The folder is opened to
// the server's account, which makes and owns the file (and any backup written beside it).
// Call only when testServer() is set.
QString freshServerDatabase(const QString &folder, const QString &fileName = QStringLiteral("shared.fdb"));

}
