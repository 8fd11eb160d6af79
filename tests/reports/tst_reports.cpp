/*
 * Tests the account reports end to end: statements, the account list, balance letters and their
 * replies, aging, the report designer and preview, and the velkora-report command-line tool. Each
 * test gets a fresh AppFixture from init, which holds four accounts and four vouchers whose
 * balances most expectations are built on. The tests click the real windows' buttons and answer
 * the modal windows this opens with handlers queued through ui::queueModalHandler before the
 * click. They share the global data module dm and its queries, and the fixture's dialog recorder
 * with its shown, errors, fileNames and choices lists. Results are read from a prepared page's
 * text, from PDFs through pdftotext and pdfinfo, or from files the tool writes, and the tool runs
 * only after dm's connection is dropped.
 */
#include <appfixture.h>
#include <environment.h>
#include <testdb.h>
#include <typing.h>

#include <accounts/u_L_Cari.h>
#include <data/Degiskenler.h>
#include <data/company.h>
#include <data/accountmail.h>
#include <data/letters.h>
#include <data/statements.h>
#include <data/u_dm.h>
#include <db/turkishsearch.h>
#include <params/u_F_Firma.h>
#include <reports/aging.h>
#include <reports/u_L_Yaslandirma.h>
#include <reports/u_L_Mutabakat.h>
#include <reports/u_r_CariListe.h>
#include <report/designer.h>
#include <db/field.h>
#include <fb/connection.h>
#include <report/preview.h>
#include <report/template.h>
#include <ui/datagrid.h>
#include <ui/gridexport.h>
#include <ui/modal.h>
#include <db/query.h>
#include <fb/statement.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Copies the three shipped templates from the source tree into folder/rapor, creating that folder
// first. The statement looks its template up there, as the ScratchText1 check in the first test
// shows. QFile::copy's result is ignored, so a source template that is missing leaves only its
// copy absent, and no error is raised here.
void copyTemplates(const QString &folder)
{
    QDir(folder).mkpath(QStringLiteral("rapor"));
    for (const char *name : {"CariExtre.fr3", "CariListe.fr3", "Mutabakat.fr3"})
        QFile::copy(QStringLiteral(VELKORA_SOURCE_DIR "/rapor/") + QString::fromLatin1(name),
                    folder + QStringLiteral("/rapor/") + QString::fromLatin1(name));
}

// Runs pdftotext with -layout and "-" so the text arrives on stdout. On a 20 s timeout or a
// non-zero exit it returns a marker holding stderr, so a later contains check fails and its
// message shows why.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Formats a value with the same "#,##0.00" pattern through db::formatNumber, so the tests can
// compare their own sums with the report's printed figures as text, for example the
// brought-forward -75 in carriedForwardAcrossPages.
QString money(double value)
{
    return db::formatNumber(value, QStringLiteral("#,##0.00"));
}

// Returns pdfinfo's stdout without checking the exit code. The tests only look in it for the
// document title, and an empty result just fails that check.
QString pdfInfo(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}

// Each private slot is a QtTest test. init and cleanup bracket every test, and every row of a
// *_data slot, so data rows never see each other's accounts or vouchers.
class TestReports : public QObject
{
    Q_OBJECT

private slots:
    // Builds the shared book. ABC GIDA has 1500.50 debit and then 500 credit, so it owes 1000.50.
    // ABD MOBİLYA owes 99 from March. ALİ ŞEN has a 75 credit, so we owe it. AKIN YAPI has no
    // vouchers. The tests' figures come from these, such as the list total 1000.50 + 99 - 75 =
    // 1024.50.
    void init()
    {
        m_app = std::make_unique<testing::AppFixture>();
        // The templates must be in place before any window is built, since every report test opens
        // one of them from folder/rapor.
        copyTemplates(m_app->folder());
        // addAccount returns the new CARI_ID, which is kept so tests can locate the row in
        // dm->Q_Cari or in a window's dataset.
        m_ali = m_app->addAccount(QStringLiteral("C1"), QStringLiteral("ALİ ŞEN"));
        m_abc = m_app->addAccount(QStringLiteral("C2"), QStringLiteral("ABC GIDA"));
        m_abd = m_app->addAccount(QStringLiteral("C3"), QStringLiteral("ABD MOBİLYA"));
        m_app->addAccount(QStringLiteral("C4"), QStringLiteral("AKIN YAPI"));  // no vouchers
        // The arguments are account, debit, credit and date. The 1.000,50 closing balance in the
        // first test confirms this debit-then-credit order.
        m_app->addVoucher(m_abc, 1500.5, 0, QStringLiteral("2026-01-10"));
        m_app->addVoucher(m_abc, 0, 500, QStringLiteral("2026-02-11"));
        m_app->addVoucher(m_abd, 99, 0, QStringLiteral("2026-03-12"));
        m_app->addVoucher(m_ali, 0, 75, QStringLiteral("2026-04-13"));
        // Only ABC gets a tax number, so statements can tell its header apart from ABD's, which
        // has none.
        m_app->exec(QStringLiteral("UPDATE CARI SET VERGI_NO = '9876543210' WHERE CARI_ID = %1").arg(m_abc));
    }

    // Destroying the fixture after every test, and after every data row, is what gives the next
    // one a fresh book and a fresh recorder.
    void cleanup() { m_app.reset(); }

    // Typing "ab" narrows the list to ABC GIDA and ABD MOBİLYA, so the statement must use the
    // located row and not the first match. Printing must also leave the list's cursor and
    // dm->dataset2's binding as they were, and show no message.
    void statementReportsTheSelectedAccountOfTheSearch()
    {
        TL_Cari list(nullptr);
        testing::type(list.edtSource, QStringLiteral("ab"));
        QCOMPARE(dm->Q_Cari->recordCount(), 2);
        QVERIFY(dm->Q_Cari->locate(QStringLiteral("CARI_ID"), m_abc));
        const int row = dm->Q_Cari->currentRow();
        QString text;
        // The handler is queued before the click and runs when the preview opens. It keeps page
        // 0's text and closes the preview so that the click can return.
        ui::queueModalHandler([&](QDialog *window) {
            auto *preview = qobject_cast<report::PreviewWindow *>(window);
            QVERIFY(preview);
            text = preview->report().pageText(0);
            preview->close();
        });
        list.ToolButton18->click();
        // The statement records the template path it used in ScratchText1, and that path is the
        // copy made in init, not the source tree.
        QCOMPARE(ScratchText1, m_app->folder() + QStringLiteral("/rapor/CariExtre.fr3"));
        QVERIFY2(text.contains(QStringLiteral("ABC GIDA")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("9876543210")));
        QVERIFY(text.contains(QStringLiteral("1.500,50")));
        QVERIFY(text.contains(QStringLiteral("1.000,50")));  // the running balance after the credit
        QVERIFY(text.contains(QStringLiteral("Kapanış bakiyesi: 1.000,50 Borçlu")));
        QVERIFY(!text.contains(QStringLiteral("ABD MOBİLYA")));
        // ABD's only figure is 99, so finding "99,00" would mean another account's vouchers got
        // into ABC's statement.
        QVERIFY(!text.contains(QStringLiteral("99,00")));
        // The statement moves the shared query to print, and it must come back to the row the user
        // had.
        QCOMPARE(dm->Q_Cari->currentRow(), row);
        QCOMPARE(dm->dataset2->dataSet(), dm->Q_CariHareket);
        QVERIFY(m_app->dialogs().shown.isEmpty());
    }

    // The business's own details, typed once in "Firma Bilgileri", head the statement and the list;
    // before that the shipped templates print no sample company. A logo that is no image is refused.
    void businessDetailsHeadTheShippedTemplates()
    {
        // A page's text, and how many pictures it shows after it ("\n<pictures: 1>").
        const auto withPictures = [](const report::PreparedReport &report) {
            // value(0) gives an empty page when the report has none, so the count is then 0 and
            // the text check decides. Only image items whose image actually decoded are counted.
            const QList<report::Item> &items = report.pages.value(0).items;
            const auto pictures = std::count_if(items.begin(), items.end(), [](const report::Item &item) {
                return item.kind == report::Item::Kind::Image && !item.image.isNull();
            });
            return report.pageText(0) + QStringLiteral("\n<pictures: %1>").arg(pictures);
        };
        // Builds a new TL_Cari on each call, so the second call prints with the company details as
        // saved in between. A failed locate returns a marker that the checks then print.
        const auto statementText = [&]() -> QString {
            TL_Cari list(nullptr);
            if (!dm->Q_Cari->locate(QStringLiteral("CARI_ID"), m_abc))
                return QStringLiteral("<account not found>");
            QString text;
            ui::queueModalHandler([&](QDialog *window) {
                text = withPictures(qobject_cast<report::PreviewWindow *>(window)->report());
                window->close();
            });
            list.ToolButton18->click();
            return text;
        };
        // Before any company data exists, the statement must show neither the sample name, nor the
        // sample tax number, nor any picture.
        const QString before = statementText();
        QVERIFY2(!before.contains(QStringLiteral("ÖRNEK")) && !before.contains(QStringLiteral("1234567890"))
                     && before.endsWith(QStringLiteral("<pictures: 0>")),
                 qPrintable(before));

        QTemporaryDir dir;
        // The first file carries a .png name but holds text, so the refusal has to come from its
        // content and not its extension.
        const QString notImage = dir.filePath(QStringLiteral("logo.png"));
        QFile bad(notImage);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("resim değil");
        bad.close();
        const QString image = dir.filePath(QStringLiteral("gercek.png"));
        // A real 40x20 picture. Its size is checked again after it has been stored in and read
        // back from the database.
        QImage pixels(40, 20, QImage::Format_RGB32);
        pixels.fill(Qt::darkCyan);
        QVERIFY(pixels.save(image));
        {
            TF_Firma window(nullptr);
            // Editor 0 holds the company name, which is read back as UNVAN, and editor 4 holds the
            // tax number, which prints as "Vergi No: …".
            testing::type(window.editors.at(0), QStringLiteral("ŞİMŞEK GIDA A.Ş."));
            testing::type(window.editors.at(4), QStringLiteral("1112223334"));
            // fileNames answers the file choosers in order. The first logo click gets the text
            // file, and the second gets the real image.
            m_app->dialogs().fileNames = {notImage, image};
            window.chooseLogoButton->click();
            // The refused file is reported through the recorder's shown messages, with "okunamadı"
            // in the text.
            QVERIFY2(m_app->dialogs().shown.last().contains(QStringLiteral("okunamadı")), qPrintable(m_app->dialogs().shown.last()));
            window.chooseLogoButton->click();
            // The remove button is only enabled once a readable logo has been taken.
            QVERIFY(window.removeLogoButton->isEnabled());
            window.saveButton->click();
            QVERIFY(m_app->dialogs().errors.isEmpty());
        }
        // Reads the company back straight from the database, so the check covers what was stored
        // and not just what the window holds.
        const data::Company saved = data::readCompany(*dm->IBDatabase);
        QCOMPARE(saved.text.value(QStringLiteral("UNVAN")), QStringLiteral("ŞİMŞEK GIDA A.Ş."));
        QVERIFY(QImage::fromData(saved.logo).size() == QSize(40, 20));
        const QString after = statementText();
        QVERIFY2(after.contains(QStringLiteral("ŞİMŞEK GIDA A.Ş.")) && after.contains(QStringLiteral("Vergi No: 1112223334"))
                     && after.endsWith(QStringLiteral("<pictures: 1>")),
                 qPrintable(after));
        // The account list's report must carry the same name and the logo as the statement does.
        Tr_CariListe report(nullptr);
        QString listText;
        ui::queueModalHandler([&](QDialog *window) {
            listText = withPictures(qobject_cast<report::PreviewWindow *>(window)->report());
            window->close();
        });
        report.cxButton1->click();
        QVERIFY2(listText.contains(QStringLiteral("ŞİMŞEK GIDA A.Ş.")) && listText.endsWith(QStringLiteral("<pictures: 1>")),
                 qPrintable(listText));

        // The designer offers them beside the fields; a double click places one.
        TL_Cari list(nullptr);
        QString placed;
        QStringList offered;
        // ToolButton27 opens the designer. If the "Firma" group is not found exactly once, offered
        // stays empty and the check below fails, printing the empty list.
        ui::queueModalHandler([&](QDialog *window) {
            auto *designer = qobject_cast<report::DesignerWindow *>(window);
            const QList<QTreeWidgetItem *> groups = designer->fieldList()->findItems(QStringLiteral("Firma"), Qt::MatchExactly);
            if (groups.size() == 1) {
                for (int i = 0; i < groups.first()->childCount(); ++i)
                    offered << groups.first()->child(i)->text(0);
                // Emitting the double-click signal places the first company field. The selected
                // object's Text then shows what was placed.
                emit designer->fieldList()->itemDoubleClicked(groups.first()->child(0), 0);
                placed = designer->selected().attribute(QStringLiteral("Text"));
            }
            designer->close();
        });
        list.ToolButton27->click();
        // The name and tax number are offered as fields, while the logo is not.
        QVERIFY2(offered.contains(QStringLiteral("Unvan")) && offered.contains(QStringLiteral("VergiNo"))
                     && !offered.contains(QStringLiteral("Logo")),
                 qPrintable(offered.join(u',')));
        QVERIFY(placed.startsWith(QStringLiteral("[Firma.")));
    }

