/*
 * Tests backing up and restoring a freshly made book, with Turkish text in the data and in file
 * names. Each test function runs twice, once embedded and once through a server. init builds a new
 * book in its own temporary folder for each function, fills it and commits it. m_prefix is empty
 * for the embedded row and names the server for the server row, so the restore targets in
 * backupRestoresToTheSameBook and damagedBackupIsRefused are created through the server. rows and
 * contents read whole tables and generator values, so two books can be compared as maps. The tests
 * then back up, restore, damage, cancel or misdirect, and check the outcome, the error text and
 * that no partial file remains.
 */
#include <testdb.h>

#include <fb/backup.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs the query and returns each fetched row as a QVariant that wraps a QVariantList of its
// column values, in fetch order. A query with no rows gives an empty list.
QVariantList rows(fb::Connection &connection, const QString &sql)
{
    fb::Statement select(&connection, sql);
    select.open();
    QVariantList out;
    while (select.fetch()) {
        QVariantList row;
        for (int c = 0; c < select.output().count(); ++c)
            row.append(select.value(c));
        out.append(QVariant(row));
    }
    return out;
}

// Everything a book holds that a user would miss: every table's rows in key order and the
// generators' values.
QMap<QString, QVariantList> contents(fb::Connection &connection)
{
    QMap<QString, QVariantList> out;
    // Only user tables are taken: system relations and views are filtered out, since only table
    // rows hold data that can differ between two books.
    for (const QVariant &table : rows(connection, QStringLiteral(
             "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"))) {
        const QString name = table.toList().first().toString();
        // ORDER BY 1 sorts each table by its first column, so two books with the same rows compare
        // equal whatever order the restore stored them in.
        out.insert(name, rows(connection, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(name)));
    }
    for (const QVariant &generator : rows(connection, QStringLiteral(
             "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0"))) {
        const QString name = generator.toList().first().toString();
        // Generator keys carry the "generator " prefix so they cannot clash with a table of the
        // same name in the one map. GEN_ID with step 0 reads the value without moving it.
        out.insert(QStringLiteral("generator ") + name, rows(connection, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(name)));
    }
    return out;
}

}

