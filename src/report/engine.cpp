/*
 * Lays a template out into prepared pages of positioned items. Engine is the EvalContext that
 * expressions call for fields, variables and aggregates, and it walks each page's bands in turn:
 * the title and page header, then every master data band with its headers, groups, details and
 * footers, then the summary, breaking the page wherever a band does not fit and closing each page
 * with its footer. Band objects and memo texts are compiled once and cached. Texts that show the
 * total page count are either deferred and filled at the end, or filled at once when a counting
 * pass has already supplied the total; streamReport runs that pass first because its pages leave
 * for the sink as soon as they are finished.
 */
#include "engine.h"

#include "datasource.h"
#include "error.h"
#include "expression.h"
#include "format.h"
#include "template.h"

#include <QBuffer>
#include <QDate>
#include <QFontMetricsF>
#include <QImageReader>
#include <QTextLayout>

#include <deque>
#include <map>

namespace report {
namespace {

// Adds values for SUM, COUNT, AVG, MIN and MAX; min and max take the first value while count is 0,
// so they start from real data rather than from 0.
struct Accumulator
{
    double sum = 0;
    int count = 0;
    double min = 0;
    double max = 0;
    void add(const QVariant &v)
    {
        // A value that does not convert to a number adds 0.
        const double d = v.toDouble();
        if (count == 0 || d < min)
            min = d;
        if (count == 0 || d > max)
            max = d;
        sum += d;
        ++count;
    }
};

// One aggregate call of the template: where it is shown and which band's rows it counts.
struct Aggregate
{
    // Matched by node identity in findAggregate: two equal calls in different texts are separate
    // aggregates.
    NodePtr call;
    QString dataBand;    // the band whose rows it adds up
    QString shownIn;     // the band that prints it
    // A running total is not reset when the band that shows it prints.
    bool running = false;
    Accumulator acc;
};

struct CompiledMemo
{
    QList<Segment> segments;
    DisplayFormat format;
    bool late = false;   // needs the page count, known only at the end
};

struct DataBand
{
    QDomElement band;
    QString dataset;
    QList<QDomElement> headers;      // Header and group headers, outermost first
    QList<QDomElement> footers;      // group footers innermost first, then Footer
    QList<QDomElement> details;      // detail bands printed for each row
};

// A band's objects read once from the template: attributes are parsed once, not for every row.
struct CompiledObject
{
    ObjectKind kind = ObjectKind::Other;
    Item::Kind itemKind = Item::Kind::Text;
    QRectF rect;
    int frameSides = 0;
    double frameWidth = 1;
    QColor frameColor;
    QColor fill;
    QFont font;
    QColor textColor;
    int alignment = 0;
    bool wordWrap = true;
    bool stretch = false;
    // Points into m_memos; entries of a std::map keep their address as others are added.
    const CompiledMemo *memo = nullptr;
    QImage image;
};

struct CompiledBand
{
    double height = 0;
    // The band's height may grow with its stretching texts; see bandHeight.
    bool stretched = false;
    bool visible = true;
    QList<CompiledObject> objects;
};

// Where a deferred text sits (page index in m_result, item index on that page) and the page number
// at the time, so Page# in the same text still shows its own page.
struct LateText
{
    int page;
    int item;
    const CompiledMemo *memo;
    int pageNumber;
};

class Engine : public EvalContext
{
public:
    Engine(const Template &tpl, const QList<DataSource *> &sources, const QVariantMap &variables)
        : m_tpl(tpl)
    {
        // Names are stored in capitals so lookups, which compare exactly, work for any case
        // written in the template.
        for (DataSource *source : sources)
            m_sourceList.append({source->name().toUpper(), source});
        for (auto it = variables.constBegin(); it != variables.constEnd(); ++it)
            m_variables.insert(it.key().toUpper(), it.value());
    }

    // Pages go to the sink as they are finished and are not kept.
    void setSink(const PageSink *sink) { m_sink = sink; }
    // Lays out without making items: only the page count comes out.
    void setCounting() { m_counting = true; }
    // Texts showing the page count are filled in as they are placed.
    void setTotalPages(int total)
    {
        m_totalPages = total;
        m_totalKnown = true;
    }

    PreparedReport run()
    {
        const QList<QDomElement> pages = m_tpl.pages();
        if (pages.isEmpty()) {
            // An empty template previews one empty A4 page.
            m_paperMm = QSizeF(210, 297);
            startPage();
        } else {
            for (const QDomElement &page : pages)
                runPage(page);
            if (!m_totalKnown)
                resolveLateTexts();
        }
        handOver();
        return m_result;
    }

    int pagesLaidOut() const { return m_pageNumber; }

    QVariant field(const QString &dataset, const QString &name) override
    {
        // sourceNamed compares exactly with the capitalized names, so the dataset must arrive in
        // capitals; an unknown or unbound source gives an invalid QVariant.
        DataSource *source = sourceNamed(dataset);
        if (!source || !source->isBound())
            return {};
        return source->value(rowOf(dataset), name);
    }

