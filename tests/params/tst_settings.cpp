/*
 * Qt Test cases that drive the settings form TF_Ayarlar, the user list TL_Kullanici and the
 * account list TL_Cari by clicking and typing, then check dataset states and what the fixture's
 * scalar queries read from the database. Each test gets a fresh AppFixture, so rows and dialog
 * queues never carry over between tests. Dialog replies are queued on the fixture's dialogs before
 * a click (inputs for prompts, answers for questions), and shown and errors record what was
 * displayed. A modal card opened by a click is handled by a callback queued through
 * ui::queueModalHandler before that click. Settings forms live in an inner block so they are
 * destroyed before the checks that follow.
 */
#include <appfixture.h>
#include <typing.h>

#include <accounts/u_F_Cari.h>
#include <accounts/u_L_Cari.h>
#include <data/Degiskenler.h>
#include <data/u_dm.h>
#include <fb/connection.h>
#include <office.h>
#include <params/u_F_Ayarlar.h>
#include <params/u_L_Kullanici.h>
#include <ui/dbeditors.h>
#include <ui/modal.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // The old fixture is destroyed in cleanup before the next init builds another, so two fixtures
    // never exist at once.
    void init() { m_app = std::make_unique<testing::AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void savingWithoutChangesPostsAndCommitsQuietly()
    {
        // Makes user 1 the current row of T_Kullanici, so the form's user fields show that row,
        // whose name is admin.
        dm->T_Kullanici->locate(QStringLiteral("ID"), 1);
        TF_Ayarlar settings(nullptr);
        // Starting values from the fixture: prefix C in cxDBTextEdit1 (M_CARI_KODU) and counter 0
        // in cxDBSpinEdit1 (N_CARI_KODU).
        QCOMPARE(settings.cxDBTextEdit1->text(), QStringLiteral("C"));
        QCOMPARE(settings.cxDBSpinEdit1->value(), 0.0);
        QCOMPARE(settings.cxDBTextEdit4->text(), QStringLiteral("admin"));
        // cxButton2 saves; with nothing changed it must show no message at all.
        settings.cxButton2->click();
        QVERIFY(m_app->dialogs().shown.isEmpty());
        // Each dataset the form edits must be back in Browse, i.e. posted rather than left in Edit
        // or cancelled mid-way.
        for (db::Dataset *dataset : {static_cast<db::Dataset *>(dm->Num), static_cast<db::Dataset *>(dm->Ayar),
                                     static_cast<db::Dataset *>(dm->T_Kullanici)})
            QCOMPARE(dataset->state(), db::DatasetState::Browse);
        // The scalar query does not see posted but uncommitted rows (the types tests show this),
        // so these reads prove the save was committed: C followed by 0 gives C0.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT M_CARI_KODU || N_CARI_KODU FROM NUM")).toString(), QStringLiteral("C0"));
        // Saving updates the single AYAR row instead of adding a second one.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM AYAR")).toInt(), 1);
        // Nothing typed: the password stays as it was, a digest nobody reads.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT SIFRE FROM KULLANICI WHERE ID = 1")).toString(), QString());
        // The empty SIFRE column does not matter: the old password still logs in.
        QVERIFY(office::checkPassword(*dm->IBDatabase, QStringLiteral("admin"), QStringLiteral("admin")));
    }

    void upperCaseOptionReachesTheNextCard()
    {
        {
            TF_Ayarlar settings(nullptr);
            QCOMPARE(settings.chSourceOP->checkState(), Qt::Unchecked);
            // The box starts unchecked, so one click turns the upper-case option on.
            settings.chSourceOP->click();
            settings.cxButton2->click();
        }
        // The option is stored as the text True, not as a number.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT CARIADI_CHAR FROM AYAR")).toString(), QStringLiteral("True"));
        TL_Cari list(nullptr);
        QString typed;
        // The card opens modally inside the click on ToolButton1, so its handler has to be queued
        // before that click.
        ui::queueModalHandler([&](QDialog *window) {
            auto *card = qobject_cast<TF_Cari *>(window);
            // The expected ÇİĞDEM keeps the Turkish forms: i becomes dotted İ and ğ becomes Ğ.
            testing::type(card->cxDBTextEdit2, QStringLiteral("çiğdem"));
            typed = card->cxDBTextEdit2->text();
            // Closing the card asks a question; the queued yes lets it close.
            m_app->dialogs().answers = {true};
            card->close();
        });
        list.ToolButton1->click();
        QCOMPARE(typed, QStringLiteral("ÇİĞDEM"));
    }

    // Leaving with "Çıkış" discards what was typed: nothing pending that a later post of the
    // same row (the card's code button posts NUM) would save unasked.
    void exitDiscardsWhatWasTyped()
    {
        {
            TF_Ayarlar settings(nullptr);
            settings.cxDBTextEdit1->selectAll();
            // The prefix C is replaced by X, and the box click below also leaves AYAR edited, so
            // both NUM and AYAR have pending changes.
            testing::type(settings.cxDBTextEdit1, QStringLiteral("X"));
            settings.chSourceOP->click();
            QCOMPARE(dm->Num->state(), db::DatasetState::Edit);
            // cxButton1 leaves the form and must cancel both datasets, not post them.
            settings.cxButton1->click();
        }
        for (db::Dataset *dataset : {static_cast<db::Dataset *>(dm->Num), static_cast<db::Dataset *>(dm->Ayar)})
            QCOMPARE(dataset->state(), db::DatasetState::Browse);
        // The in-memory field values are back to C and False, not only the stored rows.
        QCOMPARE(dm->NumM_CARI_KODU->asString(), QStringLiteral("C"));
        QCOMPARE(dm->AyarCARIADI_CHAR->asString(), QStringLiteral("False"));
        TL_Cari list(nullptr);
        ui::queueModalHandler([&](QDialog *window) {
            auto *card = qobject_cast<TF_Cari *>(window);
            // SpeedButton1 gives the card its code; the new account is saved with cxButton2.
            card->SpeedButton1->click();
            testing::type(card->cxDBTextEdit2, QStringLiteral("AD"));
            card->cxButton2->click();
            card->close();
        });
        list.ToolButton1->click();
        // Prefix C and counter 0 give the code C1; an X left pending would have turned up here.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT M_CARI_KODU FROM NUM")).toString(), QStringLiteral("C"));
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM CARI WHERE CARI_KODU = 'C1'")).toInt(), 1);
    }

    void passwordIsMaskedUntilShown()
    {
        {
            TF_Ayarlar settings(nullptr);
            QCOMPARE(settings.cxDBTextEdit5->echoMode(), QLineEdit::Password);
            // CheckBox1 switches the password field between masked and plain text.
            settings.CheckBox1->click();
            QCOMPARE(settings.cxDBTextEdit5->echoMode(), QLineEdit::Normal);
            testing::type(settings.cxDBTextEdit5, QStringLiteral("yeni"));
            QCOMPARE(settings.cxDBTextEdit5->displayText(), QStringLiteral("yeni"));
            settings.CheckBox1->click();
            QCOMPARE(settings.cxDBTextEdit5->echoMode(), QLineEdit::Password);
            // The form is left with the box checked, to show that this choice is not remembered.
            settings.CheckBox1->click();
            settings.cxButton1->click();
        }
        // A new form starts unchecked and masked again.
        TF_Ayarlar again(nullptr);
        QVERIFY(!again.CheckBox1->isChecked());
        QCOMPARE(again.cxDBTextEdit5->echoMode(), QLineEdit::Password);
    }

    // A password typed in a book that keeps digests becomes one: the column other programs read
    // stays empty, and the login takes the new password and no longer the old.
    void newPasswordIsKeptAsADigest()
    {
        dm->T_Kullanici->locate(QStringLiteral("ID"), 1);
        {
            TF_Ayarlar settings(nullptr);
            // The password is typed into cxDBTextEdit5 and saved with cxButton2.
            testing::type(settings.cxDBTextEdit5, QStringLiteral("Yeni şifre 1"));
            settings.cxButton2->click();
            QVERIFY(m_app->dialogs().errors.isEmpty());
        }
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT SIFRE FROM KULLANICI WHERE ID = 1")).toString(), QString());
        // Still a single digest row for user 1 after the change.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM KULLANICI_PAROLA WHERE KULLANICI_ID = 1")).toInt(), 1);
        // checkPassword returns the user's ID when name and password match and an empty optional
        // when they do not.
        QCOMPARE(office::checkPassword(*dm->IBDatabase, QStringLiteral("admin"), QStringLiteral("Yeni şifre 1")), std::optional<int>(1));
        QVERIFY(!office::checkPassword(*dm->IBDatabase, QStringLiteral("admin"), QStringLiteral("admin")));
    }

    // "Kullanıcılar": only the book's first user opens it; users are added with a password typed
    // twice, renamed, given a new password and removed, each saved at once; a name taken, two
    // different passwords, one's own removal and a refused answer change nothing.
    void firstUserManagesUsers()
    {
        fb::Connection &db = *dm->IBDatabase;
        // Reads the user names afresh from the database on each call, in the order office::users
        // returns them.
        const auto names = [&] {
            QStringList all;
            for (const office::User &user : office::users(db))
                all << user.name;
            return all;
        };
        auto &dialogs = m_app->dialogs();
        TL_Kullanici window(nullptr);
        // At first only admin exists, marked in the list as the current user.
        QCOMPARE(window.list->count(), 1);
        QCOMPARE(window.list->currentItem()->text(), QStringLiteral("admin (siz)"));

        // A successful add takes three inputs: the name, the password and the password again.
        dialogs.inputs = {QStringLiteral("Ayşe Işık"), QStringLiteral("Kasa 1"), QStringLiteral("Kasa 1")};
        window.addButton->click();
        // A taken name stops after the first input with a message.
        dialogs.inputs = {QStringLiteral("admin")};
        window.addButton->click();
        QCOMPARE(dialogs.shown.last(), QStringLiteral("\"admin\" adlı bir kullanıcı zaten var."));
        // Two different passwords create no user at all, which the name list below confirms.
        dialogs.inputs = {QStringLiteral("Veli"), QStringLiteral("bir"), QStringLiteral("iki")};
        window.addButton->click();
        QCOMPARE(dialogs.shown.last(), QStringLiteral("İki şifre aynı değil; şifre verilmedi."));
        QCOMPARE(names(), (QStringList{QStringLiteral("admin"), QStringLiteral("Ayşe Işık")}));
        // Committed: another connection sees the user, and the password is a digest.
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM KULLANICI_PAROLA P JOIN KULLANICI K ON K.ID = P.KULLANICI_ID "
                                              "WHERE K.KULLANICI = 'Ayşe Işık' AND K.SIFRE = ''")).toInt(), 1);
        const std::optional<int> ayse = office::checkPassword(db, QStringLiteral("Ayşe Işık"), QStringLiteral("Kasa 1"));
        QVERIFY(ayse);
        // After the add the list selects the new user, and its item data holds that user's ID.
        QCOMPARE(window.list->currentItem()->data(Qt::UserRole).toInt(), *ayse);

        // Rename and password change act on the selected user, Ayşe.
        dialogs.inputs = {QStringLiteral("Ayşe Işık Yılmaz")};
        window.renameButton->click();
        dialogs.inputs = {QStringLiteral("Kasa 2"), QStringLiteral("Kasa 2")};
        window.passwordButton->click();
        QVERIFY(office::checkPassword(db, QStringLiteral("Ayşe Işık Yılmaz"), QStringLiteral("Kasa 2")));
        QVERIFY(!office::checkPassword(db, QStringLiteral("Ayşe Işık Yılmaz"), QStringLiteral("Kasa 1")));

        // A refused confirmation removes nothing.
        dialogs.answers = {false};
        window.removeButton->click();
        QCOMPARE(names().size(), 2);
        // The answer queue is used up now; this removal goes ahead, and it deletes her digest row
        // as well.
        window.removeButton->click();
        QCOMPARE(names(), QStringList{QStringLiteral("admin")});
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT COUNT(*) FROM KULLANICI_PAROLA")).toInt(), 1);
        // Row 0 is admin, the current user, whom removal refuses.
        window.list->setCurrentRow(0);
        window.removeButton->click();
        QCOMPARE(dialogs.shown.last(), QStringLiteral("Kendi kullanıcınızı silemezsiniz."));
        QCOMPARE(names(), QStringList{QStringLiteral("admin")});
        QVERIFY(dialogs.errors.isEmpty());

        // Anyone else is told who may.
        m_app->exec(QStringLiteral("INSERT INTO KULLANICI (ID, KULLANICI, SIFRE) VALUES (5, 'ikinci', '')"));
        // CurrentUserId is a global string; switching it to user 5 makes mayOpen refuse and show
        // who may.
        CurrentUserId = QStringLiteral("5");
        QVERIFY(!TL_Kullanici::mayOpen(nullptr));
        QCOMPARE(dialogs.shown.last(), QStringLiteral("Kullanıcıları yalnızca defterin ilk kullanıcısı (admin) yönetebilir."));
        CurrentUserId = QStringLiteral("1");
        QVERIFY(TL_Kullanici::mayOpen(nullptr));
    }

    void savedCounterNumbersTheNextAccount()
    {
        {
            TF_Ayarlar settings(nullptr);
            // Counter 41 is saved; the next account card adds one to it.
            settings.cxDBSpinEdit1->setValue(41);
            settings.cxButton2->click();
        }
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT N_CARI_KODU FROM NUM")).toInt(), 41);
        TL_Cari list(nullptr);
        QString code;
        ui::queueModalHandler([&](QDialog *window) {
            auto *card = qobject_cast<TF_Cari *>(window);
            card->SpeedButton1->click();
            code = card->cxDBTextEdit1->text();
            testing::type(card->cxDBTextEdit2, QStringLiteral("AD"));
            card->cxButton2->click();
            card->close();
        });
        list.ToolButton1->click();
        // Prefix C with 41 + 1 gives C42, and the stored counter moves on to 42.
        QCOMPARE(code, QStringLiteral("C42"));
        QCOMPARE(m_app->scalar(QStringLiteral("SELECT N_CARI_KODU FROM NUM")).toInt(), 42);
    }

private:
    // Set in init and reset in cleanup, so it is null between tests.
    std::unique_ptr<testing::AppFixture> m_app;
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
