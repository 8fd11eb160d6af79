#pragma once

#include <QMap>
#include <QPointer>
#include <QTableView>

class QDialog;
class QLineEdit;
class QMenu;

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

    // The filter row's text of a column: a row shows when, in every filtered column, its cell
    // contains the text, compared in Turkish capitals. Filtering reads every row of the dataset.
    void setColumnFilter(int column, const QString &text);
    QString columnFilter(int column) const { return m_filters.value(column); }

    static constexpr int kDefaultColumnWidth = 64;

signals:
    void cellDoubleClicked();

protected:
    void updateGeometries() override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void followDataset();
    void applyFilters();
    // Fetches rows until the visible part of the grid is full.
    void fillViewport();

    db::DataSource *m_source;
    DatasetModel *m_model;
    QMenu *m_popup = nullptr;
    QPointer<QDialog> m_customization;
    bool m_syncing = false;
    QMap<int, int> m_widths;
    QMap<int, QString> m_filters;
    bool m_filtered = false;
    bool m_fillPending = false;
};

// A line of editors above a grid, one under each column's heading, that filter its rows.
class FilterRow : public QWidget
{
    Q_OBJECT

public:
    FilterRow(DataGrid *grid, QWidget *parent = nullptr);
    QLineEdit *editor(int column) const { return m_editors.value(column); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    DataGrid *m_grid;
    QList<QLineEdit *> m_editors;
};

}