    QVariant variable(const QString &name) override
    {
        const QString n = name.toUpper();
        // Both forms of each system name are accepted, e.g. PAGE# and PAGE.
        if (n == QLatin1String("PAGE#") || n == QLatin1String("PAGE"))
            return m_pageNumber;
        if (n == QLatin1String("TOTALPAGES#") || n == QLatin1String("TOTALPAGES"))
            return m_totalPages;
        // DATE is today's date at midnight as a date-time; TIME is text, NOW the full current
        // date-time.
        if (n == QLatin1String("DATE"))
            return QDate::currentDate().startOfDay();
        if (n == QLatin1String("TIME"))
            return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        if (n == QLatin1String("LINE#") || n == QLatin1String("LINE"))
            return m_line;
        if (n == QLatin1String("NOW"))
            return QDateTime::currentDateTime();
        // Anything else comes from the variables given to the engine; an unknown name gives an
        // invalid QVariant.
        return m_variables.value(n);
    }

    QVariant aggregate(const Node &call) override
    {
        const Aggregate *agg = findAggregate(call);
        // A call not collected for the current page yields an invalid QVariant.
        if (!agg)
            return {};
        const Accumulator &a = agg->acc;
        if (call.name == QLatin1String("COUNT"))
            return a.count;
        // AVG over no rows is 0.0 rather than a division by zero; MIN and MAX over no rows are 0.
        if (call.name == QLatin1String("AVG"))
            return a.count ? a.sum / a.count : 0.0;
        if (call.name == QLatin1String("MIN"))
            return a.min;
        if (call.name == QLatin1String("MAX"))
            return a.max;
        // SUM, and any other name, returns the sum.
        return a.sum;
    }

private:
    // A report has two or three sources: a scan is cheaper than hashing the name for every value.
    DataSource *sourceNamed(const QString &upperName) const
    {
        for (const auto &[name, source] : m_sourceList) {
            if (name == upperName)
                return source;
        }
        return nullptr;
    }

    // dataset in capitals
    int rowOf(const QString &dataset) const
    {
        // A dataset being walked reports its walked row; otherwise the source's own current row;
        // an unknown dataset gives -1.
        for (const auto &[name, row] : m_walking) {
            if (name == dataset)
                return row;
        }
        DataSource *source = sourceNamed(dataset);
        return source ? source->currentRow() : -1;
    }

    void walk(const QString &dataset, int row)
    {
        // Updated in place, so the same dataset appears once in m_walking.
        for (auto &[name, current] : m_walking) {
            if (name == dataset) {
                current = row;
                return;
            }
        }
        m_walking.append({dataset, row});
    }

    void stopWalking(const QString &dataset)
    {
        // Once removed, rowOf falls back to the source's current row.
        m_walking.removeIf([&](const std::pair<QString, int> &w) { return w.first == dataset; });
    }

    const Aggregate *findAggregate(const Node &call) const
    {
        for (const Aggregate &agg : m_aggregates) {
            if (agg.call.get() == &call)
                return &agg;
        }
        return nullptr;
    }

    const CompiledMemo &compiled(const QDomElement &memo)
    {
        // Memos with the same Name and Text share one compiled entry; the separator character
        // keeps the two parts from running together.
        const auto key = memo.attribute(QStringLiteral("Name")) + u'\x1f' + memo.attribute(QStringLiteral("Text"));
        auto it = m_memos.find(key);
        if (it != m_memos.end())
            return it->second;
        CompiledMemo c;
        c.segments = splitText(memo.attribute(QStringLiteral("Text")));
        // The kind defaults to fkText when the memo names none.
        c.format = {memo.attribute(QStringLiteral("DisplayFormat.Kind"), QStringLiteral("fkText")),
                    memo.attribute(QStringLiteral("DisplayFormat.FormatStr"))};
        if (c.format.kind == QLatin1String("fkText") && !c.format.format.isEmpty()) {
            // A format string without a kind: numbers take it.
            c.format.kind = QStringLiteral("fkNumeric");
        }
        // A memo is late when any of its expressions mentions TotalPages# or TotalPages.
        for (const Segment &s : c.segments) {
            if (s.node && (mentionsVariable(*s.node, QStringLiteral("TotalPages#"))
                           || mentionsVariable(*s.node, QStringLiteral("TotalPages"))))
                c.late = true;
        }
        // emplace hands back the stored entry, whose reference stays valid in the std::map.
        return m_memos.emplace(key, c).first->second;
    }

