/*
 * Reads spreadsheet rows from CSV or .xlsx files through the SheetReader interface, one row per
 * next() call, and supplies helpers for column letters, cell text and heading matching. CsvReader
 * decodes the file in 64 KiB blocks and picks UTF-8 or code page 1254, and the separator, from the
 * first block. XlsxReader opens the workbook through Zip and loads shared strings and date styles
 * whole before it opens the chosen sheet. It then streams that sheet's XML block by block, and the
 * sheet stays the one open part. Both throw SheetError for unreadable or oversized input, and an
 * empty cell comes as an invalid QVariant.
 */
#include "sheet.h"

#include <fb/codec.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <unzip.h>

#include <cmath>
#include <deque>
#include <vector>

namespace import {

// Letters for a zero-based index, built from the last letter backwards: index 27 gives n = 28 and
// 'B' (27 % 26 = 1), then n = 1 gives 'A', so "AB".
QString columnLetters(int index)
{
    QString letters;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// The inverse of columnLetters, in either case: "ab" gives 1, then 1*26 + 2 = 28, so 27. A
// non-letter gives -1, and so does an empty string (0 - 1).
int columnIndex(const QString &letters)
{
    int index = 0;
    for (const QChar c : letters) {
        const char16_t u = c.toUpper().unicode();
        // The bound stops the running index before int overflows on a long run of letters.
        if (u < u'A' || u > u'Z' || index > 100000)
            return -1;
        index = index * 26 + (u - u'A' + 1);
    }
    return index - 1;
}

namespace {

// The block size both for reading the CSV file and for reading zip parts.
constexpr qint64 kChunk = 64 * 1024;
// A field or a shared string longer than this is no data a ledger holds: a damaged or hostile file.
constexpr qsizetype kMaxField = 16 * 1024 * 1024;

QString fileProblem(const QString &path, const QString &why)
{
    return QStringLiteral("%1 okunamadı: %2").arg(QFileInfo(path).fileName(), why);
}

// Quoted CSV: a field opened by a quote may hold separators, line breaks and doubled quotes. A
// record ends at CR, LF or CRLF, and m_row counts the records returned, not physical lines.
class CsvReader : public SheetReader
{
public:
    CsvReader(const QString &path, const CsvOptions &options)
        : m_file(path)
        , m_path(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw SheetError(fileProblem(path, m_file.errorString()));
        // Only this first block is inspected for a byte order mark, an encoding and a separator;
        // next() reads the later blocks.
        m_buffer = m_file.read(kChunk);
        // A UTF-8 byte order mark decides the encoding whatever the options say, and is removed so
        // it does not reach the first heading.
        if (m_buffer.startsWith("\xEF\xBB\xBF")) {
            m_buffer.remove(0, 3);
            m_utf8 = true;
        } else if (options.encoding == CsvOptions::Encoding::Detect) {
            // The first block decides: bytes that are no UTF-8 are Windows-1254 (a character cut at
            // the block's end stays pending in the decoder, no evidence either way).
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString probe = utf8(m_buffer);
            m_utf8 = !utf8.hasError();
        } else {
            m_utf8 = options.encoding == CsvOptions::Encoding::Utf8;
        }
        // A separator of 0 in the options means detect it.
        m_separator = options.separator ? options.separator : detectSeparator();
    }

    bool next(QList<QVariant> &cells) override
    {
        cells.clear();
        QByteArray field;
        // quoted means inside quotes now; wasQuoted means the field began with a quote, so ""
        // gives an empty string rather than an empty cell.
        bool quoted = false;
        bool wasQuoted = false;
        // Set by any byte read, so a file that ends right after a line break gives false instead
        // of one more empty row.
        bool any = false;
        const auto endField = [&] {
            // An empty unquoted field becomes an invalid QVariant; each field is decoded on its
            // own in the file's encoding.
            if (field.isEmpty() && !wasQuoted)
                cells.append(QVariant());
            else
                cells.append(m_utf8 ? QString::fromUtf8(field) : fb::cp1254::decode(field));
            field.clear();
            wasQuoted = false;
        };
        for (;;) {
            // The block is used up, so the next one is read; an empty read means the end of the
            // file.
            if (m_at >= m_buffer.size()) {
                m_buffer = m_file.read(kChunk);
                m_at = 0;
                if (m_buffer.isEmpty()) {
                    if (!any)
                        return false;
                    // The file ending inside quotes is an error; otherwise a last record without a
                    // line break is returned as it is.
                    if (quoted)
                        throw SheetError(fileProblem(m_path, QStringLiteral("%1. satırda açılan tırnak kapanmıyor.").arg(m_row + 1)));
                    endField();
                    ++m_row;
                    return true;
                }
            }
            const char c = m_buffer.at(m_at++);
            any = true;
            if (quoted) {
                if (c == '"') {
                    // Inside quotes a doubled quote is one literal quote and a single one closes
                    // them; any bytes after it, up to the separator, join the field as plain
                    // bytes.
                    if (peek() == '"') {
                        field.append('"');
                        ++m_at;
                    } else {
                        quoted = false;
                    }
                } else {
                    field.append(c);
                }
            } else if (c == '"' && field.isEmpty()) {
                // A quote opens quoting only at the start of a field; anywhere else it is kept as
                // an ordinary byte.
                quoted = true;
                wasQuoted = true;
            } else if (c == m_separator) {
                endField();
            } else if (c == '\n' || c == '\r') {
                // CRLF counts as one break. An empty line returns a row of one empty cell.
                if (c == '\r' && peek() == '\n')
                    ++m_at;
                endField();
                ++m_row;
                return true;
            } else {
                field.append(c);
            }
            // Checked after every byte, so a field never grows past kMaxField in memory.
            if (field.size() > kMaxField)
                throw SheetError(fileProblem(m_path, QStringLiteral("%1. satırda bir alan çok uzun.").arg(m_row + 1)));
        }
    }

    int rowNumber() const override { return m_row; }

private:
    // The next byte without consuming it, reading the following block when needed; '\0' at the end
    // of the file.
    char peek()
    {
        if (m_at >= m_buffer.size()) {
            // A pair split between two blocks: keep what is left and read on.
            m_buffer = m_buffer.mid(m_at) + m_file.read(kChunk);
            m_at = 0;
        }
        return m_at < m_buffer.size() ? m_buffer.at(m_at) : '\0';
    }

    // Counts ';', ',' and tab outside quotes on the first line of the first block and takes the
    // most frequent. Ties, including no separator at all, go to the earlier candidate, so such a
    // line gives ';'.
    char detectSeparator() const
    {
        int counts[3] = {0, 0, 0};
        const char candidates[3] = {';', ',', '\t'};
        bool quoted = false;
        for (const char c : m_buffer) {
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && (c == '\n' || c == '\r'))
                break;
            else if (!quoted)
                for (int i = 0; i < 3; ++i)
                    counts[i] += c == candidates[i];
        }
        int best = 0;
        for (int i = 1; i < 3; ++i)
            if (counts[i] > counts[best])
                best = i;
        return candidates[best];
    }

    QFile m_file;
    QString m_path;
    QByteArray m_buffer;
    qsizetype m_at = 0;
    // false means code page 1254.
    bool m_utf8 = true;
    char m_separator = ';';
    int m_row = 0;
};

// A workbook's parts, read through minizip.
class Zip
{
public:
    // A path minizip cannot open as an archive is reported as no workbook, or a damaged one.
    explicit Zip(const QString &path)
        : m_path(path)
    {
        m_zip = unzOpen64(QFile::encodeName(path).constData());
        if (!m_zip)
            throw SheetError(fileProblem(path, QStringLiteral("bir Excel çalışma kitabı (.xlsx) değil ya da bozuk.")));
    }
    ~Zip()
    {
        if (m_open)
            unzCloseCurrentFile(m_zip);
        unzClose(m_zip);
    }
    Zip(const Zip &) = delete;
    Zip &operator=(const Zip &) = delete;

    // Only one part is open at a time: opening another closes the current one. A name not in the
    // archive gives false rather than an error.
    bool open(const QString &name)
    {
        if (m_open) {
            unzCloseCurrentFile(m_zip);
            m_open = false;
        }
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 0) != UNZ_OK)
            return false;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            throw SheetError(fileProblem(m_path, QStringLiteral("%1 açılamadı.").arg(name)));
        m_open = true;
        return true;
    }
    // The next block of the open part; empty at its end.
    QByteArray read()
    {
        // A negative count from minizip means a damaged part; the block is shrunk to what was
        // read, so an empty block means the part is done.
        QByteArray block(kChunk, Qt::Uninitialized);
        const int got = unzReadCurrentFile(m_zip, block.data(), unsigned(block.size()));
        if (got < 0)
            throw SheetError(fileProblem(m_path, QStringLiteral("çalışma kitabının içi bozuk.")));
        block.truncate(got);
        return block;
    }
    // A small part whole; empty when missing. One past the limit is a damaged or hostile file.
    QByteArray readAll(const QString &name, qsizetype limit = 256 * 1024 * 1024)
    {
        if (!open(name))
            return {};
        QByteArray all;
        for (QByteArray block = read(); !block.isEmpty(); block = read()) {
            all += block;
            // Checked after each block, so memory holds at most the limit plus one block.
            if (all.size() > limit)
                throw SheetError(fileProblem(m_path, QStringLiteral("%1 çok büyük.").arg(name)));
        }
        return all;
    }

private:
    QString m_path;
    unzFile m_zip = nullptr;
    bool m_open = false;
};

