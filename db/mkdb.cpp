// velkora-mkdb: makes a new database file ready for the program.
#include "database.h"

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
    parser.addPositionalArgument(QStringLiteral("dosya"), QStringLiteral("Oluşturulacak .fdb dosyası"));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1)
        parser.showHelp(2);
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