    QString evaluateText(const CompiledMemo &memo)
    {
        QString out;
        for (const Segment &s : memo.segments) {
            // Literal parts are copied as they are.
            if (!s.isExpression) {
                out += s.text;
                continue;
            }
            const Node &node = *s.node;
            // A bare field shows as its data shows it, unless the memo formats it.
            if (node.kind == Node::Kind::Field && !memo.format.isSet()) {
                // An unknown or unbound source adds nothing for that field.
                DataSource *source = sourceNamed(node.dataset);
                if (source && source->isBound())
                    out += source->displayText(rowOf(node.dataset), node.name);
                continue;
            }
            // Every other expression is evaluated and formatted with the memo's format.
            out += formatValue(evaluate(node, *this), memo.format);
        }
        return out;
    }

    // Every aggregate of the page, tied to the band that shows it and the band it counts.
    void collectPageAggregates(const QDomElement &page)
    {
        // Aggregates are collected per page; those of an earlier page are dropped.
        m_aggregates.clear();
        for (const QDomElement &band : m_tpl.bands(page)) {
            const QString bandName = band.attribute(QStringLiteral("Name"));
            for (const QDomElement &obj : m_tpl.objects(band)) {
                if (objectKind(obj.tagName()) != ObjectKind::Memo)
                    continue;
                // compiled() also fills the memo cache that compiledBand uses later.
                for (const Segment &s : compiled(obj).segments) {
                    QList<NodePtr> calls;
                    collectAggregates(s.node, calls);
                    for (const NodePtr &call : calls) {
                        Aggregate agg;
                        agg.call = call;
                        agg.shownIn = bandName;
                        // SUM(expr, Band[, flags]); COUNT(Band)
                        const NodePtr bandArg = call->name == QLatin1String("COUNT") ? call->args.value(0) : call->args.value(1);
                        // The band argument counts only as a bare name; otherwise the first master
                        // data band of the page is totalled.
                        agg.dataBand = bandArg && bandArg->kind == Node::Kind::Variable ? bandArg->name : m_firstDataBand;
                        const NodePtr flags = call->name == QLatin1String("COUNT") ? call->args.value(1) : call->args.value(2);
                        // Running when it totals the band that shows it, or when bit 2 of the
                        // flags is set: SUM(x, MasterData1, 2) in a page footer carries on from
                        // page to page.
                        agg.running = agg.dataBand == bandName || (flags && (flags->value.toInt() & 2));
                        m_aggregates.append(agg);
                    }
                }
            }
        }
    }

    void accumulate(const QString &dataBand)
    {
        // Totals change no band's height unless a band grows with its text: a pass that only
        // counts pages does without them.
        if (m_counting && !m_anyStretched)
            return;
        for (Aggregate &agg : m_aggregates) {
            // Band names are compared without regard to case.
            if (agg.dataBand.compare(dataBand, Qt::CaseInsensitive) != 0)
                continue;
            if (agg.call->name == QLatin1String("COUNT")) {
                // COUNT adds one per row whatever its arguments.
                agg.acc.add(1);
                continue;
            }
            const NodePtr expr = agg.call->args.value(0);
            // A call without a first argument adds nothing.
            if (expr)
                agg.acc.add(evaluate(*expr, *this));
        }
    }

    void resetShownIn(const QString &band)
    {
        for (Aggregate &agg : m_aggregates) {
            // After a band prints, its non-running totals start again, so a group footer shows the
            // rows of its own group.
            if (!agg.running && agg.shownIn == band)
                agg.acc = Accumulator();
        }
    }

    QList<DataBand> structure(const QList<QDomElement> &bands)
    {
        // Groups the bands into master data units: headers seen before a master data band belong
        // to it, details and footers after it belong to the last one; any seen before the first
        // master data band are dropped, and other kinds are left to runPage.
        QList<DataBand> out;
        QList<QDomElement> pendingHeaders;
        for (const QDomElement &band : bands) {
            switch (bandKind(band.tagName())) {
            case BandKind::Header:
            case BandKind::GroupHeader:
                pendingHeaders.append(band);
                break;
            case BandKind::MasterData: {
                DataBand d;
                d.band = band;
                // DataSetName is read first, DataSet when it is missing.
                d.dataset = band.attribute(QStringLiteral("DataSetName"), band.attribute(QStringLiteral("DataSet")));
                d.headers = pendingHeaders;
                pendingHeaders.clear();
                out.append(d);
                break;
            }
            case BandKind::DetailData:
                if (!out.isEmpty())
                    out.last().details.append(band);
                break;
            case BandKind::GroupFooter:
            case BandKind::Footer:
                if (!out.isEmpty())
                    out.last().footers.append(band);
                break;
            default:
                break;
            }
        }
        return out;
    }

