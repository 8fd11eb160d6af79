#include "common.h"
#include <data/statements.h>

#include <db/query.h>
#include <fb/client.h>
#include <fb/codec.h>
#include <fb/connection.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The account list, as its window opens it.
const QString kSelect = data::accountList();

// The limit we compare with: the client library alone, one buffer, nothing kept.
int rawFetch(fb::Connection &connection, int limit)
{
    fb::Status status;
    const QByteArray sql = fb::cp1254::encode(kSelect, QStringLiteral("SQL"));
    Firebird::IStatement *statement = connection.attachment()->prepare(
        &status, connection.transaction(), 0, sql.constData(), SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    Firebird::IMessageMetadata *meta = statement->getOutputMetadata(&status);
    std::vector<unsigned char> buffer(meta->getMessageLength(&status));
    Firebird::IResultSet *cursor = statement->openCursor(&status, connection.transaction(), nullptr, nullptr, meta, 0);
    int rows = 0;
    while ((limit < 0 || rows < limit) && cursor->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK)
        ++rows;
    cursor->close(&status);
    meta->release();
    statement->free(&status);
    return rows;
}

int datasetFetch(fb::Connection &connection, int limit)
{
    db::Query query(&connection, QStringLiteral("Q_Cari"));
    query.setSelectSql(kSelect);
    query.open();
    if (limit < 0)
        query.fetchAll();
    else
        query.fetchMore(limit - query.fetchedCount());
    return query.fetchedCount();
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("Making a book of 100,000 accounts...\n");
    const QString path = bench::makeBook(dir.path(), 100000, 0);
    fb::Connection connection;
    connection.setDatabaseName(path);
    connection.ensureTransaction();
    rawFetch(connection, -1);  // warm the page cache
    // For profiling one side alone: bench_dataset ours|raw
    if (argc > 1) {
        const bool ours = QByteArray(argv[1]) == "ours";
        for (int i = 0; i < 10; ++i)
            ours ? datasetFetch(connection, -1) : rawFetch(connection, -1);
        return 0;
    }

    const long before = bench::peakRssKb();
    const auto [oursFirst, rawFirst] = bench::pairedMedianMs(41, [&] { datasetFetch(connection, 50); },
                                                             [&] { rawFetch(connection, 50); });
    const auto [oursAll, rawAll] = bench::pairedMedianMs(21, [&] { datasetFetch(connection, -1); },
                                                         [&] { rawFetch(connection, -1); });
    bench::report(QStringLiteral("CARI: open until the first 50 rows"), oursFirst, rawFirst, 1.2);
    bench::report(QStringLiteral("CARI: fetch all 100,000 rows"), oursAll, rawAll, 1.1);
    std::printf("peak memory %ld KB (before the dataset runs %ld KB)\n", bench::peakRssKb(), before);
    return 0;
}
