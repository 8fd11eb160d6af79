/*
 * Qt Test cases for the transaction type list TL_Tip: its contents and layout, adding debit and
 * credit types, renaming, deleting, an empty list, bad characters, filtering, and how these
 * changes meet the program's single shared transaction. Types are ISLEM_TIPI rows whose FIS_TIPI
 * is B for debit and A for credit; the fixture starts with four rows, two of each kind. Adding
 * commits at once, while a rename is only posted in dm->IBTransaction and reaches the fixture's
 * scalar queries after commitRetaining. Two helpers read state back: letters() joins FIS_TIPI over
 * the dataset rows, and offeredBy lists the names a newly built voucher window offers.
 */
#include <appfixture.h>

#include <accounts/u_F_CHAlacak.h>
#include <accounts/u_F_CHBorc.h>
#include <accounts/u_F_Cari.h>
#include <accounts/u_L_Cari.h>
#include <data/Degiskenler.h>
#include <data/statements.h>
#include <data/u_dm.h>
#include <fb/connection.h>
#include <fb/statement.h>
#include <params/u_L_Tip.h>
#include <ui/datagrid.h>
#include <ui/dbeditors.h>
#include <ui/modal.h>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

class TestTypes : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_app = std::make_unique<testing::AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void listShowsAllTypesCreditFirst()
    {
        TL_Tip types(nullptr);
        // The window's dataset must run exactly the shared statement from data::transactionTypes.
        QCOMPARE(dm->Q_IslemTipi->selectSql(), data::transactionTypes());
        // AABB: both credit rows come before both debit rows.
        QCOMPARE(letters(), QStringLiteral("AABB"));
        QVERIFY(types.cxGrid1->isColumnHidden(types.cxGrid1->columnIndex(QStringLiteral("SN"))));
        QVERIFY(types.cxGrid1->isColumnHidden(types.cxGrid1->columnIndex(QStringLiteral("ID"))));
        QCOMPARE(types.cxGrid1->columnWidth(types.cxGrid1->columnIndex(QStringLiteral("ISLEM_TIPI"))), 246);
    }

    void newTypes_data()
    {
        QTest::addColumn<bool>("debit");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("stored");
        // debit rows are added with cxButton2, credit rows with cxButton4.
        QTest::newRow("debit") << true << QStringList{QStringLiteral("KREDİ KARTI")} << "KREDİ KARTI";
        QTest::newRow("credit") << false << QStringList{QStringLiteral("Çek Tahsilatı")} << "Çek Tahsilatı";
        // Blanks are stored as typed, without trimming.
        QTest::newRow("blanks are a name") << true << QStringList{QStringLiteral("  ")} << "  ";
        // 45 letters Ş go in; only the first 40 are stored.
        QTest::newRow("45 characters cut to 40") << false << QStringList{QString(45, u'Ş')} << QString(40, u'Ş');
        // An empty inputs list cancels the prompt; an empty stored value means no row is expected.
        QTest::newRow("cancel") << true << QStringList{} << "";
        // OK on empty text also stores nothing.
        QTest::newRow("OK on nothing") << false << QStringList{QString()} << "";
    }

    void newTypes()
    {
        QFETCH(bool, debit);
        QFETCH(QStringList, inputs);
        QFETCH(QString, stored);
        TL_Tip types(nullptr);
        m_app->dialogs().inputs = inputs;
        (debit ? types.cxButton2 : types.cxButton4)->click();
        // The prompt text differs by kind, so it shows which button was clicked.
        QCOMPARE(m_app->dialogs().shown, QStringList{debit ? QStringLiteral("Borç Tipi:") : QStringLiteral("Alacak Tipi:")});
        const int count = m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM ISLEM_TIPI")).toInt();
        // Four seed rows, plus one when a name was stored.
        QCOMPARE(count, stored.isEmpty() ? 4 : 5);
        if (stored.isEmpty())
            return;
        // Committed at once: another connection sees it.
        fb::Connection other;
        other.setDatabaseName(m_app->databasePath());
        // SN 5 is the new row, next after the four seeds.
        fb::Statement row(&other, QStringLiteral("SELECT ID, FIS_TIPI, ISLEM_TIPI FROM ISLEM_TIPI WHERE SN = 5"));
        row.open();
        QVERIFY(row.fetch());
        QCOMPARE(row.value(0).toInt(), debit ? 1 : 2);
        QCOMPARE(row.value(1).toString(), debit ? QStringLiteral("B") : QStringLiteral("A"));
        QCOMPARE(row.value(2).toString(), stored);
        // ScratchText1 keeps the raw input, so in the 45-letter case it holds all 45 while the row
        // holds 40.
        QCOMPARE(ScratchText1, inputs.first());

        // Offered by the voucher window of its kind only.
        QCOMPARE(offeredBy<TF_CHBorc>().contains(stored), debit);
        QCOMPARE(offeredBy<TF_CHAlacak>().contains(stored), !debit);
    }

    void renameIsPostedNotCommitted_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("name");
        QTest::newRow("OK") << QStringList{QStringLiteral("PEŞİN TAHSİLAT")} << "PEŞİN TAHSİLAT";
        // Cancel still posts, writing the old name back, so the dataset ends in Browse either way.
        QTest::newRow("cancel writes the name back") << QStringList{} << "TAHSİLAT";
        QTest::newRow("emptied") << QStringList{QString()} << "";
    }

    void renameIsPostedNotCommitted()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QString, name);
        TL_Tip types(nullptr);
        QCOMPARE(dm->Q_IslemTipiISLEM_TIPI->asString(), QStringLiteral("TAHSİLAT"));
        m_app->dialogs().inputs = inputs;
        // The double-click handler is called directly; its prompt has an empty caption.
        types.cxGrid1DBTableView1CellDblClick();
        QCOMPARE(m_app->dialogs().shown, QStringList{QString()});
        QCOMPARE(dm->Q_IslemTipiISLEM_TIPI->asString(), name);
        QCOMPARE(dm->Q_IslemTipi->state(), db::DatasetState::Browse);
        QCOMPARE(letters(), QStringLiteral("AABB"));  // the kind is kept
        // Before the commit the scalar query still reads the old name; after commitRetaining it
        // reads the new one.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT ISLEM_TIPI FROM ISLEM_TIPI WHERE SN = 3")).toString(),
                 QStringLiteral("TAHSİLAT"));
        dm->IBTransaction->commitRetaining();
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT ISLEM_TIPI FROM ISLEM_TIPI WHERE SN = 3")).toString(), name);
    }

    void deleteAsksAndRemovesForReal()
    {
        const int account = m_app->addAccount(QStringLiteral("K1"), QStringLiteral("HESAP"));
        // Moves the account's earlier movements to TAHSİLAT too, so the name is in use when the
        // type is deleted.
        m_app->exec(QStringLiteral("UPDATE CARI_HAREKET SET ISLEM_TIPI = 'TAHSİLAT'"));
        const int sn = m_app->addVoucher(account, 0, 10);
        m_app->exec(QStringLiteral("UPDATE CARI_HAREKET SET ISLEM_TIPI = 'TAHSİLAT' WHERE SN = %1").arg(sn));
        TL_Tip types(nullptr);
        // A refused answer keeps all four rows; the yes that follows deletes the current one,
        // which is TAHSİLAT.
        m_app->dialogs().answers = {false};
        types.cxButton3->click();
        QCOMPARE(dm->Q_IslemTipi->recordCount(), 4);
        m_app->dialogs().answers = {true};
        types.cxButton3->click();
        // Both clicks asked the same question, once each.
        QCOMPARE(m_app->dialogs().shown, (QStringList{QStringLiteral("Kart silinecek edilecek, devam edilsin mi?"),
                                                      QStringLiteral("Kart silinecek edilecek, devam edilsin mi?")}));
        QCOMPARE(dm->Q_IslemTipi->recordCount(), 3);
        dm->IBTransaction->commitRetaining();
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM ISLEM_TIPI WHERE ISLEM_TIPI = 'TAHSİLAT'")).toInt(), 0);
        // The voucher keeps the name; the credit window no longer offers it but still shows it.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT ISLEM_TIPI FROM CARI_HAREKET WHERE SN = %1").arg(sn)).toString(),
                 QStringLiteral("TAHSİLAT"));
        QVERIFY(!offeredBy<TF_CHAlacak>().contains(QStringLiteral("TAHSİLAT")));
        TL_Cari list(nullptr);
        QString shown;
        ui::queueModalHandler([&](QDialog *window) {
            auto *voucher = qobject_cast<VoucherWindow *>(window);
            // A name missing from the combo leaves no current index and is shown as placeholder
            // text instead.
            shown = voucher->LookupComboBox->currentIndex() < 0 ? voucher->LookupComboBox->placeholderText() : QString();
            voucher->cxButton2->click();
        });
        list.ToolButton7->click();
        QCOMPARE(shown, QStringLiteral("TAHSİLAT"));
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT ISLEM_TIPI FROM CARI_HAREKET WHERE SN = %1").arg(sn)).toString(),
                 QStringLiteral("TAHSİLAT"));
    }

    void emptyListRenamesNothingAndDeleteReports()
    {
        m_app->exec(QStringLiteral("DELETE FROM ISLEM_TIPI"));
        TL_Tip types(nullptr);
        m_app->dialogs().inputs = {QStringLiteral("YENİ")};
        // With no rows, edt shows no prompt and leaves the dataset in Browse.
        types.edt->click();
        QVERIFY(m_app->dialogs().shown.isEmpty());
        QCOMPARE(dm->Q_IslemTipi->state(), db::DatasetState::Browse);
        m_app->dialogs().answers = {true};
        // Even confirmed, delete on an empty list reports exactly one error and removes nothing.
        types.cxButton3->click();
        QCOMPARE(m_app->dialogs().errors.size(), 1);
        dm->IBTransaction->commitRetaining();
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM ISLEM_TIPI")).toInt(), 0);
    }

    void nameOutsideTheCodePageIsRefusedBeforeAnyRow()
    {
        TL_Tip types(nullptr);
        // The emoji cannot be stored in the database's code page.
        m_app->dialogs().inputs = {QStringLiteral("Ödeme 😀")};
        types.cxButton2->click();
        QCOMPARE(m_app->dialogs().errors.size(), 1);
        // The error names the offending character, and no row was appended.
        QVERIFY(m_app->dialogs().errors.first().contains(QStringLiteral("😀")));
        QCOMPARE(dm->Q_IslemTipi->state(), db::DatasetState::Browse);
        QCOMPARE(dm->Q_IslemTipi->recordCount(), 4);
    }

    // One transaction for the whole program: abandoning an account card rolls back a rename
    // posted earlier in the types window. The types window still shows the new name until the
    // list is read again; the next window that reads it shows the old one.
    void abandonedCardUndoesAnUncommittedRename()
    {
        {
            TL_Tip types(nullptr);
            m_app->dialogs().inputs = {QStringLiteral("PEŞİN TAHSİLAT")};
            // The rename is posted but not committed.
            types.edt->click();
        }
        // The dataset still holds the new name after its window is gone.
        QCOMPARE(dm->Q_IslemTipiISLEM_TIPI->asString(), QStringLiteral("PEŞİN TAHSİLAT"));
        TL_Cari list(nullptr);
        ui::queueModalHandler([&](QDialog *window) {
            m_app->dialogs().answers = {true};
            // Yes abandons the card, rolling back the shared transaction together with the earlier
            // rename.
            window->close();
        });
        list.ToolButton1->click();
        // Q_IslemTipi is not read again, so it still shows the rolled-back name.
        QCOMPARE(dm->Q_IslemTipiISLEM_TIPI->asString(), QStringLiteral("PEŞİN TAHSİLAT"));
        // A new voucher window reads the list again and offers the old name.
        QStringList offered = offeredBy<TF_CHAlacak>();
        QVERIFY(offered.contains(QStringLiteral("TAHSİLAT")));
        QVERIFY(!offered.contains(QStringLiteral("PEŞİN TAHSİLAT")));
    }

    void filterRowShowsMatchingRows()
    {
        TL_Tip types(nullptr);
        types.resize(610, 670);
        // The match ignores case and finds fatura inside ALIŞ FATURASI and SATIŞ FATURASI.
        types.filterRow->editor(types.cxGrid1->columnIndex(QStringLiteral("ISLEM_TIPI")))->setText(QStringLiteral("fatura"));
        QStringList shown;
        for (int row = 0; row < types.cxGrid1->model()->rowCount(); ++row) {
            if (!types.cxGrid1->isRowHidden(row))
                shown << types.cxGrid1->model()->index(row, 2).data().toString();
        }
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("ALIŞ FATURASI"), QStringLiteral("SATIŞ FATURASI")}));
        // A filter on column 3 narrows further: of the four rows only one stays visible.
        types.filterRow->editor(3)->setText(QStringLiteral("b"));
        QCOMPARE(types.cxGrid1->isRowHidden(3) + types.cxGrid1->isRowHidden(2) + types.cxGrid1->isRowHidden(1)
                     + types.cxGrid1->isRowHidden(0),
                 3);
        // Clearing both editors shows every row again.
        types.filterRow->editor(2)->clear();
        types.filterRow->editor(3)->clear();
        for (int row = 0; row < 4; ++row)
            QVERIFY(!types.cxGrid1->isRowHidden(row));
    }

private:
    QString letters() const
    {
        // FIS_TIPI of every row in dataset order, read by row index; AABB for the seed rows.
        QString out;
        for (int row = 0; row < dm->Q_IslemTipi->recordCount(); ++row)
            out += dm->Q_IslemTipiFIS_TIPI->valueAt(row).toString();
        return out;
    }

    template <typename W>
    QStringList offeredBy()
    {
        // A fresh window of type W reads the type list anew; it is destroyed when this returns.
        W window(nullptr);
        QStringList names;
        for (int i = 0; i < window.LookupComboBox->count(); ++i)
            names << window.LookupComboBox->itemText(i);
        return names;
    }

    std::unique_ptr<testing::AppFixture> m_app;
};

QTEST_MAIN(TestTypes)
#include "tst_types.moc"
