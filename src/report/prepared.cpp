/*
 * Turns prepared pages into paint calls for screen, printer and PDF, and stores them in a binary
 * file of their own. paintPage walks a page's items: one-line texts are queued in GlyphBatches
 * when possible, and everything else is painted at once. Every item's frame edges are collected in
 * a FrameBatch per pen, and the queued texts and then the frames are drawn after the loop. render
 * and PdfBook set each device page's layout from that page's paper size before starting it, and
 * scale report pixels (96 per inch) by the device's logical DPI. PdfBook writes to a temporary
 * file beside the target and renames it over the target only in finish.
 */
#include "prepared.h"

#include "error.h"
#include "template.h"

#include <ui/smallfile.h>

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTextOption>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace report {
namespace {

constexpr quint32 kMagic = 0x56505231;  // "VPR1"
// load refuses any file over 1 GiB (2^30 bytes) before parsing it.
constexpr qint64 kMaxPreparedBytes = qint64(1) << 30;

// The size comes from the page's own millimetres. A wider-than-tall page such as 297×210 becomes a
// 210×297 page size plus the Landscape flag, which together give 297×210 again. The margins are
// zero because items are measured from the paper's corner.
QPageLayout layoutFor(const PreparedPage &page)
{
    const QSizeF mm = page.paperMm;
    const bool landscape = mm.width() > mm.height();
    const QPageSize size(landscape ? mm.transposed() : mm, QPageSize::Millimeter);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

// Frames are collected per pen as edges and drawn together. Cells of a table share their edges:
// touching edges on one line are joined, so a page of framed cells is a line per row and a line
// per column, each drawn once (a PDF a third the size, no edge darkened by being drawn twice).
struct FrameBatch
{
    // The pen identifies the batch: addFrame reuses a batch only for an equal pen, meaning the
    // same colour and width.
    QPen pen;
    // position of the line (y of a horizontal edge, x of a vertical one) -> spans along it
    std::map<qint64, QList<std::pair<double, double>>> horizontal;
    std::map<qint64, QList<std::pair<double, double>>> vertical;

    // Positions are keyed in hundredths of a pixel, so edges computed slightly differently land on
    // one line. Example: 100.004 and 99.996 both give the key 10000.
    static qint64 key(double at) { return qRound64(at * 100); }

    // For each line, spans are sorted by start and merged while the next one starts no more than
    // 0.01 past the current run's end. Example: spans (0,50), (50,120) and (130,200) yield two
    // lines, 0–120 and 130–200.
    QList<QLineF> lines() const
    {
        QList<QLineF> out;
        const auto join = [&](const auto &edges, bool across) {
            for (const auto &[at, found] : edges) {
                // The spans are copied because lines() is const and sorting needs a list it can
                // change.
                QList<std::pair<double, double>> spans = found;
                std::sort(spans.begin(), spans.end());
                const double position = at / 100.0;
                // Each key holds at least one span, since addFrame creates a key only by appending
                // to it.
                std::pair<double, double> run = spans.first();
                const auto flush = [&] {
                    out.append(across ? QLineF(run.first, position, run.second, position)
                                      : QLineF(position, run.first, position, run.second));
                };
                for (qsizetype i = 1; i < spans.size(); ++i) {
                    if (spans.at(i).first <= run.second + 0.01) {
                        run.second = std::max(run.second, spans.at(i).second);
                    } else {
                        flush();
                        run = spans.at(i);
                    }
                }
                // The last open run is written once the loop has ended.
                flush();
            }
        };
        // With across true the key is a y and each span runs along x, giving horizontal lines.
        join(horizontal, true);
        join(vertical, false);
        return out;
    }
};

void addFrame(QList<FrameBatch> &batches, const Item &item)
{
    // An item with no frame sides, or with a zero or negative frame width, adds nothing.
    if (!item.frameSides || item.frameWidth <= 0)
        return;
    const QPen pen(item.frameColor, item.frameWidth);
    auto it = std::find_if(batches.begin(), batches.end(), [&](const FrameBatch &b) { return b.pen == pen; });
    if (it == batches.end()) {
        // The new batch goes at the end, and the iterator is pointed at it again because append
        // may reallocate the list.
        batches.append({pen, {}, {}});
        it = batches.end() - 1;
    }
    // The frame's lines, joined with their neighbours' where they meet end to end.
    for (const QLineF &line : frameLines(item.rect.normalized(), item.frameSides)) {
        // An edge whose two x values are equal is filed as vertical under its x; any other edge is
        // filed as horizontal under y1.
        if (line.x1() == line.x2())
            it->vertical[FrameBatch::key(line.x1())].append({line.y1(), line.y2()});
        else
            it->horizontal[FrameBatch::key(line.y1())].append({line.x1(), line.x2()});
    }
}

// Where a one-line text of the given width that fits its cell starts, at its baseline; false when
// it needs layout.
bool simpleTextOrigin(const Item &item, const QFontMetricsF &metrics, double width, QPointF *origin)
{
    // The inner box is the cell less 2 px on each side and 1 px at top and bottom. paintText
    // insets its laid-out path by the same amounts, so both placements agree.
    const QRectF inner = item.rect.adjusted(2, 1, -2, -1);
    // Multi-line text, or a font whose line height exceeds the cell by more than 1 px, goes
    // through full text layout with clipping instead.
    if (item.text.contains(u'\n') || metrics.height() > item.rect.height() + 1)
        return false;
    // Text wider than the inner box is also refused, so that wrapping or clipping can handle it.
    if (width > inner.width())
        return false;
    // Horizontally the text starts at the left by default, ends at the inner right when
    // right-aligned, and splits the leftover space when centred. Example: inner width 100 and text
    // width 60, centred, gives x = left + 20.
    const Qt::Alignment a(item.alignment);
    double x = inner.left();
    if (a & Qt::AlignRight)
        x = inner.right() - width;
    else if (a & Qt::AlignHCenter)
        x = inner.left() + (inner.width() - width) / 2;
    // y is the baseline: top plus ascent by default. Bottom alignment rests the descent on the
    // inner bottom, and vertical centring centres the font's full height.
    double y = inner.top() + metrics.ascent();
    if (a & Qt::AlignBottom)
        y = inner.bottom() - metrics.descent();
    else if (a & Qt::AlignVCenter)
        y = inner.top() + (inner.height() - metrics.height()) / 2 + metrics.ascent();
    *origin = QPointF(x, y);
    return true;
}

void paintText(QPainter &p, const Item &item)
{
    const QRectF r = item.rect;
    // The fill is painted first, under the text, and is painted even when there is no text.
    if (item.fill.isValid())
        p.fillRect(r, item.fill);
    if (item.text.isEmpty())
        return;
    p.setFont(item.font);
    p.setPen(item.textColor);
    QPointF origin;
    const QFontMetricsF metrics(item.font);
    // A one-line text that fits is drawn at a point, with no layout or clip; anything else is laid
    // out with a QTextOption and clipped to its cell.
    if (simpleTextOrigin(item, metrics, metrics.horizontalAdvance(item.text), &origin)) {
        p.drawText(origin, item.text);
        return;
    }
    QTextOption option(Qt::Alignment(item.alignment));
    option.setWrapMode(item.wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    // save and restore keep the clip limited to this one item.
    p.save();
    // The clip is the cell grown by half a pixel on each side, so antialiased edges at the border
    // are kept while overflowing text stays inside.
    p.setClipRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
    p.drawText(r.adjusted(2, 1, -2, -1), item.text, option);
    p.restore();
}

// One-line texts of a page in one font and colour, drawn as a single run of placed glyphs:
// a page of cells is a handful of drawing calls instead of one per cell.
class GlyphBatches
{
public:
    // Returns true when the item's glyphs were queued, and false when the caller must paint the
    // item itself. That happens for empty text, a filled cell (its fill must go under the text), a
    // font without a usable raw font, a missing glyph, or text that does not fit on one line.
    bool add(const Item &item)
    {
        if (item.text.isEmpty() || item.fill.isValid())
            return false;
        // Cells in a row share one font object; its key is built only when the font changes.
        if (!m_last || !item.font.isCopyOf(m_lastFont) || item.textColor != m_lastColor) {
            m_lastFont = item.font;
            m_lastColor = item.textColor;
            // The cache is checked with isCopyOf, which looks for a shared font object. An equal
            // font held in a separate object still reaches the same batch through batchFor's key,
            // only with the extra cost of building it.
            m_last = &batchFor(item);
        }
        // m_last points into a std::map, whose elements keep their addresses when other batches
        // are inserted.
        Batch &batch = *m_last;
        if (!batch.raw.isValid())
            return false;
        // The glyphs are looked up once: their advances give the width that places the text.
        const QList<quint32> glyphs = batch.raw.glyphIndexesForString(item.text);
        if (glyphs.contains(0u))
            return false;  // a character the font lacks: let the text engine find a fallback
        const QList<QPointF> advances = batch.raw.advancesForGlyphIndexes(glyphs);
        // The text's width is the sum of the horizontal advances of its glyphs.
        double width = 0;
        for (const QPointF &advance : advances)
            width += advance.x();
        QPointF origin;
        if (!simpleTextOrigin(item, *batch.metrics, width, &origin))
            return false;
        // On the grid the font's advances are on (1/64 px, far below what shows): the PDF's
        // glyph positions then repeat and compress.
        QPointF at(std::round(origin.x() * 64) / 64, std::round(origin.y() * 64) / 64);
        // Each glyph is placed at the running pen position, which then moves on by that glyph's
        // own advance.
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            batch.glyphs.append(glyphs.at(i));
            batch.positions.append(at);
            at += advances.value(i);
        }
        return true;
    }

    void paint(QPainter &p) const
    {
        // Each font-and-colour batch becomes one glyph run drawn at the origin, because its
        // positions are already page coordinates. A batch whose items were all refused has no
        // glyphs and is skipped.
        for (const auto &[key, batch] : m_batches) {
            if (batch.glyphs.isEmpty())
                continue;
            QGlyphRun run;
            run.setRawFont(batch.raw);
            run.setGlyphIndexes(batch.glyphs);
            run.setPositions(batch.positions);
            run.setUnderline(batch.underline);
            run.setStrikeOut(batch.strikeOut);
            p.setPen(batch.color);
            p.drawGlyphRun(QPointF(), run);
        }
    }

private:
    struct Batch
    {
        QRawFont raw;
        std::shared_ptr<QFontMetricsF> metrics;
        QColor color;
        bool underline = false;
        bool strikeOut = false;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };

    Batch &batchFor(const Item &item)
    {
        // The key joins the font's key and the ARGB colour with a separator, so equal fonts in an
        // equal colour share one batch.
        const QString key = item.font.key() + u'\x1f' + item.textColor.name(QColor::HexArgb);
        auto it = m_batches.find(key);
        if (it == m_batches.end()) {
            Batch batch;
            batch.raw = QRawFont::fromFont(item.font);
            batch.metrics = std::make_shared<QFontMetricsF>(item.font);
            batch.color = item.textColor;
            // Underline and strike-out are read from the font and applied to the whole run in
            // paint.
            batch.underline = item.font.underline();
            batch.strikeOut = item.font.strikeOut();
            it = m_batches.emplace(key, std::move(batch)).first;
        }
        return it->second;
    }

    std::map<QString, Batch> m_batches;
    // This is the batch used last, together with the font and colour it was chosen for; it lets a
    // row of cells in one font skip building the key.
    Batch *m_last = nullptr;
    QFont m_lastFont;
    QColor m_lastColor;
};

// Paints non-text items and any text GlyphBatches refused. Rects, ellipses and rounded rects also
// draw their own outline here when frameWidth is above zero, separately from the frame batches.
void paintItem(QPainter &p, const Item &item)
{
    const QRectF r = item.rect;
    switch (item.kind) {
    case Item::Kind::Line:
        p.setPen(QPen(item.frameColor, item.frameWidth));
        // The line runs from the rect's top-left corner to its bottom-right, so a rect of zero
        // height gives a horizontal line.
        p.drawLine(r.topLeft(), r.bottomRight());
        return;
    case Item::Kind::Rect:
    case Item::Kind::Ellipse:
    case Item::Kind::RoundRect:
        p.setPen(item.frameWidth > 0 ? QPen(item.frameColor, item.frameWidth) : QPen(Qt::NoPen));
        p.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
        if (item.kind == Item::Kind::Ellipse)
            p.drawEllipse(r);
        else if (item.kind == Item::Kind::RoundRect)
            p.drawRoundedRect(r, 8, 8);
        else
            p.drawRect(r);
        // The brush is cleared so that later drawing on this painter does not inherit the fill.
        p.setBrush(Qt::NoBrush);
        return;
    case Item::Kind::Image:
        if (!item.image.isNull()) {
            // The image is scaled to fit while keeping its aspect ratio, then centred. Example: a
            // 200×100 image in a 100×100 cell becomes 100×50, starting 25 px below the cell's top.
            const QSizeF fitted = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(r.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), item.image);
        }
        return;
    case Item::Kind::Text:
        paintText(p, item);
        return;
    }
}

}

QSizeF PreparedReport::pageSizePx(int page) const
{
    // Millimetres times pixels per millimetre give the page's size at scale 1.
    return pages.at(page).paperMm * kPxPerMm;
}

void PreparedReport::paintPage(QPainter &painter, int page, double scale) const
{
    report::paintPage(painter, pages.at(page), scale);
}

void paintPage(QPainter &painter, const PreparedPage &page, double scale)
{
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QList<FrameBatch> frames;
    GlyphBatches texts;
    // A text item goes to the glyph batches when they accept it and is painted at once otherwise,
    // while every item's frame is collected. Because batched texts and frames are drawn after the
    // loop, they appear above the fills of later items.
    for (const Item &item : page.items) {
        if (item.kind != Item::Kind::Text || !texts.add(item))
            paintItem(painter, item);
        addFrame(frames, item);
    }
    texts.paint(painter);
    painter.setBrush(Qt::NoBrush);
    for (const FrameBatch &batch : frames) {
        painter.setPen(batch.pen);
        const QList<QLineF> lines = batch.lines();
        painter.drawLines(lines.constData(), int(lines.size()));
    }
    painter.restore();
}

// fromPage and toPage are 1-based. A fromPage below 1 is raised to 1, and a toPage of 0 or less
// means the last page, while larger values are cut to the page count. Example: 0 and 0 on five
// pages paint indices 0 to 4.
void PreparedReport::render(QPagedPaintDevice &device, int fromPage, int toPage) const
{
    if (pages.isEmpty())
        return;
    const int first = std::max(1, fromPage) - 1;
    const int last = toPage > 0 ? std::min(toPage, pageCount()) - 1 : pageCount() - 1;
    // The first page's layout is set before the painter begins, since begin starts that page;
    // later pages get their layout just before newPage.
    device.setPageLayout(layoutFor(pages.at(first)));
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(QStringLiteral("Yazdırma ya da dışa aktarma başlatılamadı."));
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            device.setPageLayout(layoutFor(pages.at(i)));
            device.newPage();
        }
        // The device's own pixels per report pixel; its full page is the paper.
        const double scale = device.logicalDpiX() / 96.0;
        paintPage(painter, i, scale);
    }
    painter.end();
}