    // The balance at the end of a day: vouchers at its first and last second count, one at the
    // next midnight does not, deleted vouchers never; an account without vouchers is closed.
    void balanceAtADate_data()
    {
        // The expected balances at the end of each date. Before 31.05 there is nothing, so 0. On
        // 31.05 it is 100 + 30 = 130, because the deleted 999 is left out. From 01.06 on it is 130
        // - 100 = 30.
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("balance");
        QTest::newRow("the day before") << QDate(2026, 5, 30) << 0.0;
        QTest::newRow("the day") << QDate(2026, 5, 31) << 130.0;
        QTest::newRow("the next day") << QDate(2026, 6, 1) << 30.0;
        QTest::newRow("much later") << QDate(2030, 1, 1) << 30.0;
    }

    void balanceAtADate()
    {
        QFETCH(QDate, date);
        QFETCH(double, balance);
        // A new account per data row, so only this row's vouchers count. init resets the fixture,
        // which means the code C9 never repeats.
        const int account = m_app->addAccount(QStringLiteral("C9"), QStringLiteral("SINIR HESAP"));
        // Inserts a voucher by SQL. A zero amount is stored as NULL, TURU_ID is '1' for a debit
        // and '2' for a credit, and active goes to AKTIFLIK, where 2 marks a deleted voucher. The
        // first arg fills %1, and the four strings fill %2 to %5.
        const auto voucher = [&](const char *when, double debit, double credit, int active) {
            m_app->exec(QStringLiteral("INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, ALACAK, TURU_ID, TARIH, AKTIFLIK) VALUES "
                                       "(GEN_ID(CARI_HAREKET_SN_GEN, 1), %1, %2, %3, '%4', '%5', %6)")
                            .arg(account)
                            .arg(debit > 0 ? QString::number(debit) : QStringLiteral("NULL"),
                                 credit > 0 ? QString::number(credit) : QStringLiteral("NULL"),
                                 debit > 0 ? QStringLiteral("1") : QStringLiteral("2"), QString::fromLatin1(when))
                            .arg(active));
        };
        voucher("2026-05-31 00:00:00", 100, 0, 1);
        voucher("2026-05-31 23:59:59", 30, 0, 1);
        voucher("2026-05-31 12:00:00", 999, 0, 2);  // deleted
        voucher("2026-06-01 00:00:00", 0, 100, 1);
        QCOMPARE(data::balanceAt(*dm->IBDatabase, account, date), balance);
        // An account with no vouchers at all must give 0.0 and not fail, at every date of the
        // data.
        QCOMPARE(data::balanceAt(*dm->IBDatabase, m_app->addAccount(QStringLiteral("C10"), QStringLiteral("BOŞ")), date), 0.0);
    }

