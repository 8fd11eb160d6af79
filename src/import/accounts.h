#pragma once

#include "sheet.h"

#include <QDate>
#include <QHash>

#include <array>
#include <functional>
#include <optional>

namespace fb {
class Connection;
}

namespace import {

// What a column of the file can fill: the account's columns, its new details, and the opening
// balance with its side.
enum class Target { Code, Name, Phone, Phone2, TaxOffice, TaxNumber, Address, Address2, Description, Email, Term, Balance, Side };
inline constexpr int kTargetCount = 13;

struct TargetInfo
{
    Target target;
    const char *key;      // in --map: "CARI_KODU"
    const char *caption;  // in messages: "Cari Kodu"
    int size;             // characters the column holds; 0 for numbers
};
extern const TargetInfo kTargets[kTargetCount];

// The column each target takes from the file (by index), -1 for none.
using Mapping = std::array<int, kTargetCount>;

// Targets guessed from a heading row; none when fewer than two headings are known.
std::optional<Mapping> guessMapping(const QList<QVariant> &headings);
// "CARI_KODU=A,CARI_ADI=Unvan": each target's column by letters or by heading. Throws SheetError.
Mapping parseMapping(const QString &pairs, const QList<QVariant> &headings);

struct ImportOptions
{
    // A code the book has already.
    enum class Existing { Refuse, Skip, Update } existing = Existing::Refuse;
    // A value longer than its column: cut (and said) or the row refused.
    bool cutLong = false;
    // Write the good rows even when some were refused.
    bool skipRefused = false;
    QDate openingDate = QDate::currentDate();
    QString openingType = QStringLiteral("DEVİR");
    std::optional<QString> columnMap;
    // The columns as chosen in the window, with the heading row they were chosen from; wins over columnMap.
    std::optional<Mapping> mapping;
    // The same for vouchers, a column per voucher field.
    std::optional<std::vector<int>> voucherColumns;
    int headingRow = 0;
    // Check every row and write nothing.
    bool checkOnly = false;
};

// The heading row: the first of the first rows whose headings name two targets or more (a title
// row above it is passed over), with what they name; the first row that is not empty when none does.
struct Headings
{
    QList<QVariant> cells;
    int row = 0;
    std::optional<Mapping> guessed;
};
Headings findHeadingRow(SheetReader &reader);
// A heading's text as the window offers it: "B: Ünvan".
QString headingLabel(const QList<QVariant> &cells, int column);

// The first rows after the headings as they would be stored, each with why it would be refused.
struct PreviewRow
{
    int row = 0;
    QStringList text;  // by target, in kTargets' order; the balance signed, in Turkish form
    QString refused;
};
QList<PreviewRow> previewRows(SheetReader &reader, const Mapping &mapping, const ImportOptions &options, int count);

struct RowNote
{
    int row;  // as the spreadsheet numbers it
    QString text;
};

struct ImportResult
{
    int added = 0;
    int updated = 0;
    int skipped = 0;
    int balances = 0;  // opening vouchers written
    double debit = 0;  // their sums
    double credit = 0;
    QList<RowNote> refused;
    QList<RowNote> cut;
    bool written = false;  // committed
};

// Imports accounts from a sheet into the book in one transaction of connection's own: every row is
// checked first (codes twice in the file or already in the book, empty names, lengths, characters
// code page 1254 cannot hold, numbers, sides, e-mail addresses, terms), then the rows written, each
// opening balance as one voucher of openingType (made for both kinds when missing) on openingDate.
// Commits only when nothing was refused or skipRefused is set; else the book is as it was.
// progress(done) may return false to cancel (nothing written). Throws SheetError for the file.
ImportResult importAccounts(fb::Connection &connection, SheetReader &firstPass, SheetReader &secondPass,
                            const ImportOptions &options, const std::function<bool(int)> &progress = {});

}
