/*
 * Tests how a book keeps login passwords, how members made by the velkora-mkdb tool work on a
 * server book under the office role, what the tool refuses, and how the login window attaches as a
 * member. Each test function gets a fresh temporary folder from init, and cleanup removes it. The
 * helpers run the tool as a child process and run SQL over an fb::Connection in its open
 * transaction. Tests needing a server skip or stop early when no test server is set, and scope
 * guards drop the logins they add even when a check fails and returns early.
 */
#include <environment.h>
#include <scripteddialogs.h>
#include <testdb.h>

#include <app/u_F_Giris.h>
#include <params/u_L_Kullanici.h>
#include <data/Degiskenler.h>
#include <data/u_dm.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>
#include <ui/appfolder.h>

#include <database.h>
#include <office.h>

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <ibase.h>

namespace {

// Outcome of one tool run; exitCode stays -1 only when the tool hung, and then err holds "<hung>".
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The book tool with input on its standard input (not a terminal).
Run tool(const QStringList &args, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral(VELKORA_BIN_DIR "/velkora-mkdb"), args);
    // The write channel is closed after the input so a tool reading a password sees end of input
    // instead of waiting until the timeout.
    process.write(input);
    process.closeWriteChannel();
    Run result;
    // After 60 seconds the tool is killed and reaped, so the QProcess is not destroyed while its
    // child still runs.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("<hung>");
        return result;
    }
    // A crash is reported as 128, so it cannot pass for 0 or for the tool's own codes 1 and 2 that
    // the tests expect.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Returns the first column of the first row, or a null QVariant when the query gives no row.
QVariant scalar(fb::Connection &connection, const QString &sql)
{
    fb::Statement statement(&connection, sql);
    statement.open();
    return statement.fetch() ? statement.value(0) : QVariant();
}

void exec(fb::Connection &connection, const QString &sql)
{
    // The temporary statement runs and is destroyed at the end of this expression.
    fb::Statement(&connection, sql).execute();
}

// The gds codes of what sql raises, empty when it runs.
QList<long> refusal(fb::Connection &connection, const QString &sql)
{
    try {
        fb::Statement statement(&connection, sql);
        statement.execute();
    } catch (const fb::Error &error) {
        // The failed statement is rolled back with the transaction kept open, so the same
        // connection can run the next check.
        connection.rollbackRetaining();
        // An error with no gds codes still gives a non-empty list ({-1}), so callers testing
        // isEmpty see a refusal.
        return error.gdsCodes().isEmpty() ? QList<long>{-1} : error.gdsCodes();
    }
    return {};
}

}

class TestOffice : public QObject
{
    Q_OBJECT

private slots:
    // Each test function starts with its own empty folder; cleanup deletes it with everything made
    // in it.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }

