// velkora-mkdb: makes a new database file ready for the program.
#include "database.h"

#include <fb/connection.h>
#include <fb/error.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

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
    parser.addPositionalArgument(QStringLiteral("dosya"), QStringLiteral("Oluşturulacak .fdb dosyası"));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        parser.showHelp(2);
    if (parser.isSet(QStringLiteral("upgrade"))) {
        // A server book (host:path) is named as it stands; a file by its full path.
        const QString name = args.first().contains(u':') && !QFileInfo::exists(args.first())
                                 ? args.first()
                                 : QFileInfo(args.first()).absoluteFilePath();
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
    std::printf("%s\n", qPrintable(path));
    return 0;
}
