/*
 * Serves one program dataset to the report engine by row number, reading each value through the
 * field's per-row accessors so the dataset's own cursor is left where it is. A QPointer holds the
 * dataset, so a deleted dataset reads as unbound. Every reader gives an empty result, 0 rows or
 * row -1 when nothing is bound or the dataset is closed, and open() is the only method that opens
 * it.
 */
#include "reportsource.h"

#include <db/dataset.h>
#include <db/field.h>
#include <fb/codec.h>

DatasetReportSource::DatasetReportSource(const QString &name)
    : m_name(name)
{
}

void DatasetReportSource::setDataSet(db::Dataset *dataset)
{
    // Binding a dataset turns opening on demand back on, so setOpenOnDemand(false) must come after
    // setDataSet, not before it.
    m_dataset = dataset;
    m_openOnDemand = true;
}

QStringList DatasetReportSource::fieldNames() const
{
    QStringList names;
    if (!m_dataset)
        return names;
    for (int i = 0; i < m_dataset->fieldCount(); ++i)
        names.append(m_dataset->field(i)->fieldName());
    return names;
}

void DatasetReportSource::open()
{
    if (m_dataset && !m_dataset->isActive() && m_openOnDemand)
        m_dataset->open();
}

int DatasetReportSource::currentRow() const
{
    return m_dataset && m_dataset->isActive() ? m_dataset->currentRow() : -1;
}

int DatasetReportSource::rowCount()
{
    if (!m_dataset || !m_dataset->isActive())
        return 0;
    return m_dataset->recordCount();
}

const db::Field *DatasetReportSource::field(const QString &name) const
{
    // Templates name fields as they are spelt: an exact comparison first, cheaper than any other.
    for (int i = 0; i < m_dataset->fieldCount(); ++i) {
        if (m_dataset->field(i)->fieldName() == name)
            return m_dataset->field(i);
    }
    return m_dataset->findField(name);
}

QVariant DatasetReportSource::value(int row, const QString &name) const
{
    if (!m_dataset || !m_dataset->isActive() || row < 0)
        return {};
    const db::Field *f = field(name);
    if (!f)
        return {};
    const QVariant v = f->valueAt(row);
    // Blob bytes go through fb::cp1254::decode before a template reads them; a null Blob stays an
    // invalid QVariant.
    if (f->type() == db::FieldType::Blob && v.isValid())
        return fb::cp1254::decode(v.toByteArray());
    return v;
}

QString DatasetReportSource::displayText(int row, const QString &name) const
{
    if (!m_dataset || !m_dataset->isActive() || row < 0)
        return {};
    const db::Field *f = field(name);
    return f ? f->displayTextAt(row) : QString();
}
