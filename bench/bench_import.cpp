/*
 * Builds 100,000 synthetic accounts in memory, writes them to a CSV file and an XLSX file in a
 * temporary folder, and times three ways of loading them into a database. The importer reads the
 * CSV, the importer reads the XLSX, and plain client-API inserts use the in-memory rows. Each of
 * three rounds runs all three, and every run gets its own copy of one empty database. The importer
 * medians are reported against the raw median. Peak resident memory over the nine runs, less what
 * the process held before them, is reported as memory added.
 */
#include "common.h"

#include <database.h>
#include <fb/client.h>
#include <fb/codec.h>
#include <fb/connection.h>
#include <import/accounts.h>

#include <ibase.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Used both as the number of rows generated and as the count the importer must report as added.
constexpr int kAccounts = 100000;

// Code and name are held already encoded in code page 1254. The CSV and the raw inserts use them
// unchanged, and only the XLSX writer decodes them.
struct Row
{
    QByteArray code;  // in 1254, as stored
    QByteArray name;
    QByteArray phone;
    double balance;
};

std::vector<Row> rows()
{
    const char *names[] = {"Şahin", "Çağlar", "Öztürk", "Yılmaz", "Güneş", "Ildız"};
    const char *kinds[] = {"Yapı Ltd. Şti.", "Gıda A.Ş.", "İnşaat", "Ticaret"};
    std::vector<Row> all;
    for (int i = 0; i < kAccounts; ++i) {
        // The first arg call fills %1 and %2 and the second fills %3. For example, i = 7 picks
        // names[1] and kinds[3] and gives "Çağlar Ticaret 7".
        const QString name = QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(names[i % 6]), QString::fromUtf8(kinds[i % 4])).arg(i);
        // Every seventh row (i = 0, 7, 14, ...) has a zero balance, and other multiples of 3 are
        // negative. For example, i = 1 gives 100 + 37/100 = 100.37 and i = 3 gives -(100 +
        // 111/100) = -101.11.
        const double balance = (i % 7 == 0) ? 0 : ((i % 3 == 0) ? -1 : 1) * (100 + (i * 37 % 100000) / 100.0);
        // The phone number is "0212 " followed by 1000000 + i, so i = 5 gives "0212 1000005".
        all.push_back({fb::cp1254::encode(QStringLiteral("K%1").arg(i), {}), fb::cp1254::encode(name, {}),
                       QByteArray("0212 ") + QByteArray::number(1000000 + i), balance});
    }
    return all;
}

void writeCsv(const QString &path, const std::vector<Row> &all)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // The header and every row are written as raw bytes, with fields separated by ';' and lines
    // ended by CRLF.
    file.write("Kod;\xdcnvan;Telefon;Bakiye\r\n");
    // The balance gets two decimals and a comma as the decimal mark, so -101.11 becomes "-101,11".
    for (const Row &row : all)
        file.write(row.code + ';' + row.name + ';' + row.phone + ';' + QByteArray::number(row.balance, 'f', 2).replace('.', ',') + "\r\n");
}

void writeXlsx(const QString &path, const std::vector<Row> &all)
{
    lxw_workbook_options options {};
    // In constant-memory mode each row is flushed once a later row is started, so rows must be
    // written in ascending order, as the loop does.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    const char *headings[] = {"Kod", "Ünvan", "Telefon", "Bakiye"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headings[c], nullptr);
    for (size_t i = 0; i < all.size(); ++i) {
        // Sheet row 0 holds the headings, so data row i goes to sheet row i + 1.
        const lxw_row_t r = lxw_row_t(i + 1);
        // The library takes UTF-8 strings, so the code and name are decoded from code page 1254
        // first. The temporary UTF-8 array lives until the call returns.
        worksheet_write_string(sheet, r, 0, fb::cp1254::decode(all[i].code).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, r, 1, fb::cp1254::decode(all[i].name).toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, r, 2, all[i].phone.constData(), nullptr);
        // The balance is written as a numeric cell, not as the CSV's comma-formatted text.
        worksheet_write_number(sheet, r, 3, all[i].balance, nullptr);
    }
    // Closing the workbook writes the file and frees the workbook and its sheet.
    workbook_close(book);
}