    const CompiledBand &compiledBand(const QDomElement &band)
    {
        // Found by element identity: a band is looked up several times for every row, and a key
        // built from its attributes each time was a visible share of the layout.
        for (const auto &[element, compiled] : m_bands) {
            // A linear scan by element identity.
            if (element == band)
                return compiled;
        }
        CompiledBand b;
        // A negative height prints as nothing rather than over the band before it.
        b.height = std::max(0.0, number(band, QStringLiteral("Height")));
        b.stretched = flag(band, QStringLiteral("Stretched"), false);
        b.visible = flag(band, QStringLiteral("Visible"), true);
        for (const QDomElement &obj : m_tpl.objects(band)) {
            // Invisible objects are left out of the compiled band altogether.
            if (!flag(obj, QStringLiteral("Visible"), true))
                continue;
            CompiledObject o;
            o.kind = objectKind(obj.tagName());
            if (o.kind == ObjectKind::Other)
                continue;  // bar codes, charts and the like are kept in the file, not drawn
            // The rectangle stays in band coordinates; placeBand moves it onto the page.
            o.rect = QRectF(number(obj, QStringLiteral("Left")), number(obj, QStringLiteral("Top")),
                            number(obj, QStringLiteral("Width")), number(obj, QStringLiteral("Height")));
            o.frameSides = int(number(obj, QStringLiteral("Frame.Typ"), 0));
            o.frameWidth = number(obj, QStringLiteral("Frame.Width"), 1);
            o.frameColor = color(obj, QStringLiteral("Frame.Color"), Qt::black);
            // Without a Color attribute the fill is an invalid QColor.
            o.fill = color(obj, QStringLiteral("Color"), QColor());
            switch (o.kind) {
            case ObjectKind::Memo:
                o.memo = &compiled(obj);
                o.font = sharedFont(font(obj));
                o.textColor = color(obj, QStringLiteral("Font.Color"), Qt::black);
                o.alignment = int(alignment(obj));
                o.wordWrap = flag(obj, QStringLiteral("WordWrap"), true);
                // Either stretch mode makes the text take part in growing the band.
                o.stretch = obj.attribute(QStringLiteral("StretchMode")) == QLatin1String("smActualHeight")
                            || obj.attribute(QStringLiteral("StretchMode")) == QLatin1String("smMaxHeight");
                break;
            case ObjectKind::Line:
                o.itemKind = Item::Kind::Line;
                // A non-diagonal line keeps only its longer side: a 100 x 3 box becomes a
                // horizontal 100 x 0 line, a 2 x 50 box a vertical one.
                if (!flag(obj, QStringLiteral("Diagonal"), false)) {
                    if (o.rect.width() < o.rect.height())
                        o.rect.setWidth(0);
                    else
                        o.rect.setHeight(0);
                }
                // Lines and shapes draw without a frame.
                o.frameSides = 0;
                break;
            case ObjectKind::Shape: {
                const QString shape = obj.attribute(QStringLiteral("Shape"), QStringLiteral("skRectangle"));
                // Any shape other than an ellipse or a rounded rectangle draws as a rectangle.
                o.itemKind = shape == QLatin1String("skEllipse") ? Item::Kind::Ellipse
                             : shape == QLatin1String("skRoundRectangle") ? Item::Kind::RoundRect
                                                                          : Item::Kind::Rect;
                o.frameSides = 0;
                break;
            }
            case ObjectKind::Picture:
                o.itemKind = Item::Kind::Image;
                o.image = boundPicture(obj);
                break;
            case ObjectKind::Other:
                break;
            }
            b.objects.append(o);
        }
        return m_bands.emplace_back(band, std::move(b)).second;
    }

    // Equal fonts share one instance, so painting can tell at once that the font did not change.
    QFont sharedFont(const QFont &f)
    {
        // QFont::key identifies the font's attributes, so equal fonts map to one stored copy.
        const QString key = f.key();
        auto it = m_fonts.find(key);
        if (it == m_fonts.end())
            it = m_fonts.emplace(key, f).first;
        return it->second;
    }

    double bandHeight(const QDomElement &band)
    {
        const CompiledBand &b = compiledBand(band);
        double height = b.height;
        // A band that is not stretched always has its template height.
        if (!b.stretched)
            return height;
        for (const CompiledObject &o : b.objects) {
            if (!o.stretch)
                continue;
            const QString text = evaluateText(*o.memo);
            // Each stretching text is measured word-wrapped in its width less 4 (at least 1), plus
            // 2: a text at top 4, 18 high, needing 40 gives 42, so the band becomes at least 46.
            const double needed = QFontMetricsF(o.font).boundingRect(QRectF(0, 0, std::max(1.0, o.rect.width() - 4), 1e6),
                                                                     Qt::TextWordWrap, text).height() + 2;
            // The band takes the largest bottom any stretching text needs, never less than its own
            // height.
            height = std::max(height, o.rect.top() + std::max(needed, o.rect.height()));
        }
        return height;
    }

