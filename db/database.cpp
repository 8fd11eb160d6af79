/*
 * Builds and upgrades book databases. The schema and seed scripts come from Qt resources, then
 * numbered steps bring a book to the latest version, each one recorded in a version table, and a
 * demo book of random accounts and vouchers can follow. createDatabase runs all of this on a new
 * file. upgrade also works on an existing book: it skips steps at or below the recorded version,
 * and indexes the book already has. Each step commits on its own, so a failure undoes only the
 * failing step.
 */
#include "database.h"

#include "office.h"

#include <fb/codec.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/script.h>
#include <fb/statement.h>

#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

// Outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initSchemaResources()
{
    Q_INIT_RESOURCE(db);
}

namespace schema {
namespace {

// Registers the resources on every read, so callers need no set-up; a missing or unreadable
// resource throws fb::Error with its name, and the contents are read as UTF-8.
QString resourceText(const QString &name)
{
    initSchemaResources();
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw fb::Error(QStringLiteral("%1 okunamadı.").arg(name));
    return QString::fromUtf8(file.readAll());
}

// Word lists the demo book draws names, addresses and voucher texts from, through pick.
const char *const kSurnames[] = {
    "Yılmaz", "Kaya", "Demir", "Şahin", "Çelik", "Yıldız", "Yıldırım", "Öztürk", "Aydın", "Özdemir",
    "Arslan", "Doğan", "Kılıç", "Aslan", "Çetin", "Kara", "Koç", "Kurt", "Özkan", "Şimşek",
    "Polat", "Özer", "Güneş", "Erdoğan", "Akın", "Bulut", "Türkmen", "Işık", "Uçar", "Gündoğdu",
    "Ağca", "Süzer", "İnce", "Çağlar", "Erşahin", "Tekin", "Ünal", "Güler", "Sarı", "Karataş"};
const char *const kFirstNames[] = {
    "Ahmet", "Mehmet", "Ayşe", "Fatma", "Mustafa", "Emine", "Hüseyin", "Hatice", "İbrahim", "Zeynep",
    "Şükrü", "Gülşen", "Özlem", "Çağrı", "Ümit", "Işıl", "Ömer", "Büşra", "İsmail", "Dilek"};
const char *const kTrades[] = {
    "Gıda", "İnşaat", "Tekstil", "Otomotiv", "Mobilya", "Kırtasiye", "Elektrik", "Nakliyat",
    "Tarım Ürünleri", "Yapı Malzemeleri", "Bilişim", "Temizlik Ürünleri", "Ambalaj", "Kuyumculuk"};
const char *const kForms[] = {"Ltd. Şti.", "A.Ş.", "Tic. Ltd. Şti.", "San. ve Tic. A.Ş.", "Ticaret"};
const char *const kTaxOffices[] = {
    "Kadıköy", "Beşiktaş", "Çankaya", "Konak", "Nilüfer", "Selçuk", "Muratpaşa", "Şahinbey",
    "Osmangazi", "Üsküdar", "Karşıyaka", "Yenimahalle", "Seyhan", "Meram", "Tepebaşı"};
const char *const kStreets[] = {
    "Atatürk Cad.", "İstiklal Cad.", "Cumhuriyet Mah.", "Gazi Bulvarı", "Çiçek Sok.",
    "Fevzi Çakmak Cad.", "İnönü Cad.", "Güzelyalı Mah.", "Şehitler Cad.", "Bağlarbaşı Sok."};
const char *const kCities[] = {
    "İstanbul", "Ankara", "İzmir", "Bursa", "Konya", "Antalya", "Gaziantep", "Eskişehir", "Adana", "Kayseri"};
const char *const kDebitTexts[] = {"Mal satışı", "Hizmet bedeli", "Nakliye gideri yansıtma", "Satış faturası",
                                   "Devreden bakiye"};
const char *const kCreditTexts[] = {"Havale ile tahsilat", "Nakit tahsilat", "Çek tahsilatı", "Kredi kartı tahsilatı",
                                    "İade faturası"};

// N is the array's length, so bounded(N) gives an index from 0 to N - 1 and a list can grow
// without a count kept by hand.
template <size_t N>
QString pick(QRandomGenerator &random, const char *const (&items)[N])
{
    return QString::fromUtf8(items[random.bounded(int(N))]);
}

}

QString schemaScript()
{
    return resourceText(QStringLiteral(":/db/schema.sql"));
}

QString seedScript()
{
    return resourceText(QStringLiteral(":/db/seed.sql"));
}

namespace {

// What a book needs beyond the tables it was made with, in the order it came; a new table is one
// more line and one more file. Each runs once, in its own transaction, recorded in VELKORA_SURUM
// (a table other programs never look at; a book without it is version 0).
const UpgradeStep kSteps[] = {
    {1, "audit.sql", "fişi kimin değiştirdiğini ve sildiğini yazan tetikleyici"},
    {2, "indexes.sql", "aramaların ve listelerin dizinleri"},
    {3, "members.sql", "ofis üyelerinin rolü ve okunamayan şifreler"},
    {4, "company.sql", "firma bilgileri"},
    {5, "letters.sql", "mutabakat cevapları ve carilerin e-posta adresleri"},
    {6, "aging.sql", "vade günleri ve fişlerin vade tarihleri"},
};

QStringList stepStatements(const char *file)
{
    return fb::splitScript(resourceText(QStringLiteral(":/db/") + QString::fromLatin1(file)));
}

// The index a CREATE INDEX statement makes, in capitals; empty for any other statement.
QString createdIndex(const QString &statement)
{
    // Matches CREATE [ASCENDING|DESCENDING] INDEX name in any case after trimming: " create
    // descending index ix_a on T (A)" gives IX_A. Upper case matches the catalog's names for
    // unquoted identifiers.
    static const QRegularExpression named(QStringLiteral("^CREATE\\s+(?:DESCENDING\\s+|ASCENDING\\s+)?INDEX\\s+(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return named.match(statement.trimmed()).captured(1).toUpper();
}

// The indexes the program's statements use.
QStringList indexNames()
{
    QStringList names;
    for (const QString &statement : stepStatements("indexes.sql")) {
        if (const QString name = createdIndex(statement); !name.isEmpty())
            names.append(name);
    }
    return names;
}

QSet<QString> existingIndexes(fb::Connection &connection)
{
    // Every index in the book, system ones included; names are trimmed because the catalog pads
    // them with spaces.
    connection.ensureTransaction();
    fb::Statement names(&connection, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES"));
    names.open();
    QSet<QString> present;
    while (names.fetch())
        present.insert(names.value(0).toString());
    return present;
}

bool hasVersionTable(fb::Connection &connection)
{
    return connection.hasTable(QStringLiteral("VELKORA_SURUM"));
}

// A step's statements; an index the book has already (under the same name) is not made again,
// so a book an earlier version upgraded by hand takes the step as it is.
void runStep(fb::Connection &connection, const UpgradeStep &step)
{
    // The indexes are read once, before the step runs. A statement that creates no index gives an
    // empty name, which no index has, so it always runs.
    const QSet<QString> indexes = existingIndexes(connection);
    for (const QString &statement : stepStatements(step.file)) {
        // As the engine reads it: a procedure's ":NAME" is its own, not a parameter of ours.
        if (!indexes.contains(createdIndex(statement)))
            connection.execute(statement);
    }
    // The record goes into the step's own transaction, so it commits or rolls back together with
    // the step's statements.
    fb::Statement done(&connection, QStringLiteral("INSERT INTO VELKORA_SURUM (SURUM, ADIM, YAPILDI) VALUES (:S, :A, CURRENT_TIMESTAMP)"));
    done.setParameter(QStringLiteral("S"), step.version);
    done.setParameter(QStringLiteral("A"), QString::fromUtf8(step.what));
    done.execute();
}

}

QList<UpgradeStep> upgradeSteps()
{
    return QList<UpgradeStep>(std::begin(kSteps), std::end(kSteps));
}

int latestVersion()
{
    // The last entry's version, which holds only while kSteps stays in ascending order.
    return std::end(kSteps)[-1].version;
}

// A book without the table is version 0, and so is an empty table, through COALESCE.
int schemaVersion(fb::Connection &connection)
{
    if (!hasVersionTable(connection))
        return 0;
    fb::Statement version(&connection, QStringLiteral("SELECT COALESCE(MAX(SURUM), 0) FROM VELKORA_SURUM"));
    version.open();
    return version.fetch() ? version.value(0).toInt() : 0;
}

QStringList missingIndexes(fb::Connection &connection)
{
    const QSet<QString> present = existingIndexes(connection);
    QStringList missing;
    for (const QString &name : indexNames()) {
        if (!present.contains(name))
            missing.append(name);
    }
    return missing;
}

QList<UpgradeStep> upgrade(fb::Connection &connection)
{
    // The version table is created and committed first, so schemaVersion can read it and each step
    // can record itself.
    connection.ensureTransaction();
    if (!hasVersionTable(connection)) {
        fb::Statement(&connection, QStringLiteral(
            "CREATE TABLE VELKORA_SURUM (SURUM INTEGER NOT NULL PRIMARY KEY, ADIM VARCHAR(100), YAPILDI TIMESTAMP)")).execute();
        connection.commitRetaining();
    }
    const int from = schemaVersion(connection);
    QList<UpgradeStep> done;
    // Steps above from run in array order, so a book at version 3 runs 4, 5 and 6. Steps committed
    // before a failure stay recorded, and the next upgrade starts again at the failed one.
    for (const UpgradeStep &step : kSteps) {
        if (step.version <= from)
            continue;
        try {
            runStep(connection, step);
            connection.commitRetaining();
        } catch (const fb::Error &error) {
            // The failing step is rolled back and rethrown with its version and description,
            // keeping the original's codes, SQL state and details; steps already done are then not
            // returned.
            connection.rollbackRetaining();
            fb::Error failed(QStringLiteral("Sürüm %1 (%2) eklenemedi: %3")
                                 .arg(step.version).arg(QString::fromUtf8(step.what), error.message()),
                             error.sqlCode(), error.gdsCode(), error.sqlState());
            failed.setGdsCodes(error.gdsCodes());
            failed.setDetails(error.details());
            throw failed;
        }
        done.append(step);
    }
    // Statistics are taken when an index is made; those made on an empty table steer the
    // optimizer wrong for good. Only the book's owner may refresh them: best effort.
    for (const QString &name : indexNames()) {
        // Each index commits on its own, so one that is refused does not undo the others, and
        // upgrade still returns.
        try {
            fb::Statement(&connection, QStringLiteral("SET STATISTICS INDEX %1").arg(name)).execute();
            connection.commitRetaining();
        } catch (const fb::Error &) {
            connection.rollbackRetaining();
        }
    }
    // Only the steps run by this call; a book already at the latest version gives an empty list.
    return done;
}

// Schema, seed, upgrade and password conversion run in that order, and the demo data comes last.
void createDatabase(const QString &path, bool withDemoBook)
{
    fb::Connection::createDatabase(path);
    fb::Connection connection;
    connection.setDatabaseName(path);
    connection.ensureTransaction();
    fb::runScript(connection, schemaScript());
    fb::runScript(connection, seedScript());
    upgrade(connection);
    // A book of ours keeps no password anybody could read.
    office::convertPasswords(connection);
    if (withDemoBook)
        addDemoBook(connection);
    connection.disconnect();
}

void addDemoBook(fb::Connection &connection, int accounts, int vouchers)
{
    // A fixed seed gives the same draws on every run, though dates still move with the current
    // day.
    QRandomGenerator random(20261213);
    // Ids come from the generator; RETURNING hands each one back, and they are collected in ids
    // for the vouchers.
    fb::Statement account(&connection, QStringLiteral(
        "INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI, TELEFON, ACIKLAMA, TELEFON2, VERGI_DAIRESI, VERGI_NO, "
        "ADRES, ADRES2, D_ACIKLAMA) VALUES (GEN_ID(CARI_CARI_ID_GEN, 1), :KODU, :ADI, :TELEFON, :ACIKLAMA, "
        ":TELEFON2, :VD, :VN, :ADRES, :ADRES2, :NOT) RETURNING CARI_ID"));
    QList<int> ids;
    for (int i = 1; i <= accounts; ++i) {
        // About two in three accounts are companies (surname, trade, form), the rest people; names
        // are cut to 50 characters.
        const bool company = random.bounded(3) != 0;
        QString name = company ? QStringLiteral("%1 %2 %3").arg(pick(random, kSurnames), pick(random, kTrades), pick(random, kForms))
                               : QStringLiteral("%1 %2").arg(pick(random, kFirstNames), pick(random, kSurnames));
        account.setParameter(QStringLiteral("KODU"), QStringLiteral("C%1").arg(i));
        account.setParameter(QStringLiteral("ADI"), name.left(50));
        // The area code runs from 212 to 511, the next group from 200 to 999, and the last two
        // from 10 to 99 each.
        account.setParameter(QStringLiteral("TELEFON"), QStringLiteral("0%1 %2 %3 %4")
                                                            .arg(212 + random.bounded(300))
                                                            .arg(200 + random.bounded(800))
                                                            .arg(10 + random.bounded(90))
                                                            .arg(10 + random.bounded(90)));
        account.setParameter(QStringLiteral("ACIKLAMA"), company ? QStringLiteral("Kurumsal müşteri") : QStringLiteral("Bireysel müşteri"));
        account.setParameter(QStringLiteral("TELEFON2"), random.bounded(2) ? QVariant(QStringLiteral("05%1 %2 %3 %4")
                                                                                         .arg(30 + random.bounded(70))
                                                                                         .arg(100 + random.bounded(900))
                                                                                         .arg(10 + random.bounded(90))
                                                                                         .arg(10 + random.bounded(90)))
                                                                     : QVariant());
        account.setParameter(QStringLiteral("VD"), pick(random, kTaxOffices));
        // Always ten digits, from 1,000,000,000 to 1,899,999,998.
        account.setParameter(QStringLiteral("VN"), QString::number(1000000000LL + random.bounded(899999999)));
        account.setParameter(QStringLiteral("ADRES"), QStringLiteral("%1 No: %2").arg(pick(random, kStreets)).arg(1 + random.bounded(200)));
        account.setParameter(QStringLiteral("ADRES2"), pick(random, kCities));
        // One account in four gets a note, encoded to cp1254 bytes before binding; the others get
        // NULL.
        account.setParameter(QStringLiteral("NOT"), random.bounded(4) == 0
                                                        ? QVariant(fb::cp1254::encode(QStringLiteral("Ödeme vadesi 30 gün.\r\nİrsaliye ile çalışılır."), QStringLiteral("D_ACIKLAMA")))
                                                        : QVariant());
        account.execute();
        ids.append(account.value(0).toInt());
    }
    fb::Statement voucher(&connection, QStringLiteral(
        "INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, ALACAK, TURU_ID, ACIKLAMA, TARIH, E_KULLANICI_ID, "
        "E_KULLANICI_TARIH, FIS_NO, ISLEM_TIPI) VALUES (GEN_ID(CARI_HAREKET_SN_GEN, 1), :CARI_ID, :BORC, :ALACAK, "
        ":TURU_ID, :ACIKLAMA, :TARIH, 1, :GIRIS, :FIS_NO, :TIP)"));
    const QDate start = QDate::currentDate().addYears(-2);
    for (int i = 1; i <= vouchers; ++i) {
        // 55 in 100 vouchers are debits. Amounts are whole cents, (100 + 0 to 4,989,999) / 100, so
        // from 1.00 to 49,900.99. Each voucher goes to a random entry of ids, so a voucher needs
        // at least one account.
        const bool debit = random.bounded(100) < 55;
        const double amount = double(100 + random.bounded(4990000)) / 100.0;
        const QDate date = start.addDays(random.bounded(730));
        voucher.setParameter(QStringLiteral("CARI_ID"), ids.at(random.bounded(int(ids.size()))));
        voucher.setParameter(QStringLiteral("BORC"), debit ? QVariant(amount) : QVariant());
        voucher.setParameter(QStringLiteral("ALACAK"), debit ? QVariant() : QVariant(amount));
        voucher.setParameter(QStringLiteral("TURU_ID"), debit ? QStringLiteral("1") : QStringLiteral("2"));
        voucher.setParameter(QStringLiteral("ACIKLAMA"), debit ? pick(random, kDebitTexts) : pick(random, kCreditTexts));
        voucher.setParameter(QStringLiteral("TARIH"), date.startOfDay());
        // The entry time falls on the voucher's day, between 9:00 and 17:59.
        voucher.setParameter(QStringLiteral("GIRIS"), QDateTime(date, QTime(9 + random.bounded(9), random.bounded(60))));
        // The prefix shows the kind, and the loop index keeps numbers unique within one demo book.
        voucher.setParameter(QStringLiteral("FIS_NO"), (debit ? QStringLiteral("B") : QStringLiteral("A")) + QString::number(i));
        voucher.setParameter(QStringLiteral("TIP"), debit ? (random.bounded(3) ? QStringLiteral("SATIŞ FATURASI") : QStringLiteral("NAKİT ÖDEME"))
                                                          : (random.bounded(3) ? QStringLiteral("TAHSİLAT") : QStringLiteral("ALIŞ FATURASI")));
        voucher.execute();
    }
    // The demo business, as a new user would type their own in "Firma Bilgileri".
    fb::Statement business(&connection, QStringLiteral(
        "UPDATE OR INSERT INTO FIRMA (ID, UNVAN, ADRES1, ADRES2, VERGI_DAIRESI, VERGI_NO, TELEFON, EPOSTA, LOGO) VALUES "
        "(1, 'VELKORA ÖRNEK TİCARET LTD. ŞTİ.', 'Atatürk Cad. No: 1', 'Kadıköy / İSTANBUL', 'Kadıköy', '1234567890', "
        "'0216 000 00 00', 'muhasebe@ornek.com.tr', :LOGO) MATCHING (ID)"));
    // UPDATE OR INSERT ... MATCHING (ID) leaves exactly one business row, id 1, whether or not one
    // existed; the logo is bound as raw bytes.
    QFile logo(QStringLiteral(":/db/demo-logo.png"));
    logo.open(QIODevice::ReadOnly);
    business.setParameter(QStringLiteral("LOGO"), logo.readAll());
    business.execute();
    // The account-code counter is set to accounts, the number in the last code written
    // (C<accounts>).
    fb::Statement counter(&connection, QStringLiteral("UPDATE NUM SET N_CARI_KODU = :N"));
    counter.setParameter(QStringLiteral("N"), accounts);
    counter.execute();
    // Accounts, vouchers, business and counter all commit together here.
    connection.commitRetaining();
}

}
