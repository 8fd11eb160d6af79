/*
 * Tests the dataset layer (db::Query, db::Table, db::DataSource and db::Field) on one connection
 * per test to a fresh database. accountQuery builds the query most tests use: declared fields over
 * CARI, SQL for insert, modify, delete and re-reading one row, and a generator for CARI_ID. The
 * tests check that rows are fetched only as needed, the order of state changes and signals, when
 * keys are drawn, how text is cut, checked and stored, refresh and master-detail following, exact
 * locate, rollbackRetaining and one-row tables. They also check opening on a background thread,
 * the stopping of an abandoned statement, and the plain text of numbers.
 */
#include <testdb.h>

#include <db/datasource.h>
#include <db/field.h>
#include <db/query.h>
#include <db/table.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A query over CARI written back as the program does it.
std::unique_ptr<db::Query> accountQuery(fb::Connection *connection, const QString &select = QStringLiteral("select * from CARI order by CARI_ID"))
{
    auto query = std::make_unique<db::Query>(connection, QStringLiteral("Q"));
    // Required, yet a posted row without a key still succeeds, because the generator fills CARI_ID
    // before the required check can refuse it.
    query->addField(QStringLiteral("CARI_ID"), db::FieldType::Integer)->setRequired(true);
    // The length limits the text: a longer assignment is cut to 20 characters.
    query->addField(QStringLiteral("CARI_KODU"), db::FieldType::String, 20);
    query->addField(QStringLiteral("CARI_ADI"), db::FieldType::String, 50);
    query->addField(QStringLiteral("BORC"), db::FieldType::Float);
    query->addField(QStringLiteral("AKTIFLIK"), db::FieldType::SmallInt);
    query->addField(QStringLiteral("D_ACIKLAMA"), db::FieldType::Blob);
    query->setSelectSql(select);
    query->setInsertSql(QStringLiteral("insert into CARI (CARI_ID, CARI_KODU, CARI_ADI, BORC, AKTIFLIK, D_ACIKLAMA) "
                                       "values (:CARI_ID, :CARI_KODU, :CARI_ADI, :BORC, :AKTIFLIK, :D_ACIKLAMA)"));
    query->setModifySql(QStringLiteral("update CARI set CARI_ID = :CARI_ID, CARI_KODU = :CARI_KODU, CARI_ADI = :CARI_ADI, "
                                       "BORC = :BORC, AKTIFLIK = :AKTIFLIK, D_ACIKLAMA = :D_ACIKLAMA where CARI_ID = :OLD_CARI_ID"));
    query->setDeleteSql(QStringLiteral("delete from CARI where CARI_ID = :OLD_CARI_ID"));
    // Run after a post to re-read the row, which brings back values the database filled, such as
    // AKTIFLIK.
    query->setRefreshSql(QStringLiteral("select CARI_ID, CARI_KODU, CARI_ADI, BORC, AKTIFLIK, D_ACIKLAMA from CARI where CARI_ID = :CARI_ID"));
    query->setGenerator(QStringLiteral("CARI_CARI_ID_GEN"), QStringLiteral("CARI_ID"));
    return query;
}

}

