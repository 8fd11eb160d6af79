/*
 * Reads, edits and writes band-report templates held as a DOM tree, and converts the tree's string
 * attributes to and from numbers, flags, colours, fonts, alignments and rectangles. Loading first
 * streams the XML once to enforce the depth limit and record each element's attribute order, then
 * parses it into the DOM. Saving walks the DOM with a stream writer, putting attributes back in
 * that recorded order under a UTF-8 declaration. Pages, bands and objects are found by tag among
 * direct children, and each added element gets a name that is unique across the whole document,
 * checked through findByName.
 */
#include "template.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "error.h"

#include <ui/smallfile.h>

#include <QFile>
#include <QSaveFile>

namespace report {
namespace {

// Pairs each band kind with the element tag that stands for it in the file and the caption shown
// in the designer; the three lookups below all search this one table, so a new kind needs only a
// new row.
struct BandName
{
    BandKind kind;
    const char *tag;
    const char *title;
};

const BandName kBands[] = {
    {BandKind::ReportTitle, "TfrxReportTitle", "Rapor Başlığı"},
    {BandKind::PageHeader, "TfrxPageHeader", "Sayfa Başlığı"},
    {BandKind::Header, "TfrxHeader", "Veri Başlığı"},
    {BandKind::GroupHeader, "TfrxGroupHeader", "Grup Başlığı"},
    {BandKind::MasterData, "TfrxMasterData", "Ana Veri"},
    {BandKind::DetailData, "TfrxDetailData", "Detay Veri"},
    {BandKind::GroupFooter, "TfrxGroupFooter", "Grup Altlığı"},
    {BandKind::Footer, "TfrxFooter", "Veri Altlığı"},
    {BandKind::ReportSummary, "TfrxReportSummary", "Rapor Özeti"},
    {BandKind::PageFooter, "TfrxPageFooter", "Sayfa Altlığı"},
};

}

BandKind bandKind(const QString &tag)
{
    // Linear search over the table; a tag that names no band, including an object tag such as
    // TfrxMemoView, gives BandKind::None, which bands() and objects() use to tell bands from
    // objects.
    for (const BandName &b : kBands) {
        if (tag == QLatin1String(b.tag))
            return b.kind;
    }
    return BandKind::None;
}

QString bandTag(BandKind kind)
{
    for (const BandName &b : kBands) {
        if (b.kind == kind)
            return QString::fromLatin1(b.tag);
    }
    // Reached only for BandKind::None, which has no row, so the caller gets an empty tag.
    return {};
}

QString bandTitle(BandKind kind)
{
    for (const BandName &b : kBands) {
        // The titles contain Turkish letters and are decoded as UTF-8, while the plain-ASCII tags
        // use Latin-1.
        if (b.kind == kind)
            return QString::fromUtf8(b.title);
    }
    return {};
}

ObjectKind objectKind(const QString &tag)
{
    // TfrxSysMemoView is treated as a memo as well; any tag not listed, unknown ones included, is
    // Other.
    if (tag == QLatin1String("TfrxMemoView") || tag == QLatin1String("TfrxSysMemoView"))
        return ObjectKind::Memo;
    if (tag == QLatin1String("TfrxLineView"))
        return ObjectKind::Line;
    if (tag == QLatin1String("TfrxShapeView"))
        return ObjectKind::Shape;
    if (tag == QLatin1String("TfrxPictureView"))
        return ObjectKind::Picture;
    return ObjectKind::Other;
}

double number(const QDomElement &e, const QString &name, double fallback)
{
    bool ok = false;
    const double value = e.attribute(name).toDouble(&ok);
    // Every number of a template is a size, a position, a count or a code: NaN and infinities mean
    // nothing, and anything beyond a million could not be laid out or converted to int anyway.
    if (!ok || !std::isfinite(value))
        return fallback;
    // Example: a Width of 2e9 reads as 1e6 and one of -5e7 as -1e6; a missing or non-numeric
    // attribute returns fallback before clamping is reached.
    return std::clamp(value, -kMaxTemplateNumber, kMaxTemplateNumber);
}

void setNumber(QDomElement &e, const QString &name, double value)
{
    // Ten significant digits keep a derived size such as 190 × 96 / 25.4 = 718.1102362… as
    // 718.1102362 without writing out binary noise.
    e.setAttribute(name, QString::number(value, 'g', 10));
}

bool flag(const QDomElement &e, const QString &name, bool fallback)
{
    const QString value = e.attribute(name);
    // Case is ignored, so "true" and "TRUE" both count; an empty, missing or other value gives
    // fallback.
    if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

QColor color(const QDomElement &e, const QString &name, const QColor &fallback)
{
    bool ok = false;
    const qlonglong value = e.attribute(name).toLongLong(&ok);
    // clNone (0x1FFFFFFF) and system colours (negative) fall back.
    if (!ok || value < 0 || value > 0xFFFFFF)
        return fallback;
    // The low byte is red and the third byte is blue: 255 gives pure red and 16711680 (0xFF0000)
    // gives pure blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

void setColor(QDomElement &e, const QString &name, const QColor &colour)
{
    if (!colour.isValid()) {
        // An invalid colour is stored as 536870911, the clNone value that color() rejects, so it
        // reads back as the caller's fallback.
        e.setAttribute(name, QStringLiteral("536870911"));
        return;
    }
    // Packs the channels in the same byte order color() reads: red 255, green 128, blue 0 is
    // written as 33023.
    e.setAttribute(name, QString::number(colour.red() | (colour.green() << 8) | (colour.blue() << 16)));
}

QFont font(const QDomElement &e)
{
    QFont f(e.attribute(QStringLiteral("Font.Name"), QStringLiteral("Arial")));
    // The default of -13 produces a 13 px font.
    const double height = number(e, QStringLiteral("Font.Height"), -13);
    // Negative heights are pixels; positive ones are cell heights, near enough as pixels.
    f.setPixelSize(int(std::clamp(std::abs(height), 1.0, 1000.0)));
    // Only the four low bits count: 1 bold, 2 italic, 4 underline, 8 strike-out, so a style of 5
    // is bold and underlined.
    const int style = int(number(e, QStringLiteral("Font.Style"), 0)) & 15;
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    return f;
}

void setFont(QDomElement &e, const QFont &f)
{
    e.setAttribute(QStringLiteral("Font.Name"), f.family());
    // The height is always written negative, as pixels; a point-sized font is converted at 96 dpi,
    // so 10 pt becomes int(13.33) = 13 and is written as -13, and the value never falls below 1.
    e.setAttribute(QStringLiteral("Font.Height"), QString::number(-std::max(1, f.pixelSize() > 0 ? f.pixelSize() : int(f.pointSizeF() * 96 / 72))));
    e.setAttribute(QStringLiteral("Font.Style"), QString::number((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0)
                                                                 | (f.strikeOut() ? 8 : 0)));
    e.setAttribute(QStringLiteral("ParentFont"), QStringLiteral("False"));
}

Qt::Alignment alignment(const QDomElement &e)
{
    Qt::Alignment a;
    // Missing and unrecognised values both fall back to left and top.
    const QString h = e.attribute(QStringLiteral("HAlign"), QStringLiteral("haLeft"));
    if (h == QLatin1String("haRight"))
        a |= Qt::AlignRight;
    else if (h == QLatin1String("haCenter"))
        a |= Qt::AlignHCenter;
    else if (h == QLatin1String("haBlock"))
        a |= Qt::AlignJustify;
    else
        a |= Qt::AlignLeft;
    const QString v = e.attribute(QStringLiteral("VAlign"), QStringLiteral("vaTop"));
    if (v == QLatin1String("vaCenter"))
        a |= Qt::AlignVCenter;
    else if (v == QLatin1String("vaBottom"))
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignTop;
    return a;
}

QList<QLineF> frameLines(const QRectF &r, int sides)
{
    QList<QLineF> lines;
    // Lines come out in the order left, right, top, bottom for whichever bits are set: sides 5
    // gives the left edge and then the top edge, and 0 gives an empty list.
    if (sides & kFrameLeft)
        lines.append(QLineF(r.topLeft(), r.bottomLeft()));
    if (sides & kFrameRight)
        lines.append(QLineF(r.topRight(), r.bottomRight()));
    if (sides & kFrameTop)
        lines.append(QLineF(r.topLeft(), r.topRight()));
    if (sides & kFrameBottom)
        lines.append(QLineF(r.bottomLeft(), r.bottomRight()));
    return lines;
}

QRectF objectRect(const QDomElement &e)
{
    // Any missing coordinate reads as 0 through number's default fallback.
    return QRectF(number(e, QStringLiteral("Left")), number(e, QStringLiteral("Top")), number(e, QStringLiteral("Width")),
                  number(e, QStringLiteral("Height")));
}

void setObjectRect(QDomElement &e, const QRectF &r)
{
    // Each value is rounded to two decimals before writing, so 12.3456 becomes 12.35.
    setNumber(e, QStringLiteral("Left"), std::round(r.left() * 100) / 100);
    setNumber(e, QStringLiteral("Top"), std::round(r.top() * 100) / 100);
    setNumber(e, QStringLiteral("Width"), std::round(r.width() * 100) / 100);
    setNumber(e, QStringLiteral("Height"), std::round(r.height() * 100) / 100);
}

Template::Template()
{
    clear();
}

void Template::clear()
{
    // Every piece of loaded state is reset, including the recorded attribute orders and the
    // standalone value, so nothing from a previous file reaches the next toXml.
    m_doc = QDomDocument();
    m_fileName.clear();
    m_orderByName.clear();
    m_orderByTag.clear();
    m_standalone.clear();
}

bool Template::isEmpty() const
{
    // A template with no root element also counts as empty, because pages() finds nothing under a
    // null root.
    return pages().isEmpty();
}

void Template::ensureRoot()
{
    // Only a template without a root gets one, so calling this before every add never replaces a
    // loaded report.
    if (!m_doc.documentElement().isNull())
        return;
    m_doc.appendChild(m_doc.createProcessingInstruction(QStringLiteral("xml"),
                                                        QStringLiteral("version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"")));
    // Recorded so that toXml writes standalone="no" again, matching this declaration.
    m_standalone = QStringLiteral("no");
    QDomElement root = m_doc.createElement(QStringLiteral("TfrxReport"));
    root.setAttribute(QStringLiteral("Version"), QStringLiteral("5.0"));
    root.setAttribute(QStringLiteral("PreviewOptions.Zoom"), QStringLiteral("1"));
    root.setAttribute(QStringLiteral("PrintOptions.Printer"), QStringLiteral("Default"));
    m_doc.appendChild(root);
}

bool Template::load(const QString &path)
{
    // Clearing first means a missing file returns false with the template already empty, and
    // m_fileName stays empty if reading or parsing throws.
    clear();
    const ui::SmallFile file = ui::readSmallFile(path, kMaxTemplateBytes);
    if (file.status == ui::SmallFile::Status::Missing)
        return false;
    // Any status other than Missing that is not ok becomes an Error carrying the reader's problem
    // text.
    if (!file.ok())
        throw Error(QStringLiteral("Rapor şablonu okunamadı: %1").arg(file.problem));
    loadXml(file.bytes);
    m_fileName = path;
    return true;
}

void Template::loadXml(const QByteArray &xml)
{
    clear();
    // Read once as a stream first (no recursion): the depth is checked before the DOM, which
    // recurses, sees the text; and the attributes' order is noted.
    recordAttributeOrder(xml);
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(xml, &message, &line, &column))
        throw Error(QStringLiteral("Rapor şablonu bozuk (satır %1, sütun %2): %3").arg(line).arg(column).arg(message));
    // A well-formed file with any other root element is rejected before m_doc is replaced, so the
    // template stays empty.
    if (doc.documentElement().tagName() != QLatin1String("TfrxReport"))
        throw Error(QStringLiteral("Bu dosya bir rapor şablonu değil (kök öğe: %1).").arg(doc.documentElement().tagName()));
    m_doc = doc;
    // The declaration's standalone is kept; its encoding becomes the one the file is written in.
    const QDomNode first = m_doc.firstChild();
    if (first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml")) {
        // Captures the quoted value after standalone=, with either quote style; a declaration
        // without it leaves m_standalone empty, and toXml then leaves the attribute out.
        static const QRegularExpression standalone(QStringLiteral("standalone\\s*=\\s*[\"']([^\"']*)[\"']"));
        m_standalone = standalone.match(first.toProcessingInstruction().data()).captured(1);
    }
}

void Template::recordAttributeOrder(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // Depth counts open elements: each start adds one and each end removes one, so siblings do not
    // raise the count, and the 65th nested level throws.
    int depth = 0;
    // A malformed document makes the reader stop with an error, which ends this loop; setContent
    // then reports that error with its position.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement)
            --depth;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++depth > kMaxTemplateDepth)
            throw Error(QStringLiteral("Rapor şablonu çok derin iç içe öğeler içeriyor (en çok %1 düzey).").arg(kMaxTemplateDepth));
        const QString tag = reader.name().toString();
        QStringList names;
        for (const QXmlStreamAttribute &attribute : reader.attributes())
            names.append(attribute.qualifiedName().toString());
        const QString name = reader.attributes().value(QStringLiteral("Name")).toString();
        // Keyed by tag and Name, for example "TfrxMemoView/Memo1"; when two elements share both,
        // the later element's order replaces the earlier one.
        if (!name.isEmpty())
            m_orderByName.insert(tag + u'/' + name, names);
        // The per-tag list is the union of the attributes of every element with that tag, in
        // first-seen order: Name, Left from one memo and Name, Top, Left from another give Name,
        // Left, Top.
        QStringList &byTag = m_orderByTag[tag];
        for (const QString &attribute : names) {
            if (!byTag.contains(attribute))
                byTag.append(attribute);
        }
    }
}

QStringList Template::attributeOrder(const QDomElement &element) const
{
    const QDomNamedNodeMap attributes = element.attributes();
    QStringList present;
    for (int i = 0; i < attributes.count(); ++i)
        present.append(attributes.item(i).nodeName());
    // An unnamed element gets the key "tag/", which recordAttributeOrder never stores, so only the
    // per-tag order applies to it.
    const QString key = element.tagName() + u'/' + element.attribute(QStringLiteral("Name"));
    QStringList order;
    // The element's own loaded order comes first, and the per-tag order then places attributes it
    // lacked when loaded; recorded names the element no longer has are skipped, so removed
    // attributes are not written.
    for (const QStringList &known : {m_orderByName.value(key), m_orderByTag.value(element.tagName())}) {
        for (const QString &name : known) {
            if (present.contains(name) && !order.contains(name))
                order.append(name);
        }
    }
    // Attributes no loaded element had come last, in a fixed order, so two saves write the same bytes.
    present.sort();
    for (const QString &name : present) {
        if (!order.contains(name))
            order.append(name);
    }
    return order;
}

void Template::writeElement(QXmlStreamWriter &writer, const QDomElement &element) const
{
    writer.writeStartElement(element.tagName());
    for (const QString &name : attributeOrder(element))
        writer.writeAttribute(name, element.attribute(name));
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        // CDATA is tested before text because QDomCDATASection derives from QDomText, so sections
        // stay CDATA instead of being escaped; node kinds not listed here are not written.
        if (child.isElement())
            writeElement(writer, child.toElement());
        else if (child.isCDATASection())
            writer.writeCDATA(child.toCDATASection().data());
        else if (child.isText())
            writer.writeCharacters(child.toText().data());
        else if (child.isComment())
            writer.writeComment(child.toComment().data());
        else if (child.isProcessingInstruction())
            writer.writeProcessingInstruction(child.nodeName(), child.toProcessingInstruction().data());
    }
    writer.writeEndElement();
}

QByteArray Template::toXml() const
{
    // Written by hand rather than by the DOM: in UTF-8 under a declaration that says so (the DOM
    // kept a loaded windows-1254 declaration over UTF-8 bytes), attributes in their loaded order.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"";
    // Empty when the loaded declaration had no standalone or the file had no declaration at all,
    // in which case the attribute is omitted.
    if (!m_standalone.isEmpty())
        xml += " standalone=\"" + m_standalone.toUtf8() + '"';
    xml += "?>";
    QByteArray body;
    QXmlStreamWriter writer(&body);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    // Only top-level elements and comments are written; the document's own xml declaration is a
    // processing instruction and is skipped, because the hand-built line above replaces it.
    for (QDomNode node = m_doc.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement())
            writeElement(writer, node.toElement());
        else if (node.isComment())
            writer.writeComment(node.toComment().data());
    }
    // writeEndDocument closes any element still open; since writeStartDocument is never called,
    // body carries no declaration of its own.
    writer.writeEndDocument();
    return xml + body;
}

void Template::save(const QString &path) const
{
    QSaveFile file(path);
    const QByteArray xml = toXml();
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed open, a
    // short write or a failed commit throws and leaves the old template in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size() || !file.commit())
        throw Error(QStringLiteral("Rapor şablonu kaydedilemedi: %1\n%2").arg(path, file.errorString()));
}

QList<QDomElement> Template::pages() const
{
    QList<QDomElement> out;
    // Only direct children of the root are pages; with no root the loop does not run.
    for (QDomElement e = root().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("TfrxReportPage"))
            out.append(e);
    }
    return out;
}

