/*
 * Helpers the benchmarks share: a raw read path that prepares statements through the client
 * library and keeps one per connection and slot, memory readings, printing of figures against
 * their baselines, and the writing of test books. rawFirstRows goes through prepared, which
 * prepares again only when a slot's text changes, and rawRows, which fills integer parameters and
 * fetches. forgetPrepared frees the kept statements and must run before their connection closes.
 * makeBook writes a book with BookWriter, or copies one kept from an earlier run.
 */
#include "common.h"

#include <database.h>
#include <fb/client.h>
#include <fb/codec.h>
#include <fb/connection.h>
#include <fb/statement.h>

#include <ibase.h>

#include <QDir>
#include <QFile>

#include <cstdio>
#include <map>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {

namespace {

// One kept statement with the text it was prepared from and its input and output metadata; a null
// statement marks an empty slot.
struct Prepared
{
    QString sql;
    Firebird::IStatement *statement = nullptr;
    Firebird::IMessageMetadata *in = nullptr;
    Firebird::IMessageMetadata *out = nullptr;
};

// Keyed by attachment and slot, so two connections, or two slots on one connection, never share a
// statement.
std::map<std::pair<Firebird::IAttachment *, int>, Prepared> &preparedStatements()
{
    static std::map<std::pair<Firebird::IAttachment *, int>, Prepared> kept;
    return kept;
}

// Resets the entry to empty after freeing it, which is how prepared knows to prepare again; an
// already empty entry is left alone.
void release(Prepared &p)
{
    if (!p.statement)
        return;
    fb::Status status;
    p.in->release();
    p.out->release();
    p.statement->free(&status);
    p = Prepared();
}

// operator[] creates an empty entry on a key's first use. With a changed text the old statement is
// freed first: slot 0 given "SELECT A" and then "SELECT B" prepares twice, while "SELECT B" again
// reuses the statement.
Prepared &prepared(fb::Connection &connection, const QString &sql, int slot)
{
    Prepared &p = preparedStatements()[{connection.attachment(), slot}];
    if (p.sql != sql)
        release(p);
    if (!p.statement) {
        p.sql = sql;
        fb::Status status;
        // Named parameters are the program's own; the engine takes them by position.
        const QByteArray text = fb::cp1254::encode(fb::parseNamedParameters(sql).sql, QStringLiteral("SQL"));
        p.statement = connection.attachment()->prepare(&status, connection.transaction(), 0, text.constData(), SQL_DIALECT_V6,
                                                       Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        p.in = p.statement->getInputMetadata(&status);
        p.out = p.statement->getOutputMetadata(&status);
    }
    return p;
}

template<typename F>
void rawRows(fb::Connection &connection, const QString &sql, int rows, const std::vector<int> &params, int slot, F &&row)
{
    fb::Status status;
    Prepared &p = prepared(connection, sql, slot);
    // The input message starts zero-filled; each of the first params.size() parameters gets a
    // 32-bit int and a zero null flag, whatever its declared type, and any further ones keep the
    // zeroed bytes.
    std::vector<unsigned char> input(p.in->getMessageLength(&status));
    for (unsigned i = 0; i < p.in->getCount(&status) && i < params.size(); ++i) {
        *reinterpret_cast<int *>(input.data() + p.in->getOffset(&status, i)) = params.at(i);
        *reinterpret_cast<short *>(input.data() + p.in->getNullOffset(&status, i)) = 0;
    }
    std::vector<unsigned char> buffer(p.out->getMessageLength(&status));
    Firebird::IResultSet *cursor = p.statement->openCursor(&status, connection.transaction(), p.in,
                                                           input.empty() ? nullptr : input.data(), p.out, 0);
    // Stops after rows rows or at the end of the result, whichever comes first; the buffer is
    // reused, so row must read it before the next fetch.
    for (int i = 0; i < rows && cursor->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK; ++i)
        row(i, buffer.data(), p.out);
    cursor->close(&status);
}

}

// All requested rows are fetched, so their cost counts, but only column 0 of row 0 is kept, and
// only when its type is SQL_LONG; no rows or another type leaves -1.
int rawFirstRows(fb::Connection &connection, const QString &sql, int rows, const std::vector<int> &params, int slot)
{
    int first = -1;
    rawRows(connection, sql, rows, params, slot, [&](int row, const unsigned char *buffer, Firebird::IMessageMetadata *meta) {
        fb::Status status;
        if (row == 0 && meta->getType(&status, 0) == SQL_LONG)
            first = *reinterpret_cast<const int *>(buffer + meta->getOffset(&status, 0));
    });
    return first;
}

void forgetPrepared()
{
    for (auto &[key, p] : preparedStatements())
        release(p);
    preparedStatements().clear();
}

long peakRssKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The second field of statm counts resident pages: 2,500 pages of 4,096 bytes give 2,500 × 4 =
// 10,000 KB. An unreadable file or a line with fewer than two fields gives 0.
long currentRssKb()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = status.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void report(const QString &what, Timing ours, Timing baseline, double target)
{
    figure(what + QStringLiteral(" (CPU)"), ours.cpu, baseline.cpu, target, QStringLiteral("ms"));
    figure(what + QStringLiteral(" (wall)"), ours.wall, baseline.wall, target, QStringLiteral("ms"));
}

void report(const QString &what, double ours, double baseline, double target)
{
    figure(what, ours, baseline, target, QStringLiteral("ms"));
}

void figure(const QString &what, double ours, double baseline, double target, const QString &unit)
{
    // With a baseline the target bounds ours / baseline: 110 ms against 100 ms is 1.10x, ok under
    // 1.1, and 120 ms is 1.20x, OVER. A baseline of 0 or below makes the target a bound on ours in
    // the unit given.
    const bool ratio = baseline > 0;
    const double compared = ratio ? ours / baseline : ours;
    const bool ok = compared <= target;
    if (ratio)
        std::printf("%-58s %10.2f %s  baseline %10.2f %s  ratio %5.2fx  (target %.1fx) %s\n", qPrintable(what), ours,
                    qPrintable(unit), baseline, qPrintable(unit), compared, target, ok ? "ok" : "OVER");
    else
        std::printf("%-58s %10.2f %s  (target at most %.1f %s) %s\n", qPrintable(what), ours, qPrintable(unit), target,
                    qPrintable(unit), ok ? "ok" : "OVER");
    // Flushed so each row shows up as it is measured, even when stdout is a pipe.
    std::fflush(stdout);
    // When the variable names a file, a tab-separated line (name, ours, baseline, target, unit) is
    // appended; a file that cannot be opened is skipped without notice.
    const QString table = qEnvironmentVariable("VELKORA_BENCH_TABLE");
    if (table.isEmpty())
        return;
    QFile file(table);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(QStringLiteral("%1\t%2\t%3\t%4\t%5\n").arg(what).arg(ours, 0, 'f', 3).arg(baseline, 0, 'f', 3)
                       .arg(target).arg(unit).toUtf8());
}

BookWriter::BookWriter(fb::Connection &connection)
    : m_account(std::make_unique<fb::Statement>(&connection, QStringLiteral(
          "INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI, TELEFON, ACIKLAMA, VERGI_DAIRESI, VERGI_NO, ADRES, ADRES2) "
          "VALUES (:ID, :KODU, :ADI, '0212 555 12 34', 'Kurumsal müşteri', 'Kadıköy', '1234567890', "
          "'Atatürk Cad. No: 12', 'İstanbul')")))
    , m_voucher(std::make_unique<fb::Statement>(&connection, QStringLiteral(
          "INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, ALACAK, TURU_ID, ACIKLAMA, TARIH, E_KULLANICI_ID, FIS_NO) "
          "VALUES (:SN, :ID, :B, :A, :T, 'Satış faturası', :TARIH, 1, :FIS)")))
{
}

BookWriter::~BookWriter() = default;

// Serial numbers carry on across calls, so no two vouchers share an SN, and lastSn is the highest
// written. Even v is a debit of 100 + v of type 1, odd v a credit of 50 + v of type 2: v = 0
// debits 100, v = 1 credits 51. Dates cycle over 2,000 days.
void BookWriter::addAccount(int id, const QString &name, int vouchers)
{
    m_account->setParameter(QStringLiteral("ID"), id);
    m_account->setParameter(QStringLiteral("KODU"), QStringLiteral("C%1").arg(id));
    m_account->setParameter(QStringLiteral("ADI"), name);
    m_account->execute();
    for (int v = 0; v < vouchers; ++v) {
        m_voucher->setParameter(QStringLiteral("SN"), ++m_sn);
        m_voucher->setParameter(QStringLiteral("ID"), id);
        m_voucher->setParameter(QStringLiteral("B"), v % 2 ? QVariant() : QVariant(100.0 + v));
        m_voucher->setParameter(QStringLiteral("A"), v % 2 ? QVariant(50.0 + v) : QVariant());
        m_voucher->setParameter(QStringLiteral("T"), v % 2 ? 2 : 1);
        m_voucher->setParameter(QStringLiteral("TARIH"), QDate(2020, 1, 1).addDays(v % 2000).startOfDay());
        m_voucher->setParameter(QStringLiteral("FIS"), QStringLiteral("F%1").arg(m_sn));
        m_voucher->execute();
    }
}

// A book already kept for the same two counts is copied instead of written; a failed copy falls
// through to writing it. A newly written book is copied into the keep folder for the next run.
QString makeBook(const QString &folder, int accounts, int vouchersPerAccount)
{
    const QString path = QDir(folder).filePath(QStringLiteral("bench.fdb"));
    // Repeated runs (scripts/bench.sh) copy a book made once instead of writing it again.
    const QString keep = qEnvironmentVariable("VELKORA_BENCH_BOOKS");
    const QString kept = keep.isEmpty() ? QString()
                                        : QDir(keep).filePath(QStringLiteral("book-%1-%2.fdb").arg(accounts).arg(vouchersPerAccount));
    if (!kept.isEmpty() && QFile::exists(kept) && QFile::copy(kept, path))
        return path;
    schema::createDatabase(path, false);
    fb::Connection connection;
    connection.setDatabaseName(path);
    connection.ensureTransaction();
    // Names join two of the 16 entries by i % 16 and (i / 16) % 16 and end in i, which keeps each
    // one unique: i = 17 takes names[1] twice and ends in 17.
    static const char *const names[] = {"YILMAZ", "KAYA", "DEMİR", "ŞAHİN", "ÇELİK", "YILDIZ", "ÖZTÜRK", "AYDIN",
                                        "ÖZDEMİR", "ARSLAN", "DOĞAN", "KILIÇ", "ASLAN", "ÇETİN", "KARA", "KOÇ"};
    {
        BookWriter writer(connection);
        for (int i = 1; i <= accounts; ++i)
            writer.addAccount(i, QStringLiteral("%1 %2 TİCARET %3")
                                     .arg(QString::fromUtf8(names[i % 16]), QString::fromUtf8(names[(i / 16) % 16]))
                                     .arg(i),
                              vouchersPerAccount);
        connection.execute(QStringLiteral("SET GENERATOR CARI_HAREKET_SN_GEN TO %1").arg(writer.lastSn()));
    }
    connection.commitRetaining();
    // Both generators move past the rows written, SN to lastSn and the account id to accounts,
    // because ids run 1 to accounts.
    connection.execute(QStringLiteral("SET GENERATOR CARI_CARI_ID_GEN TO %1").arg(accounts));
    connection.commitRetaining();
    connection.disconnect();
    if (!kept.isEmpty()) {
        QDir().mkpath(keep);
        QFile::copy(path, kept);
    }
    return path;
}

}