    // A book another program made keeps its plain passwords through the upgrade (that program
    // still logs in); the explicit conversion leaves the same passwords working, as digests only.
    void legacyPasswordsLogInBeforeAndAfterConversion()
    {
        const QString path = testing::legacyDatabase(m_dir->path());
        // Name, password and expected user id, 0 meaning refused: case matters, a quote and
        // non-ASCII letters survive, and a NULL password matches only the empty password, not a
        // space.
        const QList<std::tuple<QString, QString, int>> logins{
            {QStringLiteral("admin"), QStringLiteral("admin"), 1},
            {QStringLiteral("veli"), QStringLiteral("Gizli ş'1"), 2},
            {QStringLiteral("boş"), QString(), 3},
            {QStringLiteral("admin"), QStringLiteral("ADMIN"), 0},
            {QStringLiteral("veli"), QStringLiteral("admin"), 0},
            {QStringLiteral("boş"), QStringLiteral(" "), 0},
        };
        const auto checkAll = [&](fb::Connection &connection, const char *when) {
            for (const auto &[name, password, id] : logins) {
                const std::optional<int> found = office::checkPassword(connection, name, password);
                // A refused login gives nullopt, which value_or turns into 0 to compare with the
                // expected id.
                QVERIFY2(found.value_or(0) == id, qPrintable(QStringLiteral("%1: %2/%3 gave %4")
                                                                 .arg(QString::fromLatin1(when), name, password)
                                                                 .arg(found.value_or(0))));
            }
        };
        {
            fb::Connection connection;
            connection.setDatabaseName(path);
            connection.ensureTransaction();
            // The doubled quote is SQL's escape for the apostrophe in the stored password.
            exec(connection, QStringLiteral("INSERT INTO KULLANICI (ID, KULLANICI, SIFRE) VALUES (2, 'veli', 'Gizli ş''1')"));
            exec(connection, QStringLiteral("INSERT INTO KULLANICI (ID, KULLANICI, SIFRE) VALUES (3, 'boş', NULL)"));
            connection.commitRetaining();
            checkAll(connection, "made elsewhere");
            // The upgrade must leave the plain SIFRE values and not switch the book to digests, as
            // the next two checks show.
            schema::upgrade(connection);
            checkAll(connection, "upgraded");
            QCOMPARE(scalar(connection, QStringLiteral("SELECT SIFRE FROM KULLANICI WHERE ID = 2")).toString(), QStringLiteral("Gizli ş'1"));
            QVERIFY(!office::keepsDigests(connection));
        }
        // The inner block has ended the first connection before the tool opens the book.
        const Run converted = tool({QStringLiteral("--convert-passwords"), path});
        QVERIFY2(converted.exitCode == 0, qPrintable(converted.err));
        // The tool's message reports that three users were converted.
        QVERIFY2(converted.out.contains(QStringLiteral("3 kullanıcının")), qPrintable(converted.out));
        fb::Connection connection;
        connection.setDatabaseName(path);
        connection.ensureTransaction();
        // "<> ''" counts neither NULL nor empty values, so 0 means no plain password is left.
        QCOMPARE(scalar(connection, QStringLiteral("SELECT COUNT(*) FROM KULLANICI WHERE SIFRE <> ''")).toInt(), 0);
        // Every user needs a 32-character salt, a 64-character digest and at least 100000 rounds;
        // the distinct count below then shows no two users share a salt.
        QCOMPARE(scalar(connection, QStringLiteral(
                     "SELECT COUNT(*) FROM KULLANICI_PAROLA WHERE CHAR_LENGTH(TUZ) = 32 AND CHAR_LENGTH(OZET) = 64 "
                     "AND TEKRAR >= 100000")).toInt(), 3);
        QCOMPARE(scalar(connection, QStringLiteral("SELECT COUNT(DISTINCT TUZ) FROM KULLANICI_PAROLA")).toInt(), 3);
        QVERIFY(office::keepsDigests(connection));
        checkAll(connection, "converted");
        // A password given later is kept the same way.
        office::setPassword(connection, 2, QStringLiteral("yeni"));
        connection.commitRetaining();
        // A NULL and an empty SIFRE both read as an empty QString here.
        QCOMPARE(scalar(connection, QStringLiteral("SELECT SIFRE FROM KULLANICI WHERE ID = 2")).toString(), QString());
        QCOMPARE(office::checkPassword(connection, QStringLiteral("veli"), QStringLiteral("yeni")), std::optional<int>(2));
        QVERIFY(!office::checkPassword(connection, QStringLiteral("veli"), QStringLiteral("Gizli ş'1")));
    }

