/*
 * Shows a db::DataSource through a DatasetModel and keeps the dataset's current row and the view's
 * current row in step in both directions, with m_syncing stopping each side's update from echoing
 * back. Rows are fetched lazily until the viewport is full. Column filters fetch every row and
 * hide those that do not match. Column widths, visibility and order are saved to and read back
 * from an ini-style layout file. FilterRow keeps one line edit under each heading and passes its
 * text to setColumnFilter.
 */
#include "datagrid.h"

#include "datasetmodel.h"
#include "error.h"
#include "errorreport.h"
#include "look.h"
#include "smallfile.h"
#include "turkish.h"

#include <db/datasource.h>
#include <db/dataset.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ui {
namespace {

// Only the horizontal bits are named, and Right is checked before Center, so flags holding both
// give "Right".
QString alignmentName(int alignment)
{
    if (alignment & Qt::AlignRight)
        return QStringLiteral("Right");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("Center");
    return QStringLiteral("Left");
}

// The sections of an ini file: [name] followed by key=value lines. Anything else is skipped.
QMap<QString, QMap<QString, QString>> readIni(const QByteArray &bytes)
{
    // Lines before the first section and lines with nothing before "=" are dropped. A repeated
    // section merges, and a later key replaces an earlier one. trimmed() also strips the \r of
    // CRLF lines, so "Width = 90" gives key "Width" and value "90".
    QMap<QString, QMap<QString, QString>> sections;
    QString current;
    for (const QByteArray &rawLine : bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || current.isEmpty())
            continue;
        sections[current].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return sections;
}

}

DataGrid::DataGrid(db::DataSource *source, QWidget *parent)
    : QTableView(parent)
    , m_source(source)
    , m_model(new DatasetModel(source, this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    horizontalHeader()->setMinimumSectionSize(12);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setHighlightSections(false);
    setFont(ui::font(QStringLiteral("Microsoft Sans Serif"), 13));
    // The row height is taken after setFont, so it follows the grid's font metrics.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    // "Teal (VGA)": silver and white rows, teal selection with white text also without focus,
    // silver bold headers, grid lines in the window-text colour.
    QPalette palette = this->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::AlternateBase, kSilver);
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::Highlight, kTeal);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(palette);
    applyLook(this, Look::Grid);
    applyLook(horizontalHeader(), Look::Grid);
    applyLook(verticalHeader(), Look::Grid);
    if (auto *corner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
        applyLook(corner, Look::Grid);
    // Only the weight is set: family and size still follow the grid's font.
    QFont headings;
    headings.setBold(true);
    horizontalHeader()->setFont(headings);

    // A hidden column's width is kept for when it shows again and for the layout file.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Width 0 is what hiding reports, so it is not stored.
        if (size > 0)
            m_widths[column] = size;
    });

    // New or changed rows are filtered as they come.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyFilters);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::applyFilters);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DataGrid::applyFilters);

    // Every change of the dataset's current row re-selects the matching view row.
    db::Dataset *ds = source->dataset();
    connect(ds, &db::Dataset::afterScroll, this, &DataGrid::followDataset);
    connect(ds, &db::Dataset::rowsReset, this, &DataGrid::followDataset);
    connect(ds, &db::Dataset::afterDelete, this, &DataGrid::followDataset);
    connect(ds, &db::Dataset::afterCancel, this, &DataGrid::followDataset);
}

// The model gets its columns before the widths are set. A width of 0 or less falls back to
// defaultWidth, and the current row is selected again because the column change replaced the
// view's indexes.
void DataGrid::setColumns(const QList<Column> &columns)
{
    QStringList names;
    for (const Column &column : columns)
        names.append(column.fieldName);
    m_model->setColumns(names);
    for (int i = 0; i < columns.size(); ++i) {
        setColumnHidden(i, false);
        setColumnWidth(i, columns.at(i).width > 0 ? columns.at(i).width : defaultWidth(columns.at(i).fieldName));
    }
    followDataset();
}