    // A finished page leaves for the sink, when there is one, and is not kept.
    void handOver()
    {
        // Only the last page goes to the sink and the list is emptied, so a sink leaves at most
        // one page in memory.
        if (m_sink && !m_result.pages.isEmpty()) {
            (*m_sink)(std::move(m_result.pages.last()));
            m_result.pages.clear();
        }
    }

    void startPage()
    {
        handOver();
        // A new page takes the current paper size and starts with no items.
        m_result.pages.append({m_paperMm, {}});
        ++m_pageNumber;
    }

    void newPage()
    {
        startPage();
        m_y = m_top;
        // A page header is placed without a fit check and before m_bodyStart is set, so the body
        // starts below it.
        if (!m_pageHeader.isNull())
            placeBand(m_pageHeader);
        m_bodyStart = m_y;
    }

    void finishPage()
    {
        if (!m_pageFooter.isNull()) {
            const double h = std::max(0.0, number(m_pageFooter, QStringLiteral("Height")));
            // The page footer is pinned to the bottom margin wherever the content ended.
            m_y = m_bottom - h;
            placeBand(m_pageFooter);
            // Totals shown in the page footer start again after each page, unless running.
            resetShownIn(m_pageFooter.attribute(QStringLiteral("Name")));
        }
    }

    double available() const
    {
        // The room left between the current position and the top of the page footer.
        const double footer = m_pageFooter.isNull() ? 0 : std::max(0.0, number(m_pageFooter, QStringLiteral("Height")));
        return m_bottom - footer - m_y;
    }

    // Prints a band at the current position, on a new page when it does not fit.
    void printBand(const QDomElement &band)
    {
        // An invisible band prints nothing, takes no room and resets no totals.
        if (!compiledBand(band).visible)
            return;
        const double h = bandHeight(band);
        makeRoom(h);
        placeBand(band, h);
        resetShownIn(band.attribute(QStringLiteral("Name")));
    }

    // Starts a new page when h does not fit on this one (a band taller than a page goes whole).
    void makeRoom(double h)
    {
        // A page breaks only when something already stands below the body start (0.5 of
        // tolerance), so a band taller than a page does not open one empty page after another.
        if (h > available() && m_y > m_bodyStart + 0.5) {
            finishPage();
            newPage();
            // Headers marked ReprintOnNewPage follow the page header on each new page.
            for (const QDomElement &header : m_reprint)
                placeBand(header);
        }
    }

    void placeBand(const QDomElement &band, double height = -1)
    {
        const CompiledBand &b = compiledBand(band);
        // A negative height, the default, means the band's height is worked out here.
        const double h = height >= 0 ? height : bandHeight(band);
        // The counting pass only moves the position down.
        if (m_counting) {
            m_y += h;
            return;
        }
        PreparedPage &page = m_result.pages.last();
        for (const CompiledObject &o : b.objects) {
            Item item;
            item.kind = o.itemKind;
            // From band coordinates to the page: shifted by the left margin and the current
            // position.
            item.rect = o.rect.translated(m_left, m_y);
            item.frameSides = o.frameSides;
            item.frameWidth = o.frameWidth;
            item.frameColor = o.frameColor;
            item.fill = o.fill;
            if (o.kind == ObjectKind::Memo) {
                // Pages handed to a sink cannot be revisited: their late texts are filled at once.
                const bool defer = o.memo->late && !m_totalKnown && !m_sink;
                item.text = defer ? QString() : evaluateText(*o.memo);
                item.font = o.font;
                item.textColor = o.textColor;
                item.alignment = o.alignment;
                item.wordWrap = o.wordWrap;
                // A stretching text in a stretched band reaches down to the band's bottom.
                if (b.stretched && o.stretch)
                    item.rect.setHeight(std::max(item.rect.height(), h - o.rect.top()));
                if (defer)
                    m_late.append({int(m_result.pages.size()) - 1, int(page.items.size()), o.memo, m_pageNumber});
            } else if (o.kind == ObjectKind::Picture) {
                item.image = o.image;
            }
            page.items.append(item);
        }
        m_y += h;
    }

    // A picture bound to a variable (Variable="Firma.Logo": the image's bytes) shows that image, or
    // nothing when it is empty or no image; any other shows what the template holds.
    QImage boundPicture(const QDomElement &obj) const
    {
        const QString variable = obj.attribute(QStringLiteral("Variable"));
        // Without a Variable attribute the picture stored in the template is shown.
        if (variable.isEmpty())
            return picture(obj);
        QImage image;
        // Empty bytes, or bytes that are no image, give a null image.
        image.loadFromData(m_variables.value(variable.toUpper()).toByteArray());
        return image;
    }