struct SheetEntry
{
    QString name;
    QString part;
};

// Sheets in workbook order, with names and part paths. workbook.xml.rels maps relationship ids to
// targets, and each sheet element's id attribute is looked up there.
QList<SheetEntry> sheetsOf(Zip &zip)
{
    QHash<QString, QString> targets;
    QXmlStreamReader rels(zip.readAll(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship"))
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(),
                           rels.attributes().value(QLatin1String("Target")).toString());
    }
    QList<SheetEntry> sheets;
    QXmlStreamReader book(zip.readAll(QStringLiteral("xl/workbook.xml")));
    while (!book.atEnd()) {
        book.readNext();
        if (book.isStartElement() && book.name() == QLatin1String("sheet")) {
            QString target;
            // The relationship attribute is found by its local name, id, whatever its prefix.
            for (const QXmlStreamAttribute &a : book.attributes())
                if (a.name() == QLatin1String("id"))
                    target = targets.value(a.value().toString());
            // Targets are relative to xl/ unless they start with '/', which makes them relative to
            // the archive root: "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
            if (target.startsWith(u'/'))
                target.remove(0, 1);
            else
                target.prepend(QStringLiteral("xl/"));
            sheets.append({book.attributes().value(QLatin1String("name")).toString(), target});
        }
    }
    return sheets;
}

