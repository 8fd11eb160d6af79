/*
 * Converts the raw column values its dataset holds into typed values and text, and checks values
 * before they are written back. Reads go through value() or valueAt(), which fetch the dataset's
 * raw value and pass it through normalized(). Display text first tries plain(), which reads a
 * cell's bytes directly, and otherwise falls back to format(valueAt()). setValue normalizes the
 * value, rejects non-finite or over-precise numbers, cuts text to the field's size, and only then
 * hands the value to the dataset. The free functions give the text forms: plainNumber for editing
 * and export, formatNumber for Turkish display patterns, and formatDateTime for dates.
 */
#include "field.h"

#include "dataset.h"

#include <fb/codec.h>
#include <fb/error.h>

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace db {
namespace {

// A function-local static, built on the first call, so formatNumber does not construct a Turkish
// QLocale on every call.
const QLocale &turkish()
{
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}


}

// String fields fall back to 20 characters when no positive size is given: size 0 gives 20, size
// 35 stays 35. Every other type gets 0.
Field::Field(Dataset *dataset, const QString &fieldName, FieldType type, int size)
    : m_dataset(dataset)
    , m_fieldName(fieldName)
    , m_type(type)
    , m_size(type == FieldType::String ? (size > 0 ? size : 20) : 0)
{
}

QString Field::objectName() const
{
    // The two parts are joined with no separator: a dataset named Q and a column KOD give QKOD.
    return m_dataset->objectName() + m_fieldName;
}

bool Field::isNumeric() const
{
    return m_type == FieldType::Integer || m_type == FieldType::SmallInt || m_type == FieldType::Float;
}

QVariant Field::value() const
{
    const int row = m_dataset->currentRow();
    // A negative row means there is no current row. The result is then an invalid QVariant, so
    // isNull() is true and asInteger() returns 0.
    return row < 0 ? QVariant() : valueAt(row);
}

QVariant Field::valueAt(int row) const
{
    // Every read is normalized, so callers get the field's own type whatever the dataset stored.
    return normalized(m_dataset->rawValue(row, this));
}

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QVariant Field::normalized(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    // Integer text that does not parse, for example "12a", comes back unchanged as a string. Float
    // text that does not parse throws instead.
    switch (m_type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        if (value.typeId() == QMetaType::QString) {
            bool ok = false;
            const int n = value.toString().trimmed().toInt(&ok);
            return ok ? QVariant(n) : value;
        }
        return value.toInt();
    case FieldType::Float:
        if (value.typeId() == QMetaType::QString) {
            // Text that is not a number must not turn into 0.
            bool ok = false;
            // The C locale is used, so a dot is the decimal point here whatever the user's locale
            // is. Surrounding blanks are trimmed first.
            const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
            if (!ok)
                throw fb::Error(QStringLiteral("\"%1\" alanı için \"%2\" geçerli bir sayı değil.").arg(caption(), value.toString()));
            return number;
        }
        return value.toDouble();
    case FieldType::String:
        // A non-text value becomes its text form: the integer 7 becomes "7".
        return value.typeId() == QMetaType::QString ? value : QVariant(value.toString());
    case FieldType::DateTime:
        return value.toDateTime();
    case FieldType::Blob:
        // Text given to a blob is stored as code page 1254 bytes.
        if (value.typeId() == QMetaType::QString)
            return fb::cp1254::encode(value.toString(), m_fieldName);
        return value.toByteArray();
    }
    // Reached only for a type value outside the enumeration's cases.
    return value;
}

// A number comes back as plainNumber text and ignores the display format, so it can be typed back
// in. A blob is decoded from code page 1254.
QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    if (m_type == FieldType::Blob)
        return fb::cp1254::decode(v.toByteArray());
    if (m_type == FieldType::DateTime)
        return formatDateTime(v.toDateTime());
    if (m_type == FieldType::Float)
        return plainNumber(v.toDouble());
    return v.toString();
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    // Text is trimmed before parsing. If the conversion fails, this throws rather than returning
    // 0, unlike asFloat.
    const int n = v.typeId() == QMetaType::QString ? v.toString().trimmed().toInt(&ok) : v.toInt(&ok);
    if (!ok)
        throw fb::Error(QStringLiteral("\"%1\" geçerli bir tam sayı değil.").arg(v.toString()));
    return n;
}

