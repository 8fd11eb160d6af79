#pragma once

#include <QString>

class QWidget;

namespace ui {

class DataGrid;

enum class ExportFormat { Csv, Xlsx };

// Writes the rows a grid shows (all of them, not only the fetched screen; rows its filter hides
// are left out) in its visible columns, in their order, with the column names as the header.
// CSV: UTF-8 with a byte-order mark, ";" between fields, decimal comma, dates dd.MM.yyyy, as a
// Turkish spreadsheet opens it. XLSX: real numbers and dates with Turkish-looking formats, a bold
// header, column widths from the grid. Large lists show a progress bar that can be cancelled.
// Returns false when cancelled; the file then is not written. Throws on a write that fails.
bool exportGrid(DataGrid *grid, const QString &path, ExportFormat format, QWidget *parent);

// A text as one CSV field: quoted when it holds ";", a quote or a line break; one that a
// spreadsheet would run as a formula ("=", "+", "-", "@") starts with an apostrophe.
QString csvText(const QString &text);

// "Dışa Aktar": asks for a file (the extension chooses the format), then exports.
void exportGridAsked(DataGrid *grid, QWidget *parent);

}