// Whether a style's number format shows a date: ids in the listed ranges are dates and other ids
// below 164 are not; from 164 on, the format code decides.
bool isDateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    if (id < 164)
        return false;
    // Quoted literals and bracketed parts are dropped before looking for y or d, so a color such
    // as [Red] or a quoted word does not make a date.
    QString plain;
    bool quoted = false;
    int bracket = 0;
    for (const QChar c : code) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            ++bracket;
        else if (!quoted && c == u']')
            bracket = std::max(0, bracket - 1);
        else if (!quoted && !bracket)
            plain.append(c.toLower());
    }
    return plain.contains(u'y') || plain.contains(u'd');
}

class XlsxReader : public SheetReader
{
public:
    XlsxReader(const QString &path, const QString &sheet)
        : m_zip(path)
        , m_path(path)
    {
        // With no sheet named, the first in workbook order is read; a given name must match
        // exactly.
        const QList<SheetEntry> sheets = sheetsOf(m_zip);
        if (sheets.isEmpty())
            throw SheetError(fileProblem(path, QStringLiteral("çalışma kitabında sayfa yok.")));
        QString part = sheets.first().part;
        if (!sheet.isEmpty()) {
            part.clear();
            for (const SheetEntry &entry : sheets)
                if (entry.name == sheet)
                    part = entry.part;
            if (part.isEmpty())
                throw SheetError(fileProblem(path, QStringLiteral("\"%1\" adlı bir sayfa yok.").arg(sheet)));
        }
        // Shared strings, styles and the 1904 flag are read whole before the sheet part is opened,
        // since Zip keeps one part open and the sheet must stay open for streaming.
        readStrings();
        readStyles();
        // A plain byte search in workbook.xml; any other spelling of the attribute leaves the 1900
        // system.
        m_date1904 = m_zip.readAll(QStringLiteral("xl/workbook.xml")).contains("date1904=\"1\"");
        if (!m_zip.open(part))
            throw SheetError(fileProblem(path, QStringLiteral("sayfa bulunamadı (%1).").arg(part)));
        // Without namespace processing, qualifiedName carries any prefix, which next() strips.
        m_xml.setNamespaceProcessing(false);
    }