namespace {

// A new, empty file beside path, where a document is written before it takes path's place.
QString fileBeside(const QString &path)
{
    // The temporary file is made in the target's directory so that the final rename stays within
    // one file system. QTemporaryFile replaces the X's with a unique part.
    QTemporaryFile file(QFileInfo(path).absolutePath() + QStringLiteral("/.velkora-XXXXXX.pdf"));
    // With autoRemove off the file outlives this object; PdfBook's destructor or replaceWith
    // removes it if it is not used.
    file.setAutoRemove(false);
    if (!file.open())
        throw Error(QStringLiteral("PDF dosyası yazılamadı: %1\n%2").arg(path, file.errorString()));
    return file.fileName();
}

// written takes path's place at once, with the permissions the file there had, or a new file's
// (a temporary file is its owner's alone).
void replaceWith(const QString &written, const QString &path)
{
    struct stat old {};
    mode_t mode = 0;
    // An existing file's permission bits are kept. Otherwise the mode is 0666 less the umask, as a
    // new file would get; for example, umask 022 gives 0644.
    if (::stat(QFile::encodeName(path).constData(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and restored on the next
        // line.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(QFile::encodeName(written).constData(), mode);
    // rename puts the written file at path in one step. On failure the written file is removed and
    // the system's error text is reported.
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(written);
        throw Error(QStringLiteral("PDF dosyası yazılamadı: %1\n%2").arg(path, reason));
    }
}

}

// m_partial is created in the initialiser list, so a target directory that cannot be written
// throws before any writer exists.
PdfBook::PdfBook(const QString &path, const QString &title)
    : m_path(path)
    , m_partial(fileBeside(path))
{
    m_writer = std::make_unique<QPdfWriter>(m_partial);
    // At 1200 dots per inch, addPage's scale is 1200 / 96 = 12.5 device units per report pixel.
    m_writer->setResolution(1200);
    m_writer->setTitle(title);
    m_writer->setCreator(QStringLiteral("Velkora"));
}

PdfBook::~PdfBook()
{
    // The painter is ended first so the writer releases the file before it is removed.
    if (m_painter && m_painter->isActive())
        m_painter->end();
    // Not finished: the file at path, if any, is as it was.
    if (!m_partial.isEmpty())
        QFile::remove(m_partial);
}

void PdfBook::add(const PreparedReport &report)
{
    for (const PreparedPage &page : report.pages)
        addPage(page);
}

void PdfBook::addPage(const PreparedPage &page)
{
    // Each page gets its own layout: before begin for the first page, and before newPage for the
    // others.
    m_writer->setPageLayout(layoutFor(page));
    if (!m_started) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get()))
            throw Error(QStringLiteral("PDF dosyası yazılamadı: %1").arg(m_path));
        m_started = true;
    } else {
        m_writer->newPage();
    }
    paintPage(*m_painter, page, m_writer->logicalDpiX() / 96.0);
}

