/*
 * Imports accounts from a spreadsheet into the CARI table, with an opening balance row in
 * CARI_HAREKET where the sheet gives one. Headings are chosen, given as --map pairs or guessed
 * from normalized spellings. checked() turns each data row into a Record holding the values to
 * store or the first reason it is refused. importAccounts reads the sheet twice: the first pass
 * checks every row and finds codes that repeat or already exist. The second pass writes the
 * accepted rows in the connection's transaction and commits once at the end. previewRows runs the
 * same checks on a few rows.
 */
#include "accounts.h"

#include "checks.h"

#include <data/accountmail.h>
#include <data/statements.h>
#include <db/field.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>

#include <QSet>

#include <cmath>

namespace import {

// Indexed both by Target and by position (kTargets[i] in importAccounts), so entries must stay in
// the order of the Target values; key names the CARI column and the --map key, caption the value
// in messages.
const TargetInfo kTargets[kTargetCount] = {
    {Target::Code, "CARI_KODU", "Cari Kodu", 20},         {Target::Name, "CARI_ADI", "Cari Adı", 50},
    {Target::Phone, "TELEFON", "Telefon 1", 20},          {Target::Phone2, "TELEFON2", "Telefon 2", 20},
    {Target::TaxOffice, "VERGI_DAIRESI", "Vergi Dairesi", 40}, {Target::TaxNumber, "VERGI_NO", "Vergi No", 40},
    {Target::Address, "ADRES", "Adres", 50},              {Target::Address2, "ADRES2", "Adres 2", 50},
    {Target::Description, "ACIKLAMA", "Açıklama", 50},    {Target::Email, "EPOSTA", "E-posta", data::kEmailSize},
    {Target::Term, "VADE_GUN", "Vade (gün)", 0},          {Target::Balance, "BAKIYE", "Bakiye", 0},
    {Target::Side, "BT", "Borç/Alacak", 0},
};

namespace {

// Headings as people write them, normalized; the key of each target counts too.
const std::pair<Target, const char *> kHeadings[] = {
    {Target::Code, "KOD"},          {Target::Code, "CARIKOD"},      {Target::Code, "CARIKODU"},     {Target::Code, "HESAPKODU"},
    {Target::Code, "MUSTERIKODU"},  {Target::Name, "AD"},           {Target::Name, "ADI"},          {Target::Name, "CARIADI"},
    {Target::Name, "UNVAN"},        {Target::Name, "UNVANI"},       {Target::Name, "FIRMA"},        {Target::Name, "FIRMAADI"},
    {Target::Name, "ADSOYAD"},      {Target::Name, "HESAPADI"},     {Target::Name, "MUSTERI"},      {Target::Name, "MUSTERIADI"},
    {Target::Phone, "TEL"},         {Target::Phone, "TEL1"},        {Target::Phone, "TELEFON1"},    {Target::Phone, "GSM"},
    {Target::Phone2, "TEL2"},       {Target::Phone2, "TELEFON2"},   {Target::TaxOffice, "VD"},      {Target::TaxOffice, "VERGIDAIRESI"},
    {Target::TaxNumber, "VN"},      {Target::TaxNumber, "VKN"},     {Target::TaxNumber, "VERGINO"}, {Target::TaxNumber, "VERGINUMARASI"},
    {Target::TaxNumber, "TCKN"},    {Target::TaxNumber, "VKNTCKN"}, {Target::Address, "ADRES1"},    {Target::Address2, "ADRES2"},
    {Target::Description, "ACIKLAMA"}, {Target::Description, "NOT"}, {Target::Email, "EMAIL"},    {Target::Email, "EPOSTA"},
    {Target::Email, "MAIL"},        {Target::Term, "VADE"},         {Target::Term, "VADEGUN"},      {Target::Term, "VADEGUNU"},
    {Target::Balance, "BAKIYE"},    {Target::Balance, "ACILISBAKIYESI"}, {Target::Balance, "DEVIR"}, {Target::Balance, "DEVIRBAKIYE"},
    {Target::Balance, "TUTAR"},     {Target::Side, "BT"},           {Target::Side, "BA"},           {Target::Side, "TARAF"},
    {Target::Side, "BORCALACAK"},   {Target::Side, "BAKIYETURU"},
};

// One row as it will be stored, or why it cannot be.
struct Record
{
    // One entry per target, indexed by its Target value; empty when unmapped or refused.
    std::array<QString, kTargetCount> text;
    std::optional<double> balance;  // signed: positive, the account owes us
    std::optional<int> term;
    QString refused;
    QStringList cut;
};

Record checked(const QList<QVariant> &cells, const Mapping &mapping, const ImportOptions &options)
{
    Record record;
    // Later problems never replace the first one, so the reason shown is the earliest found.
    const auto refuse = [&](const QString &why) {
        if (record.refused.isEmpty())
            record.refused = why;
    };
    for (const TargetInfo &t : kTargets) {
        const int column = mapping[size_t(t.target)];
        // A negative column, or one past the row's end, leaves the target empty.
        if (column < 0 || column >= cells.size())
            continue;
        FittedText fitted = fitText(cells.at(column), QString::fromUtf8(t.caption), column, t.size, options.cutLong);
        if (!fitted.refused.isEmpty()) {
            refuse(fitted.refused);
            continue;
        }
        if (!fitted.cut.isEmpty())
            record.cut << fitted.cut;
        record.text[size_t(t.target)] = fitted.text;
    }
    if (record.text[size_t(Target::Code)].isEmpty())
        refuse(QStringLiteral("Cari kodu boş."));
    if (record.text[size_t(Target::Name)].isEmpty())
        refuse(QStringLiteral("Cari adı boş."));
    if (const QString problem = data::emailProblem(record.text[size_t(Target::Email)]); !problem.isEmpty())
        refuse(problem);
    if (const QString term = record.text[size_t(Target::Term)]; !term.isEmpty()) {
        bool ok = false;
        const int days = term.toInt(&ok);
        // Example: "30" gives 30 days, while "30 gün", "-1" or "4000" refuse the row.
        if (!ok || days < 0 || days > 3650)
            refuse(QStringLiteral("Vade \"%1\" gün sayısı değil (0 ile 3650 arası).").arg(term));
        else
            record.term = days;
    }
    const int balanceColumn = mapping[size_t(Target::Balance)];
    // An invalid cell leaves the balance unset, and no opening row is written for it.
    if (balanceColumn >= 0 && balanceColumn < cells.size() && cells.at(balanceColumn).isValid()) {
        QString problem;
        // A cell that is no number gives a problem text and counts as 0 here.
        const double amount = amountOf(cells.at(balanceColumn), &problem).value_or(0);
        if (!problem.isEmpty())
            refuse(QStringLiteral("Bakiye ") + problem);
        if (!std::isfinite(amount))
            refuse(QStringLiteral("Bakiye sayı değil."));
        const QString side = record.text[size_t(Target::Side)];
        // A closed balance has no side to tell ("KAPALI", as exports write it).
        if (normalizedHeading(side).isEmpty() || std::round(amount * 100.0) == 0) {
            record.balance = amount;
        } else if (const std::optional<int> sign = sideSign(side)) {
            record.balance = *sign * std::abs(amount);
        } else {
            refuse(QStringLiteral("Borç/alacak \"%1\" anlaşılmadı (B, A, Borçlu ya da Alacaklı).").arg(side));
        }
        // Amounts are kept to cents: 12.3456 becomes 12.35, and 0.004 rounds to zero cents,
        // leaving no balance and no opening row.
        if (record.balance && std::round(*record.balance * 100.0) == 0)
            record.balance.reset();
        else if (record.balance)
            record.balance = std::round(*record.balance * 100.0) / 100.0;
    }
    return record;
}

// The heading row as the options say: chosen in the window, given by --map, or guessed.
Mapping findHeadings(SheetReader &reader, const ImportOptions &options)
{
    QList<QVariant> cells;
    // A mapping chosen in the window only has to move the reader up to its heading row, so that
    // the next row read is data.
    if (options.mapping) {
        while (reader.rowNumber() < options.headingRow && reader.next(cells)) {
        }
        return *options.mapping;
    }
    for (int tries = 0; tries < 20 && reader.next(cells); ++tries) {
        if (options.columnMap) {
            // With --map the first non-blank row is taken as the heading row, whatever it holds.
            if (emptyRow(cells))
                continue;
            return parseMapping(*options.columnMap, cells);
        }
        if (const std::optional<Mapping> mapping = guessMapping(cells))
            return *mapping;
    }
    throw SheetError(QStringLiteral("Başlık satırı bulunamadı: ilk satırlarda \"Cari Kodu\", \"Cari Adı\" gibi başlıklar yok "
                                    "(sütunları --map ile verin)."));
}

}

// Returns the first of the first 20 rows whose headings can be guessed, with its mapping; failing
// that, the first non-blank row without a mapping, or row 0 when all were blank.
Headings findHeadingRow(SheetReader &reader)
{
    Headings found;
    QList<QVariant> cells;
    for (int tries = 0; tries < 20 && reader.next(cells); ++tries) {
        if (emptyRow(cells))
            continue;
        if (found.row == 0) {
            found.cells = cells;
            found.row = reader.rowNumber();
        }
        if (const std::optional<Mapping> mapping = guessMapping(cells)) {
            found = {cells, reader.rowNumber(), mapping};
            break;
        }
    }
    return found;
}

QString headingLabel(const QList<QVariant> &cells, int column)
{
    // The column letters, followed by ": " and the heading text when the cell has one.
    const QString text = column < cells.size() ? cellText(cells.at(column)) : QString();
    return text.isEmpty() ? columnLetters(column) : columnLetters(column) + QStringLiteral(": ") + text;
}

QList<PreviewRow> previewRows(SheetReader &reader, const Mapping &mapping, const ImportOptions &options, int count)
{
    QList<PreviewRow> rows;
    // Only moves the reader past the heading rows; the mapping used is the one passed in.
    findHeadings(reader, options);
    QList<QVariant> cells;
    while (rows.size() < count && reader.next(cells)) {
        if (emptyRow(cells))
            continue;
        const Record record = checked(cells, mapping, options);
        PreviewRow row;
        row.row = reader.rowNumber();
        // One text per target in kTargets order; a kept balance is shown as #,##0.00 instead of
        // the cell's text.
        for (const TargetInfo &t : kTargets)
            row.text << (t.target == Target::Balance && record.balance ? db::formatNumber(*record.balance, QStringLiteral("#,##0.00"))
                                                                        : record.text[size_t(t.target)]);
        // Refused rows are still listed with their reason; the file-wide duplicate and
        // existing-code checks of importAccounts are not made here.
        row.refused = record.refused;
        rows.append(row);
    }
    return rows;
}

namespace {

QList<QStringList> spellings()
{
    QList<QStringList> all;
    for (const TargetInfo &t : kTargets) {
        // For each target in kTargets order: its normalized key, then the spellings kHeadings
        // lists for it.
        QStringList names {normalizedHeading(QString::fromLatin1(t.key))};
        for (const auto &[target, name] : kHeadings)
            if (target == t.target)
                names << QString::fromLatin1(name);
        all << names;
    }
    return all;
}

QStringList keys()
{
    QStringList all;
    for (const TargetInfo &t : kTargets)
        all << QString::fromLatin1(t.key);
    return all;
}

Mapping toMapping(const std::vector<int> &columns)
{
    Mapping mapping;
    // Copies the columns into the start of the Mapping, so there must be no more of them than the
    // Mapping has entries.
    std::copy(columns.begin(), columns.end(), mapping.begin());
    return mapping;
}

}

std::optional<Mapping> guessMapping(const QList<QVariant> &headings)
{
    const std::vector<int> columns = guessColumns(headings, spellings());
    if (columns.empty())
        return std::nullopt;
    return toMapping(columns);
}

Mapping parseMapping(const QString &pairs, const QList<QVariant> &headings)
{
    const Mapping mapping = toMapping(parseColumns(pairs, headings, keys()));
    // Code and name must both be mapped; the other targets may be left out.
    if (mapping[size_t(Target::Code)] < 0 || mapping[size_t(Target::Name)] < 0)
        throw SheetError(QStringLiteral("Cari kodu ve cari adı sütunları gerekli (CARI_KODU=…, CARI_ADI=…)."));
    return mapping;
}

ImportResult importAccounts(fb::Connection &connection, SheetReader &firstPass, SheetReader &secondPass,
                            const ImportOptions &options, const std::function<bool(int)> &progress)
{
    ImportResult result;
    const Mapping mapping = findHeadings(firstPass, options);
    if (mapping[size_t(Target::Code)] < 0 || mapping[size_t(Target::Name)] < 0)
        throw SheetError(QStringLiteral("Dosyada cari kodu ya da cari adı sütunu bulunamadı."));
    connection.ensureTransaction();
    // When hasPaymentTerms is false, a mapped e-mail or term column stops the import before any
    // row is read.
    const bool details = data::hasPaymentTerms(connection);
    if (!details && (mapping[size_t(Target::Email)] >= 0 || mapping[size_t(Target::Term)] >= 0))
        throw fb::Error(data::upgradeNeeded(QStringLiteral("e-posta adresleri ve vade günleri"), connection.databaseName()));

    // The book's codes, and the file's: a code twice in the file refuses both rows.
    const QHash<QString, int> existing = accountCodes(connection);
    // Code to the first row holding it; rows refused for other reasons still claim their code.
    QHash<QString, int> firstRowOf;
    QSet<int> refusedRows;
    QList<QVariant> cells;
    while (firstPass.next(cells)) {
        if (emptyRow(cells))
            continue;
        const int row = firstPass.rowNumber();
        const Record record = checked(cells, mapping, options);
        QString why = record.refused;
        const QString code = record.text[size_t(Target::Code)];
        // With Existing::Refuse a code already in the book refuses the row in this pass; Skip and
        // update are handled while writing.
        if (why.isEmpty() && options.existing == ImportOptions::Existing::Refuse && existing.contains(code))
            why = QStringLiteral("\"%1\" kodlu bir cari defterde zaten var.").arg(code);
        if (!code.isEmpty()) {
            const auto first = firstRowOf.constFind(code);
            if (first != firstRowOf.cend()) {
                // Example: code C1 on rows 3 and 7 refuses both with the same note naming rows 3
                // and 7; a third on row 9 refuses row 9 naming rows 3 and 9, and row 3 is not
                // listed again.
                const QString twice = QStringLiteral("\"%1\" kodu dosyada birden çok kez var (%2. ve %3. satır).").arg(code).arg(*first).arg(row);
                if (!refusedRows.contains(*first)) {
                    result.refused.append({*first, twice});
                    refusedRows.insert(*first);
                }
                if (why.isEmpty())
                    why = twice;
            } else {
                firstRowOf.insert(code, row);
            }
        }
        if (!why.isEmpty() && !refusedRows.contains(row)) {
            result.refused.append({row, why});
            refusedRows.insert(row);
        }
        // Cut notes are kept only for rows with no reason at this point, so a first row refused
        // later by a repeat keeps its notes.
        if (why.isEmpty())
            for (const QString &cut : record.cut)
                result.cut.append({row, cut});
    }
    // Sorted because the first row of a repeated code is added only when its repeat is reached,
    // out of row order.
    std::sort(result.refused.begin(), result.refused.end(), [](const RowNote &a, const RowNote &b) { return a.row < b.row; });
    // Nothing is written when only a check was asked for, or when there are refusals and the
    // options do not say to skip them; written stays false.
    if (options.checkOnly || (!result.refused.isEmpty() && !options.skipRefused))
        return result;

    // Then the good rows, in one transaction of their own.
    const QString typeName = options.openingType.trimmed().left(40);
    if (mapping[size_t(Target::Balance)] >= 0) {
        // Types 1 and 2 are the TURU_ID values the opening rows use below, for debit and credit.
        TypeMaker types(connection);
        types.ensure(1, typeName);
        types.ensure(2, typeName);
    }
    // The account's own columns are the first targets, named as CARI names them.
    QList<int> own;
    QStringList mapped;
    // Relies on the Target order: every target up to Description is a CARI column, and the ones
    // after it are not written to CARI here.
    for (int i = 0; i <= int(Target::Description); ++i) {
        if (mapping[size_t(i)] >= 0) {
            own << i;
            mapped << QString::fromLatin1(kTargets[i].key);
        }
    }
    // Example: with code and name mapped this is INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI)
    // VALUES (GEN_ID(CARI_CARI_ID_GEN, 1), :CARI_KODU, :CARI_ADI) RETURNING CARI_ID.
    fb::Statement insert(&connection, QStringLiteral("INSERT INTO CARI (CARI_ID, %1) VALUES (GEN_ID(CARI_CARI_ID_GEN, 1), :%2) RETURNING CARI_ID")
                                          .arg(mapped.join(QStringLiteral(", ")), mapped.join(QStringLiteral(", :"))));
    QStringList assignments;
    // The code is the key that found the account, so updates never change it.
    for (const QString &column : mapped)
        if (column != QLatin1String("CARI_KODU"))
            assignments << column + QStringLiteral(" = :") + column;
    fb::Statement update(&connection, QStringLiteral("UPDATE CARI SET %1 WHERE CARI_ID = :CARI_ID").arg(assignments.join(QStringLiteral(", "))));
    fb::Statement opening(&connection, QStringLiteral(
        "INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, ALACAK, TURU_ID, TARIH, ISLEM_TIPI, ACIKLAMA, AKTIFLIK) VALUES "
        "(GEN_ID(CARI_HAREKET_SN_GEN, 1), :CARI_ID, :BORC, :ALACAK, :TURU_ID, :TARIH, :TIP, 'Açılış bakiyesi', 1)"));
    // Date and type are the same for every opening row, so they are set once and the other
    // parameters are set per row.
    opening.setParameter(QStringLiteral("TARIH"), options.openingDate.startOfDay());
    opening.setParameter(QStringLiteral("TIP"), typeName);
    int done = 0;
    try {
        // The second reader must skip the same heading rows, so that its row numbers match those
        // of the first pass.
        findHeadings(secondPass, options);
        while (secondPass.next(cells)) {
            // Rows refused in the first pass are recognised by row number and skipped.
            if (emptyRow(cells) || refusedRows.contains(secondPass.rowNumber()))
                continue;
            const Record record = checked(cells, mapping, options);
            const QString code = record.text[size_t(Target::Code)];
            int id = 0;
            if (const auto known = existing.constFind(code); known != existing.cend()) {
                // With Skip, a code already in the book is counted and the account left as it is;
                // otherwise the row updates the account.
                if (options.existing == ImportOptions::Existing::Skip) {
                    ++result.skipped;
                    continue;
                }
                id = *known;
                if (!assignments.isEmpty()) {
                    for (const int i : std::as_const(own))
                        if (i != int(Target::Code))
                            update.setParameter(QString::fromLatin1(kTargets[i].key), record.text[size_t(i)]);
                    update.setParameter(QStringLiteral("CARI_ID"), id);
                    update.execute();
                }
                ++result.updated;
            } else {
                for (const int i : std::as_const(own))
                    insert.setParameter(QString::fromLatin1(kTargets[i].key), record.text[size_t(i)]);
                insert.execute();
                // The RETURNING value, left in the output buffer by execute().
                id = insert.value(0).toInt();
                ++result.added;
            }
            if (details && (mapping[size_t(Target::Email)] >= 0 || mapping[size_t(Target::Term)] >= 0)) {
                if (mapping[size_t(Target::Email)] >= 0)
                    data::setAccountEmail(connection, id, record.text[size_t(Target::Email)]);
                if (record.term)
                    data::setAccountTerm(connection, id, *record.term);
            }
            if (record.balance) {
                // Example: a balance of -250 is a credit, giving BORC NULL, ALACAK 250 and TURU_ID
                // 2, and 250 is added to result.credit.
                const bool debit = *record.balance > 0;
                opening.setParameter(QStringLiteral("CARI_ID"), id);
                opening.setParameter(QStringLiteral("BORC"), debit ? QVariant(*record.balance) : QVariant());
                opening.setParameter(QStringLiteral("ALACAK"), debit ? QVariant() : QVariant(-*record.balance));
                opening.setParameter(QStringLiteral("TURU_ID"), debit ? 1 : 2);
                opening.execute();
                ++result.balances;
                (debit ? result.debit : result.credit) += std::abs(*record.balance);
            }
            // Progress is asked every 500 rows; false undoes everything this pass wrote and
            // returns an empty result whose written flag is false.
            if (progress && (++done % 500) == 0 && !progress(done)) {
                connection.rollbackRetaining();
                return ImportResult {};
            }
        }
        // One commit for all written rows; any exception rolls all of them back and is passed on.
        connection.commitRetaining();
    } catch (...) {
        connection.rollbackRetaining();
        throw;
    }
    result.written = true;
    return result;
}

}
