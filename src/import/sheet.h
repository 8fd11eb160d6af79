#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

namespace import {

// A file that cannot be read as a sheet; the message is the sentence the user reads.
class SheetError : public std::runtime_error
{
public:
    explicit SheetError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// The rows of a spreadsheet one at a time, so a long file is never held whole. A cell is a
// QString, a double, a QDate, a bool, or invalid when empty.
class SheetReader
{
public:
    virtual ~SheetReader() = default;
    // The next row's cells; false at the end.
    virtual bool next(QList<QVariant> &cells) = 0;
    // The row last read, numbered as the spreadsheet shows it (from 1).
    virtual int rowNumber() const = 0;
};

// A CSV or text file: fields between ";" "," or tabs (the one the first line uses most, outside
// quotes, unless given), quotes doubled inside quoted fields, which may span lines; UTF-8 (with or
// without a byte-order mark) or Windows-1254 (taken when the bytes are no UTF-8, unless given).
struct CsvOptions
{
    char separator = 0;  // 0: detect
    enum class Encoding { Detect, Utf8, Windows1254 } encoding = Encoding::Detect;
};
std::unique_ptr<SheetReader> openCsv(const QString &path, const CsvOptions &options = {});

// The sheets of a workbook, in its order.
QStringList xlsxSheetNames(const QString &path);
// One sheet of an .xlsx workbook (the first unless named): shared and inline strings, numbers,
// dates (numbers in a date format), booleans; a formula gives the value it last had.
std::unique_ptr<SheetReader> openXlsx(const QString &path, const QString &sheet = {});

// By the file's extension: .xlsx, else CSV.
std::unique_ptr<SheetReader> openSheet(const QString &path, const CsvOptions &options = {}, const QString &sheet = {});

// A cell as text: a number without exponent ("1234567890", the digits of a code), a date
// dd.MM.yyyy, a text trimmed.
QString cellText(const QVariant &cell);
bool emptyRow(const QList<QVariant> &cells);
// A heading as compared: Turkish letters to their base letters, capitals, letters and digits only
// ("Vergi No." -> "VERGINO", "Ünvan" -> "UNVAN").
QString normalizedHeading(const QString &heading);
// Each field's column (-1: none) found by its spellings (normalized), the first spelling its key;
// empty when fewer than two fields are found.
std::vector<int> guessColumns(const QList<QVariant> &headings, const QList<QStringList> &spellings);
// "KEY=A,KEY2=Ünvan": each field's column by letters or by heading. Throws SheetError.
std::vector<int> parseColumns(const QString &pairs, const QList<QVariant> &headings, const QStringList &keys);

// "A", "B", …, "Z", "AA": a column's letters from its index (from 0), and back (-1 for none).
QString columnLetters(int index);
int columnIndex(const QString &letters);

}
