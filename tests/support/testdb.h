#pragma once

#include <QString>

namespace testing {

// A new database made from the project's schema and seed, in folder. The schema runs once per
// test program; each call copies that file, so every test starts from the same fresh book.
QString freshDatabase(const QString &folder, const QString &fileName = QStringLiteral("test.fdb"));

// The loopback server named by VELKORA_TEST_SERVER (for instance 127.0.0.1), or empty.
QString testServer();

}
