/*
 * Compares db::Query with the bare Firebird interfaces reading the account-list statement on a
 * book of 100,000 accounts: opening until 50 rows are held, fetching every row, and turning every
 * cell into display text. Each raw helper prepares the statement, opens a cursor, fetches into one
 * reused buffer, then closes the cursor, releases the metadata and frees the statement. The text
 * helpers return character totals so both sides can be checked for doing the same work before they
 * are timed. main warms the page cache first, can loop one side alone for profiling, and otherwise
 * reports paired medians and the peak memory.
 */
#include "common.h"
#include <data/statements.h>

#include <db/field.h>
#include <db/query.h>
#include <fb/client.h>
#include <fb/codec.h>
#include <fb/connection.h>

#include <ibase.h>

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
    // A negative limit reads to the end; the limit is tested before fetchNext, so a limit of 50
    // makes exactly 50 fetch calls.
    while ((limit < 0 || rows < limit) && cursor->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK)
        ++rows;
    cursor->close(&status);
    meta->release();
    statement->free(&status);
    return rows;
}

// Every row, every cell turned into the text a grid shows, the way the fields do it.
qsizetype rawFetchAsText(fb::Connection &connection)
{
    fb::Status status;
    const QByteArray sql = fb::cp1254::encode(kSelect, QStringLiteral("SQL"));
    Firebird::IStatement *statement = connection.attachment()->prepare(
        &status, connection.transaction(), 0, sql.constData(), SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    Firebird::IMessageMetadata *meta = statement->getOutputMetadata(&status);
    const unsigned count = meta->getCount(&status);
    // Types and offsets are read from the metadata once, before the loop, so each cell needs only
    // vector lookups.
    std::vector<unsigned> types, offsets, nulls;
    for (unsigned i = 0; i < count; ++i) {
        types.push_back(meta->getType(&status, i));
        offsets.push_back(meta->getOffset(&status, i));
        nulls.push_back(meta->getNullOffset(&status, i));
    }
    std::vector<unsigned char> buffer(meta->getMessageLength(&status));
    Firebird::IResultSet *cursor = statement->openCursor(&status, connection.transaction(), nullptr, nullptr, meta, 0);
    qsizetype characters = 0;
    while (cursor->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK) {
        for (unsigned i = 0; i < count; ++i) {
            const unsigned char *p = buffer.data() + offsets[i];
            QString text;
            // A nonzero null indicator means NULL, which adds no characters.
            if (*reinterpret_cast<const short *>(buffer.data() + nulls[i]))
                text = QString();
            else if (types[i] == SQL_VARYING)
                text = fb::cp1254::decode(QByteArray::fromRawData(reinterpret_cast<const char *>(p + 2),
                                                                  *reinterpret_cast<const short *>(p)));
            else if (types[i] == SQL_DOUBLE)
                text = db::plainNumber(*reinterpret_cast<const double *>(p));
            else if (types[i] == SQL_LONG)
                text = QString::number(*reinterpret_cast<const int *>(p));
            else if (types[i] == SQL_SHORT)
                text = QString::number(*reinterpret_cast<const short *>(p));
            // Types not matched above leave text empty, so those columns also add nothing to the
            // total.
            characters += text.size();
        }
    }
    cursor->close(&status);
    meta->release();
    statement->free(&status);
    return characters;
}

qsizetype datasetFetchAsText(fb::Connection &connection)
{
    db::Query query(&connection, QStringLiteral("Q_Cari"));
    query.setSelectSql(kSelect);
    query.open();
    // Every row is held in the query before the display text of each field is read by row index.
    query.fetchAll();
    qsizetype characters = 0;
    for (int row = 0; row < query.fetchedCount(); ++row)
        for (int f = 0; f < query.fieldCount(); ++f)
            characters += query.field(f)->displayTextAt(row).size();
    return characters;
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
        // Any argument other than "ours" profiles the raw side.
        const bool ours = QByteArray(argv[1]) == "ours";
        for (int i = 0; i < 10; ++i)
            ours ? datasetFetch(connection, -1) : rawFetch(connection, -1);
        return 0;
    }

    // Peak memory is taken after the warming fetch, before the dataset runs.
    const long before = bench::peakRssKb();
    const auto [oursFirst, rawFirst] = bench::pairedMedianMs(41, [&] { datasetFetch(connection, 50); },
                                                             [&] { rawFetch(connection, 50); });
    const auto [oursAll, rawAll] = bench::pairedMedianMs(21, [&] { datasetFetch(connection, -1); },
                                                         [&] { rawFetch(connection, -1); });
    bench::report(QStringLiteral("CARI: open until the first 50 rows"), oursFirst, rawFirst, 1.2);
    bench::report(QStringLiteral("CARI: fetch all 100,000 rows"), oursAll, rawAll, 1.1);
    // A mismatch only prints a warning; the text figure is still measured and reported.
    if (datasetFetchAsText(connection) != rawFetchAsText(connection))
        std::printf("the two sides' texts differ: the figure below compares unlike work\n");
    const auto [oursText, rawText] = bench::pairedMedianMs(11, [&] { datasetFetchAsText(connection); },
                                                           [&] { rawFetchAsText(connection); });
    bench::report(QStringLiteral("CARI: fetch all 100,000 rows as display text"), oursText, rawText, 1.1);
    std::printf("peak memory %ld KB (before the dataset runs %ld KB)\n", bench::peakRssKb(), before);
    return 0;
}
