#pragma once

#include <firebird/Interface.h>

#include <QList>
#include <QString>
#include <QVariant>

namespace fb {

enum class ValueKind { Text, Bytes, Integer, Float, DateTime, Date, Time, Blob, Boolean, Unsupported };

struct Column
{
    QString name;      // alias when the statement gives one
    QString relation;
    unsigned sqlType = 0;
    int subType = 0;
    unsigned length = 0;  // bytes of the value (for text: the column's size)
    int scale = 0;
    unsigned charSet = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    ValueKind kind = ValueKind::Unsupported;

    bool sameStorage(const Column &other) const;
};

// The columns of one message (statement input or output) and the reading and writing of values
// in a buffer laid out by it. One buffer per statement; rows keep copies of it.
class MessageLayout
{
public:
    MessageLayout() = default;
    explicit MessageLayout(Firebird::IMessageMetadata *metadata);

    int count() const { return int(m_columns.size()); }
    const Column &column(int index) const { return m_columns.at(index); }
    int indexOf(const QString &name) const;
    unsigned length() const { return m_length; }
    QByteArray newBuffer() const;

    bool isNull(const char *buffer, int index) const;
    void setNull(char *buffer, int index) const;
    // Blobs are read by the caller through blobId(); value() gives an invalid QVariant for them.
    QVariant value(const char *buffer, int index) const;
    // fieldName names the value in a refusal (a character outside 1254, a text that is no number).
    void setValue(char *buffer, int index, const QVariant &value, const QString &fieldName) const;

    ISC_QUAD blobId(const char *buffer, int index) const;
    void setBlobId(char *buffer, int index, const ISC_QUAD &id) const;

    // Rows are kept packed: a null bitmap, an offset per column, then only the bytes in use
    // (a VARCHAR keeps its text, not its declared size).
    QByteArray pack(const char *buffer) const;
    int packedSize(const char *buffer) const;
    void packInto(const char *buffer, char *out) const;
    void unpack(const QByteArray &packed, char *buffer) const;
    QByteArray unpacked(const QByteArray &packed) const;
    bool packedIsNull(const QByteArray &packed, int index) const;
    QVariant packedValue(const QByteArray &packed, int index) const;
    // A packed value's bytes as stored (text in 1254, numbers in the machine's order), for
    // readers that turn many values into text and cannot afford a QVariant each.
    struct Cell
    {
        const Column *column = nullptr;
        const char *data = nullptr;
        unsigned size = 0;
        bool null = true;

        // The kinds read straight from the bytes; the others (scaled numbers, dates, blobs)
        // through packedValue().
        bool isText() const;     // VARCHAR or CHAR in 1254
        bool isDouble() const;
        bool isInteger() const;  // SMALLINT or INTEGER without scale
        double real() const;     // of a double
        qint32 integer() const;  // of an integer
    };
    Cell packedCell(const QByteArray &packed, int index) const;
    ISC_QUAD packedBlobId(const QByteArray &packed, int index) const;

    // Copies one value between buffers of two layouts: raw when stored alike, converted otherwise.
    static void copyValue(const MessageLayout &from, const char *fromBuffer, int fromIndex,
                          const MessageLayout &to, char *toBuffer, int toIndex);

private:
    const char *packedData(const QByteArray &packed, int index, unsigned *size) const;
    QVariant decode(const Column &column, const char *p, unsigned size) const;

    QList<Column> m_columns;
    unsigned m_length = 0;
};

QDateTime timestampToDateTime(const ISC_TIMESTAMP &ts);
ISC_TIMESTAMP dateTimeToTimestamp(const QDateTime &dt);

}
