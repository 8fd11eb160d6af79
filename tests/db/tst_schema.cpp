/*
 * Checks what the schema itself does on a fresh database for each test. Its triggers default
 * AKTIFLIK, keep each CARI row's BORC, ALACAK, BAKIYE and BT in step with its active CARI_HAREKET
 * rows, fill TURU from TURU_ID and write the audit columns. It also covers the W_CARIHAREKET view,
 * the seeded rows, upgrading a book that has no version table, and the Turkish folding and
 * sort-key expressions with the indexes built on them. init makes a temporary folder, a connection
 * with an open transaction on a fresh book and two accounts. Every test then works through the
 * small SQL helpers at the bottom of the class on that one connection.
 */
#include <testdb.h>

#include <data/voucherkinds.h>
#include <db/turkishsearch.h>
#include <fb/codec.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>

#include <database.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The four total columns of one CARI row as read. When the row is missing they all stay invalid
// QVariants, which read back as zero and an empty BT, so checkTotals then fails on BT.
struct Totals
{
    QVariant borc, alacak, bakiye, bt;
};

}

class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    // The folder is made first because the fresh book is created inside its path. The accounts
    // take ids from a generator, so m_a and m_b always differ.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = std::make_unique<fb::Connection>();
        m_db->setDatabaseName(testing::freshDatabase(m_dir->path()));
        m_db->ensureTransaction();
        m_a = addAccount(QStringLiteral("ALİ VELİ"));
        m_b = addAccount(QStringLiteral("AYŞE"));
    }

    void cleanup()
    {
        // The connection goes first so the book is detached before its folder is removed; the
        // members' declaration order gives the same order on destruction.
        m_db.reset();
        m_dir.reset();
    }

    // addAccount and addVoucher insert AKTIFLIK as NULL, so the 1 read back is the schema's
    // default. The explicit 2 on account 99 must be kept as given.
    void newRowsBecomeActive()
    {
        const int sn = addVoucher(m_a, 10, {});
        QCOMPARE(scalar(QStringLiteral("SELECT AKTIFLIK FROM CARI WHERE CARI_ID = %1").arg(m_a)).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT AKTIFLIK FROM CARI_HAREKET WHERE SN = %1").arg(sn)).toInt(), 1);
        exec(QStringLiteral("INSERT INTO CARI (CARI_ID, AKTIFLIK) VALUES (99, 2)"));
        QCOMPARE(scalar(QStringLiteral("SELECT AKTIFLIK FROM CARI WHERE CARI_ID = 99")).toInt(), 2);
    }

    void totalsFollowEveryChange()
    {
        // A new account starts at zero on the closed side, so filters on BT find it.
        checkTotals(m_a, 0, 0, 0, "KAPALI");
        const int debit = addVoucher(m_a, 100, {});
        checkTotals(m_a, 100, 0, 100, "BORCLU");
        const int credit = addVoucher(m_a, {}, 130.5);
        // BAKIYE is BORC minus ALACAK: 100 - 130.5 = -30.5, and a negative balance reads ALACAKLI.
        checkTotals(m_a, 100, 130.5, -30.5, "ALACAKLI");
        exec(QStringLiteral("UPDATE CARI_HAREKET SET BORC = 130.5 WHERE SN = %1").arg(debit));
        // Raising the first voucher's BORC to 130.5 balances the account, 130.5 - 130.5 = 0, so BT
        // goes back to KAPALI.
        checkTotals(m_a, 130.5, 130.5, 0, "KAPALI");
        exec(QStringLiteral("UPDATE CARI_HAREKET SET AKTIFLIK = 2 WHERE SN = %1").arg(credit));
        // AKTIFLIK 2 takes the second voucher out of the totals: ALACAK falls to 0 and BAKIYE
        // rises to 130.5.
        checkTotals(m_a, 130.5, 0, 130.5, "BORCLU");
        // A deleted voucher that changes further counts no more.
        exec(QStringLiteral("UPDATE CARI_HAREKET SET ALACAK = 999 WHERE SN = %1").arg(credit));
        checkTotals(m_a, 130.5, 0, 130.5, "BORCLU");
        // Moving a voucher to another account moves its amount with it, leaving m_a at zero.
        exec(QStringLiteral("UPDATE CARI_HAREKET SET CARI_ID = %1 WHERE SN = %2").arg(m_b).arg(debit));
        checkTotals(m_a, 0, 0, 0, "KAPALI");
        checkTotals(m_b, 130.5, 0, 130.5, "BORCLU");
        exec(QStringLiteral("DELETE FROM CARI_HAREKET WHERE SN = %1").arg(debit));
        checkTotals(m_b, 0, 0, 0, "KAPALI");
        // Re-activating a voucher counts it again.
        exec(QStringLiteral("UPDATE CARI_HAREKET SET AKTIFLIK = 1 WHERE SN = %1").arg(credit));
        // The ALACAK of 999 written while the voucher was deleted now counts: 0 - 999 = -999.
        checkTotals(m_a, 0, 999, -999, "ALACAKLI");
    }

    // A client's own values for the total columns are dropped, while the other columns of the same
    // UPDATE, such as CARI_ADI, are written.
    void clientCannotOverwriteTotals()
    {
        addVoucher(m_a, 100, {});
        exec(QStringLiteral("UPDATE CARI SET CARI_ADI = 'YENİ AD', BORC = 0, ALACAK = 5, BAKIYE = -5, BT = 'X' "
                            "WHERE CARI_ID = %1").arg(m_a));
        checkTotals(m_a, 100, 0, 100, "BORCLU");
        QCOMPARE(scalar(QStringLiteral("SELECT CARI_ADI FROM CARI WHERE CARI_ID = %1").arg(m_a)).toString(),
                 QStringLiteral("YENİ AD"));
        // The protection does not leak into later updates of the same transaction.
        addVoucher(m_a, 1, {});
        // 100 + 1 = 101: the new voucher is counted even though this transaction earlier tried to
        // set the totals directly.
        checkTotals(m_a, 101, 0, 101, "BORCLU");
    }

    // The trigger's mapping is the program's registry of voucher kinds.
    void kindTextFollowsKindCode_data()
    {
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QVariant>("kind");
        // Each kind gives two rows, its id bound as a string and as an integer, so the trigger
        // must map both parameter types the same way.
        for (const data::VoucherKindInfo &k : data::kVoucherKinds) {
            QTest::addRow("%s as text", k.turu) << QVariant(QString::number(k.id)) << QVariant(k.turu);
            QTest::addRow("%s as integer", k.turu) << QVariant(k.id) << QVariant(k.turu);
        }
        // A code outside kVoucherKinds expects whatever data::voucherKind returns for it.
        QTest::newRow("other") << QVariant("7") << QVariant(data::voucherKind(7).turu);
        // A NULL TURU_ID must leave TURU NULL.
        QTest::newRow("empty") << QVariant() << QVariant();
    }

    void kindTextFollowsKindCode()
    {
        QFETCH(QVariant, code);
        QFETCH(QVariant, kind);
        // SN is fixed at 77; each data row runs after its own init on a fresh book, so the id
        // never clashes.
        fb::Statement insert(m_db.get(), QStringLiteral("INSERT INTO CARI_HAREKET (SN, CARI_ID, TURU_ID) VALUES (77, :C, :T)"));
        insert.setParameter(QStringLiteral("C"), m_a);
        insert.setParameter(QStringLiteral("T"), code);
        insert.execute();
        QCOMPARE(scalar(QStringLiteral("SELECT TURU FROM CARI_HAREKET WHERE SN = 77")), kind);
    }

    void viewHasOneRowPerTransaction()
    {
        // User 2 exists only so the SILEN join below has a name to find.
        exec(QStringLiteral("INSERT INTO KULLANICI (ID, KULLANICI) VALUES (2, 'ikinci')"));
        const int withUser = addVoucher(m_a, 5, {});
        const int withoutUser = addVoucher(m_b, {}, 7);
        // Clearing E_KULLANICI_ID and setting S_KULLANICI_ID shows that EKLEYEN and SILEN each
        // come from their own column.
        exec(QStringLiteral("UPDATE CARI_HAREKET SET E_KULLANICI_ID = NULL, S_KULLANICI_ID = 2 WHERE SN = %1").arg(withoutUser));
        // Row 500 names an account and a user that do not exist. The view must still list it, so
        // the count is 3 and its EKLEYEN is NULL.
        exec(QStringLiteral("INSERT INTO CARI_HAREKET (SN, CARI_ID, E_KULLANICI_ID) VALUES (500, 12345, 42)"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM W_CARIHAREKET")).toInt(), 3);
        // addVoucher inserts E_KULLANICI_ID 1, the seeded user, whose name is admin.
        QCOMPARE(scalar(QStringLiteral("SELECT EKLEYEN FROM W_CARIHAREKET WHERE SN = %1").arg(withUser)).toString(),
                 QStringLiteral("admin"));
        QCOMPARE(scalar(QStringLiteral("SELECT CARI_ADI FROM W_CARIHAREKET WHERE SN = %1").arg(withUser)).toString(),
                 QStringLiteral("ALİ VELİ"));
        QCOMPARE(scalar(QStringLiteral("SELECT SILEN FROM W_CARIHAREKET WHERE SN = %1").arg(withoutUser)).toString(),
                 QStringLiteral("ikinci"));
        QVERIFY(scalar(QStringLiteral("SELECT EKLEYEN FROM W_CARIHAREKET WHERE SN = 500")).isNull());
    }

    // File names are UTF-8 here: a book in a folder named with Turkish letters is made and opened.
    void bookInAFolderWithTurkishLetters()
    {
        // Uses a folder of its own rather than m_dir, so the book is created from nothing by
        // createDatabase.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Şirket Defterleri ığüşöç")));
        const QString path = dir.filePath(QStringLiteral("Şirket Defterleri ığüşöç/defter.fdb"));
        schema::createDatabase(path, false);
        QVERIFY(QFile::exists(path));
        fb::Connection connection;
        connection.setDatabaseName(path);
        connection.connect();
        fb::Statement count(&connection, QStringLiteral("SELECT COUNT(*) FROM KULLANICI"));
        count.open();
        QVERIFY(count.fetch());
        // A new book is seeded with exactly one KULLANICI row.
        QCOMPARE(count.value(0).toInt(), 1);
    }

    // Who changed and who deleted a voucher: the user this attachment named, at the local time;
    // a change that alters nothing and a connection that named nobody write nothing.
    void auditColumnsNameWhoChangedAndDeleted()
    {
        exec(QStringLiteral("INSERT INTO KULLANICI (ID, KULLANICI, SIFRE) VALUES (2, 'ayşe', 'x')"));
        const int account = addAccount(QStringLiteral("DENETİM"));
        const int changed = addVoucher(account, 100.0, QVariant());
        const int untouched = addVoucher(account, 50.0, QVariant());
        const int byNobody = addVoucher(account, 25.0, QVariant());
        // Committing lets the second connection below see the three vouchers and update one of
        // them.
        m_db->commitRetaining();
        // Reads the six audit values of one voucher from the view: E_, D_ and S_ ids and times,
        // then SILEN; at(1) is D_KULLANICI_ID.
        const auto audit = [&](int sn) {
            fb::Statement select(m_db.get(), QStringLiteral(
                "SELECT E_KULLANICI_ID, D_KULLANICI_ID, D_KULLANICI_TARIH, S_KULLANICI_ID, S_KULLANICI_TARIH, SILEN "
                "FROM W_CARIHAREKET WHERE SN = :SN"));
            select.setParameter(QStringLiteral("SN"), sn);
            select.open();
            select.fetch();
            return QVariantList{select.value(0), select.value(1), select.value(2), select.value(3), select.value(4), select.value(5)};
        };
        // Another connection that names nobody: its change leaves the columns empty.
        {
            // This connection never sets VELKORA_KULLANICI_ID in its session context.
            fb::Connection other;
            other.setDatabaseName(m_db->databaseName());
            fb::Statement update(&other, QStringLiteral("UPDATE CARI_HAREKET SET BORC = 26 WHERE SN = %1").arg(byNobody));
            update.execute();
            other.commitRetaining();
        }
        QVERIFY(audit(byNobody).at(1).isNull());

        // From here on, changes made through m_db are attributed to user 2 through the session
        // context.
        scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'VELKORA_KULLANICI_ID', '2') FROM RDB$DATABASE"));
        // One second earlier, because the stored time is text with whole seconds only.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        // BORC is already 50 and ACIKLAMA is assigned to itself, so no value changes and
        // D_KULLANICI_ID must stay NULL.
        exec(QStringLiteral("UPDATE CARI_HAREKET SET BORC = 50, ACIKLAMA = ACIKLAMA WHERE SN = %1").arg(untouched));
        QVERIFY(audit(untouched).at(1).isNull());

        exec(QStringLiteral("UPDATE CARI_HAREKET SET ACIKLAMA = 'düzeltildi' WHERE SN = %1").arg(changed));
        QVariantList row = audit(changed);
        QCOMPARE(row.at(0).toInt(), 1);  // the entry is left as it was
        QCOMPARE(row.at(1).toInt(), 2);
        // The change time comes back as text in this format, at local time.
        const QDateTime at = QDateTime::fromString(row.at(2).toString(), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        QVERIFY2(at.isValid() && at >= before && at <= QDateTime::currentDateTime().addSecs(1), qPrintable(row.at(2).toString()));
        QVERIFY(row.at(3).isNull());

        // Deleting is setting AKTIFLIK to 2, which must fill the S_ columns and give SILEN the
        // user's name.
        exec(QStringLiteral("UPDATE CARI_HAREKET SET AKTIFLIK = 2 WHERE SN = %1").arg(changed));
        row = audit(changed);
        QCOMPARE(row.at(3).toInt(), 2);
        QVERIFY(QDateTime::fromString(row.at(4).toString(), QStringLiteral("dd.MM.yyyy HH:mm:ss")).isValid());
        QCOMPARE(row.at(5).toString(), QStringLiteral("ayşe"));
        // 76 = 26 from the voucher the other connection changed + 50 from the untouched one. The
        // deleted voucher's 100 is left out.
        checkTotals(account, 76, 0, 76, "BORCLU");  // the deleted voucher left the totals
    }

    // A book has a version: a new one the latest; one made elsewhere (no version table) 0. The
    // upgrade takes the steps it lacks, once each, in order, and records them; a step whose index
    // the book has already (an earlier version's) makes only the others.
    void upgradeTakesTheStepsABookLacksOnce()
    {
        // A fresh book already has the latest version, so upgrading it takes no step.
        QCOMPARE(schema::schemaVersion(*m_db), schema::latestVersion());
        QCOMPARE(schema::upgrade(*m_db).size(), 0);
        // The old attachment is closed before the connection is replaced with one on the legacy
        // book in the same folder.
        m_db.reset();
        m_db = std::make_unique<fb::Connection>();
        m_db->setDatabaseName(testing::legacyDatabase(m_dir->path()));
        m_db->ensureTransaction();
        // One index made by hand earlier, under our name.
        exec(QStringLiteral("CREATE INDEX IX_CARI_KODU ON CARI (CARI_KODU)"));
        m_db->commitRetaining();
        QCOMPARE(schema::schemaVersion(*m_db), 0);
        // An index made by hand under the schema's name counts as present, while the other indexes
        // are still reported missing.
        QVERIFY(!schema::missingIndexes(*m_db).contains(QStringLiteral("IX_CARI_KODU")));
        QVERIFY(schema::missingIndexes(*m_db).contains(QStringLiteral("IX_CARI_ADI_ARAMA")));
        QList<int> taken;
        for (const schema::UpgradeStep &step : schema::upgrade(*m_db))
            taken << step.version;
        QList<int> all;
        for (const schema::UpgradeStep &step : schema::upgradeSteps())
            all << step.version;
        // Every step is taken, in upgradeSteps order, even though one of its indexes already
        // existed.
        QCOMPARE(taken, all);
        QCOMPARE(schema::schemaVersion(*m_db), schema::latestVersion());
        QCOMPARE(schema::upgrade(*m_db).size(), 0);
        QCOMPARE(schema::missingIndexes(*m_db), QStringList());
        // VELKORA_SURUM holds one row for each step taken.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM VELKORA_SURUM")).toInt(), int(all.size()));
        fb::Statement search(m_db.get(), QStringLiteral("SELECT * FROM CARI WHERE ")
                                             + db::turkishFoldedColumn(QStringLiteral("CARI_ADI")) + QStringLiteral(" LIKE 'ÇAĞ%'"));
        QVERIFY2(search.plan().contains(QStringLiteral("INDEX (IX_CARI_ADI_ARAMA)")), qPrintable(search.plan()));
        scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'VELKORA_KULLANICI_ID', '1') FROM RDB$DATABASE"));
        const int sn = addVoucher(addAccount(QStringLiteral("ESKİ DEFTER")), 10.0, QVariant());
        exec(QStringLiteral("UPDATE CARI_HAREKET SET FIS_NO = 'F1' WHERE SN = %1").arg(sn));
        // After the upgrade the audit trigger works on the old book too: the change is attributed
        // to user 1 from the context.
        QCOMPARE(scalar(QStringLiteral("SELECT D_KULLANICI_ID FROM CARI_HAREKET WHERE SN = %1").arg(sn)).toInt(), 1);
        // The upgrade leaves the passwords another program reads as they are.
        QCOMPARE(scalar(QStringLiteral("SELECT SIFRE FROM KULLANICI WHERE ID = 1")).toString(), QStringLiteral("admin"));
    }

    void seededRows()
    {
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM AYAR")).toInt(), 1);
        // AYAR's two flags are seeded as the text False.
        QCOMPARE(scalar(QStringLiteral("SELECT BENI_HATIRLA || '/' || CARIADI_CHAR FROM AYAR")).toString(),
                 QStringLiteral("False/False"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM NUM")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM KULLANICI")).toInt(), 1);
        // Each kind of voucher has types to offer, under its id and letter.
        for (const data::VoucherKindInfo &k : data::kVoucherKinds)
            QVERIFY(scalar(QStringLiteral("SELECT COUNT(*) FROM ISLEM_TIPI WHERE ID = %1 AND FIS_TIPI = '%2'")
                               .arg(k.id).arg(QLatin1String(k.typeLetter))).toInt() > 0);
    }

    // The program's name search and list order are the schema's expression indexes, word for
    // word: otherwise every keystroke would read the whole table.
    void nameSearchAndOrderUseTheirIndexes()
    {
        // The WHERE text must match the index expression exactly, or the plan falls back to
        // reading the whole table.
        fb::Statement search(m_db.get(), QStringLiteral("SELECT * FROM CARI WHERE AKTIFLIK = 1 AND ")
                                             + db::turkishFoldedColumn(QStringLiteral("CARI_ADI"))
                                             + QStringLiteral(" LIKE 'ÇAĞ%'"));
        QVERIFY2(search.plan().contains(QStringLiteral("INDEX (IX_CARI_ADI_ARAMA)")), qPrintable(search.plan()));
        // The DESC order must go through the descending sort index rather than a sort.
        fb::Statement list(m_db.get(), QStringLiteral("SELECT * FROM CARI WHERE AKTIFLIK=1 ORDER BY ")
                                           + db::turkishSortKey(QStringLiteral("CARI_ADI")) + QStringLiteral(" DESC"));
        QVERIFY2(list.plan().contains(QStringLiteral("ORDER IX_CARI_ADI_SIRA_DESC")), qPrintable(list.plan()));
    }

    // The program orders names on its side (the aging) as the database orders its key.
    void sortKeyOnBothSidesAgrees()
    {
        // The names mix cases, dotted and dotless I, Turkish letters, a trailing space and
        // punctuation, so that both orders are tested where they are most likely to differ.
        const QStringList names {"Çağ", "cam", "Çam", "ÇAĞLA", "ılık", "Irmak", "iğne", "İnci", "Işık", "ödül", "Ozan",
                                 "şeker", "Sabun", "Ünal", "Uğur", "zeytin", "Zafer", "ali ", "Ali", "AliA", "a", "Ab 1", "Ab-2",
                                 "Yılmaz", "Yıldız", "Ğ"};
        for (const QString &name : names)
            addAccount(name);
        fb::Statement ordered(m_db.get(), QStringLiteral("SELECT CARI_ADI, ") + db::turkishSortKey(QStringLiteral("CARI_ADI"))
                                              + QStringLiteral(" FROM CARI ORDER BY 2, 1"));
        ordered.open();
        QStringList engine;
        while (ordered.fetch())
            engine << ordered.value(0).toString();
        // Re-sorts the engine's order by the program's key. Ties are broken by the names' cp1254
        // bytes, matching the second column of ORDER BY 2, 1.
        QStringList ours = engine;
        std::sort(ours.begin(), ours.end(), [](const QString &a, const QString &b) {
            const QByteArray ka = db::turkishSortKeyOf(a), kb = db::turkishSortKeyOf(b);
            return ka != kb ? ka < kb : fb::cp1254::encode(a, {}) < fb::cp1254::encode(b, {});
        });
        QCOMPARE(ours, engine);
    }

    void foldingInTheDatabaseMatchesTheProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Turkish small letters") << "çağrı ışık iğne şöför ünlü";
        QTest::newRow("capitals") << "ÇAĞRI IŞIK İĞNE ŞÖFÖR ÜNLÜ";
        QTest::newRow("mixed, others") << "Ali Veli & Co. 123 é";
    }

    void foldingInTheDatabaseMatchesTheProgram()
    {
        QFETCH(QString, name);
        const int id = addAccount(name);
        // The engine evaluates the folding expression on the stored name, and the result must
        // equal db::turkishFolded on the program's side.
        QCOMPARE(scalar(QStringLiteral("SELECT %1 FROM CARI WHERE CARI_ID = %2")
                            .arg(db::turkishFoldedColumn(QStringLiteral("CARI_ADI")))
                            .arg(id))
                     .toString(),
                 db::turkishFolded(name));
    }