int DataGrid::defaultWidth(const QString &fieldName) const
{
    // Wide enough for the heading and for a typical value of the field's kind.
    const db::Field *field = m_source->dataset()->findField(fieldName);
    QFont bold = font();
    bold.setBold(true);
    // The bold caption plus 14 px of padding; a field the dataset lacks measures its name and
    // keeps kDefaultColumnWidth for the value.
    const int heading = QFontMetrics(bold).horizontalAdvance(field ? field->caption() : fieldName) + 14;
    const int digit = fontMetrics().horizontalAdvance(u'0');
    int value = kDefaultColumnWidth;
    if (field) {
        switch (field->type()) {
        case db::FieldType::String:
            // At most 28 average characters plus padding, so a 10-character field gives 10 × avg +
            // 12 and a 100-character field the same as 28.
            value = std::min(field->size(), 28) * fontMetrics().averageCharWidth() + 12;
            break;
        case db::FieldType::Float:
            value = fontMetrics().horizontalAdvance(QStringLiteral("-99.999.999.999,99")) + 12;
            break;
        case db::FieldType::DateTime:
            value = fontMetrics().horizontalAdvance(QStringLiteral("31.12.2026 23:59:59")) + 12;
            break;
        case db::FieldType::Blob:
            value = 30 * fontMetrics().averageCharWidth();
            break;
        default:
            value = 7 * digit + 12;
        }
    }
    return std::max(heading, value);
}

int DataGrid::columnIndex(const QString &fieldName) const
{
    return m_model->columnOf(fieldName);
}

QStringList DataGrid::visualColumns() const
{
    QStringList names;
    for (int visual = 0; visual < m_model->columnCount(); ++visual)
        names.append(m_model->columns().at(horizontalHeader()->logicalIndex(visual)));
    return names;
}

void DataGrid::followDataset()
{
    // Stops the echo when currentChanged itself moved the dataset.
    if (m_syncing)
        return;
    const int row = m_source->dataset()->currentRow();
    m_syncing = true;
    // A row that is not loaded yet, or -1 for no row, clears the selection instead.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearSelection();
    } else {
        // The current column is kept; with no current index the first column is used.
        const int column = std::max(0, currentIndex().column());
        setCurrentIndex(m_model->index(row, column));
        selectRow(row);
    }
    m_syncing = false;
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Qt's own check looks at the last row's cell in the first column, which a layout may hide:
    // then it never fetches past the first row. Ours looks at the row alone.
    if (!m_fillPending) {
        // The flag merges many geometry updates into one queued fillViewport that runs after
        // control returns to the event loop.
        m_fillPending = true;
        QMetaObject::invokeMethod(this, &DataGrid::fillViewport, Qt::QueuedConnection);
    }
}

void DataGrid::fillViewport()
{
    m_fillPending = false;
    guarded(this, [this] {
        // The loop stops when the last loaded row reaches below the viewport, when nothing more
        // can be fetched, or when a fetch adds no rows, so it cannot spin.
        while (m_model->canFetchMore({})) {
            const int last = m_model->rowCount() - 1;
            if (last >= 0 && rowViewportPosition(last) + rowHeight(last) > viewport()->height())
                break;
            const int before = m_model->rowCount();
            m_model->fetchMore({});
            if (m_model->rowCount() == before)
                break;
        }
    });
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Only a change of row from the user moves the dataset; changes of column only, model row
    // changes and the grid's own syncing are ignored.
    if (m_syncing || m_model->isChangingRows() || !current.isValid() || current.row() == previous.row())
        return;
    db::Dataset *ds = m_source->dataset();
    if (current.row() == ds->currentRow())
        return;
    m_syncing = true;
    guarded(this, [&] { ds->moveTo(current.row()); });
    m_syncing = false;
    // The dataset may end on another row than asked, and the view then returns to the dataset's
    // row.
    if (ds->currentRow() != current.row())
        followDataset();
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Only a double-click on a cell emits the signal; one on empty space does not.
    if (indexAt(event->position().toPoint()).isValid())
        emit cellDoubleClicked();
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // No menu is shown until m_popup is set.
    if (m_popup)
        m_popup->popup(event->globalPos());
}