    bool next(QList<QVariant> &cells) override
    {
        cells.clear();
        // This state is per row, while m_xml, m_row and m_value persist between calls, so each
        // call goes on where the last row ended.
        bool inRow = false;
        int column = -1;
        CellType type = CellType::Number;
        int style = -1;
        QString &value = m_value;
        bool inValue = false;
        bool inInline = false;
        for (;;) {
            // The reader is fed block by block. Running out of data mid-document shows as a
            // premature-end error, which here only means another block is needed.
            if (m_xml.atEnd() || m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                const QByteArray block = m_done ? QByteArray() : m_zip.read();
                if (block.isEmpty()) {
                    m_done = true;
                    // With no blocks left, a premature end inside a row means the sheet was cut
                    // short; outside a row the rows simply end.
                    if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && inRow)
                        throw SheetError(fileProblem(m_path, QStringLiteral("sayfa yarıda bitiyor.")));
                    return false;
                }
                m_xml.addData(block);
            }
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (m_xml.hasError()) {
                if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    continue;
                throw SheetError(fileProblem(m_path, QStringLiteral("sayfanın XML'i bozuk: %1").arg(m_xml.errorString())));
            }
            // Names as written, without the namespace machinery the sheet never needs; a
            // prefix ("x:row") is passed over.
            QStringView name = m_xml.qualifiedName();
            if (const qsizetype colon = name.indexOf(u':'); colon >= 0)
                name = name.mid(colon + 1);
            if (token == QXmlStreamReader::StartElement) {
                if (name == QLatin1String("row")) {
                    inRow = true;
                    const QStringView r = m_xml.attributes().value(QLatin1String("r"));
                    // A row without r is numbered one past the previous; rows missing from the
                    // file are never returned, and the numbers just jump.
                    m_row = r.isEmpty() ? m_row + 1 : r.toInt();
                } else if (inRow && name == QLatin1String("c")) {
                    const QXmlStreamAttributes a = m_xml.attributes();
                    // "BC12": the column's letters, read where they stand.
                    const QStringView ref = a.value(QLatin1String("r"));
                    column = 0;
                    qsizetype letters = 0;
                    // Up to four leading letters of the reference give the column: "BC12" gives B
                    // = 2, then 2*26 + 3 = 55, so index 54.
                    for (; letters < ref.size() && letters < 4 && ref.at(letters).isLetter(); ++letters)
                        column = column * 26 + (ref.at(letters).toUpper().unicode() - u'A' + 1);
                    // A cell with no reference goes right after the cells already read.
                    column = letters ? column - 1 : int(cells.size());
                    if (column < 0 || column > 16383)
                        throw SheetError(fileProblem(m_path, QStringLiteral("%1. satırda geçersiz hücre adı.").arg(m_row)));
                    const QStringView t = a.value(QLatin1String("t"));
                    type = t == QLatin1String("s")           ? CellType::Shared
                           : t == QLatin1String("b")         ? CellType::Boolean
                           : t.isEmpty() || t == QLatin1String("n") ? CellType::Number
                                                             : CellType::Text;
                    // s indexes m_dateStyles; -1 when the cell names no style.
                    style = a.hasAttribute(QLatin1String("s")) ? a.value(QLatin1String("s")).toInt() : -1;
                    value.clear();
                } else if (column >= 0 && name == QLatin1String("v")) {
                    inValue = true;
                } else if (column >= 0 && name == QLatin1String("is")) {
                    inInline = true;
                } else if (inInline && name == QLatin1String("t")) {
                    inValue = true;
                }
            } else if (token == QXmlStreamReader::Characters && inValue) {
                // Text may arrive in several pieces, so it is appended until the closing tag.
                value += m_xml.text();
                if (value.size() > kMaxField)
                    throw SheetError(fileProblem(m_path, QStringLiteral("%1. satırda bir hücre çok uzun.").arg(m_row)));
            } else if (token == QXmlStreamReader::EndElement) {
                // Leaving v or t stops collecting, so only text inside those elements reaches
                // value.
                if (name == QLatin1String("v") || name == QLatin1String("t")) {
                    inValue = false;
                } else if (name == QLatin1String("is")) {
                    inInline = false;
                } else if (name == QLatin1String("c") && column >= 0) {
                    // Missing cells before this one are filled with invalid values, so cells[i] is
                    // always column i.
                    while (cells.size() < column)
                        cells.append(QVariant());
                    cells.append(cellValue(type, style, value));
                    column = -1;
                } else if (name == QLatin1String("row")) {
                    // A row is returned only when it closes; a row with no cells gives an empty
                    // list.
                    return true;
                }
            }
        }
    }

    int rowNumber() const override { return m_row; }