    // Members are made by the book tool on a server book; a member attaches with their own login
    // and the role, does the day's work, and can neither read passwords nor change the schema nor
    // another user's password. The administrator does none of the day's work here.
    void memberWorksWithTheRoleAndNoMore()
    {
        if (testing::testServer().isEmpty())
            QSKIP("VELKORA_TEST_SERVER is not set");
        const QString book = serverBook(QStringLiteral("ofis.fdb"));
        const QString name = QStringLiteral("velkora_uye");
        const QString password = QStringLiteral("Ayşe'nin şifresi 1");
        // The password goes to the tool on standard input, ended by a newline.
        const Run added = tool({QStringLiteral("--add-member"), book, name}, password.toUtf8() + '\n');
        QVERIFY2(added.exitCode == 0, qPrintable(added.err));
        // Runs on every exit from the function, since a failing QVERIFY returns early.
        const auto dropLogin = qScopeGuard([&] { tool({QStringLiteral("--remove-member"), QStringLiteral("--drop-login"), book, name}); });

        {
            fb::Connection member;
            member.setDatabaseName(book);
            member.setCredentials(name, password);
            // The role is set before the attach that ensureTransaction makes; the next check shows
            // the server granted it.
            member.setRole(office::kRole);
            member.ensureTransaction();
            QCOMPARE(scalar(member, QStringLiteral("SELECT TRIM(CURRENT_ROLE) FROM RDB$DATABASE")).toString(), office::kRole);
            const int id = office::checkPassword(member, name, password).value_or(0);
            // The member's id must differ from 1, the id of the book's first user.
            QVERIFY(id > 1);
            QVERIFY(!office::checkPassword(member, name, QStringLiteral("yanlış")));

            // What the windows do.
            exec(member, QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'VELKORA_KULLANICI_ID', '%1') FROM RDB$DATABASE").arg(id));
            // These statements stand for the day's work and must all succeed under the role.
            exec(member, QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI) VALUES (GEN_ID(CARI_CARI_ID_GEN, 1), 'C1', 'ÜYE DENEME')"));
            const int account = scalar(member, QStringLiteral("SELECT CARI_ID FROM CARI WHERE CARI_KODU = 'C1'")).toInt();
            exec(member, QStringLiteral("INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, TURU_ID, TARIH, E_KULLANICI_ID) "
                                        "VALUES (GEN_ID(CARI_HAREKET_SN_GEN, 1), %1, 150, '1', CURRENT_DATE, %2)").arg(account).arg(id));
            exec(member, QStringLiteral("UPDATE CARI_HAREKET SET AKTIFLIK = 2 WHERE CARI_ID = %1").arg(account));
            exec(member, QStringLiteral("UPDATE CARI SET TELEFON = '0212' WHERE CARI_ID = %1").arg(account));
            exec(member, QStringLiteral("INSERT INTO ISLEM_TIPI (SN, ID, ISLEM_TIPI, FIS_TIPI) VALUES (GEN_ID(ISLEM_TIPI_SN_GEN, 1), 1, 'ÜYE', 'B')"));
            exec(member, QStringLiteral("UPDATE NUM SET N_CARI_KODU = N_CARI_KODU + 1"));
            exec(member, QStringLiteral("UPDATE AYAR SET CARI_LISTE_H = 240"));
            // The changes are committed before the audit view and the account total are read back.
            member.commitRetaining();
            // Setting AKTIFLIK to 2 must leave a W_CARIHAREKET row whose SILEN is the member's
            // login name.
            QCOMPARE(scalar(member, QStringLiteral("SELECT SILEN FROM W_CARIHAREKET WHERE CARI_ID = %1").arg(account)).toString(), name);
            // The 150 debit is expected not to count in the account's BORC once its movement has
            // AKTIFLIK 2.
            QCOMPARE(scalar(member, QStringLiteral("SELECT BORC FROM CARI WHERE CARI_ID = %1").arg(account)).toDouble(), 0.0);

            // What a member may not.
            QVERIFY(refusal(member, QStringLiteral("SELECT * FROM KULLANICI_PAROLA")).contains(isc_no_priv));
            QVERIFY(!refusal(member, QStringLiteral("CREATE TABLE UYE_TABLOSU (A INTEGER)")).isEmpty());
            QVERIFY(!refusal(member, QStringLiteral("DROP TRIGGER CARI_HAREKET_BU_AUDIT")).isEmpty());
            QVERIFY(!refusal(member, QStringLiteral("GRANT SELECT ON KULLANICI_PAROLA TO USER %1").arg(name)).isEmpty());
            QVERIFY(!refusal(member, QStringLiteral("EXECUTE PROCEDURE VELKORA_PAROLA_YAZ(1, 'x', NULL, NULL, NULL)")).isEmpty());

            // Their own password: the digest and the server login change together.
            office::setPassword(member, id, QStringLiteral("yeni şifre"));
            // The digest in the book and the server login are both changed before the one commit.
            office::changeOwnLoginPassword(member, QStringLiteral("yeni şifre"));
            member.commitRetaining();
        }
        // A fresh attach with the new password shows the server login changed too.
        fb::Connection again;
        again.setDatabaseName(book);
        again.setCredentials(name, QStringLiteral("yeni şifre"));
        again.setRole(office::kRole);
        again.ensureTransaction();
        QVERIFY(office::checkPassword(again, name, QStringLiteral("yeni şifre")));
        again.disconnect();

        // Out of the book: the login remains (it may serve others), without the role's rights.
        const Run removed = tool({QStringLiteral("--remove-member"), book, name});
        QVERIFY2(removed.exitCode == 0, qPrintable(removed.err));
        again.ensureTransaction();
        // The role is no longer granted, so the attach proceeds with another role or none.
        QVERIFY(scalar(again, QStringLiteral("SELECT TRIM(CURRENT_ROLE) FROM RDB$DATABASE")).toString() != office::kRole);
        QVERIFY(refusal(again, QStringLiteral("SELECT COUNT(*) FROM CARI")).contains(isc_no_priv));
        again.disconnect();
        // With --drop-login the server login itself goes, so the next attach must fail with
        // isc_login.
        const Run dropped = tool({QStringLiteral("--remove-member"), QStringLiteral("--drop-login"), book, name});
        QVERIFY2(dropped.exitCode == 0, qPrintable(dropped.err));
        try {
            again.connect();
            QFAIL("a dropped login attached");
        } catch (const fb::Error &error) {
            QVERIFY(error.hasGdsCode(isc_login));
        }
    }

