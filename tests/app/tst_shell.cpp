#include <environment.h>
#include <scripteddialogs.h>
#include <testdb.h>

#include <about/u_F_Help.h>
#include <app/booklist.h>
#include <app/u_F_Giris.h>
#include <accounts/u_L_Cari.h>
#include <app/termination.h>
#include <app/backupwindow.h>
#include <app/u_L_AnaMenu.h>
#include <accounts/u_F_Cari.h>
#include <explorer/u_w_CariHareker.h>
#include <params/u_F_Ayarlar.h>
#include <params/u_L_Tip.h>
#include <reports/u_r_CariListe.h>
#include <data/Degiskenler.h>
#include <data/u_dm.h>
#include <fb/codec.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <ui/errorreport.h>

#include <ibase.h>
#include <fb/statement.h>
#include <ui/appfolder.h>
#include <ui/dialogs.h>
#include <ui/modal.h>

#include <QComboBox>
#include <QScopeGuard>
#include <QToolButton>
#include <ui/dbeditors.h>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// Before main and any thread: the signal must reach only the watcher, never a handler.
[[maybe_unused]] static const bool terminationBlocked = (blockTerminationSignals(), true);

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ResetProgramState();
        ui::clearModalHandlers();
        m_dir = std::make_unique<QTemporaryDir>();
        ui::setAppFolder(m_dir->path());
        m_db = testing::freshDatabase(m_dir->path());
        writeDatabaseList(m_db.toUtf8() + "\r\n");
        m_dialogs = std::make_unique<testing::ScriptedDialogs>();
    }

    void cleanup()
    {
        delete L_AnaMenu;
        delete dm;
        m_dialogs.reset();
        ui::setAppFolder({});
        m_dir.reset();
    }

    void loginChecksNameAndPasswordExactly_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown user") << "ali" << "admin" << "Kullanıcı tanımsız";
        QTest::newRow("other letter case") << "Admin" << "admin" << "Kullanıcı tanımsız";
        QTest::newRow("trailing blank") << "admin " << "admin" << "Kullanıcı tanımsız";
        QTest::newRow("wrong password") << "admin" << "ADMIN" << "Şifre tanımsız";
        QTest::newRow("another user's password") << "admin" << "ikinci" << "Şifre tanımsız";
        QTest::newRow("right") << "admin" << "admin" << "";
    }

    void loginChecksNameAndPasswordExactly()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        startProgram();
        exec(QStringLiteral("INSERT INTO KULLANICI (ID, KULLANICI, SIFRE) VALUES (2, 'ikinci', 'ikinci')"));
        TF_Giris login(nullptr);
        login.cxTextEdit1->setText(user);
        login.cxTextEdit2->setText(password);
        login.cxButton1->click();
        QCOMPARE(m_dialogs->shown, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(login.loggedIn(), message.isEmpty());
        QCOMPARE(CurrentUserId, message.isEmpty() ? QStringLiteral("1") : QString());
    }

    // "Beni hatırla" keeps a name and password for the person at this computer only, in a file
    // nobody else can read; the shared book never holds a password, and one an earlier version
    // left there is neither offered to anyone nor kept.
    void rememberedLoginStaysWithThePerson_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::newRow("remembered") << true;
        QTest::newRow("forgotten") << false;
    }

    void rememberedLoginStaysWithThePerson()
    {
        QFETCH(bool, tick);
        exec(QStringLiteral("UPDATE AYAR SET BENI_HATIRLA = 'True', KULLANICI = 'admin', SIFRE = 'admin'"));
        commitAndEnd();
        startProgram();
        {
            TF_Giris login(nullptr);
            QCOMPARE(login.cxTextEdit1->text(), QString());
            QCOMPARE(login.cxTextEdit2->text(), QString());
            QVERIFY(!login.cxDBCheckBox1->isChecked());
            if (tick)
                login.cxDBCheckBox1->click();
            logIn(&login);
            QVERIFY(login.loggedIn());
        }
        commitAndEnd();
        QCOMPARE(scalar(QStringLiteral("SELECT COALESCE(KULLANICI, '') || '/' || COALESCE(SIFRE, '') FROM AYAR")).toString(),
                 QStringLiteral("/"));
        const QString personal = ui::personalFolder();
        const QFileInfo store(personal + QStringLiteral("/hatirla.json"));
        QCOMPARE(store.exists(), tick);
        if (tick) {
            QCOMPARE(int(store.permissions() & ~(QFile::ReadUser | QFile::WriteUser)),
                     int(QFile::ReadOwner | QFile::WriteOwner));
            QCOMPARE(int(QFileInfo(personal).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther)), 0);
        }

        startProgram();
        {
            TF_Giris again(nullptr);
            QCOMPARE(again.cxTextEdit1->text(), tick ? QStringLiteral("admin") : QString());
            QCOMPARE(again.cxTextEdit2->text(), tick ? QStringLiteral("admin") : QString());
            QCOMPARE(again.cxDBCheckBox1->isChecked(), tick);
            // Cleared at the next login, it is forgotten.
            if (tick) {
                again.cxDBCheckBox1->click();
                logIn(&again);
                QVERIFY(!QFileInfo::exists(store.filePath()));
            }
        }
        QVERIFY(m_dialogs->shown.isEmpty());

        // Another person, at another computer, is offered nothing.
        if (tick) {
            commitAndEnd();
            startProgram();
            {
                TF_Giris first(nullptr);
                first.cxDBCheckBox1->click();
                logIn(&first);
            }
            commitAndEnd();
            QVERIFY(QDir(personal).removeRecursively());
            startProgram();
            TF_Giris other(nullptr);
            QCOMPARE(other.cxTextEdit1->text(), QString());
            QCOMPARE(other.cxTextEdit2->text(), QString());
        }
    }

    void databaseList_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("entries");
        // Empty: it connects. Otherwise the reason told after "Database bağlantısı kurulamadı".
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << false << 0 << "Database.txt bulunamadı";
        QTest::newRow("empty") << QByteArray() << true << 0 << "Database.txt boş";
        QTest::newRow("two lines, LF") << QByteArray("@DB@\nsunucu:/yok.fdb\n") << true << 2 << "";
        QTest::newRow("two lines, CR") << QByteArray("@DB@\rsunucu:/yok.fdb") << true << 2 << "";
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF@DB@\r\n") << true << 1 << "";
        QTest::newRow("unreachable first") << QByteArray("/yok/böyle/bir.fdb\r\n@DB@\r\n") << true << 2 << "dosya yok ya da yol yanlış";
        QTest::newRow("no server listening") << QByteArray("127.0.0.1/1:/yok.fdb\r\n") << true << 1 << "sunucusuna ulaşılamadı";
        QTest::newRow("not a database") << QByteArray("@DIR@/Database.txt\r\n") << true << 1 << "bir Firebird veritabanı değil";
        QTest::newRow("a folder") << QByteArray("@DIR@/ini\r\n") << true << 1 << "bir Firebird veritabanı değil";
        QTest::newRow("open in another program") << QByteArray("@HELD@\r\n") << true << 1 << "başka bir program tarafından açık";
        QTest::newRow("Turkish folder, UTF-8") << QByteArray("@TR@\r\n") << true << 1 << "";
        QTest::newRow("Turkish folder, 1254") << QByteArray("@TR1254@\r\n") << true << 1 << "";
    }

    void databaseList()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(int, entries);
        QFETCH(QString, reason);
        const bool connects = reason.isEmpty();
        QFile::remove(m_dir->filePath(QStringLiteral("Database.txt")));
        if (content.contains("@TR")) {
            // A book in a folder whose name has Turkish letters; file names are UTF-8 here.
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("şirket ığüşöç İĞÜŞÖÇ")));
            const QString moved = m_dir->filePath(QStringLiteral("şirket ığüşöç İĞÜŞÖÇ/defter.fdb"));
            QVERIFY(QFile::rename(m_db, moved));
            m_db = moved;
            content.replace("@TR1254@", fb::cp1254::encode(m_db, QString())).replace("@TR@", m_db.toUtf8());
        }
        QDir(m_dir->path()).mkdir(QStringLiteral("ini"));
        content.replace("@DIR@", m_dir->path().toUtf8());
        // Another program on this computer holds the book open (embedded: one process at a time).
        QProcess holder;
        if (content.contains("@HELD@")) {
            content.replace("@HELD@", m_db.toUtf8());
            holder.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), m_db});
            QVERIFY(holder.waitForStarted());
            holder.write("SELECT 'ACIK' FROM RDB$DATABASE;\n");
            while (!holder.readAllStandardOutput().contains("ACIK"))
                QVERIFY2(holder.waitForReadyRead(20000), qPrintable(QString::fromUtf8(holder.readAllStandardError())));
        }
        const auto closeHolder = qScopeGuard([&] {
            if (holder.state() != QProcess::NotRunning) {
                holder.closeWriteChannel();
                holder.waitForFinished(10000);
            }
        });
        if (exists)
            writeDatabaseList(content.replace("@DB@", m_db.toUtf8()));
        // A server account set for scripts: a server book is attached to as the login opens.
        const testing::EnvironmentKept kept("ISC_USER");
        qputenv("ISC_USER", "SYSDBA");
        startProgram();
        TF_Giris login(nullptr);
        QCOMPARE(login.cxComboBox1->count(), entries);
        QCOMPARE(dm->IBDatabase->isConnected(), connects);
        if (connects) {
            // One book shows as its line; several by file name, the line as the tooltip.
            QCOMPARE(login.cxComboBox1->currentText(), entries == 1 ? m_db : QStringLiteral("test.fdb"));
            if (entries > 1)
                QCOMPARE(login.cxComboBox1->currentData(Qt::ToolTipRole).toString(), m_db);
            QCOMPARE(dm->IBDatabase->databaseName(), m_db);
            QVERIFY(m_dialogs->shown.isEmpty());
            return;
        }
        // One box: the sentence, then why in Turkish; the engine's words only in the details.
        QCOMPARE(m_dialogs->shown.size(), 1);
        const QString error = m_dialogs->shown.first();
        QVERIFY2(error.startsWith(TF_Giris::kNoConnection + QStringLiteral(": ")) && error.contains(reason), qPrintable(error));
        QVERIFY(!error.contains(QStringLiteral("koptu")));
        QVERIFY2(!error.contains(QStringLiteral("I/O error")) && !error.contains(QStringLiteral("Error while")), qPrintable(error));
        m_dialogs->shown.clear();
        m_dialogs->errors.clear();
        login.cxTextEdit1->setText(QStringLiteral("admin"));
        login.cxButton1->click();
        QCOMPARE(m_dialogs->errors.size(), 1);
        QVERIFY(m_dialogs->errors.first().startsWith(entries <= 1 ? QStringLiteral("Veritabanı bağlantısı yok")
                                                                  : QStringLiteral("Seçilen veritabanına bağlantı yok")));
        QVERIFY(!login.loggedIn());
    }

    // Without a server account set, a server book's login name and password are the member's own:
    // nothing is attached to before "Giriş", and a server that cannot be reached is told then.
    void serverBookIsAttachedToAtLogin()
    {
        const testing::EnvironmentKept kept("ISC_USER");
        qunsetenv("ISC_USER");
        writeDatabaseList("127.0.0.1/1:/yok.fdb\r\n");
        startProgram();
        TF_Giris login(nullptr);
        QVERIFY(!dm->IBDatabase->isConnected());
        QVERIFY(m_dialogs->shown.isEmpty());
        login.cxTextEdit1->setText(QStringLiteral("ali"));
        login.cxTextEdit2->setText(QStringLiteral("şifre"));
        login.cxButton1->click();
        QCOMPARE(m_dialogs->errors.size(), 1);
        QVERIFY2(m_dialogs->errors.first().startsWith(TF_Giris::kNoConnection)
                     && m_dialogs->errors.first().contains(QStringLiteral("sunucusuna ulaşılamadı")),
                 qPrintable(m_dialogs->errors.first()));
        QVERIFY(!login.loggedIn());
    }

    // Files that are not what they seem never hang the login: a FIFO is not opened, a huge file is
    // not read, and a long list of books is shown at once.
    void oddDatabaseListFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo" << "sıradan bir dosya değil";
        QTest::newRow("device") << "device" << "sıradan bir dosya değil";
        QTest::newRow("too large") << "large" << "çok büyük";
        QTest::newRow("many books") << "many" << "";
    }

    void oddDatabaseListFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString list = m_dir->filePath(QStringLiteral("Database.txt"));
        QFile::remove(list);
        if (kind == QStringLiteral("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
        } else if (kind == QStringLiteral("device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), list));
        } else if (kind == QStringLiteral("large")) {
            QFile file(list);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(100 * 1024 * 1024));
        } else {
            // Just under the size limit, each title distinct: the titles take linear time.
            QByteArray lines = m_db.toUtf8() + "\r\n";
            for (int i = 0; lines.size() < booklist::kMaxBytes - 32; ++i)
                lines += "/d/" + QByteArray::number(i) + "\n";
            writeDatabaseList(lines);
        }
        startProgram();
        TF_Giris login(nullptr);
        if (reason.isEmpty()) {
            QVERIFY(login.cxComboBox1->count() > 100000);
            QVERIFY(dm->IBDatabase->isConnected());
            return;
        }
        QCOMPARE(m_dialogs->shown.size(), 1);
        QVERIFY2(m_dialogs->shown.first().startsWith(TF_Giris::kNoConnection) && m_dialogs->shown.first().contains(reason),
                 qPrintable(m_dialogs->shown.first()));
        QCOMPARE(login.cxComboBox1->count(), 0);
    }

    // A book older than the program (made elsewhere: version 0) is told once which command brings
    // it up to date, and that it is slow without the indexes; a book up to date is told nothing.
    void olderBookIsToldOnce()
    {
        const auto start = [&] {
            startProgram();
            dm->IBDatabase->setDatabaseName(m_db);
            dm->IBDatabase->connect();
            adviseUpgrade(nullptr, m_db);
            commitAndEnd();
        };
        start();
        QVERIFY2(m_dialogs->shown.isEmpty(), qPrintable(m_dialogs->shown.join(u'\n')));
        exec(QStringLiteral("DROP TABLE VELKORA_SURUM"));
        exec(QStringLiteral("DROP INDEX IX_CARI_ADI_ARAMA"));
        start();
        start();
        QCOMPARE(m_dialogs->shown.size(), 1);
        QVERIFY2(m_dialogs->shown.first().contains(QStringLiteral("velkora-mkdb --upgrade ") + m_db)
                     && m_dialogs->shown.first().contains(QStringLiteral("yavaştır")),
                 qPrintable(m_dialogs->shown.first()));
    }

    // A question with buttons of its own: the index of the one pressed; Escape and the close box
    // press none of them ("İptal" is never assumed to be pressed by a key).
    void choiceAnswersWithTheButtonPressed_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        QTest::newRow("second button") << "click 1" << 1;
        QTest::newRow("Escape") << "escape" << -1;
        QTest::newRow("close box") << "close" << -1;
    }

    void choiceAnswersWithTheButtonPressed()
    {
        QFETCH(QString, action);
        QFETCH(int, answer);
        ui::setDialogs(nullptr);
        const auto restore = qScopeGuard([&] { ui::setDialogs(m_dialogs.get()); });
        QTimer::singleShot(0, [action] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            if (action == QStringLiteral("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (action == QStringLiteral("close"))
                box->close();
            else
                box->findChildren<QPushButton *>().at(1)->click();
        });
        QCOMPARE(ui::dialogs().choice(nullptr, QStringLiteral("Ne yapılsın?"),
                                      {QStringLiteral("Üzerine yaz"), QStringLiteral("Atla"), QStringLiteral("İptal")}),
                 answer);
    }

    // A failed connection is told once: leaving with "Çıkış" reports nothing more.
    void failedConnectionThenExitIsToldOnce()
    {
        writeDatabaseList("/yok/bir.fdb\r\n");
        L_AnaMenu = new TL_AnaMenu;
        ui::queueModalHandler([](QDialog *window) { qobject_cast<TF_Giris *>(window)->cxButton2->click(); });
        L_AnaMenu->FormShow();
        QCOMPARE(m_dialogs->errors.size(), 1);
        QVERIFY(!m_dialogs->errors.first().contains(QStringLiteral("koptu")));
    }

    // Several books: the list names them, a choice connects at once and is remembered after a
    // login; a book that cannot be opened is told and the others stay a choice away.
    void severalBooksAreChosenAtLogin()
    {
        const QString second = testing::freshDatabase(m_dir->path(), QStringLiteral("ikinci.fdb"));
        {
            fb::Connection other;
            other.setDatabaseName(second);
            fb::Statement insert(&other, QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI) VALUES (1, 'B1', 'İKİNCİ DEFTER')"));
            insert.execute();
            other.commitRetaining();
        }
        const QString missing = m_dir->filePath(QStringLiteral("yok/üçüncü.fdb"));
        writeDatabaseList((m_db + QStringLiteral("\r\n") + missing + QStringLiteral("\r\n") + second + QStringLiteral("\r\n")).toUtf8());
        const auto accounts = [] {
            fb::Statement count(dm->IBDatabase, QStringLiteral("SELECT COUNT(*) FROM CARI"));
            count.open();
            count.fetch();
            return count.value(0).toInt();
        };
        startProgram();
        {
            TF_Giris login(nullptr);
            QCOMPARE(login.cxComboBox1->count(), 3);
            QCOMPARE(login.cxComboBox1->itemText(1), QStringLiteral("üçüncü.fdb"));
            QCOMPARE(login.cxComboBox1->itemData(2, Qt::ToolTipRole).toString(), second);
            QCOMPARE(login.cxComboBox1->currentIndex(), 0);
            QCOMPARE(accounts(), 0);

            login.cxComboBox1->setCurrentIndex(1);
            QVERIFY(!dm->IBDatabase->isConnected());
            QCOMPARE(m_dialogs->errors.size(), 1);
            QVERIFY(m_dialogs->errors.first().startsWith(TF_Giris::kNoConnection + QStringLiteral(": ")));

            login.cxComboBox1->setCurrentIndex(2);
            QCOMPARE(dm->IBDatabase->databaseName(), second);
            QCOMPARE(accounts(), 1);
            logIn(&login);
            QVERIFY(login.loggedIn());
            QCOMPARE(m_dialogs->errors.size(), 1);
        }
        // The next start opens on the book chosen last.
        startProgram();
        TF_Giris again(nullptr);
        QCOMPARE(again.cxComboBox1->currentIndex(), 2);
        QCOMPARE(dm->IBDatabase->databaseName(), second);
        QCOMPARE(accounts(), 1);
    }

    // The login tells the database who works on this attachment: it names them on what they change.
    void loggedInUserIsNamedOnChangedVouchers()
    {
        exec(QStringLiteral("INSERT INTO KULLANICI (ID, KULLANICI, SIFRE) VALUES (7, 'ŞÜKRÜ', 'gizli')"));
        exec(QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI) VALUES (1, 'C1', 'CARİ')"));
        exec(QStringLiteral("INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, ALACAK, TURU_ID, E_KULLANICI_ID) VALUES (1, 1, 5, 0, 1, 1)"));
        startProgram();
        TF_Giris login(nullptr);
        logIn(&login, QStringLiteral("ŞÜKRÜ"), QStringLiteral("gizli"));
        QVERIFY(login.loggedIn());
        fb::Statement update(dm->IBDatabase, QStringLiteral("UPDATE CARI_HAREKET SET AKTIFLIK = 2 WHERE SN = 1"));
        update.execute();
        fb::Statement who(dm->IBDatabase, QStringLiteral("SELECT SILEN, S_KULLANICI_ID FROM W_CARIHAREKET WHERE SN = 1"));
        who.open();
        QVERIFY(who.fetch());
        QCOMPARE(who.value(0).toString(), QStringLiteral("ŞÜKRÜ"));
        QCOMPARE(who.value(1).toInt(), 7);
    }

    // "Yedekle" writes the open book to the file chosen; "Geri Yükle" makes a new book from it,
    // opens it, and on request makes it the book of the next start, the old one kept in the list.
    void backupAndRestoreFromTheMainWindow()
    {
        exec(QStringLiteral("INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI) VALUES (1, 'C1', 'YEDEKLENEN ŞİRKET')"));
        startProgram();
        dm->IBDatabase->setDatabaseName(m_db);
        dm->IBDatabase->connect();
        const QString backup = m_dir->filePath(QStringLiteral("yedek"));
        m_dialogs->fileNames = {backup};
        backupOpenBook(nullptr);
        QVERIFY(QFile::exists(backup + QStringLiteral(".fbk")));  // the extension is added
        QVERIFY2(m_dialogs->shown.last().startsWith(QStringLiteral("Yedek alındı: ") + backup + QStringLiteral(".fbk")),
                 qPrintable(m_dialogs->shown.last()));

        // Never over a file, the open book least of all: the name is refused and asked again.
        const QString restored = m_dir->filePath(QStringLiteral("geri yüklenen.fdb"));
        m_dialogs->fileNames = {backup + QStringLiteral(".fbk"), m_db, restored};
        m_dialogs->answers = {true};
        m_dialogs->overwriteConfirmed.clear();
        restoreBook(nullptr);
        QCOMPARE(m_dialogs->overwriteConfirmed, (QList<bool>{true, false, false}));  // no "Değiştirmek istiyor musunuz?
        QVERIFY(m_dialogs->errors.isEmpty());
        QVERIFY(m_dialogs->shown.contains(QStringLiteral("%1 zaten var. Geri yükleme var olan bir dosyanın üzerine yazmaz; "
                                                         "yeni veritabanı için başka bir ad seçin.").arg(m_db)));
        QVERIFY(m_dialogs->shown.contains(QStringLiteral("Geri yükleme tamamlandı; yeni veritabanı açıldı (1 cari hesap):\n%1\n\n"
                                                         "Program bundan sonra bu veritabanıyla mı açılsın? (Database.txt "
                                                         "değiştirilir; şu anki veritabanı listede kalır.)").arg(restored)));
        QFile list(m_dir->filePath(QStringLiteral("Database.txt")));
        QVERIFY(list.open(QIODevice::ReadOnly));
        QCOMPARE(booklist::parse(list.readAll()), (QStringList{restored, m_db}));
        startProgram();
        TF_Giris login(nullptr);
        QCOMPARE(dm->IBDatabase->databaseName(), restored);
    }

    // A writable executable folder stays the program's folder; a read-only one (an installed
    // program; /proc refuses new files even to root) sends everything to the user's folder, which
    // gets the shipped templates once and keeps the user's own changes.
    void programFolderFollowsWhetherTheExecutablesIsWritable()
    {
        QTemporaryDir exe, shared, home;
        QVERIFY(QDir(shared.path()).mkpath(QStringLiteral("rapor")));
        const auto write = [](const QString &path, const QByteArray &content) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        const auto read = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<yok>");
        };
        write(shared.filePath(QStringLiteral("rapor/CariExtre.fr3")), "gelen");
        QCOMPARE(ui::chooseAppFolder(exe.path(), exe.filePath(QStringLiteral("../share/velkora"))), exe.path());

        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("veri")).toUtf8());
        const auto restoreEnv = qScopeGuard([&] { qputenv("XDG_DATA_HOME", oldData); });
        const QString user = home.filePath(QStringLiteral("veri/velkora"));
        QCOMPARE(ui::chooseAppFolder(QStringLiteral("/proc"), shared.path()), user);
        QCOMPARE(read(user + QStringLiteral("/rapor/CariExtre.fr3")), QByteArray("gelen"));
        QVERIFY(QFileInfo(user + QStringLiteral("/ini")).isDir());

        write(user + QStringLiteral("/rapor/CariExtre.fr3"), "benim");
        write(shared.filePath(QStringLiteral("rapor/CariExtre.fr3")), "yeni sürüm");
        write(shared.filePath(QStringLiteral("rapor/CariListe.fr3")), "liste");
        QCOMPARE(ui::chooseAppFolder(QStringLiteral("/proc"), shared.path()), user);
        QCOMPARE(read(user + QStringLiteral("/rapor/CariExtre.fr3")), QByteArray("benim"));
        QCOMPARE(read(user + QStringLiteral("/rapor/CariListe.fr3")), QByteArray("liste"));
        // Installed and run by root (who may write anywhere): still the user's folder.
        QCOMPARE(ui::chooseAppFolder(exe.path(), shared.path()), user);
        QVERIFY(!QFile::exists(exe.filePath(QStringLiteral("rapor"))));

        // What the program asks first decides: the first start's question needs the user's folder.
        ui::setAppFolder({});
        ui::resetAppFolder(QStringLiteral("/proc"), shared.path());
        const auto backToTheTestFolder = qScopeGuard([&] {
            ui::resetAppFolder();
            ui::setAppFolder(m_dir->path());
        });
        QVERIFY(ui::usesUserFolder());
        QCOMPARE(ui::appFolder(), user);
    }

    // First start without Database.txt: a book is made in the folder on request and the login
    // opens it; declined, nothing is written.
    void firstStartOffersABook()
    {
        QFile::remove(m_dir->filePath(QStringLiteral("Database.txt")));
        m_dialogs->answers = {false};
        QVERIFY(!offerFirstBook(nullptr, m_dir->path()));
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("Database.txt"))));

        m_dialogs->answers = {true, true};
        QVERIFY(offerFirstBook(nullptr, m_dir->path()));
        const QString book = m_dir->filePath(QStringLiteral("defter.fdb"));
        QVERIFY(m_dialogs->shown.last().startsWith(QStringLiteral("Veritabanı oluşturuldu: ") + book));
        startProgram();
        TF_Giris login(nullptr);
        QCOMPARE(dm->IBDatabase->databaseName(), book);
        fb::Statement count(dm->IBDatabase, QStringLiteral("SELECT COUNT(*) FROM CARI"));
        count.open();
        QVERIFY(count.fetch());
        QVERIFY(count.value(0).toInt() > 100);  // the sample book
        logIn(&login);
        QVERIFY(login.loggedIn());
    }

    void databaseListInCodePage1254()
    {
        QCOMPARE(booklist::parse(QByteArray("C:\\Muhasebe\\\xDE" "irket.fdb\r\nikinci")),
                 (QStringList{QStringLiteral("C:\\Muhasebe\\Şirket.fdb"), QStringLiteral("ikinci")}));
        QCOMPARE(booklist::parse(QByteArray("C:\\\xC5\x9Eirket.fdb")), QStringList{QStringLiteral("C:\\Şirket.fdb")});
    }

    void startLogsInThenOpensNum()
    {
        L_AnaMenu = new TL_AnaMenu;
        queueLogIn();
        L_AnaMenu->FormShow();
        QVERIFY(dm);
        QVERIFY(dm->Num->isActive());
        QCOMPARE(CurrentUserId, QStringLiteral("1"));
        QVERIFY(m_dialogs->shown.isEmpty());
        // The login's write of AYAR is committed: another user's login (which writes the same
        // row) is not refused while this user has saved nothing yet.
        exec(QStringLiteral("UPDATE AYAR SET KULLANICI = 'ikinci'"));
    }

    void exitEndsTheProgramEverywhere()
    {
        L_AnaMenu = new TL_AnaMenu;
        QSignalSpy ended(L_AnaMenu.data(), &TL_AnaMenu::ended);
        ui::queueModalHandler([](QDialog *window) { qobject_cast<TF_Giris *>(window)->cxButton2->click(); });
        L_AnaMenu->FormShow();
        QCOMPARE(ended.count(), 1);

        // Closed by the window manager before a login, the window ends the program too.
        ui::queueModalHandler([](QDialog *window) { window->close(); });
        L_AnaMenu->FormShow();
        QCOMPARE(ended.count(), 2);

        L_AnaMenu->show();  // a window that was never on screen has nothing to close
        L_AnaMenu->ToolButton4->click();
        QVERIFY(!L_AnaMenu->isVisible());
        QCOMPARE(ended.count(), 3);
    }

    void helpOpensAFreshWindowEachTime()
    {
        L_AnaMenu = new TL_AnaMenu;
        QList<QPointer<TF_Help>> seen;
        for (int i = 0; i < 2; ++i) {
            ui::queueModalHandler([&seen](QDialog *window) {
                auto *help = qobject_cast<TF_Help *>(window);
                QVERIFY(help);
                QCOMPARE(F_Help.data(), help);
                QCOMPARE(help->windowTitle(), QStringLiteral("Program Hakkında"));
                QCOMPARE(help->rows().value(1).second, QStringLiteral("Velkora "));
                seen << help;
                help->close();
            });
            L_AnaMenu->ToolButton7->click();
        }
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen.at(0).isNull() && seen.at(1).isNull());
        QCOMPARE(ui::pendingModalHandlers(), 0);
    }

    // Every caption of the about window ends before its value begins, whatever the installed font.
    void aboutCaptionsDoNotRunIntoTheirValues()
    {
        TF_Help help(nullptr);
        for (int row : {1, 2, 3, 4, 5, 6, 7}) {
            auto *caption = help.findChild<QLabel *>(QStringLiteral("caption%1").arg(row));
            auto *value = help.findChild<QLabel *>(QStringLiteral("value%1").arg(row));
            QVERIFY(caption && value);
            QVERIFY2(caption->geometry().left() + caption->fontMetrics().horizontalAdvance(caption->text()) + 6
                         <= value->geometry().left(),
                     qPrintable(caption->text()));
            QVERIFY(value->geometry().right() < help.width());
        }
    }

    // A box for a window not yet on screen is centred over the nearest window that shows, or the screen.
    void dialogsAnchorToAWindowOnScreen()
    {
        QWidget main;
        QDialog login(&main);
        QCOMPARE(ui::dialogAnchor(&login), nullptr);
        main.show();
        QCOMPARE(ui::dialogAnchor(&login), &main);
        login.show();
        QCOMPARE(ui::dialogAnchor(&login), &login);
        QCOMPARE(ui::dialogAnchor(nullptr), nullptr);
    }

    // SIGTERM with a card open and typed into: no question, the typing dropped, every window
    // closed and the program ended; what was saved before stays.
    void terminationSignalClosesEverythingAsTheUserWould()
    {
        watchTerminationSignals(this);
        L_AnaMenu = new TL_AnaMenu;
        QSignalSpy ended(L_AnaMenu.data(), &TL_AnaMenu::ended);
        queueLogIn();
        L_AnaMenu->FormShow();
        bool closedBySignal = false;
        QPointer<QDialog> list;
        ui::queueModalHandler([&](QDialog *window) {
            list = window;
            ui::queueModalHandler([&](QDialog *card) {
                auto *cariCard = qobject_cast<TF_Cari *>(card);
                cariCard->cxDBTextEdit1->setText(QStringLiteral("K9"));
                cariCard->cxDBTextEdit1->textEdited(QStringLiteral("K9"));
                QCOMPARE(UnsavedChanges, 1);
                ::kill(::getpid(), SIGTERM);
                // Read in the card's own loop: the card closes without its question.
                QTRY_VERIFY(!card->isVisible());
                closedBySignal = true;
            });
            L_Cari->ToolButton1->click();
            QTRY_VERIFY(!list->isVisible());  // then the list under it
        });
        L_AnaMenu->ToolButton1->click();
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(closedBySignal);
        QVERIFY(m_dialogs->shown.isEmpty());
        QCOMPARE(dm->Q_Cari->state(), db::DatasetState::Browse);
        commitAndEnd();
        dm = nullptr;
        fb::Connection other;
        other.setDatabaseName(m_db);
        fb::Statement count(&other, QStringLiteral("SELECT COUNT(*) FROM CARI"));
        count.open();
        QVERIFY(count.fetch());
        QCOMPARE(count.value(0).toInt(), 0);
    }

    // A lost connection cannot be worked around (the transaction is gone): the report says the
    // program will close and why, then the program ends. A connection never made does not.
    void lostConnectionIsToldThenTheProgramEnds()
    {
        int ended = 0;
        ui::setConnectionLostAction([&] { ++ended; });
        ui::reportError(nullptr, fb::Error::connectFailure(fb::Error(QStringLiteral("refused"), -902, isc_network_error)));
        ui::reportError(nullptr, fb::Error(QStringLiteral("Error reading data from the connection."), -902, isc_net_read_err));
        QTRY_COMPARE(ended, 1);
        QCOMPARE(m_dialogs->errors.size(), 2);
        QVERIFY(!m_dialogs->errors.first().contains(QStringLiteral("kapanacak")));
        QVERIFY(m_dialogs->errors.at(1).startsWith(QStringLiteral("Veritabanı bağlantısı koptu")));
        QVERIFY(m_dialogs->errors.at(1).contains(QStringLiteral("Program şimdi kapanacak")));
        ui::setConnectionLostAction(nullptr);
    }

    void commandsOpenAndDestroyFreshWindows()
    {
        L_AnaMenu = new TL_AnaMenu;
        queueLogIn();
        L_AnaMenu->FormShow();
        QList<QPointer<QDialog>> seen;
        const auto capture = [&seen](QDialog *window) {
            seen << window;
            window->close();
        };
        QStringList searchTexts;
        for (int i = 0; i < 2; ++i) {
            ui::queueModalHandler([&](QDialog *window) {
                QCOMPARE(static_cast<QDialog *>(L_Cari.data()), window);
                searchTexts << L_Cari->edtSource->text();
                L_Cari->edtSource->setText(QStringLiteral("ilk açılış"));
                capture(window);
            });
            L_AnaMenu->ToolButton1->click();
        }
        QCOMPARE(searchTexts, (QStringList{QString(), QString()}));  // nothing of the first survives
        // Each command: how the user gives it, and the reference its window is kept in.
        const std::pair<std::function<void()>, std::function<QDialog *()>> commands[] = {
            {[] { L_AnaMenu->CariListe1->trigger(); }, [] { return static_cast<QDialog *>(r_CariListe.data()); }},
            {[] { L_AnaMenu->ToolButton6->click(); }, [] { return static_cast<QDialog *>(L_Tip.data()); }},
            {[] { L_AnaMenu->ToolButton2->click(); }, [] { return static_cast<QDialog *>(w_CariHareker.data()); }},
            {[] { L_AnaMenu->ToolButton5->click(); }, [] { return static_cast<QDialog *>(F_Ayarlar.data()); }},
        };
        for (const auto &[press, reference] : commands) {
            ui::queueModalHandler([&, reference = reference](QDialog *window) {
                QCOMPARE(reference(), window);
                capture(window);
            });
            press();
        }
        QCOMPARE(seen.size(), 6);
        for (const auto &window : seen)
            QVERIFY(window.isNull());
        for (QToolButton *button : L_AnaMenu->findChildren<QToolButton *>())
            QVERIFY(button->isEnabled());
        QVERIFY(m_dialogs->errors.isEmpty());
    }

