// "Toplu Ekstre": the statements of 1,000 accounts to one PDF. Time per statement, and memory:
// the peak after 1,000 statements against the peak after 100 shows whether it stays flat.
#include "common.h"
#include <data/statements.h>
#include "program.h"

#include <data/u_dm.h>
#include <reports/batchstatement.h>

#include <QDir>
#include <QFile>

#include <cstdio>

// The window's folder gets a rapor subfolder holding CariExtre.fr3, copied from the source tree
// before any statement is written.
int main(int argc, char **argv)
{
    const bench::WindowBench program(argc, argv);
    QDir(program.folder()).mkdir(QStringLiteral("rapor"));
    QFile::copy(QStringLiteral(VELKORA_SOURCE_DIR "/rapor/CariExtre.fr3"), program.filePath(QStringLiteral("rapor/CariExtre.fr3")));
    std::printf("Making a book of 1,000 accounts with 10 vouchers each...\n");
    std::fflush(stdout);
    // 1,000 accounts with 10 vouchers each, so the 1,000-statement run reads 10,000 vouchers.
    const QString path = bench::makeBook(program.folder(), 1000, 10);
    bench::openBook(path);
    dm->Q_Cari->setSelectSql(QStringLiteral("SELECT * FROM CARI WHERE AKTIFLIK=1 ORDER BY CARI_ID"));
    dm->Q_CariHareket->setSelectSql(data::accountVouchers());
    StatementSource source(nullptr);
    BatchOptions options;
    // Each run reopens Q_Cari limited to the first N active accounts by id, and only
    // writeBatchStatements is timed, in thread CPU milliseconds, so the reopen stays outside the
    // figure.
    const auto batch = [&](int accounts, const QString &file) {
        dm->Q_Cari->close();
        dm->Q_Cari->setSelectSql(QStringLiteral("SELECT FIRST %1 * FROM CARI WHERE AKTIFLIK=1 ORDER BY CARI_ID").arg(accounts));
        dm->Q_Cari->open();
        const double start = bench::threadCpuMs();
        writeBatchStatements(nullptr, source, options, program.filePath(file));
        return bench::threadCpuMs() - start;
    };
    const double small = batch(100, QStringLiteral("100.pdf"));
    // peakRssKb is a running peak, so afterLarge minus afterSmall is only the growth the
    // 1,000-statement run adds past the 100 run.
    const long afterSmall = bench::peakRssKb();
    const double large = batch(1000, QStringLiteral("1000.pdf"));
    const long afterLarge = bench::peakRssKb();
    // Per-statement times divide by the account count: for example 1,200 ms over 1,000 statements
    // prints 1.2 ms each.
    std::printf("100 statements: %.0f ms (%.1f ms each); 1,000 statements: %.0f ms (%.1f ms each)\n", small, small / 100,
                large, large / 1000);
    std::printf("peak memory after 100: %ld KB, after 1,000: %ld KB (+%ld KB)\n", afterSmall, afterLarge,
                afterLarge - afterSmall);
    // Each statement is written and dropped: 1,000 cost no more memory than 100.
    bench::figure(QStringLiteral("1,000 statements in one PDF: memory added past 100"), (afterLarge - afterSmall) / 1024.0,
                  0, 20, QStringLiteral("MiB"));
    // The 1,000-run time per statement is set against the 100-run time per statement, with 1.2 as
    // the last figure argument.
    bench::figure(QStringLiteral("1,000 statements in one PDF: time per statement, vs 100"), large / 1000, small / 100, 1.2,
                  QStringLiteral("ms"));
    std::printf("PDF of 1,000 statements: %lld KB\n", QFile(program.filePath(QStringLiteral("1000.pdf"))).size() / 1024);
    delete dm;
    return 0;
}
