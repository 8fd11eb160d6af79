#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>

#include <memory>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;
class QPdfWriter;
class QPagedPaintDevice;
class QPrinter;

namespace report {

// What a prepared page holds: boxes in pixels at 96 per inch, measured from the paper's corner.
struct Item
{
    enum class Kind { Text, Line, Rect, Ellipse, RoundRect, Image };
    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    QFont font;
    QColor textColor = Qt::black;
    QColor fill;               // invalid: transparent
    int frameSides = 0;        // 1 left, 2 right, 4 top, 8 bottom
    double frameWidth = 1;
    QColor frameColor = Qt::black;
    int alignment = 0;         // Qt::Alignment
    bool wordWrap = true;
    QImage image;
};

struct PreparedPage
{
    QSizeF paperMm;
    QList<Item> items;
};

// Paints one page scaled: 1.0 is 96 dots per inch.
void paintPage(QPainter &painter, const PreparedPage &page, double scale);

// A report ready to show, print or export; independent of the template and the data.
class PreparedReport
{
public:
    QList<PreparedPage> pages;

    int pageCount() const { return int(pages.size()); }
    QSizeF pageSizePx(int page) const;
    // Paints the page scaled: 1.0 is 96 dots per inch.
    void paintPage(QPainter &painter, int page, double scale) const;
    // Every page into a paged device (a PDF writer or a printer), one device page per report page.
    void render(QPagedPaintDevice &device, int fromPage = 1, int toPage = 0) const;
    void exportPdf(const QString &path, const QString &title = {}) const;
    void print(QPrinter &printer) const;

    // All text of a page, in reading order, for searching and for checks.
    QString pageText(int page) const;
    // Items whose text contains what, case-insensitively, starting after (page, item).
    bool find(const QString &what, int &page, int &item) const;

    // A prepared report kept in a file of its own, to open again without the data.
    void save(const QString &path) const;
    void load(const QString &path);
};

// One PDF made of several reports, written as they come: only the report being added is kept in
// memory, so a thousand statements take no more than one.
class PdfBook
{
public:
    // Written beside path and put in its place by finish(), so that a file already at path is
    // replaced only by a whole document; one never finished leaves path as it was.
    PdfBook(const QString &path, const QString &title);
    ~PdfBook();
    void add(const PreparedReport &report);
    void addPage(const PreparedPage &page);
    // Ends the document; false when nothing was added (no file then).
    bool finish();

private:
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    QString m_path;
    QString m_partial;
    bool m_started = false;
};

}
