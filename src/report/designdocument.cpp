/*
 * Keeps what the designer edits apart from any widget: the template's first page, the selected
 * element and a linear undo history made of whole-template XML snapshots. Each operation changes
 * the DOM in place and then calls endChange, which stores a new snapshot only when the serialized
 * XML differs from the current one and then emits changed. Undo and redo move m_index and reload
 * that snapshot through restore. New objects go to the band bestBandFor picks, at the position
 * freeSpot finds, and the band grows to hold them.
 */
#include "designdocument.h"

#include "error.h"
#include "template.h"

#include <ui/smallfile.h>

#include <QImage>

#include <algorithm>

namespace report {

// A null element is never a band; otherwise the tag alone decides, through bandKind.
bool isBand(const QDomElement &e)
{
    return !e.isNull() && bandKind(e.tagName()) != BandKind::None;
}

// Decided by position in the DOM tree rather than by tag: any element whose parent is a band
// counts as an object.
bool isObject(const QDomElement &e)
{
    return !e.isNull() && isBand(e.parentNode().toElement());
}

// An empty dataset gives a bare bracketed name; otherwise the dataset is written plainly and the
// field in quotes, e.g. ("Orders", "Total") gives [Orders."Total"].
QString fieldText(const QString &dataset, const QString &field)
{
    return dataset.isEmpty() ? u'[' + field + u']' : QStringLiteral("[%1.\"%2\"]").arg(dataset, field);
}

DesignDocument::DesignDocument(Template &tpl, const QStringList &sourceNames, QObject *parent)
    : QObject(parent)
    , m_tpl(tpl)
    , m_sourceNames(sourceNames)
{
    if (m_tpl.pages().isEmpty())
        m_tpl.addPage();  // a new template: an A4 portrait page with 10 mm margins
    // The history starts with the opening state at index 0, so canUndo is false until a real
    // change is recorded.
    m_history = {m_tpl.toXml()};
}

QDomElement DesignDocument::page() const
{
    // Only page 0 is designed; value(0) would give a null element for a template without pages,
    // which the constructor prevents.
    return m_tpl.pages().value(0);
}

void DesignDocument::select(const QDomElement &element)
{
    m_selected = element;
    // Emitted even when the same element is selected again.
    emit selectionChanged();
}

void DesignDocument::endChange()
{
    const QByteArray now = m_tpl.toXml();
    // An endChange with no real difference still emits changed so views redraw, but it adds no
    // undo step and leaves m_modified as it was.
    if (now == m_history.value(m_index)) {
        emit changed();
        return;
    }
    // Recording after an undo drops every redo step past the index: with 5 snapshots at index 2,
    // snapshots 3 and 4 are erased and the new one becomes index 3.
    m_history.erase(m_history.begin() + m_index + 1, m_history.end());
    m_history.append(now);
    m_index = int(m_history.size()) - 1;
    m_modified = true;
    emit changed();
}

void DesignDocument::restore(const QByteArray &xml)
{
    // The selection is carried across by its Name, because loadXml rebuilds the DOM and the old
    // element handle no longer lies in the template; an unnamed selection ends up empty.
    const QString selectedName = m_selected.attribute(QStringLiteral("Name"));
    // The file name is read before loadXml and set again after it, so the template keeps the name
    // it had.
    const QString file = m_tpl.fileName();
    m_tpl.loadXml(xml);
    m_tpl.setFileName(file);
    // As the template writes itself once read back (its XML declaration differs): a change
    // that changes nothing after an undo must not count as one and lose the redo.
    m_history[m_index] = m_tpl.toXml();
    m_selected = selectedName.isEmpty() ? QDomElement() : m_tpl.findByName(selectedName);
    // After any undo or redo the document counts as modified, even when it returns to the state
    // last saved.
    m_modified = true;
    emit changed();
    emit selectionChanged();
}

void DesignDocument::undo()
{
    // The index moves first, so restore rewrites the snapshot at the new index.
    if (canUndo())
        restore(m_history.at(--m_index));
}

void DesignDocument::redo()
{
    if (canRedo())
        restore(m_history.at(++m_index));
}

QDomElement DesignDocument::bestBandFor(const QString &dataset) const
{
    // Order of preference: the selected band, the band of a selected object, the first band
    // reading the dataset, the first master or detail data band, then the first band; a page
    // without bands gives a null element.
    if (isBand(m_selected))
        return m_selected;
    if (isObject(m_selected))
        return m_selected.parentNode().toElement();
    const QList<QDomElement> bands = m_tpl.bands(page());
    for (const QDomElement &band : bands) {
        if (!dataset.isEmpty() && band.attribute(QStringLiteral("DataSetName")) == dataset)
            return band;
    }
    for (const QDomElement &band : bands) {
        const BandKind kind = bandKind(band.tagName());
        if (kind == BandKind::MasterData || kind == BandKind::DetailData)
            return band;
    }
    return bands.value(0);
}

QDomElement DesignDocument::bandForNewObject() const
{
    QDomElement band = bestBandFor(QString());
    // Lines, shapes and pictures refuse to go on a page without bands; addText creates a title
    // band instead.
    if (band.isNull())
        throw Error(QStringLiteral("Önce bir bant ekleyin."));
    return band;
}

QPointF DesignDocument::freeSpot(const QDomElement &band, double width, double height) const
{
    // taken holds each object's rectangle in band coordinates; bottom, the lowest edge, is the
    // fallback row.
    QList<QRectF> taken;
    double bottom = 0;
    for (const QDomElement &obj : m_tpl.objects(band)) {
        taken.append(objectRect(obj));
        bottom = std::max(bottom, taken.last().bottom());
    }
    const double bandWidth = number(band, QStringLiteral("Width"), 718);
    const double bandHeight = number(band, QStringLiteral("Height"));
    // Candidate corners: x is 0 or any object's right edge, y is 0 or any object's bottom edge,
    // sorted so the search goes row by row from the top and left to right within a row.
    QList<double> lefts = {0};
    QList<double> tops = {0};
    for (const QRectF &r : taken) {
        lefts.append(r.right());
        tops.append(r.bottom());
    }
    std::sort(lefts.begin(), lefts.end());
    std::sort(tops.begin(), tops.end());
    for (const double top : tops) {
        // The tops are sorted, so once one row overflows the band height every later row would as
        // well.
        if (top + height > bandHeight)
            break;
        for (const double left : lefts) {
            const QRectF candidate(left, top, width, height);
            if (candidate.right() > bandWidth)
                break;
            const bool free = std::none_of(taken.cbegin(), taken.cend(), [&](const QRectF &r) {
                // The candidate is shrunk by half a unit on each side so shared edges do not count
                // as overlap: next to a text spanning 0..120, a candidate with left 120 is free.
                return r.intersects(candidate.adjusted(0.5, 0.5, -0.5, -0.5));
            });
            if (free)
                return candidate.topLeft();
        }
    }
    // With no free spot the object goes below everything at x 0; a band holding a 20-high text at
    // top 0 gives (0, 20), and the caller then grows the band.
    return {0, bottom};
}

QDomElement DesignDocument::addText(const QString &text, QDomElement band, QPointF at)
{
    if (band.isNull())
        band = bestBandFor(QString());
    // A page without any band first gets a report title 40 high at top 0, recorded as its own undo
    // step.
    if (band.isNull()) {
        QDomElement p = page();
        band = m_tpl.addBand(p, BandKind::ReportTitle, 0, 40);
        endChange();
    }
    const double width = 120;
    // The height is the band height minus 2, kept within 18..22: a band 40 high gives 22, one 19
    // high gives 18.
    const double height = std::min(22.0, std::max(18.0, number(band, QStringLiteral("Height")) - 2));
    // A negative x, the default (-1, -1), asks for a free spot; a given position is used
    // unchanged.
    if (at.x() < 0)
        at = freeSpot(band, width, height);
    QDomElement memo = m_tpl.addMemo(band, QRectF(at, QSizeF(width, height)), text);
    // The band grows so that the text's bottom edge stays inside it.
    if (number(band, QStringLiteral("Height")) < at.y() + height)
        setNumber(band, QStringLiteral("Height"), at.y() + height);
    endChange();
    select(memo);
    return memo;
}

QDomElement DesignDocument::addField(const QString &dataset, const QString &field, QDomElement band, QPointF at)
{
    if (band.isNull())
        band = bestBandFor(dataset);
    // addText ends its own change, and the binding below ends another, so a field of a data source
    // takes two undo steps: the text, then its binding.
    QDomElement memo = addText(fieldText(dataset, field), band, at);
    if (!dataset.isEmpty()) {
        memo.setAttribute(QStringLiteral("DataSetName"), dataset);
        memo.setAttribute(QStringLiteral("DataField"), field);
        endChange();
    }
    return memo;
}

QDomElement DesignDocument::addLine()
{
    QDomElement band = bandForNewObject();
    // A line across the whole band width (718 when Width is missing), 2 units down, with zero
    // height.
    QDomElement line = m_tpl.addLine(band, QRectF(0, 2, number(band, QStringLiteral("Width"), 718), 0));
    endChange();
    select(line);
    return line;
}

QDomElement DesignDocument::addShape()
{
    QDomElement band = bandForNewObject();
    // Shapes are 80 wide and as tall as the band minus 2, but at least 10.
    const QSizeF size(80, std::max(10.0, number(band, QStringLiteral("Height")) - 2));
    QDomElement shape = m_tpl.addShape(band, QRectF(freeSpot(band, size.width(), size.height()), size));
    endChange();
    select(shape);
    return shape;
}

QDomElement DesignDocument::addPicture(const QString &imageFile)
{
    QDomElement band = bandForNewObject();
    // The image file is read with a limit of half kMaxTemplateBytes; a failed read throws with the
    // reported problem.
    const ui::SmallFile file = ui::readSmallFile(imageFile, kMaxTemplateBytes / 2);
    if (!file.ok())
        throw Error(QStringLiteral("Resim okunamadı: %1").arg(file.problem));
    QImage image;
    if (!image.loadFromData(file.bytes))
        throw Error(QStringLiteral("Bu dosya bir resim değil: %1").arg(imageFile));
    // Scaled to fit a 150 x 100 box with its aspect kept: a 600 x 200 image becomes 150 x 50.
    const QSizeF size = QSizeF(image.size()).scaled(QSizeF(150, 100), Qt::KeepAspectRatio);
    QDomElement picture = m_tpl.addPicture(band, QRectF(freeSpot(band, size.width(), size.height()), size), file.bytes);
    // Only the picture's height is compared with the band height, not its top plus height.
    if (number(band, QStringLiteral("Height")) < size.height())
        setNumber(band, QStringLiteral("Height"), size.height());
    endChange();
    select(picture);
    return picture;
}

QDomElement DesignDocument::addBand(int kind)
{
    QDomElement p = page();
    // The ordering below compares the enum's numeric values, so each BandKind's place in the enum
    // decides where a new band goes.
    const BandKind newKind = BandKind(kind);
    double top = 0;
    const QList<QDomElement> bands = m_tpl.bands(p);
    for (const QDomElement &band : bands) {
        // The new band starts 1 unit below the lowest band of the same or an earlier kind: a title
        // at 0 (40 high) and a page header at 41 (22 high) put a new Header at 64.
        if (int(bandKind(band.tagName())) <= kind)
            top = std::max(top, number(band, QStringLiteral("Top")) + number(band, QStringLiteral("Height")) + 1);
    }
    for (QDomElement band : bands) {
        // Bands of later kinds at or below that top move 30 units down to make room.
        if (int(bandKind(band.tagName())) > kind && number(band, QStringLiteral("Top")) >= top)
            setNumber(band, QStringLiteral("Top"), number(band, QStringLiteral("Top")) + 30);
    }
    QDomElement band = m_tpl.addBand(p, newKind, top, newKind == BandKind::ReportTitle ? 40 : 22);
    // A new data band reads the first data source when there is one.
    if ((newKind == BandKind::MasterData || newKind == BandKind::DetailData) && !m_sourceNames.isEmpty())
        band.setAttribute(QStringLiteral("DataSetName"), m_sourceNames.first());
    endChange();
    select(band);
    return band;
}

void DesignDocument::deleteSelected()
{
    if (m_selected.isNull())
        return;
    QDomNode parent = m_selected.parentNode();
    // Removing a band takes its objects with it; m_selected is cleared before endChange so no
    // handle stays on the detached element.
    parent.removeChild(m_selected);
    m_selected = QDomElement();
    endChange();
    select(QDomElement());
}

void DesignDocument::pageSetup(double widthMm, double heightMm, bool landscape, double margin)
{
    QDomElement p = page();
    // The orientation decides which side is the longer: 210 x 297 with landscape becomes 297 x
    // 210.
    if (landscape != (widthMm > heightMm))
        std::swap(widthMm, heightMm);
    setNumber(p, QStringLiteral("PaperWidth"), widthMm);
    setNumber(p, QStringLiteral("PaperHeight"), heightMm);
    p.setAttribute(QStringLiteral("Orientation"), landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
    for (const char *name : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
        setNumber(p, QString::fromLatin1(name), margin);
    // All four margins are equal, so each band is the paper width less two margins, converted by
    // kPxPerMm: 210 mm with 10 mm margins gives 190 mm.
    const double bandWidth = (widthMm - 2 * margin) * kPxPerMm;
    for (QDomElement band : m_tpl.bands(p))
        setNumber(band, QStringLiteral("Width"), bandWidth);
    endChange();
}

bool DesignDocument::setProperty(const QString &name, const QString &value)
{
    if (m_selected.isNull())
        return false;
    // An unchanged value succeeds without an undo step.
    if (m_selected.attribute(name) == value)
        return true;
    // A name must be non-empty and not found anywhere in the template; the selection's own current
    // name was already accepted above.
    if (name == QLatin1String("Name") && (value.isEmpty() || !m_tpl.findByName(value).isNull()))
        return false;
    // An empty value removes the attribute, except Text, which is kept as an empty string.
    if (value.isEmpty() && name != QLatin1String("Text"))
        m_selected.removeAttribute(name);
    else
        m_selected.setAttribute(name, value);
    // Any Font.* attribute sets ParentFont to False on the selection.
    if (name.startsWith(QLatin1String("Font.")))
        m_selected.setAttribute(QStringLiteral("ParentFont"), QStringLiteral("False"));
    endChange();
    return true;
}

}