bool DataGrid::isCustomizationVisible() const
{
    return m_customization && m_customization->isVisible();
}

void DataGrid::toggleCustomization()
{
    if (isCustomizationVisible()) {
        m_customization->hide();
        return;
    }
    // The dialog is rebuilt each time it opens, so the boxes show the current column order and
    // hidden state.
    delete m_customization;
    m_customization = new QDialog(this, Qt::Tool);
    m_customization->setWindowTitle(QStringLiteral("Özelleştirme"));
    auto *layout = new QVBoxLayout(m_customization);
    for (const QString &name : visualColumns()) {
        const int column = m_model->columnOf(name);
        auto *box = new QCheckBox(name, m_customization);
        box->setChecked(!isColumnHidden(column));
        // The logical column is captured, so moving columns later does not change which one a box
        // toggles.
        connect(box, &QCheckBox::toggled, this, [this, column](bool shown) { setColumnHidden(column, !shown); });
        layout->addWidget(box);
    }
    layout->addStretch();
    // 24 px per column plus 40, capped at 600; 10 columns give 280.
    m_customization->resize(200, std::min(600, 24 * int(m_model->columns().size()) + 40));
    m_customization->show();
}

void DataGrid::storeLayout(const QString &path) const
{
    // CRLF lines, one [Column.NAME] section per model column in logical order.
    QByteArray text = "[Main]\r\nVersion=1\r\nColumnCount=" + QByteArray::number(m_model->columnCount()) + "\r\n";
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString name = m_model->columns().at(column);
        const db::Field *field = m_model->fieldAt(column);
        // Alignment comes from whether the field is numeric, not from how the view draws it.
        const int alignment = field && field->isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
        text += "\r\n[Column." + name.toUtf8() + "]\r\n";
        text += "Index=" + QByteArray::number(horizontalHeader()->visualIndex(column)) + "\r\n";
        text += "Visible=" + QByteArray(isColumnHidden(column) ? "False" : "True") + "\r\n";
        // A hidden column saves its last shown width; a column whose width was never recorded
        // saves kDefaultColumnWidth.
        text += "Width=" + QByteArray::number(m_widths.value(column, kDefaultColumnWidth)) + "\r\n";
        text += "Alignment=" + alignmentName(alignment).toUtf8() + "\r\n";
        text += "SortOrder=None\r\nGroupIndex=-1\r\n";
    }
    QSaveFile file(path);
    // QSaveFile replaces the file only on commit, so a failed or short write leaves the old layout
    // in place and throws with the path and the reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw Error(QStringLiteral("Izgara düzeni kaydedilemedi: %1\n%2").arg(path, file.errorString()));
}

