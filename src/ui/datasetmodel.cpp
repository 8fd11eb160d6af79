/*
 * Exposes a dataset's fetched rows as a read-only Qt table. The model keeps its own row count,
 * m_rows, and re-reads it from the dataset only between the begin and end calls it makes for each
 * dataset signal (reset, insert, remove), so views see counts that match what they were told.
 * Columns are field names, resolved to fields on every read, so an inactive dataset gives empty
 * cells and raw names as headings. Rows arrive in batches of kFetchStep, once when the dataset
 * opens and then whenever the view asks through canFetchMore and fetchMore.
 */
#include "datasetmodel.h"

#include "errorreport.h"

#include <db/datasource.h>
#include <db/dataset.h>
#include <db/field.h>

#include <QRegularExpression>

namespace ui {
DatasetModel::DatasetModel(db::DataSource *source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
    db::Dataset *ds = source->dataset();
    connect(ds, &db::Dataset::rowsReset, this, &DatasetModel::reset);
    // A screen's rows as soon as it opens, before the view lays out: one row now and the rest
    // when the view asks would lay it out and paint it twice, its scroll bar coming in between.
    connect(ds, &db::Dataset::afterOpen, this, [this] {
        // Only tops up to kFetchStep: with 10 rows already fetched, 22 more are asked for; with 32
        // or more, or nothing left to fetch, or the dataset being edited, nothing is fetched.
        if (!canFetchMore(QModelIndex()) || dataset()->fetchedCount() >= kFetchStep)
            return;
        try {
            dataset()->fetchMore(kFetchStep - dataset()->fetchedCount());
        } catch (const std::exception &error) {
            // An exception must not leave a Qt slot, so a failed fetch is reported here instead.
            reportError(nullptr, error);
        }
    });
    connect(ds, &db::Dataset::rowsInserted, this, &DatasetModel::inserted);
    connect(ds, &db::Dataset::rowsRemoved, this, &DatasetModel::removed);
    connect(ds, &db::Dataset::rowChanged, this, &DatasetModel::changed);
    // The whole vertical range is announced because the row that lost the indicator must be
    // blanked as well as the one that gained it.
    connect(ds, &db::Dataset::stateChanged, this, [this] {
        if (m_rows > 0)
            emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    });
    connect(ds, &db::Dataset::afterScroll, this, [this] {
        if (m_rows > 0)
            emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    });
    // Rows the dataset fetched before the model existed are counted from the start.
    m_rows = ds->fetchedCount();
}

db::Dataset *DatasetModel::dataset() const
{
    return m_source->dataset();
}

void DatasetModel::setColumns(const QStringList &fieldNames)
{
    beginResetModel();
    m_columns = fieldNames;
    // The count is re-read inside the reset so rows fetched meanwhile show too.
    m_rows = dataset()->fetchedCount();
    endResetModel();
}

void DatasetModel::addColumn(const QString &fieldName)
{
    // The new column's index is the old size, so first and last are the same.
    beginInsertColumns(QModelIndex(), int(m_columns.size()), int(m_columns.size()));
    m_columns.append(fieldName);
    endInsertColumns();
}

db::Field *DatasetModel::fieldAt(int column) const
{
    // nullptr for a column out of range or an inactive dataset; data() then gives an empty cell
    // and headerData() the stored name.
    if (column < 0 || column >= m_columns.size() || !dataset()->isActive())
        return nullptr;
    return dataset()->findField(m_columns.at(column));
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    const db::Field *field = fieldAt(index.column());
    // A row the dataset has but the model has not yet announced is not read.
    if (!field || index.row() >= m_rows)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        try {
            if (field->type() == db::FieldType::Blob) {
                // Long text shows its first line in a cell; the tooltip shows it whole.
                const QString text = field->displayTextAt(index.row());
                if (role == Qt::ToolTipRole)
                    return text.left(2000);
                // The first line only, at most 200 characters: "abc\r\ndef" shows as "abc".
                return text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0).left(200);
            }
            // The whole value, for a cell too narrow to show it.
            return field->displayTextAt(index.row());
        } catch (const std::exception &error) {
            // A value that cannot be read shows its error message in the cell.
            return QString::fromUtf8(error.what());
        }
    case Qt::TextAlignmentRole:
        return int((field->isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section < m_columns.size()) {
            const db::Field *field = fieldAt(section);
            // Falls back to the stored field name when no field is found.
            return field ? field->caption() : m_columns.at(section);
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The row indicator: the current row, and how it is being changed.
    if (role == Qt::DisplayRole) {
        // Every row but the current one has an empty indicator.
        if (section != dataset()->currentRow())
            return QString();
        switch (dataset()->state()) {
        case db::DatasetState::Insert:
            return QStringLiteral("✱");
        case db::DatasetState::Edit:
            return QStringLiteral("✎");
        default:
            return QStringLiteral("▶");
        }
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent never fetches; nor does an edited dataset or
    // one that has fetched everything.
    return !parent.isValid() && dataset()->isActive() && !dataset()->allFetched() && !dataset()->isEditing();
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    try {
        dataset()->fetchMore(kFetchStep);
    } catch (const std::exception &error) {
        reportError(nullptr, error);
    }
}

void DatasetModel::reset()
{
    beginResetModel();
    m_rows = dataset()->fetchedCount();
    endResetModel();
}

void DatasetModel::inserted(int first, int last)
{
    // Set for the whole begin/end span, so isChangingRows() is true while the view moves its
    // current row on its own.
    m_changingRows = true;
    beginInsertRows(QModelIndex(), first, last);
    // The count comes from the dataset rather than from first and last, so it cannot drift from
    // it.
    m_rows = dataset()->fetchedCount();
    endInsertRows();
    m_changingRows = false;
}

void DatasetModel::removed(int first, int last)
{
    m_changingRows = true;
    beginRemoveRows(QModelIndex(), first, last);
    m_rows = dataset()->fetchedCount();
    endRemoveRows();
    m_changingRows = false;
}

void DatasetModel::changed(int row)
{
    // Rows not yet announced are ignored, and without columns there is no valid index range to
    // report.
    if (row >= 0 && row < m_rows && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

}