    // Refusals the tool explains: a member on a book not on a server, a name the server would
    // change, a book whose passwords could be read.
    void toolRefusesWhatCannotWork()
    {
        const QString legacy = testing::legacyDatabase(m_dir->path());
        // An embedded book is refused with exit code 2 and a message about the server; this and
        // the next case run without a test server.
        const Run embedded = tool({QStringLiteral("--add-member"), legacy, QStringLiteral("ali")}, "x\n");
        QCOMPARE(embedded.exitCode, 2);
        QVERIFY2(embedded.err.contains(QStringLiteral("sunucu")), qPrintable(embedded.err));
        // A non-ASCII member name is refused with exit code 2.
        const Run badName = tool({QStringLiteral("--add-member"), QStringLiteral("127.0.0.1:/yok.fdb"), QStringLiteral("ayşe")}, "x\n");
        QCOMPARE(badName.exitCode, 2);
        QVERIFY2(badName.err.contains(QStringLiteral("kullanılamaz")), qPrintable(badName.err));
        if (testing::testServer().isEmpty())
            return;
        const QString book = serverBook(QStringLiteral("eski.fdb"));
        {
            fb::Connection admin;
            admin.setDatabaseName(book);
            admin.ensureTransaction();
            // The book is turned back to plain passwords by clearing the digests and writing SIFRE
            // directly.
            exec(admin, QStringLiteral("DELETE FROM KULLANICI_PAROLA"));
            exec(admin, QStringLiteral("UPDATE KULLANICI SET SIFRE = 'admin'"));
            admin.commit();
        }
        const Run plain = tool({QStringLiteral("--add-member"), book, QStringLiteral("velkora_uye2")}, "x\n");
        // Such a book is refused with exit code 1, pointing to --convert-passwords.
        QCOMPARE(plain.exitCode, 1);
        QVERIFY2(plain.err.contains(QStringLiteral("--convert-passwords")), qPrintable(plain.err));
        // Without any password on standard input the tool also ends with code 1.
        const Run noPassword = tool({QStringLiteral("--add-member"), book, QStringLiteral("velkora_uye2")});
        QCOMPARE(noPassword.exitCode, 1);
    }