// Every slot runs once per global data row. The fixtures m_dir, m_prefix and m_book are set by
// init before each one.
class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    // Global data rows: every test function runs for both rows and reads the flag with
    // QFETCH_GLOBAL.
    void initTestCase_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("embedded") << false;
        QTest::newRow("server") << true;
    }

    void init()
    {
        QFETCH_GLOBAL(bool, server);
        // A new QTemporaryDir for each test function gives every function its own book and files.
        // Replacing the unique_ptr deletes the previous folder.
        m_dir = std::make_unique<QTemporaryDir>();
        if (server) {
            // Without a configured server, the server row of each function is skipped instead of
            // failing.
            if (testing::testServer().isEmpty())
                QSKIP("VELKORA_TEST_SERVER is not set");
            // The prefix is the server followed by a colon, the connection-string form that
            // connectionStringsNameTheirServer checks locate() splitting apart.
            m_prefix = testing::testServer() + u':';
            m_book = testing::freshServerDatabase(m_dir->path(), QStringLiteral("defter.fdb"));
        } else {
            m_prefix.clear();
            m_book = testing::freshDatabase(m_dir->path(), QStringLiteral("defter.fdb"));
        }
        fb::Connection connection;
        connection.setDatabaseName(m_book);
        for (const QString &sql : {
                 // The names and addresses hold dotted, dotless and other Turkish letters, so any
                 // code page loss in the backup or restore shows up in the comparison.
                 QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI, ADRES) VALUES (1, 'C1', 'ŞAHİN ÇİÇEKÇİLİK', 'Işıklar Cad. Ğ')"),
                 QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI) VALUES (2, 'C2', 'öğün üçüncü')"),
                 QStringLiteral("INSERT INTO ISLEM_TIPI (SN, ID, ISLEM_TIPI, FIS_TIPI) VALUES (GEN_ID(ISLEM_TIPI_SN_GEN, 1), 1, 'ÇEK İLE ÖDEME', 'B')"),
                 QStringLiteral("INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, ALACAK, TURU_ID, ACIKLAMA, TARIH) VALUES (GEN_ID(CARI_HAREKET_SN_GEN, 1), 1, 1234.56, 0, 1, 'Satış ğüşıöç', '2026-03-01')"),
                 QStringLiteral("INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, ALACAK, TURU_ID, ACIKLAMA, TARIH) VALUES (GEN_ID(CARI_HAREKET_SN_GEN, 1), 1, 0, 234.56, 2, 'Tahsilat', '2026-03-02')"),
                 QStringLiteral("SET GENERATOR CARI_CARI_ID_GEN TO 2")}) {
            fb::Statement statement(&connection, sql);
            statement.execute();
        }
        // The rows are committed so the backup, which reads the book through its own path, sees
        // them. Left uncommitted, the comparison would run on books without them.
        connection.commitRetaining();
    }

    // A backup of a book with Turkish data restores to the same book, and its triggers still
    // keep the totals.
    void backupRestoresToTheSameBook()
    {
        // Spaces and Turkish letters in both file names exercise path handling in backup and in
        // restore.
        const QString backup = m_dir->filePath(QStringLiteral("yedek ğüş.fbk"));
        const QString restored = m_prefix + m_dir->filePath(QStringLiteral("geri yüklenen.fdb"));
        QStringList lines;
        // The callback gets each progress line; returning true lets the operation go on.
        // cancelStopsTheBackup shows that returning false stops it.
        const auto collect = [&](const QString &line) {
            lines << line;
            return true;
        };
        QCOMPARE(fb::BackupService::backup(m_book, backup, collect), fb::BackupService::Outcome::Done);
        QVERIFY(lines.size() > 10);  // the engine's own progress
        QCOMPARE(fb::BackupService::restore(backup, restored, collect), fb::BackupService::Outcome::Done);

        fb::Connection original;
        original.setDatabaseName(m_book);
        fb::Connection copy;
        copy.setDatabaseName(restored);
        const auto before = contents(original);
        const auto after = contents(copy);
        // These checks keep the comparison from passing trivially on two empty maps, for instance
        // if the catalogue queries found nothing.
        QVERIFY(before.contains(QStringLiteral("CARI_HAREKET")));
        QVERIFY(before.contains(QStringLiteral("generator CARI_HAREKET_SN_GEN")));
        QCOMPARE(after, before);

        fb::Statement voucher(&copy, QStringLiteral(
            "INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, ALACAK, TURU_ID) VALUES (GEN_ID(CARI_HAREKET_SN_GEN, 1), 2, 10, 0, 1)"));
        voucher.execute();
        // Account 2 had no movements, so one debit of 10 must leave a balance of 10.0 on the
        // debtor side. This is only true if the restored triggers still run.
        QCOMPARE(rows(copy, QStringLiteral("SELECT BAKIYE, BT FROM CARI WHERE CARI_ID = 2")),
                 (QVariantList{QVariant(QVariantList{10.0, QStringLiteral("BORCLU")})}));

        // Restoring never writes over a book that exists.
        copy.commitRetaining();
        // The CARI rows are read after the commit, so any change a second restore made to the book
        // would show in the later read.
        const QVariantList kept = contents(copy).value(QStringLiteral("CARI"));
        // Restoring again onto the same target must throw fb::Error. An empty callback is passed,
        // since no progress is wanted.
        QVERIFY_THROWS_EXCEPTION(fb::Error, fb::BackupService::restore(backup, restored, {}));
        QCOMPARE(contents(copy).value(QStringLiteral("CARI")), kept);
    }

    void damagedBackupIsRefused_data()
    {
        // Three kinds of damage: text that is no backup, a real backup cut in half, and, with an
        // empty array, no file at all.
        QTest::addColumn<QByteArray>("damage");
        QTest::newRow("not a backup") << QByteArray("bu bir yedek değil\n");
        QTest::newRow("cut short") << QByteArray("cut");
        QTest::newRow("missing") << QByteArray();
    }

    void damagedBackupIsRefused()
    {
        QFETCH(QByteArray, damage);
        const QString backup = m_dir->filePath(QStringLiteral("bozuk.fbk"));
        if (damage == "cut") {
            // The "cut" case makes a genuine backup and then keeps only its first half, so the
            // file starts like a backup but ends early.
            QCOMPARE(fb::BackupService::backup(m_book, backup, {}), fb::BackupService::Outcome::Done);
            QFile file(backup);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(file.size() / 2));
        } else if (!damage.isEmpty()) {
            QFile file(backup);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The text is repeated 200 times so the file has some size while still being no
            // backup.
            file.write(damage.repeated(200));
        }
        const QString target = m_prefix + m_dir->filePath(QStringLiteral("hedef.fdb"));
        try {
            fb::BackupService::restore(backup, target, {});
            // Reaching this line means restore returned instead of throwing, which the test counts
            // as failure whatever the outcome.
            QFAIL("a damaged backup was restored");
        } catch (const fb::Error &error) {
            // The message must be one Turkish sentence with a fixed opening, carrying no line
            // breaks and none of the engine's generic wording.
            QVERIFY2(error.message().startsWith(QStringLiteral("Geri yükleme yapılamadı: ")), qPrintable(error.message()));
            // One sentence for the user; the engine's lines apart, for "Ayrıntılar" and --verbose.
            QVERIFY2(!error.message().contains(u'\n') && !error.message().contains(QStringLiteral("işlem tamamlanamadı")),
                     qPrintable(error.message()));
            // The engine's own output must not be lost: it is expected in details() instead of in
            // the message.
            QVERIFY(!error.details().isEmpty());
        }
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("hedef.fdb"))));  // nothing half-made is left
    }

    // Run by the book tool in a process of its own, a restore that ends that process (as the
    // engine's restore does on some damage) is told as a damaged backup; this process goes on and
    // nothing half-made is left. A refusal keeps its sentence and the engine's lines.
    void restoreApartSurvivesTheHelper_data()
    {
        QTest::addColumn<QString>("helper");
        QTest::addColumn<QString>("reason");
        // Each row names the helper to run and the phrase the error must contain. The two script
        // rows expect the damaged-backup wording, the real tool its own refusal.
        QTest::newRow("helper dies") << "crash" << "yedek dosyası bozuk";
        // A crash handler (a sanitizer's) that reports and exits with a code instead.
        QTest::newRow("helper's crash handler exits") << "handled" << "yedek dosyası bozuk";
        QTest::newRow("engine refuses") << "tool" << "bir Firebird yedeği değil ya da bozuk";
    }

    void restoreApartSurvivesTheHelper()
    {
        QFETCH_GLOBAL(bool, server);
        QFETCH(QString, helper);
        QFETCH(QString, reason);
        if (server)
            QSKIP("a server book's restore runs in the server");
        QString program = QStringLiteral(VELKORA_BIN_DIR "/velkora-mkdb");
        // For the script rows a small shell script replaces the real tool, so a helper that
        // crashes can be produced on demand.
        if (helper != QStringLiteral("tool")) {
            program = m_dir->filePath(QStringLiteral("dies.sh"));
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Both scripts first print a progress-like line. One then kills itself with SIGSEGV;
            // the other writes a sanitizer-style report to stderr and exits with code 1.
            script.write(helper == QStringLiteral("crash")
                             ? "#!/bin/sh\necho 'gbak: restoring data for table CARI'\nkill -SEGV $$\n"
                             : "#!/bin/sh\necho 'gbak: restoring data for table CARI'\n"
                               "echo '==1==ERROR: AddressSanitizer: SEGV on unknown address' >&2\nexit 1\n");
            script.close();
            // Without the owner execute bit the script could not be started, which would test a
            // different failure.
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QString backup = m_dir->filePath(QStringLiteral("yedek.fbk"));
        QCOMPARE(fb::BackupService::backup(m_book, backup, {}), fb::BackupService::Outcome::Done);
        QFile file(backup);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The halved backup is what the real tool must refuse. For the script rows the file
        // content does not matter, since the script never reads it.
        QVERIFY(file.resize(file.size() / 2));
        file.close();
        const QString target = m_dir->filePath(QStringLiteral("hedef.fdb"));
        QStringList lines;
        try {
            fb::BackupService::restoreApart(program, backup, target, [&](const QString &line) {
                lines << line;
                return true;
            });
            QFAIL("a damaged backup was restored");
        } catch (const fb::Error &error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Geri yükleme yapılamadı: ")) && error.message().contains(reason),
                     qPrintable(error.message()));
        }
        // The line a script echoes before failing has to arrive through the callback, showing that
        // the helper's output is passed on as progress.
        QVERIFY(!lines.isEmpty());  // the helper's lines came as progress
        QVERIFY(!QFile::exists(target));
    }

    // A folder that is not there (on a server: not there on the server's machine) is refused with
    // the path, and for a server book with where the path must be.
    void unreachableBackupPathIsRefused()
    {
        QFETCH_GLOBAL(bool, server);
        // Neither folder exists under the temporary directory, so writing the backup file must
        // fail.
        const QString backup = m_dir->filePath(QStringLiteral("yok/klasör/yedek.fbk"));
        try {
            fb::BackupService::backup(m_book, backup, {});
            QFAIL("a backup went to a folder that is not there");
        } catch (const fb::Error &error) {
            // The message must name the full path that could not be written, right after the fixed
            // opening.
            QVERIFY2(error.message().startsWith(QStringLiteral("Yedekleme yapılamadı: yedek dosyası yazılamadı: ") + backup),
                     qPrintable(error.message()));
            // The hint about the server's machine is expected exactly on the server row and absent
            // on the embedded one.
            QCOMPARE(error.message().contains(QStringLiteral("sunucusunun bilgisayarındadır")), server);
        }
    }

    void cancelStopsTheBackup()
    {
        const QString backup = m_dir->filePath(QStringLiteral("iptal.fbk"));
        int seen = 0;
        // The callback counts lines and returns false on the third. Calls 1 and 2 return true and
        // call 3 returns false, so the backup must stop with Cancelled, not throw, after exactly
        // three lines.
        QCOMPARE(fb::BackupService::backup(m_book, backup, [&](const QString &) { return ++seen < 3; }),
                 fb::BackupService::Outcome::Cancelled);
        QCOMPARE(seen, 3);
    }

    void connectionStringsNameTheirServer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("path");
        // Without a server part, the whole name is the path. A drive letter's colon must not be
        // read as a server separator.
        QTest::newRow("file") << QStringLiteral("/home/ali/defter.fdb") << QString() << QStringLiteral("/home/ali/defter.fdb");
        QTest::newRow("drive") << QStringLiteral("C:\\Muhasebe\\defter.fdb") << QString() << QStringLiteral("C:\\Muhasebe\\defter.fdb");
        QTest::newRow("server") << QStringLiteral("127.0.0.1:/var/lib/firebird/defter.fdb") << QStringLiteral("127.0.0.1")
                                << QStringLiteral("/var/lib/firebird/defter.fdb");
        // A server name may carry a port after a slash; the first colon after it separates the
        // path.
        QTest::newRow("server and port") << QStringLiteral("sunucu/3051:C:\\d.fdb") << QStringLiteral("sunucu/3051")
                                         << QStringLiteral("C:\\d.fdb");
    }

    void connectionStringsNameTheirServer()
    {
        QFETCH(QString, name);
        QFETCH(QString, server);
        QFETCH(QString, path);
        const fb::DatabaseLocation where = fb::locate(name);
        QCOMPARE(where.server, server);
        QCOMPARE(where.path, path);
    }

private:
    // Owned per test function so that replacing it in init removes the previous function's files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Empty on the embedded row; the server name and a colon on the server row, put before restore
    // targets.
    QString m_prefix;
    QString m_book;
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
