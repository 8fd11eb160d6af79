/*
 * Moves values between Firebird message buffers and QVariant. MessageLayout reads each column's
 * offsets, type and null slot from the metadata once. value() and setValue() then read and write a
 * raw buffer of the message's length, converting text through code page 1254 and scaled integers
 * through powers of ten. A packed form stores a row without VARCHAR padding, as a null bitmap plus
 * per-column end offsets, and unpack() rebuilds the full buffer from it. copyValue moves one
 * column between two layouts, copying bytes directly when their storage matches.
 */
#include "message.h"

#include "client.h"
#include "codec.h"
#include "error.h"

#include <QDateTime>

#include <cmath>
#include <cstring>

namespace fb {
namespace {

// Text columns in this character set are handed out as raw bytes, not decoded.
constexpr unsigned kCharSetOctets = 1;
// ISC dates count days from this Julian day, so ISC date 0 is that day.
constexpr qint64 kJulianDayOfIscEpoch = 2400001;  // 17 November 1858

ValueKind kindOf(unsigned sqlType, int scale, unsigned charSet)
{
    switch (sqlType) {
    case SQL_VARYING:
    case SQL_TEXT:
        return charSet == kCharSetOctets ? ValueKind::Bytes : ValueKind::Text;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Scaled integers (a nonzero scale) are classed as Float because decode() returns them as
        // doubles.
        return scale == 0 ? ValueKind::Integer : ValueKind::Float;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return ValueKind::Float;
    case SQL_TIMESTAMP:
        return ValueKind::DateTime;
    case SQL_TYPE_DATE:
        return ValueKind::Date;
    case SQL_TYPE_TIME:
        return ValueKind::Time;
    case SQL_BLOB:
        return ValueKind::Blob;
    case SQL_BOOLEAN:
        return ValueKind::Boolean;
    default:
        return ValueKind::Unsupported;
    }
}

// memcpy reads a value at an offset that may not be aligned for T, without undefined behaviour.
template <typename T>
T load(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void store(char *p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

qint64 toInteger(const QVariant &value, const QString &fieldName)
{
    bool ok = false;
    qint64 result = 0;
    // A string is trimmed and parsed as an integer first, then as a double that must be whole:
    // "12.0" gives 12 and "12.5" fails. Doubles must be finite and are rounded to the nearest
    // integer, so 2.6 gives 3.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        result = text.toLongLong(&ok);
        if (!ok) {
            const double d = text.toDouble(&ok);
            ok = ok && std::floor(d) == d;
            result = qint64(d);
        }
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        ok = std::isfinite(d);
        result = qint64(std::llround(d));
    } else {
        result = value.toLongLong(&ok);
    }
    if (!ok)
        throw Error(QStringLiteral("\"%1\" alanı için \"%2\" geçerli bir tam sayı değil.")
                        .arg(fieldName, value.toString()));
    return result;
}

double toFloat(const QVariant &value, const QString &fieldName)
{
    bool ok = false;
    double result = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                         : value.toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("\"%1\" alanı için \"%2\" geçerli bir sayı değil.").arg(fieldName, value.toString()));
    // NaN or infinity in an amount would poison every total it reaches.
    if (!std::isfinite(result))
        throw Error(QStringLiteral("\"%1\" alanına sonsuz ya da tanımsız (NaN) bir sayı yazılamaz.").arg(fieldName));
    return result;
}

QString textOf(const QVariant &value)
{
    // A double prints with up to 15 significant digits, so 0.1 stays "0.1"; dates use the
    // day-first form.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return value.toString();
    }
}

ISC_DATE dateToIsc(const QDate &date)
{
    return ISC_DATE(date.toJulianDay() - kJulianDayOfIscEpoch);
}

ISC_TIME timeToIsc(const QTime &time)
{
    // ISC times count tenths of a millisecond: 12:00:00 is 43200000 ms, stored as 432000000.
    return ISC_TIME(time.msecsSinceStartOfDay()) * 10;
}

QDate iscToDate(ISC_DATE date)
{
    return QDate::fromJulianDay(qint64(date) + kJulianDayOfIscEpoch);
}

QTime iscToTime(ISC_TIME time)
{
    // Integer division drops the last tenth of a millisecond.
    return QTime::fromMSecsSinceStartOfDay(int(time / 10));
}

QDateTime toDateTime(const QVariant &value, const QString &fieldName)
{
    // A QDate becomes its midnight. A string tries the listed forms in order and returns the first
    // valid result. Anything else falls back to QVariant's conversion and throws when that is
    // invalid.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        for (const char *format : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy", "yyyy-MM-dd HH:mm:ss",
                                   "yyyy-MM-dd"}) {
            const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
            if (dt.isValid())
                return dt;
        }
    }
    const QDateTime dt = value.toDateTime();
    if (!dt.isValid())
        throw Error(QStringLiteral("\"%1\" alanı için \"%2\" geçerli bir tarih değil.")
                        .arg(fieldName, value.toString()));
    return dt;
}

}