bool PdfBook::finish()
{
    // When no page was added, nothing is written at path; the destructor removes the partial file.
    if (!m_started)
        return false;
    // Ending the painter completes the PDF, and only then is the file checked and moved into
    // place.
    m_painter->end();
    if (!QFile::exists(m_partial))
        throw Error(QStringLiteral("PDF dosyası yazılamadı: %1").arg(m_path));
    replaceWith(m_partial, m_path);
    // Clearing m_partial keeps the destructor from removing the file that now sits at path.
    m_partial.clear();
    return true;
}

void PreparedReport::exportPdf(const QString &path, const QString &title) const
{
    // If anything below throws, the book's destructor removes the partial file and leaves path as
    // it was.
    PdfBook book(path, title);
    // An empty report is still a document: one blank page.
    if (pages.isEmpty())
        book.addPage({QSizeF(210, 297), {}});
    book.add(*this);
    book.finish();
}

void PreparedReport::print(QPrinter &printer) const
{
    // Full-page mode puts the painter's origin at the paper's corner, where items are measured
    // from. When no range is chosen, QPrinter reports pages 0 and 0, which render treats as the
    // whole report.
    printer.setFullPage(true);
    render(printer, printer.fromPage(), printer.toPage());
}

QString PreparedReport::pageText(int page) const
{
    QList<const Item *> texts;
    for (const Item &item : pages.at(page).items) {
        if (item.kind == Item::Kind::Text && !item.text.isEmpty())
            texts.append(&item);
    }
    // Items whose tops differ by at most 2 px count as one row and are ordered left to right;
    // otherwise the higher one comes first. The stable sort keeps page order among equals.
    std::stable_sort(texts.begin(), texts.end(), [](const Item *a, const Item *b) {
        if (std::abs(a->rect.top() - b->rect.top()) > 2)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList lines;
    for (const Item *item : texts)
        lines.append(item->text);
    return lines.join(u'\n');
}

// Searching resumes after (page, item): from item + 1 on the starting page, and from 0 on later
// pages. Page 0 and item -1 search from the start. On a match both are updated; otherwise they are
// left unchanged. An empty what never matches.
bool PreparedReport::find(const QString &what, int &page, int &item) const
{
    if (what.isEmpty())
        return false;
    for (int p = std::max(0, page); p < pageCount(); ++p) {
        const auto &items = pages.at(p).items;
        for (int i = p == page ? item + 1 : 0; i < items.size(); ++i) {
            if (items.at(i).kind == Item::Kind::Text && items.at(i).text.contains(what, Qt::CaseInsensitive)) {
                page = p;
                item = i;
                return true;
            }
        }
    }
    return false;
}

void PreparedReport::save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Hazır rapor kaydedilemedi: %1\n%2").arg(path, file.errorString()));
    QDataStream out(&file);
    // The stream version is pinned so that QFont, QColor and QImage are encoded the same way when
    // load reads them.
    out.setVersion(QDataStream::Qt_6_4);
    // The file holds the magic number and page count, then each page's size and item count, then
    // each item's fields in a fixed order. load reads them in exactly this order, with enums and
    // flags stored as qint32.
    out << kMagic << qint32(pages.size());
    for (const PreparedPage &page : pages) {
        out << page.paperMm << qint32(page.items.size());
        for (const Item &i : page.items)
            out << qint32(i.kind) << i.rect << i.text << i.font << i.textColor << i.fill << qint32(i.frameSides)
                << i.frameWidth << i.frameColor << qint32(i.alignment) << i.wordWrap << i.image;
    }
    // QSaveFile replaces the file at path only when commit succeeds, so a failed write leaves the
    // previous file in place.
    if (!file.commit())
        throw Error(QStringLiteral("Hazır rapor kaydedilemedi: %1\n%2").arg(path, file.errorString()));
}

void PreparedReport::load(const QString &path)
{
    // The whole file is read into memory, up to kMaxPreparedBytes.
    const ui::SmallFile file = ui::readSmallFile(path, kMaxPreparedBytes);
    if (!file.ok())
        throw Error(QStringLiteral("Hazır rapor açılamadı: %1").arg(file.problem));
    QDataStream in(file.bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    qint32 count = 0;
    in >> magic >> count;
    // A wrong magic number, a negative count or more than 100000 pages is rejected as a file of
    // another kind.
    if (magic != kMagic || count < 0 || count > 100000)
        throw Error(QStringLiteral("Bu dosya Velkora'nın hazır raporu değil: %1").arg(path));
    QList<PreparedPage> loaded;
    // Both loops stop as soon as the stream fails. The failure is thrown afterwards, and pages
    // changes only at the end, so a damaged file leaves the report as it was.
    for (qint32 p = 0; p < count && in.status() == QDataStream::Ok; ++p) {
        PreparedPage page;
        qint32 items = 0;
        in >> page.paperMm >> items;
        for (qint32 n = 0; n < items && in.status() == QDataStream::Ok; ++n) {
            Item i;
            qint32 kind = 0, sides = 0, align = 0;
            in >> kind >> i.rect >> i.text >> i.font >> i.textColor >> i.fill >> sides >> i.frameWidth >> i.frameColor
                >> align >> i.wordWrap >> i.image;
            // Kind, frame sides and alignment are converted back from the integers they were
            // stored as.
            i.kind = Item::Kind(kind);
            i.frameSides = sides;
            i.alignment = align;
            page.items.append(i);
        }
        loaded.append(page);
    }
    if (in.status() != QDataStream::Ok)
        throw Error(QStringLiteral("Hazır rapor dosyası bozuk: %1").arg(path));
    pages = loaded;
}

}
