/*
 * Tests the data module Tdm and the data-layer helpers, each against a fresh database in its own
 * temporary directory. init resets the program-wide state, builds the module and only names its
 * database, so every test starts unconnected. The upgrade tests open a second, legacy database
 * through their own fb::Connection. They show that company details, replies and account e-mail
 * addresses read as empty there, that writing them is refused until schema::upgrade runs, and that
 * they are kept after it. The remaining tests drive the module's datasets: lazy opening, voucher
 * stamping, refresh, LocateBySN and amount formats.
 */
#include <testdb.h>

#include <data/Degiskenler.h>
#include <data/accountmail.h>
#include <data/company.h>
#include <data/letters.h>
#include <data/statements.h>
#include <database.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <data/u_dm.h>
#include <fb/statement.h>

#include <QTemporaryDir>

#include <functional>
#include <QtTest>

class TestDataModule : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before anything else because the tests below set program-wide values such as
        // CurrentUserId and UnsavedChanges, and a new module must not see an earlier test's
        // values.
        ResetProgramState();
        m_dir = std::make_unique<QTemporaryDir>();
        m_dm = std::make_unique<Tdm>(nullptr);
        // Only the name is set here; the connection and transaction open later, when the first
        // dataset opens, as nothingRunsAtCreation and openingAccountsOpensTransactionsOnce check.
        m_dm->IBDatabase->setDatabaseName(testing::freshDatabase(m_dir->path()));
    }

    void cleanup()
    {
        // The module is destroyed before the directory, so its connection goes while the database
        // file inside the directory still exists.
        m_dm.reset();
        m_dir.reset();
    }

    // A book another program made has no place for the business's details: they read empty and
    // saving them says which command adds it; after the upgrade they are kept.
    void companyDetailsNeedTheUpgrade()
    {
        fb::Connection legacy;
        legacy.setDatabaseName(testing::legacyDatabase(m_dir->path()));
        legacy.ensureTransaction();
        // On a book without the table, reading does not throw: it returns an empty text map and an
        // empty logo.
        data::Company company = data::readCompany(legacy);
        QVERIFY(company.text.isEmpty() && company.logo.isEmpty());
        company.text.insert(QStringLiteral("UNVAN"), QStringLiteral("ÇAĞ LTD."));
        try {
            // Writing is where the missing table shows: it must throw an fb::Error whose message
            // names the upgrade command.
            data::writeCompany(legacy, company);
            QFAIL("written without the table");
        } catch (const fb::Error &error) {
            QVERIFY2(error.message().contains(QStringLiteral("velkora-mkdb --upgrade")), qPrintable(error.message()));
        }
        // The upgrade runs on the same open connection, and the very next write succeeds without
        // reconnecting.
        schema::upgrade(legacy);
        company.logo = QByteArray("\x89PNG\r\n", 6);
        data::writeCompany(legacy, company);
        // commitRetaining makes the write permanent but keeps the transaction open, so the read
        // below needs no new transaction.
        legacy.commitRetaining();
        const data::Company read = data::readCompany(legacy);
        QCOMPARE(read.text.value(QStringLiteral("UNVAN")), QStringLiteral("ÇAĞ LTD."));
        // A key that was never written reads as a null QString, not as an error.
        QCOMPARE(read.text.value(QStringLiteral("VERGI_NO")), QString());
        QCOMPARE(read.logo, company.logo);
        // companyVariables exposes the stored UNVAN text under the name Firma.Unvan.
        QCOMPARE(data::companyVariables(read).value(QStringLiteral("Firma.Unvan")).toString(), QStringLiteral("ÇAĞ LTD."));
    }

    // Replies to letters and accounts' e-mail addresses live in tables of their own: a book
    // another program made reads none and is told the command that adds them; after it, a reply
    // is kept with who recorded it, and an address can be set, changed and removed.
    void repliesAndAddressesNeedTheUpgrade()
    {
        fb::Connection legacy;
        legacy.setDatabaseName(testing::legacyDatabase(m_dir->path()));
        legacy.ensureTransaction();
        // Account 7 must exist before a reply or an address is attached to it.
        legacy.execute(QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI, AKTIFLIK) VALUES (7, 'K7', 'YEDİ', 1)"));
        const QDate day(2026, 12, 31);
        QCOMPARE(data::readReply(legacy, 7, day).state, data::ReplyState::None);
        QCOMPARE(data::accountEmail(legacy, 7), QString());
        data::Reply reply;
        reply.state = data::ReplyState::Disagreed;
        reply.theirBalance = -1250.456;
        reply.note = QStringLiteral("İade faturası bizde yok");
        // Both writes are checked the same way: each must throw on its own and name the upgrade
        // command, and the loop fails if either is accepted.
        for (const auto &write : std::initializer_list<std::function<void()>>{
                 [&] { data::writeReply(legacy, 7, day, reply); },
                 [&] { data::setAccountEmail(legacy, 7, QStringLiteral("a@b.com")); }}) {
            try {
                write();
                QFAIL("written without the table");
            } catch (const fb::Error &error) {
                QVERIFY2(error.message().contains(QStringLiteral("velkora-mkdb --upgrade")), qPrintable(error.message()));
            }
        }
        schema::upgrade(legacy);
        // The sessionUser statement is run with ID 1 before the reply is written; the reply then
        // reads back recordedBy as admin.
        fb::Statement who(&legacy, data::sessionUser());
        who.setParameter(QStringLiteral("ID"), 1);
        who.open();
        who.fetch();
        who.closeCursor();
        data::writeReply(legacy, 7, day, reply);
        // The surrounding blanks are not kept: the address reads back trimmed.
        data::setAccountEmail(legacy, 7, QStringLiteral(" muhasebe@yedi.com.tr "));
        legacy.commitRetaining();
        data::Reply read = data::readReply(legacy, 7, day);
        QCOMPARE(read.state, data::ReplyState::Disagreed);
        // The reply's balance is kept to two decimals: -1250.456 reads back as -1250.46.
        QCOMPARE(*read.theirBalance, -1250.46);
        QCOMPARE(read.note, reply.note);
        QCOMPARE(read.recordedBy, QStringLiteral("admin"));
        QVERIFY(qAbs(read.recordedAt.secsTo(QDateTime::currentDateTime())) < 60);
        // Replies are kept per day: the day before has none, even though the account has one.
        QCOMPARE(data::readReply(legacy, 7, day.addDays(-1)).state, data::ReplyState::None);
        QCOMPARE(data::accountEmail(legacy, 7), QStringLiteral("muhasebe@yedi.com.tr"));
        // Agreeing drops their figure; an empty address removes it.
        reply.state = data::ReplyState::Agreed;
        data::writeReply(legacy, 7, day, reply);
        // Setting an empty address removes the stored one rather than storing an empty string.
        data::setAccountEmail(legacy, 7, QString());
        read = data::readReply(legacy, 7, day);
        QCOMPARE(read.state, data::ReplyState::Agreed);
        QVERIFY(!read.theirBalance);
        QCOMPARE(data::accountEmail(legacy, 7), QString());
    }

    // Each row pairs an address with whether emailProblem accepts it, meaning it returns an empty
    // problem text.
    void emailAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("taken");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("plain") << "muhasebe@firma.com.tr" << true;
        QTest::newRow("plus and dots") << "ali.veli+cari@a-b.co" << true;
        QTest::newRow("an option") << "-oProxyCommand=x@a.com" << false;
        QTest::newRow("two addresses") << "a@b.com,c@d.com" << false;
        QTest::newRow("a blank inside") << "a b@c.com" << false;
        QTest::newRow("no domain dot") << "a@localhost" << false;
        QTest::newRow("Turkish letter") << "şükrü@firma.com" << false;
        QTest::newRow("no at") << "firma.com" << false;
    }

    void emailAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, taken);
        // An empty address counts as accepted. A leading dash, a comma, a blank, a domain without
        // a dot, a non-ASCII letter or a missing @ each yields a problem text.
        QCOMPARE(data::emailProblem(address).isEmpty(), taken);
    }

    // Building Tdm opens nothing; field settings such as display formats and object names are
    // already in place before any open.
    void nothingRunsAtCreation()
    {
        QVERIFY(!m_dm->IBDatabase->isConnected());
        QVERIFY(!m_dm->IBTransaction->isActive());
        QVERIFY(!m_dm->Q_Cari->isActive());
        QCOMPARE(m_dm->Q_CariBORC->displayFormat(), QStringLiteral("###,###,##0.00"));
        QCOMPARE(m_dm->Q_CariHareketE_KULLANICI_TARIH->objectName(), QStringLiteral("Q_CariHareketE_KULLANICI_TARIH"));
    }

    void openingAccountsOpensTransactionsOnce()
    {
        m_dm->Q_Cari->open();  // connects and starts the transaction on the way
        QVERIFY(m_dm->IBTransaction->isActive());
        // Opening the accounts also opened their transactions, so the two datasets open together.
        QVERIFY(m_dm->Q_CariHareket->isActive());
        QSignalSpy reopened(m_dm->Q_CariHareket, &db::Dataset::afterOpen);
        // A second open of an open dataset does nothing, so the transactions dataset emits no
        // afterOpen again.
        m_dm->Q_Cari->open();
        QCOMPARE(reopened.count(), 0);
    }

    void newVoucherIsStampedAndTakesTheAccountInView()
    {
        CurrentUserId = QStringLiteral("1");
        m_dm->Q_Cari->open();
        m_dm->Q_CariHareket->append();
        // Appending a voucher marks the program as having unsaved changes and stamps the current
        // user's id and the current time.
        QCOMPARE(UnsavedChanges, 1);
        QCOMPARE(m_dm->Q_CariHareketE_KULLANICI_ID->asInteger(), 1);
        QVERIFY(qAbs(m_dm->Q_CariHareketE_KULLANICI_TARIH->asDateTime().secsTo(QDateTime::currentDateTime())) < 5);
        m_dm->Q_CariHareketBORC->setValue(10);
        m_dm->Q_CariHareket->post();  // no account in view: an empty account key
        QVERIFY(m_dm->Q_CariHareketCARI_ID->isNull());
        // The post drew a positive SN, even though the account key stayed null.
        QVERIFY(m_dm->Q_CariHareketSN->asInteger() > 0);

        addAccount(QStringLiteral("HESAP"));
        m_dm->Q_Cari->close();
        m_dm->Q_Cari->open();
        m_dm->Q_CariHareket->close();
        // The unparameterised select reaches every voucher, including the one saved with a null
        // CARI_ID.
        m_dm->Q_CariHareket->setSelectSql(QStringLiteral("select * from CARI_HAREKET"));
        m_dm->Q_CariHareket->open();
        // Reset so that the edit below can be seen to set the counter again.
        UnsavedChanges = 0;
        m_dm->Q_CariHareket->edit();
        QCOMPARE(UnsavedChanges, 1);
        m_dm->Q_CariHareket->post();  // a changed row takes the account in view
        QCOMPARE(m_dm->Q_CariHareketCARI_ID->asInteger(), m_dm->Q_CariCARI_ID->asInteger());
    }

    void refreshKeepsTransactionsAndLocateBySNFindsExactly()
    {
        const int account = addAccount(QStringLiteral("HESAP"));
        // Four vouchers with SN 10, 20, 30 and 40, dated 2026-01-01 to 2026-01-04 (sn / 10), each
        // with a debit of 1.
        for (int sn : {10, 20, 30, 40})
            exec(QStringLiteral("INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, TARIH) VALUES (%1, %2, 1, '2026-01-%3')")
                     .arg(sn).arg(account).arg(sn / 10));
        m_dm->Q_Cari->open();
        m_dm->Q_CariHareket->close();
        m_dm->Q_CariHareket->setSelectSql(QStringLiteral(
            "SELECT * FROM CARI_HAREKET WHERE AKTIFLIK=1 AND CARI_ID = :CARI_ID ORDER BY TARIH,SN"));
        m_dm->Q_CariHareket->open();
        // Ordered by TARIH and SN, the last row is SN 40.
        m_dm->Q_CariHareket->last();
        m_dm->Q_Cari->refresh();  // one row re-read; the account's transactions stay as they are
        QCOMPARE(m_dm->Q_CariHareketSN->asInteger(), 40);
        // Rows are numbered from 0, so SN 30 is row 2 after 10 and 20.
        LocateBySN(30, m_dm->Q_CariHareket);
        QCOMPARE(m_dm->Q_CariHareket->currentRow(), 2);
        // SN 31 does not exist, so the current row stays at SN 30.
        LocateBySN(31, m_dm->Q_CariHareket);
        QCOMPARE(m_dm->Q_CariHareketSN->asInteger(), 30);
        // The account's BORC shows 4,00, the four vouchers of 1 each, with a comma as the decimal
        // separator.
        QCOMPARE(m_dm->Q_CariBORC->displayText(), QStringLiteral("4,00"));
    }

    // Dot groups thousands and comma separates two decimals; -0.001 rounds to zero and shows no
    // minus sign.
    void amountsDisplayWithTurkishSeparators_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouped") << 1234567.891 << "1.234.567,89";
        QTest::newRow("small") << 0.5 << "0,50";
        QTest::newRow("negative") << -1500.0 << "-1.500,00";
        QTest::newRow("rounds to zero") << -0.001 << "0,00";
    }

    void amountsDisplayWithTurkishSeparators()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(m_dm->Q_CariBORC->format(value), shown);
    }

private:
    void exec(const QString &sql)
    {
        // A transaction is made sure of first, since this helper may run before any dataset has
        // connected the module.
        m_dm->IBDatabase->ensureTransaction();
        fb::Statement statement(m_dm->IBDatabase, sql);
        statement.execute();
    }

    // Draws the key from CARI_CARI_ID_GEN inside the insert and returns it through RETURNING, read
    // as the statement's first value.
    int addAccount(const QString &name)
    {
        m_dm->IBDatabase->ensureTransaction();
        fb::Statement insert(m_dm->IBDatabase, QStringLiteral(
            "INSERT INTO CARI (CARI_ID, CARI_ADI) VALUES (GEN_ID(CARI_CARI_ID_GEN, 1), :N) RETURNING CARI_ID"));
        insert.setParameter(QStringLiteral("N"), name);
        insert.execute();
        return insert.value(0).toInt();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Tdm> m_dm;
};

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
