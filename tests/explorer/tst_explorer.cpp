/*
 * Drives the explorer window Tw_CariHareker against an application fixture holding three accounts
 * and five vouchers, one of them deleted. Each test opens the window and checks what
 * dm->w_CariHareket then holds: its SQL, row count and rows, plus the pattern and column the
 * search leaves in ScratchText1 and ScratchText5, and the dialogs shown. Typing starts a search
 * only after a pause, so tests wait until isSearchPending is false. Other tests build
 * data::explorerSearch statements directly and check their plans and rows against the view.
 * cleanup resets the fixture after each test.
 */
#include <appfixture.h>
#include <typing.h>

#include <data/Degiskenler.h>
#include <data/statements.h>
#include <data/u_dm.h>
#include <db/turkishsearch.h>
#include <explorer/u_w_CariHareker.h>
#include <ui/datagrid.h>
#include <ui/modal.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <fb/statement.h>

#include <QtTest>

// The explorer's search as the window makes it, for the column's size in the data module.
QString searchStatement(const QString &column, const QString &typed, bool contains, bool withDeleted)
{
    // Reads the column's field size from dm->w_CariHareket, so it only works for a field that
    // dataset has.
    return data::explorerSearch(column, typed, contains, withDeleted, dm->w_CariHareket->findField(column)->size());
}

class TestExplorer : public QObject
{
    Q_OBJECT

private slots:
    // ÇAĞLAR GIDA gets two active vouchers and the deleted one, O'NEIL LTD one, şule ışık one.
    // Each active voucher is given an ISLEM_TIPI text.
    void init()
    {
        m_app = std::make_unique<testing::AppFixture>();
        const int caglar = m_app->addAccount(QStringLiteral("K1"), QStringLiteral("ÇAĞLAR GIDA"));
        const int oneil = m_app->addAccount(QStringLiteral("K2"), QStringLiteral("O'NEIL LTD"));
        const int sule = m_app->addAccount(QStringLiteral("K3"), QStringLiteral("şule ışık"));
        typed(m_app->addVoucher(caglar, 100, 0), QStringLiteral("NAKİT ÖDEME"));
        typed(m_app->addVoucher(caglar, 0, 40), QStringLiteral("TAHSİLAT"));
        typed(m_app->addVoucher(oneil, 10, 0), QStringLiteral("SATIŞ FATURASI"));
        typed(m_app->addVoucher(sule, 0, 5), QStringLiteral("ALIŞ FATURASI"));
        const int deleted = m_app->addVoucher(caglar, 999, 0);
        // The deleted voucher shares its ISLEM_TIPI with an active one, so the type search "nakit"
        // proves deleted rows are left out (1 row, not 2).
        m_app->exec(QStringLiteral("UPDATE CARI_HAREKET SET AKTIFLIK = 2, ISLEM_TIPI = 'NAKİT ÖDEME' WHERE SN = %1").arg(deleted));
    }

    void cleanup() { m_app.reset(); }

    void opensOnEveryActiveTransaction()
    {
        Tw_CariHareker explorer(nullptr);
        QCOMPARE(explorer.windowTitle(), QStringLiteral("Kayıtlı Cari Hareket Gezgini "));
        QCOMPARE(dm->w_CariHareket->selectSql(), data::explorerRows(false));
        QCOMPARE(dm->w_CariHareket->recordCount(), 4);  // the deleted one never shows
        QCOMPARE(dm->w_CariHareket->currentRow(), 0);
        // -1 means no search option is chosen when the window opens.
        QCOMPARE(explorer.radioItems->checkedId(), -1);
        QCOMPARE(explorer.cxGrid1->columnWidth(explorer.cxGrid1->columnIndex(QStringLiteral("CARI_ADI"))), 118);
        QCOMPARE(explorer.cxGrid1->model()->columnCount(), 21);
    }

