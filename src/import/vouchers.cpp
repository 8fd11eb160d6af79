/*
 * Turns spreadsheet rows into account vouchers. findColumns locates the heading row or takes the
 * given columns. checked then turns each later row into a Voucher whose amount is signed, positive
 * for a debit. For an import, the row's code is looked up in the book's accounts and the row is
 * inserted into CARI_HAREKET. The preview and the import share findColumns and checked, so a
 * preview refuses a row for the same reasons, except for the account lookup, which only the import
 * makes. All writes of one import go through one transaction, which is committed or rolled back as
 * a whole at the end.
 */
#include "vouchers.h"

#include "checks.h"

#include <data/statements.h>
#include <db/field.h>
#include <fb/connection.h>
#include <fb/statement.h>


#include <cmath>

namespace import {

// One caption per key of kVoucherKeys, in the same order, since every table here is indexed by
// Field.
const char *const kVoucherCaptions[kVoucherFields] = {"Cari Kodu", "Tarih", "Borç", "Alacak", "Tutar", "Borç/Alacak", "İşlem Tipi", "Fiş No", "Açıklama"};

namespace {

// Indexes kVoucherKeys, kCaptions, kSizes, spellings() and every column vector, so its order must
// stay that of kVoucherKeys.
enum Field { Code, Date, Debit, Credit, Amount, Side, Type, Number, Description };
const char *const *const kCaptions = kVoucherCaptions;
// Length limits handed to fitText for code, type, number and description; the other entries are 0.
const int kSizes[kVoucherFields] = {20, 0, 0, 0, 0, 0, 40, 20, 50};

// Each field's heading spellings as guessColumns compares them: first its key normalized
// (CARI_KODU gives CARIKODU, which a heading "Cari Kodu" also gives), then the others, already
// written in normalized form and kept in Field's order.
QList<QStringList> spellings()
{
    const QList<QStringList> others {{"KOD", "CARIKOD", "HESAPKODU", "MUSTERIKODU"},
                                     {"FISTARIHI", "BELGETARIHI", "ISLEMTARIHI"},
                                     {"BORCTUTARI"},
                                     {"ALACAKTUTARI"},
                                     {"MIKTAR"},
                                     {"BA", "TARAF", "BORCALACAK"},
                                     {"TIP", "TIPI", "FISTIPI", "ISLEM"},
                                     {"FISNUMARASI", "BELGENO", "EVRAKNO", "NO"},
                                     {"NOT"}};
    QList<QStringList> all;
    for (int i = 0; i < kVoucherFields; ++i)
        all << (QStringList{normalizedHeading(QString::fromLatin1(kVoucherKeys[i]))} + others.at(i));
    return all;
}

// One row as checked: refused holds the first reason it cannot be stored (empty when it can), cut
// the notes on texts shortened to fit.
struct Voucher
{
    QString code;
    QDate date;
    double amount = 0;  // signed: positive a debit
    QString type;
    QString number;
    QString description;
    QString refused;
    QStringList cut;
};

// Checks every field even after a refusal, so cut notes and the other fields are still filled,
// while refuse keeps only the first reason.
Voucher checked(const QList<QVariant> &cells, const std::vector<int> &columns, const ImportOptions &options)
{
    Voucher v;
    const auto refuse = [&](const QString &why) {
        if (v.refused.isEmpty())
            v.refused = why;
    };
    // A column of -1, or one past the end of a short row, reads as an empty cell.
    const auto cell = [&](Field f) { return columns[f] >= 0 && columns[f] < cells.size() ? cells.at(columns[f]) : QVariant(); };
    QString text[kVoucherFields];
    // Side is fitted only to be read as a sign below; it is never stored.
    for (const Field f : {Code, Type, Number, Description, Side}) {
        // A code cut would name another account.
        const FittedText fitted = fitText(cell(f), QString::fromUtf8(kCaptions[f]), columns[f], kSizes[f], options.cutLong && f != Code);
        if (!fitted.refused.isEmpty())
            refuse(fitted.refused);
        if (!fitted.cut.isEmpty())
            v.cut << fitted.cut;
        text[f] = fitted.text;
    }
    v.code = text[Code];
    v.type = text[Type];
    v.number = text[Number];
    v.description = text[Description];
    if (v.code.isEmpty())
        refuse(QStringLiteral("Cari kodu boş."));
    const QVariant date = cell(Date);
    if (date.typeId() == QMetaType::QDate) {
        v.date = date.toDate();
    } else {
        // A text or number date is tried as dd.MM.yyyy, then d.M.yyyy, so a one-digit day or month
        // also passes; a date cell is taken as it is.
        const QString written = cellText(date);
        for (const QString &format : {QStringLiteral("dd.MM.yyyy"), QStringLiteral("d.M.yyyy")})
            if (!v.date.isValid())
                v.date = QDate::fromString(written, format);
        if (!v.date.isValid())
            refuse(written.isEmpty() ? QStringLiteral("Tarih boş.")
                                     : QStringLiteral("Tarih \"%1\" geçerli bir gün değil (gg.aa.yyyy).").arg(written));
    }
    // One problem string serves all three amountOf calls; any of them may set it, and a single
    // refusal covers them.
    QString problem;
    const std::optional<double> debit = amountOf(cell(Debit), &problem);
    const std::optional<double> credit = amountOf(cell(Credit), &problem);
    const std::optional<double> amount = amountOf(cell(Amount), &problem);
    if (!problem.isEmpty())
        refuse(QStringLiteral("Tutar ") + problem);
    // Zero counts as absent, so a sheet with both columns and 0 in one of them still passes.
    const bool hasDebit = debit && *debit != 0, hasCredit = credit && *credit != 0;
    if (hasDebit && hasCredit) {
        refuse(QStringLiteral("Bir satırda hem borç hem alacak var; her fiş ya borç ya alacaktır."));
    } else if (hasDebit || hasCredit) {
        // A credit goes in negated: credit 150 gives amount -150.
        v.amount = hasDebit ? *debit : -*credit;
    } else if (amount && *amount != 0) {
        // A side that normalizes to nothing (blank or only marks) leaves the amount's own sign;
        // otherwise the side's sign replaces it, so amount -200 with a side whose sign is +1 gives
        // 200.
        if (normalizedHeading(text[Side]).isEmpty())
            v.amount = *amount;
        else if (const std::optional<int> sign = sideSign(text[Side]))
            v.amount = *sign * std::abs(*amount);
        else
            refuse(QStringLiteral("Borç/alacak \"%1\" anlaşılmadı (B, A, Borç ya da Alacak).").arg(text[Side]));
    } else if (problem.isEmpty()) {
        // Reached only when no amount failed to read, so an unreadable amount keeps its own
        // reason.
        refuse(QStringLiteral("Tutar yok: sıfır tutarlı bir fiş hiçbir şey kaydetmez."));
    }
    if (!std::isfinite(v.amount))
        refuse(QStringLiteral("Tutar sayı değil."));
    // Rounded to cents, so 1.999 becomes 2 and the preview's two decimals match what is written.
    v.amount = std::round(v.amount * 100.0) / 100.0;
    return v;
}

// The columns as the options say, the reader left after the heading row.
std::vector<int> findColumns(SheetReader &reader, const ImportOptions &options)
{
    QList<QVariant> cells;
    // With columns given, rows are only read until the heading row has been read (headingRow 3
    // reads rows 1 to 3); a reader already past it reads nothing.
    if (options.voucherColumns) {
        while (reader.rowNumber() < options.headingRow && reader.next(cells)) {
        }
        return *options.voucherColumns;
    }
    QStringList keys;
    for (const char *key : kVoucherKeys)
        keys << QString::fromLatin1(key);
    std::vector<int> columns;
    // The heading is the first non-empty row, among the first 20 read, that yields columns; empty
    // rows use up tries too. Guessing needs two known headings, so a title line above them is
    // passed over; parseColumns may throw SheetError. The result is empty when no such row is
    // found.
    for (int tries = 0; tries < 20 && columns.empty() && reader.next(cells); ++tries) {
        if (emptyRow(cells))
            continue;
        columns = options.columnMap ? parseColumns(*options.columnMap, cells, keys) : guessColumns(cells, spellings());
    }
    return columns;
}

}

// The same guess findColumns makes, for a window to show before importing.
std::vector<int> guessVoucherColumns(const QList<QVariant> &headings)
{
    return guessColumns(headings, spellings());
}

// Setting voucherColumns makes findColumns only move the reader past the heading row, so the
// preview starts on the row the import would. The cells follow Field's order: debit and credit are
// split by sign and the amount is signed, while the side is left blank, being folded into the
// sign. No account lookup is made, so an unknown code shows here unrefused.
QList<PreviewRow> previewVouchers(SheetReader &reader, const std::vector<int> &columns, const ImportOptions &options, int count)
{
    ImportOptions chosen = options;
    chosen.voucherColumns = columns;
    findColumns(reader, chosen);
    QList<PreviewRow> rows;
    QList<QVariant> cells;
    while (rows.size() < count && reader.next(cells)) {
        if (emptyRow(cells))
            continue;
        const Voucher v = checked(cells, columns, options);
        const QString amount = db::formatNumber(v.amount, QStringLiteral("#,##0.00"));
        rows.append({reader.rowNumber(),
                     {v.code, v.date.toString(QStringLiteral("dd.MM.yyyy")), v.amount > 0 ? amount : QString(),
                      v.amount < 0 ? db::formatNumber(-v.amount, QStringLiteral("#,##0.00")) : QString(), amount, QString(), v.type,
                      v.number, v.description},
                     v.refused});
    }
    return rows;
}

VoucherResult importVouchers(fb::Connection &connection, SheetReader &reader, const ImportOptions &options)
{
    const std::vector<int> columns = findColumns(reader, options);
    QList<QVariant> cells;
    // Without code, date and some amount column no row can be checked, so the file is refused
    // before the transaction starts.
    if (columns.empty() || columns[Code] < 0 || columns[Date] < 0
        || (columns[Debit] < 0 && columns[Credit] < 0 && columns[Amount] < 0))
        throw SheetError(QStringLiteral("Başlık satırında cari kodu, tarih ve tutar (ya da borç ve alacak) sütunları bulunamadı "
                                        "(sütunları --map ile verin: CARI_KODU=A,TARIH=B,BORC=C,ALACAK=D)."));
    connection.ensureTransaction();
    // Codes are fetched once and looked up in memory; the hash gives the account id written to
    // CARI_ID.
    const QHash<QString, int> accounts = accountCodes(connection);
    TypeMaker types(connection);
    // SN comes from the generator on each execute; AKTIFLIK is always 1.
    fb::Statement insert(&connection, QStringLiteral(
        "INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, ALACAK, TURU_ID, TARIH, ISLEM_TIPI, FIS_NO, ACIKLAMA, AKTIFLIK) VALUES "
        "(GEN_ID(CARI_HAREKET_SN_GEN, 1), :CARI_ID, :BORC, :ALACAK, :TURU_ID, :TARIH, :TIP, :FIS_NO, :ACIKLAMA, 1)"));
    VoucherResult result;
    try {
        // One pass: every row is checked and, when good, written in the transaction, which is kept
        // only if the file had no refused row (or those may be left out).
        while (reader.next(cells)) {
            if (emptyRow(cells))
                continue;
            const int row = reader.rowNumber();
            Voucher v = checked(cells, columns, options);
            const auto account = accounts.constFind(v.code);
            // The account is looked up only for a row otherwise good, so the first reason stays
            // the one shown.
            if (v.refused.isEmpty() && account == accounts.cend())
                v.refused = QStringLiteral("\"%1\" kodlu etkin bir cari yok.").arg(v.code);
            if (!v.refused.isEmpty()) {
                result.refused.append({row, v.refused});
                continue;
            }
            // Cut notes are kept only for rows that were not refused.
            for (const QString &cut : std::as_const(v.cut))
                result.cut.append({row, cut});
            // After the first refusal without skipRefused, the rest are still checked to list
            // every refused row, but not written, since the transaction will be rolled back.
            if (options.checkOnly || (!result.refused.isEmpty() && !options.skipRefused))
                continue;
            // TURU_ID is 1 for a debit and 2 for a credit; a missing type is made for that kind
            // inside the same transaction.
            const int kind = v.amount > 0 ? 1 : 2;
            types.ensure(kind, v.type);
            insert.setParameter(QStringLiteral("CARI_ID"), *account);
            // Only one of BORC and ALACAK is set, the other NULL, and both are positive: amount
            // -150 writes ALACAK 150.
            insert.setParameter(QStringLiteral("BORC"), kind == 1 ? QVariant(v.amount) : QVariant());
            insert.setParameter(QStringLiteral("ALACAK"), kind == 2 ? QVariant(-v.amount) : QVariant());
            insert.setParameter(QStringLiteral("TURU_ID"), kind);
            // The date is stored as a timestamp at midnight; empty texts below are written as
            // NULL.
            insert.setParameter(QStringLiteral("TARIH"), v.date.startOfDay());
            insert.setParameter(QStringLiteral("TIP"), v.type.isEmpty() ? QVariant() : QVariant(v.type));
            insert.setParameter(QStringLiteral("FIS_NO"), v.number.isEmpty() ? QVariant() : QVariant(v.number));
            insert.setParameter(QStringLiteral("ACIKLAMA"), v.description.isEmpty() ? QVariant() : QVariant(v.description));
            insert.execute();
            ++result.added;
            (kind == 1 ? result.debit : result.credit) += std::abs(v.amount);
        }
    } catch (...) {
        // Any exception, from the database or a check, undoes everything written so far, types
        // included, before passing on.
        connection.rollbackRetaining();
        throw;
    }
    // A check run, or refusals without skipRefused, undoes the rows and types already written; the
    // refused and cut lists stay for the report, the totals go to zero and written stays false.
    if (options.checkOnly || (!result.refused.isEmpty() && !options.skipRefused)) {
        connection.rollbackRetaining();
        result.added = 0;
        result.debit = result.credit = 0;
        return result;
    }
    // commitRetaining makes the rows lasting while keeping the transaction context open.
    connection.commitRetaining();
    result.written = true;
    return result;
}

}