class TestDataset : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = testing::freshDatabase(m_dir->path());
        m_db = std::make_unique<fb::Connection>();
        m_db->setDatabaseName(m_path);
        // The transaction is opened here, so the helpers and statements below run without starting
        // one.
        m_db->ensureTransaction();
    }

    void cleanup()
    {
        m_db.reset();
        m_dir.reset();
    }

    void opensWithoutReadingEveryRow()
    {
        // addAccounts gives the i-th account CARI_ID i and the name HESAP i, which the checks
        // below rely on.
        addAccounts(3000);
        auto q = accountQuery(m_db.get());
        q->open();
        // Opening reads at most one row, not the 3000.
        QVERIFY(q->fetchedCount() <= 1);
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ADI"))->asString(), QStringLiteral("HESAP 1"));
        q->next();
        q->next();
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ID"))->asInteger(), 3);
        // Moving two rows forward reads only a few more rows.
        QVERIFY(q->fetchedCount() < 10);
        // last reads to the end, so the full count of 3000 becomes known.
        q->last();
        QCOMPARE(q->recordCount(), 3000);
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ADI"))->asString(), QStringLiteral("HESAP 3000"));
        // Moving past the last row sets eof and keeps the last row current.
        q->next();
        QVERIFY(q->eof());
        q->first();
        QVERIFY(q->bof());
        QCOMPARE(q->currentRow(), 0);
    }

    void statesAndEvents()
    {
        auto q = accountQuery(m_db.get());
        QStringList events;
        // Each handler appends its own name, so the list shows the order in which the signals were
        // emitted.
        const auto record = [&](const char *name) { return [&events, name](db::Dataset *) { events << QString::fromLatin1(name); }; };
        connect(q.get(), &db::Dataset::afterOpen, this, record("open"));
        connect(q.get(), &db::Dataset::afterInsert, this, record("insert"));
        connect(q.get(), &db::Dataset::afterEdit, this, record("edit"));
        connect(q.get(), &db::Dataset::beforePost, this, record("beforepost"));
        connect(q.get(), &db::Dataset::afterScroll, this, record("scroll"));
        QCOMPARE(q->state(), db::DatasetState::Inactive);
        q->open();
        QCOMPARE(q->state(), db::DatasetState::Browse);
        QVERIFY(q->isEmpty());
        // An empty dataset in browse state has no row to write to, so the assignment throws.
        QVERIFY_THROWS_EXCEPTION(fb::Error, q->fieldByName(QStringLiteral("CARI_ADI"))->setValue(QStringLiteral("x")));
        q->append();
        QCOMPARE(q->state(), db::DatasetState::Insert);
        q->fieldByName(QStringLiteral("CARI_ADI"))->setValue(QStringLiteral("BİR"));
        q->post();
        QCOMPARE(q->state(), db::DatasetState::Browse);
        q->edit();
        q->edit();  // a second edit of a row being edited is nothing
        QCOMPARE(q->state(), db::DatasetState::Edit);
        q->fieldByName(QStringLiteral("CARI_ADI"))->setValue(QStringLiteral("İKİ"));
        // Cancel drops the edit and puts back the value that was posted.
        q->cancel();
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ADI"))->asString(), QStringLiteral("BİR"));
        q->open();  // open while open changes nothing
        // The second edit, the cancel and the reopen emitted nothing; the post emitted beforePost
        // but no scroll.
        QCOMPARE(events, (QStringList{"open", "scroll", "insert", "scroll", "beforepost", "edit"}));
        // The database filled AKTIFLIK; the post re-read the row.
        QCOMPARE(q->fieldByName(QStringLiteral("AKTIFLIK"))->asInteger(), 1);
        // Removing the only row deletes it from the database as well.
        q->remove();
        QVERIFY(q->isEmpty());
        QCOMPARE(count(QStringLiteral("CARI")), 0);
    }

    void keyComesFromGeneratorOnlyWhenEmpty()
    {
        auto q = accountQuery(m_db.get());
        q->open();
        q->append();
        q->post();
        // The first post had no key, so CARI_ID came from the generator.
        const int drawn = q->fieldByName(QStringLiteral("CARI_ID"))->asInteger();
        QVERIFY(drawn > 0);
        q->append();
        q->fieldByName(QStringLiteral("CARI_ID"))->setValue(500);
        q->post();
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ID"))->asInteger(), 500);
        // The row keyed 500 drew nothing, so the generator's next value is just one past the drawn
        // key.
        QCOMPARE(m_db->nextGeneratorValue(QStringLiteral("CARI_CARI_ID_GEN")), qint64(drawn + 1));
        // A changed row never draws a key.
        q->edit();
        q->fieldByName(QStringLiteral("CARI_KODU"))->setValue(QStringLiteral("K"));
        q->post();
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ID"))->asInteger(), 500);
    }

    void requiredFieldWithoutValueIsRefused()
    {
        // This query has no generator, so a required ID left empty cannot be filled.
        auto q = std::make_unique<db::Query>(m_db.get(), QStringLiteral("K"));
        q->addField(QStringLiteral("ID"), db::FieldType::SmallInt)->setRequired(true);
        q->addField(QStringLiteral("KULLANICI"), db::FieldType::String, 20);
        q->setSelectSql(QStringLiteral("select ID, KULLANICI from KULLANICI"));
        q->setInsertSql(QStringLiteral("insert into KULLANICI (ID, KULLANICI) values (:ID, :KULLANICI)"));
        q->open();
        q->append();
        try {
            q->post();
            QFAIL("posted without a key");
        } catch (const fb::Error &error) {
            // The post throws with a message naming the field, and the dataset stays in Insert
            // state so the user can fix the row.
            QVERIFY(error.message().contains(QStringLiteral("ID")));
        }
        QCOMPARE(q->state(), db::DatasetState::Insert);
        // The fresh database already holds one KULLANICI row; the refused post added none.
        QCOMPARE(count(QStringLiteral("KULLANICI")), 1);
    }

    void textIsCutAndCheckedOnAssignment()
    {
        auto q = accountQuery(m_db.get());
        q->open();
        q->append();
        db::Field *code = q->fieldByName(QStringLiteral("CARI_KODU"));
        // 23 characters are cut to the limit of 20: the twelve Turkish letters, the dash and seven
        // digits.
        code->setValue(QStringLiteral("ÇĞİÖŞÜçğıöşü-0123456789"));
        QCOMPARE(code->asString(), QStringLiteral("ÇĞİÖŞÜçğıöşü-0123456"));
        // A Cyrillic letter is refused outright rather than cut or replaced, and the field stays
        // null.
        QVERIFY_THROWS_EXCEPTION(fb::Error, q->fieldByName(QStringLiteral("CARI_ADI"))->setValue(QStringLiteral("Ж")));
        q->fieldByName(QStringLiteral("D_ACIKLAMA"))->setValue(QStringLiteral("Satır 1\r\nŞirket notu"));
        q->post();
        q->close();
        q->open();
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_KODU"))->asString(), QStringLiteral("ÇĞİÖŞÜçğıöşü-0123456"));
        QVERIFY(q->fieldByName(QStringLiteral("CARI_ADI"))->isNull());
        // The long text is stored one byte per character, not as UTF-8, and asString reads those
        // bytes back as the same Turkish text.
        QCOMPARE(q->fieldByName(QStringLiteral("D_ACIKLAMA"))->asBytes(), QByteArray("Sat\xFDr 1\r\n\xDEirket notu"));
        QCOMPARE(q->fieldByName(QStringLiteral("D_ACIKLAMA"))->asString(), QStringLiteral("Satır 1\r\nŞirket notu"));

        // Writing the row back for another field keeps the long text as it was.
        q->edit();
        q->fieldByName(QStringLiteral("CARI_ADI"))->setValue(QStringLiteral("YENİ"));
        q->post();
        m_db->commitRetaining();
        q->close();
        q->open();
        QCOMPARE(q->fieldByName(QStringLiteral("D_ACIKLAMA"))->asString(), QStringLiteral("Satır 1\r\nŞirket notu"));
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ADI"))->asString(), QStringLiteral("YENİ"));
        q->edit();
        // Clearing a field stores null, not an empty text.
        q->fieldByName(QStringLiteral("D_ACIKLAMA"))->clear();
        q->post();
        q->close();
        q->open();
        QVERIFY(q->fieldByName(QStringLiteral("D_ACIKLAMA"))->isNull());
    }

    void refreshRereadsOnlyTheCurrentRow()
    {
        addAccounts(2);
        m_db->commitRetaining();
        auto q = accountQuery(m_db.get());
        q->open();
        // Both rows are fetched before the other connection renames every account.
        q->fetchAll();
        fb::Connection other;
        other.setDatabaseName(m_path);
        other.ensureTransaction();
        fb::Statement rename(&other, QStringLiteral("UPDATE CARI SET CARI_ADI = 'DEĞİŞTİ'"));
        rename.execute();
        other.commitRetaining();
        q->refresh();
        // refresh re-reads only the current row, which shows the new name, while row 1 keeps the
        // value it was fetched with.
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ADI"))->asString(), QStringLiteral("DEĞİŞTİ"));
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ADI"))->valueAt(1).toString(), QStringLiteral("HESAP 2"));
    }

    void detailFollowsMaster()
    {
        addAccounts(3);
        fb::Statement voucher(m_db.get(), QStringLiteral("INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC) VALUES (:SN, :C, 1)"));
        // Vouchers 1 to 3 belong to account 1 and vouchers 4 and 5 to account 2; account 3 has
        // none.
        for (int sn = 1; sn <= 5; ++sn) {
            voucher.setParameter(QStringLiteral("SN"), sn);
            voucher.setParameter(QStringLiteral("C"), sn <= 3 ? 1 : 2);
            voucher.execute();
        }
        auto master = accountQuery(m_db.get());
        db::DataSource source(master.get(), QStringLiteral("S"));
        db::Query detail(m_db.get(), QStringLiteral("D"));
        detail.setSelectSql(QStringLiteral("select * from CARI_HAREKET where CARI_ID = :CARI_ID order by SN"));
        // The detail's :CARI_ID parameter is taken from the master's current row through the data
        // source.
        detail.setMasterSource(&source);
        master->open();
        detail.open();
        QCOMPARE(detail.recordCount(), 3);
        detail.last();
        // Moving the master to account 2 re-reads the detail, which starts again at its first row,
        // SN 4.
        master->next();
        QCOMPARE(detail.recordCount(), 2);
        QCOMPARE(detail.fieldByName(QStringLiteral("SN"))->asInteger(), 4);
        detail.last();
        master->refresh();  // the same master: its details are not read again
        QCOMPARE(detail.currentRow(), 1);
        // Account 3 has no vouchers, so the detail is empty.
        master->next();
        QVERIFY(detail.isEmpty());
        // A new master row has no key yet, so the detail stays empty until it is posted or
        // cancelled.
        master->append();
        QVERIFY(detail.isEmpty());
        master->cancel();
        QCOMPARE(master->fieldByName(QStringLiteral("CARI_ID"))->asInteger(), 3);
        master->first();
        QCOMPARE(detail.recordCount(), 3);
    }

    void locateIsExactAndWhole()
    {
        addAccounts(12);
        auto q = accountQuery(m_db.get());
        q->open();
        // The search matches the whole value and is case-sensitive: the prefix HESAP and
        // lower-case hesap 1 both fail.
        QVERIFY(q->locate(QStringLiteral("CARI_ADI"), QStringLiteral("HESAP 11")));
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ID"))->asInteger(), 11);
        QVERIFY(!q->locate(QStringLiteral("CARI_ADI"), QStringLiteral("HESAP")));
        QVERIFY(!q->locate(QStringLiteral("CARI_ADI"), QStringLiteral("hesap 1")));
        // A failed locate leaves the current row where it was.
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ID"))->asInteger(), 11);
        // Locating by an integer key works too; row numbers start at 0, so id 2 is row 1.
        QVERIFY(q->locate(QStringLiteral("CARI_ID"), 2));
        QCOMPARE(q->currentRow(), 1);
    }

    void rollbackRetainingUndoesEveryDatasetButKeepsTheirRows()
    {
        db::Table num(m_db.get(), QStringLiteral("Num"), QStringLiteral("NUM"));
        auto q = accountQuery(m_db.get());
        num.open();
        q->open();
        // The table's one NUM row is changed and an account is added, both in the same
        // transaction.
        num.edit();
        num.fieldByName(QStringLiteral("N_CARI_KODU"))->setValue(41);
        num.post();
        q->append();
        q->fieldByName(QStringLiteral("CARI_ADI"))->setValue(QStringLiteral("GEÇİCİ"));
        q->post();
        // Rolling back undoes both in the database, but each dataset keeps the values it holds in
        // memory until it is reopened.
        m_db->rollbackRetaining();
        QCOMPARE(count(QStringLiteral("CARI")), 0);
        QCOMPARE(scalarInt(QStringLiteral("SELECT N_CARI_KODU FROM NUM")), 0);
        QCOMPARE(num.fieldByName(QStringLiteral("N_CARI_KODU"))->asInteger(), 41);
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ADI"))->asString(), QStringLiteral("GEÇİCİ"));
        num.close();
        num.open();
        QCOMPARE(num.fieldByName(QStringLiteral("N_CARI_KODU"))->asInteger(), 0);

        num.edit();
        num.fieldByName(QStringLiteral("N_CARI_KODU"))->setValue(7);
        num.post();
        // After a commit the table stays open, and a later rollback cannot undo the committed 7.
        m_db->commitRetaining();
        QVERIFY(num.isActive());
        QCOMPARE(num.fieldByName(QStringLiteral("N_CARI_KODU"))->asInteger(), 7);
        m_db->rollbackRetaining();
        QCOMPARE(scalarInt(QStringLiteral("SELECT N_CARI_KODU FROM NUM")), 7);
    }

    void wholeTableUpdatesInPlaceAndStartsARowWhenEmpty()
    {
        fb::Statement clear(m_db.get(), QStringLiteral("DELETE FROM AYAR"));
        clear.execute();
        db::Table ayar(m_db.get(), QStringLiteral("Ayar"), QStringLiteral("AYAR"));
        // AYAR was just emptied, so the table opens with no rows.
        ayar.open();
        QVERIFY(ayar.isEmpty());
        ayar.edit();
        // Editing an empty whole-table dataset starts a new row, so its state is Insert, not Edit.
        QCOMPARE(ayar.state(), db::DatasetState::Insert);
        ayar.fieldByName(QStringLiteral("BENI_HATIRLA"))->setValue(QStringLiteral("True"));
        ayar.post();
        // The second edit updates that same row, so AYAR still has one row holding both values.
        ayar.edit();
        ayar.fieldByName(QStringLiteral("KULLANICI"))->setValue(QStringLiteral("ŞÜKRÜ"));
        ayar.post();
        QCOMPARE(count(QStringLiteral("AYAR")), 1);
        fb::Statement read(m_db.get(), QStringLiteral("SELECT KULLANICI, BENI_HATIRLA FROM AYAR"));
        read.open();
        QVERIFY(read.fetch());
        QCOMPARE(read.value(0).toString(), QStringLiteral("ŞÜKRÜ"));
        QCOMPARE(read.value(1).toString(), QStringLiteral("True"));
    }

    // Append does not read the rest of a large list first: the new row stays last, and the
    // open cursor, walking an index in the same transaction, must not show a posted row twice.
    void appendedAndChangedRowsShowOnceWithoutReadingEverything_data()
    {
        // Appended adds a row at the end; renamed moves the current row's name to HESAP 99999,
        // which sorts after every other name, so the cursor still has it ahead.
        QTest::addColumn<bool>("append");
        QTest::newRow("appended") << true;
        QTest::newRow("renamed ahead of the cursor") << false;
    }

    void appendedAndChangedRowsShowOnceWithoutReadingEverything()
    {
        QFETCH(bool, append);
        addAccounts(300);
        // Ordered by name, so a renamed row can be met again as the cursor reads on.
        auto q = accountQuery(m_db.get(), QStringLiteral("select * from CARI order by CARI_ADI"));
        q->open();
        q->fetchMore(9);
        if (append) {
            q->append();
            q->fieldByName(QStringLiteral("CARI_ADI"))->setValue(QStringLiteral("HESAP 5000"));
            // Ten rows have been read, and the appended one makes 11; the rest of the list is not
            // read first.
            QCOMPARE(q->fetchedCount(), 11);
        } else {
            q->edit();
            q->fieldByName(QStringLiteral("CARI_ADI"))->setValue(QStringLiteral("HESAP 99999"));
        }
        q->post();
        // The post did not force the rest of the list to be read.
        QVERIFY(!q->allFetched());
        const int current = q->fieldByName(QStringLiteral("CARI_ID"))->asInteger();
        q->fetchAll();
        QCOMPARE(q->recordCount(), append ? 301 : 300);
        int seen = 0;
        // Counts how often the current key appears among all rows read; the posted row must appear
        // exactly once.
        for (int row = 0; row < q->fetchedCount(); ++row)
            seen += q->fieldByName(QStringLiteral("CARI_ID"))->valueAt(row).toInt() == current;
        QCOMPARE(seen, 1);
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ID"))->asInteger(), current);  // still the current row
        // The appended row stays last, at index 300 after the 300 existing ones.
        if (append)
            QCOMPARE(q->currentRow(), 300);
    }

    // A slow select runs on a thread of its own; its first rows come ahead, the rest from its cursor.
    void opensInTheBackground()
    {
        addAccounts(300);
        auto q = accountQuery(m_db.get());
        // With a 60 s wait, openInBackground returns true once the select is done, and the dataset
        // is active with its first row current.
        QVERIFY(q->openInBackground(10, 60000, nullptr));
        QVERIFY(q->isActive());
        QVERIFY(!q->isOpening());
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ADI"))->asString(), QStringLiteral("HESAP 1"));
        QCOMPARE(q->recordCount(), 300);
        q->last();
        QCOMPARE(q->fieldByName(QStringLiteral("CARI_ADI"))->asString(), QStringLiteral("HESAP 300"));

        // Not waited for: the end is told on this thread.
        int ended = 0;
        std::exception_ptr error;
        // With a wait of 0 the call returns at once; the callback runs on this thread, during the
        // event processing QTRY_COMPARE does.
        q->openInBackground(10, 0, [&](std::exception_ptr e) {
            ++ended;
            error = e;
        });
        QTRY_COMPARE(ended, 1);
        QVERIFY(!error);
        QVERIFY(q->isActive());
        QCOMPARE(q->recordCount(), 300);

        // An error of the statement, waited for or not.
        auto failing = accountQuery(m_db.get(), QStringLiteral("select CARI_ID / (CARI_ID - 150) as CARI_ID, CARI_KODU, "
                                                               "CARI_ADI, BORC, AKTIFLIK, D_ACIKLAMA from CARI order by 1"));
        // When waited for, the failure is thrown from openInBackground itself.
        QVERIFY_THROWS_EXCEPTION(fb::Error, failing->openInBackground(400, 60000, nullptr));
        QVERIFY(!failing->isActive());
        ended = 0;
        // When not waited for, the same failure reaches the callback as an exception_ptr, and the
        // dataset stays inactive.
        failing->openInBackground(400, 0, [&](std::exception_ptr e) {
            ++ended;
            error = e;
        });
        QTRY_COMPARE(ended, 1);
        QVERIFY(error);
        QVERIFY(!failing->isActive());
    }

    // A select that would run for hours is stopped by the engine when abandoned (else this test
    // never ends), and the connection is fit for the next statement at once.
    void abandonedOpeningStopsTheStatement()
    {
        addAccounts(300);
        // 300 accounts give 300^4, about 8.1 billion, combinations, and since every key is
        // positive none of them passes.
        auto endless = accountQuery(m_db.get(), QStringLiteral("select A.* from CARI A, CARI B, CARI C, CARI D "
                                                               "where A.CARI_ID + B.CARI_ID + C.CARI_ID + D.CARI_ID < 0"));
        int ended = 0;
        // Two rounds stop the opening with cancelOpening and the last with close; both must stop
        // it and leave the dataset inactive.
        for (int round = 0; round < 3; ++round) {
            QVERIFY(!endless->openInBackground(10, 50, [&](std::exception_ptr) { ++ended; }));
            QVERIFY(endless->isOpening());
            if (round == 2)
                endless->close();
            else
                endless->cancelOpening();
            QVERIFY(!endless->isOpening());
            QVERIFY(!endless->isActive());
            QCOMPARE(count(QStringLiteral("CARI")), 300);
        }
        // No stopped opening may report an end through its callback.
        QCoreApplication::processEvents();
        QCOMPARE(ended, 0);
        // One still running when the dataset goes.
        QVERIFY(!endless->openInBackground(10, 0, [&](std::exception_ptr) { ++ended; }));
        endless.reset();
        QCoreApplication::processEvents();
        QCOMPARE(ended, 0);
        QCOMPARE(count(QStringLiteral("CARI")), 300);
    }

    // Amounts as text, as an editor shows them and exports write them: 15 significant digits,
    // decimal comma, no grouping, an exact half rounded away from zero.
    void plainNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("decimals") << 1234.5678 << "1234,5678";
        QTest::newRow("a half") << 2.5 << "2,5";
        QTest::newRow("negative") << -0.5 << "-0,5";
        QTest::newRow("tenth") << 0.1 << "0,1";
        // 1 + 2^-15 is 1.000030517578125, sixteen significant digits with a 5 in the last, so the
        // exact half rounds up to 813.
        QTest::newRow("exact tie at the 15th digit") << 1 + std::ldexp(1.0, -15) << "1,00003051757813";
        QTest::newRow("exact tie below one") << 0.198394775390625 << "0,19839477539063";
        QTest::newRow("exact tie, whole") << 100000000000000.5 << "100000000000001";
        // The half rounds away from zero and carries into a sixteenth digit.
        QTest::newRow("tie carrying over") << 999999999999999.5 << "1000000000000000";
        // The double nearest 9.999999999999995 lies below the half, so it rounds down.
        QTest::newRow("no tie") << 9.999999999999995 << "9,99999999999999";
        // Negative zero and tiny negatives print as 0, with no minus sign.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("tiny negative") << -1e-20 << "0";
        // The nearest double to 123456789012345678 is 123456789012345680, and that value is what
        // is printed.
        QTest::newRow("beyond 15 digits") << 123456789012345678.0 << "123456789012345680";
    }

    void plainNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(db::plainNumber(value), text);
        // appendPlainNumber writes the same text as plainNumber after the bytes already there.
        QByteArray appended = "x";
        db::appendPlainNumber(appended, value);
        QCOMPARE(appended, "x" + text.toLatin1());
    }

private:
    // Keys come from CARI_CARI_ID_GEN in insert order, so in a fresh database the account named
    // HESAP i gets CARI_ID i.
    void addAccounts(int n)
    {
        fb::Statement insert(m_db.get(), QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_ADI) VALUES (GEN_ID(CARI_CARI_ID_GEN, 1), :N)"));
        for (int i = 1; i <= n; ++i) {
            insert.setParameter(QStringLiteral("N"), QStringLiteral("HESAP %1").arg(i));
            insert.execute();
        }
    }

    int scalarInt(const QString &sql)
    {
        fb::Statement statement(m_db.get(), sql);
        statement.open();
        // -1 when the select yields no row, which no count can return.
        return statement.fetch() ? statement.value(0).toInt() : -1;
    }

    int count(const QString &table) { return scalarInt(QStringLiteral("SELECT COUNT(*) FROM ") + table); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<fb::Connection> m_db;
};

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