    static QImage picture(const QDomElement &obj)
    {
        // Picture.PropData is read first, Picture.Data when it is empty, both as hex text.
        QByteArray bytes = QByteArray::fromHex(obj.attribute(QStringLiteral("Picture.PropData")).toLatin1());
        if (bytes.isEmpty())
            bytes = QByteArray::fromHex(obj.attribute(QStringLiteral("Picture.Data")).toLatin1());
        // The bytes may start with the name of the class that wrote them; the image follows.
        for (const QByteArray &signature : {QByteArray("\x89PNG"), QByteArray("\xFF\xD8\xFF"), QByteArray("BM"),
                                            QByteArray("GIF8")}) {
            // Each signature is tried in turn and the image loads from where one is found; when
            // none loads, the picture is a null image.
            const qsizetype at = bytes.indexOf(signature);
            if (at >= 0) {
                QImage image;
                if (image.loadFromData(bytes.mid(at)))
                    return image;
            }
        }
        return {};
    }

    void runDataBand(const DataBand &d)
    {
        DataSource *source = sourceNamed(d.dataset.toUpper());
        int rows = 0;
        if (source && source->isBound()) {
            source->open();
            // A bound source prints its current row alone (none when it has no current row) under
            // CurrentRowOnly, otherwise all its rows.
            rows = flag(d.band, QStringLiteral("CurrentRowOnly"), false) ? (source->currentRow() >= 0 ? 1 : 0)
                                                                        : source->rowCount();
        } else if (d.dataset.isEmpty()) {
            // A band without a dataset prints RowCount empty rows: above kMaxRowCount it throws,
            // below 0 it prints none. A named but unknown or unbound source prints no rows.
            const double count = number(d.band, QStringLiteral("RowCount"), 0);
            if (count > kMaxRowCount)
                throw Error(QStringLiteral("\"%1\" bandının satır sayısı (RowCount) en çok %2 olabilir.")
                                .arg(d.band.attribute(QStringLiteral("Name")))
                                .arg(kMaxRowCount));
            rows = std::max(0, int(count));
        }
        const QString name = d.band.attribute(QStringLiteral("Name"));
        QList<QDomElement> groups;
        QDomElement header;
        // Group headers are kept in order, outermost first; of plain headers the last one wins.
        for (const QDomElement &h : d.headers) {
            if (bandKind(h.tagName()) == BandKind::GroupHeader)
                groups.append(h);
            else
                header = h;
        }
        QList<QDomElement> groupFooters;
        QDomElement footer;
        // Group footers keep their order, innermost first; of plain footers the last one wins.
        for (const QDomElement &f : d.footers) {
            if (bandKind(f.tagName()) == BandKind::GroupFooter)
                groupFooters.append(f);
            else
                footer = f;
        }
        // With no rows the header is dropped unless the data band has PrintIfDetailEmpty or the
        // header has PrintIfEmpty.
        if (rows == 0 && flag(d.band, QStringLiteral("PrintIfDetailEmpty"), false) == false && !header.isNull()
            && !flag(header, QStringLiteral("PrintIfEmpty"), false)) {
            header = QDomElement();
        }
        if (!header.isNull()) {
            printBand(header);
            // The header is reprinted on each new page until this band is finished.
            if (flag(header, QStringLiteral("ReprintOnNewPage"), false))
                m_reprint.append(header);
        }
        QList<QVariant> groupValues(groups.size());
        const QString datasetKey = d.dataset.toUpper();
        for (int row = 0; row < rows; ++row) {
            // Under CurrentRowOnly each printed row is the source's current row.
            const int sourceRow = flag(d.band, QStringLiteral("CurrentRowOnly"), false) && source ? source->currentRow() : row;
            walk(datasetKey, sourceRow);
            // Line# counts printed rows from 1.
            m_line = row + 1;
            // A changed group value closes the inner groups and opens new ones.
            int changed = int(groups.size());
            for (int g = 0; g < groups.size(); ++g) {
                const QString condition = groups.at(g).attribute(QStringLiteral("Condition"));
                // An empty condition gives an invalid QVariant, so such a group opens on row 0 and
                // never changes again; parsed conditions are cached.
                const QVariant value = condition.isEmpty() ? QVariant() : evaluate(*parseCondition(condition), *this);
                // changed ends as the outermost group whose value changed; row 0 opens every
                // group. With groups Country and City, a row where only the city changes gives 1:
                // the City footer, then a new City header.
                if (row == 0 || value != groupValues.at(g)) {
                    changed = std::min(changed, int(g));
                }
                groupValues[g] = value;
            }
            if (row > 0 && changed < groups.size()) {
                // Footers of the closed groups use the previous row's values.
                walk(datasetKey, flag(d.band, QStringLiteral("CurrentRowOnly"), false) ? sourceRow : row - 1);
                closeGroups(groups.size(), changed, groupFooters);
                // The walk goes back to the current row before the group headers and the row
                // print.
                walk(datasetKey, sourceRow);
            }
            // Group headers print from the changed group inward.
            for (int g = changed; g < groups.size(); ++g)
                printBand(groups.at(g));
            // The page breaks before the row is counted: what a page footer carries forward, and
            // the next page header brings, is the total of the rows on the pages before.
            if (compiledBand(d.band).visible)
                makeRoom(bandHeight(d.band));
            // The row is added before the data band prints, so the band's own totals include it.
            accumulate(name);
            printBand(d.band);
            // Every detail band runs all its rows once for each master row.
            for (const QDomElement &detail : d.details)
                runDetail(detail);
        }
        if (rows > 0) {
            // After the last row every open group closes, with the last row's values.
            walk(datasetKey, flag(d.band, QStringLiteral("CurrentRowOnly"), false) && source ? source->currentRow() : rows - 1);
            closeGroups(groups.size(), 0, groupFooters);
        }
        stopWalking(datasetKey);
        // The header stops being reprinted once its data band ends.
        m_reprint.removeAll(header);
        // The footer prints when there were rows, or when PrintIfEmpty (true by default) allows it
        // with none.
        if (!footer.isNull() && (rows > 0 || flag(footer, QStringLiteral("PrintIfEmpty"), true)))
            printBand(footer);
    }

