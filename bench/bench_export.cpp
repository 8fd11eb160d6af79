// "Dışa Aktar" of the account list with 100,000 accounts, to CSV and to XLSX, against reading
// the same rows with the raw Firebird API and writing their text to a file.
#include "common.h"
#include <data/statements.h>
#include "program.h"

#include <accounts/u_L_Cari.h>
#include <data/u_dm.h>
#include <fb/client.h>
#include <fb/codec.h>
#include <fb/connection.h>
#include <ui/datagrid.h>
#include <ui/gridexport.h>

#include <QFile>

#include <cstdio>
#include <vector>

namespace {

// Every row of the statement, each column's raw bytes as text, into a file.
void rawExport(fb::Connection &connection, const QString &sql, const QString &path)
{
    fb::Status status;
    const QByteArray text = fb::cp1254::encode(sql, QStringLiteral("SQL"));
    // The statement text is encoded to cp1254 before it is prepared.
    Firebird::IStatement *statement = connection.attachment()->prepare(
        &status, connection.transaction(), 0, text.constData(), SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    Firebird::IMessageMetadata *meta = statement->getOutputMetadata(&status);
    const unsigned count = meta->getCount(&status);
    std::vector<unsigned char> buffer(meta->getMessageLength(&status));
    Firebird::IResultSet *cursor = statement->openCursor(&status, connection.transaction(), nullptr, nullptr, meta, 0);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray out;
    while (cursor->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK) {
        for (unsigned i = 0; i < count; ++i) {
            // Offset and type are looked up through the metadata for every cell of every row, not
            // cached beforehand.
            const unsigned char *p = buffer.data() + meta->getOffset(&status, i);
            // Only VARYING and DOUBLE columns write a value, VARYING as its undecoded bytes; every
            // other column writes nothing but still gets its ';' separator, and NULLs are not
            // tested.
            if (meta->getType(&status, i) == SQL_VARYING)
                out.append(reinterpret_cast<const char *>(p + 2), *reinterpret_cast<const short *>(p));
            else if (meta->getType(&status, i) == SQL_DOUBLE)
                out.append(QByteArray::number(*reinterpret_cast<const double *>(p)));
            out.append(';');
        }
        out.append("\r\n");
        // Output is gathered in memory and written once it passes 1 << 20, that is 1,048,576
        // bytes; the last partial buffer is written after the loop.
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
    cursor->close(&status);
    meta->release();
    statement->free(&status);
}

}

int main(int argc, char **argv)
{
    const bench::WindowBench program(argc, argv);
    std::printf("Making a book of 100,000 accounts...\n");
    std::fflush(stdout);
    const QString path = bench::makeBook(program.folder(), 100000, 0);
    bench::openBook(path);

    const QString csv = program.filePath(QStringLiteral("cari.csv"));
    const QString xlsx = program.filePath(QStringLiteral("cari.xlsx"));
    const QString raw = program.filePath(QStringLiteral("raw.txt"));
    const auto exportOnce = [&](ui::ExportFormat format, const QString &file) {
        // format and file are copied into the returned lambda, since exportOnce's own parameters
        // are gone once it returns.
        return [&, format, file] {
            // Each export builds a fresh account-list window, so opening it falls inside the timed
            // side.
            TL_Cari list(nullptr);
            ui::exportGrid(list.cxGrid1, file, format, nullptr);
        };
    };
    // For profiling one side alone: bench_export csv|raw
    if (argc > 1) {
        // The argument "csv" profiles the CSV export three times; anything else profiles the raw
        // export.
        for (int i = 0; i < 3; ++i)
            QByteArray(argv[1]) == "csv" ? exportOnce(ui::ExportFormat::Csv, csv)() : rawExport(*dm->IBDatabase, data::accountList(), raw);
        delete dm;
        return 0;
    }
    const auto rawOnce = [&] { rawExport(*dm->IBDatabase, data::accountList(), raw); };
    // Three pairs per format, each format set against the same raw text export.
    const auto [oursCsv, rawCsv] = bench::pairedMedianMs(3, exportOnce(ui::ExportFormat::Csv, csv), rawOnce);
    const auto [oursXlsx, rawXlsx] = bench::pairedMedianMs(3, exportOnce(ui::ExportFormat::Xlsx, xlsx), rawOnce);
    bench::report(QStringLiteral("Export 100,000 accounts to CSV (all columns)"), oursCsv, rawCsv, 1.3);
    // XLSX is reported with 2.5 as its ratio argument, CSV with 1.3.
    bench::report(QStringLiteral("Export 100,000 accounts to XLSX (all columns)"), oursXlsx, rawXlsx, 2.5);
    // Sizes are integer-divided to whole KB.
    std::printf("file sizes: CSV %lld KB, XLSX %lld KB\n", QFile(csv).size() / 1024, QFile(xlsx).size() / 1024);
    std::printf("peak memory %ld KB\n", bench::peakRssKb());
    delete dm;
    return 0;
}
