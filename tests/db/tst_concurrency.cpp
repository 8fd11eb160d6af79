/*
 * Tests what happens when several connections share one book, with every test run twice by
 * initTestCase_data: in-process and through a server, the latter skipped when no test server is
 * configured. init makes a fresh database and two connections, m_first and m_second, each with a
 * transaction open, and commits account 1 so both can see it. The tests cover an immediate lock
 * conflict, a post that waits briefly for another user's commit, threaded users whose totals must
 * stay exact, and the stopping of an abandoned long select. Each thread opens a connection of its
 * own. Results are shared only through atomics, a mutex-guarded list, or one vector per thread.
 */
#include <testdb.h>

#include <data/statements.h>
#include <db/query.h>
#include <office.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <QFile>
#include <QTemporaryDir>
#include <ui/errorreport.h>

#include <QtTest>

// Two users on one book: each test runs in-process (embedded) and, when a test server is
// configured, through the loopback server.
class TestConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The global data row chooses embedded or server for this run of every test.
        QFETCH_GLOBAL(bool, server);
        m_dir = std::make_unique<QTemporaryDir>();
        if (server) {
            if (testing::testServer().isEmpty())
                QSKIP("VELKORA_TEST_SERVER is not set");
            m_name = testing::freshServerDatabase(m_dir->path());
        } else {
            m_name = testing::freshDatabase(m_dir->path());
        }
        m_first = connect();
        m_second = connect();
        fb::Statement account(m_first.get(), QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_ADI) VALUES (1, 'ORTAK HESAP')"));
        account.execute();
        // Committed so the second connection's transaction can see account 1.
        m_first->commitRetaining();
    }

    void cleanup()
    {
        m_first.reset();
        m_second.reset();
        m_dir.reset();
    }

    // The first update holds an uncommitted change of account 1. The second connection's update of
    // the same row must fail at once with a lock conflict, not wait.
    void nowaitConflictFailsAtOnceAndLosesNothing()
    {
        fb::Statement mine(m_first.get(), QStringLiteral("UPDATE CARI SET CARI_ADI = 'BİRİNCİ' WHERE CARI_ID = 1"));
        mine.execute();
        fb::Statement theirs(m_second.get(), QStringLiteral("UPDATE CARI SET CARI_ADI = 'İKİNCİ' WHERE CARI_ID = 1"));
        QElapsedTimer clock;
        clock.start();
        try {
            theirs.execute();
            QFAIL("the second writer was not refused");
        } catch (const fb::Error &error) {
            QVERIFY(error.isLockConflict());
            // A lock conflict is told apart from a lost connection, so the caller can tell the
            // user to retry instead of reconnecting.
            QVERIFY(!error.isConnectionLost());
            QVERIFY(error.message().contains(QStringLiteral("update conflicts")));
            // The user reads one Turkish sentence; the engine's words only folded under it.
            QCOMPARE(ui::errorText(error), QStringLiteral("Bu kayıt şu anda başka bir kullanıcı tarafından değiştiriliyor; "
                                                          "değişikliğiniz kaydedilmedi. Biraz sonra yeniden deneyin."));
            QVERIFY(ui::errorDetails(error).contains(QStringLiteral("update conflicts")));
        }
        // A refusal within two seconds shows the second writer did not wait for the first to
        // finish.
        QVERIFY2(clock.elapsed() < 2000, "nowait waited");
        // Committing the first writer releases the row, so the retry of the same statement and
        // transaction below succeeds, and its name is the last one written.
        m_first->commitRetaining();
        // The refused transaction is still usable and a retry succeeds.
        theirs.execute();
        m_second->commitRetaining();
        fb::Statement read(m_first.get(), QStringLiteral("SELECT CARI_ADI FROM CARI WHERE CARI_ID = 1"));
        read.open();
        QVERIFY(read.fetch());
        QCOMPARE(read.value(0).toString(), QStringLiteral("İKİNCİ"));
    }

    void savingAnAccountKeepsAnotherUsersVoucherInTheTotals()
    {
        // The card holds BORC 0 in memory; its modify statement writes BORC, ALACAK, BAKIYE and BT
        // back along with the name.
        db::Query card(m_first.get(), QStringLiteral("Q_Cari"));
        card.setSelectSql(QStringLiteral("select * from CARI"));
        card.setModifySql(QStringLiteral("update CARI set CARI_ADI = :CARI_ADI, BORC = :BORC, ALACAK = :ALACAK, "
                                         "BAKIYE = :BAKIYE, BT = :BT where CARI_ID = :OLD_CARI_ID"));
        card.setRefreshSql(QStringLiteral("select * from CARI where CARI_ID = :CARI_ID"));
        card.open();
        QCOMPARE(card.fieldByName(QStringLiteral("BORC"))->asFloat(), 0.0);

        fb::Statement voucher(m_second.get(), QStringLiteral("INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC) VALUES (1, 1, 250)"));
        voucher.execute();
        // Another user's committed voucher of 250 changes account 1's BORC after the card read it.
        m_second->commitRetaining();

        card.edit();
        card.fieldByName(QStringLiteral("CARI_ADI"))->setValue(QStringLiteral("YENİ ADI"));
        card.post();
        m_first->commitRetaining();
        // After the post the card shows 250 and BORCLU, not the stale 0 it held, and the second
        // connection reads the same, so the 250 from the other user is kept.
        QCOMPARE(card.fieldByName(QStringLiteral("BORC"))->asFloat(), 250.0);
        QCOMPARE(card.fieldByName(QStringLiteral("BT"))->asString(), QStringLiteral("BORCLU"));
        fb::Statement read(m_second.get(), QStringLiteral("SELECT BORC, CARI_ADI FROM CARI WHERE CARI_ID = 1"));
        read.open();
        QVERIFY(read.fetch());
        QCOMPARE(read.value(0).toDouble(), 250.0);
        QCOMPARE(read.value(1).toString(), QStringLiteral("YENİ ADI"));
    }

    // A voucher meets another user's uncommitted change of its account's row: the post waits
    // for that user's commit (a few short retries) instead of failing at once.
    void postWaitsBrieflyForAnotherUsersCommit_data()
    {
        // A hold of 300 ms ends inside the post's retries and the voucher is saved; a hold of 4 s
        // outlasts them and the post is refused.
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("saved");
        QTest::newRow("committed after 300 ms") << 300 << true;
        QTest::newRow("held for 4 s") << 4000 << false;
    }

    void postWaitsBrieflyForAnotherUsersCommit()
    {
        QFETCH(int, holdMs);
        QFETCH(bool, saved);
        // Set by the other thread once its update is executed, so the post below surely meets an
        // uncommitted change of account 1.
        std::atomic<bool> holding = false;
        std::thread other([&] {
            auto connection = connect();
            fb::Statement update(connection.get(), QStringLiteral("UPDATE CARI SET CARI_ADI = 'BAŞKA' WHERE CARI_ID = 1"));
            update.execute();
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            connection->commitRetaining();
        });
        while (!holding)
            std::this_thread::yield();
        // voucherQuery puts each new row on account 1, the row the other thread holds.
        auto vouchers = voucherQuery(m_second.get());
        vouchers->append();
        vouchers->fieldByName(QStringLiteral("BORC"))->setValue(75.0);
        QElapsedTimer clock;
        clock.start();
        bool refused = false;
        try {
            vouchers->post();
            m_second->commitRetaining();
        } catch (const fb::Error &error) {
            QVERIFY(error.isLockConflict());
            refused = true;
        }
        const qint64 waited = clock.elapsed();
        other.join();
        // The voucher is saved exactly when the row says so; otherwise the error must be a lock
        // conflict.
        QCOMPARE(!refused, saved);
        // Even with a 4 s hold, the post gives up in under 2.5 s.
        QVERIFY2(waited < 2500, qPrintable(QString::number(waited)));  // bounded
        // A saved post must have taken at least 250 ms, which shows it waited for the 300 ms
        // commit rather than slipping past it.
        if (saved)
            QVERIFY(waited >= 250);
        // Ends m_first's transaction so the select below sees what the other connections
        // committed.
        m_first->commitRetaining();
        fb::Statement borc(m_first.get(), QStringLiteral("SELECT BORC, (SELECT COUNT(*) FROM CARI_HAREKET) FROM CARI WHERE CARI_ID = 1"));
        borc.open();
        QVERIFY(borc.fetch());
        // Nothing is left half-done: either BORC is 75 with one voucher, or BORC is 0 with none.
        QCOMPARE(borc.value(0).toDouble(), saved ? 75.0 : 0.0);
        QCOMPARE(borc.value(1).toInt(), saved ? 1 : 0);
    }

    // Two users saving vouchers for one account at a person's pace: nothing is refused, the
    // totals are exact.
    void twoUsersOnOneAccountLoseNothing()
    {
        // Each user saves 15 vouchers, one every 20 ms or so, to account 1.
        constexpr int kEach = 15;
        std::atomic<int> refused = 0;
        // Each user runs on its own thread with its own connection and query. A refused post is
        // counted and cancelled so the query leaves insert state before the next append.
        const auto user = [&](int offset) {
            auto connection = connect();
            auto vouchers = voucherQuery(connection.get());
            for (int i = 0; i < kEach; ++i) {
                try {
                    vouchers->append();
                    vouchers->fieldByName(QStringLiteral("BORC"))->setValue(double(offset + i));
                    vouchers->post();
                    connection->commitRetaining();
                } catch (const fb::Error &) {
                    ++refused;
                    vouchers->cancel();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        };
        // The offsets keep the two users' amounts apart: 1000 to 1014 and 2000 to 2014.
        std::thread a(user, 1000);
        std::thread b(user, 2000);
        a.join();
        b.join();
        QCOMPARE(refused.load(), 0);
        m_first->commitRetaining();
        fb::Statement totals(m_first.get(), QStringLiteral(
            "SELECT BORC, (SELECT SUM(BORC) FROM CARI_HAREKET WHERE CARI_ID = 1), (SELECT COUNT(*) FROM CARI_HAREKET) "
            "FROM CARI WHERE CARI_ID = 1"));
        totals.open();
        QVERIFY(totals.fetch());
        // 30 vouchers in all, and account 1's BORC must equal the sum of their debits.
        QCOMPARE(totals.value(2).toInt(), 2 * kEach);
        QCOMPARE(totals.value(0).toDouble(), totals.value(1).toDouble());
    }

    // A search that runs long is stopped when abandoned, through the server as in-process; the
    // connection and the other user go on at once (else this never ends).
    void longSelectIsStoppedWhenAbandoned()
    {
        // A four-way cross join of a system table that returns no rows and takes a long time, used
        // to keep a statement running.
        db::Query endless(m_first.get(), QStringLiteral("E"));
        endless.setSelectSql(QStringLiteral("SELECT A.RDB$FIELD_NAME FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, "
                                            "RDB$FIELDS D WHERE A.RDB$FIELD_LENGTH + B.RDB$FIELD_LENGTH + "
                                            "C.RDB$FIELD_LENGTH + D.RDB$FIELD_LENGTH < 0"));
        int ended = 0;
        // With a 100 ms wait, openInBackground returns false because the select has not finished
        // and is still opening.
        QVERIFY(!endless.openInBackground(10, 100, [&](std::exception_ptr) { ++ended; }));
        QVERIFY(endless.isOpening());
        // While the first connection's select runs, the second connection's statement is answered.
        fb::Statement other(m_second.get(), QStringLiteral("SELECT CARI_ADI FROM CARI WHERE CARI_ID = 1"));
        other.open();
        QVERIFY(other.fetch());
        // After the cancel the dataset is inactive, and the same connection runs its next
        // statement at once.
        endless.cancelOpening();
        QVERIFY(!endless.isActive());
        fb::Statement mine(m_first.get(), QStringLiteral("SELECT COUNT(*) FROM CARI"));
        mine.open();
        QVERIFY(mine.fetch());
        QCOMPARE(mine.value(0).toInt(), 1);
        // Pending events are handled, and the callback must still not have run: a cancelled
        // opening reports no end.
        QCoreApplication::processEvents();
        QCOMPARE(ended, 0);
    }

    // Ten people at a person's pace on a few shared accounts: vouchers, card edits, searches.
    // Nothing is refused, the totals are exact and every voucher someone saw saved is there as
    // saved. Through the server they are office members, not the administrator.
    // VELKORA_LONG_RUN_SECONDS makes it the long form.
    void tenClientsAtAPersonsPace()
    {
        QFETCH_GLOBAL(bool, server);
        constexpr int kClients = 10;
        constexpr int kAccounts = 4;
        // Runs at least 6 seconds; the environment variable can only make it longer.
        const int seconds = std::max(6, qEnvironmentVariableIntValue("VELKORA_LONG_RUN_SECONDS"));
        // Accounts 2 to 4 join account 1 so the clients spread over four shared accounts.
        for (int account = 2; account <= kAccounts; ++account)
            m_first->execute(QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_ADI) VALUES (%1, 'HESAP %1')").arg(account));
        m_first->commitRetaining();
        const QString member = QStringLiteral("velkora_on");
        const QString password = QStringLiteral("On kişi 1");
        // Through the server the clients log in as an office member with the office role, so a
        // member is added first.
        if (server)
            office::addMember(*m_first, member, password);
        // Left behind only when the test fails; a login must not stay on the server.
        const auto dropMember = qScopeGuard([&] {
            try {
                if (server)
                    office::removeMember(*m_first, member, true);
            } catch (const fb::Error &error) {
                qWarning("member not removed: %s", qPrintable(error.message()));
            }
        });

        // What a client saw committed: the voucher's SN, account, amount and whether it was a
        // debit.
        struct Saved
        {
            qint64 sn;
            int account;
            double amount;
            bool debit;
        };
        // One list per client, so each thread appends only to its own list and needs no lock.
        std::vector<std::vector<Saved>> saved(kClients);
        std::atomic<int> refused = 0;
        std::atomic<int> edits = 0;
        std::atomic<int> searches = 0;
        std::mutex failureLock;
        QStringList failures;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        const auto client = [&](int index) {
            try {
                fb::Connection connection;
                connection.setDatabaseName(m_name);
                if (server) {
                    connection.setCredentials(member, password);
                    connection.setRole(office::kRole);
                }
                connection.ensureTransaction();
                // A fixed seed per client makes each run choose the same sequence of actions.
                std::mt19937 random(unsigned(index) * 7919u);
                db::Query vouchers(&connection, QStringLiteral("V"));
                // The select returns no rows (SN -1); the query exists only to insert and re-read
                // the rows it adds.
                vouchers.setSelectSql(QStringLiteral("select SN, CARI_ID, BORC, ALACAK, TURU_ID from CARI_HAREKET where SN = -1"));
                vouchers.setInsertSql(QStringLiteral("insert into CARI_HAREKET (SN, CARI_ID, BORC, ALACAK, TURU_ID) "
                                                     "values (:SN, :CARI_ID, :BORC, :ALACAK, :TURU_ID)"));
                vouchers.setRefreshSql(QStringLiteral("select SN, CARI_ID, BORC, ALACAK, TURU_ID from CARI_HAREKET where SN = :SN"));
                vouchers.setGenerator(QStringLiteral("CARI_HAREKET_SN_GEN"), QStringLiteral("SN"));
                vouchers.open();
                db::Query card(&connection, QStringLiteral("C"));
                card.setSelectSql(QStringLiteral("select CARI_ID, TELEFON from CARI where CARI_ID = :ID"));
                card.setModifySql(QStringLiteral("update CARI set CARI_ID = :CARI_ID, TELEFON = :TELEFON where CARI_ID = :OLD_CARI_ID"));
                card.setRefreshSql(QStringLiteral("select CARI_ID, TELEFON from CARI where CARI_ID = :CARI_ID"));
                db::Query search(&connection, QStringLiteral("S"));
                while (std::chrono::steady_clock::now() < deadline) {
                    // The account is 1 to 4. Actions 0 to 5 save a voucher, 6 and 7 edit a card
                    // and 8 and 9 search, so about 60%, 20% and 20%.
                    const int account = 1 + int(random() % kAccounts);
                    const int action = int(random() % 10);
                    try {
                        if (action < 6) {
                            const bool debit = random() % 2 == 0;
                            // 1 + random() % 100000 is 1 to 100000, giving an amount from 0.01 to
                            // 1000.00.
                            const double amount = double(1 + random() % 100000) / 100.0;
                            vouchers.append();
                            vouchers.fieldByName(QStringLiteral("CARI_ID"))->setValue(account);
                            vouchers.fieldByName(debit ? QStringLiteral("BORC") : QStringLiteral("ALACAK"))->setValue(amount);
                            vouchers.fieldByName(QStringLiteral("TURU_ID"))->setValue(debit ? QStringLiteral("1") : QStringLiteral("2"));
                            vouchers.post();
                            connection.commitRetaining();
                            // Recorded only after the commit succeeded, with the SN the post took
                            // from the generator.
                            saved[size_t(index)].push_back(
                                {vouchers.fieldByName(QStringLiteral("SN"))->asInteger(), account, amount, debit});
                        } else if (action < 8) {
                            // Closed before the parameter changes, so the card reopens on the
                            // chosen account.
                            card.close();
                            card.setParam(QStringLiteral("ID"), account);
                            card.open();
                            card.edit();
                            card.fieldByName(QStringLiteral("TELEFON"))->setValue(QStringLiteral("0%1").arg(index));
                            card.post();
                            connection.commitRetaining();
                            ++edits;
                        } else {
                            search.close();
                            // Action 8 runs the account search; action 9 runs the explorer search
                            // over CARI_ADI.
                            search.setSelectSql(action == 8 ? data::accountSearch(QStringLiteral("hes"), false, 50)
                                                            : data::explorerSearch(QStringLiteral("CARI_ADI"), QStringLiteral("hesap"),
                                                                                   true, false, 50));
                            search.open();
                            search.fetchMore(32);
                            ++searches;
                        }
                    } catch (const fb::Error &error) {
                        ++refused;
                        const std::lock_guard lock(failureLock);
                        failures << error.message();
                        vouchers.cancel();
                        card.cancel();
                        connection.rollbackRetaining();
                    }
                    // A pause of 40 to 159 ms between actions keeps the pace of a person.
                    std::this_thread::sleep_for(std::chrono::milliseconds(40 + int(random() % 120)));
                }
            } catch (const std::exception &error) {
                const std::lock_guard lock(failureLock);
                failures << QString::fromUtf8(error.what());
            }
        };
        std::vector<std::thread> people;
        for (int i = 0; i < kClients; ++i)
            people.emplace_back(client, i);
        for (std::thread &person : people)
            person.join();
        // Refusals and failures are checked together, and the collected messages are printed when
        // either occurs.
        QVERIFY2(failures.isEmpty() && refused == 0, qPrintable(failures.join(u'\n')));
        // Both card edits and searches must have happened, so the run covered more than vouchers.
        QVERIFY(edits > 0 && searches > 0);

        m_first->commitRetaining();
        int count = 0;
        std::map<int, std::pair<double, double>> expected;
        // Every voucher a client saw saved must be present under its SN with its account and
        // amount; the loop also sums the expected debits and credits per account.
        for (const auto &person : saved) {
            for (const Saved &voucher : person) {
                ++count;
                (voucher.debit ? expected[voucher.account].first : expected[voucher.account].second) += voucher.amount;
                fb::Statement row(m_first.get(), QStringLiteral("SELECT CARI_ID, COALESCE(BORC, 0), COALESCE(ALACAK, 0) FROM CARI_HAREKET WHERE SN = %1").arg(voucher.sn));
                row.open();
                QVERIFY(row.fetch());
                QCOMPARE(row.value(0).toInt(), voucher.account);
                QCOMPARE(row.value(voucher.debit ? 1 : 2).toDouble(), voucher.amount);
            }
        }
        QVERIFY(count > kClients);
        // The table holds exactly the vouchers the clients recorded, no more.
        QCOMPARE(QString::number(count), scalarText(QStringLiteral("SELECT COUNT(*) FROM CARI_HAREKET")));
        for (int account = 1; account <= kAccounts; ++account) {
            fb::Statement totals(m_first.get(), QStringLiteral("SELECT BORC, ALACAK, BAKIYE FROM CARI WHERE CARI_ID = %1").arg(account));
            totals.open();
            QVERIFY(totals.fetch());
            // Half a cent of tolerance for summing doubles; BAKIYE must equal BORC minus ALACAK.
            QVERIFY(qAbs(totals.value(0).toDouble() - expected[account].first) < 0.005);
            QVERIFY(qAbs(totals.value(1).toDouble() - expected[account].second) < 0.005);
            QVERIFY(qAbs(totals.value(2).toDouble() - (expected[account].first - expected[account].second)) < 0.005);
        }
        if (server)
            office::removeMember(*m_first, member, true);
    }

    // Every test runs once in-process and once through the server.
    void initTestCase_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("embedded") << false;
        QTest::newRow("server") << true;
    }

private:
    // Returns an empty string when the select yields no row.
    QString scalarText(const QString &sql)
    {
        fb::Statement statement(m_first.get(), sql);
        statement.open();
        return statement.fetch() ? statement.value(0).toString() : QString();
    }

    // Vouchers of account 1, written back as the program does; keys from the generator.
    static std::unique_ptr<db::Query> voucherQuery(fb::Connection *connection)
    {
        // Selects only account 1's vouchers, and the generator fills SN on insert.
        auto query = std::make_unique<db::Query>(connection, QStringLiteral("V"));
        query->setSelectSql(QStringLiteral("select SN, CARI_ID, BORC from CARI_HAREKET where CARI_ID = 1"));
        query->setInsertSql(QStringLiteral("insert into CARI_HAREKET (SN, CARI_ID, BORC) values (:SN, :CARI_ID, :BORC)"));
        query->setRefreshSql(QStringLiteral("select SN, CARI_ID, BORC from CARI_HAREKET where SN = :SN"));
        query->setGenerator(QStringLiteral("CARI_HAREKET_SN_GEN"), QStringLiteral("SN"));
        query->open();
        // Every appended row is put on account 1 at once, so callers set only the amount.
        QObject::connect(query.get(), &db::Dataset::afterInsert, query.get(),
                         [q = query.get()] { q->fieldByName(QStringLiteral("CARI_ID"))->setValue(1); });
        return query;
    }

    std::unique_ptr<fb::Connection> connect()
    {
        // Each call makes a connection of its own with a transaction already started, so it can be
        // used from its own thread.
        auto connection = std::make_unique<fb::Connection>();
        connection->setDatabaseName(m_name);
        connection->ensureTransaction();
        return connection;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_name;
    std::unique_ptr<fb::Connection> m_first;
    std::unique_ptr<fb::Connection> m_second;
};

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