    // Group footers follow the data band innermost first: footer i closes group (count - 1 - i).
    void closeGroups(qsizetype count, int from, const QList<QDomElement> &footers)
    {
        // With 3 groups closing from 1: group 2 takes footer 0 and group 1 takes footer 1; groups
        // without a footer print nothing.
        for (qsizetype g = count - 1; g >= from; --g) {
            const qsizetype index = count - 1 - g;
            if (index < footers.size())
                printBand(footers.at(index));
        }
    }

    void runDetail(const QDomElement &detail)
    {
        const QString dataset = detail.attribute(QStringLiteral("DataSetName"));
        DataSource *source = sourceNamed(dataset.toUpper());
        // A detail band whose source is unknown or unbound prints nothing.
        if (!source || !source->isBound())
            return;
        source->open();
        const int rows = source->rowCount();
        for (int row = 0; row < rows; ++row) {
            walk(dataset.toUpper(), row);
            // Detail rows are counted under the detail band's name.
            accumulate(detail.attribute(QStringLiteral("Name")));
            printBand(detail);
        }
        stopWalking(dataset.toUpper());
    }

    NodePtr parseCondition(const QString &condition)
    {
        auto it = m_conditions.find(condition);
        // Each condition text is parsed once and the node reused on every row.
        if (it == m_conditions.end())
            it = m_conditions.emplace(condition, parseExpression(condition)).first;
        return it->second;
    }