    // Started from the desktop, with no server account in the environment, the login window
    // attaches to a server book as the member typed in it; the server refuses a wrong password.
    // The book's first user, "admin" (a keyword to the server), is a member like any other.
    void loginWindowAttachesAsTheMember()
    {
        if (testing::testServer().isEmpty())
            QSKIP("VELKORA_TEST_SERVER is not set");
        const QString book = serverBook(QStringLiteral("giris.fdb"));
        const QString name = QStringLiteral("admin");
        // The member is named admin, like the book's first user, with the password given on
        // standard input.
        QCOMPARE(tool({QStringLiteral("--add-member"), book, name}, "Giriş 3\n").exitCode, 0);
        const auto dropLogin = qScopeGuard([&] { tool({QStringLiteral("--remove-member"), QStringLiteral("--drop-login"), book, name}); });

        const testing::EnvironmentKept user("ISC_USER");
        const testing::EnvironmentKept password("ISC_PASSWORD");
        // Without these variables the attach can only use the name and password typed into the
        // window.
        qunsetenv("ISC_USER");
        qunsetenv("ISC_PASSWORD");
        // The program reads its book list from Database.txt in the app folder, here one server
        // book on a CRLF-ended line.
        ui::setAppFolder(m_dir->path());
        QFile list(m_dir->filePath(QStringLiteral("Database.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(book.toUtf8() + "\r\n");
        list.close();
        // Captures each message the program shows into dialogs.shown instead of opening a window.
        testing::ScriptedDialogs dialogs;
        ResetProgramState();
        // The global data module is made after the reset; the guard deletes it and clears the app
        // folder when the test ends.
        dm = new Tdm(nullptr);
        const auto end = qScopeGuard([] {
            delete dm;
            ui::setAppFolder({});
        });
        {
            // The window lives only in this block, so it is gone before the data module is
            // checked.
            TF_Giris login(nullptr);
            login.cxTextEdit1->setText(name);
            login.cxTextEdit2->setText(QStringLiteral("yanlış"));
            login.cxButton1->click();
            QVERIFY(!login.loggedIn());
            // The wrong password must give exactly one message, saying the password is wrong.
            QCOMPARE(dialogs.shown.size(), 1);
            QVERIFY2(dialogs.shown.first().contains(QStringLiteral("şifre yanlış")), qPrintable(dialogs.shown.first()));
            login.cxTextEdit2->setText(QStringLiteral("Giriş 3"));
            login.cxButton1->click();
            QVERIFY2(login.loggedIn(), qPrintable(dialogs.shown.join(u'\n')));
        }
        QCOMPARE(dm->IBDatabase->role(), office::kRole);
        // The server reports an unquoted login name in upper case, so the name is compared
        // upper-cased.
        QCOMPARE(scalar(*dm->IBDatabase, QStringLiteral("SELECT TRIM(CURRENT_USER) FROM RDB$DATABASE")).toString(), name.toUpper());
        // The member logged in as the book's user 1, the admin row.
        QCOMPARE(CurrentUserId, QStringLiteral("1"));
        QVERIFY(TL_Kullanici::mayOpen(nullptr));
    }

private:
    // A new book the book tool made on the test server, in this test's folder.
    QString serverBook(const QString &fileName)
    {
        // 0x7777 sets read, write and execute for owner, user, group and others in Qt's flags, so
        // the server can make the file in this folder.
        QFile(m_dir->path()).setPermissions(QFileDevice::Permissions(0x7777));
        // The book is named as server, a colon, then the file path in this test's folder.
        const QString book = testing::testServer() + u':' + QDir(m_dir->path()).filePath(fileName);
        const Run made = tool({book});
        if (made.exitCode != 0)
            qFatal("the book tool made no book: %s", qPrintable(made.err));
        return book;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_MAIN(TestOffice)
#include "tst_office.moc"
