#pragma once

#include <fb/message.h>

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

class Dataset;

enum class FieldType { Integer, SmallInt, Float, String, DateTime, Blob };

// A typed view of one column of a dataset's current row (or of any fetched row).
class Field
{
public:
    Field(Dataset *dataset, const QString &fieldName, FieldType type, int size);

    Dataset *dataset() const { return m_dataset; }
    QString fieldName() const { return m_fieldName; }
    // The dataset's name followed by the column, as the windows name the field.
    QString objectName() const;
    FieldType type() const { return m_type; }
    // Characters of a string field; 0 for the other kinds.
    int size() const { return m_size; }
    bool isRequired() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    // Decimals a number field shows and takes ("###,###,##0.00": 2); -1 when it has no format.
    int decimals() const;
    // "\"0,005\": en çok 2 ondalık basamak yazılabilir."
    static QString tooManyDecimals(const QString &text, int decimals);
    QString caption() const { return m_caption.isEmpty() ? m_fieldName : m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }
    bool isNumeric() const;

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    double asFloat() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    QString displayText() const;

    // Only while the dataset inserts or edits; a string is cut to the field's size.
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }

    QVariant valueAt(int row) const;
    QString displayTextAt(int row) const;
    // The text an editor shows for the value: no grouping, so that it can be typed back.
    QString editText() const;

    // How a stored value of this field shows, read straight from its bytes, for readers of many
    // (a grid, an export); Other: through format(valueAt()).
    enum class Plain { Other, Empty, Text, Number, Integer };
    Plain plain(const fb::MessageLayout::Cell &cell) const;

    // What a value of this field looks like, also for values outside any dataset.
    QString format(const QVariant &value) const;
    QVariant normalized(const QVariant &value) const;

    // Position of the bound column in the dataset's rows; -1 while the dataset is closed.
    int columnIndex() const { return m_columnIndex; }
    void setColumnIndex(int index) { m_columnIndex = index; }

private:
    Dataset *m_dataset;
    QString m_fieldName;
    FieldType m_type;
    int m_size;
    bool m_required = false;
    QString m_displayFormat;
    QString m_caption;
    int m_columnIndex = -1;
};

// A number as a Turkish user types it: decimal comma, no grouping, no exponent, so that an
// editor (or a spreadsheet) can take back what it shows.
QString plainNumber(double value);
// The same, appended as ASCII.
void appendPlainNumber(QByteArray &out, double value);
// "###,###,##0.00" and the like, with Turkish separators.
QString formatNumber(double value, const QString &pattern);
QString formatDateTime(const QDateTime &value);

}