private:
    // For statements with no result set; any error comes from fb::Statement itself.
    void exec(const QString &sql)
    {
        fb::Statement statement(m_db.get(), sql);
        statement.execute();
    }

    // Returns the first column of the first row. With no row it returns the text "<no row>", so a
    // comparison fails visibly instead of matching an expected NULL.
    QVariant scalar(const QString &sql)
    {
        fb::Statement statement(m_db.get(), sql);
        statement.open();
        if (!statement.fetch())
            return QVariant(QStringLiteral("<no row>"));
        return statement.value(0);
    }

    // The id comes from CARI_CARI_ID_GEN and is read back through RETURNING after execute.
    // AKTIFLIK is NULL so the schema sets it.
    int addAccount(const QString &name)
    {
        fb::Statement insert(m_db.get(), QStringLiteral(
            "INSERT INTO CARI (CARI_ID, CARI_ADI, AKTIFLIK) VALUES (GEN_ID(CARI_CARI_ID_GEN, 1), :N, NULL) RETURNING CARI_ID"));
        insert.setParameter(QStringLiteral("N"), name);
        insert.execute();
        return insert.value(0).toInt();
    }

    // TURU_ID is 1 when borc holds a value and 2 when it is a default QVariant. Every voucher is
    // entered by user 1 and returns its new SN.
    int addVoucher(int account, const QVariant &borc, const QVariant &alacak)
    {
        fb::Statement insert(m_db.get(), QStringLiteral(
            "INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, ALACAK, TURU_ID, E_KULLANICI_ID, AKTIFLIK) "
            "VALUES (GEN_ID(CARI_HAREKET_SN_GEN, 1), :C, :B, :A, :T, 1, NULL) RETURNING SN"));
        insert.setParameter(QStringLiteral("C"), account);
        insert.setParameter(QStringLiteral("B"), borc);
        insert.setParameter(QStringLiteral("A"), alacak);
        insert.setParameter(QStringLiteral("T"), borc.isValid() ? 1 : 2);
        insert.execute();
        return insert.value(0).toInt();
    }

    Totals totals(int account)
    {
        fb::Statement select(m_db.get(), QStringLiteral("SELECT BORC, ALACAK, BAKIYE, BT FROM CARI WHERE CARI_ID = :C"));
        select.setParameter(QStringLiteral("C"), account);
        select.open();
        if (!select.fetch())
            return {};
        return {select.value(0), select.value(1), select.value(2), select.value(3)};
    }

    // Amounts are compared within 1e-9. A failing QVERIFY here returns from this helper only, and
    // the caller's test goes on after the failure is recorded.
    void checkTotals(int account, double borc, double alacak, double bakiye, const char *bt)
    {
        const Totals t = totals(account);
        QVERIFY(qAbs(t.borc.toDouble() - borc) < 1e-9);
        QVERIFY(qAbs(t.alacak.toDouble() - alacak) < 1e-9);
        QVERIFY(qAbs(t.bakiye.toDouble() - bakiye) < 1e-9);
        QCOMPARE(t.bt.toString(), QString::fromLatin1(bt));
    }

    // Declared before m_db, so it is destroyed after the connection.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<fb::Connection> m_db;
    // Set by init to the two accounts every test starts with.
    int m_a = 0;
    int m_b = 0;
};

// The tests need no GUI, so only a core application is made.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
