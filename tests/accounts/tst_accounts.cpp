/*
 * Drives the account list TL_Cari, the account card TF_Cari and the import window TF_IceAktar
 * through their widgets, on a new application fixture for every test row. Cards open modally, so
 * each card test queues a handler with ui::queueModalHandler before the click that opens the card.
 * The handler runs inside the card's modal loop and answers the card's questions through the
 * fixture's dialogs().answers or choices. The fixture also records each message shown and each
 * error. Results are checked on the widgets, on the Q_Cari and other datasets, and with SQL on the
 * database.
 */
#include <appfixture.h>
#include <typing.h>

#include <accounts/u_F_Cari.h>
#include <accounts/importwindow.h>
#include <accounts/u_L_Cari.h>
#include <data/accountmail.h>
#include <data/Degiskenler.h>
#include <data/statements.h>
#include <data/u_dm.h>
#include <fb/statement.h>
#include <ui/datagrid.h>
#include <ui/dbeditors.h>
#include <ui/inputhint.h>
#include <ui/modal.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QComboBox>
#include <QTableWidget>
#include <QLabel>
#include <QtTest>

#include <sys/stat.h>

class TestAccounts : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before every test function and every data row, so each starts from these
    // five accounts. The first account gets a voucher of 100 and one of 30, and so shows a balance
    // of 70,00.
    void init()
    {
        m_app = std::make_unique<testing::AppFixture>();
        // The first account's CARI_ID, kept for SQL checks and for locating it after a delete.
        m_abc = m_app->addAccount(QStringLiteral("K1"), QStringLiteral("ABC TİCARET"));
        m_app->addAccount(QStringLiteral("K2"), QStringLiteral("XABY GIDA"));
        m_app->addAccount(QStringLiteral("K3"), QStringLiteral("O'NEIL"));
        m_app->addAccount(QStringLiteral("K4"), QStringLiteral("şİMŞEK"));
        m_app->addAccount(QStringLiteral("K5"), QStringLiteral("İI LTD"));
        m_app->addVoucher(m_abc, 100, 0);
        m_app->addVoucher(m_abc, 0, 30);
    }

    // Dropping the fixture ends the run, so the next init starts from nothing.
    void cleanup() { m_app.reset(); }

    // Typed text finds names as typed ("%" and "_" are no wildcards), in Turkish capitals on both
    // sides, and the rows come in the list's own order (Z first), also when the box is cleared.
    void search_data()
    {
        // mode is the text written to CARIADI_CHAR. Only exactly "True" turns capitals mode on, as
        // the "true" and "TRUE" rows show.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("contains");
        QTest::addColumn<QStringList>("names");
        const QString abc = QStringLiteral("ABC TİCARET"), xaby = QStringLiteral("XABY GIDA"), oneil = QStringLiteral("O'NEIL"),
                      simsek = QStringLiteral("şİMŞEK"), ii = QStringLiteral("İI LTD");
        QTest::newRow("prefix") << "False" << "ab" << false << QStringList{abc};
        // With "içerir" ticked, any name containing the text matches. XABY comes before ABC
        // because the list is in descending order.
        QTest::newRow("içerir") << "False" << "ab" << true << QStringList{xaby, abc};
        QTest::newRow("quote") << "False" << "o'n" << false << QStringList{oneil};
        // "%" and "_" are matched as themselves, so no name matches.
        QTest::newRow("wildcards are letters") << "False" << "_B%T" << false << QStringList{};
        QTest::newRow("underscore alone") << "False" << "_" << false << QStringList{};
        QTest::newRow("percent inside") << "False" << "%" << true << QStringList{};
        // A text longer than any stored name gives no rows and no message.
        QTest::newRow("longer than a name") << "False" << QString(2100, u'a') << false << QStringList{};
        // All five accounts in descending Turkish order: X, Ş, O, İ, then A.
        QTest::newRow("empty box") << "False" << "" << false << QStringList{xaby, simsek, oneil, ii, abc};
        QTest::newRow("small letters, Turkish rules") << "False" << "şi" << false << QStringList{simsek};
        QTest::newRow("mixed case") << "False" << "şİm" << false << QStringList{simsek};
        // In capitals mode "iı" becomes "İI", which starts only "İI LTD".
        QTest::newRow("upper mode, i and ı") << "True" << "iı" << false << QStringList{ii};
        QTest::newRow("upper mode capitals") << "True" << "şi" << false << QStringList{simsek};
        QTest::newRow("true in small letters is off") << "true" << "i" << false << QStringList{ii};
        QTest::newRow("TRUE is off, ı is I") << "TRUE" << "ı" << false << QStringList{};
    }

    void search()
    {
        QFETCH(QString, mode);
        QFETCH(QString, typed);
        QFETCH(bool, contains);
        QFETCH(QStringList, names);
        setAyar(QStringLiteral("CARIADI_CHAR"), mode);
        TL_Cari list(nullptr);
        list.cxCheckBox3->setChecked(contains);
        // Typing x and then deleting it makes the box really change to empty, so the search runs
        // again.
        if (typed.isEmpty()) {
            testing::type(list.edtSource, QStringLiteral("x"));
            QTest::keyClick(list.edtSource, Qt::Key_Backspace);
        } else if (typed.size() > 100) {
            list.edtSource->setText(typed);
        } else {
            testing::type(list.edtSource, typed);
        }
        QStringList found;
        for (int row = 0; row < dm->Q_Cari->recordCount(); ++row)
            found << dm->Q_CariCARI_ADI->valueAt(row).toString();
        QCOMPARE(found, names);
        QCOMPARE(dm->Q_Cari->recordCount(), int(names.size()));
        // No message box appeared at any point during the search.
        QVERIFY(m_app->dialogs().shown.isEmpty());
        // Ticking "içerir" alone does not search again.
        const QString before = dm->Q_Cari->selectSql();
        list.cxCheckBox3->toggle();
        QCOMPARE(dm->Q_Cari->selectSql(), before);
    }

    // A character the code page cannot hold is refused where it is typed: the text does not
    // change, no box pops up (keys typed next still land in the editor), and the hint names the
    // field as the user knows it and the whole character.
    void charactersOutsideTheCodePageAreRefusedWhereTyped_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("caption");
        // editor is "search" for the list's search box, or otherwise a widget object name inside
        // the card. caption is the field name the hint must use.
        QTest::newRow("search, lira sign") << "search" << "₺" << "Arama";
        QTest::newRow("search, emoji") << "search" << "😀" << "Arama";
        QTest::newRow("card name, emoji") << "CARI_ADI" << "😀" << "Cari Adı";
        QTest::newRow("card second address") << "ADRES2" << "₺" << "Adres 2";
        QTest::newRow("card memo") << "D_ACIKLAMA" << "Ж" << "Detaylı Açıklama";
    }

    void charactersOutsideTheCodePageAreRefusedWhereTyped()
    {
        QFETCH(QString, editor);
        QFETCH(QString, character);
        QFETCH(QString, caption);
        TL_Cari list(nullptr);
        // The helper types "ab", then one key press carrying only the character as its text. It
        // checks that the text did not change and that the hint names the field and the character.
        // Typing "c" afterwards proves the editor kept the focus.
        const auto tryEditor = [&](QWidget *widget, const std::function<QString()> &text) {
            testing::type(widget, QStringLiteral("ab"));
            const QString before = text();
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, character, Qt::NoModifier);
            QCOMPARE(text(), before);
            QCOMPARE(ui::inputProblem(widget), caption + QStringLiteral(": \"") + character
                                                   + QStringLiteral("\" karakteri Türkçe kod sayfasında (1254) yok; yazılamaz."));
            testing::type(widget, QStringLiteral("c"));
            QCOMPARE(text(), before + u'c');
            QVERIFY(m_app->dialogs().shown.isEmpty());
        };
        if (editor == QStringLiteral("search")) {
            tryEditor(list.edtSource, [&] { return list.edtSource->text(); });
            // The query was built from "abc" alone, so the refused character never reached the
            // search.
            QCOMPARE(dm->Q_Cari->selectSql(), data::accountSearch(QStringLiteral("abc"), false, dm->Q_CariCARI_ADI->size()));
            return;
        }
        // Card editors are tested inside the card's modal loop. A memo's text is read with
        // toPlainText, every other editor's as a line edit.
        ui::queueModalHandler([&](QDialog *window) {
            auto *card = qobject_cast<TF_Cari *>(window);
            QWidget *widget = card->findChild<QWidget *>(editor);
            if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
                tryEditor(memo, [memo] { return memo->toPlainText(); });
            else
                tryEditor(widget, [widget] { return static_cast<QLineEdit *>(widget)->text(); });
            // Yes is answered in advance, in case closing the card asks about unsaved input.
            m_app->dialogs().answers = {true};
            card->close();
        });
        // ToolButton2 opens the current account in a card, the "[Düzelt]" card seen in a later
        // test.
        list.ToolButton2->click();
    }

    // Names stored in any case are found in any case, by Turkish rules on both sides.
    void turkishNamesAreFoundInAnyCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("contains");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("çağ") << "çağ" << false << QStringList{"ÇAĞLAR GIDA AKIN"};
        QTest::newRow("şimşek") << "şimşek" << false << QStringList{"şİMŞEK"};
        QTest::newRow("ışık") << "ışık" << false << QStringList{"Işık İnşaat"};
        // "iş" becomes "İŞ", which does not match "Işık" with its dotless I.
        QTest::newRow("dotted İ is not I") << "iş" << false << QStringList{};
        QTest::newRow("akın inside") << "akın" << true << QStringList{"ÇAĞLAR GIDA AKIN", "ŞAKIN"};
    }

    void turkishNamesAreFoundInAnyCase()
    {
        QFETCH(QString, typed);
        QFETCH(bool, contains);
        QFETCH(QStringList, found);
        m_app->addAccount(QStringLiteral("T1"), QStringLiteral("ÇAĞLAR GIDA AKIN"));
        m_app->addAccount(QStringLiteral("T2"), QStringLiteral("Işık İnşaat"));
        m_app->addAccount(QStringLiteral("T3"), QStringLiteral("ŞAKIN"));
        TL_Cari list(nullptr);
        list.cxCheckBox3->setChecked(contains);
        testing::type(list.edtSource, typed);
        QStringList names;
        for (int row = 0; row < dm->Q_Cari->recordCount(); ++row)
            names << dm->Q_CariCARI_ADI->valueAt(row).toString();
        // Sorted before comparing, so the test does not depend on the list order.
        names.sort();
        QCOMPARE(names, found);
    }

    // The list is in Turkish alphabetical order, Z first, whatever the case of the names.
    void listIsInTurkishAlphabeticalOrder()
    {
        // The new accounts all get code "Z". Every other account is then set to AKTIFLIK 2, so
        // only the new names remain in the list.
        for (const char *name : {"ağça", "Ayşe", "ÇAKIR", "Cemil", "Dilek", "ılgaz", "İnci", "Irmak", "Zafer", "Özlem",
                                 "Oya", "şule", "Sinan", "Ümit", "Uğur", "Gül", "Ğ"})
            m_app->addAccount(QStringLiteral("Z"), QString::fromUtf8(name));
        m_app->exec(QStringLiteral("UPDATE CARI SET AKTIFLIK = 2 WHERE CARI_KODU <> 'Z'"));
        TL_Cari list(nullptr);
        QStringList names;
        for (int row = 0; row < dm->Q_Cari->recordCount(); ++row)
            names << dm->Q_CariCARI_ADI->valueAt(row).toString();
        // Reversed because the list runs Z first. The expected order puts C before Ç, G before Ğ,
        // and dotless ı/I before İ, with case ignored.
        std::reverse(names.begin(), names.end());
        QCOMPARE(names, (QStringList{"ağça", "Ayşe", "Cemil", "ÇAKIR", "Dilek", "Gül", "Ğ", "ılgaz", "Irmak", "İnci",
                                     "Oya", "Özlem", "Sinan", "şule", "Uğur", "Ümit", "Zafer"}));
    }

    // A command shows the wait cursor while it works (a frozen server shows); a window it opens
    // does not inherit it.
    void commandsShowTheWaitCursorWindowsDoNot()
    {
        TL_Cari list(nullptr);
        int shapeDuringSearch = -1;
        // The cursor shape is read at the moment the search's dataset has opened, while the
        // command is still working.
        connect(dm->Q_Cari, &db::Dataset::afterOpen, this, [&] {
            shapeDuringSearch = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
        });
        testing::type(list.edtSource, QStringLiteral("a"));
        QCOMPARE(shapeDuringSearch, int(Qt::WaitCursor));
        bool cursorInCard = true;
        // The handler records whether an override cursor is set while the card is open; none must
        // be.
        ui::queueModalHandler([&](QDialog *card) {
            cursorInCard = QApplication::overrideCursor() != nullptr;
            m_app->dialogs().answers = {true};
            card->close();
        });
        // ToolButton1 opens a new, empty card, the "[Yeni]" one.
        list.ToolButton1->click();
        QVERIFY(!cursorInCard);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // Disconnected so the lambda, which captures locals of this function, cannot run after it
        // returns.
        disconnect(dm->Q_Cari, nullptr, this, nullptr);
    }

    void listOpensDescendingAndReloadKeepsTheBox()
    {
        TL_Cari list(nullptr);
        QCOMPARE(dm->Q_Cari->currentRow(), 0);
        // Row 0 is XABY because the list opens in descending Turkish order.
        QCOMPARE(dm->Q_CariCARI_ADI->asString(), QStringLiteral("XABY GIDA"));  // Turkish order, descending
        QCOMPARE(dm->Q_CariHareket->selectSql(), data::accountVouchers());
        testing::type(list.edtSource, QStringLiteral("ab"));
        QCOMPARE(dm->Q_Cari->recordCount(), 1);
        // ToolButton4 reloads the whole list but leaves the typed "ab" in the box.
        list.ToolButton4->click();
        QCOMPARE(list.edtSource->text(), QStringLiteral("ab"));
        QCOMPARE(dm->Q_Cari->selectSql(), data::accountList());
        QCOMPARE(dm->Q_Cari->recordCount(), 5);
        // After ToolButton22 the voucher dataset uses the unordered query.
        list.ToolButton22->click();
        QCOMPARE(dm->Q_CariHareket->selectSql(), data::accountVouchersUnordered());
    }

    void navigationMovesGridAndTransactions()
    {
        TL_Cari list(nullptr);
        // ToolButton31 goes to the last row, row 4, which is ABC with its two vouchers.
        // ToolButton30 leaves the last row where it is, ToolButton29 steps back, and ToolButton28
        // goes to row 0.
        list.ToolButton31->click();
        QCOMPARE(dm->Q_CariCARI_ADI->asString(), QStringLiteral("ABC TİCARET"));
        QCOMPARE(list.cxGrid1->currentIndex().row(), 4);
        QCOMPARE(dm->Q_CariHareket->recordCount(), 2);
        list.ToolButton30->click();  // not past the end
        QCOMPARE(dm->Q_Cari->currentRow(), 4);
        list.ToolButton29->click();
        QCOMPARE(dm->Q_Cari->currentRow(), 3);
        QVERIFY(dm->Q_CariHareket->isEmpty());
        // Choosing a cell in the grid moves the dataset's current row with it.
        list.cxGrid1->setCurrentIndex(list.cxGrid1->model()->index(1, 2));
        QCOMPARE(dm->Q_Cari->currentRow(), 1);
        list.ToolButton28->click();
        QCOMPARE(list.cxGrid1->currentIndex().row(), 0);
    }

    void deletingAnAccountAsksTwice_data()
    {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("deleted");
        // Answers are used in order. A No to the first question ends the delete after one
        // question; a No to the second ends it after two.
        QTest::newRow("no at the first") << QList<bool>{false} << 1 << false;
        QTest::newRow("no at the second") << QList<bool>{true, false} << 2 << false;
        QTest::newRow("yes to both") << QList<bool>{true, true} << 2 << true;
    }

    void deletingAnAccountAsksTwice()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(int, questions);
        QFETCH(bool, deleted);
        TL_Cari list(nullptr);
        list.ToolButton31->click();  // ABC, the account with vouchers
        m_app->dialogs().answers = answers;
        list.ToolButton3->click();
        QCOMPARE(m_app->dialogs().shown.size(), questions);
        QCOMPARE(m_app->dialogs().shown.first(), QStringLiteral("Kart silinecek edilecek, devam edilsin mi?"));
        if (questions == 2)
            QCOMPARE(m_app->dialogs().shown.at(1), QStringLiteral("Siliyorum bir daha sormayacağım, Silinsin mi ?"));
        // A deleted account stays in CARI with AKTIFLIK 2. Its two vouchers stay active whatever
        // the answers.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT AKTIFLIK FROM CARI WHERE CARI_ID = %1").arg(m_abc)).toInt(), deleted ? 2 : 1);
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI_HAREKET WHERE AKTIFLIK = 1")).toInt(), 2);
        QCOMPARE(dm->Q_Cari->recordCount(), deleted ? 4 : 5);
        QCOMPARE(UnsavedChanges, 0);
        // After a delete the list is at row 0. Otherwise it stays on ABC.
        if (deleted)
            QCOMPARE(dm->Q_Cari->currentRow(), 0);
        else
            QCOMPARE(dm->Q_CariCARI_ID->asInteger(), m_abc);
    }

    void deletingOnAnEmptyGridStoresNothing()
    {
        TL_Cari list(nullptr);
        // "yok" matches no name, so the grid is empty before the delete buttons are pressed.
        testing::type(list.edtSource, QStringLiteral("yok"));
        QVERIFY(dm->Q_Cari->isEmpty());
        // ToolButton3 deletes the account and ToolButton8 the voucher. On an empty grid neither
        // asks, writes or reports anything.
        list.ToolButton3->click();
        list.ToolButton8->click();
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI")).toInt(), 5);
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI_HAREKET")).toInt(), 2);
        QCOMPARE(dm->Q_Cari->state(), db::DatasetState::Browse);
        QVERIFY(m_app->dialogs().errors.isEmpty());
        list.ToolButton2->click();  // nothing to edit either
        QCOMPARE(ui::pendingModalHandlers(), 0);
    }

    void deletingAVoucherShowsTheNewTotals()
    {
        TL_Cari list(nullptr);
        list.ToolButton31->click();
        // Before the delete the balance is 70,00, that is 100 debit minus 30 credit.
        QCOMPARE(dm->Q_CariBAKIYE->displayText(), QStringLiteral("70,00"));
        m_app->dialogs().answers = {true};
        list.ToolButton8->click();  // the debit of 100, first by date and number
        QCOMPARE(m_app->dialogs().shown, QStringList{QStringLiteral("Kart silinecek edilecek, devam edilsin mi?")});
        QCOMPARE(dm->Q_CariHareket->recordCount(), 1);
        QCOMPARE(dm->Q_CariBORC->displayText(), QStringLiteral("0,00"));
        // With the 100 debit deleted, 0 - 30 leaves -30,00. The card stays on ABC.
        QCOMPARE(dm->Q_CariBAKIYE->displayText(), QStringLiteral("-30,00"));
        QCOMPARE(dm->Q_CariCARI_ID->asInteger(), m_abc);
        QCOMPARE(UnsavedChanges, 0);
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI_HAREKET WHERE AKTIFLIK = 2")).toInt(), 1);
    }

    // Deleted through the list by a logged-in user, a voucher names who deleted it, and nothing
    // else: the row written back (its date to the ten-thousandth of a second) is no "change".
    void deletingAVoucherRecordsOnlyTheDeletion()
    {
        // A date with four decimal places checks that the row written back matches exactly, so it
        // is not recorded as an edit.
        m_app->exec(QStringLiteral("UPDATE CARI_HAREKET SET TARIH = '2026-01-01 10:11:12.3456', ACIKLAMA = 'açıklama'"));
        // Stores user 1 in the session context; fetching the row runs the call. The deletion must
        // record this user.
        fb::Statement who(dm->IBDatabase, QStringLiteral(
            "SELECT RDB$SET_CONTEXT('USER_SESSION', 'VELKORA_KULLANICI_ID', '1') FROM RDB$DATABASE"));
        who.open();
        who.fetch();
        TL_Cari list(nullptr);
        list.ToolButton31->click();  // ABC, the account with the vouchers
        m_app->dialogs().answers = {true};
        list.ToolButton8->click();
        // The deletion fields are filled, and no row has a D_KULLANICI_ID.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI_HAREKET WHERE AKTIFLIK = 2 AND S_KULLANICI_ID = 1 "
                                              "AND S_KULLANICI_TARIH IS NOT NULL")).toInt(), 1);
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI_HAREKET WHERE D_KULLANICI_ID IS NOT NULL")).toInt(), 0);
    }

    void layoutIsStoredAndRestored()
    {
        // The first list changes the layout and closes without saving. The second changes it and
        // saves with Kayder1Click. The third must show what was saved.
        const QString file = m_app->folder() + QStringLiteral("/ini/L_Cari.ini");
        // The ini folder must exist; without it, saving reports an error, as a later test shows.
        QVERIFY(QDir(m_app->folder()).mkdir(QStringLiteral("ini")));
        {
            TL_Cari list(nullptr);
            // The BT column starts 20 pixels wide when no layout is stored.
            QCOMPARE(list.cxGrid1->columnWidth(list.cxGrid1->columnIndex(QStringLiteral("BT"))), 20);
            list.cxGrid1->setColumnHidden(list.cxGrid1->columnIndex(QStringLiteral("CARI_ID")), true);
            list.cxGrid1->setColumnWidth(list.cxGrid1->columnIndex(QStringLiteral("CARI_ADI")), 321);
            list.cxGrid1->horizontalHeader()->moveSection(list.cxGrid1->horizontalHeader()->visualIndex(
                                                              list.cxGrid1->columnIndex(QStringLiteral("BAKIYE"))), 0);
            list.setAccountGridHeight(150);
        }
        QVERIFY(!QFile::exists(file));  // closing stores nothing
        {
            TL_Cari list(nullptr);
            list.cxGrid1->setColumnHidden(list.cxGrid1->columnIndex(QStringLiteral("CARI_ID")), true);
            list.cxGrid1->setColumnWidth(list.cxGrid1->columnIndex(QStringLiteral("CARI_ADI")), 321);
            list.cxGrid1->horizontalHeader()->moveSection(list.cxGrid1->horizontalHeader()->visualIndex(
                                                              list.cxGrid1->columnIndex(QStringLiteral("BAKIYE"))), 0);
            list.resize(800, 600);
            list.setAccountGridHeight(150);
            list.Kayder1Click();
            QVERIFY(m_app->dialogs().errors.isEmpty());
            // The stored height is whatever the grid really got, which may differ from the 150
            // asked for. It must be positive.
            QCOMPARE(dm->AyarCARI_LISTE_H->asInteger(), list.accountGridHeight());
            QVERIFY(dm->AyarCARI_LISTE_H->asInteger() > 0);
        }
        TL_Cari again(nullptr);
        QVERIFY(again.cxGrid1->isColumnHidden(again.cxGrid1->columnIndex(QStringLiteral("CARI_ID"))));
        QCOMPARE(again.cxGrid1->columnWidth(again.cxGrid1->columnIndex(QStringLiteral("CARI_ADI"))), 321);
        QCOMPARE(again.cxGrid1->visualColumns().first(), QStringLiteral("BAKIYE"));
        QCOMPARE(again.accountGridHeight(), dm->AyarCARI_LISTE_H->asInteger());
        // The height also reached the AYAR table, not just the dataset in memory.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT CARI_LISTE_H FROM AYAR")).toInt(), again.accountGridHeight());
    }

    // Qt's view fetches more rows only while the last row's cell in the first column shows;
    // a layout that hides that column must not leave the grid at one row.
    void hidingTheFirstColumnKeepsEveryRow()
    {
        QDir(m_app->folder()).mkdir(QStringLiteral("ini"));
        QFile file(m_app->folder() + QStringLiteral("/ini/L_Cari.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A layout with CRLF line ends that hides CARI_ID, the column at index 0.
        file.write("[Column.CARI_ID]\r\nIndex=0\r\nVisible=False\r\nWidth=64\r\n");
        file.close();
        TL_Cari list(nullptr);
        list.resize(1000, 700);
        list.show();
        // The window is shown and sized so the view lays out and fetches rows. QTRY waits until
        // all five have arrived.
        QTRY_COMPARE(list.cxGrid1->model()->rowCount(), 5);
        testing::type(list.edtSource, QStringLiteral("a"));
        // Typing and deleting a letter reloads the list, and all five rows must come back with the
        // column still hidden.
        QTest::keyClick(list.edtSource, Qt::Key_Backspace);
        QTRY_COMPARE(list.cxGrid1->model()->rowCount(), 5);
    }

    void damagedLayoutFileAppliesWhatItCan()
    {
        QDir(m_app->folder()).mkdir(QStringLiteral("ini"));
        QFile file(m_app->folder() + QStringLiteral("/ini/L_CariHareket.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file mixes a junk line, a bad width, an unclosed section heading, an unknown column
        // and out-of-range values. Each readable setting is applied and the rest are passed over.
        file.write("garbage\x01\x02\n[Column.FIS_NO]\nWidth=abc\nVisible=False\n[Column.SN\nIndex=-4\n"
                   "[Column.NOSUCH]\nWidth=10\n[Column.ACIKLAMA]\nWidth=99999\nIndex=999\n");
        file.close();
        TL_Cari list(nullptr);
        QVERIFY(list.cxGrid2->isColumnHidden(list.cxGrid2->columnIndex(QStringLiteral("FIS_NO"))));
        QCOMPARE(list.cxGrid2->columnIndex(QStringLiteral("NOSUCH")), -1);
        // A width of 99999 is not applied, so ACIKLAMA keeps its 62. Its index of 999 still puts
        // it in the last place.
        QCOMPARE(list.cxGrid2->columnWidth(list.cxGrid2->columnIndex(QStringLiteral("ACIKLAMA"))), 62);
        QCOMPARE(list.cxGrid2->visualColumns().last(), QStringLiteral("ACIKLAMA"));
        QVERIFY(m_app->dialogs().shown.isEmpty());
    }

    // A layout that is no regular file (a FIFO would block the window forever, a device would be
    // read without end) leaves the grid as it is.
    void oddLayoutFilesAreLeftAlone()
    {
        QDir(m_app->folder()).mkdir(QStringLiteral("ini"));
        // One layout path is a FIFO and the other a link to /dev/zero. The window must open
        // without hanging, keep both grids' defaults and show no message.
        QCOMPARE(::mkfifo(QFile::encodeName(m_app->folder() + QStringLiteral("/ini/L_Cari.ini")).constData(), 0600), 0);
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_app->folder() + QStringLiteral("/ini/L_CariHareket.ini")));
        TL_Cari list(nullptr);
        QVERIFY(!list.cxGrid1->isColumnHidden(list.cxGrid1->columnIndex(QStringLiteral("CARI_ADI"))));
        QCOMPARE(list.cxGrid2->columnWidth(list.cxGrid2->columnIndex(QStringLiteral("ACIKLAMA"))), 62);
        QVERIFY(m_app->dialogs().shown.isEmpty());
    }

    void missingIniFolderIsReportedAndStoresNoHeight()
    {
        TL_Cari list(nullptr);
        // The second action of each grid's popup menu saves that grid's layout. With no ini folder
        // both report an error, the first naming L_Cari.ini.
        list.PopupMenu1->actions().at(1)->trigger();
        list.PopupMenu2->actions().at(1)->trigger();
        QCOMPARE(m_app->dialogs().errors.size(), 2);
        QVERIFY(m_app->dialogs().errors.first().contains(QStringLiteral("L_Cari.ini")));
        QCOMPARE(dm->Ayar->state(), db::DatasetState::Browse);
        // AYAR was not left in edit, and the height is still the 239 it held before.
        QCOMPARE(dm->AyarCARI_LISTE_H->asInteger(), 239);
    }

    void customizationWindowShowsAndHidesColumns()
    {
        TL_Cari list(nullptr);
        // Each column has a check box in the customization window, labelled with the column name.
        const auto phoneBox = [&list]() -> QCheckBox * {
            for (QCheckBox *box : list.cxGrid1->findChildren<QCheckBox *>()) {
                if (box->text() == QStringLiteral("TELEFON"))
                    return box;
            }
            return nullptr;
        };
        list.PopupMenu1->actions().at(0)->trigger();
        QVERIFY(list.cxGrid1->isCustomizationVisible());
        QVERIFY(phoneBox() && phoneBox()->isChecked());
        phoneBox()->setChecked(false);
        QVERIFY(list.cxGrid1->isColumnHidden(list.cxGrid1->columnIndex(QStringLiteral("TELEFON"))));
        // A second press hides the window; opening it again shows the box still unticked.
        list.PopupMenu1->actions().at(0)->trigger();  // a second press hides the window
        QVERIFY(!list.cxGrid1->isCustomizationVisible());
        list.PopupMenu1->actions().at(0)->trigger();
        QVERIFY(phoneBox() && !phoneBox()->isChecked());
        phoneBox()->setChecked(true);
        QVERIFY(!list.cxGrid1->isColumnHidden(list.cxGrid1->columnIndex(QStringLiteral("TELEFON"))));
    }

    void emptyHeightGivesAnEmptyAccountGrid()
    {
        // An empty value is written as NULL. The grid then gets a height of 0.
        setAyar(QStringLiteral("CARI_LISTE_H"), QString());
        TL_Cari list(nullptr);
        list.resize(800, 600);
        QCOMPARE(list.accountGridHeight(), 0);
    }

    // The card.

    void cardRefusesSavingWithoutCodeAndName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << "" << "" << "Cari Kodu zorunlu alan";
        QTest::newRow("no name") << "K9" << "" << "Cari Adı zorunlu alan";
        // Blanks count as filled: spaces pass the check and the card is saved.
        QTest::newRow("blanks pass") << " " << "  " << "";
        QTest::newRow("both") << "K9" << "YENİ" << "";
    }

    void cardRefusesSavingWithoutCodeAndName()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TL_Cari list(nullptr);
        bool stillOpen = false;
        // The handler types a code and a name and saves with cxButton2. It records whether the
        // card stayed open and, on a refusal, checks that the focus moved to the first missing
        // field. It then leaves with cxButton1, answering yes.
        ui::queueModalHandler([&](QDialog *window) {
            auto *card = qobject_cast<TF_Cari *>(window);
            QCOMPARE(card->windowTitle(), QStringLiteral("[Yeni]-Cari Kart"));
            testing::type(card->cxDBTextEdit1, code);
            testing::type(card->cxDBTextEdit2, name);
            card->cxButton2->click();
            stillOpen = card->isVisible();
            if (!message.isEmpty())
                QCOMPARE(card->focusWidget(), code.isEmpty() ? card->cxDBTextEdit1 : card->cxDBTextEdit2);
            m_app->dialogs().answers = {true};
            card->cxButton1->click();
        });
        list.ToolButton1->click();
        QVERIFY(stillOpen);  // the card stays open after a save too
        QCOMPARE(m_app->dialogs().shown.value(0), message.isEmpty() ? QString() : message);
        const int saved = m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI WHERE CARI_KODU = '%1'").arg(code)).toInt();
        QCOMPARE(saved, message.isEmpty() ? 1 : 0);
        // A saved card closes without a question; an unsaved one asks.
        QCOMPARE(m_app->dialogs().shown.contains(TF_Cari::kAbandonQuestion), !message.isEmpty());
        QCOMPARE(UnsavedChanges, 0);
        QCOMPARE(dm->Q_Cari->state(), db::DatasetState::Browse);
        if (message.isEmpty())
            QCOMPARE(m_app->scalar(QStringLiteral("SELECT AKTIFLIK FROM CARI WHERE CARI_KODU = '%1'").arg(code)).toInt(), 1);
    }

    void codeGeneration_data()
    {
        QTest::addColumn<QVariant>("prefix");
        QTest::addColumn<QVariant>("counter");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("newCounter");
        // The code is the prefix followed by the counter plus 1, and the new counter is stored. An
        // empty counter gives 1, and an empty prefix gives the number alone.
        QTest::newRow("prefix and counter") << QVariant("C") << QVariant(41) << "" << "C42" << 42;
        QTest::newRow("empty counter") << QVariant("C") << QVariant() << "" << "C1" << 1;
        QTest::newRow("empty prefix") << QVariant() << QVariant(5) << "" << "6" << 6;
        // A code already typed is kept and the counter is not used.
        QTest::newRow("a code already there") << QVariant("C") << QVariant(41) << "MEVCUT" << "MEVCUT" << 41;
        // An 18-character prefix plus "12345" is cut to 20 characters, "ÇOK-UZUN-BİR-ÖNEK-12". The
        // counter still becomes 12345.
        QTest::newRow("cut to 20") << QVariant("ÇOK-UZUN-BİR-ÖNEK-") << QVariant(12344) << "" << "ÇOK-UZUN-BİR-ÖNEK-12" << 12345;
    }

    void codeGeneration()
    {
        QFETCH(QVariant, prefix);
        QFETCH(QVariant, counter);
        QFETCH(QString, code);
        QFETCH(QString, result);
        QFETCH(int, newCounter);
        setNum(prefix, counter);
        TL_Cari list(nullptr);
        ui::queueModalHandler([&](QDialog *window) {
            auto *card = qobject_cast<TF_Cari *>(window);
            testing::type(card->cxDBTextEdit1, code);
            // SpeedButton1 generates the code into the code editor.
            card->SpeedButton1->click();
            QCOMPARE(card->cxDBTextEdit1->text(), result);
            QCOMPARE(dm->NumN_CARI_KODU->asInteger(), newCounter);
            testing::type(card->cxDBTextEdit2, QStringLiteral("AD"));
            card->cxButton2->click();
            card->close();
        });
        list.ToolButton1->click();
        // Saving the card also wrote the new counter to NUM.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT N_CARI_KODU FROM NUM")).toInt(), newCounter);
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI WHERE CARI_KODU = '%1'").arg(result)).toInt(), 1);
    }

    void abandoningAfterCodeGenerationKeepsTheCounter()
    {
        setNum(QStringLiteral("C"), 41);
        TL_Cari list(nullptr);
        bool askedNo = false;
        ui::queueModalHandler([&](QDialog *window) {
            auto *card = qobject_cast<TF_Cari *>(window);
            card->SpeedButton1->click();
            // The answers are used in order: No to the first abandon question, Yes to the second.
            m_app->dialogs().answers = {false, true};
            card->cxButton1->click();  // No: the card stays with its input
            askedNo = card->isVisible() && card->cxDBTextEdit1->text() == QStringLiteral("C42") && UnsavedChanges == 1;
            card->cxButton1->click();  // Yes
        });
        list.ToolButton1->click();
        QVERIFY(askedNo);
        QCOMPARE(m_app->dialogs().shown, (QStringList{TF_Cari::kAbandonQuestion, TF_Cari::kAbandonQuestion}));
        // Abandoning gives back the counter the generated C42 took, both in NUM and in memory. No
        // account was added.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT N_CARI_KODU FROM NUM")).toInt(), 41);
        QCOMPARE(dm->NumN_CARI_KODU->asInteger(), 41);
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI")).toInt(), 5);
        QCOMPARE(dm->Q_Cari->recordCount(), 5);
        QCOMPARE(UnsavedChanges, 0);
    }

    void abandonUndoesOnlyWhatFollowedTheSave()
    {
        TL_Cari list(nullptr);
        list.ToolButton31->click();  // ABC TİCARET
        ui::queueModalHandler([&](QDialog *window) {
            auto *card = qobject_cast<TF_Cari *>(window);
            QCOMPARE(card->windowTitle(), QStringLiteral("[Düzelt]-Cari Kart"));
            QCOMPARE(UnsavedChanges, 0);
            card->cxDBTextEdit3->setFocus();
            // The phone is typed and saved; only the description typed after the save is undone on
            // abandon.
            testing::type(card->cxDBTextEdit3, QStringLiteral("0212"));
            QCOMPARE(UnsavedChanges, 1);
            card->cxButton2->click();
            testing::type(card->cxDBTextEdit7, QStringLiteral("sonra"));
            m_app->dialogs().answers = {true};
            card->cxButton1->click();
        });
        list.ToolButton2->click();
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT TELEFON FROM CARI WHERE CARI_ID = %1").arg(m_abc)).toString(),
                 QStringLiteral("0212"));
        // ACIKLAMA stays NULL in the database and empty in the list, while the saved phone shows
        // in both.
        QVERIFY(m_app->scalar(QStringLiteral("SELECT ACIKLAMA FROM CARI WHERE CARI_ID = %1").arg(m_abc)).isNull());
        QCOMPARE(dm->Q_CariACIKLAMA->asString(), QString());
        QCOMPARE(dm->Q_CariTELEFON->asString(), QStringLiteral("0212"));
    }

    // AYAR is one row for every user: the stored grid height is committed at once, so another
    // user's login (which writes AYAR) is not refused, and a card abandoned later keeps it.
    void storedGridHeightIsCommittedAtOnce()
    {
        QDir(m_app->folder()).mkdir(QStringLiteral("ini"));
        TL_Cari list(nullptr);
        list.resize(800, 600);
        list.setAccountGridHeight(123);
        list.Kayder1Click();
        const int height = list.accountGridHeight();
        QCOMPARE(dm->AyarCARI_LISTE_H->asInteger(), height);
        m_app->exec(QStringLiteral("UPDATE AYAR SET KULLANICI = 'ikinci'"));  // would fail on a held row
        ui::queueModalHandler([&](QDialog *window) {
            m_app->dialogs().answers = {true};
            window->close();
        });
        list.ToolButton1->click();  // a new card, closed at once: the append set the flag
        QCOMPARE(m_app->dialogs().shown, QStringList{TF_Cari::kAbandonQuestion});
        // Reopening reads AYAR from the database again, showing that the height outlived the
        // abandoned card.
        dm->Ayar->close();
        dm->Ayar->open();
        QCOMPARE(dm->AyarCARI_LISTE_H->asInteger(), height);
    }

    void nameEditorFollowsUpperCaseMode()
    {
        setAyar(QStringLiteral("CARIADI_CHAR"), QStringLiteral("True"));
        TL_Cari list(nullptr);
        ui::queueModalHandler([&](QDialog *window) {
            auto *card = qobject_cast<TF_Cari *>(window);
            // In capitals mode the name editor applies Turkish capitals as keys are typed. The
            // description editor, cxDBTextEdit7, keeps what is typed.
            testing::type(card->cxDBTextEdit2, QStringLiteral("şişli ıslak"));
            testing::type(card->cxDBTextEdit7, QStringLiteral("küçük i"));
            QCOMPARE(card->cxDBTextEdit2->text(), QStringLiteral("ŞİŞLİ ISLAK"));
            QCOMPARE(card->cxDBTextEdit7->text(), QStringLiteral("küçük i"));
            m_app->dialogs().answers = {true};
            card->close();
        });
        list.ToolButton1->click();
        // No handler left means the card really opened and used it.
        QCOMPARE(ui::pendingModalHandlers(), 0);
    }

    // The card keeps the account's e-mail address and payment term beside CARI: saved with the
    // card and shown again; a wrong address is told and the card keeps what was typed; emptied, it
    // is gone and the term stays.
    void cardKeepsTheEmailAddress()
    {
        const int account = m_app->addAccount(QStringLiteral("E1"), QStringLiteral("POSTA A.Ş."));
        TL_Cari list(nullptr);
        QVERIFY(dm->Q_Cari->locate(QStringLiteral("CARI_ID"), account));
        // The helper opens the account's card and returns the address it showed. Given a text, it
        // sets the term to 45, retypes the address, saves, and checks that the editor still holds
        // what was typed. It always leaves with yes answered.
        const auto editCard = [&](const std::optional<QString> &typed) {
            QString shown;
            ui::queueModalHandler([&](QDialog *window) {
                auto *card = qobject_cast<TF_Cari *>(window);
                shown = card->emailEdit->text();
                if (typed) {
                    card->termEdit->setValue(45);
                    card->emailEdit->clear();
                    testing::type(card->emailEdit, *typed);
                    card->cxButton2->click();
                    QCOMPARE(card->emailEdit->text(), *typed);
                }
                m_app->dialogs().answers = {true};
                card->cxButton1->click();
            });
            list.ToolButton2->click();
            return shown;
        };
        const auto stored = [&] {
            return m_app->scalar(QStringLiteral("SELECT EPOSTA FROM CARI_EK WHERE CARI_ID = %1").arg(account)).toString();
        };
        editCard(QStringLiteral("muhasebe@posta.com.tr"));
        QCOMPARE(stored(), QStringLiteral("muhasebe@posta.com.tr"));
        // Opened and left without a change, the card shows the stored address and asks nothing.
        QCOMPARE(editCard(std::nullopt), QStringLiteral("muhasebe@posta.com.tr"));
        QVERIFY(m_app->dialogs().shown.isEmpty());
        // A malformed address is reported with the text from data::emailProblem, and the stored
        // address stays as it was.
        editCard(QStringLiteral("muhasebe posta.com.tr"));
        QCOMPARE(m_app->dialogs().shown.value(0), data::emailProblem(QStringLiteral("muhasebe posta.com.tr")));
        QCOMPARE(stored(), QStringLiteral("muhasebe@posta.com.tr"));
        // An emptied address leaves no non-null EPOSTA for the account, while the term of 45 saved
        // earlier stays.
        editCard(QString());
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI_EK WHERE CARI_ID = %1 AND EPOSTA IS NOT NULL").arg(account)).toInt(), 0);
        QCOMPARE(data::accountTerm(*dm->IBDatabase, account), 45);
    }

    // "İçe Aktar": the headings guessed, the preview as rows will be stored with why one is
    // refused, the choice to write the good rows, the columns remembered for the next file.
    void importWindowChecksThenWrites()
    {
        QDir(m_app->folder()).mkpath(QStringLiteral("ini"));
        const QString path = m_app->folder() + QStringLiteral("/aktar.csv");
        QFile csv(path);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // A header line and three rows; the second row has a code but no name.
        csv.write("Hesap Kodu;Firma Ad\xc4\xb1;Tel;Devir;Taraf\nY1;YEN\xc4\xb0 A.\xc5\x9e.;0212;1.000,50;B\nY2;;;;\nY3;\xc3\x87INAR;;250;A\n");
        csv.close();
        {
            TF_IceAktar window(nullptr);
            window.openFile(path);
            const auto chosen = [&](const char *key) { return window.findChild<QComboBox *>(QString::fromLatin1(key))->currentText(); };
            // Each field's box shows the guessed column as its letter followed by its heading.
            QCOMPARE(chosen("CARI_KODU"), QStringLiteral("A: Hesap Kodu"));
            QCOMPARE(chosen("CARI_ADI"), QStringLiteral("B: Firma Adı"));
            QCOMPARE(chosen("BAKIYE") + u'/' + chosen("BT"), QStringLiteral("D: Devir/E: Taraf"));
            QCOMPARE(window.preview->rowCount(), 3);
            const int last = window.preview->columnCount() - 1;
            QCOMPARE(window.preview->item(1, last)->text(), QStringLiteral("Cari adı boş."));
            QCOMPARE(window.preview->item(2, 4)->text(), QStringLiteral("-250,00"));  // Satır, Kod, Ad, Telefon, Bakiye
            auto *phone = window.findChild<QComboBox *>(QStringLiteral("TELEFON"));
            // The entry with data -1 maps the field to no column, so the preview drops the phone
            // column.
            phone->setCurrentIndex(phone->findData(-1));
            QCOMPARE(window.preview->columnCount(), last);  // the phone column gone from the preview
            window.checkButton->click();
            QVERIFY2(window.status->text().startsWith(QStringLiteral("1 satır reddedilecek:\n3. satır: Cari adı boş.")),
                     qPrintable(window.status->text()));
            QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI WHERE CARI_KODU LIKE 'Y%'")).toInt(), 0);
            // Choice 0 is the first option the import question offers; the two good rows are
            // written.
            m_app->dialogs().choices = {0};
            window.importButton->click();
            QVERIFY(window.lastResult().written);
            QVERIFY(m_app->dialogs().errors.isEmpty());
        }
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI WHERE CARI_KODU LIKE 'Y%'")).toInt(), 2);
        // Y1 has 1.000,50 and Y3 has 250 on side A, which counts as -250, so together 1000.50 -
        // 250 = 750.5.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT SUM(BAKIYE) FROM CARI WHERE CARI_KODU LIKE 'Y%'")).toDouble(), 750.5);
        // The phone column was unmapped, so Y1's phone stays NULL.
        QVERIFY(m_app->scalar(QStringLiteral("SELECT TELEFON FROM CARI WHERE CARI_KODU = 'Y1'")).isNull());
        TF_IceAktar again(nullptr);
        again.openFile(path);
        // The new window picks up the mapping chosen last time, here no phone column.
        QCOMPARE(again.findChild<QComboBox *>(QStringLiteral("TELEFON"))->currentData().toInt(), -1);  // as chosen last time

        // Vouchers into the accounts just made.
        const QString vouchers = m_app->folder() + QStringLiteral("/fisler.csv");
        QFile fis(vouchers);
        QVERIFY(fis.open(QIODevice::WriteOnly));
        // A credit of 500,50 for Y1 on a real date, and one for Y3 on 31 February, which is
        // refused.
        fis.write("Kod;Tarih;Alacak\nY1;02.01.2026;500,50\nY3;31.02.2026;1\n");
        fis.close();
        // Mode 1 imports vouchers; their field boxes are named with a "fis_" prefix.
        again.mode->setCurrentIndex(1);
        again.openFile(vouchers);
        QCOMPARE(again.findChild<QComboBox *>(QStringLiteral("fis_ALACAK"))->currentText(), QStringLiteral("C: Alacak"));
        QCOMPARE(again.preview->rowCount(), 2);
        QVERIFY(again.preview->item(1, again.preview->columnCount() - 1)->text().startsWith(QStringLiteral("Tarih \"31.02.2026\"")));
        m_app->dialogs().choices = {0};
        again.importButton->click();
        QVERIFY2(again.status->text().startsWith(QStringLiteral("1 fiş eklendi")), qPrintable(again.status->text()));
        // Y1's balance of 1000.50 less the 500.50 credit leaves 500.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT BAKIYE FROM CARI WHERE CARI_KODU = 'Y1'")).toDouble(), 500.0);
    }

    void enterMovesThroughTheCard()
    {
        TL_Cari list(nullptr);
        ui::queueModalHandler([&](QDialog *window) {
            auto *card = qobject_cast<TF_Cari *>(window);
            card->activateWindow();
            card->cxDBTextEdit1->setFocus();
            // Return moves the focus through this order, from the code editor down to the save
            // button.
            const QList<QWidget *> order = {card->cxDBTextEdit2, card->cxDBTextEdit3, card->cxDBTextEdit4,
                                            card->cxDBTextEdit5, card->cxDBTextEdit6, card->cxDBTextEdit7,
                                            card->cxDBTextEdit8, card->cxDBTextEdit9, card->cxDBMemo1, card->emailEdit,
                                            card->termEdit, card->cxButton2};
            QWidget *at = card->cxDBTextEdit1;
            for (QWidget *next : order) {
                QTest::keyClick(at, Qt::Key_Return);
                QCOMPARE(card->focusWidget(), next);
                at = next;
            }
            m_app->dialogs().answers = {true};
            card->close();
        });
        list.ToolButton1->click();
        QCOMPARE(ui::pendingModalHandlers(), 0);
    }

private:
    // Writes one column of the single AYAR row, with an empty value written as NULL. Ayar is then
    // reopened so the program sees the new value.
    void setAyar(const QString &column, const QString &value)
    {
        m_app->exec(QStringLiteral("UPDATE AYAR SET %1 = %2").arg(column, value.isEmpty() ? QStringLiteral("NULL") : u'\'' + value + u'\''));
        dm->Ayar->close();
        dm->Ayar->open();
    }

    // Sets the code prefix and counter in NUM, with a null QVariant written as NULL. Num is then
    // reopened.
    void setNum(const QVariant &prefix, const QVariant &counter)
    {
        m_app->exec(QStringLiteral("UPDATE NUM SET M_CARI_KODU = %1, N_CARI_KODU = %2")
                        .arg(prefix.isNull() ? QStringLiteral("NULL") : u'\'' + prefix.toString() + u'\'',
                             counter.isNull() ? QStringLiteral("NULL") : counter.toString()));
        dm->Num->close();
        dm->Num->open();
    }

    // Made in init and reset in cleanup, so each test row gets its own.
    std::unique_ptr<testing::AppFixture> m_app;
    int m_abc = 0;
};

QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
