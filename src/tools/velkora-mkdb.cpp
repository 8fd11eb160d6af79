// velkora-mkdb: makes, upgrades, backs up and restores a book, and imports accounts into one.
#include <database.h>
#include <office.h>

#include <fb/backup.h>
#include <fb/client.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <db/field.h>
#include <import/accounts.h>
#include <import/vouchers.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A path as the engine that opens the book sees it: on this machine a file by its full path; on
// a server (the book is "host:path") as it stands, the server's own.
QString enginePath(const QString &arg, bool onServer)
{
    // A local path becomes absolute, so "defter.fdb" run from /tmp becomes "/tmp/defter.fdb"; a
    // server path is passed as it stands, for the server to resolve.
    return onServer ? arg : QFileInfo(arg).absoluteFilePath();
}

// Standard output and error lead nowhere while it lives; out() is where they led before.
class SilencedTerminal
{
public:
    // Buffered text is flushed first, so it still reaches the real terminal before the descriptors
    // are redirected.
    SilencedTerminal()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        // Copies of the original descriptors are kept so the destructor can put them back.
        m_out = ::dup(STDOUT_FILENO);
        m_err = ::dup(STDERR_FILENO);
        // The stream sits on a further copy, so closing it in the destructor leaves m_out open for
        // the restore.
        m_stream = m_out >= 0 ? ::fdopen(::dup(m_out), "w") : nullptr;
        // If /dev/null cannot be opened, nothing is silenced, but the destructor still restores
        // correctly.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    // Flushing before restoring sends whatever was written while silenced to /dev/null rather than
    // to the terminal later.
    ~SilencedTerminal()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        // Closing the stream flushes it and frees its own descriptor.
        if (m_stream)
            std::fclose(m_stream);
        if (m_out >= 0) {
            ::dup2(m_out, STDOUT_FILENO);
            ::close(m_out);
        }
        if (m_err >= 0) {
            ::dup2(m_err, STDERR_FILENO);
            ::close(m_err);
        }
    }
    // It owns descriptors, so a copy would restore and close them twice.
    SilencedTerminal(const SilencedTerminal &) = delete;
    SilencedTerminal &operator=(const SilencedTerminal &) = delete;
    // When the copy of standard output could not be made, out() falls back to stdout itself.
    FILE *out() const { return m_stream ? m_stream : stdout; }

private:
    int m_out = -1;
    int m_err = -1;
    FILE *m_stream = nullptr;
};

QString bookName(const QString &arg)
{
    // Whether the book is on a server is decided by fb::locate on the argument as typed.
    return enginePath(arg, fb::locate(arg).onServer());
}

