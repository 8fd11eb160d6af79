/*
 * Times the aging of every account on a book of 100,000 accounts with 11 vouchers each against one
 * raw fetch of the same voucher rows in settlement order, and measures the memory one aging run
 * adds. rawVouchers prepares the statement through the Firebird interfaces and sums the net
 * column, while ours runs data::ageAccounts and sums each account's balance from its callback.
 * main builds the book, warms the page cache with one raw pass, takes the resident size before a
 * first aging run and the peak after it, then times both sides in pairs.
 */
#include "common.h"

#include <data/aging.h>
#include <fb/client.h>
#include <fb/codec.h>
#include <fb/connection.h>

#include <ibase.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The cut-off day; the raw query keeps vouchers dated before the day after it, so vouchers dated
// 2030-12-31 itself are counted.
const QDate kAsOf(2030, 12, 31);

// The limit we compare with: the same vouchers, in settlement order, in one pass through the
// client library alone.
double rawVouchers(fb::Connection &connection)
{
    fb::Status status;
    const QByteArray sql = fb::cp1254::encode(
        QStringLiteral("SELECT H.CARI_ID, H.SN, H.TARIH, COALESCE(H.BORC, 0) - COALESCE(H.ALACAK, 0) FROM CARI_HAREKET H "
                       "WHERE H.AKTIFLIK = 1 AND H.TARIH < '%1' ORDER BY H.CARI_ID, H.TARIH, H.SN")
            .arg(kAsOf.addDays(1).toString(Qt::ISODate)),
        QStringLiteral("SQL"));
    Firebird::IStatement *statement = connection.attachment()->prepare(
        &status, connection.transaction(), 0, sql.constData(), SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    Firebird::IMessageMetadata *meta = statement->getOutputMetadata(&status);
    // Column 3 is the net amount, and COALESCE on both sides keeps it non-null, so its null
    // indicator is never read.
    const unsigned netOffset = meta->getOffset(&status, 3);
    std::vector<unsigned char> buffer(meta->getMessageLength(&status));
    Firebird::IResultSet *cursor = statement->openCursor(&status, connection.transaction(), nullptr, nullptr, meta, 0);
    double sum = 0;
    // Any result other than RESULT_OK, the end of the rows included, ends the loop.
    while (cursor->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK)
        sum += *reinterpret_cast<const double *>(buffer.data() + netOffset);
    cursor->close(&status);
    meta->release();
    statement->free(&status);
    return sum;
}

double ours(fb::Connection &connection)
{
    double sum = 0;
    // The callback sees each aged account once; only its balance is summed.
    data::ageAccounts(connection, kAsOf, data::kDefaultAgingLimits, [&](const data::AccountAging &account) { sum += account.balance; });
    return sum;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("Making a book of 100,000 accounts and 1,100,000 vouchers...\n");
    const QString path = bench::makeBook(dir.path(), 100000, 11);
    fb::Connection connection;
    connection.setDatabaseName(path);
    connection.ensureTransaction();
    rawVouchers(connection);  // warm the page cache
    const long before = bench::currentRssKb();
    ours(connection);
    // Added memory is the peak after one aging run minus the resident size just before it, in KB;
    // for example a peak of 310,000 KB against 260,000 KB gives 50,000 KB, shown as about 48.8
    // MiB.
    const long added = bench::peakRssKb() - before;
    const auto [aging, raw] = bench::pairedMedianMs(5, [&] { ours(connection); }, [&] { rawVouchers(connection); });
    bench::report(QStringLiteral("Aging of 100,000 accounts (1,100,000 vouchers), vs raw fetch in settlement order"), aging, raw, 1.3);
    bench::figure(QStringLiteral("Aging of 100,000 accounts: memory added"), added / 1024.0, 0, 64, QStringLiteral("MiB"));
    connection.disconnect();
    fb::shutdownClient();
    return 0;
}