bool Column::sameStorage(const Column &other) const
{
    // Type, length, scale and subtype must all match. The character set counts only for Text
    // columns.
    return sqlType == other.sqlType && length == other.length && scale == other.scale && subType == other.subType
           && (kind != ValueKind::Text || charSet == other.charSet);
}

QDateTime timestampToDateTime(const ISC_TIMESTAMP &ts)
{
    return QDateTime(iscToDate(ts.timestamp_date), iscToTime(ts.timestamp_time));
}

ISC_TIMESTAMP dateTimeToTimestamp(const QDateTime &dt)
{
    ISC_TIMESTAMP ts;
    ts.timestamp_date = dateToIsc(dt.date());
    ts.timestamp_time = timeToIsc(dt.time());
    return ts;
}

MessageLayout::MessageLayout(Firebird::IMessageMetadata *metadata)
{
    Status status;
    const unsigned count = metadata->getCount(&status);
    m_columns.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        Column c;
        const char *alias = metadata->getAlias(&status, i);
        const char *field = metadata->getField(&status, i);
        // The alias wins over the field name, so "SELECT X AS Y" gives Y. Both names are read as
        // Latin-1.
        c.name = QString::fromLatin1(alias && *alias ? alias : field);
        c.relation = QString::fromLatin1(metadata->getRelation(&status, i));
        c.sqlType = metadata->getType(&status, i);
        c.subType = metadata->getSubType(&status, i);
        c.length = metadata->getLength(&status, i);
        c.scale = metadata->getScale(&status, i);
        c.charSet = metadata->getCharSet(&status, i);
        c.offset = metadata->getOffset(&status, i);
        c.nullOffset = metadata->getNullOffset(&status, i);
        c.kind = kindOf(c.sqlType, c.scale, c.charSet);
        m_columns.append(c);
    }
    m_length = metadata->getMessageLength(&status);
}