QDomElement Template::addPage()
{
    ensureRoot();
    QDomElement page = m_doc.createElement(QStringLiteral("TfrxReportPage"));
    // Names follow Page1, Page2 and so on, skipping any name already used anywhere in the
    // document.
    page.setAttribute(QStringLiteral("Name"), uniqueName(QStringLiteral("Page")));
    page.setAttribute(QStringLiteral("PaperWidth"), QStringLiteral("210"));
    page.setAttribute(QStringLiteral("PaperHeight"), QStringLiteral("297"));
    page.setAttribute(QStringLiteral("PaperSize"), QStringLiteral("9"));
    page.setAttribute(QStringLiteral("Orientation"), QStringLiteral("poPortrait"));
    // Margins are in mm and equal the fallbacks addBand uses when it computes a band's width.
    for (const char *margin : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
        page.setAttribute(QString::fromLatin1(margin), QStringLiteral("10"));
    QDomElement r = root();
    r.appendChild(page);
    return page;
}

QList<QDomElement> Template::bands(const QDomElement &page) const
{
    QList<QDomElement> out;
    for (QDomElement e = page.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (bandKind(e.tagName()) != BandKind::None)
            out.append(e);
    }
    // stable_sort keeps document order for bands with equal Top, so two bands at 0 come out in the
    // order they appear in the file.
    std::stable_sort(out.begin(), out.end(), [](const QDomElement &a, const QDomElement &b) {
        return number(a, QStringLiteral("Top")) < number(b, QStringLiteral("Top"));
    });
    return out;
}

QList<QDomElement> Template::objects(const QDomElement &band) const
{
    QList<QDomElement> out;
    for (QDomElement e = band.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // Only Tfrx-prefixed children that are not bands count, so a nested band or an element
        // with another prefix is left out.
        if (e.tagName().startsWith(QLatin1String("Tfrx")) && bandKind(e.tagName()) == BandKind::None)
            out.append(e);
    }
    return out;
}

QDomElement Template::addBand(QDomElement &page, BandKind kind, double top, double height)
{
    QDomElement band = m_doc.createElement(bandTag(kind));
    // Drops the four-letter "Tfrx" prefix to build the name, so TfrxMasterData gives MasterData1.
    const QString prefix = bandTag(kind).mid(4);
    band.setAttribute(QStringLiteral("Name"), uniqueName(prefix));
    setNumber(band, QStringLiteral("Top"), top);
    setNumber(band, QStringLiteral("Height"), height);
    // The band spans the printable width of the paper: with the default values, (210 - 10 - 10) ×
    // 96 / 25.4 ≈ 718.11 px.
    const double width = (number(page, QStringLiteral("PaperWidth"), 210) - number(page, QStringLiteral("LeftMargin"), 10)
                          - number(page, QStringLiteral("RightMargin"), 10)) * kPxPerMm;
    setNumber(band, QStringLiteral("Width"), width);
    page.appendChild(band);
    return band;
}

QDomElement Template::addMemo(QDomElement &band, const QRectF &rect, const QString &text)
{
    QDomElement memo = m_doc.createElement(QStringLiteral("TfrxMemoView"));
    memo.setAttribute(QStringLiteral("Name"), uniqueName(QStringLiteral("Memo")));
    // Unlike addObject, this writes the memo's rectangle without rounding.
    setNumber(memo, QStringLiteral("Left"), rect.left());
    setNumber(memo, QStringLiteral("Top"), rect.top());
    setNumber(memo, QStringLiteral("Width"), rect.width());
    setNumber(memo, QStringLiteral("Height"), rect.height());
    // Arial at -13 with style 0 is also what font() assumes when these attributes are absent, so a
    // new memo reads as plain 13 px Arial.
    memo.setAttribute(QStringLiteral("Font.Name"), QStringLiteral("Arial"));
    memo.setAttribute(QStringLiteral("Font.Height"), QStringLiteral("-13"));
    memo.setAttribute(QStringLiteral("Font.Style"), QStringLiteral("0"));
    memo.setAttribute(QStringLiteral("Text"), text);
    band.appendChild(memo);
    return memo;
}

QDomElement Template::addObject(QDomElement &band, const QString &tag, const QString &namePrefix, const QRectF &rect)
{
    QDomElement object = m_doc.createElement(tag);
    object.setAttribute(QStringLiteral("Name"), uniqueName(namePrefix));
    // Passing the rectangle through setObjectRect rounds it to hundredths.
    setObjectRect(object, rect);
    band.appendChild(object);
    return object;
}

QDomElement Template::addLine(QDomElement &band, const QRectF &rect)
{
    QDomElement line = addObject(band, QStringLiteral("TfrxLineView"), QStringLiteral("Line"), rect);
    // Frame.Typ 4 is the top-side bit, so frameLines draws the rectangle's top edge.
    line.setAttribute(QStringLiteral("Frame.Typ"), QString::number(kFrameTop));
    return line;
}

QDomElement Template::addShape(QDomElement &band, const QRectF &rect)
{
    QDomElement shape = addObject(band, QStringLiteral("TfrxShapeView"), QStringLiteral("Shape"), rect);
    shape.setAttribute(QStringLiteral("Shape"), QStringLiteral("skRectangle"));
    return shape;
}

QDomElement Template::addPicture(QDomElement &band, const QRectF &rect, const QByteArray &imageBytes)
{
    QDomElement picture = addObject(band, QStringLiteral("TfrxPictureView"), QStringLiteral("Picture"), rect);
    // The image bytes are stored as uppercase hex, two characters per byte: bytes 0x0a 0xff become
    // "0AFF".
    picture.setAttribute(QStringLiteral("Picture.PropData"), QString::fromLatin1(imageBytes.toHex()).toUpper());
    return picture;
}

QString Template::uniqueName(const QString &prefix) const
{
    // Tries prefix1, prefix2, … until findByName finds nothing; each try walks the whole tree, and
    // with no root the first try is returned.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (findByName(name).isNull())
            return name;
    }
}