    void runPage(const QDomElement &page)
    {
        double widthMm = number(page, QStringLiteral("PaperWidth"), 210);
        double heightMm = number(page, QStringLiteral("PaperHeight"), 297);
        const bool landscape = page.attribute(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
        // As in page setup, the orientation decides which side is the longer.
        if (landscape != (widthMm > heightMm))
            std::swap(widthMm, heightMm);
        m_paperMm = QSizeF(widthMm, heightMm);
        // Margins are converted to page units; m_bottom is the lowest position any band may reach.
        m_left = number(page, QStringLiteral("LeftMargin"), 10) * kPxPerMm;
        m_top = number(page, QStringLiteral("TopMargin"), 10) * kPxPerMm;
        m_bottom = (heightMm - number(page, QStringLiteral("BottomMargin"), 10)) * kPxPerMm;

        const QList<QDomElement> bands = m_tpl.bands(page);
        QDomElement title, summary;
        // Page header, footer and first data band are reset for each page of the template.
        m_pageHeader = m_pageFooter = QDomElement();
        m_firstDataBand.clear();
        for (const QDomElement &band : bands) {
            switch (bandKind(band.tagName())) {
            case BandKind::ReportTitle:
                title = band;
                break;
            case BandKind::ReportSummary:
                summary = band;
                break;
            case BandKind::PageHeader:
                m_pageHeader = band;
                break;
            case BandKind::PageFooter:
                m_pageFooter = band;
                break;
            case BandKind::MasterData:
                // The first master data band is the one an aggregate without a band argument
                // totals.
                if (m_firstDataBand.isEmpty())
                    m_firstDataBand = band.attribute(QStringLiteral("Name"));
                break;
            default:
                break;
            }
        }
        // Geometry is checked before anything is laid out, so a bad page throws before any page
        // exists.
        checkGeometry(title);
        collectPageAggregates(page);
        m_anyStretched = false;
        // This also compiles every band of the page up front.
        for (const QDomElement &band : bands)
            m_anyStretched = m_anyStretched || compiledBand(band).stretched;

        // The title comes first on the first page; the page header follows it.
        startPage();
        m_y = m_top;
        if (!title.isNull())
            placeBand(title);
        if (!m_pageHeader.isNull())
            placeBand(m_pageHeader);
        m_bodyStart = m_y;
        // Data bands run in template order, each with its headers and footers.
        for (const DataBand &d : structure(bands))
            runDataBand(d);
        if (!summary.isNull())
            printBand(summary);
        // The last page of this template page gets its footer here; earlier ones got theirs in
        // makeRoom.
        finishPage();
    }

    // A page that cannot print is refused with the reason, instead of rows drawn off the paper.
    void checkGeometry(const QDomElement &title) const
    {
        if (m_paperMm.width() < 10 || m_paperMm.height() < 10)
            throw Error(QStringLiteral("Rapor sayfasının kağıt boyutu geçersiz (%1 x %2 mm).")
                            .arg(m_paperMm.width())
                            .arg(m_paperMm.height()));
        const double header = m_pageHeader.isNull() ? 0 : std::max(0.0, number(m_pageHeader, QStringLiteral("Height")));
        const double footer = m_pageFooter.isNull() ? 0 : std::max(0.0, number(m_pageFooter, QStringLiteral("Height")));
        const double titleHeight = title.isNull() ? 0 : std::max(0.0, number(title, QStringLiteral("Height")));
        if (m_bottom - m_top <= 0)
            throw Error(QStringLiteral("Rapor sayfasının kenar boşlukları kağıttan büyük."));
        // Title, page header and page footer together must leave room for rows: with A4 and 10 mm
        // margins the body is 277 mm times kPxPerMm, and their heights must add up to less.
        if (header + footer + titleHeight >= m_bottom - m_top)
            throw Error(QStringLiteral("Rapor sayfasının başlık, sayfa üstü ve sayfa altı bantları sayfaya sığmıyor; "
                                       "satırlara yer kalmıyor. Bantları tasarımda kısaltın."));
    }

    void resolveLateTexts()
    {
        // Runs only without a sink, so every page is still in m_result and their number is the
        // total.
        m_totalPages = int(m_result.pages.size());
        for (const LateText &late : m_late) {
            // Page# in a deferred text shows the page it stands on, not the last one.
            m_pageNumber = late.pageNumber;
            m_result.pages[late.page].items[late.item].text = evaluateText(*late.memo);
        }
    }

    const Template &m_tpl;
    QList<std::pair<QString, DataSource *>> m_sourceList;
    // The row each data source stands on while its band is walked.
    QList<std::pair<QString, int>> m_walking;
    std::map<QString, CompiledMemo> m_memos;
    std::map<QString, NodePtr> m_conditions;
    // A deque: references handed out stay valid as bands are added.
    std::deque<std::pair<QDomElement, CompiledBand>> m_bands;
    std::map<QString, QFont> m_fonts;
    QList<Aggregate> m_aggregates;
    QList<LateText> m_late;
    QList<QDomElement> m_reprint;
    PreparedReport m_result;
    QDomElement m_pageHeader;
    QDomElement m_pageFooter;
    QString m_firstDataBand;
    QSizeF m_paperMm;
    double m_left = 0;
    double m_top = 0;
    double m_bottom = 0;
    double m_y = 0;
    double m_bodyStart = 0;
    int m_pageNumber = 0;
    int m_totalPages = 0;
    int m_line = 0;
    QVariantMap m_variables;
    const PageSink *m_sink = nullptr;
    bool m_counting = false;
    bool m_anyStretched = false;
    bool m_totalKnown = false;
};

bool showsPageCount(const Template &tpl)
{
    for (const QDomElement &page : tpl.pages()) {
        for (const QDomElement &band : tpl.bands(page)) {
            for (const QDomElement &obj : tpl.objects(band)) {
                // A plain substring test without regard to case, so any Text containing the word
                // counts, expression or not.
                if (obj.attribute(QStringLiteral("Text")).contains(QLatin1String("TotalPages"), Qt::CaseInsensitive))
                    return true;
            }
        }
    }
    return false;
}

}

PreparedReport prepareReport(const Template &tpl, const QList<DataSource *> &sources, const QVariantMap &variables)
{
    // One pass with every page kept; texts showing the page count are filled in at the end.
    return Engine(tpl, sources, variables).run();
}

int streamReport(const Template &tpl, const QList<DataSource *> &sources, const QVariantMap &variables,
                 const PageSink &sink, int *knownTotal)
{
    // Pages leave for the sink as they finish, so the page count must be known before the first
    // one is written.
    Engine engine(tpl, sources, variables);
    engine.setSink(&sink);
    // -1 tells the caller that no counting pass ran.
    if (knownTotal)
        *knownTotal = -1;
    if (showsPageCount(tpl)) {
        // The count is known before the first page is written: a first pass that only measures.
        Engine counter(tpl, sources, variables);
        counter.setCounting();
        counter.run();
        engine.setTotalPages(counter.pagesLaidOut());
        if (knownTotal)
            *knownTotal = counter.pagesLaidOut();
    }
    engine.run();
    // The number of pages laid out, which the sink has received one by one.
    return engine.pagesLaidOut();
}

}