    // "Silinenleri göster" lists deleted vouchers too, searched or not, with who deleted them.
    void deletedShowOnRequestWithWhoDeletedThem()
    {
        // Deletes the SATIŞ FATURASI voucher with user 1 named in the block's context, so its
        // SILEN is admin. The one deleted in init named nobody.
        m_app->exec(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN "
            "X = RDB$SET_CONTEXT('USER_SESSION', 'VELKORA_KULLANICI_ID', '1'); "
            "UPDATE CARI_HAREKET SET AKTIFLIK = 2 WHERE ISLEM_TIPI = 'SATIŞ FATURASI'; END"));
        Tw_CariHareker explorer(nullptr);
        // 4 active minus the one just deleted leaves 3.
        QCOMPARE(dm->w_CariHareket->recordCount(), 3);
        explorer.showDeleted->click();
        // 3 active plus the 2 deleted.
        QCOMPARE(dm->w_CariHareket->recordCount(), 5);
        QStringList deletedBy;
        for (int row = 0; row < dm->w_CariHareket->recordCount(); ++row) {
            if (dm->w_CariHareket->fieldByName(QStringLiteral("AKTIFLIK"))->valueAt(row).toInt() == 2)
                deletedBy << dm->w_CariHareket->fieldByName(QStringLiteral("SILEN"))->valueAt(row).toString();
        }
        deletedBy.sort();
        // After sorting, the empty name of the voucher deleted without a user comes before admin.
        QCOMPARE(deletedBy, (QStringList{QString(), QStringLiteral("admin")}));  // set up by a client that named nobody

