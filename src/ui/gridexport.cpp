/*
 * Writes the rows and columns a data grid shows into a CSV or XLSX file. exportGrid first fetches
 * the whole dataset and collects the grid's unhidden rows and its visible columns in screen order.
 * It then hands them, with a Progress that may show a cancellable dialog, to writeCsv or
 * writeXlsx. Both writers take the common cell kinds straight from the dataset's stored cells and
 * fall back to the field's QVariant value and formatting for the rest. Each writer builds a
 * temporary file and puts it in place of the target only when done.
 */
#include "gridexport.h"

#include "datagrid.h"
#include "datasetmodel.h"
#include "dialogs.h"
#include "error.h"

#include <db/dataset.h>
#include <db/field.h>
#include <fb/codec.h>

#include <QFile>
#include <QHeaderView>
#include <QProgressDialog>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <memory>

namespace ui {
namespace {

constexpr int kProgressStep = 1000;

// Reports progress for lists long enough to take a moment; false once the user cancels.
class Progress
{
public:
    Progress(QWidget *parent, int total)
    {
        // Below 5000 rows there is no dialog, and at() then always answers true.
        if (total < 5 * kProgressStep)
            return;
        m_dialog = std::make_unique<QProgressDialog>(QStringLiteral("Satırlar aktarılıyor…"), QStringLiteral("İptal"), 0,
                                                     total, parent);
        m_dialog->setWindowTitle(QStringLiteral("Dışa Aktar"));
        m_dialog->setWindowModality(Qt::WindowModal);
        // The dialog shows at once instead of after Qt's usual delay. Being window-modal, it
        // blocks only its parent window.
        m_dialog->setMinimumDuration(0);
    }

