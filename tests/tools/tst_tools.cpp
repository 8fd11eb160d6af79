// The command-line programs as a scheduled job runs them: exit code, output, files.
#include <testdb.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// env: variables set for the child (an empty value removes one).
Run run(const QString &program, const QStringList &args, const QMap<QString, QString> &env = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.constBegin(); it != env.constEnd(); ++it) {
        if (it.value().isEmpty())
            environment.remove(it.key());
        else
            environment.insert(it.key(), it.value());
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELKORA_BIN_DIR "/") + program, args);
    Run result;
    // False also when the program had already ended; only one still running has hung.
    if (!process.waitForFinished(60000) && process.state() != QProcess::NotRunning) {
        result.err = QStringLiteral("<hung>");
        process.kill();
        process.waitForFinished();
        return result;
    }
    if (process.error() == QProcess::FailedToStart) {
        result.err = process.errorString();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

}

class TestTools : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_book = testing::freshDatabase(m_dir->path());
    }

    void cleanup() { m_dir.reset(); }

    // "host:path" is a book the server makes (in a folder the server may write), not a file here.
    void bookIsMadeOnAServer()
    {
        if (testing::testServer().isEmpty())
            QSKIP("VELKORA_TEST_SERVER is not set");
        QFile(m_dir->path()).setPermissions(QFileDevice::Permissions(0x7777));
        const QString book = testing::testServer() + u':' + QDir(m_dir->path()).filePath(QStringLiteral("sunucu.fdb"));
        const Run made = run(QStringLiteral("velkora-mkdb"), {QStringLiteral("--demo"), book});
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        QCOMPARE(made.out.trimmed(), book);
        const Run version = run(QStringLiteral("velkora-mkdb"), {QStringLiteral("--schema-version"), book});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.trimmed().toInt() > 0);
        const Run again = run(QStringLiteral("velkora-mkdb"), {book});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.startsWith(QStringLiteral("Veritabanı oluşturulamadı")), qPrintable(again.err));
        // A refused login is said as such, in Turkish.
        const Run refused = run(QStringLiteral("velkora-mkdb"), {book + QStringLiteral(".yeni")},
                                {{QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA")}, {QStringLiteral("ISC_PASSWORD"), QStringLiteral("yanlis-sifre")}});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.startsWith(QStringLiteral("Veritabanı oluşturulamadı: sunucu, kullanıcı adını ya da parolayı kabul etmedi")),
                 qPrintable(refused.err));
    }

    // Backup and restore end with exit code 0 and their line on a redirected output, every time,
    // also on a busy machine: the engine's service thread is gone before the program is. Several
    // at once make the machine busy.
    void backupAndRestoreEndCleanly()
    {
        const auto runAll = [&](const QList<QStringList> &commands, const QString &said) {
            std::vector<std::unique_ptr<QProcess>> processes;
            for (const QStringList &args : commands) {
                processes.push_back(std::make_unique<QProcess>());
                processes.back()->start(QStringLiteral(VELKORA_BIN_DIR "/velkora-mkdb"), args);
            }
            for (const auto &process : processes) {
                QVERIFY(process->waitForFinished(60000));
                const QString out = QString::fromUtf8(process->readAllStandardOutput());
                QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0 && out.startsWith(said),
                         qPrintable(QStringLiteral("status %1, exit %2: %3 %4").arg(process->exitStatus()).arg(process->exitCode())
                                        .arg(out, QString::fromUtf8(process->readAllStandardError()))));
            }
        };
        // An embedded book is opened by one process at a time: one each.
        QStringList books;
        for (int i = 0; i < 4; ++i)
            books << testing::freshDatabase(m_dir->path(), QStringLiteral("kitap%1.fdb").arg(i));
        for (int round = 0; round < 6; ++round) {
            QList<QStringList> backups, restores;
            for (int i = 0; i < 4; ++i) {
                const QString backup = m_dir->filePath(QStringLiteral("yedek%1-%2.fbk").arg(round).arg(i));
                backups << QStringList{QStringLiteral("--backup"), books.at(i), backup};
                restores << QStringList{QStringLiteral("--restore"), backup, m_dir->filePath(QStringLiteral("geri%1-%2.fdb").arg(round).arg(i))};
            }
            runAll(backups, QStringLiteral("Yedeklendi: "));
            if (QTest::currentTestFailed())
                return;
            runAll(restores, QStringLiteral("Geri yüklendi: "));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A damaged backup is refused in one Turkish sentence that says what is wrong; the engine's
    // terminal prompt never shows, its lines only with --verbose.
    void damagedBackupIsToldInTurkish_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut short") << "cut" << "bir Firebird yedeği değil ya da bozuk";
        QTest::newRow("damaged in the middle") << "middle" << "yedek dosyası bozuk ya da eksik";
        // On this book's backup, damage here ends the engine's restore with a crash.
        QTest::newRow("damage the engine dies of") << "fatal" << "yedek dosyası bozuk";
    }

    void damagedBackupIsToldInTurkish()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        const QString backup = m_dir->filePath(QStringLiteral("yedek.fbk"));
        QCOMPARE(run(QStringLiteral("velkora-mkdb"), {QStringLiteral("--backup"), m_book, backup}).exitCode, 0);
        QFile file(backup);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (damage == QStringLiteral("cut")) {
            QVERIFY(file.resize(file.size() / 2));
        } else {
            // Some damage the engine reports, some crashes its restore (its stack overwritten with
            // the file's bytes): the tool says what happened either way.
            QVERIFY(file.seek(file.size() * (damage == QStringLiteral("fatal") ? 4 : 6) / 10));
            file.write(QByteArray(4000, '\0'));
        }
        file.close();
        const QString target = m_dir->filePath(QStringLiteral("hedef.fdb"));
        for (const bool verbose : {false, true}) {
            QStringList args{QStringLiteral("--restore"), backup, target};
            if (verbose)
                args << QStringLiteral("--verbose");
            const Run refused = run(QStringLiteral("velkora-mkdb"), args);
            QCOMPARE(refused.exitCode, 1);
            QVERIFY2(refused.err.startsWith(QStringLiteral("Geri yükleme yapılamadı: ")) && refused.err.contains(reason),
                     qPrintable(refused.err));
            QVERIFY2(!(refused.out + refused.err).contains(QStringLiteral("Press return")), qPrintable(refused.out));
            QCOMPARE((refused.out + refused.err).contains(QStringLiteral("gbak")), verbose);
            QVERIFY(!QFile::exists(target));
        }
    }

    // The embedded engine's lock folder is the user's alone: made private, taken from the
    // session's runtime folder, and refused when someone else could reach it.
    void lockFolderIsPrivate_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("works");
        QTest::newRow("made anew") << "none" << true;
        QTest::newRow("runtime folder") << "runtime" << true;
        QTest::newRow("open to others") << "open" << false;
        QTest::newRow("a link") << "link" << false;
        QTest::newRow("another user's") << "foreign" << false;
    }

    void lockFolderIsPrivate()
    {
        QFETCH(QString, setup);
        QFETCH(bool, works);
        const QString tmp = m_dir->filePath(QStringLiteral("tmp"));
        const QString runtime = m_dir->filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkpath(tmp));
        const QString folder = tmp + QStringLiteral("/velkora-firebird-%1").arg(::getuid());
        if (setup == QStringLiteral("runtime")) {
            QVERIFY(QDir().mkpath(runtime));
            QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
        } else if (setup == QStringLiteral("open")) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        } else if (setup == QStringLiteral("link")) {
            QVERIFY(QDir().mkpath(runtime));
            QVERIFY(QFile::link(runtime, folder));
        } else if (setup == QStringLiteral("foreign")) {
            if (::getuid() != 0)
                QSKIP("only root can give a folder to another user");
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
            QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        }
        const QString book = m_dir->filePath(QStringLiteral("kilit.fdb"));
        const Run made = run(QStringLiteral("velkora-mkdb"), {book},
                             {{QStringLiteral("FIREBIRD_LOCK"), QString()}, {QStringLiteral("TMPDIR"), tmp},
                              {QStringLiteral("XDG_RUNTIME_DIR"), setup == QStringLiteral("runtime") ? runtime : QString()}});
        QVERIFY2((made.exitCode == 0) == works, qPrintable(made.err));
        if (!works) {
            QVERIFY2(made.err.contains(QStringLiteral("kilit klasörü kullanılamıyor")), qPrintable(made.err));
            QVERIFY(!QFile::exists(book));
            return;
        }
        const QString used = setup == QStringLiteral("runtime") ? runtime + QStringLiteral("/velkora-firebird") : folder;
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(used).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(int(info.st_mode & 0777), 0700);
        QVERIFY(!QDir(used).isEmpty());  // the engine's lock files are there
    }

    // A template that is no regular file (a FIFO, a device) is refused at once, not read forever.
    void reportRefusesOddTemplates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("device") << "device";
    }

    void reportRefusesOddTemplates()
    {
        QFETCH(QString, kind);
        const QString path = m_dir->filePath(QStringLiteral("sablon.fr3"));
        if (kind == QStringLiteral("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        const Run refused = run(QStringLiteral("velkora-report"),
                                {QStringLiteral("--db"), m_book, QStringLiteral("--template"), path, QStringLiteral("--all"),
                                 QStringLiteral("-o"), m_dir->filePath(QStringLiteral("x.pdf"))});
        QVERIFY2(refused.exitCode == 1 && refused.err.contains(QStringLiteral("sıradan bir dosya değil")), qPrintable(refused.err));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_book;
};

QTEST_GUILESS_MAIN(TestTools)
#include "tst_tools.moc"
