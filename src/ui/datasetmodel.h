#pragma once

#include <QAbstractTableModel>
#include <QPointer>

namespace db {
class Dataset;
class DataSource;
class Field;
}

namespace ui {

// A read-only table over a dataset: rows as the dataset has fetched them, more fetched as the
// view scrolls, columns chosen by field name.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    DatasetModel(db::DataSource *source, QObject *parent = nullptr);

    // Rows fetched per request of the view, and as soon as the dataset opens: about a screen.
    static constexpr int kFetchStep = 32;

    db::Dataset *dataset() const;
    void setColumns(const QStringList &fieldNames);
    QStringList columns() const { return m_columns; }
    void addColumn(const QString &fieldName);
    int columnOf(const QString &fieldName) const { return int(m_columns.indexOf(fieldName)); }
    db::Field *fieldAt(int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    // Rows are being inserted or removed: a view's current row moves on its own meanwhile, which
    // is no move of the dataset's.
    bool isChangingRows() const { return m_changingRows; }
    void fetchMore(const QModelIndex &parent) override;

private:
    void reset();
    void inserted(int first, int last);
    void removed(int first, int last);
    void changed(int row);

    db::DataSource *m_source;
    QStringList m_columns;
    int m_rows = 0;
    bool m_changingRows = false;
};

}