    bool at(int done)
    {
        if (!m_dialog)
            return true;
        // The bar moves only every 1000 rows, so repaints stay out of the loop, but the cancel
        // flag is read on every row.
        if (done % kProgressStep == 0)
            m_dialog->setValue(done);
        return !m_dialog->wasCanceled();
    }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

struct Column
{
    db::Field *field;
    int width;
};

// The grid's visible columns in the order it shows them.
QList<Column> visibleColumns(DataGrid *grid)
{
    QList<Column> columns;
    const QHeaderView *header = grid->horizontalHeader();
    // Visual positions are mapped to logical columns, so columns the user dragged keep their new
    // order. A column with no field behind it is skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (grid->isColumnHidden(logical))
            continue;
        if (db::Field *field = grid->datasetModel()->fieldAt(logical))
            columns.append({field, grid->columnWidth(logical)});
    }
    return columns;
}

QString csvField(const QString &text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    // Quotes are doubled inside the surrounding quotes: a"b;c becomes "a""b;c".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// A spreadsheet would run such a text as a formula, quoted or not; the apostrophe keeps it text.
QString guardedText(const QString &text)
{
    // For example, "=SUM(A1)" becomes "'=SUM(A1)", and a text such as "-5" gets the apostrophe
    // too; an empty text stays empty.
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()) ? u'\'' + text : text;
}

QString csvValue(const db::Field *field, int row)
{
    const QVariant value = field->valueAt(row);
    // A NULL or invalid value leaves an empty field between the separators.
    if (!value.isValid() || value.isNull())
        return {};
    if (field->type() == db::FieldType::Float) {
        // Amounts keep their decimals ("100,00"); no grouping, so a spreadsheet reads a number.
        const QString pattern = field->displayFormat();
        // Commas are removed from the display format before formatting; with no format, the number
        // goes out in plain form.
        return pattern.isEmpty() ? db::plainNumber(value.toDouble()) : db::formatNumber(value.toDouble(), QString(pattern).remove(u','));
    }
    const QString text = field->format(value);
    // Only texts and blobs get the apostrophe guard; dates and the other kinds go out as the field
    // formats them.
    return field->type() == db::FieldType::String || field->type() == db::FieldType::Blob ? guardedText(text) : text;
}

// One cell into the file's UTF-8, the common kinds straight from the stored bytes (a long list
// has a million cells); the rest, and texts that need quoting, through csvValue.
void appendCsvCell(QByteArray &out, const db::Field *field, int row)
{
    const fb::MessageLayout::Cell cell = field->dataset()->cell(row, field);
    switch (field->plain(cell)) {
    case db::Field::Plain::Empty:
        return;
    case db::Field::Plain::Text: {
        const QByteArrayView text(cell.data, cell.size);
        // A text that needs quoting leaves the fast path, and csvValue then guards it while
        // csvField quotes it. This path also covers a text that starts with a carriage return,
        // which is why the byte check below has no '\r'.
        if (text.contains(';') || text.contains('"') || text.contains('\n') || text.contains('\r'))
            break;
        if (!text.isEmpty() && QByteArrayView("=+-@\t").contains(text.front()))
            out += '\'';
        // The stored bytes are converted from code page 1254 to UTF-8 as they are appended, with
        // no QString in between.
        fb::cp1254::appendUtf8(out, cell.data, cell.size);
        return;
    }
    case db::Field::Plain::Number:
        db::appendPlainNumber(out, cell.real());
        return;
    case db::Field::Plain::Integer:
        out += QByteArray::number(cell.integer());
        return;
    case db::Field::Plain::Other:
        break;
    }
    out += csvField(csvValue(field, row)).toUtf8();
}

bool writeCsv(const QList<int> &rows, const QList<Column> &columns, const QString &path, Progress &progress)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file. Only commit puts it in place of the target, and
    // cancelWriting drops it, so a cancelled export leaves any old file as it was.
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Dosya yazılamadı: %1\n%2").arg(path, file.errorString()));
    QStringList line;
    for (const Column &column : columns)
        line << csvField(column.field->caption());
    // The three leading bytes are the UTF-8 byte-order mark, and each line ends in CRLF.
    QByteArray out = "\xEF\xBB\xBF" + line.join(u';').toUtf8() + "\r\n";
    for (int i = 0; i < rows.size(); ++i) {
        // The check comes before each row, starting at row 0, so the row on which a cancel is seen
        // is not written.
        if (!progress.at(i)) {
            file.cancelWriting();
            return false;
        }
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (c > 0)
                out += ';';
            appendCsvCell(out, columns.at(c).field, rows.at(i));
        }
        out += "\r\n";
        // Once the buffer passes 1 MiB (1048576 bytes) it goes to the file and starts empty, so
        // only about a megabyte of rows is held at a time.
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
    // commit also reports a failure of the earlier writes, so this one check covers them.
    if (!file.commit())
        throw Error(QStringLiteral("Dosya yazılamadı: %1\n%2").arg(path, file.errorString()));
    return true;
}

lxw_datetime excelDate(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // Milliseconds become a fraction of a second: 12:30:45.500 gives second 45.5.
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

bool writeXlsx(const QList<int> &rows, const QList<Column> &columns, const QString &path, Progress &progress)
{
    // Written beside the target and moved over it at the end: a cancelled or failed export
    // leaves no partial file.
    const QString partial = path + QStringLiteral(".yaziliyor");
    // Rows go to disk as they are written, so a long list does not sit in memory twice.
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(partial).constData(), &options);
    if (!book)
        throw Error(QStringLiteral("Dosya yazılamadı: %1").arg(path));
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *amount = workbook_add_format(book);
    format_set_num_format(amount, "#,##0.00");
    lxw_format *whole = workbook_add_format(book);
    format_set_num_format(whole, "0");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format *dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd.mm.yyyy hh:mm:ss");
    for (int c = 0; c < columns.size(); ++c) {
        // The grid's pixel width divided by 7 gives the sheet's character width, at least 4: 140
        // pixels give 20, and 21 pixels give 4.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(4.0, columns.at(c).width / 7.0), nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), columns.at(c).field->caption().toUtf8().constData(), bold);
    }
    bool cancelled = false;
    QByteArray text;
    for (int i = 0; i < rows.size() && !cancelled; ++i) {
        // Once cancelled, both loops stop at their next test, so no cell of this row or any later
        // row is written.
        cancelled = !progress.at(i);
        for (int c = 0; c < columns.size() && !cancelled; ++c) {
            const db::Field *field = columns.at(c).field;
            // Row 0 holds the header, so data row i goes to sheet row i + 1.
            const lxw_row_t r = lxw_row_t(i + 1);
            const lxw_col_t col = lxw_col_t(c);
            // Texts and numbers straight from the stored bytes; a long list has a million cells.
            const fb::MessageLayout::Cell cell = field->dataset()->cell(rows.at(i), field);
            const db::Field::Plain plain = field->plain(cell);
            if (plain == db::Field::Plain::Empty)
                continue;
            if (plain == db::Field::Plain::Text) {
                text.clear();
                fb::cp1254::appendUtf8(text, cell.data, cell.size);
                worksheet_write_string(sheet, r, col, text.constData(), nullptr);
                continue;
            }
            if (plain == db::Field::Plain::Integer) {
                worksheet_write_number(sheet, r, col, cell.integer(), whole);
                continue;
            }
            // An amount keeps its format in the sheet, whatever the grid shows.
            if (field->type() == db::FieldType::Float && !cell.null && cell.isDouble()) {
                worksheet_write_number(sheet, r, col, cell.real(), field->displayFormat().isEmpty() ? nullptr : amount);
                continue;
            }
            const QVariant value = field->valueAt(rows.at(i));
            if (!value.isValid() || value.isNull())
                continue;
            switch (field->type()) {
            case db::FieldType::Float:
                worksheet_write_number(sheet, r, col, value.toDouble(), field->displayFormat().isEmpty() ? nullptr : amount);
                break;
            case db::FieldType::Integer:
            case db::FieldType::SmallInt:
                worksheet_write_number(sheet, r, col, value.toDouble(), whole);
                break;
            case db::FieldType::DateTime: {
                lxw_datetime when = excelDate(value.toDateTime());
                // A value at exactly midnight is taken as a plain date and gets the date-only
                // format.
                worksheet_write_datetime(sheet, r, col, &when, value.toDateTime().time() == QTime(0, 0) ? date : dateTime);
                break;
            }
            default:
                worksheet_write_string(sheet, r, col, field->format(value).toUtf8().constData(), nullptr);
            }
        }
    }
    // The workbook is closed in every case, cancelled or not, because closing writes the file and
    // frees the book before its file is removed or moved.
    const lxw_error closed = workbook_close(book);
    if (cancelled || closed != LXW_NO_ERROR) {
        QFile::remove(partial);
        if (cancelled)
            return false;
        throw Error(QStringLiteral("Dosya yazılamadı: %1\n%2").arg(path, QString::fromUtf8(lxw_strerror(closed))));
    }
    // The old target is removed first because QFile::rename does not replace an existing file. If
    // the rename still fails, the new file is removed and an error is thrown.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw Error(QStringLiteral("Dosya yazılamadı: %1").arg(path));
    }
    return true;
}

}