void DataGrid::restoreLayout(const QString &path)
{
    // A layout is a preference: one that cannot be read leaves the grid as it is.
    const SmallFile file = readSmallFile(path, 1 << 20);
    if (!file.ok())
        return;
    const auto sections = readIni(file.bytes);
    QList<QPair<int, int>> positions;  // wanted visual index, logical column
    for (auto it = sections.constBegin(); it != sections.constEnd(); ++it) {
        if (!it.key().startsWith(QStringLiteral("Column.")))
            continue;
        // The name after "Column." is upper-cased, so [Column.cari_kodu] matches CARI_KODU.
        const QString name = it.key().mid(7).toUpper();
        if (name.isEmpty())
            continue;
        int column = m_model->columnOf(name);
        if (column < 0) {
            // A column the file names but the view lacks is added, if the dataset has the field.
            db::Dataset *ds = m_source->dataset();
            // A closed dataset cannot be checked, so the column is added anyway.
            if (ds->isActive() && !ds->findField(name))
                continue;
            m_model->addColumn(name);
            column = m_model->columnOf(name);
            setColumnWidth(column, defaultWidth(name));
        }
        const auto &keys = it.value();
        bool ok = false;
        const int width = keys.value(QStringLiteral("Width")).toInt(&ok);
        // Widths from 0 through 5000 are applied; other values and text that is not a number are
        // ignored.
        if (ok && width >= 0 && width <= 5000)
            setColumnWidth(column, width);
        const QString visible = keys.value(QStringLiteral("Visible"));
        if (visible == QStringLiteral("True") || visible == QStringLiteral("False"))
            setColumnHidden(column, visible == QStringLiteral("False"));
        const int index = keys.value(QStringLiteral("Index")).toInt(&ok);
        if (ok && index >= 0)
            positions.append({index, column});
    }
    // Moving in ascending order of the wanted index puts each column at its target without later
    // moves displacing earlier ones. An index past the end is clamped to the last position.
    std::sort(positions.begin(), positions.end());
    for (const auto &[index, column] : positions) {
        const int target = std::min(index, m_model->columnCount() - 1);
        horizontalHeader()->moveSection(horizontalHeader()->visualIndex(column), target);
    }
}

void DataGrid::setColumnFilter(int column, const QString &text)
{
    // Empty text drops the filter. Stored text is upper-cased like the cells, so matching ignores
    // case.
    if (text.isEmpty())
        m_filters.remove(column);
    else
        m_filters.insert(column, turkishUpper(text));
    applyFilters();
}

void DataGrid::applyFilters()
{
    // Returns early when no filter is set and none was before. After the last filter is removed,
    // one more pass unhides every row, then m_filtered becomes false.
    if (m_filters.isEmpty() && !m_filtered)
        return;
    m_filtered = !m_filters.isEmpty();
    if (m_filtered) {
        guarded(this, [this] {
            db::Dataset *ds = m_source->dataset();
            // Every row is fetched so the filter covers the whole dataset, not just the rows
            // loaded so far.
            if (ds->isActive())
                ds->fetchAll();
        });
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        bool shown = true;
        for (auto it = m_filters.constBegin(); shown && it != m_filters.constEnd(); ++it) {
            const QString cell = m_model->data(m_model->index(row, it.key()), Qt::DisplayRole).toString();
            // A row stays shown only if every filtered column contains its text somewhere in the
            // cell.
            shown = turkishUpper(cell).contains(it.value());
        }
        // The hidden state is changed only when it differs.
        if (isRowHidden(row) == shown)
            setRowHidden(row, !shown);
    }
}

FilterRow::FilterRow(DataGrid *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
{
    setFixedHeight(24);
    // One editor per model column as it is now; columns added later get no editor.
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("filter.") + grid->datasetModel()->columns().at(column));
        edit->setPlaceholderText(QStringLiteral("süz"));
        edit->setClearButtonEnabled(true);
        connect(edit, &QLineEdit::textChanged, grid, [grid, column](const QString &text) { grid->setColumnFilter(column, text); });
        m_editors.append(edit);
    }
    QHeaderView *header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &FilterRow::place);
    connect(header, &QHeaderView::sectionMoved, this, &FilterRow::place);
    connect(header, &QHeaderView::geometriesChanged, this, &FilterRow::place);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FilterRow::place);
    place();
}

void FilterRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void FilterRow::place()
{
    // Under each heading, as the grid shows it now (moved, resized, scrolled, hidden).
    QHeaderView *header = m_grid->horizontalHeader();
    // Editors start right of the frame and of the row header when it is shown, lining them up with
    // the horizontal header.
    const int left = m_grid->frameWidth() + (m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0);
    for (int column = 0; column < m_editors.size(); ++column) {
        QLineEdit *edit = m_editors.at(column);
        const bool hidden = header->isSectionHidden(column);
        edit->setVisible(!hidden);
        if (!hidden)
            edit->setGeometry(left + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
    }
}

}
