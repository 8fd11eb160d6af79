/*
 * Drives the voucher windows through the account list (TL_Cari) against a fixture database, and
 * checks both what the windows show and what reaches CARI_HAREKET and the CARI totals. init builds
 * a fresh AppFixture with one account and two vouchers, debit 100 and credit 30, so every test
 * starts from totals of 100/30 and a balance of 70. The voucher window runs modally, so a test
 * queues a handler with ui::queueModalHandler before clicking a list button. The handler types
 * into the window, copies what it sees out by reference, and the test compares those values after
 * the click returns. Message boxes are scripted through m_app->dialogs(): answers are queued
 * before the action that asks, and shown and errors record what was said.
 */
#include <appfixture.h>
#include <typing.h>

#include <accounts/u_F_CHAlacak.h>
#include <accounts/u_F_CHBorc.h>
#include <accounts/u_L_Cari.h>
#include <data/Degiskenler.h>
#include <data/u_dm.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>
#include <ui/datagrid.h>
#include <ui/dbeditors.h>
#include <ui/inputhint.h>
#include <ui/modal.h>

#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

// Each slot gets a fresh fixture from init, so no test sees rows or dataset state left by another.
class TestVouchers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Rebuilt before every data row too, so each row starts from the same two vouchers rather
        // than from the previous row's save.
        m_app = std::make_unique<testing::AppFixture>();
        m_account = m_app->addAccount(QStringLiteral("K1"), QStringLiteral("ÇAĞLAR TİCARET"));
        // m_old keeps the SN of the 100 debit voucher; with the 30 credit one the account starts
        // at debit 100, credit 30 and balance 70, the base every expected total is computed from.
        m_old = m_app->addVoucher(m_account, 100, 0, QStringLiteral("2026-01-05"));
        m_app->addVoucher(m_account, 0, 30, QStringLiteral("2026-01-06"));
    }

    void cleanup() { m_app.reset(); }

    void newVoucherIsSavedAndShownWithTheDatabasesTotals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<double>("debit");
        QTest::addColumn<double>("credit");
        // Expected totals add the typed amount to the starting 100/30: 100 + 1234.56 = 1334.56 on
        // debit; the credit row gives 30 + 45.5 = 75.5; the negative row lowers debit to 100 - 10
        // = 90.
        QTest::newRow("debit, grouped") << 1 << "1.234,56" << 1334.56 << 30.0;
        QTest::newRow("credit") << 2 << "45,5" << 100.0 << 75.5;
        QTest::newRow("negative correction") << 1 << "-10" << 90.0 << 30.0;
    }

    void newVoucherIsSavedAndShownWithTheDatabasesTotals()
    {
        QFETCH(int, kind);
        QFETCH(QString, amount);
        QFETCH(double, debit);
        QFETCH(double, credit);
        TL_Cari list(nullptr);
        QString title, group, balanceShown, focused;
        bool closed = false;
        QStringList types;
        // Runs once the next modal window opens, inside that window's loop; every value it
        // collects is compared only after the tool button click below returns.
        ui::queueModalHandler([&](QDialog *window) {
            auto *voucher = qobject_cast<VoucherWindow *>(window);
            title = voucher->windowTitle();
            group = voucher->GroupBox2->title();
            focused = voucher->focusWidget() ? voucher->focusWidget()->objectName() : QString();
            for (int i = 0; i < voucher->LookupComboBox->count(); ++i)
                types << voucher->LookupComboBox->itemText(i);
            // A new voucher is dated today before anything is typed.
            QCOMPARE(dm->Q_CariHareketTARIH->asDateTime(), QDate::currentDate().startOfDay());
            testing::type(voucher->cxDBTextEdit1, QStringLiteral("F-7"));
            voucher->LookupComboBox->setFocus();
            // One Down press in the type box ends on the first listed type, which is what the
            // saved ISLEM_TIPI is compared with.
            QTest::keyClick(voucher->LookupComboBox, Qt::Key_Down);
            testing::type(voucher->cxDBTextEdit2, amount);
            testing::type(voucher->cxDBTextEdit3, QStringLiteral("açıklama"));
            voucher->cxButton2->click();
            // Read right after saving: a window still visible would mean the save was refused.
            closed = !voucher->isVisible();
            balanceShown = voucher->cxDBLabel3->text() + u' ' + voucher->cxDBLabel4->text();
        });
        (kind == 1 ? list.ToolButton5 : list.ToolButton6)->click();
        QVERIFY(closed);
        QCOMPARE(title, kind == 1 ? QStringLiteral("[Yeni]-Cari Borç Fişi") : QStringLiteral("[Yeni]-Cari Alacak Fişi"));
        QCOMPARE(group, kind == 1 ? QStringLiteral("Borç Fiş") : QStringLiteral("Alacak Fiş"));
        QCOMPARE(focused, QStringLiteral("TARIH"));
        QCOMPARE(types, kind == 1 ? (QStringList{QStringLiteral("SATIŞ FATURASI"), QStringLiteral("NAKİT ÖDEME")})
                                  : (QStringList{QStringLiteral("TAHSİLAT"), QStringLiteral("ALIŞ FATURASI")}));
        QVERIFY(m_app->dialogs().shown.isEmpty());

        // arg with two arguments fills %1 with the literal text "%1" and %2 with the SN, leaving a
        // template whose column each later arg fills, e.g. SELECT FIS_NO FROM CARI_HAREKET WHERE
        // SN = <LastSavedSN>.
        const QString saved = QStringLiteral("SELECT %1 FROM CARI_HAREKET WHERE SN = %2").arg(QStringLiteral("%1"), QString::number(LastSavedSN));
        QCOMPARE(m_app->scalar(saved.arg(QStringLiteral("TURU_ID"))).toString(), QString::number(kind));
        QCOMPARE(m_app->scalar(saved.arg(QStringLiteral("FIS_NO"))).toString(), QStringLiteral("F-7"));
        QCOMPARE(m_app->scalar(saved.arg(QStringLiteral("ISLEM_TIPI"))).toString(), types.value(0));
        QCOMPARE(m_app->scalar(saved.arg(QStringLiteral("ACIKLAMA"))).toString(), QStringLiteral("açıklama"));
        QCOMPARE(m_app->scalar(saved.arg(QStringLiteral("CARI_ID"))).toInt(), m_account);
        // The other amount stays empty.
        QVERIFY(m_app->scalar(saved.arg(kind == 1 ? QStringLiteral("ALACAK") : QStringLiteral("BORC"))).isNull());
        // The totals are read from the database after the save, so they show whether the new row
        // was counted exactly once: for the grouped debit row BORC is 1334.56 and ALACAK stays 30.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT BORC FROM CARI WHERE CARI_ID = %1").arg(m_account)).toDouble(), debit);
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT ALACAK FROM CARI WHERE CARI_ID = %1").arg(m_account)).toDouble(), credit);

        // The saved voucher is the current row, and the totals shown are those the database keeps.
        QCOMPARE(dm->Q_CariHareketSN->asInteger(), LastSavedSN);
        // Browse state means the insert was posted, not left pending in the dataset.
        QCOMPARE(dm->Q_CariHareket->state(), db::DatasetState::Browse);
        // The grid's current row must follow the dataset's, so the saved voucher is the
        // highlighted one.
        QCOMPARE(list.cxGrid2->currentIndex().row(), dm->Q_CariHareket->currentRow());
        // The balance is debit minus credit, e.g. 1334.56 - 30 = 1304.56 for the first row and 90
        // - 30 = 60 for the negative one.
        QCOMPARE(dm->Q_CariBAKIYE->asFloat(), debit - credit);
        QCOMPARE(balanceShown, dm->Q_CariBAKIYE->displayText() + u' ' + dm->Q_CariBT->asString());
        QCOMPARE(UnsavedChanges, 0);
    }

    void existingVoucherSavedUnchangedIsRewrittenAndCommitted()
    {
        // TURU_ID 1 makes the edit command open the debit window, which the qobject_cast to
        // TF_CHBorc below requires.
        m_app->exec(QStringLiteral("UPDATE CARI_HAREKET SET TURU_ID = 1 WHERE SN = %1").arg(m_old));
        TL_Cari list(nullptr);
        // The list opens with m_old as the current voucher, so ToolButton7 edits it.
        QCOMPARE(dm->Q_CariHareketSN->asInteger(), m_old);
        QString title;
        QWidget *focused = nullptr;
        QWidget *panel = nullptr;
        ui::queueModalHandler([&](QDialog *window) {
            auto *voucher = qobject_cast<TF_CHBorc *>(window);
            QVERIFY(voucher);
            title = voucher->windowTitle();
            focused = voucher->focusWidget();
            panel = voucher->Panel1;
            // Unfocused, the amount shows two decimals; focused, it shows the bare number; it
            // returns to two decimals once focus moves to the save button.
            QCOMPARE(voucher->cxDBTextEdit2->text(), QStringLiteral("100,00"));
            // setFocus in a window that is not active does not move focus yet, so the window is
            // activated first.
            QApplication::setActiveWindow(voucher);
            voucher->cxDBTextEdit2->setFocus();  // the editor shows the plain number to type over
            QCOMPARE(voucher->cxDBTextEdit2->text(), QStringLiteral("100"));
            voucher->cxButton2->setFocus();
            QCOMPARE(voucher->cxDBTextEdit2->text(), QStringLiteral("100,00"));
            voucher->cxButton2->click();
        });
        list.ToolButton7->click();
        QCOMPARE(title, QStringLiteral("[Düzelt]-Cari Borç Fişi"));
        // An existing voucher opens with focus on Panel1, not on an editor.
        QCOMPARE(focused, panel);
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT TURU_ID FROM CARI_HAREKET WHERE SN = %1").arg(m_old)).toString(),
                 QStringLiteral("1"));
        // Saving unchanged must leave BAKIYE at 100 - 30 = 70: the rewritten row is counted once,
        // not added again.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT BAKIYE FROM CARI WHERE CARI_ID = %1").arg(m_account)).toDouble(), 70.0);
        QCOMPARE(dm->Q_CariHareketSN->asInteger(), m_old);
        QVERIFY(m_app->dialogs().shown.isEmpty());
    }

    // No amount, or a zero one, records nothing: refused like a blank.
    // A voucher's own due date is kept beside it: ticked and saved, shown again on editing, and
    // gone once unticked; the hint tells the account's term that counts without one.
    void ownDueDateIsKeptBesideTheVoucher()
    {
        // A 45-day term for the account supplies the hint shown beside an unticked due date.
        m_app->exec(QStringLiteral("INSERT INTO CARI_EK (CARI_ID, VADE_GUN) VALUES (%1, 45)").arg(m_account));
        TL_Cari list(nullptr);
        QVERIFY(dm->Q_CariHareket->locate(QStringLiteral("SN"), m_old));
        // Opens m_old, records what the window shows before any change (the due date as
        // dd.MM.yyyy, or "-" when unticked, then the hint), applies the requested tick and date,
        // and saves.
        const auto edit = [&](std::optional<QDate> due) {
            QString shown;
            ui::queueModalHandler([&](QDialog *window) {
                auto *voucher = qobject_cast<VoucherWindow *>(window);
                shown = (voucher->ownDue->isChecked() ? voucher->dueEdit->date().toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("-"))
                        + u' ' + voucher->termHint->text();
                voucher->ownDue->setChecked(due.has_value());
                if (due)
                    voucher->dueEdit->setDate(*due);
                voucher->cxButton2->click();
            });
            list.ToolButton7->click();
            return shown;
        };
        // A missing or null value converts to an invalid QDate.
        const auto stored = [&] {
            return m_app->scalar(QStringLiteral("SELECT VADE_TARIHI FROM CARI_HAREKET_EK WHERE SN = %1").arg(m_old)).toDate();
        };
        // First edit: nothing stored yet, so "-" precedes the hint; the ticked date of 1 March
        // 2026 is then saved.
        QCOMPARE(edit(QDate(2026, 3, 1)), QStringLiteral("- boşsa: tarih + 45 gün"));
        QCOMPARE(stored(), QDate(2026, 3, 1));
        // Second edit shows the stored date ticked, then unticks it, which must remove the stored
        // date.
        QCOMPARE(edit(std::nullopt), QStringLiteral("01.03.2026 boşsa: tarih + 45 gün"));
        QVERIFY(!stored().isValid());
        QVERIFY(m_app->dialogs().shown.isEmpty());
    }

    void emptyAmountIsRefusedAndTheVoucherStaysUnsaved_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << "" << "Tutar zorunlu alandır";
        QTest::newRow("blanks") << "   " << "Tutar zorunlu alandır";
        // Zero amounts, "-0,00" included, get their own message rather than the one for blanks;
        // both keep the window open.
        QTest::newRow("zero") << "0" << "Tutar sıfır olamaz: sıfır tutarlı bir fiş hiçbir şey kaydetmez.";
        QTest::newRow("zero with decimals") << "-0,00" << "Tutar sıfır olamaz: sıfır tutarlı bir fiş hiçbir şey kaydetmez.";
    }

    void emptyAmountIsRefusedAndTheVoucherStaysUnsaved()
    {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        TL_Cari list(nullptr);
        bool open = false;
        bool focusInAmount = false;
        ui::queueModalHandler([&](QDialog *window) {
            auto *voucher = qobject_cast<VoucherWindow *>(window);
            window->activateWindow();
            testing::type(voucher->cxDBTextEdit2, amount);
            voucher->cxButton2->click();
            open = voucher->isVisible();
            focusInAmount = voucher->focusWidget() == voucher->cxDBTextEdit2;
            // The refused save leaves the dataset inserting with one unsaved change counted, so
            // the cancel button below has to ask.
            QCOMPARE(dm->Q_CariHareket->state(), db::DatasetState::Insert);
            QCOMPARE(UnsavedChanges, 1);
            // The Yes answer is queued before cxButton1 asks the abandon question.
            m_app->dialogs().answers = {true};
            voucher->cxButton1->click();
        });
        list.ToolButton5->click();
        QVERIFY(open);
        QVERIFY(focusInAmount);
        // Exactly two boxes, the refusal and then the abandon question, and the table still holds
        // only init's two rows.
        QCOMPARE(m_app->dialogs().shown, (QStringList{message, VoucherWindow::kAbandonQuestion}));
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI_HAREKET")).toInt(), 2);
    }

    void abandoningAsksAndYesDiscardsOnlyTheVoucher()
    {
        TL_Cari list(nullptr);
        bool keptAfterNo = false;
        ui::queueModalHandler([&](QDialog *window) {
            auto *voucher = qobject_cast<VoucherWindow *>(window);
            testing::type(voucher->cxDBTextEdit2, QStringLiteral("500"));
            // Answers are consumed in order: No for the button, Yes for the close box.
            m_app->dialogs().answers = {false, true};
            voucher->cxButton1->click();  // No: the window stays with its input
            keptAfterNo = voucher->isVisible() && voucher->cxDBTextEdit2->text() == QStringLiteral("500")
                          && dm->Q_CariHareket->state() == db::DatasetState::Insert;
            voucher->close();  // the close box asks the same
        });
        list.ToolButton6->click();
        QVERIFY(keptAfterNo);
        QCOMPARE(m_app->dialogs().shown, (QStringList{VoucherWindow::kAbandonQuestion, VoucherWindow::kAbandonQuestion}));
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI_HAREKET")).toInt(), 2);
        // Yes cancels only the new voucher: the dataset still holds init's two rows and is back in
        // Browse.
        QCOMPARE(dm->Q_CariHareket->recordCount(), 2);
        QCOMPARE(dm->Q_CariHareket->state(), db::DatasetState::Browse);
        QCOMPARE(UnsavedChanges, 0);

        // An existing voucher opened and closed untouched asks nothing; a change is undone on Yes.
        m_app->dialogs().shown.clear();
        // Closing an untouched existing voucher must not ask anything.
        ui::queueModalHandler([&](QDialog *window) { window->close(); });
        list.ToolButton7->click();
        QVERIFY(m_app->dialogs().shown.isEmpty());
        ui::queueModalHandler([&](QDialog *window) {
            auto *voucher = qobject_cast<VoucherWindow *>(window);
            voucher->cxDBTextEdit2->selectAll();
            // selectAll followed by typing replaces 100 with 7, a change the close has to ask
            // about.
            testing::type(voucher->cxDBTextEdit2, QStringLiteral("7"));
            voucher->close();
        });
        list.ToolButton7->click();
        QCOMPARE(m_app->dialogs().shown, QStringList{VoucherWindow::kAbandonQuestion});
        // The changed amount is not kept: both the dataset and the table still hold 100.
        QCOMPARE(dm->Q_CariHareketBORC->asFloat(), 100.0);
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT BORC FROM CARI_HAREKET WHERE SN = %1").arg(m_old)).toDouble(), 100.0);
    }

    void amountEditorInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("problem");
        // Accepted text uses a comma for decimals and dots only between groups of three digits;
        // "1.234,56" stores 1234.56, and "1,500" stores 1.5 because trailing zeros add no third
        // decimal.
        QTest::newRow("grouped") << "1.234,56" << true << 1234.56 << "";
        QTest::newRow("plain comma") << "1234,56" << true << 1234.56 << "";
        QTest::newRow("whole") << "1234" << true << 1234.0 << "";
        QTest::newRow("negative") << "-12,5" << true << -12.5 << "";
        // Thirteen whole digits and two decimals, fifteen in all, is the largest accepted;
        // seventeen digits are refused.
        QTest::newRow("fifteen digits") << "9.999.999.999.999,99" << true << 9999999999999.99 << "";
        QTest::newRow("letters") << "12a" << false << 0.0 << "yalnız rakam";
        QTest::newRow("two commas") << "1,2,3" << false << 0.0 << "birden çok ondalık virgül";
        // "12.34" is refused as a misplaced grouping dot rather than read as a decimal point.
        QTest::newRow("dot as decimal") << "12.34" << false << 0.0 << "üç basamakta bir";
        QTest::newRow("dot after comma") << "1,234.5" << false << 0.0 << "virgülden sonra nokta";
        QTest::newRow("NaN") << "NaN" << false << 0.0 << "yalnız rakam";
        QTest::newRow("infinity") << "inf" << false << 0.0 << "yalnız rakam";
        QTest::newRow("exponent") << "1e400" << false << 0.0 << "yalnız rakam";
        QTest::newRow("more than a double keeps") << "12345678901234567" << false << 0.0 << "en çok 15 basamak";
        QTest::newRow("trailing zeros") << "1,500" << true << 1.5 << "";
        QTest::newRow("a fraction of a kuruş") << "0,005" << false << 0.0 << "en çok 2 ondalık";
        QTest::newRow("three decimals, grouped") << "1.234.567,891" << false << 0.0 << "en çok 2 ondalık";
    }

    void amountEditorInput()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(double, stored);
        QFETCH(QString, problem);
        TL_Cari list(nullptr);
        QString hint;
        bool open = false;
        ui::queueModalHandler([&](QDialog *window) {
            auto *voucher = qobject_cast<VoucherWindow *>(window);
            testing::type(voucher->cxDBTextEdit2, typed);
            // ui::inputProblem gives the editor's current complaint, empty when the text is
            // accepted.
            hint = ui::inputProblem(voucher->cxDBTextEdit2);
            QCOMPARE(voucher->cxDBTextEdit2->text(), typed);  // refused input stays to be mended
            voucher->cxButton2->click();
            open = voucher->isVisible();
            // Yes is queued for the close that follows a refused save; an accepted save closes the
            // window without asking.
            m_app->dialogs().answers = {true};
            if (open)
                voucher->close();
        });
        list.ToolButton5->click();
        // Only a voucher saved by this test has an SN above m_old + 1; when none was saved, the
        // fixture's scalar gives "<no row>".
        const QVariant saved = m_app->scalar(QStringLiteral("SELECT BORC FROM CARI_HAREKET WHERE SN > %1").arg(m_old + 1));
        if (accepted) {
            QVERIFY(!open);
            QVERIFY(hint.isEmpty());
            QCOMPARE(saved.toDouble(), stored);
            QVERIFY(m_app->dialogs().shown.isEmpty());
        } else {
            QVERIFY(open);
            // On failure, QVERIFY2 prints the whole hint.
            QVERIFY2(hint.contains(problem), qPrintable(hint));
            QVERIFY(hint.startsWith(QStringLiteral("Tutar: ")));
            QCOMPARE(m_app->dialogs().shown.value(0), hint);  // said again, as a message, at "Kaydet"
            QCOMPARE(saved.toString(), QStringLiteral("<no row>"));
        }
    }

    // Left, the amount reads as it will print ("1.234,56"); refused text keeps saying why under
    // the editor, wherever the focus goes, until it is mended.
    void amountEditorShowsItsFormatAndWhyItRefuses()
    {
        TL_Cari list(nullptr);
        QString leftShows, backShows, hintText, keptText;
        bool hintAfterLeaving = false, hintAfterAWhile = false, hintAfterMending = true;
        ui::queueModalHandler([&](QDialog *window) {
            auto *voucher = qobject_cast<VoucherWindow *>(window);
            window->activateWindow();
            QApplication::setActiveWindow(window);
            QLineEdit *amount = voucher->cxDBTextEdit2;
            amount->setFocus();
            testing::type(amount, QStringLiteral("1234,56"));
            voucher->cxDBTextEdit3->setFocus();
            leftShows = amount->text();
            amount->setFocus();
            backShows = amount->text();
            amount->selectAll();
            testing::type(amount, QStringLiteral("12.34"));
            voucher->cxDBTextEdit3->setFocus();
            QWidget *hint = ui::problemHint(amount);
            hintAfterLeaving = hint && hint->isVisible();
            // The hint must still show after a pause, not only flash as the editor loses focus.
            QTest::qWait(200);
            hint = ui::problemHint(amount);
            hintAfterAWhile = hint && hint->isVisible();
            hintText = hint ? qobject_cast<QLabel *>(hint)->text() : QString();
            keptText = amount->text();
            amount->setFocus();
            amount->selectAll();
            testing::type(amount, QStringLiteral("12,34"));
            // Mending the text removes the hint altogether rather than just hiding it.
            hintAfterMending = ui::problemHint(amount) != nullptr;
            m_app->dialogs().answers = {true};
            voucher->close();
        });
        list.ToolButton5->click();
        QCOMPARE(leftShows, QStringLiteral("1.234,56"));
        QCOMPARE(backShows, QStringLiteral("1234,56"));
        QVERIFY(hintAfterLeaving);
        QVERIFY(hintAfterAWhile);
        QVERIFY2(hintText.contains(QStringLiteral("üç basamakta bir")), qPrintable(hintText));
        QCOMPARE(keptText, QStringLiteral("12.34"));
        QVERIFY(!hintAfterMending);
    }

    void nonFiniteAmountsNeverReachTheTotals()
    {
        TL_Cari list(nullptr);
        // NaN, infinity and text must be refused by the field itself, before any post; cancel
        // drops the appended row on each pass.
        for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
            dm->Q_CariHareket->append();
            QVERIFY_THROWS_EXCEPTION(fb::Error, dm->Q_CariHareketBORC->setValue(bad));
            QVERIFY_THROWS_EXCEPTION(fb::Error, dm->Q_CariHareketBORC->setValue(QStringLiteral("abc")));
            dm->Q_CariHareket->cancel();
        }
        // Nor do fractions of a kuruş that no statement would show.
        dm->Q_CariHareket->append();
        // A third decimal is refused even on large values; the good values come back unchanged,
        // including the fifteen-digit 9999999999999.99.
        for (const double bad : {0.005, 1234567.891, -0.001})
            QVERIFY_THROWS_EXCEPTION(fb::Error, dm->Q_CariHareketALACAK->setValue(bad));
        for (const double good : {1234567.89, -10.0, 0.1, 9999999999999.99}) {
            dm->Q_CariHareketALACAK->setValue(good);
            QCOMPARE(dm->Q_CariHareketALACAK->asFloat(), good);
        }
        dm->Q_CariHareket->cancel();
        // Another program writing through the API is stopped by the database itself.
        for (const double bad : {std::nan(""), -std::numeric_limits<double>::infinity()}) {
            // A separate connection bypasses the field checks, so only the database stands between
            // the value and the row.
            fb::Connection other;
            other.setDatabaseName(m_app->databasePath());
            fb::Statement update(&other, QStringLiteral("UPDATE CARI_HAREKET SET BORC = :B WHERE SN = %1").arg(m_old));
            // Our own layers refuse the value, so its bytes go into the message by hand.
            const fb::Column &column = update.input().column(0);
            // A null indicator of 0 marks the parameter as not null, so the engine receives the
            // raw double.
            const short notNull = 0;
            std::memcpy(update.inputBuffer() + column.offset, &bad, sizeof bad);
            std::memcpy(update.inputBuffer() + column.nullOffset, &notNull, sizeof notNull);
            QVERIFY_THROWS_EXCEPTION(fb::Error, update.execute());
        }
        // After every refusal the account's debit total is still init's 100.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT BORC FROM CARI WHERE CARI_ID = %1").arg(m_account)).toDouble(), 100.0);
    }

    void editOpensTheWindowOfTheVouchersKind_data()
    {
        QTest::addColumn<QString>("turuId");
        QTest::addColumn<QString>("window");
        // TURU_ID 1 opens the debit window; 2, 7 and NULL all open the credit window; a
        // non-numeric value opens none and reports one error.
        QTest::newRow("1 debit") << "1" << "F_CHBorc";
        QTest::newRow("2 credit") << "2" << "F_CHAlacak";
        QTest::newRow("7 credit") << "7" << "F_CHAlacak";
        QTest::newRow("empty credit") << "" << "F_CHAlacak";
        QTest::newRow("not a number") << "x" << "";
    }

    void editOpensTheWindowOfTheVouchersKind()
    {
        QFETCH(QString, turuId);
        QFETCH(QString, window);
        // An empty value becomes SQL NULL; anything else is quoted, so the non-numeric "x" is
        // stored as text.
        m_app->exec(QStringLiteral("UPDATE CARI_HAREKET SET TURU_ID = %1 WHERE SN = %2")
                        .arg(turuId.isEmpty() ? QStringLiteral("NULL") : u'\'' + turuId + u'\'')
                        .arg(m_old));
        TL_Cari list(nullptr);
        QString opened;
        ui::queueModalHandler([&](QDialog *w) {
            opened = w->objectName();
            w->close();
        });
        // The double-click slot is called directly and edits the current voucher.
        list.cxGrid2DBTableView1CellDblClick();
        QCOMPARE(opened, window);
        QCOMPARE(m_app->dialogs().errors.size(), window.isEmpty() ? 1 : 0);
        // When no window opened, the queued handler was never used, so it is removed before it can
        // answer a later window.
        if (window.isEmpty())
            ui::clearModalHandlers();
    }

    void newVoucherNeedsAnAccount()
    {
        // Every account gets AKTIFLIK = 2 before the list is built.
        m_app->exec(QStringLiteral("UPDATE CARI SET AKTIFLIK = 2"));
        TL_Cari list(nullptr);
        // No handler is queued: the command must show one message and open no window, leaving the
        // dataset in Browse.
        list.ToolButton5->click();
        QCOMPARE(ui::pendingModalHandlers(), 0);
        QCOMPARE(m_app->dialogs().shown.size(), 1);
        QCOMPARE(dm->Q_CariHareket->state(), db::DatasetState::Browse);
    }

private:
    // Rebuilt in init and destroyed in cleanup; tests reach the database through its scalar and
    // exec.
    std::unique_ptr<testing::AppFixture> m_app;
    // CARI_ID of the single account that init adds.
    int m_account = 0;
    // SN of init's 100 debit voucher, the one the edit tests open.
    int m_old = 0;
};

// Generates main, which runs each private slot with init before it and cleanup after it.
QTEST_MAIN(TestVouchers)
#include "tst_vouchers.moc"