private:
    // t="s", "b", none or "n"; the others ("inlineStr", "str", "e") are text.
    enum class CellType { Shared, Boolean, Number, Text };

    // Turns a cell's raw text into a value by its type: a shared-string index, text, a boolean, or
    // a number, and a number in a date style becomes a QDate.
    QVariant cellValue(CellType type, int style, const QString &value) const
    {
        if (type == CellType::Shared) {
            bool ok = false;
            const int index = value.toInt(&ok);
            // An index that is no number or is out of range gives an empty cell.
            return ok && index >= 0 && index < m_strings.size() ? QVariant(m_strings.at(index)) : QVariant();
        }
        if (type == CellType::Text)
            return value.isEmpty() ? QVariant() : QVariant(value);
        if (type == CellType::Boolean)
            return value == QLatin1String("1");
        if (value.isEmpty())
            return {};
        bool ok = false;
        const double number = value.toDouble(&ok);
        // A number cell whose text does not parse keeps its text.
        if (!ok)
            return value;
        // A date only for a finite, non-negative serial below this bound in a style known to be a
        // date.
        if (style >= 0 && style < qsizetype(m_dateStyles.size()) && m_dateStyles[size_t(style)] && std::isfinite(number)
            && number >= 0 && number < 2958466) {
            // Serial days; the 1900 system counts a 29 February 1900 that never was.
            const QDate epoch = m_date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
            // The fraction, the time of day, is dropped: in the 1900 system serial 1.75 gives 31
            // December 1899.
            return epoch.addDays(qint64(std::floor(number)));
        }
        return number;
    }

    // Each si item becomes one string that joins all of its t runs, so rich text reads as plain
    // text. Items are appended even when empty, which keeps the indices in line with the cells'
    // references.
    void readStrings()
    {
        // Workbooks written row by row keep their strings inline and have no such part.
        const QByteArray part = m_zip.readAll(QStringLiteral("xl/sharedStrings.xml"));
        if (part.isEmpty())
            return;
        QXmlStreamReader xml(part);
        QString current;
        bool inItem = false;
        int skip = 0;  // inside phonetic runs
        bool inText = false;
        while (!xml.atEnd()) {
            xml.readNext();
            const QStringView name = xml.name();
            if (xml.isStartElement()) {
                if (name == QLatin1String("si")) {
                    inItem = true;
                    current.clear();
                } else if (name == QLatin1String("rPh")) {
                    // Text inside rPh runs is left out; a counter rather than a flag tolerates
                    // nesting.
                    ++skip;
                } else if (inItem && !skip && name == QLatin1String("t")) {
                    inText = true;
                }
            } else if (xml.isCharacters() && inText) {
                current += xml.text();
                if (current.size() > kMaxField)
                    throw SheetError(fileProblem(m_path, QStringLiteral("paylaşılan bir metin çok uzun.")));
            } else if (xml.isEndElement()) {
                if (name == QLatin1String("t"))
                    inText = false;
                else if (name == QLatin1String("rPh"))
                    skip = std::max(0, skip - 1);
                else if (name == QLatin1String("si")) {
                    m_strings.append(current);
                    inItem = false;
                }
            }
        }
        if (xml.hasError())
            throw SheetError(fileProblem(m_path, QStringLiteral("paylaşılan metinler bozuk: %1").arg(xml.errorString())));
    }

    // Builds m_dateStyles in cellXfs order, so a cell's s attribute indexes it. Custom format
    // codes come from the numFmt elements met before it, and xf elements outside cellXfs are not
    // counted.
    void readStyles()
    {
        QXmlStreamReader xml(m_zip.readAll(QStringLiteral("xl/styles.xml")));
        QHash<int, QString> formats;
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            const QStringView name = xml.name();
            if (xml.isStartElement()) {
                if (name == QLatin1String("numFmt"))
                    formats.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                                   xml.attributes().value(QLatin1String("formatCode")).toString());
                else if (name == QLatin1String("cellXfs"))
                    inCellXfs = true;
                else if (inCellXfs && name == QLatin1String("xf")) {
                    const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                    m_dateStyles.push_back(isDateFormat(id, formats.value(id)));
                }
            } else if (xml.isEndElement() && name == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
    }

    Zip m_zip;
    QString m_path;
    QStringList m_strings;
    std::vector<bool> m_dateStyles;
    bool m_date1904 = false;
    QXmlStreamReader m_xml;
    QString m_value;  // a cell's text as it comes, its room kept from cell to cell
    // Set once the sheet part has no more data, so later calls return false without reading.
    bool m_done = false;
    int m_row = 0;
};

}