int MessageLayout::indexOf(const QString &name) const
{
    // A linear, case-insensitive search: the first match wins when names repeat, and -1 means none
    // matched.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QByteArray MessageLayout::newBuffer() const
{
    // A zeroed buffer with every column marked null, so columns that setValue() never touches are
    // sent as NULL.
    QByteArray buffer(int(m_length), '\0');
    for (int i = 0; i < m_columns.size(); ++i)
        setNull(buffer.data(), i);
    return buffer;
}

bool MessageLayout::isNull(const char *buffer, int index) const
{
    // Any nonzero indicator counts as null; setNull() writes -1.
    return load<short>(buffer + m_columns.at(index).nullOffset) != 0;
}

void MessageLayout::setNull(char *buffer, int index) const
{
    store<short>(buffer + m_columns.at(index).nullOffset, -1);
}

QVariant MessageLayout::value(const char *buffer, int index) const
{
    const Column &c = m_columns.at(index);
    if (isNull(buffer, index))
        return {};
    const char *p = buffer + c.offset;
    // A VARCHAR holds a 2-byte length before its text, so decode() gets that text and its length;
    // every other type gets its declared length.
    if (c.sqlType == SQL_VARYING)
        return decode(c, p + 2, load<unsigned short>(p));
    return decode(c, p, c.length);
}

// p points at the value's bytes; for a VARCHAR, at its text of size bytes.
QVariant MessageLayout::decode(const Column &c, const char *p, unsigned size) const
{
    switch (c.sqlType) {
    case SQL_VARYING:
    case SQL_TEXT:
        if (c.kind == ValueKind::Bytes)
            return QByteArray(p, int(size));
        return cp1254::decode(p, size);
    // Scaled values come out as doubles: 12345 stored with scale -2 gives 123.45.
    case SQL_SHORT:
        if (c.scale)
            return load<short>(p) * std::pow(10.0, c.scale);
        return int(load<short>(p));
    case SQL_LONG:
        if (c.scale)
            return load<ISC_LONG>(p) * std::pow(10.0, c.scale);
        return int(load<ISC_LONG>(p));
    case SQL_INT64:
        if (c.scale)
            return double(load<ISC_INT64>(p)) * std::pow(10.0, c.scale);
        return qlonglong(load<ISC_INT64>(p));
    case SQL_FLOAT:
        return double(load<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(p);
    case SQL_TIMESTAMP:
        return timestampToDateTime(load<ISC_TIMESTAMP>(p));
    case SQL_TYPE_DATE:
        return iscToDate(load<ISC_DATE>(p));
    case SQL_TYPE_TIME:
        return iscToTime(load<ISC_TIME>(p));
    case SQL_BOOLEAN:
        // Any nonzero FB_BOOLEAN reads as true.
        return load<FB_BOOLEAN>(p) != 0;
    default:
        return {};
    }
}

// Packed row: [null bitmap][uint32 end offset per column][values]. A VARCHAR keeps only its text.
int MessageLayout::packedSize(const char *buffer) const
{
    const int count = int(m_columns.size());
    // Three columns, one of them null, an INTEGER and a VARCHAR holding 5 bytes: 1 bitmap byte +
    // 12 offset bytes + 4 + 5 = 22.
    int size = (count + 7) / 8 + 4 * count;
    for (int i = 0; i < count; ++i) {
        const Column &c = m_columns.at(i);
        if (load<short>(buffer + c.nullOffset))
            continue;
        size += int(c.sqlType == SQL_VARYING ? load<unsigned short>(buffer + c.offset) : c.length);
    }
    return size;
}

void MessageLayout::packInto(const char *buffer, char *out) const
{
    const int count = int(m_columns.size());
    const int bitmap = (count + 7) / 8;
    // Only the bitmap needs zeroing, because every offset slot is written below. out must hold
    // packedSize(buffer) bytes.
    std::memset(out, 0, size_t(bitmap));
    char *values = out + bitmap + 4 * count;
    unsigned end = 0;
    for (int i = 0; i < count; ++i) {
        const Column &c = m_columns.at(i);
        if (load<short>(buffer + c.nullOffset)) {
            out[i / 8] = char(out[i / 8] | (1 << (i % 8)));
        } else if (c.sqlType == SQL_VARYING) {
            const unsigned size = load<unsigned short>(buffer + c.offset);
            std::memcpy(values + end, buffer + c.offset + 2, size);
            end += size;
        } else {
            std::memcpy(values + end, buffer + c.offset, c.length);
            end += c.length;
        }
        // Ends are cumulative, so a null column repeats the previous end and takes no bytes.
        store<quint32>(out + bitmap + 4 * i, end);
    }
}

QByteArray MessageLayout::pack(const char *buffer) const
{
    QByteArray packed(packedSize(buffer), Qt::Uninitialized);
    packInto(buffer, packed.data());
    return packed;
}

const char *MessageLayout::packedData(const QByteArray &packed, int index, unsigned *size) const
{
    const int count = int(m_columns.size());
    const char *base = packed.constData();
    const char *offsets = base + (count + 7) / 8;
    // A column's bytes run from the previous column's end (0 for the first) up to its own end.
    // With ends 4 and 9, column 1 is 5 bytes starting 4 bytes into the values.
    const quint32 end = load<quint32>(offsets + 4 * index);
    const quint32 start = index == 0 ? 0 : load<quint32>(offsets + 4 * (index - 1));
    *size = end - start;
    return base + (count + 7) / 8 + 4 * count + start;
}

bool MessageLayout::packedIsNull(const QByteArray &packed, int index) const
{
    // Bit index % 8 of byte index / 8, as packInto() set it for nulls.
    return (packed.constData()[index / 8] >> (index % 8)) & 1;
}

QVariant MessageLayout::packedValue(const QByteArray &packed, int index) const
{
    if (packedIsNull(packed, index))
        return {};
    unsigned size = 0;
    const char *p = packedData(packed, index, &size);
    return decode(m_columns.at(index), p, size);
}

bool MessageLayout::Cell::isText() const
{
    // These checks let a caller read a packed cell from its bytes without building a QVariant.
    // real() and integer() are meant for cells that pass the matching check.
    return column && (column->sqlType == SQL_VARYING || column->sqlType == SQL_TEXT) && column->kind == ValueKind::Text;
}

bool MessageLayout::Cell::isDouble() const
{
    return column && column->sqlType == SQL_DOUBLE;
}

bool MessageLayout::Cell::isInteger() const
{
    return column && (column->sqlType == SQL_LONG || column->sqlType == SQL_SHORT) && column->scale == 0;
}

double MessageLayout::Cell::real() const
{
    return load<double>(data);
}

qint32 MessageLayout::Cell::integer() const
{
    // SMALLINT is 2 bytes and INTEGER is 4, so the width is picked by type before widening to 32
    // bits.
    return column->sqlType == SQL_SHORT ? qint32(load<short>(data)) : load<ISC_LONG>(data);
}

MessageLayout::Cell MessageLayout::packedCell(const QByteArray &packed, int index) const
{
    Cell cell;
    cell.column = &m_columns.at(index);
    // data and size are set only for a non-null cell. data points into packed, so the cell is
    // usable only while that array lives unchanged.
    cell.null = packedIsNull(packed, index);
    if (!cell.null)
        cell.data = packedData(packed, index, &cell.size);
    return cell;
}

ISC_QUAD MessageLayout::packedBlobId(const QByteArray &packed, int index) const
{
    unsigned size = 0;
    // The packed row holds the blob id as its raw 8 bytes.
    return load<ISC_QUAD>(packedData(packed, index, &size));
}

void MessageLayout::unpack(const QByteArray &packed, char *buffer) const
{
    // VARCHARs regain their 2-byte length prefix and fixed types get their bytes back. Bytes after
    // a VARCHAR's text keep whatever buffer held before.
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns.at(i);
        if (packedIsNull(packed, i)) {
            setNull(buffer, i);
            continue;
        }
        unsigned size = 0;
        const char *p = packedData(packed, i, &size);
        if (c.sqlType == SQL_VARYING) {
            store<unsigned short>(buffer + c.offset, static_cast<unsigned short>(size));
            std::memcpy(buffer + c.offset + 2, p, size);
        } else {
            std::memcpy(buffer + c.offset, p, size);
        }
        store<short>(buffer + c.nullOffset, 0);
    }
}

QByteArray MessageLayout::unpacked(const QByteArray &packed) const
{
    // The buffer is zero-filled first, so the unused tail of each VARCHAR is zeros.
    QByteArray buffer(int(m_length), '\0');
    unpack(packed, buffer.data());
    return buffer;
}

void MessageLayout::setValue(char *buffer, int index, const QVariant &value, const QString &fieldName) const
{
    const Column &c = m_columns.at(index);
    // A null or invalid QVariant only sets the null flag. Otherwise the null flag is cleared last,
    // so a conversion that throws leaves the column's null state unchanged.
    if (value.isNull() || !value.isValid()) {
        setNull(buffer, index);
        return;
    }
    char *p = buffer + c.offset;
    switch (c.sqlType) {
    case SQL_VARYING:
    case SQL_TEXT: {
        // Byte arrays and OCTETS columns are copied as bytes. Everything else goes through
        // textOf() and 1254, which throws on an unmappable character. Text longer than the column
        // is cut to its length in bytes, and CHAR is padded with spaces.
        QByteArray bytes = value.typeId() == QMetaType::QByteArray || c.kind == ValueKind::Bytes
                               ? value.toByteArray()
                               : cp1254::encode(textOf(value), fieldName);
        if (bytes.size() > int(c.length))
            bytes.truncate(int(c.length));
        if (c.sqlType == SQL_VARYING) {
            store<unsigned short>(p, static_cast<unsigned short>(bytes.size()));
            std::memcpy(p + 2, bytes.constData(), size_t(bytes.size()));
        } else {
            std::memset(p, ' ', c.length);
            std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        }
        break;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        qint64 n = 0;
        // A scaled column divides by 10^scale and rounds: 123.45 with scale -2 is stored as 12345.
        if (c.scale)
            n = std::llround(toFloat(value, fieldName) / std::pow(10.0, c.scale));
        else
            n = toInteger(value, fieldName);
        // The range is checked before narrowing, so 40000 into a SMALLINT throws instead of
        // wrapping.
        if (c.sqlType == SQL_SHORT) {
            if (n < -32768 || n > 32767)
                throw Error(QStringLiteral("\"%1\" alanı için %2 çok büyük.").arg(fieldName).arg(n));
            store<short>(p, short(n));
        } else if (c.sqlType == SQL_LONG) {
            if (n < INT32_MIN || n > INT32_MAX)
                throw Error(QStringLiteral("\"%1\" alanı için %2 çok büyük.").arg(fieldName).arg(n));
            store<ISC_LONG>(p, ISC_LONG(n));
        } else {
            store<ISC_INT64>(p, n);
        }
        break;
    }
    case SQL_FLOAT:
        store<float>(p, float(toFloat(value, fieldName)));
        break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        store<double>(p, toFloat(value, fieldName));
        break;
    case SQL_TIMESTAMP:
        store<ISC_TIMESTAMP>(p, dateTimeToTimestamp(toDateTime(value, fieldName)));
        break;
    case SQL_TYPE_DATE:
        store<ISC_DATE>(p, dateToIsc(toDateTime(value, fieldName).date()));
        break;
    case SQL_TYPE_TIME:
        // A QTime is used as it is. Anything else is read as a date-time and only its time part is
        // kept, so a date alone gives midnight.
        store<ISC_TIME>(p, timeToIsc(value.typeId() == QMetaType::QTime ? value.toTime()
                                                                          : toDateTime(value, fieldName).time()));
        break;
    case SQL_BOOLEAN:
        store<FB_BOOLEAN>(p, value.toBool() ? FB_TRUE : FB_FALSE);
        break;
    default:
        throw Error(QStringLiteral("\"%1\" alanının veri tipi desteklenmiyor.").arg(fieldName));
    }
    store<short>(buffer + c.nullOffset, 0);
}

ISC_QUAD MessageLayout::blobId(const char *buffer, int index) const
{
    // A blob column holds its id at the column's offset.
    return load<ISC_QUAD>(buffer + m_columns.at(index).offset);
}

void MessageLayout::setBlobId(char *buffer, int index, const ISC_QUAD &id) const
{
    const Column &c = m_columns.at(index);
    store<ISC_QUAD>(buffer + c.offset, id);
    store<short>(buffer + c.nullOffset, 0);
}

void MessageLayout::copyValue(const MessageLayout &from, const char *fromBuffer, int fromIndex,
                              const MessageLayout &to, char *toBuffer, int toIndex)
{
    const Column &src = from.column(fromIndex);
    const Column &dst = to.column(toIndex);
    // Four paths, in order: null copies as null; equal storage copies raw bytes; blob to blob
    // copies the id; anything else goes through value() and setValue(), with the source column's
    // name used in errors.
    if (from.isNull(fromBuffer, fromIndex)) {
        to.setNull(toBuffer, toIndex);
        return;
    }
    if (src.sameStorage(dst)) {
        // A VARCHAR copies its prefix plus only the used text, so one holding 5 bytes copies 7.
        const unsigned size = src.sqlType == SQL_VARYING ? 2 + load<unsigned short>(fromBuffer + src.offset) : src.length;
        std::memcpy(toBuffer + dst.offset, fromBuffer + src.offset, size);
        store<short>(toBuffer + dst.nullOffset, 0);
        return;
    }
    if (src.kind == ValueKind::Blob && dst.kind == ValueKind::Blob) {
        to.setBlobId(toBuffer, toIndex, from.blobId(fromBuffer, fromIndex));
        return;
    }
    to.setValue(toBuffer, toIndex, from.value(fromBuffer, fromIndex), src.name);
}

}
