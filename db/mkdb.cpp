// velkora-mkdb: makes a new database file ready for the program.
#include "database.h"

#include <fb/backup.h>
#include <fb/connection.h>
#include <fb/error.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

// A path as the engine that opens the book sees it: on this machine a file by its full path; on
// a server (the book is "host:path") as it stands, the server's own.
QString enginePath(const QString &arg, bool onServer)
{
    // A local argument becomes absolute against this process's directory, for example "data/a.fdb"
    // run from /home/x gives /home/x/data/a.fdb; a server path such as "srv:/db/a.fdb" is passed
    // on unchanged.
    return onServer ? arg : QFileInfo(arg).absoluteFilePath();
}

QString bookName(const QString &arg)
{
    // The argument is located by itself, so a book's own form decides whether it stays as given or
    // is made absolute.
    return enginePath(arg, fb::locate(arg).onServer());
}

}

// Picks one of four modes: backup or restore with two positionals, upgrade with one, and otherwise
// creation with one. Exits with 0 on success, 1 on an fb::Error or an existing file, and 2 through
// showHelp on wrong arguments.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velkora için yeni bir veritabanı dosyası oluşturur."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("demo"), QStringLiteral("Örnek cari hesaplar ve fişler ekler.")});
    parser.addOption({QStringLiteral("upgrade"),
                      QStringLiteral("Var olan bir veritabanına bu sürümün eklediklerini (fişi kimin değiştirdiğini ve "
                                     "sildiğini yazan tetikleyici) ekler.")});
    parser.addOption({QStringLiteral("backup"), QStringLiteral("VERİTABANI'nı YEDEK dosyasına yedekler (çalışırken de).")});
    parser.addOption({QStringLiteral("restore"),
                      QStringLiteral("YEDEK dosyasını YENİ bir veritabanına geri yükler (var olanın üzerine yazmaz).")});
    parser.addOption({QStringLiteral("verbose"), QStringLiteral("Veritabanı motorunun ilerleme satırlarını yazar.")});
    parser.addPositionalArgument(QStringLiteral("dosya"),
                                 QStringLiteral("Oluşturulacak .fdb dosyası; --backup VERİTABANI YEDEK; --restore YEDEK YENİ"));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    const bool backup = parser.isSet(QStringLiteral("backup"));
    const bool restore = parser.isSet(QStringLiteral("restore"));
    if (backup || restore) {
        // Backup and restore each need exactly two positionals and cannot be asked together;
        // showHelp prints the help and ends the process with code 2.
        if (args.size() != 2 || (backup && restore))
            parser.showHelp(2);
        const bool verbose = parser.isSet(QStringLiteral("verbose"));
        // Returns true for every line, and prints only with --verbose, so the engine's progress
        // lines are otherwise swallowed.
        const auto progress = [verbose](const QString &line) {
            if (verbose)
                std::printf("%s\n", qPrintable(line));
            return true;
        };
        try {
            // The backup file lies where the book's engine runs.
            if (backup) {
                // The backup file's path is judged by where the database (first argument) lives:
                // with a server book it names a file on that server.
                const QString file = enginePath(args.at(1), fb::locate(args.at(0)).onServer());
                fb::BackupService::backup(bookName(args.at(0)), file, progress);
                std::printf("Yedeklendi: %s\n", qPrintable(file));
            } else {
                const QString target = bookName(args.at(1));
                // On restore the new target decides how the backup path is read, because the
                // engine that writes the target reads the file.
                const QString file = enginePath(args.at(0), fb::locate(target).onServer());
                fb::BackupService::restore(file, target, progress);
                std::printf("Geri yüklendi: %s\n", qPrintable(target));
            }
        } catch (const fb::Error &error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        return 0;
    }
    if (args.size() != 1)
        parser.showHelp(2);
    if (parser.isSet(QStringLiteral("upgrade"))) {
        const QString name = bookName(args.first());
        try {
            fb::Connection connection;
            connection.setDatabaseName(name);
            connection.connect();
            const QStringList added = schema::upgrade(connection);
            connection.disconnect();
            std::printf("%s: %s\n", qPrintable(name),
                        added.isEmpty() ? "güncel, bir şey eklenmedi" : qPrintable(added.join(QStringLiteral(", ")) + QStringLiteral(" eklendi")));
        } catch (const fb::Error &error) {
            std::fprintf(stderr, "Veritabanı güncellenemedi: %s\n", error.what());
            return 1;
        }
        return 0;
    }
    // Creation always takes a local file made absolute, and stops on an existing one so no book is
    // overwritten.
    const QString path = QFileInfo(args.first()).absoluteFilePath();
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "%s zaten var; üzerine yazılmadı.\n", qPrintable(path));
        return 1;
    }
    try {
        schema::createDatabase(path, parser.isSet(QStringLiteral("demo")));
    } catch (const fb::Error &error) {
        std::fprintf(stderr, "Veritabanı oluşturulamadı: %s\n", error.what());
        return 1;
    }
    // On success only the full path is printed, on standard output.
    std::printf("%s\n", qPrintable(path));
    return 0;
}