std::unique_ptr<SheetReader> openCsv(const QString &path, const CsvOptions &options)
{
    return std::make_unique<CsvReader>(path, options);
}

// Only the names, without opening any sheet.
QStringList xlsxSheetNames(const QString &path)
{
    Zip zip(path);
    QStringList names;
    for (const SheetEntry &entry : sheetsOf(zip))
        names << entry.name;
    return names;
}

std::unique_ptr<SheetReader> openXlsx(const QString &path, const QString &sheet)
{
    return std::make_unique<XlsxReader>(path, sheet);
}

// The .xlsx suffix, in any case, picks the workbook reader; every other file is read as CSV.
std::unique_ptr<SheetReader> openSheet(const QString &path, const CsvOptions &options, const QString &sheet)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return openXlsx(path, sheet);
    return openCsv(path, options);
}

QString cellText(const QVariant &cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double: {
        // A number cell that holds a code or a tax number: its digits, not "1,23E+09".
        const double v = cell.toDouble();
        // Whole numbers below 1e15 become plain digits, so 1234567890.0 gives "1234567890"; other
        // numbers keep 15 significant digits.
        if (v == std::floor(v) && std::abs(v) < 1e15)
            return QString::number(qint64(v));
        return QString::number(v, 'g', 15);
    }
    case QMetaType::QDate:
        return cell.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::Bool:
        // Booleans read as 1 and 0.
        return cell.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        // Text and any other type is trimmed, so a cell of spaces counts as empty.
        return cell.toString().trimmed();
    }
}