    // "Mutabakat" from the list: the letter of the current account at the date asked, with our
    // details, the counterparty's, the balance with its side and in words, and the reply part.
    void balanceLetterOfTheCurrentAccount()
    {
        // The company name is written straight into the database and committed, and dm reloads it
        // so the letter prints it.
        data::Company company;
        company.text.insert(QStringLiteral("UNVAN"), QStringLiteral("ŞİMŞEK GIDA A.Ş."));
        data::writeCompany(*dm->IBDatabase, company);
        dm->IBDatabase->commitRetaining();
        dm->loadCompany();
        TL_Cari list(nullptr);
        QVERIFY(dm->Q_Cari->locate(QStringLiteral("CARI_ID"), m_abc));
        // Two handlers are queued in order: the first answers the date dialog, and the second
        // reads the preview. When the preview has no pages, the recorded errors become the text,
        // so a failing check shows them.
        const auto letterAt = [&](const QDate &date) {
            QString text;
            ui::queueModalHandler([&](QDialog *window) {
                window->findChild<QDateEdit *>(QStringLiteral("date"))->setDate(date);
                window->accept();
            });
            ui::queueModalHandler([&](QDialog *window) {
                const report::PreparedReport &pages = qobject_cast<report::PreviewWindow *>(window)->report();
                text = pages.pageCount() > 0 ? pages.pageText(0) : m_app->dialogs().errors.join(u'\n');
                window->close();
            });
            list.letterButton->click();
            return text;
        };
        // On 11.02 ABC stands at 1500.50 - 500 = 1000.50 debit. That amount must also appear in
        // words, and with the reply part of the letter.
        const QString february = letterAt(QDate(2026, 2, 11));
        for (const QString &expected : {QStringLiteral("ŞİMŞEK GIDA A.Ş."), QStringLiteral("CARİ HESAP MUTABAKAT MEKTUBU"),
                                        QStringLiteral("Sayın ABC GIDA"), QStringLiteral("9876543210"),
                                        QStringLiteral("11.02.2026 tarihi itibarıyla kayıtlarımıza göre cari hesabınız 1.000,50 TL borçlu bakiye vermektedir."),
                                        QStringLiteral("Yalnız: bin Türk lirası elli kuruş."), QStringLiteral("bir ay içinde"),
                                        QStringLiteral("ile mutabıkız.")})
            QVERIFY2(february.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + february));
        // On 10.01 only the 1500.50 debit has been made.
        QVERIFY2(letterAt(QDate(2026, 1, 10)).contains(QStringLiteral("1.500,50 TL borçlu")), "");
        // 31.12.2025 comes before every voucher, so the letter says the account is closed at 0,00.
        QVERIFY(letterAt(QDate(2025, 12, 31)).contains(QStringLiteral("0,00 TL ile kapalıdır")));
        QVERIFY(m_app->dialogs().errors.isEmpty());
    }

    // accounts lists what must be written. On 28.02 only ABC has a balance, since ABD's voucher is
    // in March and ALİ's in April. At year end every account with vouchers has one, and AKIN YAPI
    // does not.
    void batchLetters_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("onePdf");
        QTest::addColumn<QStringList>("accounts");  // with a balance then, in the list's order
        QTest::newRow("February, one PDF") << QDate(2026, 2, 28) << true << QStringList{QStringLiteral("ABC GIDA")};
        QTest::newRow("year end, a PDF each")
            << QDate(2026, 12, 31) << false
            << QStringList{QStringLiteral("C1 ALİ ŞEN"), QStringLiteral("C2 ABC GIDA"), QStringLiteral("C3 ABD MOBİLYA")};
        QTest::newRow("before any voucher") << QDate(2025, 12, 31) << true << QStringList();
    }

    // "Mutabakat" for the list's accounts: a letter for each one whose balance at the date is not
    // closed, and none for the others; with nothing to write the user is told so.
    void batchLetters()
    {
        QFETCH(QDate, date);
        QFETCH(bool, onePdf);
        QFETCH(QStringList, accounts);
        TL_Cari list(nullptr);
        // One PDF goes to a file, and a PDF per account goes to a folder. That folder has to
        // exist, because fileNames only answers the chooser.
        const QString target = m_app->folder() + (onePdf ? QStringLiteral("/mektuplar.pdf") : QStringLiteral("/mektuplar"));
        if (!onePdf)
            QVERIFY(QDir().mkpath(target));
        m_app->dialogs().fileNames = {target};
        ui::queueModalHandler([&](QDialog *options) {
            options->findChild<QDateEdit *>(QStringLiteral("date"))->setDate(date);
            // The scope radios are named "scope" followed by the enum's integer value.
            options->findChild<QRadioButton *>(QStringLiteral("scope%1").arg(int(onePdf ? LetterOptions::Scope::OnePdf : LetterOptions::Scope::PerAccount)))
                ->setChecked(true);
            options->accept();
        });
        list.letterButton->click();
        QVERIFY(m_app->dialogs().errors.isEmpty());
        // With nothing to write, the user is told "bakiyesi yok" and no file or folder is made at
        // the target.
        if (accounts.isEmpty()) {
            QVERIFY2(m_app->dialogs().shown.last().contains(QStringLiteral("bakiyesi yok")), qPrintable(m_app->dialogs().shown.last()));
            QVERIFY(!QFile::exists(target));
            return;
        }
        QCOMPARE(m_app->dialogs().shown.last(), QStringLiteral("%1 mektup yazıldı: %2").arg(accounts.size()).arg(target));
        const QString day = date.toString(QStringLiteral("dd.MM.yyyy"));
        if (onePdf) {
            const QString text = pdfText(target);
            // Each letter prints its title once, so the number of titles equals the number of
            // letters in the combined PDF.
            QCOMPARE(int(text.count(QStringLiteral("CARİ HESAP MUTABAKAT MEKTUBU"))), accounts.size());
            QVERIFY(text.contains(QStringLiteral("1.000,50 TL borçlu")));
            return;
        }
        QStringList expected;
        for (const QString &account : accounts)
            expected << account + QStringLiteral(" - Mutabakat ") + day + QStringLiteral(".pdf");
        // The files are compared in name order, as "code name - Mutabakat dd.MM.yyyy.pdf". The
        // first one is therefore ALİ ŞEN's, whose 75 credit shows as "alacaklı".
        QCOMPARE(QDir(target).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name), expected);
        QVERIFY(pdfText(target + u'/' + expected.first()).contains(QStringLiteral("75,00 TL alacaklı")));
    }

    // "Mutabakat Cevapları": the letters of a date with what came back. A reply typed in its window
    // is kept with who recorded it and the difference; a figure that is no number keeps the
    // window open; an account whose balance is closed shows once it has a reply; the list exports.
    void repliesOfTheLettersOfADate()
    {
        // Runs the statement from data::sessionUser with ID 1 before the window opens. The reply's
        // KAYDEDEN is expected to read "admin" below.
        fb::Statement who(dm->IBDatabase, data::sessionUser());
        who.setParameter(QStringLiteral("ID"), 1);
        who.open();
        who.fetch();
        who.closeCursor();
        const QDate day(2026, 12, 31);
        // At 31.12.2026 three accounts have a balance, so three letters, all still without a
        // reply.
        TL_Mutabakat window(nullptr, day);
        QCOMPARE(window.summary->text(), QStringLiteral("3 mektup: 0 mutabık, 0 mutabık değil, 3 cevap yok"));
        QVERIFY(window.letters->locate(QStringLiteral("CARI_ID"), m_abc));
        bool stayedOpen = false;
        ui::queueModalHandler([&](QDialog *dialog) {
            // state2 stands for the disagreeing answer, which the DURUM cell reads back as
            // "Mutabık değil".
            dialog->findChild<QRadioButton *>(QStringLiteral("state2"))->click();
            auto *theirs = dialog->findChild<QLineEdit *>(QStringLiteral("theirs"));
            // "1.0,00" is not a valid figure. Saving it must keep the dialog open and tell the
            // user once, after which the dialog is saved with "1.000,00".
            testing::type(theirs, QStringLiteral("1.0,00"));
            testing::type(dialog->findChild<QLineEdit *>(QStringLiteral("note")), QStringLiteral("Kur farkı işlenmemiş"));
            // Clicks every push button labelled "Kaydet". The dialog is found by its texts, since
            // its buttons have no object names.
            const auto save = [&] {
                for (QPushButton *button : dialog->findChildren<QPushButton *>())
                    if (button->text() == QStringLiteral("Kaydet"))
                        button->click();
            };
            save();
            stayedOpen = dialog->isVisible();
            theirs->clear();
            testing::type(theirs, QStringLiteral("1.000,00"));
            save();
        });
        window.replyButton->click();
        QVERIFY(stayedOpen);
        QCOMPARE(m_app->dialogs().shown.size(), 1);  // the wrong figure, told
        QVERIFY(m_app->dialogs().errors.isEmpty());
        const auto cell = [&](const char *field) { return window.letters->fieldByName(QString::fromLatin1(field))->displayText(); };
        QCOMPARE(window.letters->fieldByName(QStringLiteral("CARI_ID"))->asInteger(), m_abc);
        QCOMPARE(cell("DURUM"), QStringLiteral("Mutabık değil"));
        QCOMPARE(cell("BAKIYE") + u' ' + cell("TARAF"), QStringLiteral("1.000,50 borçlu"));
        QCOMPARE(cell("KARSI_BAKIYE") + u' ' + cell("KARSI_TARAF"), QStringLiteral("1.000,00 borçlu"));
        // The difference is our 1000.50 less their 1000.00, so 0.50.
        QCOMPARE(cell("FARK"), QStringLiteral("0,50"));
        QCOMPARE(cell("ACIKLAMA"), QStringLiteral("Kur farkı işlenmemiş"));
        QCOMPARE(cell("KAYDEDEN"), QStringLiteral("admin"));

        // AKIN YAPI's balance is closed, so it has no letter until a reply exists for this date.
        const int akin = m_app->scalar(QStringLiteral("SELECT CARI_ID FROM CARI WHERE CARI_KODU = 'C4'")).toInt();
        data::Reply agreed;
        agreed.state = data::ReplyState::Agreed;
        data::writeReply(*dm->IBDatabase, akin, day, agreed);
        dm->IBDatabase->commitRetaining();
        window.reload();
        // The agreed reply adds AKIN as a fourth letter. That makes one agreed (AKIN), one not
        // agreed (ABC) and two with no reply (ALİ, ABD).
        QCOMPARE(window.summary->text(), QStringLiteral("4 mektup: 1 mutabık, 1 mutabık değil, 2 cevap yok"));
        QCOMPARE(window.letters->fieldByName(QStringLiteral("CARI_ID"))->asInteger(), m_abc);  // the row stays
        // Changing the date reloads the list. At 28.02 only ABC has a balance, and its reply
        // belongs to 31.12, so it counts as unanswered.
        window.date->setDate(QDate(2026, 2, 28));
        QCOMPARE(window.summary->text(), QStringLiteral("1 mektup: 0 mutabık, 0 mutabık değil, 1 cevap yok"));

        window.date->setDate(day);
        const QString csv = m_app->folder() + QStringLiteral("/cevaplar.csv");
        // Exports the grid as it shows at 31.12. The fields are separated by ";", and AKIN's row
        // has a zero balance and an empty side, as expected below.
        QVERIFY(ui::exportGrid(window.grid, csv, ui::ExportFormat::Csv, nullptr));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString exported = QString::fromUtf8(file.readAll());
        for (const QString &expected : {QStringLiteral("Durum"), QStringLiteral("Cevap yok"), QStringLiteral("Mutabık değil"),
                                        QStringLiteral("AKIN YAPI;0,00;;Mutabık")})
            QVERIFY2(exported.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + exported));
    }

    void mailingAStatement_data()
    {
        QTest::addColumn<bool>("launcher");
        QTest::newRow("the desktop's mail launcher") << true;
        QTest::newRow("no launcher") << false;
    }

    // "E-posta ile gönder" in the preview writes the statement as a PDF and hands it, with a
    // subject and the account's address, to xdg-email; without one the user learns where the PDF is.
    void mailingAStatement()
    {
        QFETCH(bool, launcher);
        // bin becomes the only PATH entry for the click. The launcher is therefore either the
        // script written here or not found at all.
        const QString bin = m_app->folder() + QStringLiteral("/bin");
        QVERIFY(QDir().mkpath(bin));
        const QString log = m_app->folder() + QStringLiteral("/xdg-email.log");
        if (launcher) {
            QFile script(bin + QStringLiteral("/xdg-email"));
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Writes each argument on its own line to a .part file and then moves it into place,
            // so the log only appears when complete. The test polls for it below.
            script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.part'\n/bin/mv '%1.part' '%1'\n")
                             .arg(log).toUtf8());
            script.close();
            script.setPermissions(script.permissions() | QFile::ExeOwner);
        }
        // The PATH holder is reset right after the click, so the narrowed PATH never outlives the
        // statement run, even when a later check returns early.
        auto path = std::make_unique<testing::EnvironmentKept>("PATH");
        qputenv("PATH", bin.toLocal8Bit());
        // The account's address is stored and committed, so that the mail action can hand it over
        // as the recipient.
        data::setAccountEmail(*dm->IBDatabase, m_abc, QStringLiteral("muhasebe@abcgida.com.tr"));
        dm->IBDatabase->commitRetaining();
        TL_Cari list(nullptr);
        QVERIFY(dm->Q_Cari->locate(QStringLiteral("CARI_ID"), m_abc));
        QString title;
        // The window title is captured because it is both the mail subject and the PDF's file
        // name. A missing or disabled "mail" action fails here, inside the handler.
        ui::queueModalHandler([&](QDialog *window) {
            title = window->windowTitle();
            auto *mail = window->findChild<QAction *>(QStringLiteral("mail"));
            QVERIFY(mail && mail->isEnabled());
            mail->trigger();
            window->close();
        });
        list.ToolButton18->click();
        path.reset();
        // Without a launcher, exactly one error is recorded and it names xdg-email.
        if (!launcher) {
            QCOMPARE(m_app->dialogs().errors.size(), 1);
            QVERIFY2(m_app->dialogs().errors.first().contains(QStringLiteral("xdg-email bulunamadı")), qPrintable(m_app->dialogs().errors.first()));
            return;
        }
        QVERIFY(m_app->dialogs().errors.isEmpty());
        // The launcher's script may finish after the click returns, so the log is awaited for up
        // to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 10000);
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList arguments = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Six arguments, in this order: --utf8, --subject, the title, --attach, the PDF's path and
        // the address.
        QCOMPARE(arguments.size(), 6);
        QCOMPARE(arguments.mid(0, 2), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject")}));
        QCOMPARE(arguments.at(2), title);
        QCOMPARE(arguments.at(3), QStringLiteral("--attach"));
        QVERIFY(arguments.at(4).endsWith(u'/' + title + QStringLiteral(".pdf")));
        QVERIFY(pdfText(arguments.at(4)).contains(QStringLiteral("ABC GIDA")));
        QCOMPARE(arguments.at(5), QStringLiteral("muhasebe@abcgida.com.tr"));
    }

    // Worked example, row 1: charges of 100, 200 and 300 and a payment of 150. The payment clears
    // the 100 and 50 of the 200. What is left is 150 from 01.02, 58 days old at 31.03, and 300
    // from 01.03, 30 days old. The average delay is (150·58 + 300·30) / 450 = 39.33.
    void agingAsOfADate_data()
    {
        // Vouchers as "TARIH|BORC|ALACAK|own due date"; the CSV row of the account as of 31.03.2026.
        QTest::addColumn<int>("term");
        QTest::addColumn<QStringList>("vouchers");
        QTest::addColumn<QString>("row");
        // Rows follow the tool's header: code, name, side, balance, not yet due, then 1-30, 31-60,
        // 61-90, 91-180, over 180, the average days overdue and the oldest open date.
        const QString head = QStringLiteral("Y1;YAŞ HESAP;");
        QTest::newRow("payments settle the oldest charges") << 0
            << QStringList{"2026-01-01|100||", "2026-02-01|200||", "2026-03-01|300||", "2026-03-15||150|"}
            << head + "BORCLU;450,00;0,00;300,00;150,00;0,00;0,00;0,00;39,33;01.02.2026";
        // 250 received against 100 charged leaves 150 in our debt, dated from the receipt on
        // 10.03, so 21 days old.
        QTest::newRow("a credit larger than the charges") << 0 << QStringList{"2026-03-01|100||", "2026-03-10||250|"}
            << head + "ALACAKLI;150,00;0,00;150,00;0,00;0,00;0,00;0,00;21,00;10.03.2026";
        // Both vouchers of the as-of day are 0 days old and so not yet due. The one at the next
        // midnight is left out.
        QTest::newRow("the as-of day's first and last second, not the next") << 0
            << QStringList{"2026-03-31 00:00:00|50||", "2026-03-31 23:59:59|70||", "2026-04-01 00:00:00|999||"}
            << head + "BORCLU;120,00;120,00;0,00;0,00;0,00;0,00;0,00;0,00;31.03.2026";
        // A receipt after the date is ignored. The 100 of 01.01 is 89 days old, which puts it in
        // 61-90.
        QTest::newRow("a receipt after the date") << 0 << QStringList{"2026-01-01|100||", "2026-04-05||100|"}
            << head + "BORCLU;100,00;0,00;0,00;0,00;100,00;0,00;0,00;89,00;01.01.2026";
        // With a 30-day term, the 200 due 15.03 is 16 days late. The 50 due 20.04 and the 100 due
        // 30 days after 01.03, on 31.03, are not due yet. The average is 200·16 / 350 = 9.14.
        QTest::newRow("own due dates before and after the term") << 30
            << QStringList{"2026-01-01|200||2026-03-15", "2026-02-01|50||2026-04-20", "2026-03-01|100||"}
            << head + "BORCLU;350,00;150,00;200,00;0,00;0,00;0,00;0,00;9,14;01.01.2026";
        // The -30 reduces the oldest charge like a payment does. That leaves 70 at 58 days and 50
        // at 30 days, and an average of (70·58 + 50·30) / 120 = 46.33.
        QTest::newRow("a negative charge corrects") << 0
            << QStringList{"2026-02-01|100||", "2026-02-02|-30||", "2026-03-01|50||"}
            << head + "BORCLU;120,00;0,00;50,00;70,00;0,00;0,00;0,00;46,33;01.02.2026";
        // With equal times, the lower SN is settled first. The 50 paid reduces the 100, leaving 50
        // at 30 days. The 200 has its own due date of 01.04, so it is not due yet. The average is
        // 50·30 / 250 = 6.00.
        QTest::newRow("equal times in the order of SN") << 0
            << QStringList{"2026-03-01 10:00:00|100||", "2026-03-01 10:00:00|200||2026-04-01", "2026-03-02||50|"}
            << head + "BORCLU;250,00;200,00;50,00;0,00;0,00;0,00;0,00;6,00;01.03.2026";
        // The 10 is 303 days old, which is over 180, and the 5 is 120 days old, in 91-180. The
        // average is (10·303 + 5·120) / 15 = 242.
        QTest::newRow("over the last limit") << 0 << QStringList{"2025-06-01|10||", "2025-12-01|5||"}
            << head + "BORCLU;15,00;0,00;0,00;0,00;0,00;5,00;10,00;242,00;01.06.2025";
        QTest::newRow("closed: no row") << 0 << QStringList{"2026-01-01|100||", "2026-02-01||100|"} << QString();
    }

    // The aging from the vouchers (never from the account's own BAKIYE and BT, which another
    // program may keep unsigned): hand-computed rows of the file velkora-report writes.
    void agingAsOfADate()
    {
        QFETCH(int, term);
        QFETCH(QStringList, vouchers);
        QFETCH(QString, row);
        // A separate account Y1, so its row can be picked from among init's accounts.
        const int account = m_app->addAccount(QStringLiteral("Y1"), QStringLiteral("YAŞ HESAP"));
        // A stored BAKIYE and BT that contradict the vouchers. The expected rows show that the
        // tool ignores them.
        m_app->exec(QStringLiteral("UPDATE CARI SET BAKIYE = 12345, BT = 'A   ' WHERE CARI_ID = %1").arg(account));
        // The term is stored only for a non-zero value, so the other rows fall back to vouchers
        // without a term.
        if (term)
            m_app->exec(QStringLiteral("INSERT INTO CARI_EK (CARI_ID, VADE_GUN) VALUES (%1, %2)").arg(account).arg(term));
        for (const QString &voucher : vouchers) {
            const QStringList part = voucher.split(u'|');
            // The SN is taken from the generator first, because the own due date in
            // CARI_HAREKET_EK has to refer to the same voucher.
            const int sn = m_app->scalar(QStringLiteral("SELECT GEN_ID(CARI_HAREKET_SN_GEN, 1) FROM RDB$DATABASE")).toInt();
            m_app->exec(QStringLiteral("INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, ALACAK, TURU_ID, TARIH, AKTIFLIK) "
                                       "VALUES (%1, %2, %3, %4, 1, '%5', 1)")
                            .arg(sn).arg(account)
                            .arg(part.at(1).isEmpty() ? QStringLiteral("NULL") : part.at(1),
                                 part.at(2).isEmpty() ? QStringLiteral("NULL") : part.at(2), part.at(0)));
            if (!part.at(3).isEmpty())
                m_app->exec(QStringLiteral("INSERT INTO CARI_HAREKET_EK (SN, VADE_TARIHI) VALUES (%1, '%2')").arg(sn).arg(part.at(3)));
        }
        // A deleted voucher never counts.
        m_app->exec(QStringLiteral("INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, TURU_ID, TARIH, AKTIFLIK) "
                                   "VALUES (GEN_ID(CARI_HAREKET_SN_GEN, 1), %1, 5000, 1, '2026-01-01', 2)").arg(account));
        const QString csv = m_app->folder() + QStringLiteral("/yas.csv");
        dm->IBDatabase->disconnect();  // an embedded book is one program's at a time
        QProcess tool;
        tool.start(QStringLiteral(VELKORA_BIN_DIR "/velkora-report"),
                   {QStringLiteral("--db"), m_app->databasePath(), QStringLiteral("--aging"), QStringLiteral("--date"),
                    QStringLiteral("31.03.2026"), QStringLiteral("-o"), csv});
        QVERIFY(tool.waitForFinished(30000));
        const QByteArray said = tool.readAllStandardError();
        // On failure, stderr is shown from its first mention of the tool's name onward.
        QVERIFY2(tool.exitCode() == 0, said.mid(said.indexOf("velkora-report")).constData());
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file starts with a UTF-8 byte order mark and its lines end in CRLF. Both are
        // stripped before the lines are compared.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QVERIFY(lines.first().startsWith(QStringLiteral("CARI_KODU;CARI_ADI;TARAF;BAKIYE;VADESI_GELMEMIS;G1_30;G31_60;"
                                                        "G61_90;G91_180;G180_USTU;ORT_GECIKME_GUN;EN_ESKI_TARIH")));
        QStringList mine;
        for (const QString &line : lines)
            if (line.startsWith(QStringLiteral("Y1;")))
                mine << line;
        // Y1 must have exactly the expected row, or no row at all when closed, never a duplicate.
        QCOMPARE(mine, row.isEmpty() ? QStringList() : QStringList{row});
        // Buckets add up to the balance; each side's total row adds up its accounts' rows.
        const auto number = [](const QString &text) { return QString(text).replace(u',', u'.').toDouble(); };
        // For row 1, the six buckets give 0 + 300 + 150 + 0 + 0 + 0 = 450, which equals its
        // balance.
        if (!row.isEmpty()) {
            const QStringList fields = row.split(u';');
            double buckets = 0;
            for (int i = 4; i < 10; ++i)
                buckets += number(fields.at(i));
            QCOMPARE(buckets, number(fields.at(3)));
        }
        // Both sides must have a "TOPLAM" row of all 12 fields. Its balance and six buckets must
        // equal the sum of that side's account rows, compared at two decimals to absorb
        // floating-point noise.
        for (const QString &side : {QStringLiteral("BORCLU"), QStringLiteral("ALACAKLI")}) {
            std::array<double, 7> sums {};
            QStringList total;
            for (const QString &line : lines.mid(1)) {
                const QStringList fields = line.split(u';');
                if (fields.at(2) != side)
                    continue;
                if (fields.at(1) == QStringLiteral("TOPLAM")) {
                    total = fields;
                    continue;
                }
                for (int i = 0; i < 7; ++i)
                    sums[size_t(i)] += number(fields.at(3 + i));
            }
            QVERIFY2(total.size() == 12, qPrintable(side));
            for (int i = 0; i < 7; ++i)
                QCOMPARE(QString::number(sums[size_t(i)], 'f', 2), QString::number(number(total.at(3 + i)), 'f', 2));
        }
    }

    // "Yaşlandırma": the window, its report and velkora-report's files give the same figures;
    // the limits the user sets are kept, limits that do not rise are refused; a double click
    // lists the account's open vouchers.
    void agingWindowReportAndFilesAgree()
    {
        const QDate day(2026, 4, 30);  // ABC 1.000,50 open since 10.01 (110 days), ABD 99 since 12.03 (49), ALİ 75 we owe since 13.04 (17)
        QDir(m_app->folder()).mkpath(QStringLiteral("ini"));
        // init copies only three templates, so the aging one is copied here for the print button
        // and the tool.
        QFile::copy(QStringLiteral(VELKORA_SOURCE_DIR "/rapor/Yaslandirma.fr3"), m_app->folder() + QStringLiteral("/rapor/Yaslandirma.fr3"));
        {
            TL_Yaslandirma window(nullptr);
            window.date->setDate(day);
            window.limitEdits.at(1)->setValue(10);  // 30, 10: refused
            window.calculateButton->click();
            // Limits that do not rise are refused with a message containing "büyüyerek". value(0)
            // gives an empty text when nothing was shown, so the check fails and prints the
            // messages.
            QVERIFY2(m_app->dialogs().shown.value(0).contains(QStringLiteral("büyüyerek")), qPrintable(m_app->dialogs().shown.join(u'\n')));
            // With limits 15 and 60, ALİ's 17 days fall in the second bucket, 16-60, and ABC's 110
            // days in the fourth.
            window.limitEdits.at(0)->setValue(15);
            window.limitEdits.at(1)->setValue(60);
            window.calculateButton->click();
            QCOMPARE(window.rows->recordCount(), 5);  // three accounts, two totals
            QVERIFY(window.rows->locate(QStringLiteral("CARI_ID"), m_abc));
            const auto cell = [&](const char *field) { return window.rows->fieldByName(QString::fromLatin1(field))->displayText(); };
            QCOMPARE(cell("G4") + u'/' + cell("BAKIYE") + u'/' + cell("EN_ESKI_TARIH"), QStringLiteral("1.000,50/1.000,50/10.01.2026"));
            QVERIFY(window.rows->locate(QStringLiteral("CARI_ID"), m_ali));
            QCOMPARE(cell("TARAF") + u'/' + cell("G2"), QStringLiteral("ALACAKLI/75,00"));  // 17 days: 16-60 now
            // Our receivables are ABC's 1000.50 plus ABD's 99, which makes 1099.50. ALİ's 75 is on
            // the other side.
            QVERIFY2(window.summary->text().contains(QStringLiteral("Alacaklarımız: 1.099,50 TL")), qPrintable(window.summary->text()));
            // The bucket header follows the limits the user set, so the column shows "16-60".
            QCOMPARE(window.grid->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("16-60"));

            QVERIFY(window.rows->locate(QStringLiteral("CARI_ID"), m_abc));
            QStringList items;
            // The open items dialog lists ABC's single open voucher: its date, a second column not
            // checked, the due date (the same day, since ABC has no term), 110 days and the
            // amount.
            ui::queueModalHandler([&](QDialog *dialog) {
                auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("items"));
                for (int c = 0; c < table->columnCount(); ++c)
                    items << table->item(0, c)->text();
                items << QString::number(table->rowCount());
                dialog->close();
            });
            // Called directly, as the double-click on a row would.
            window.openItemsClick();
            QCOMPARE(items, (QStringList{QStringLiteral("10.01.2026"), items.value(1), QStringLiteral("10.01.2026"), QStringLiteral("110"),
                                         QStringLiteral("1.000,50"), QStringLiteral("1")}));

            QString printed;
            ui::queueModalHandler([&](QDialog *preview) {
                printed = qobject_cast<report::PreviewWindow *>(preview)->report().pageText(0);
                preview->close();
            });
            window.printButton->click();
            for (const QString &expected : {QStringLiteral("CARİ YAŞLANDIRMA"), QStringLiteral("30.04.2026 itibarıyla"), QStringLiteral("16-60"),
                                            QStringLiteral("ABC GIDA"), QStringLiteral("1.000,50"), QStringLiteral("TOPLAM")})
                QVERIFY2(printed.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + printed));
        }
        // A new window opened after the first was destroyed still shows 15, so the limit outlived
        // that window.
        TL_Yaslandirma again(nullptr);
        QCOMPARE(again.limitEdits.at(0)->value(), 15);  // kept

        // The tool needs the database file for itself, so dm's connection is dropped before it
        // starts.
        dm->IBDatabase->disconnect();  // an embedded book is one program's at a time
        // The output format follows the file's extension. The xlsx one is only checked for its ZIP
        // signature "PK".
        for (const char *kind : {"csv", "pdf", "xlsx"}) {
            const QString out = m_app->folder() + QStringLiteral("/yas.") + QString::fromLatin1(kind);
            QProcess tool;
            tool.start(QStringLiteral(VELKORA_BIN_DIR "/velkora-report"),
                       {QStringLiteral("--db"), m_app->databasePath(), QStringLiteral("--aging"), QStringLiteral("--date"),
                        QStringLiteral("30.04.2026"), QStringLiteral("--template"), m_app->folder() + QStringLiteral("/rapor/Yaslandirma.fr3"),
                        QStringLiteral("-o"), out});
            QVERIFY(tool.waitForFinished(30000));
            QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
            QFile file(out);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            if (QByteArray(kind) == "csv")
                QVERIFY(bytes.contains("C2;ABC GIDA;BORCLU;1000,50;0,00;0,00;0,00;0,00;1000,50;0,00;110,00;10.01.2026\r\n"));
            else if (QByteArray(kind) == "pdf")
                QVERIFY(pdfText(out).contains(QStringLiteral("1.000,50")));
            else
                QVERIFY(bytes.startsWith("PK"));
        }
    }

    // A book kept by another program: BT padded with blanks, balances without sign, the side in
    // BT only. The shipped templates read the side from BT's first letter and net the totals.
    void shippedTemplatesReadBooksOfOtherPrograms()
    {
        // The two updates run in one block, after RDB$SET_CONTEXT sets VELKORA_TOTALS in
        // USER_TRANSACTION, so they share that context. BT gets trailing blanks, and ALİ's 75
        // credit is stored as a positive BAKIYE.
        m_app->exec(QStringLiteral(
            "EXECUTE BLOCK AS BEGIN "
            "RDB$SET_CONTEXT('USER_TRANSACTION', 'VELKORA_TOTALS', '1'); "
            "UPDATE CARI SET BT = 'BORCLU    ' WHERE CARI_ID = %1; "
            "UPDATE CARI SET BT = 'ALACAKLI  ', BAKIYE = 75 WHERE CARI_ID = %2; "
            "END").arg(m_abc).arg(m_ali));
        Tr_CariListe window(nullptr);
        QStringList lines;
        ui::queueModalHandler([&](QDialog *window) {
            lines = qobject_cast<report::PreviewWindow *>(window)->report().pageText(0).split(u'\n');
            window->close();
        });
        window.cxButton1->click();
        // Each row ends in its balance and its side: ABC 1.000,50 B, ALİ ŞEN 75,00 A.
        const auto sideOf = [&](const QString &name) {
            const qsizetype at = lines.indexOf(name);
            for (qsizetype i = at; at >= 0 && i < lines.size(); ++i) {
                if (lines.at(i).size() == 1)
                    return lines.at(i);
            }
            return QStringLiteral("<none>");
        };
        QCOMPARE(sideOf(QStringLiteral("ABC GIDA")), QStringLiteral("B"));
        QCOMPARE(sideOf(QStringLiteral("ALİ ŞEN")), QStringLiteral("A"));
        // Debit 1.599,50 less credit 575,00, whatever sign the balances were kept with.
        QVERIFY2(lines.contains(QStringLiteral("1.024,50")), qPrintable(lines.join(u'|')));
        // 1.174,50 would be 1099.50 + 75, which is what adding ALİ's unsigned balance as a debit
        // gives.
        QVERIFY(!lines.contains(QStringLiteral("1.174,50")));

        // The statement prints nothing where the tax office and number are empty.
        TL_Cari list(nullptr);
        QString text;
        // ABD comes first and ABC last, so text ends up holding ABC's statement for the tax number
        // check after the loop.
        for (const int account : {m_abd, m_abc}) {
            QVERIFY(dm->Q_Cari->locate(QStringLiteral("CARI_ID"), account));
            ui::queueModalHandler([&](QDialog *window) {
                text = qobject_cast<report::PreviewWindow *>(window)->report().pageText(0);
                window->close();
            });
            list.ToolButton18->click();
            QVERIFY2(!text.contains(QStringLiteral(": /")), qPrintable(text));
        }
        QVERIFY2(text.contains(QStringLiteral(": 9876543210")), qPrintable(text));
    }

    // A statement for a period: the balance brought forward from before it, the running balance
    // continuing from there, the closing balance; all equal to the database's sums.
    void periodStatement_data()
    {
        // rows counts how many of ABC's two voucher dates, 10.01 and 11.02, fall inside the
        // period.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("rows");
        QTest::newRow("before the first voucher") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << 0;
        QTest::newRow("inside") << QDate(2026, 2, 1) << QDate(2026, 2, 28) << 1;
        QTest::newRow("after the last") << QDate(2026, 3, 1) << QDate(2026, 12, 31) << 0;
        QTest::newRow("one day") << QDate(2026, 1, 10) << QDate(2026, 1, 10) << 1;
        QTest::newRow("whole of it") << QDate(2026, 1, 1) << QDate(2026, 12, 31) << 2;
    }

    void periodStatement()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, rows);
        TL_Cari list(nullptr);
        QVERIFY(dm->Q_Cari->locate(QStringLiteral("CARI_ID"), m_abc));
        QStringList lines;
        // The period dialog opens before the preview, so its handler is queued first.
        ui::queueModalHandler([&](QDialog *period) {
            period->findChild<QDateEdit *>(QStringLiteral("from"))->setDate(from);
            period->findChild<QDateEdit *>(QStringLiteral("to"))->setDate(to);
            period->accept();
        });
        ui::queueModalHandler([&](QDialog *preview) {
            lines = qobject_cast<report::PreviewWindow *>(preview)->report().pageText(0).split(u'\n');
            preview->close();
        });
        list.periodStatementButton->click();
        QVERIFY(m_app->dialogs().errors.isEmpty());
        // The net debit of ABC's active vouchers matching a condition, which checks the report
        // against the database independently.
        const auto sum = [&](const QString &condition) {
            return m_app->scalar(QStringLiteral("SELECT COALESCE(SUM(BORC), 0) - COALESCE(SUM(ALACAK), 0) FROM CARI_HAREKET "
                                                "WHERE AKTIFLIK = 1 AND CARI_ID = %1 AND %2").arg(m_abc).arg(condition)).toDouble();
        };
        // For the February row, brought forward is 1500.50 and closing is 1000.50. Using to + 1
        // day with "<" counts every time of the last day.
        const double broughtForward = sum(QStringLiteral("TARIH < '%1'").arg(from.toString(Qt::ISODate)));
        const double closing = sum(QStringLiteral("TARIH < '%1'").arg(to.addDays(1).toString(Qt::ISODate)));
        const QString text = lines.join(u'|');
        QVERIFY2(text.contains(QStringLiteral(": %1 - %2").arg(from.toString(QStringLiteral("dd.MM.yyyy")), to.toString(QStringLiteral("dd.MM.yyyy")))), qPrintable(text));
        const qsizetype devir = lines.indexOf(QStringLiteral("Önceki dönemden devir"));
        QVERIFY2(devir >= 0, qPrintable(text));
        QCOMPARE(lines.at(devir + 1), money(broughtForward));
        // The closing balance prints without a sign, with its side after it, hence the absolute
        // value.
        QVERIFY2(text.contains(QStringLiteral("Kapanış bakiyesi: %1").arg(money(std::abs(closing)))), qPrintable(text));
        // Each voucher row ends in the running balance, which continues from the brought-forward one.
        int shown = 0;
        for (const QString &date : {QStringLiteral("10.01.2026"), QStringLiteral("11.02.2026")})
            shown += lines.contains(date);
        QCOMPARE(shown, rows);
    }

    // Across page breaks, the foot of each page carries the balance so far and the top of the
    // next page brings it: both equal the brought-forward balance and the rows printed before.
    void carriedForwardAcrossPages()
    {
        // 70 daily debits of 10 to 79 for ALİ from 01.05, enough to spread the statement over
        // several pages.
        for (int day = 0; day < 70; ++day)
            m_app->addVoucher(m_ali, 10 + day, 0, QDate(2026, 5, 1).addDays(day).toString(Qt::ISODate));
        TL_Cari list(nullptr);
        QVERIFY(dm->Q_Cari->locate(QStringLiteral("CARI_ID"), m_ali));
        QList<QStringList> pages;
        ui::queueModalHandler([&](QDialog *period) {
            period->findChild<QDateEdit *>(QStringLiteral("from"))->setDate(QDate(2026, 5, 1));
            period->findChild<QDateEdit *>(QStringLiteral("to"))->setDate(QDate(2026, 12, 31));
            period->accept();
        });
        ui::queueModalHandler([&](QDialog *preview) {
            const report::PreparedReport &prepared = qobject_cast<report::PreviewWindow *>(preview)->report();
            for (int page = 0; page < prepared.pageCount(); ++page)
                pages.append(prepared.pageText(page).split(u'\n'));
            preview->close();
        });
        list.periodStatementButton->click();
        QVERIFY(pages.size() >= 2);
        // The voucher of 75 before May is brought forward as -75.
        double balance = -75;
        QCOMPARE(pages.first().at(pages.first().indexOf(QStringLiteral("Önceki dönemden devir")) + 1),
                 money(balance));
        for (qsizetype p = 0; p < pages.size(); ++p) {
            const QStringList &lines = pages.at(p);
            // Adds the vouchers whose dates appear on this page, so balance is the running total
            // at the page's foot.
            for (int day = 0; day < 70; ++day) {
                if (lines.contains(QDate(2026, 5, 1).addDays(day).toString(QStringLiteral("dd.MM.yyyy"))))
                    balance += 10 + day;
            }
            const QString carried = money(balance);
            QCOMPARE(lines.at(lines.indexOf(QStringLiteral("Nakli yekün")) + 1), carried);
            if (p + 1 < pages.size()) {
                const QStringList &next = pages.at(p + 1);
                QCOMPARE(next.at(next.indexOf(QStringLiteral("Önceki sayfadan devreden")) + 1), carried);
            }
        }
        // -75 + 10·70 + (0 + … + 69) = -75 + 700 + 2415 = 3040.
        QCOMPARE(balance, -75.0 + 70 * 10 + 69 * 70 / 2);
    }

    // Statements of every account of the list in one go: one PDF (each account from a new page,
    // numbered on its own) or a PDF per account with a safe file name; quiet accounts skipped
    // when asked.
    void batchStatements_data()
    {
        // Whole history writes all four accounts, AKIN with no vouchers included. In February only
        // ABC has a voucher, the 500 credit, so skipping quiet accounts leaves one.
        QTest::addColumn<bool>("onePdf");
        QTest::addColumn<bool>("february");
        QTest::addColumn<bool>("skipQuiet");
        QTest::addColumn<int>("statements");
        QTest::newRow("one PDF, whole history") << true << false << false << 4;
        QTest::newRow("one PDF, February, quiet skipped") << true << true << true << 1;
        QTest::newRow("a PDF each") << false << false << false << 4;
    }

    void batchStatements()
    {
        QFETCH(bool, onePdf);
        QFETCH(bool, february);
        QFETCH(bool, skipQuiet);
        QFETCH(int, statements);
        // The "/" in the name must become "_" in the file name. The abbreviation's own dot stays
        // before ".pdf".
        m_app->exec(QStringLiteral("UPDATE CARI SET CARI_ADI = 'AKIN/YAPI Şti.' WHERE CARI_KODU = 'C4'"));
        TL_Cari list(nullptr);
        // ABD is made current so the check below can see that the run puts the list back there.
        QVERIFY(dm->Q_Cari->locate(QStringLiteral("CARI_ID"), m_abd));
        const QString target = m_app->folder() + (onePdf ? QStringLiteral("/toplu.pdf") : QStringLiteral("/ekstreler"));
        if (!onePdf)
            QVERIFY(QDir().mkpath(target));
        m_app->dialogs().fileNames = {target};
        ui::queueModalHandler([&](QDialog *options) {
            // "whole" unchecked means the February dates apply.
            options->findChild<QCheckBox *>(QStringLiteral("whole"))->setChecked(!february);
            options->findChild<QDateEdit *>(QStringLiteral("from"))->setDate(QDate(2026, 2, 1));
            options->findChild<QDateEdit *>(QStringLiteral("to"))->setDate(QDate(2026, 2, 28));
            options->findChild<QRadioButton *>(onePdf ? QStringLiteral("onePdf") : QStringLiteral("perAccount"))->setChecked(true);
            options->findChild<QCheckBox *>(QStringLiteral("skipQuiet"))->setChecked(skipQuiet);
            options->accept();
        });
        list.batchStatementButton->click();
        QVERIFY(m_app->dialogs().errors.isEmpty());
        QCOMPARE(m_app->dialogs().shown.last(), QStringLiteral("%1 ekstre yazıldı: %2").arg(statements).arg(target));
        QCOMPARE(dm->Q_CariCARI_ID->asInteger(), m_abd);  // the list stays on its account
        if (onePdf) {
            const QString text = pdfText(target);
            QCOMPARE(int(text.count(QStringLiteral("CARİ HESAP EKSTRESİ"))), statements);
            // Each account is numbered on its own, so every one-page statement reads "Sayfa 1 /
            // 1".
            QCOMPARE(int(text.count(QStringLiteral("Sayfa 1 / 1"))), statements);
            if (february)
                QVERIFY(text.contains(QStringLiteral("ABC GIDA")) && !text.contains(QStringLiteral("ALİ ŞEN")));
            return;
        }
        const QStringList files = QDir(target).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{QStringLiteral("C1 ALİ ŞEN.pdf"), QStringLiteral("C2 ABC GIDA.pdf"),
                                     QStringLiteral("C3 ABD MOBİLYA.pdf"), QStringLiteral("C4 AKIN_YAPI Şti..pdf")}));
        QVERIFY(pdfText(target + QStringLiteral("/C2 ABC GIDA.pdf")).contains(QStringLiteral("1.500,50")));
    }

    // A PDF per account never loses a file of the user's: one already there is replaced only when
    // the user says so and only by a whole statement, skipped, or left alone on "İptal"; a cancel
    // removes only what the run made. Accounts whose names would give one file get one each.
    void batchStatementsKeepTheUsersFiles_data()
    {
        // The existing comments give the columns. With six accounts, overwriting writes six files
        // and skipping writes five.
        QTest::addColumn<int>("choice");       // at the question: 0 overwrite, 1 skip, -1 Escape
        QTest::addColumn<int>("cancelAt");     // the progress cancelled at this row; -1 never
        QTest::addColumn<bool>("userFileKept");
        QTest::addColumn<int>("written");      // -1: cancelled, no message
        QTest::newRow("overwrite") << 0 << -1 << false << 6;
        QTest::newRow("skip") << 1 << -1 << true << 5;
        QTest::newRow("Escape at the question") << -1 << -1 << true << -1;
        QTest::newRow("cancelled while writing") << 0 << 2 << true << -1;
    }

    void batchStatementsKeepTheUsersFiles()
    {
        QFETCH(int, choice);
        QFETCH(int, cancelAt);
        QFETCH(bool, userFileKept);
        QFETCH(int, written);
        // Same code and name twice; a name that differs only where "/" becomes "_".
        m_app->addAccount(QStringLiteral("C1"), QStringLiteral("ALİ ŞEN"));
        m_app->exec(QStringLiteral("UPDATE CARI SET CARI_ADI = 'AKIN/YAPI' WHERE CARI_KODU = 'C4'"));
        m_app->addAccount(QStringLiteral("C4"), QStringLiteral("AKIN_YAPI"));
        const QString target = m_app->folder() + QStringLiteral("/ekstreler");
        QVERIFY(QDir().mkpath(target));
        // A file of the user's with exactly the name ABC's statement would get.
        const QString users = target + QStringLiteral("/C2 ABC GIDA.pdf");
        {
            QFile file(users);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("kullanıcının kendi dosyası");
        }
        TL_Cari list(nullptr);
        m_app->dialogs().fileNames = {target};
        // choices answers the question about the existing file, with 0 to overwrite, 1 to skip and
        // -1 for Escape.
        m_app->dialogs().choices = {choice};
        ui::queueModalHandler([](QDialog *options) {
            options->findChild<QRadioButton *>(QStringLiteral("perAccount"))->setChecked(true);
            options->accept();
        });
        // A zero-interval timer fires while the run's progress dialog keeps events moving. It
        // cancels every progress dialog whose value has reached cancelAt.
        QTimer canceller;
        if (cancelAt >= 0) {
            connect(&canceller, &QTimer::timeout, [&] {
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    auto *progress = qobject_cast<QProgressDialog *>(window);
                    if (progress && progress->value() >= cancelAt)
                        progress->cancel();
                }
            });
            canceller.start(0);
        }
        list.batchStatementButton->click();
        QVERIFY(m_app->dialogs().errors.isEmpty());
        // Whatever the choice, a message must name the existing file.
        QVERIFY2(m_app->dialogs().shown.join(u'\n').contains(QStringLiteral("C2 ABC GIDA.pdf")),
                 qPrintable(m_app->dialogs().shown.join(u'\n')));
        QFile user(users);
        QVERIFY(user.open(QIODevice::ReadOnly));
        const QByteArray content = user.readAll();
        // The user's file keeps its bytes unless overwritten, and then it holds a whole PDF from
        // "%PDF" to "%%EOF".
        QCOMPARE(content == "kullanıcının kendi dosyası", userFileKept);
        if (!userFileKept)
            QVERIFY(content.startsWith("%PDF") && content.trimmed().endsWith("%%EOF"));
        // Hidden files are listed too, so after Escape or a cancel anything other than the user's
        // file makes the comparison fail.
        const QStringList files = QDir(target).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        if (written < 0) {
            QCOMPARE(files, QStringList{QStringLiteral("C2 ABC GIDA.pdf")});
            return;
        }
        QVERIFY(m_app->dialogs().shown.last().startsWith(QStringLiteral("%1 ekstre yazıldı: %2").arg(written).arg(target)));
        // "atlandı" is in the final message only when the file was skipped.
        QCOMPARE(m_app->dialogs().shown.last().contains(QStringLiteral("atlandı")), choice == 1);
        // A new statement is readable as any new file is, not only by its owner.
        QVERIFY(QFileInfo(target + QStringLiteral("/C3 ABD MOBİLYA.pdf")).permissions() & QFile::ReadOther);
        // Six files for six accounts. Each pair of clashing names gives a plain name and a " (2)"
        // one, and the user's file is among them.
        QCOMPARE(files, (QStringList{QStringLiteral("C1 ALİ ŞEN (2).pdf"), QStringLiteral("C1 ALİ ŞEN.pdf"),
                                     QStringLiteral("C2 ABC GIDA.pdf"), QStringLiteral("C3 ABD MOBİLYA.pdf"),
                                     QStringLiteral("C4 AKIN_YAPI (2).pdf"), QStringLiteral("C4 AKIN_YAPI.pdf")}));
    }

    // velkora-report renders from the command line what the preview shows; errors exit non-zero
    // with the reason.
    void commandLineRenderer()
    {
        // Its own book: the test's one is held open by this process.
        const QString book = testing::freshDatabase(m_app->folder(), QStringLiteral("cli.fdb"));
        {
            // A separate book with two accounts. K1 has 250 debit on 15.01 and 40 credit on 15.02,
            // and K2 has none.
            fb::Connection connection;
            connection.setDatabaseName(book);
            connection.execute(QStringLiteral(
                "EXECUTE BLOCK AS BEGIN "
                "INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI) VALUES (1, 'K1', 'ÇAĞLAR GIDA'); "
                "INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI) VALUES (2, 'K2', 'ŞAHİN YAPI'); "
                "INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, TURU_ID, TARIH) VALUES (1, 1, 250, '1', '2026-01-15'); "
                "INSERT INTO CARI_HAREKET (SN, CARI_ID, ALACAK, TURU_ID, TARIH) VALUES (2, 1, 40, '2', '2026-02-15'); "
                "END"));
            connection.commitRetaining();
        }
        const QString tool = QStringLiteral(VELKORA_BIN_DIR "/velkora-report");
        const QString extre = QStringLiteral(VELKORA_SOURCE_DIR "/rapor/CariExtre.fr3");
        // Runs the tool on that book and returns its exit code, copying stderr when asked. It
        // waits up to 60 s.
        const auto run = [&](const QStringList &args, QString *errors = nullptr) {
            QProcess process;
            process.start(tool, QStringList{QStringLiteral("--db"), book} + args);
            process.waitForFinished(60000);
            if (errors)
                *errors = QString::fromUtf8(process.readAllStandardError());
            return process.exitCode();
        };
        const QString one = m_app->folder() + QStringLiteral("/k1.pdf");
        // --from is given as dd.MM.yyyy and --to as ISO, and both are accepted. In February, 250
        // is brought forward and 250 - 40 = 210 closes the period as a debit.
        QCOMPARE(run({QStringLiteral("--template"), extre, QStringLiteral("--account"), QStringLiteral("K1"), QStringLiteral("--from"),
                      QStringLiteral("01.02.2026"), QStringLiteral("--to"), QStringLiteral("2026-02-28"), QStringLiteral("-o"), one}),
                 0);
        const QString text = pdfText(one);
        QVERIFY2(text.contains(QStringLiteral("ÇAĞLAR GIDA")) && text.contains(QStringLiteral("01.02.2026 - 28.02.2026")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Önceki dönemden devir")) && text.contains(QStringLiteral("250,00")));
        QVERIFY(text.contains(QStringLiteral("Kapanış bakiyesi: 210,00 Borçlu")));
        // The PDF's title holds the report's name and the account.
        QVERIFY(pdfInfo(one).contains(QStringLiteral("Cari Hesap Ekstresi - ÇAĞLAR GIDA")));

        const QString all = m_app->folder() + QStringLiteral("/hepsi.pdf");
        // --all writes a statement for both accounts, even K2 with no vouchers.
        QCOMPARE(run({QStringLiteral("--template"), extre, QStringLiteral("--all"), QStringLiteral("-o"), all}), 0);
        QCOMPARE(int(pdfText(all).count(QStringLiteral("CARİ HESAP EKSTRESİ"))), 2);

        const QString accounts = m_app->folder() + QStringLiteral("/liste.pdf");
        // The list template takes neither --account nor --all, and orders the names by Turkish
        // rules, so ÇAĞLAR comes before ŞAHİN.
        QCOMPARE(run({QStringLiteral("--template"), QStringLiteral(VELKORA_SOURCE_DIR "/rapor/CariListe.fr3"), QStringLiteral("-o"), accounts}), 0);
        const QString list = pdfText(accounts);
        QVERIFY2(list.indexOf(QStringLiteral("ÇAĞLAR GIDA")) < list.indexOf(QStringLiteral("ŞAHİN YAPI")), qPrintable(list));

        QString errors;
        // An unknown code exits with 1 and names the code. The second run gives 31.02.2026, which
        // is not a date.
        QCOMPARE(run({QStringLiteral("--template"), extre, QStringLiteral("--account"), QStringLiteral("YOK"), QStringLiteral("-o"), one}, &errors), 1);
        QVERIFY2(errors.contains(QStringLiteral("\"YOK\" kodlu etkin bir cari yok")), qPrintable(errors));
        QCOMPARE(run({QStringLiteral("--template"), extre, QStringLiteral("--account"), QStringLiteral("K1"), QStringLiteral("--from"),
                      QStringLiteral("31.02.2026"), QStringLiteral("-o"), one}, &errors), 1);
        QVERIFY2(errors.contains(QStringLiteral("bir tarih değil")), qPrintable(errors));

        // A template that does not fit the options is refused, nothing written: a statement needs
        // an account or all of them, the list takes neither.
        const QString liste = QStringLiteral(VELKORA_SOURCE_DIR "/rapor/CariListe.fr3");
        const QString wrong = m_app->folder() + QStringLiteral("/yanlis.pdf");
        // Each pair is the arguments and the reason expected on stderr. In every case the output
        // file must not exist afterward.
        const QList<std::pair<QStringList, QString>> mismatches = {
            {{QStringLiteral("--template"), extre}, QStringLiteral("bir cari ekstresi şablonu")},
            {{QStringLiteral("--template"), liste, QStringLiteral("--all")}, QStringLiteral("bir liste şablonu")},
            {{QStringLiteral("--template"), liste, QStringLiteral("--account"), QStringLiteral("K1")}, QStringLiteral("bir liste şablonu")}};
        for (const auto &[args, reason] : mismatches) {
            QCOMPARE(run(args + QStringList{QStringLiteral("-o"), wrong}, &errors), 1);
            QVERIFY2(errors.contains(reason), qPrintable(errors));
            QVERIFY(!QFile::exists(wrong));
        }

        // Balance letters at a date: one account's; with --all only the accounts with a balance
        // then (K2 has none); none at all writes nothing.
        const QString mutabakat = QStringLiteral(VELKORA_SOURCE_DIR "/rapor/Mutabakat.fr3");
        const QString letter = m_app->folder() + QStringLiteral("/mektup.pdf");
        // On 31.01, K1's letter shows the 250 debit. At year end only K1 has a balance, 210, so
        // --all writes one letter.
        QCOMPARE(run({QStringLiteral("--template"), mutabakat, QStringLiteral("--date"), QStringLiteral("31.01.2026"),
                      QStringLiteral("--account"), QStringLiteral("K1"), QStringLiteral("-o"), letter}), 0);
        QVERIFY2(pdfText(letter).contains(QStringLiteral("250,00 TL borçlu bakiye")), qPrintable(pdfText(letter)));
        QCOMPARE(run({QStringLiteral("--template"), mutabakat, QStringLiteral("--date"), QStringLiteral("31.12.2026"),
                      QStringLiteral("--all"), QStringLiteral("-o"), letter}), 0);
        QCOMPARE(int(pdfText(letter).count(QStringLiteral("CARİ HESAP MUTABAKAT MEKTUBU"))), 1);
        QVERIFY(pdfText(letter).contains(QStringLiteral("210,00 TL borçlu")));
        // Before any voucher no account has a balance, so the tool exits with 1 and writes
        // nothing.
        QCOMPARE(run({QStringLiteral("--template"), mutabakat, QStringLiteral("--date"), QStringLiteral("31.12.2025"),
                      QStringLiteral("--all"), QStringLiteral("-o"), wrong}, &errors), 1);
        QVERIFY2(errors.contains(QStringLiteral("bakiyesi olan cari yok")) && !QFile::exists(wrong), qPrintable(errors));
    }

    void shippedTemplatesPrintToPdf()
    {
        TL_Cari list(nullptr);
        QVERIFY(dm->Q_Cari->locate(QStringLiteral("CARI_ID"), m_abc));
        const QString statementPdf = m_app->folder() + QStringLiteral("/ekstre.pdf");
        // exportPdf takes its path from fileNames.
        m_app->dialogs().fileNames = {statementPdf};
        ui::queueModalHandler([](QDialog *window) {
            qobject_cast<report::PreviewWindow *>(window)->exportPdf();
            window->close();
        });
        list.ToolButton18->click();
        const QString statement = pdfText(statementPdf);
        // The document is titled after the report and the account, not after the window.
        QVERIFY2(pdfInfo(statementPdf).contains(QStringLiteral("Cari Hesap Ekstresi - ABC GIDA")), qPrintable(pdfInfo(statementPdf)));
        for (const QString &expected : {QStringLiteral("CARİ HESAP EKSTRESİ"), QStringLiteral("ABC GIDA"),
                                        QStringLiteral("10.01.2026"), QStringLiteral("1.500,50"), QStringLiteral("Sayfa 1 / 1")})
            QVERIFY2(statement.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + statement));

        Tr_CariListe window(nullptr);
        const QString listPdf = m_app->folder() + QStringLiteral("/liste.pdf");
        m_app->dialogs().fileNames = {listPdf};
        ui::queueModalHandler([](QDialog *preview) {
            qobject_cast<report::PreviewWindow *>(preview)->exportPdf();
            preview->close();
        });
        window.cxButton1->click();
        const QString accounts = pdfText(listPdf);
        // The list counts all four accounts. Its total, 1000.50 + 99 - 75 = 1024.50, nets credits
        // against debits.
        for (const QString &expected : {QStringLiteral("CARİ LİSTE"), QStringLiteral("ABC GIDA"), QStringLiteral("ABD MOBİLYA"),
                                        QStringLiteral("ALİ ŞEN"), QStringLiteral("AKIN YAPI"), QStringLiteral("4 cari"),
                                        QStringLiteral("1.024,50")})
            QVERIFY2(accounts.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + accounts));
        // Ordered by name ascending, in Turkish order.
        QVERIFY(accounts.indexOf(QStringLiteral("ABC GIDA")) < accounts.indexOf(QStringLiteral("ABD MOBİLYA")));
        QVERIFY(accounts.indexOf(QStringLiteral("ABD MOBİLYA")) < accounts.indexOf(QStringLiteral("AKIN YAPI")));
        QVERIFY(accounts.indexOf(QStringLiteral("ABD MOBİLYA")) < accounts.indexOf(QStringLiteral("ALİ ŞEN")));
    }

    // The filters find what is typed: "%" and "_" are letters, the name by Turkish rules, the BT
    // word by its base letters ("borçlu" finds BORCLU).
    void listReportStatement_data()
    {
        // Each row fills the three filter boxes in order, sets the three check boxes from
        // contains, and gives the rows the report must hold.
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QList<bool>>("contains");
        QTest::addColumn<int>("rows");
        QTest::newRow("mixed") << QStringList{"ab", "", "x"} << QList<bool>{false, true, false} << 0;
        QTest::newRow("all empty") << QStringList{"", "", ""} << QList<bool>{false, false, false} << 4;
        QTest::newRow("quote") << QStringList{"", "o'n", ""} << QList<bool>{false, true, false} << 0;
        QTest::newRow("wildcards are letters") << QStringList{"c_", "", "b%"} << QList<bool>{false, false, false} << 0;
        QTest::newRow("underscore inside") << QStringList{"", "_", ""} << QList<bool>{false, true, false} << 0;
        QTest::newRow("name by Turkish rules") << QStringList{"", "şe", ""} << QList<bool>{false, true, false} << 1;
        QTest::newRow("Akın finds AKIN") << QStringList{"", "Akın", ""} << QList<bool>{false, false, false} << 1;
        QTest::newRow("capitals find") << QStringList{"", "ŞEN", "ALACAK"} << QList<bool>{false, true, false} << 1;
        // ABC and ABD both owe, so two rows.
        QTest::newRow("borçlu finds BORCLU") << QStringList{"", "", "borçlu"} << QList<bool>{false, false, false} << 2;
        QTest::newRow("longer than the column") << QStringList{"", "", QString(300, u'B')} << QList<bool>{false, false, false} << 0;
        // An account without vouchers matches "KAPALI" in the side box.
        QTest::newRow("new account without vouchers") << QStringList{"C4", "", "KAPALI"} << QList<bool>{false, false, false} << 1;
    }

    void listReportStatement()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QList<bool>, contains);
        QFETCH(int, rows);
        Tr_CariListe window(nullptr);
        // The boxes and check boxes line up with the data rows' columns by index.
        QLineEdit *edits[] = {window.cxTextEdit1, window.cxTextEdit2, window.cxTextEdit3};
        QCheckBox *checks[] = {window.cxCheckBox1, window.cxCheckBox2, window.cxCheckBox3};
        for (int i = 0; i < 3; ++i) {
            edits[i]->setText(boxes.at(i));
            checks[i]->setChecked(contains.at(i));
        }
        int shownRows = -1;
        ui::queueModalHandler([&](QDialog *preview) {
            // The row count is read while the preview is open, from the dataset the report
            // printed.
            shownRows = dm->dataset1->rowCount();
            preview->close();
        });
        window.cxButton1->click();
        QCOMPARE(shownRows, rows);
        // dm->dataset1 is left bound to the list's current query.
        QCOMPARE(dm->dataset1->dataSet(), ListReportQuery.data());
        QVERIFY(m_app->dialogs().errors.isEmpty());
    }

    void filterOutsideTheCodePageStopsBeforeTheReport()
    {
        Tr_CariListe window(nullptr);
        // A character outside code page 1254 is refused when typed.
        QTest::sendKeyEvent(QTest::Press, window.cxTextEdit2, Qt::Key_unknown, QStringLiteral("😀"), Qt::NoModifier);
        QVERIFY(window.cxTextEdit2->text().isEmpty());  // refused as typed
        window.cxTextEdit2->setText(QStringLiteral("Ali 😀"));  // and when set otherwise, at "Rapor"
        ui::queueModalHandler([](QDialog *preview) { preview->close(); });
        // Set by code, it is caught at "Rapor". An error is recorded and no preview opens.
        window.cxButton1->click();
        // The handler that was never used stays pending, and is cleared so it cannot answer a
        // later window.
        QCOMPARE(ui::pendingModalHandlers(), 1);  // no preview
        ui::clearModalHandlers();
        QCOMPARE(m_app->dialogs().errors,
                 QStringList{QStringLiteral("Cari Adı: \"😀\" karakteri Türkçe kod sayfasında (1254) yok; yazılamaz.")});
        QVERIFY(ListReportQuery.isNull());
    }

    void everyPressMakesAQueryTheWindowOwns()
    {
        // A guarded pointer, so the test can see the first query destroyed together with the
        // window.
        QPointer<db::Query> first;
        {
            Tr_CariListe window(nullptr);
            for (int i = 0; i < 3; ++i) {
                ui::queueModalHandler([](QDialog *preview) { preview->close(); });
                window.cxButton1->click();
                if (i == 0)
                    first = ListReportQuery;
            }
            // Three presses make three queries, all owned by the window. The first one is still
            // active and is not the current one.
            QCOMPARE(window.findChildren<db::Query *>().size(), 3);
            QVERIFY(first && first->isActive() && first != ListReportQuery);
            ui::queueModalHandler([](QDialog *designer) { designer->close(); });
            window.cxTextEdit2->setText(QStringLiteral("yok"));
            // The design button's query runs the design SQL, which ignores the "yok" filter and
            // returns all four accounts.
            window.cxButton3->click();
            QCOMPARE(ListReportQuery->selectSql(), data::accountReportDesign());
            QCOMPARE(ListReportQuery->recordCount(), 4);
        }
        // Destroying the window destroyed both the first and the current query.
        QVERIFY(first.isNull());
        QVERIFY(ListReportQuery.isNull());
    }

    void missingTemplatesPreviewEmptyAndDesignerAsksForAName()
    {
        // Without the statement template, the preview shows one empty page and no message.
        QFile::remove(m_app->folder() + QStringLiteral("/rapor/CariExtre.fr3"));
        TL_Cari list(nullptr);
        int pages = -1;
        qsizetype items = -1;
        ui::queueModalHandler([&](QDialog *window) {
            auto *preview = qobject_cast<report::PreviewWindow *>(window);
            pages = preview->report().pageCount();
            items = preview->report().pages.first().items.size();
            preview->close();
        });
        list.ToolButton18->click();
        QCOMPARE(pages, 1);
        QCOMPARE(items, 0);
        QVERIFY(m_app->dialogs().shown.isEmpty());

        const QString saved = m_app->folder() + QStringLiteral("/rapor/Yeni");
        // The designer asks for a file name. The name given lacks an extension, and ".fr3" is
        // added on save.
        m_app->dialogs().fileNames = {saved};
        ui::queueModalHandler([&](QDialog *window) {
            auto *designer = qobject_cast<report::DesignerWindow *>(window);
            QVERIFY(designer);
            designer->addBand(int(report::BandKind::ReportTitle));
            designer->addField(QStringLiteral("ds_1"), QStringLiteral("CARI_ADI"));
            QVERIFY(designer->save());
            designer->close();
        });
        list.ToolButton27->click();
        QCOMPARE(m_app->dialogs().shown, QStringList{QStringLiteral("Rapor şablonunu kaydet")});
        QVERIFY(QFile::exists(saved + QStringLiteral(".fr3")));
    }

    // A number typed into the property panel counts at "Kaydet" without Enter; a field added
    // from the list covers no other object of its band.
    void designerKeepsTypedValuesAndPlacesFieldsOnFreeSpots()
    {
        TL_Cari list(nullptr);
        const QString path = m_app->folder() + QStringLiteral("/rapor/CariExtre.fr3");
        QRectF added;
        QList<QRectF> others;
        // Builds an object's rectangle from its template attributes, so positions are compared as
        // stored.
        const auto rectOf = [](const QDomElement &e) {
            return QRectF(report::number(e, QStringLiteral("Left")), report::number(e, QStringLiteral("Top")),
                          report::number(e, QStringLiteral("Width")), report::number(e, QStringLiteral("Height")));
        };
        ui::queueModalHandler([&](QDialog *window) {
            auto *designer = qobject_cast<report::DesignerWindow *>(window);
            // The designer must be the active window for the spin box to take focus and receive
            // the typed keys.
            QApplication::setActiveWindow(designer);
            designer->select(designer->tpl().findByName(QStringLiteral("Memo13")));
            auto *left = designer->findChild<QDoubleSpinBox *>(QStringLiteral("property.Left"));
            left->setFocus();
            left->selectAll();
            // The digits are typed, with no Enter, and the save right after must still keep them.
            QTest::keyClicks(left, QStringLiteral("123"));
            QVERIFY(designer->save());

            const QDomElement memo = designer->addField(QStringLiteral("ds_1"), QStringLiteral("TELEFON"));
            added = rectOf(memo);
            // Collects the other objects of the band the new field landed in.
            for (const QDomElement &obj : designer->tpl().objects(memo.parentNode().toElement())) {
                if (obj != memo)
                    others.append(rectOf(obj));
            }
            designer->save();
            designer->close();
        });
        list.ToolButton27->click();
        report::Template saved;
        QVERIFY(saved.load(path));
        QCOMPARE(saved.findByName(QStringLiteral("Memo13")).attribute(QStringLiteral("Left")), QStringLiteral("123"));
        QVERIFY(!others.isEmpty());
        // The new rectangle is shrunk by 0.5 on each side, so objects that merely touch its edges
        // do not count as overlapping.
        for (const QRectF &r : others)
            QVERIFY2(!r.intersects(added.adjusted(0.5, 0.5, -0.5, -0.5)), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(added.x()).arg(added.y()).arg(added.width()).arg(added.height())));
    }

    void designedTemplateIsUsedByTheNextStatement()
    {
        TL_Cari list(nullptr);
        QVERIFY(dm->Q_Cari->locate(QStringLiteral("CARI_ID"), m_abc));
        ui::queueModalHandler([&](QDialog *window) {
            auto *designer = qobject_cast<report::DesignerWindow *>(window);
            // The field list must offer at least two groups.
            QVERIFY(designer->fieldList()->topLevelItemCount() >= 2);
            designer->select(designer->tpl().findByName(QStringLiteral("ReportTitle1")));
            // The field goes into the selected band, ReportTitle1.
            const QDomElement memo = designer->addField(QStringLiteral("ds_1"), QStringLiteral("ACIKLAMA"));
            QCOMPARE(memo.parentNode().toElement().attribute(QStringLiteral("Name")), QStringLiteral("ReportTitle1"));
            designer->addText(QStringLiteral("Geri alınacak"));
            // Undo removes only the text, and the redo followed by another undo leaves the same
            // state.
            designer->undo();
            QVERIFY(designer->tpl().toXml().contains("ACIKLAMA"));
            QVERIFY(!designer->tpl().toXml().contains("Geri alınacak"));
            designer->redo();
            designer->undo();
            QVERIFY(designer->save());
            designer->close();
        });
        list.ToolButton27->click();
        // The note is written after the design is saved, and the refresh lets the statement read
        // it.
        m_app->exec(QStringLiteral("UPDATE CARI SET ACIKLAMA = 'ÖZEL NOT' WHERE CARI_ID = %1").arg(m_abc));
        dm->Q_Cari->refresh();
        QString text;
        ui::queueModalHandler([&](QDialog *window) {
            text = qobject_cast<report::PreviewWindow *>(window)->report().pageText(0);
            window->close();
        });
        list.ToolButton18->click();
        QVERIFY2(text.contains(QStringLiteral("ÖZEL NOT")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Geri alınacak")));
    }

    void pageSetupInThePreviewLaysTheReportOutAgain()
    {
        TL_Cari list(nullptr);
        QSizeF before;
        QSizeF after;
        ui::queueModalHandler([&](QDialog *window) {
            auto *preview = qobject_cast<report::PreviewWindow *>(window);
            before = preview->report().pages.first().paperMm;
            // Queued from inside the preview's handler, because the page setup dialog only opens
            // from within the preview.
            ui::queueModalHandler([](QDialog *setup) {
                const QList<QComboBox *> boxes = setup->findChildren<QComboBox *>();
                QCOMPARE(boxes.size(), 2);
                // The second box is the orientation, and index 1 gives landscape, which swaps A4's
                // 210x297 mm.
                boxes.at(1)->setCurrentIndex(1);  // landscape
                setup->accept();
            });
            preview->pageSetup();
            after = preview->report().pages.first().paperMm;
            preview->close();
        });
        list.ToolButton18->click();
        QCOMPARE(before, QSizeF(210, 297));
        QCOMPARE(after, QSizeF(297, 210));
        QVERIFY(m_app->dialogs().errors.isEmpty());
    }

private:
    // Owned so that cleanup can destroy it, and with it the book and the recorder, after every
    // test.
    std::unique_ptr<testing::AppFixture> m_app;
    // These hold the CARI_ID values init gets for ALİ ŞEN, ABC GIDA and ABD MOBİLYA.
    int m_ali = 0;
    int m_abc = 0;
    int m_abd = 0;
};

// Creates the application object and runs every private slot in order, with init and cleanup
// around each.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