double Field::asFloat() const
{
    const QVariant v = value();
    // A null value reads as 0.0, so a sum over rows can skip null checks.
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

QDateTime Field::asDateTime() const
{
    return value().toDateTime();
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    // A value that is not a blob and not already bytes is encoded from its text form.
    if (m_type == FieldType::Blob || v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return fb::cp1254::encode(v.toString(), m_fieldName);
}

QString Field::displayText() const
{
    const int row = m_dataset->currentRow();
    return row < 0 ? QString() : displayTextAt(row);
}

Field::Plain Field::plain(const fb::MessageLayout::Cell &cell) const
{
    // Fast path for many-row readers. Empty, Text, Number and Integer are answered from the cell
    // alone; Other sends the caller through format(valueAt()).
    if (!cell.column)
        return Plain::Other;
    // A blob may have a value of its own beside the row (assigned, not yet posted).
    if (cell.null)
        return cell.column->kind == fb::ValueKind::Blob ? Plain::Other : Plain::Empty;
    if (m_type == FieldType::String && cell.isText())
        return Plain::Text;
    // Only a number field without a display format qualifies, because a format needs
    // formatNumber's grouping and fixed decimals.
    if (m_type == FieldType::Float && m_displayFormat.isEmpty() && cell.isDouble())
        return Plain::Number;
    if ((m_type == FieldType::Integer || m_type == FieldType::SmallInt) && cell.isInteger())
        return Plain::Integer;
    return Plain::Other;
}

QString Field::displayTextAt(int row) const
{
    const fb::MessageLayout::Cell cell = m_dataset->cell(row, this);
    switch (plain(cell)) {
    case Plain::Empty:
        return {};
    case Plain::Text:
        return fb::cp1254::decode(cell.data, cell.size);
    case Plain::Number:
        return plainNumber(cell.real());
    case Plain::Integer:
        return QString::number(cell.integer());
    case Plain::Other:
        break;
    }
    // Other falls back to the normalized value, formatted by the field's type.
    return format(valueAt(row));
}

QString Field::format(const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (m_type) {
    case FieldType::Float:
        // With a pattern, 1234.5 under "###,##0.00" gives "1.234,50". Without one it gives
        // plainNumber's "1234,5".
        if (!m_displayFormat.isEmpty())
            return formatNumber(v.toDouble(), m_displayFormat);
        return plainNumber(v.toDouble());
    case FieldType::DateTime:
        return formatDateTime(v.toDateTime());
    case FieldType::Blob:
        return fb::cp1254::decode(v.toByteArray());
    default:
        return v.toString();
    }
}

QString Field::editText() const
{
    // The grouped display text of a number could not be typed back, so a non-null number shows its
    // plainNumber text instead. Every other case shows its display text.
    if (m_type == FieldType::Float && !isNull())
        return asString();
    return displayText();
}

int Field::decimals() const
{
    if (m_type != FieldType::Float || m_displayFormat.isEmpty())
        return -1;
    const qsizetype point = m_displayFormat.indexOf(u'.');
    // Counts the characters after the first dot. "###,###,##0.00" has 14 characters with the dot
    // at index 11, giving 14 - 11 - 1 = 2. A pattern with no dot, such as "#,##0", gives 0.
    return point < 0 ? 0 : int(m_displayFormat.size() - point - 1);
}

QString Field::tooManyDecimals(const QString &text, int decimals)
{
    return QStringLiteral("\"%1\": en çok %2 ondalık basamak yazılabilir; gösterilen ve toplanan tutar aynı olsun diye "
                          "fazlası kabul edilmez.").arg(text).arg(decimals);
}

void Field::setValue(const QVariant &value)
{
    // Normalizing first means number text is parsed (or rejected) before the checks below see a
    // double.
    QVariant v = normalized(value);
    if (m_type == FieldType::Float && v.isValid() && !std::isfinite(v.toDouble()))
        throw fb::Error(QStringLiteral("\"%1\" alanına sonsuz ya da tanımsız (NaN) bir sayı yazılamaz.").arg(caption()));
    // What is stored is what every statement and total shows: no hidden fractions of a kuruş.
    if (const int places = decimals(); places >= 0 && v.isValid() && !v.isNull()) {
        // Example with 2 places: 0.005 scales to 0.5, which is 0.5 from round(0.5) = 1, so it
        // throws. 0.29 scales to 28.999999999999996, which is within the tolerance, so it passes.
        const double scaled = v.toDouble() * std::pow(10.0, places);
        if (std::fabs(scaled - std::round(scaled)) > 1e-9 + 1e-12 * std::fabs(scaled))
            throw fb::Error(caption() + QStringLiteral(": ") + tooManyDecimals(plainNumber(v.toDouble()), places));
    }
    if (m_type == FieldType::String && v.isValid()) {
        QString text = v.toString();
        // A 25-character text in a 20-character field keeps its first 20 characters.
        if (text.size() > m_size)
            text.truncate(m_size);
        v = text;
    }
    // The dataset receives the checked value. The header says this is allowed only while the
    // dataset inserts or edits.
    m_dataset->setFieldValue(this, v);
}

namespace {

// Writes plainNumber's text of a finite value into out (room for 400 characters); returns its length.
int plainNumberChars(double value, char *out)
{
    // whole is the count of integer digits, and 1 below 1. decimals keeps about 15 significant
    // digits: 1234.5 has 4 whole digits and gets 11 decimals, 0.5 gets 14, and 1e20 gets 0.
    const double magnitude = std::fabs(value);
    const int whole = magnitude < 1 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    const int decimals = std::clamp(15 - whole, 0, 15);
    // An exact tie at the last decimal is rounded away from zero, as Qt's number formatting does
    // (to_chars rounds it to even). m·2^e with m odd has exactly -e decimals.
    bool tie = false;
    if (value != 0) {
        int exponent = 0;
        const double mantissa = std::frexp(magnitude, &exponent);
        // The mantissa lies in [0.5, 1), so scaling by 2^53 gives the exact integer significand.
        // Stripping its trailing zero bits leaves m odd.
        auto m = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
        int e = exponent - 53;
        while (m && !(m & 1)) {
            m >>= 1;
            ++e;
        }
        // Example: 1000000000000.125 = (8e12 + 1)·2^-3 has 13 whole digits, so decimals = 2, and
        // -e = 3 = decimals + 1, which makes it a tie.
        tie = e == -(decimals + 1);
    }
    // On a tie, one extra decimal is written so the exact trailing 5 can be rounded away from zero
    // by hand.
    char *end = std::to_chars(out, out + 400, value, std::chars_format::fixed, tie ? decimals + 1 : decimals).ptr;
    if (tie) {
        --end;  // the 5
        char *p = end - 1;
        // Walks left from the last kept digit, skipping the point. Each 9 becomes 0 and the carry
        // moves on. In the example above, "…0.12" becomes "…0.13".
        for (;; --p) {
            if (*p == '.')
                continue;
            if (*p == '-' || p < out) {
                // every digit carried: one more in front
                char *first = *p == '-' ? p + 1 : out;
                // When the carry passes the first digit, a 1 is inserted in front, after any minus
                // sign. 999999999999999.5 with 0 decimals becomes "1000000000000000".
                std::memmove(first + 1, first, size_t(end - first));
                *first = '1';
                ++end;
                break;
            }
            if (*p == '9') {
                *p = '0';
                if (p == out) {
                    std::memmove(out + 1, out, size_t(end - out));
                    *out = '1';
                    ++end;
                    break;
                }
                continue;
            }
            ++*p;
            break;
        }
        // With 0 decimals, dropping the 5 leaves a bare point, which is removed.
        if (end[-1] == '.')
            --end;
    }
    // Zeros are stripped only after a point, so "2.50000000000000" becomes "2.5" while the integer
    // "100" keeps its zeros.
    if (std::find(out, end, '.') != end) {
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    std::replace(out, end, '.', ',');
    // A tiny negative such as -1e-20 comes out as "-0.00000000000000", strips to "-0", and is
    // returned as "0".
    if (end - out == 2 && out[0] == '-' && out[1] == '0')
        return (out[0] = '0', 1);
    return int(end - out);
}

}

QString plainNumber(double value)
{
    // Infinity and NaN never reach plainNumberChars. They get Qt's own text instead.
    if (!std::isfinite(value))
        return QString::number(value);
    // The 309 integer digits of the largest double, plus a sign and a carry digit, fit in 400
    // characters. The output is ASCII only, so Latin-1 decoding is exact.
    char text[400];
    return QString::fromLatin1(text, plainNumberChars(value, text));
}

void appendPlainNumber(QByteArray &out, double value)
{
    if (!std::isfinite(value)) {
        out += QByteArray::number(value);
        return;
    }
    char text[400];
    // Same text as plainNumber, appended without building a QString.
    out.append(text, plainNumberChars(value, text));
}

QString formatNumber(double value, const QString &pattern)
{
    const QLocale &turkish = db::turkish();
    const qsizetype point = pattern.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    const bool grouped = pattern.contains(u',');
    // Grouping depends only on whether the pattern has a comma. The Turkish locale uses '.' for
    // groups and ',' for decimals.
    QString text = turkish.toString(value, 'f', decimals);
    if (!grouped)
        text.remove(turkish.groupSeparator());
    // "-0,00" reads oddly for a value that rounds to zero.
    if (text.startsWith(turkish.negativeSign()) && text.count(u'0') + text.count(turkish.decimalPoint())
                                                          + text.count(turkish.groupSeparator()) + 1 == text.size())
        text.remove(0, 1);
    return text;
}

QString formatDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    // A value at exactly 00:00:00.000 shows the date alone, so date-only columns show no time.
    if (value.time() == QTime(0, 0))
        return value.toString(QStringLiteral("dd.MM.yyyy"));
    return value.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

}