QStringList Template::dataSetNames() const
{
    // Matches a word that starts with ds_ and is followed by a dot, optionally after spaces: in
    // "ds_1.TUTAR + ds_2 .ADET" it finds ds_1 and ds_2.
    static const QRegularExpression reference(QStringLiteral("\\b(ds_\\w+)\\s*\\."));
    QStringList names;
    QList<QDomElement> stack{root()};
    while (!stack.isEmpty()) {
        // An explicit stack replaces recursion; children are pushed in order and popped
        // last-first, so names do not come out in document order.
        const QDomElement element = stack.takeLast();
        if (element.isNull())
            continue;
        const QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            // DataSetName and DataSet values are taken whole instead of being scanned, and an
            // empty value is ignored.
            if (attribute.name() == QLatin1String("DataSetName") || attribute.name() == QLatin1String("DataSet")) {
                if (!attribute.value().isEmpty() && !names.contains(attribute.value()))
                    names.append(attribute.value());
                continue;
            }
            for (auto it = reference.globalMatch(attribute.value()); it.hasNext();) {
                const QString name = it.next().captured(1);
                if (!names.contains(name))
                    names.append(name);
            }
        }
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            stack.append(child);
    }
    return names;
}

QDomElement Template::findByName(const QString &name) const
{
    // Uses the same stack walk as dataSetNames and returns the first element met with that Name,
    // which for duplicates need not be the first in document order; a null element comes back when
    // none matches.
    QList<QDomElement> stack{root()};
    while (!stack.isEmpty()) {
        const QDomElement e = stack.takeLast();
        if (e.isNull())
            continue;
        if (e.attribute(QStringLiteral("Name")) == name)
            return e;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            stack.append(c);
    }
    return {};
}

}
