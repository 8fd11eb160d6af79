#include <testdb.h>

#include <db/query.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The loopback server stopped under a connected user, then started again. Runs only where the
// test may restart the server itself (CI as root): VELKORA_TEST_SERVER and
// VELKORA_TEST_SERVER_CONTROL (the service command, e.g. "service firebird3.0").
class TestServerFault : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_control = qEnvironmentVariable("VELKORA_TEST_SERVER_CONTROL");
        if (testing::testServer().isEmpty() || m_control.isEmpty())
            QSKIP("VELKORA_TEST_SERVER or VELKORA_TEST_SERVER_CONTROL is not set");
        m_dir = std::make_unique<QTemporaryDir>();
        m_name = testing::freshServerDatabase(m_dir->path());
    }

    void cleanup()
    {
        // The next test program finds the server as it was.
        if (!m_control.isEmpty() && control(QStringLiteral("start")))
            waitForServer();
        m_dir.reset();
    }

    // A user's connection dies with the server: the next write is reported as a lost
    // connection (not a refusal) within moments; what was committed before is all there once
    // the server is back, and a new connection works.
    void lostServerIsReportedAndCommittedWorkSurvives()
    {
        fb::Connection user;
        user.setDatabaseName(m_name);
        user.ensureTransaction();
        fb::Statement saved(&user, QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_ADI) VALUES (1, 'KAYITLI')"));
        saved.execute();
        user.commitRetaining();
        fb::Statement pending(&user, QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_ADI) VALUES (2, 'YARIM')"));
        pending.execute();

        QVERIFY(control(QStringLiteral("stop")));
        QElapsedTimer clock;
        clock.start();
        bool lost = false;
        try {
            fb::Statement after(&user, QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_ADI) VALUES (3, 'SONRA')"));
            after.execute();
            user.commitRetaining();
        } catch (const fb::Error &error) {
            lost = error.isConnectionLost();
            QVERIFY2(lost, qPrintable(error.message()));
        }
        QVERIFY(lost);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

        QVERIFY(control(QStringLiteral("start")));
        QVERIFY(waitForServer());
        fb::Connection again;
        again.setDatabaseName(m_name);
        fb::Statement rows(&again, QStringLiteral("SELECT LIST(CARI_ADI) FROM CARI"));
        rows.open();
        QVERIFY(rows.fetch());
        QCOMPARE(rows.value(0).toString(), QStringLiteral("KAYITLI"));
    }

    // A host that does not answer at all: the attach gives up within the connect timeout.
    void unreachableHostIsReportedWithinTheTimeout()
    {
        fb::Connection user;
        // 192.0.2.0/24 is reserved for documentation: nothing answers there.
        user.setDatabaseName(QStringLiteral("192.0.2.1:/yok.fdb"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(fb::Error, user.connect());
        QVERIFY2(clock.elapsed() < (fb::kConnectTimeoutSeconds + 5) * 1000, qPrintable(QString::number(clock.elapsed())));
    }

private:
    // A started server takes a moment to accept; tried for up to 10 s.
    bool waitForServer() const
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            try {
                fb::Connection probe;
                probe.setDatabaseName(m_name);
                probe.connect();
                return true;
            } catch (const fb::Error &) {
                QTest::qWait(100);
            }
        }
        return false;
    }

    bool control(const QString &action)
    {
        QStringList words = m_control.split(u' ', Qt::SkipEmptyParts);
        const QString program = words.takeFirst();
        words << action;
        return QProcess::execute(program, words) == 0;
    }

    QString m_control;
    QString m_name;
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestServerFault)
#include "tst_serverfault.moc"