// Also true for a row with no cells.
bool emptyRow(const QList<QVariant> &cells)
{
    for (const QVariant &cell : cells)
        if (cell.isValid() && !cellText(cell).isEmpty())
            return false;
    return true;
}

// A heading in comparable form: Turkish letters fold to ASCII capitals, other ASCII letters are
// upper-cased and digits kept, and everything else is dropped. "Cari Kodu" gives CARIKODU and
// "Borçlu" gives BORCLU.
QString normalizedHeading(const QString &heading)
{
    QString out;
    for (const QChar c : heading) {
        switch (c.unicode()) {
        case u'ç': case u'Ç': out += u'C'; break;
        case u'ğ': case u'Ğ': out += u'G'; break;
        // Dotted and dotless i both give I, in either case.
        case u'ı': case u'İ': case u'i': case u'I': out += u'I'; break;
        case u'ö': case u'Ö': out += u'O'; break;
        case u'ş': case u'Ş': out += u'S'; break;
        case u'ü': case u'Ü': out += u'U'; break;
        default:
            if (c >= u'a' && c <= u'z')
                out += QChar(c.unicode() - 32);
            else if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
                out += c;
        }
    }
    return out;
}

// For each field, the first column whose normalized heading is among its spellings; the spellings
// must themselves be in normalized form to match.
std::vector<int> guessColumns(const QList<QVariant> &headings, const QList<QStringList> &spellings)
{
    std::vector<int> columns(size_t(spellings.size()), -1);
    int known = 0;
    for (int column = 0; column < headings.size(); ++column) {
        const QString heading = normalizedHeading(cellText(headings.at(column)));
        if (heading.isEmpty())
            continue;
        for (qsizetype field = 0; field < spellings.size(); ++field) {
            // A heading fills only the first free field that lists it, and a field keeps the first
            // column found.
            if (columns[size_t(field)] < 0 && spellings.at(field).contains(heading)) {
                columns[size_t(field)] = column;
                ++known;
                break;
            }
        }
    }
    // Fewer than two matches gives an empty vector, not one filled with -1.
    return known < 2 ? std::vector<int>() : columns;
}

// Columns from "KEY=COLUMN" pairs: the key, upper-cased, must be one of keys, and the column is a
// heading or letters. A key given twice takes its last pair.
std::vector<int> parseColumns(const QString &pairs, const QList<QVariant> &headings, const QStringList &keys)
{
    std::vector<int> columns(size_t(keys.size()), -1);
    for (const QString &pair : pairs.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        const qsizetype field = keys.indexOf(pair.left(eq).trimmed().toUpper());
        const QString column = eq < 0 ? QString() : pair.mid(eq + 1).trimmed();
        if (field < 0 || column.isEmpty())
            throw SheetError(QStringLiteral("--map içinde \"%1\" anlaşılmadı: ALAN=SÜTUN yazın (ALAN: %2; SÜTUN: A, B, … ya da "
                                            "başlığı).").arg(pair, keys.join(QStringLiteral(", "))));
        int index = -1;
        // A heading match wins over letters: with a heading "A" in column C, X=A gives column C.
        for (int i = 0; i < headings.size() && index < 0; ++i)
            if (normalizedHeading(cellText(headings.at(i))) == normalizedHeading(column))
                index = i;
        // Letters are tried only for up to three characters, so "AB" gives 27 when no heading is
        // called AB.
        if (index < 0 && column.size() <= 3)
            index = columnIndex(column);
        if (index < 0)
            throw SheetError(QStringLiteral("--map: \"%1\" adlı bir sütun yok.").arg(column));
        columns[size_t(field)] = index;
    }
    return columns;
}

}
