/*
 * Tests the database layer directly: the single-byte Turkish code page conversion, named-parameter
 * parsing, column types through insert and select, error objects built from engine refusals,
 * failed connections and script splitting. init makes a fresh book in a new temporary directory
 * and opens a transaction on it for each test function. cleanup releases them in reverse order.
 */
#include <testdb.h>

#include <fb/codec.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/script.h>
#include <fb/statement.h>

#include <QTemporaryDir>
#include <QtTest>

class TestFirebird : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_connection = std::make_unique<fb::Connection>();
        m_connection->setDatabaseName(testing::freshDatabase(m_dir->path()));
        // Tests use m_connection for statements without starting a transaction themselves, so init
        // opens one up front.
        m_connection->ensureTransaction();
    }

    void cleanup()
    {
        // The connection goes first so the database file is closed before the temporary directory
        // deletes it.
        m_connection.reset();
        m_dir.reset();
    }

    void codePageRoundTripsEveryByte()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        // All 256 byte values must decode and encode back to the same bytes, so every byte maps to
        // a character and back. The second argument of encode only names the field for error text.
        const QString text = fb::cp1254::decode(all);
        QCOMPARE(fb::cp1254::encode(text, QStringLiteral("X")), all);
        QCOMPARE(fb::cp1254::decode(QByteArray("\xDD\xFD\xDE\xFE\xD0\xF0")), QStringLiteral("İıŞşĞğ"));
    }

    void unmappableCharacterIsRefusedNamingTheField()
    {
        try {
            fb::cp1254::encode(QStringLiteral("Ali Ж"), QStringLiteral("CARI_ADI"));
            QFAIL("no refusal");
        } catch (const fb::Error &error) {
            QVERIFY(error.message().contains(QStringLiteral("CARI_ADI")));
            QVERIFY(error.message().contains(QStringLiteral("Ж")));
        }
        // Index 6 is where the emoji starts: the five letters of the word and one space come
        // before it.
        QCOMPARE(fb::cp1254::firstUnmappable(QStringLiteral("Çağrı 😀")), 6);
    }

    void namedParameters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("positional");
        QTest::addColumn<QStringList>("names");
        // Each colon name becomes one ? in order. Names are upper-cased, so x becomes X, and a
        // repeated name is listed once per use.
        QTest::newRow("plain") << "update T set A = :A where K = :OLD_K" << "update T set A = ? where K = ?"
                               << QStringList{"A", "OLD_K"};
        QTest::newRow("repeated") << "select * from T where A = :x or B = :X" << "select * from T where A = ? or B = ?"
                                  << QStringList{"X", "X"};
        // Colons inside string literals, including one with a doubled quote, and inside block and
        // line comments are not parameters and stay as written.
        QTest::newRow("quoted text") << "select ':A' from T where A = :B" << "select ':A' from T where A = ?"
                                     << QStringList{"B"};
        QTest::newRow("doubled quote") << "select 'it''s :A' from T where A=:B" << "select 'it''s :A' from T where A=?"
                                       << QStringList{"B"};
        QTest::newRow("comments") << "select 1 /* :A */ from T -- :B\nwhere C = :C"
                                  << "select 1 /* :A */ from T -- :B\nwhere C = ?" << QStringList{"C"};
        QTest::newRow("none") << "select * from CARI" << "select * from CARI" << QStringList{};
    }

    void namedParameters()
    {
        QFETCH(QString, sql);
        QFETCH(QString, positional);
        QFETCH(QStringList, names);
        const fb::ParsedSql parsed = fb::parseNamedParameters(sql);
        QCOMPARE(parsed.sql, positional);
        QCOMPARE(parsed.parameterNames, names);
    }

    void everyColumnTypeRoundTrips()
    {
        m_connection->execute(QStringLiteral(
            "CREATE TABLE T (I INTEGER, S SMALLINT, D DOUBLE PRECISION, TS TIMESTAMP, V VARCHAR(20), B BLOB SUB_TYPE 0)"));
        m_connection->commitRetaining();
        // 7 shares no factor with 256, so (i * 7) % 256 runs through every byte value in each
        // block of 256, and the 200 KiB blob holds every byte.
        QByteArray blob(200 * 1024, '\0');
        for (int i = 0; i < blob.size(); ++i)
            blob[i] = char((i * 7) % 256);
        const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
        fb::Statement insert(m_connection.get(), QStringLiteral("INSERT INTO T VALUES (:I, :S, :D, :TS, :V, :B)"));
        // Values sit at or near their types' limits: the lowest SMALLINT, a leap-day timestamp
        // with milliseconds, and Turkish letters in the VARCHAR.
        insert.setParameter(QStringLiteral("I"), -2147483647);
        insert.setParameter(QStringLiteral("S"), -32768);
        insert.setParameter(QStringLiteral("D"), 1234567.891);
        insert.setParameter(QStringLiteral("TS"), stamp);
        insert.setParameter(QStringLiteral("V"), QStringLiteral("ŞEKER İĞNE ığüşöç"));
        insert.setParameter(QStringLiteral("B"), blob);
        insert.execute();
        // The second row is all NULL and is bound by position, so binding by index is exercised as
        // well as binding by name.
        for (int i = 0; i < 6; ++i)
            insert.setParameter(i, QVariant());
        insert.execute();

        // NULLS LAST puts the all-NULL row second. The OCTETS cast returns V's stored bytes, so
        // the text is checked in its code page form as well as decoded.
        fb::Statement select(m_connection.get(), QStringLiteral("SELECT I, S, D, TS, V, B, CAST(V AS VARCHAR(20) CHARACTER SET OCTETS) FROM T ORDER BY I NULLS LAST"));
        select.open();
        QVERIFY(select.fetch());
        QCOMPARE(select.value(0).toInt(), -2147483647);
        QCOMPARE(select.value(1).toInt(), -32768);
        QCOMPARE(select.value(2).toDouble(), 1234567.891);
        QCOMPARE(select.value(3).toDateTime(), stamp);
        QCOMPARE(select.value(4).toString(), QStringLiteral("ŞEKER İĞNE ığüşöç"));
        QCOMPARE(select.value(5).toByteArray(), blob);
        QCOMPARE(select.value(6).toByteArray(), QByteArray("\xDE" "EKER \xDD\xD0NE \xFD\xF0\xFC\xFE\xF6\xE7"));
        QVERIFY(select.fetch());
        for (int i = 0; i < 6; ++i)
            QVERIFY2(select.value(i).isNull(), qPrintable(QString::number(i)));
        QVERIFY(!select.fetch());
    }

    void statusBecomesErrorWithCodes()
    {
        // The test expects the fresh book to already hold a KULLANICI row with ID 1: the insert
        // must collide on the primary key, and the count afterwards is 1.
        fb::Statement insert(m_connection.get(), QStringLiteral("INSERT INTO KULLANICI (ID, KULLANICI) VALUES (1, 'x')"));
        try {
            insert.execute();
            QFAIL("duplicate key accepted");
        } catch (const fb::Error &error) {
            QCOMPARE(error.sqlCode(), -803);
            QCOMPARE(error.gdsCode(), 335544665L);  // unique key violation
            QCOMPARE(error.sqlState(), QStringLiteral("23000"));
            QVERIFY(error.message().contains(QStringLiteral("PK_KULLANICI")));
            // A duplicate key is a refusal, not a lock conflict; the error must tell the two
            // apart.
            QVERIFY(!error.isLockConflict());
        }
        // The transaction stays usable after a refused statement.
        fb::Statement count(m_connection.get(), QStringLiteral("SELECT COUNT(*) FROM KULLANICI"));
        count.open();
        QVERIFY(count.fetch());
        QCOMPARE(count.value(0).toInt(), 1);
    }

    void unreachableDatabaseFailsWithMessage()
    {
        // Both a missing file and a connection with no name at all must throw. After the failure,
        // isConnected stays false.
        fb::Connection other;
        other.setDatabaseName(m_dir->filePath(QStringLiteral("missing.fdb")));
        try {
            other.connect();
            QFAIL("connected to a missing file");
        } catch (const fb::Error &error) {
            QVERIFY(!error.message().isEmpty());
            QVERIFY(error.gdsCode() != 0);
        }
        QVERIFY(!other.isConnected());
        fb::Connection unnamed;
        QVERIFY_THROWS_EXCEPTION(fb::Error, unnamed.connect());
    }

    void scriptSplitting()
    {
        const QStringList statements = fb::splitScript(QStringLiteral(
            "/* head; */ CREATE TABLE A (X INTEGER);\n-- note; here\nINSERT INTO A VALUES (';');\n"
            "SET TERM ^ ;\nCREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 1; END^\nSET TERM ; ^\nSELECT 1 FROM A;"));
        // Semicolons in comments and in a quoted string do not split. SET TERM switches the
        // terminator to ^ around the trigger and back, and the SET TERM lines give no statement of
        // their own, so four statements remain.
        QCOMPARE(statements.size(), 4);
        QCOMPARE(statements.at(1), QStringLiteral("INSERT INTO A VALUES (';')"));
        QCOMPARE(statements.at(2), QStringLiteral("CREATE TRIGGER T FOR A BEFORE INSERT AS BEGIN NEW.X = 1; END"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<fb::Connection> m_connection;
};

// No GUI application is created for these tests.
QTEST_GUILESS_MAIN(TestFirebird)
#include "tst_firebird.moc"