QString csvText(const QString &text)
{
    // The text is guarded first and then quoted, so a formula text that also holds ";" becomes one
    // quoted field that starts with the apostrophe.
    return csvField(guardedText(text));
}

bool exportGrid(DataGrid *grid, const QString &path, ExportFormat format, QWidget *parent)
{
    db::Dataset *dataset = grid->datasetModel()->dataset();
    if (!dataset->isActive())
        throw Error(QStringLiteral("Dışa aktarılacak liste açık değil."));
    // Every row of the list, not only those read for the screen so far.
    while (!dataset->allFetched())
        dataset->fetchMore(4096);
    QList<int> rows;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        // Rows the grid hides are left out. The kept grid row numbers are passed by the writers
        // straight to the dataset's cells.
        if (!grid->isRowHidden(row))
            rows.append(row);
    }
    const QList<Column> columns = visibleColumns(grid);
    Progress progress(parent, int(rows.size()));
    return format == ExportFormat::Csv ? writeCsv(rows, columns, path, progress)
                                       : writeXlsx(rows, columns, path, progress);
}

void exportGridAsked(DataGrid *grid, QWidget *parent)
{
    const auto path = dialogs().fileName(parent, true, QStringLiteral("Dışa Aktar"), QString(),
                                         QStringLiteral("Excel çalışma kitabı (*.xlsx);;CSV, noktalı virgülle (*.csv)"));
    if (!path)
        return;
    QString file = *path;
    const bool csv = file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    if (!csv && !file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        file += QStringLiteral(".xlsx");
    // The result is dropped, so a cancelled export ends without a message; a failed write throws
    // to the caller.
    exportGrid(grid, file, csv ? ExportFormat::Csv : ExportFormat::Xlsx, parent);
}

}