        explorer.radioItems->button(0)->click();
        testing::type(explorer.cxTextEdit1, QStringLiteral("çağ"));
        QTRY_VERIFY(!explorer.isSearchPending());
        // "çağ" matches ÇAĞLAR GIDA: its two active vouchers and its deleted one.
        QCOMPARE(dm->w_CariHareket->recordCount(), 3);  // two active, one deleted
        explorer.showDeleted->click();
        // Unticking hides the deleted voucher again while the search stays in force.
        QCOMPARE(dm->w_CariHareket->recordCount(), 2);
    }

    // Letters typed without a pause make one search, so the missing option is told once.
    void searchWithoutAnOptionSaysSo()
    {
        Tw_CariHareker explorer(nullptr);
        testing::type(explorer.cxTextEdit1, QStringLiteral("ab"));
        // No dialog yet, because the search waits for a pause in typing.
        QVERIFY(m_app->dialogs().shown.isEmpty());  // still typing
        QTRY_VERIFY(!explorer.isSearchPending());
        QCOMPARE(m_app->dialogs().shown, QStringList{QStringLiteral("Bir arama opsiyonu seçiniz")});
        QCOMPARE(dm->w_CariHareket->selectSql(), data::explorerRows(false));
        QCOMPARE(dm->w_CariHareket->recordCount(), 4);
    }

    void search_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("contains");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("rows");
        // pattern is the literal the search leaves in ScratchText1: upper-cased with Turkish
        // letters, % after the text or on both sides when contains is set, quotes doubled, as in
        // o'n becoming 'O''N%'.
        QTest::newRow("name prefix, small Turkish letters") << 0 << "çağ" << false << "'ÇAĞ%'" << 2;
        QTest::newRow("name inside") << 0 << "ışı" << true << "'%IŞI%'" << 1;
        QTest::newRow("name with a quote") << 0 << "o'n" << false << "'O''N%'" << 1;
        QTest::newRow("type prefix") << 1 << "nakit" << false << "'NAKİT%'" << 1;
        QTest::newRow("type inside") << 1 << "fatura" << true << "'%FATURA%'" << 2;
        QTest::newRow("kind") << 2 << "bo" << false << "'BO%'" << 2;
        QTest::newRow("kind inside, no match") << 2 << "x" << true << "'%X%'" << 0;
        QTest::newRow("kind in Turkish letters") << 2 << "borç" << false << "'BORÇ%'" << 2;
        // Expects '_%' with no rows: every name is non-empty, so a wildcard underscore would have
        // matched all of them.
        QTest::newRow("underscore is a letter") << 0 << "_" << false << "'_%'" << 0;
        // 2100 letters, beyond an index key, must give an empty result and no dialog.
        QTest::newRow("longer than an index key") << 0 << QString(2100, u'a') << false << QStringLiteral("'%1%'").arg(QString(2100, u'A')) << 0;
    }

    // A search still running when the next letter comes is abandoned (the engine stops it), and
    // the window stays live meanwhile.
    void nextLetterAbandonsARunningSearch()
    {
        Tw_CariHareker explorer(nullptr);
        explorer.radioItems->button(0)->setChecked(true);
        // A select that would run for hours, in the search's place.
        dm->w_CariHareket->setSelectSql(QStringLiteral(
            "SELECT * FROM W_CARIHAREKET W WHERE (SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, "
            "RDB$FIELDS D) < 0"));
        // Replaces the search with a select that never finishes and starts it in the background,
        // so a search is pending when the next letter is typed.
        QVERIFY(!dm->w_CariHareket->openInBackground(explorer.firstRows(), 0, nullptr));
        QVERIFY(explorer.isSearchPending());
        testing::type(explorer.cxTextEdit1, QStringLiteral("a"));
        // Typing stops the running open at once, before the new search starts.
        QVERIFY(!dm->w_CariHareket->isOpening());
        QTRY_VERIFY(!explorer.isSearchPending());
        // ScratchText5 names option 0's column, showing the new search ran in place of the
        // abandoned one.
        QCOMPARE(ScratchText5, QStringLiteral("CARI_ADI"));
        QVERIFY(dm->w_CariHareket->isActive());
        QVERIFY(m_app->dialogs().shown.isEmpty());
    }

    void search()
    {
        QFETCH(int, option);
        QFETCH(QString, typed);
        QFETCH(bool, contains);
        QFETCH(QString, pattern);
        QFETCH(int, rows);
        Tw_CariHareker explorer(nullptr);
        explorer.radioItems->button(option)->setChecked(true);
        explorer.cxCheckBox3->setChecked(contains);
        QCOMPARE(dm->w_CariHareket->selectSql(), data::explorerRows(false));  // choosing alone does not search
        // Long texts are set in one step rather than typed key by key.
        if (typed.size() > 100)
            explorer.cxTextEdit1->setText(typed);
        else
            testing::type(explorer.cxTextEdit1, typed);
        QCOMPARE(dm->w_CariHareket->selectSql(), data::explorerRows(false));  // waits for a pause in typing
        QTRY_VERIFY(!explorer.isSearchPending());
        // The column searched follows the option's index in the radio group.
        const QString column = QStringList{"CARI_ADI", "ISLEM_TIPI", "TURU"}.at(option);
        QCOMPARE(ScratchText1, pattern);
        QCOMPARE(ScratchText5, column);
        QCOMPARE(dm->w_CariHareket->recordCount(), rows);
        // Without the deleted option every row found must be active.
        for (int row = 0; row < dm->w_CariHareket->recordCount(); ++row)
            QCOMPARE(dm->w_CariHareketAKTIFLIK->valueAt(row).toInt(), 1);
        QVERIFY(m_app->dialogs().shown.isEmpty());
    }

    // A name is looked for among the accounts first (name index), then their vouchers (account
    // index), not among every voucher; the rows are the view's own, deleted ones on request.
    void nameSearchStartsFromTheAccounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("contains");
        QTest::addColumn<bool>("withDeleted");
        QTest::newRow("prefix") << "çağ" << false << false;
        QTest::newRow("prefix, deleted too") << "çağ" << false << true;
        QTest::newRow("inside") << "ı" << true << false;
        QTest::newRow("no match") << "zz" << false << false;
    }

    void nameSearchStartsFromTheAccounts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, contains);
        QFETCH(bool, withDeleted);
        const QString sql = searchStatement(QStringLiteral("CARI_ADI"), typed, contains, withDeleted);
        // The plan is checked only for prefix searches, since a pattern that starts with % cannot
        // use the name index.
        if (!contains) {
            fb::Statement statement(dm->IBDatabase, sql);
            QVERIFY2(statement.plan().contains(QStringLiteral("C INDEX (IX_CARI_ADI_ARAMA), H INDEX (IX_CARI_HAREKET_CARI)")),
                     qPrintable(statement.plan()));
        }
        // Reads every row as one joined line and sorts them, so the two statements are compared
        // regardless of row order.
        const auto rows = [](const QString &statement) {
            fb::Statement read(dm->IBDatabase, statement);
            read.open();
            QStringList all;
            while (read.fetch()) {
                QStringList row;
                for (int i = 0; i < read.output().count(); ++i)
                    row << read.value(i).toString();
                all << row.join(u'|');
            }
            all.sort();
            return all;
        };
        // Builds the pattern as the program does, so the view can be filtered directly as the
        // expected result.
        const QString pattern = db::turkishFolded(contains ? u'%' + typed + u'%' : typed + u'%');
        const QString viewRows = (data::explorerRows(withDeleted) + QStringLiteral(" AND "))
                                 + db::turkishFoldedColumn(QStringLiteral("CARI_ADI")) + QStringLiteral(" LIKE ")
                                 + db::quotedLiteral(pattern);
        // The account-first statement must give exactly the view's rows for the same filter.
        QCOMPARE(rows(sql), rows(viewRows));
    }

    // Every option's prefix search goes through an index of its own, not through every voucher.
    void eachSearchOptionHasItsIndex_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("index");
        QTest::newRow("name") << "CARI_ADI" << "IX_CARI_ADI_ARAMA";
        QTest::newRow("type") << "ISLEM_TIPI" << "IX_CARI_HAREKET_ISLEM_ARAMA";
        QTest::newRow("kind") << "TURU" << "IX_CARI_HAREKET_TURU_ARAMA";
    }

    void eachSearchOptionHasItsIndex()
    {
        QFETCH(QString, column);
        QFETCH(QString, index);
        // Checked with and without deleted rows. H NATURAL in the plan would mean a full read of
        // the vouchers.
        for (const bool withDeleted : {false, true}) {
            fb::Statement statement(dm->IBDatabase, searchStatement(column, QStringLiteral("çağ"), false, withDeleted));
            QVERIFY2(statement.plan().contains(QStringLiteral("INDEX (%1)").arg(index)) && !statement.plan().contains(QStringLiteral("H NATURAL")),
                     qPrintable(statement.plan()));
        }
    }

    // "içerir" ticked, or another option chosen, after typing searches again: the grid (and what
    // an export writes) always follows what the window shows.
    void changingTheOptionsSearchesAgain()
    {
        Tw_CariHareker explorer(nullptr);
        explorer.radioItems->button(0)->setChecked(true);
        testing::type(explorer.cxTextEdit1, QStringLiteral("ışı"));
        QTRY_VERIFY(!explorer.isSearchPending());
        // ışı is not the start of any name, so the prefix search finds nothing.
        QCOMPARE(dm->w_CariHareket->recordCount(), 0);
        explorer.cxCheckBox3->setChecked(true);
        // Ticking the box searches again at once without waiting for a pause, and the contains
        // search finds şule ışık.
        QCOMPARE(dm->w_CariHareket->recordCount(), 1);
        explorer.radioItems->button(2)->setChecked(true);
        QCOMPARE(dm->w_CariHareket->recordCount(), 0);
        // Option 2 searches TURU, where ışı occurs in no row.
        QCOMPARE(ScratchText5, QStringLiteral("TURU"));
        QVERIFY(m_app->dialogs().shown.isEmpty());
    }

    void layoutIsStoredAndRestored()
    {
        // The layout file is kept in an ini folder under the fixture's folder, which must exist.
        QVERIFY(QDir(m_app->folder()).mkdir(QStringLiteral("ini")));
        {
            Tw_CariHareker explorer(nullptr);
            explorer.cxGrid1->setColumnHidden(explorer.cxGrid1->columnIndex(QStringLiteral("SILEN")), true);
            explorer.cxGrid1->setColumnWidth(explorer.cxGrid1->columnIndex(QStringLiteral("ACIKLAMA")), 222);
            // The popup's second action is the one the test uses to store the layout; the window
            // made after it must restore that layout.
            explorer.PopupMenu1->actions().at(1)->trigger();
            QVERIFY(m_app->dialogs().errors.isEmpty());
        }
        Tw_CariHareker again(nullptr);
        QVERIFY(again.cxGrid1->isColumnHidden(again.cxGrid1->columnIndex(QStringLiteral("SILEN"))));
        QCOMPARE(again.cxGrid1->columnWidth(again.cxGrid1->columnIndex(QStringLiteral("ACIKLAMA"))), 222);
    }

private:
    // The text goes straight into the SQL, so it must contain no quote; none of the texts in init
    // do.
    void typed(int sn, const QString &type)
    {
        m_app->exec(QStringLiteral("UPDATE CARI_HAREKET SET ISLEM_TIPI = '%1' WHERE SN = %2").arg(type).arg(sn));
    }

    std::unique_ptr<testing::AppFixture> m_app;
};

// The explorer is a widget, so a full application is made.
QTEST_MAIN(TestExplorer)
#include "tst_explorer.moc"