private:
    static void logIn(TF_Giris *login, const QString &user = QStringLiteral("admin"),
                      const QString &password = QStringLiteral("admin"))
    {
        login->cxTextEdit1->setText(user);
        login->cxTextEdit2->setText(password);
        login->cxButton1->click();
    }

    // The next login window that opens is answered as admin.
    static void queueLogIn()
    {
        ui::queueModalHandler([](QDialog *window) {
            auto *login = qobject_cast<TF_Giris *>(window);
            QVERIFY(login);
            logIn(login);
        });
    }

    void writeDatabaseList(const QByteArray &content)
    {
        QFile file(m_dir->filePath(QStringLiteral("Database.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void startProgram()
    {
        delete dm;
        ResetProgramState();
        dm = new Tdm(nullptr);
    }

    void commitAndEnd()
    {
        delete dm;
    }

    // Another user's statement, committed at once; the first value it reads, if any.
    QVariant scalar(const QString &sql)
    {
        fb::Connection other;
        other.setDatabaseName(m_db);
        fb::Statement statement(&other, sql);
        QVariant value;
        if (statement.isSelect()) {
            statement.open();
            if (statement.fetch())
                value = statement.value(0);
            statement.closeCursor();
        } else {
            statement.execute();
        }
        other.commitRetaining();
        return value;
    }

    void exec(const QString &sql) { scalar(sql); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_db;
    std::unique_ptr<testing::ScriptedDialogs> m_dialogs;
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