// The limit we compare with: the same accounts and opening vouchers, already in memory, inserted
// through the client library alone with one prepared statement each, in one transaction.
void rawInsert(fb::Connection &connection, const std::vector<Row> &all)
{
    fb::Status status;
    const auto prepare = [&](const char *sql) {
        return connection.attachment()->prepare(&status, connection.transaction(), 0, sql, SQL_DIALECT_V6,
                                                Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    };
    // RETURNING hands back the key the generator assigned, which each opening voucher needs as its
    // CARI_ID.
    Firebird::IStatement *account = prepare(
        "INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI, TELEFON) VALUES (GEN_ID(CARI_CARI_ID_GEN, 1), ?, ?, ?) RETURNING CARI_ID");
    // The debit and credit statements differ only in the amount column and TURU_ID, and both take
    // (CARI_ID, amount). That is why the debit's input metadata and buffer serve both.
    Firebird::IStatement *debit = prepare(
        "INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, TURU_ID, TARIH, ISLEM_TIPI, ACIKLAMA, AKTIFLIK) VALUES "
        "(GEN_ID(CARI_HAREKET_SN_GEN, 1), ?, ?, 1, '2026-01-01', 'DEVİR', 'Açılış bakiyesi', 1)");
    Firebird::IStatement *credit = prepare(
        "INSERT INTO CARI_HAREKET (SN, CARI_ID, ALACAK, TURU_ID, TARIH, ISLEM_TIPI, ACIKLAMA, AKTIFLIK) VALUES "
        "(GEN_ID(CARI_HAREKET_SN_GEN, 1), ?, ?, 2, '2026-01-01', 'DEVİR', 'Açılış bakiyesi', 1)");
    Firebird::IMessageMetadata *in = account->getInputMetadata(&status);
    Firebird::IMessageMetadata *out = account->getOutputMetadata(&status);
    Firebird::IMessageMetadata *voucherIn = debit->getInputMetadata(&status);
    // The buffers are sized from the message lengths and reused for every row.
    std::vector<unsigned char> inBuffer(in->getMessageLength(&status)), outBuffer(out->getMessageLength(&status));
    std::vector<unsigned char> voucherBuffer(voucherIn->getMessageLength(&status));
    // Writes a VARCHAR parameter: a 2-byte length followed by the bytes, cut to the declared
    // length, and then clears its null indicator. For example, "K5" writes length 2, then 'K' and
    // '5'.
    const auto text = [&](unsigned index, const QByteArray &value) {
        unsigned char *p = inBuffer.data() + in->getOffset(&status, index);
        const short length = short(std::min<qsizetype>(value.size(), in->getLength(&status, index)));
        std::memcpy(p, &length, 2);
        std::memcpy(p + 2, value.constData(), size_t(length));
        std::memset(inBuffer.data() + in->getNullOffset(&status, index), 0, 2);
    };
    // Both voucher parameters are set on every voucher, so their null indicators are cleared once
    // here.
    std::memset(voucherBuffer.data() + voucherIn->getNullOffset(&status, 0), 0, 2);
    std::memset(voucherBuffer.data() + voucherIn->getNullOffset(&status, 1), 0, 2);
    for (const Row &row : all) {
        text(0, row.code);
        text(1, row.name);
        text(2, row.phone);
        account->execute(&status, connection.transaction(), in, inBuffer.data(), out, outBuffer.data());
        // A zero balance inserts the account only, with no opening voucher.
        if (row.balance == 0)
            continue;
        // Copies 4 bytes of the CARI_ID returned in outBuffer into the voucher's first parameter.
        std::memcpy(voucherBuffer.data() + voucherIn->getOffset(&status, 0), outBuffer.data() + out->getOffset(&status, 0), 4);
        // The amount is always positive, and the sign picks the statement: -101.11 becomes a
        // credit of 101.11.
        const double amount = std::abs(row.balance);
        std::memcpy(voucherBuffer.data() + voucherIn->getOffset(&status, 1), &amount, 8);
        (row.balance > 0 ? debit : credit)->execute(&status, connection.transaction(), voucherIn, voucherBuffer.data(), nullptr, nullptr);
    }
    // Metadata is released and statements freed before the single commit that covers every insert.
    in->release();
    out->release();
    voucherIn->release();
    for (Firebird::IStatement *s : {account, debit, credit})
        s->free(&status);
    connection.commit();
}

void ours(fb::Connection &connection, const QString &file)
{
    import::ImportOptions options;
    options.openingDate = QDate(2026, 1, 1);
    // The same file is opened twice, and both sheets are passed to importAccounts.
    const auto first = import::openSheet(file);
    const auto second = import::openSheet(file);
    const import::ImportResult result = import::importAccounts(connection, *first, *second, options);
    // value(0) yields an empty text when nothing was refused.
    if (result.added != kAccounts)
        std::printf("ours added %d accounts, %lld refused (first: %s)\n", result.added, qlonglong(result.refused.size()),
                    qPrintable(result.refused.value(0).text));
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.fdb"));
    // The empty database is made once; every run works on a copy of it, so all runs start from the
    // same state.
    schema::createDatabase(empty, false);
    const std::vector<Row> all = rows();
    const QString csv = dir.filePath(QStringLiteral("cariler.csv"));
    const QString xlsx = dir.filePath(QStringLiteral("cariler.xlsx"));
    writeCsv(csv, all);
    writeXlsx(xlsx, all);
    int run = 0;
    // Each side fills a copy of the same empty book.
    const auto fresh = [&](const std::function<void(fb::Connection &)> &work) {
        // The counter gives each copy its own name: book1.fdb, book2.fdb, and so on.
        const QString path = dir.filePath(QStringLiteral("book%1.fdb").arg(++run));
        QFile::copy(empty, path);
        fb::Connection connection;
        connection.setDatabaseName(path);
        // Attaching and starting the transaction happen outside the timed work.
        connection.ensureTransaction();
        bench::Timing timing = bench::timed([&] { work(connection); });
        connection.disconnect();
        QFile::remove(path);
        return timing;
    };
    // This is taken after the rows and files exist, so the figure leaves out the generated data.
    const long before = bench::currentRssKb();
    std::vector<bench::Timing> fromCsv, fromXlsx, raw;
    // Interleaving the three within each round spreads any drift of the machine evenly over them.
    for (int i = 0; i < 3; ++i) {
        fromCsv.push_back(fresh([&](fb::Connection &c) { ours(c, csv); }));
        raw.push_back(fresh([&](fb::Connection &c) { rawInsert(c, all); }));
        fromXlsx.push_back(fresh([&](fb::Connection &c) { ours(c, xlsx); }));
    }
    const long added = bench::peakRssKb() - before;
    bench::report(QStringLiteral("Import 100,000 accounts with opening balances from CSV, vs raw inserts"), bench::median(fromCsv),
                  bench::median(raw), 1.5);
    bench::report(QStringLiteral("Import 100,000 accounts with opening balances from XLSX, vs raw inserts"), bench::median(fromXlsx),
                  bench::median(raw), 1.5);
    bench::figure(QStringLiteral("Import of 100,000 accounts: memory added"), added / 1024.0, 0, 64, QStringLiteral("MiB"));
    fb::shutdownClient();
    return 0;
}