// One line of standard input; on a terminal asked for with prompt and not echoed.
std::optional<QString> readSecret(const char *prompt)
{
    // The prompt and the echo change happen only on a terminal; piped input is read silently.
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved {};
    if (terminal) {
        std::fprintf(stderr, "%s", prompt);
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Only echo is switched off; line editing still works.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    int c;
    // Reads up to a newline or the end of input; the newline itself is not kept.
    while ((c = std::getchar()) != EOF && c != '\n')
        line.push_back(char(c));
    // The saved settings come back, and a newline is printed because the user's Enter was not
    // echoed.
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    // Only end of input before any character gives no value; an empty line gives an empty string,
    // and "abc\r\n" gives "abc".
    if (c == EOF && line.empty())
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromUtf8(line.data(), qsizetype(line.size()));
}

// A member's new password: a line of standard input, or typed twice on a terminal.
std::optional<QString> memberPassword(const QString &name)
{
    // From a pipe a single line is read, and a missing or empty line is refused.
    if (!::isatty(STDIN_FILENO)) {
        const std::optional<QString> line = readSecret("");
        if (!line || line->isEmpty()) {
            std::fprintf(stderr, "Standart girdiden %s için bir şifre satırı okunamadı.\n", qPrintable(name));
            return std::nullopt;
        }
        return line;
    }
    const QByteArray prompt = QStringLiteral("%1 için şifre: ").arg(name).toUtf8();
    const std::optional<QString> first = readSecret(prompt.constData());
    const std::optional<QString> second = readSecret("Şifre yeniden: ");
    // The second answer must equal the first, and a missing second answer never does; an empty or
    // missing first answer gets the empty-password message, any other mismatch the not-the-same
    // message.
    if (!first || first->isEmpty() || first != second) {
        std::fprintf(stderr, "%s\n", first && !first->isEmpty() ? "İki şifre aynı değil; bir şey yapılmadı."
                                                                  : "Şifre boş olamaz; bir şey yapılmadı.");
        return std::nullopt;
    }
    return first;
}

// The server administrator's attachment to a book: ISC_USER / ISC_PASSWORD, or the password
// asked on a terminal, or the built-in default.
void attachAsAdministrator(fb::Connection &connection, const QString &book)
{
    connection.setDatabaseName(book);
    // The question is asked only on a terminal and without ISC_PASSWORD; an empty answer still
    // sets the credentials, while end of input leaves them as they were.
    if (!qEnvironmentVariableIsSet("ISC_PASSWORD") && ::isatty(STDIN_FILENO)) {
        const QByteArray prompt = QStringLiteral("Sunucu yöneticisi (%1) şifresi: ").arg(fb::serverUser()).toUtf8();
        if (const std::optional<QString> password = readSecret(prompt.constData()))
            connection.setCredentials(fb::serverUser(), *password);
    }
    connection.ensureTransaction();
}

// --add-member, --remove-member, --convert-passwords.
int manageMembers(QCommandLineParser &parser, const std::function<int(const QString &, const fb::Error &)> &fail)
{
    const QStringList args = parser.positionalArguments();
    const bool convert = parser.isSet(QStringLiteral("convert-passwords"));
    // The password conversion takes only BOOK, the member commands BOOK NAME; any other count
    // shows the help and exits with code 2.
    if (args.size() != (convert ? 1 : 2))
        parser.showHelp(2);
    const QString book = bookName(args.at(0));
    if (convert) {
        try {
            fb::Connection connection;
            attachAsAdministrator(connection, book);
            const int users = office::convertPasswords(connection);
            connection.disconnect();
            std::printf("%s: %d kullanıcının şifresi artık okunamayan bir özet olarak tutuluyor.\n", qPrintable(book), users);
        } catch (const fb::Error &error) {
            return fail(QStringLiteral("Şifreler dönüştürülemedi: "), error);
        }
        return 0;
    }
    const QString name = args.at(1);
    // Members exist only on a server book; a local path is refused with code 2 before anything is
    // attached.
    if (!fb::locate(book).onServer()) {
        std::fprintf(stderr, "Üyeler sunucudaki bir veritabanına eklenir; %s bir sunucu adıyla başlamalı "
                             "(örneğin 127.0.0.1:/var/lib/firebird/3.0/data/defter.fdb).\n", qPrintable(book));
        return 2;
    }
    if (const QString problem = office::memberNameProblem(name); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 2;
    }
    const bool add = parser.isSet(QStringLiteral("add-member"));
    std::optional<QString> password;
    // The password is asked before attaching, so a refused or mismatched password leaves the book
    // untouched and exits with 1.
    if (add && !(password = memberPassword(name)))
        return 1;
    try {
        fb::Connection connection;
        attachAsAdministrator(connection, book);
        if (add)
            office::addMember(connection, name, *password);
        else
            office::removeMember(connection, name, parser.isSet(QStringLiteral("drop-login")));
        connection.disconnect();
    } catch (const fb::Error &error) {
        return fail(add ? QStringLiteral("Üye eklenemedi: ") : QStringLiteral("Üye çıkarılamadı: "), error);
    }
    std::printf(add ? "%s: %s üye; kendi adı ve şifresiyle girer.\n" : "%s: %s artık üye değil.\n", qPrintable(book),
                qPrintable(name));
    return 0;
}

// Everything the tool does, as an exit code; the engine is still loaded when it returns.
// The options both imports take; nothing when one is wrong (said on standard error).
std::optional<import::ImportOptions> importOptions(const QCommandLineParser &parser)
{
    import::ImportOptions options;
    // These two switches are simply passed on; the column map is set only when given.
    options.cutLong = parser.isSet(QStringLiteral("cut-long"));
    options.skipRefused = parser.isSet(QStringLiteral("skip-refused"));
    if (parser.isSet(QStringLiteral("map")))
        options.columnMap = parser.value(QStringLiteral("map"));
    if (parser.isSet(QStringLiteral("opening-date"))) {
        // Only the dd.MM.yyyy form is accepted; any other text is reported and makes the caller
        // exit with 2.
        options.openingDate = QDate::fromString(parser.value(QStringLiteral("opening-date")), QStringLiteral("dd.MM.yyyy"));
        if (!options.openingDate.isValid()) {
            std::fprintf(stderr, "\"%s\" bir tarih değil (gg.aa.yyyy).\n", qPrintable(parser.value(QStringLiteral("opening-date"))));
            return std::nullopt;
        }
    }
    // An empty value or "refuse" keeps the default of ImportOptions; anything other than skip,
    // update or refuse is an error.
    const QString existing = parser.value(QStringLiteral("existing"));
    if (existing == QLatin1String("skip")) {
        options.existing = import::ImportOptions::Existing::Skip;
    } else if (existing == QLatin1String("update")) {
        options.existing = import::ImportOptions::Existing::Update;
    } else if (!existing.isEmpty() && existing != QLatin1String("refuse")) {
        std::fprintf(stderr, "--existing skip, update ya da refuse olabilir.\n");
        return std::nullopt;
    }
    return options;
}

void printNotes(const QList<import::RowNote> &notes)
{
    // One line per note: its row number, then its text.
    for (const import::RowNote &note : notes)
        std::printf("%d. satır: %s\n", note.row, qPrintable(note.text));
}

QString money(double amount)
{
    // Totals in the printed lines use this format, with two decimals.
    return db::formatNumber(amount, QStringLiteral("#,##0.00"));
}

// --import-accounts FILE BOOK and --import-vouchers FILE BOOK: every refused row is printed with
// its row number and reason; with any, nothing is written and the exit code is 1, unless
// --skip-refused.
int importFile(const QCommandLineParser &parser, const std::function<int(const QString &, const fb::Error &)> &fail)
{
    const QStringList args = parser.positionalArguments();
    const bool vouchers = parser.isSet(QStringLiteral("import-vouchers"));
    // Exactly FILE and BOOK are needed; otherwise the usage line goes to standard error and the
    // code is 2.
    if (args.size() != 2) {
        std::fprintf(stderr, "%s DOSYA VERİTABANI\n", vouchers ? "--import-vouchers" : "--import-accounts");
        return 2;
    }
    const std::optional<import::ImportOptions> options = importOptions(parser);
    if (!options)
        return 2;
    const QString file = args.at(0);
    const QString sheet = parser.value(QStringLiteral("sheet"));
    try {
        fb::Connection connection;
        connection.setDatabaseName(bookName(args.at(1)));
        connection.connect();
        bool written = false;
        qsizetype refused = 0;
        // Vouchers read the sheet once; accounts are given two separate readers of the same file
        // and sheet.
        if (vouchers) {
            const auto reader = import::openSheet(file, {}, sheet);
            const import::VoucherResult result = import::importVouchers(connection, *reader, *options);
            printNotes(result.refused);
            printNotes(result.cut);
            written = result.written;
            refused = result.refused.size();
            if (written)
                std::printf("%d fiş eklendi (borç %s, alacak %s)%s.\n", result.added, qPrintable(money(result.debit)),
                            qPrintable(money(result.credit)),
                            qPrintable(refused ? QStringLiteral("; %1 satır reddedildi").arg(refused) : QString()));
        } else {
            const auto first = import::openSheet(file, {}, sheet);
            const auto second = import::openSheet(file, {}, sheet);
            const import::ImportResult result = import::importAccounts(connection, *first, *second, *options);
            printNotes(result.refused);
            printNotes(result.cut);
            written = result.written;
            refused = result.refused.size();
            if (written)
                std::printf("%d cari eklendi, %d güncellendi, %d atlandı, %d açılış bakiyesi (borç %s, alacak %s)%s.\n", result.added,
                            result.updated, result.skipped, result.balances, qPrintable(money(result.debit)),
                            qPrintable(money(result.credit)),
                            qPrintable(refused ? QStringLiteral("; %1 satır reddedildi").arg(refused) : QString()));
        }
        connection.disconnect();
        // When nothing was written, the refused count is printed and the exit code is 1; for
        // example 3 refused rows give "3 satır reddedildi; …".
        if (!written) {
            std::printf("%lld satır reddedildi; hiçbir şey yazılmadı (iyi satırları yazmak için --skip-refused).\n", qlonglong(refused));
            return 1;
        }
    } catch (const import::SheetError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    } catch (const fb::Error &error) {
        return fail(QStringLiteral("İçe aktarılamadı: "), error);
    }
    return 0;
}

int run(QCommandLineParser &parser)
{
    const QStringList args = parser.positionalArguments();
    const bool backup = parser.isSet(QStringLiteral("backup"));
    const bool restore = parser.isSet(QStringLiteral("restore"));
    const bool verbose = parser.isSet(QStringLiteral("verbose"));
    // A failed attach prints its reason when it has one, anything else the engine's message;
    // --verbose adds the details, and the result is always 1.
    const auto fail = [verbose](const QString &prefix, const fb::Error &error) {
        // A refused attach says why in one Turkish sentence; the engine's words with --verbose.
        const QString why = error.isConnectFailure() && !error.reason().isEmpty() ? error.reason() : error.message();
        std::fprintf(stderr, "%s%s\n", qPrintable(prefix), qPrintable(why));
        if (verbose && !error.details().isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(error.details()));
        return 1;
    };
    // Backup and restore each take two arguments and cannot be combined; otherwise the help is
    // shown and the code is 2.
    if (backup || restore) {
        if (args.size() != 2 || (backup && restore))
            parser.showHelp(2);
        // Progress lines are printed only with --verbose, and the callback returns true for every
        // line.
        const auto progress = [verbose](const QString &line) {
            if (verbose)
                std::printf("%s\n", qPrintable(line));
            return true;
        };
        try {
            // The backup file lies where the book's engine runs.
            if (backup) {
                // With a server book such as "host:/data/b.fdb", the backup file name stays
                // unchanged for the server; with a local book it becomes an absolute local path.
                const QString file = enginePath(args.at(1), fb::locate(args.at(0)).onServer());
                fb::BackupService::backup(bookName(args.at(0)), file, progress);
                std::printf("Yedeklendi: %s\n", qPrintable(file));
            } else {
                // For a restore, the location of the new book decides how the backup file's path
                // is read.
                const QString target = bookName(args.at(1));
                const bool onServer = fb::locate(target).onServer();
                const QString file = enginePath(args.at(0), onServer);
                if (onServer) {
                    fb::BackupService::restore(file, target, progress);
                } else if (!qEnvironmentVariableIsSet("VELKORA_RESTORE_HERE")) {
                    // The engine's restore can crash on a damaged backup: it runs in a second
                    // process of this tool, so that this one can still say what happened.
                    qputenv("VELKORA_RESTORE_HERE", "1");
                    fb::BackupService::restoreApart(QCoreApplication::applicationFilePath(), file, target,
                                                    [&](const QString &line) {
                                                        // The child's own "Geri yüklendi: " line is dropped,
                                                        // because this process prints that line itself once
                                                        // the restore returns.
                                                        if (verbose && !line.startsWith(QStringLiteral("Geri yüklendi: ")))
                                                            std::printf("%s\n", qPrintable(line));
                                                        return true;
                                                    });
                } else {
                    // In-process, the engine talks to the terminal when a backup ends early ("Press
                    // return to reopen that file…"); our own lines go to a copy of standard output.
                    const SilencedTerminal silenced;
                    fb::BackupService::restore(file, target, [&](const QString &line) {
                        // Line by line: the program reads them as the restore's progress.
                        if (verbose) {
                            std::fprintf(silenced.out(), "%s\n", qPrintable(line));
                            std::fflush(silenced.out());
                        }
                        return true;
                    });
                }
                // Reached by all three restore branches once they return without an error.
                std::printf("Geri yüklendi: %s\n", qPrintable(target));
            }
        } catch (const fb::Error &error) {
            return fail(QString(), error);
        }
        return 0;
    }
    // Commands are tried in a fixed order: backup and restore, members, imports, then the
    // one-argument commands.
    if (parser.isSet(QStringLiteral("add-member")) || parser.isSet(QStringLiteral("remove-member"))
        || parser.isSet(QStringLiteral("convert-passwords")))
        return manageMembers(parser, fail);
    if (parser.isSet(QStringLiteral("import-accounts")) || parser.isSet(QStringLiteral("import-vouchers")))
        return importFile(parser, fail);
    // Upgrade, schema version and creation all take exactly one argument.
    if (args.size() != 1)
        parser.showHelp(2);
    if (parser.isSet(QStringLiteral("upgrade")) || parser.isSet(QStringLiteral("schema-version"))) {
        const QString name = bookName(args.first());
        try {
            fb::Connection connection;
            connection.setDatabaseName(name);
            connection.connect();
            // The version is printed alone on a line, so scripts can read it.
            if (parser.isSet(QStringLiteral("schema-version"))) {
                std::printf("%d\n", schema::schemaVersion(connection));
                return 0;
            }
            const int from = schema::schemaVersion(connection);
            const QList<schema::UpgradeStep> done = schema::upgrade(connection);
            connection.disconnect();
            // When no step ran, the book was already current and only its version is reported.
            if (done.isEmpty()) {
                std::printf("%s: sürüm %d, güncel; bir şey yapılmadı\n", qPrintable(name), from);
                return 0;
            }
            // From version 3 with steps 4 and 5 this prints "3 -> 5", then one line per added
            // step.
            std::printf("%s: sürüm %d -> %d\n", qPrintable(name), from, done.last().version);
            for (const schema::UpgradeStep &step : done)
                std::printf("  %d: %s eklendi\n", step.version, step.what);
        } catch (const fb::Error &error) {
            return fail(QStringLiteral("Veritabanı güncellenemedi: "), error);
        }
        return 0;
    }
    // A book on a server ("host:path") is made by the server, in its own folders; the server
    // refuses one that exists.
    const bool onServer = fb::locate(args.first()).onServer();
    const QString path = enginePath(args.first(), onServer);
    // Only a local file is checked for existence here; for a server book the refusal comes from
    // the server.
    if (!onServer && QFileInfo::exists(path)) {
        std::fprintf(stderr, "%s zaten var; üzerine yazılmadı.\n", qPrintable(path));
        return 1;
    }
    try {
        // With --demo the new book also receives sample accounts and vouchers.
        schema::createDatabase(path, parser.isSet(QStringLiteral("demo")));
    } catch (const fb::Error &error) {
        return fail(QStringLiteral("Veritabanı oluşturulamadı: "), error);
    }
    // On success only the book's path is printed, so a script can take it from standard output.
    std::printf("%s\n", qPrintable(path));
    return 0;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velkora için yeni bir veritabanı dosyası oluşturur."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("demo"), QStringLiteral("Örnek cari hesaplar ve fişler ekler.")});
    parser.addOption({QStringLiteral("upgrade"),
                      QStringLiteral("Var olan bir veritabanına bu sürümün eklediklerinden eksik olanları, sırayla ekler "
                                     "(başka programların gördüğü tablolar ve sütunlar değişmez).")});
    parser.addOption({QStringLiteral("schema-version"), QStringLiteral("Veritabanının sürümünü yazar (başka bir programla "
                                                                       "yapılmış bir veritabanı için 0).")});
    parser.addOption({QStringLiteral("backup"), QStringLiteral("VERİTABANI'nı YEDEK dosyasına yedekler (çalışırken de).")});
    parser.addOption({QStringLiteral("restore"),
                      QStringLiteral("YEDEK dosyasını YENİ bir veritabanına geri yükler (var olanın üzerine yazmaz).")});
    parser.addOption({QStringLiteral("add-member"),
                      QStringLiteral("VERİTABANI AD: sunucudaki deftere bir ofis üyesi ekler (sunucu girişi, rol ve aynı adlı "
                                     "program kullanıcısı; şifre standart girdiden bir satır ya da iki kez sorulur). Var olan "
                                     "bir üyenin şifresini değiştirir.")});
    parser.addOption({QStringLiteral("remove-member"),
                      QStringLiteral("VERİTABANI AD: üyeyi bu defterden çıkarır (program kullanıcısı ve rol).")});
    parser.addOption({QStringLiteral("drop-login"),
                      QStringLiteral("--remove-member ile: sunucu girişini de siler (başka defterlere de giremez).")});
    parser.addOption({QStringLiteral("convert-passwords"),
                      QStringLiteral("VERİTABANI: açık tutulan program şifrelerini okunamayan özetlere çevirir (bundan sonra "
                                     "bu defteri paylaşan başka programlar bu şifrelerle giremez).")});
    parser.addOption({QStringLiteral("import-accounts"),
                      QStringLiteral("DOSYA VERİTABANI: carileri (ve açılış bakiyelerini) bir .xlsx ya da .csv dosyasından "
                                     "alır; reddedilen satır varsa hiçbir şey yazmaz.")});
    parser.addOption({QStringLiteral("import-vouchers"),
                      QStringLiteral("DOSYA VERİTABANI: fişleri (cari kodu, tarih, borç ya da alacak, tip, fiş no, açıklama) "
                                     "bir .xlsx ya da .csv dosyasından var olan carilere alır.")});
    parser.addOption({QStringLiteral("map"), QStringLiteral("İçe aktarmada sütunlar: CARI_KODU=A,CARI_ADI=Ünvan,BAKIYE=F,… (fişler için "
                                                            "CARI_KODU, TARIH, BORC, ALACAK, TUTAR, BT, ISLEM_TIPI, FIS_NO, ACIKLAMA; "
                                                            "verilmezse başlıklardan tahmin edilir)."),
                      QStringLiteral("eşleme")});
    parser.addOption({QStringLiteral("opening-date"), QStringLiteral("Açılış bakiyesi fişlerinin tarihi (gg.aa.yyyy; bugün)."),
                      QStringLiteral("tarih")});
    parser.addOption({QStringLiteral("sheet"), QStringLiteral("Çalışma kitabının okunacak sayfası (ilki)."), QStringLiteral("ad")});
    parser.addOption({QStringLiteral("existing"),
                      QStringLiteral("Defterde zaten olan bir kod: refuse (reddet), skip (atla) ya da update (güncelle)."),
                      QStringLiteral("ne")});
    parser.addOption({QStringLiteral("skip-refused"), QStringLiteral("Reddedilen satırları yazıp iyi satırları aktarır.")});
    parser.addOption({QStringLiteral("cut-long"), QStringLiteral("Sütununa sığmayan değerleri keser (yoksa satır reddedilir).")});
    parser.addOption({QStringLiteral("verbose"), QStringLiteral("Veritabanı motorunun ilerleme ve hata satırlarını yazar.")});
    parser.addPositionalArgument(QStringLiteral("dosya"),
                                 QStringLiteral("Oluşturulacak .fdb dosyası; --backup VERİTABANI YEDEK; --restore YEDEK YENİ"));
    // An unknown option or --help ends the program here, before run.
    parser.process(app);
    int result = run(parser);
    // The engine's threads end before its library is unloaded at exit.
    fb::shutdownClient();
    // A scheduled run reads the exit code: output that could not be written is a failure too.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        result = 1;
    return result;
}
