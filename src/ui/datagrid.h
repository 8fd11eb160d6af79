#pragma once

#include <QMap>
#include <QPointer>
#include <QTableView>

class QMenu;
class QDialog;

namespace db {
class DataSource;
}

namespace ui {

class DatasetModel;

// The read-only data grid: rows of a dataset, the focused row being the dataset's current row
// both ways, the "Teal (VGA)" look, a column customisation window and a layout kept in a file.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    struct Column
    {
        QString fieldName;
        int width = 0;  // 0: the grid's default width
    };

    DataGrid(db::DataSource *source, QWidget *parent = nullptr);

    void setColumns(const QList<Column> &columns);
    DatasetModel *datasetModel() const { return m_model; }
    int columnIndex(const QString &fieldName) const;
    int defaultWidth(const QString &fieldName) const;
    // Column names in the order they are shown.
    QStringList visualColumns() const;
    void setPopupMenu(QMenu *menu) { m_popup = menu; }

    // The customisation window: hidden columns can be shown there, shown ones hidden.
    void toggleCustomization();
    bool isCustomizationVisible() const;

    // Writes position, visibility, width, alignment, sort order and grouping of every column,
    // replacing the file; throws when it cannot be written (a missing folder is not made).
    void storeLayout(const QString &path) const;
    // Applies what the file holds; a missing file changes nothing, a damaged line is skipped.
    void restoreLayout(const QString &path);

    static constexpr int kDefaultColumnWidth = 64;

signals:
    void cellDoubleClicked();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void followDataset();

    db::DataSource *m_source;
    DatasetModel *m_model;
    QMenu *m_popup = nullptr;
    QPointer<QDialog> m_customization;
    bool m_syncing = false;
    QMap<int, int> m_widths;
};

}
