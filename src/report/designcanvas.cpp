/*
 * Draws a report template page from a DesignDocument and turns mouse, key and drop input into
 * edits of its DOM elements. The page sits kMargin pixels into the widget. Bands are stacked top
 * to bottom under the top margin, each after a caption strip kCaption high. Objects store
 * rectangles relative to their band's top-left corner. A press decides the drag mode and saves the
 * start state in m_drag, m_pressPos, m_startRect or m_startHeight. Each move recomputes the
 * element from that start plus the mouse delta, and the release finishes with a single
 * m_doc.endChange.
 */
#include "designcanvas.h"

#include "designdocument.h"
#include "template.h"

#include <ui/errorreport.h>
#include <ui/look.h>

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

#include <cmath>

namespace report {
namespace {

// Grey border, in pixels, between the widget edge and the paper.
constexpr double kMargin = 24;
// Side of the filled resize square drawn at a selected object's bottom-right corner. The press
// test uses a square 4 pixels larger, reaching 2 pixels past the corner.
constexpr double kHandle = 7;

}

// Drag payload format for fields. dropEvent expects UTF-8 text of exactly two lines, which it
// passes to addField in that order.
const char *const DesignCanvas::kFieldMime = "application/x-velkora-field";

DesignCanvas::DesignCanvas(DesignDocument &document, QWidget *parent)
    : QWidget(parent)
    , m_doc(document)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking gives move events without a button held, so mouseMoveEvent can show the
    // band-height cursor while hovering.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(160, 160, 160));
    setPalette(p);
}

QPointF DesignCanvas::pageOrigin() const
{
    return {kMargin, kMargin};
}

QSize DesignCanvas::sizeHint() const
{
    const QDomElement page = m_doc.page();
    // Paper size and margins are in millimetres, with A4 defaults, and are scaled by kPxPerMm.
    // Band heights are already in pixels and are added unscaled.
    const double width = number(page, QStringLiteral("PaperWidth"), 210) * kPxPerMm;
    double height = number(page, QStringLiteral("PaperHeight"), 297) * kPxPerMm;
    double stacked = number(page, QStringLiteral("TopMargin"), 10) * kPxPerMm;
    for (const QDomElement &band : m_doc.tpl().bands(page))
        stacked += kCaption + number(band, QStringLiteral("Height"));
    // The canvas grows past the paper when bands stack taller. For example, bands 300 and 900
    // pixels high need TopMargin·kPxPerMm + 2·kCaption + 1200 + 40 pixels, if that exceeds the
    // paper height.
    height = std::max(height, stacked + 40);
    return QSize(int(width + 2 * kMargin), int(height + 2 * kMargin));
}

QRectF DesignCanvas::bandArea(const QDomElement &band) const
{
    const QDomElement page = m_doc.page();
    const double left = pageOrigin().x() + number(page, QStringLiteral("LeftMargin"), 10) * kPxPerMm;
    // The usable width is the paper width minus both margins.
    const double width = (number(page, QStringLiteral("PaperWidth"), 210) - number(page, QStringLiteral("LeftMargin"), 10)
                          - number(page, QStringLiteral("RightMargin"), 10)) * kPxPerMm;
    double y = pageOrigin().y() + number(page, QStringLiteral("TopMargin"), 10) * kPxPerMm;
    for (const QDomElement &b : m_doc.tpl().bands(page)) {
        // Every band is preceded by its caption, so a band's area starts kCaption below the
        // running y. The returned rectangle excludes the caption.
        y += kCaption;
        const double h = number(b, QStringLiteral("Height"));
        if (b == band)
            return QRectF(left, y, width, h);
        y += h;
    }
    // A band not found on the current page yields an empty rectangle at the origin.
    return {};
}

QDomElement DesignCanvas::bandAt(const QPointF &pos) const
{
    for (const QDomElement &band : m_doc.tpl().bands(m_doc.page())) {
        const QRectF area = bandArea(band);
        // The hit range includes the band's caption above it. Where one band's bottom meets the
        // next caption, the earlier band wins because the test is inclusive and the loop stops at
        // the first match.
        if (pos.y() >= area.top() - kCaption && pos.y() <= area.bottom())
            return band;
    }
    return {};
}

QDomElement DesignCanvas::objectAt(const QPointF &pos) const
{
    const QList<QDomElement> bands = m_doc.tpl().bands(m_doc.page());
    // Both loops run in reverse, so the band and object painted last, and so on top, are hit
    // first.
    for (auto band = bands.crbegin(); band != bands.crend(); ++band) {
        const QRectF area = bandArea(*band);
        const QList<QDomElement> objects = m_doc.tpl().objects(*band);
        for (auto obj = objects.crbegin(); obj != objects.crend(); ++obj) {
            // The rectangle grows by 2 pixels on each side so that thin lines and zero-height
            // objects can still be clicked.
            const QRectF r = objectRect(*obj).translated(area.topLeft()).adjusted(-2, -2, 2, 2);
            if (r.contains(pos))
                return *obj;
        }
    }
    return {};
}

void DesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QDomElement page = m_doc.page();
    const QSizeF paper(number(page, QStringLiteral("PaperWidth"), 210) * kPxPerMm,
                       std::max(number(page, QStringLiteral("PaperHeight"), 297) * kPxPerMm, sizeHint().height() - 2 * kMargin));
    const QRectF paperRect(pageOrigin(), paper);
    p.fillRect(paperRect.translated(3, 3), QColor(90, 90, 90));
    p.fillRect(paperRect, Qt::white);
    // Margins as a dotted frame.
    const QRectF inner = paperRect.adjusted(number(page, QStringLiteral("LeftMargin"), 10) * kPxPerMm,
                                            number(page, QStringLiteral("TopMargin"), 10) * kPxPerMm,
                                            -number(page, QStringLiteral("RightMargin"), 10) * kPxPerMm, 0);
    p.setPen(QPen(QColor(180, 180, 180), 1, Qt::DotLine));
    p.drawLine(inner.topLeft(), inner.bottomLeft());
    p.drawLine(inner.topRight(), inner.bottomRight());

    const QDomElement selected = m_doc.selected();
    for (const QDomElement &band : m_doc.tpl().bands(page)) {
        const QRectF area = bandArea(band);
        const QRectF caption(area.left(), area.top() - kCaption, area.width(), kCaption);
        const bool bandSelected = band == selected;
        p.fillRect(caption, bandSelected ? QColor(0, 128, 128) : QColor(210, 220, 230));
        p.setPen(bandSelected ? Qt::white : QColor(40, 40, 40));
        p.setFont(ui::font(QStringLiteral("Tahoma"), 11, true));
        // The caption reads as the band's Name, then its kind title, then the bound dataset in
        // brackets when DataSetName is set.
        QString title = band.attribute(QStringLiteral("Name")) + QStringLiteral(": ") + bandTitle(bandKind(band.tagName()));
        const QString dataset = band.attribute(QStringLiteral("DataSetName"));
        if (!dataset.isEmpty())
            title += QStringLiteral(" (%1)").arg(dataset);
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setPen(QPen(QColor(150, 170, 190), 1, Qt::DashLine));
        p.drawLine(area.bottomLeft(), area.bottomRight());

        for (const QDomElement &obj : m_doc.tpl().objects(band)) {
            const QRectF r = objectRect(obj).translated(area.topLeft());
            paintObject(p, obj, r);
            if (obj == selected) {
                p.setPen(QPen(QColor(0, 90, 200), 1.5));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
                // The filled square matches the grab area that mousePressEvent tests for resizing.
                p.fillRect(QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle, kHandle)), QColor(0, 90, 200));
            }
        }
    }
    // With no bands there is nowhere to drop fields, so the page shows how to add the first one.
    if (m_doc.tpl().bands(page).isEmpty()) {
        p.setPen(QColor(120, 120, 120));
        p.setFont(ui::font(QStringLiteral("Tahoma"), 13));
        p.drawText(paperRect.adjusted(40, 40, -40, -40), Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap,
                   QStringLiteral("Sayfa boş. Önce araç çubuğundaki \"Bant ekle\" ile bir bant ekleyin; "
                                  "sonra soldaki alan listesinden alanları banda sürükleyin ya da çift tıklayın."));
    }
}

void DesignCanvas::paintObject(QPainter &p, const QDomElement &obj, const QRectF &r) const
{
    const ObjectKind kind = objectKind(obj.tagName());
    const QColor fill = color(obj, QStringLiteral("Color"), QColor());
    // Lines take no fill, since their rectangle is only a direction and a length.
    if (fill.isValid() && kind != ObjectKind::Line)
        p.fillRect(r, fill);
    const QPen framePen(color(obj, QStringLiteral("Frame.Color"), Qt::black), number(obj, QStringLiteral("Frame.Width"), 1));
    if (kind == ObjectKind::Memo) {
        p.setPen(color(obj, QStringLiteral("Font.Color"), Qt::black));
        p.setFont(report::font(obj));
        QTextOption option(alignment(obj));
        option.setWrapMode(flag(obj, QStringLiteral("WordWrap"), true) ? QTextOption::WordWrap : QTextOption::NoWrap);
        p.save();
        p.setClipRect(r);
        p.drawText(r.adjusted(2, 1, -2, -1), obj.attribute(QStringLiteral("Text")), option);
        p.restore();
        // Frame.Typ selects the sides that frameLines draws. With 0, a grey dotted outline is
        // drawn instead, so a frameless text is still visible while designing.
        const int sides = int(number(obj, QStringLiteral("Frame.Typ"), 0));
        if (sides) {
            p.setPen(framePen);
            const QList<QLineF> lines = frameLines(r, sides);
            p.drawLines(lines.constData(), int(lines.size()));
        } else {
            p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
            p.drawRect(r);
        }
    } else if (kind == ObjectKind::Line) {
        p.setPen(framePen);
        // A line is horizontal along the top edge when its width is at least its height, and
        // vertical down the left edge otherwise.
        p.drawLine(r.topLeft(), r.width() >= r.height() ? r.topRight() : r.bottomLeft());
    } else if (kind == ObjectKind::Shape) {
        p.setPen(framePen);
        if (obj.attribute(QStringLiteral("Shape")) == QLatin1String("skEllipse"))
            p.drawEllipse(r);
        else
            p.drawRect(r);
    } else {
        p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
        p.drawRect(r);
        p.setFont(ui::font(QStringLiteral("Tahoma"), 10));
        // Any other kind is drawn as a placeholder box labelled "Resim" for pictures, or with its
        // tag name.
        p.drawText(r, Qt::AlignCenter, kind == ObjectKind::Picture ? QStringLiteral("Resim") : obj.tagName());
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    const QPointF pos = event->position();
    m_pressPos = pos;
    // m_changed is cleared so a click without movement neither moves an object into another band
    // on release nor counts as a move.
    m_changed = false;
    m_drag = Drag::None;
    const QDomElement selected = m_doc.selected();
    // The selected object's handle is tested first, so it can be grabbed even where it overlaps a
    // neighbouring object.
    if (isObject(selected)) {
        const QRectF r = objectRect(selected).translated(bandArea(selected.parentNode().toElement()).topLeft());
        if (QRectF(r.bottomRight() - QPointF(kHandle + 2, kHandle + 2), QSizeF(kHandle + 4, kHandle + 4)).contains(pos)) {
            m_drag = Drag::Resize;
            // The start rectangle is kept in band coordinates, the same ones setObjectRect writes.
            m_startRect = objectRect(selected);
            return;
        }
    }
    const QDomElement obj = objectAt(pos);
    if (!obj.isNull()) {
        m_doc.select(obj);
        m_drag = Drag::Move;
        m_startRect = objectRect(obj);
        return;
    }
    const QDomElement band = bandAt(pos);
    if (!band.isNull()) {
        m_doc.select(band);
        // A press within 4 pixels of a band's bottom edge starts a height drag. The band is
        // selected either way.
        if (std::abs(pos.y() - bandArea(band).bottom()) <= 4) {
            m_drag = Drag::BandHeight;
            m_startHeight = number(band, QStringLiteral("Height"));
        }
        return;
    }
    // A press on empty canvas clears the selection.
    m_doc.select(QDomElement());
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (m_drag == Drag::None) {
        const QDomElement band = bandAt(pos);
        setCursor(!band.isNull() && std::abs(pos.y() - bandArea(band).bottom()) <= 4 ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    const QPointF delta = pos - m_pressPos;
    QDomElement target = m_doc.selected();
    if (m_drag == Drag::Move) {
        // Positions are rounded to whole pixels. Left is clamped at 0, but top is left free, so an
        // object can be dragged up over an earlier band. The release then decides which band holds
        // it.
        setObjectRect(target, QRectF(QPointF(std::max(0.0, std::round(m_startRect.left() + delta.x())),
                                             std::round(m_startRect.top() + delta.y())),
                                     m_startRect.size()));
    } else if (m_drag == Drag::Resize) {
        // The size never drops below 4 pixels wide and 2 high.
        setObjectRect(target, QRectF(m_startRect.topLeft(), QSizeF(std::max(4.0, std::round(m_startRect.width() + delta.x())),
                                                                   std::max(2.0, std::round(m_startRect.height() + delta.y())))));
    } else {
        setNumber(target, QStringLiteral("Height"), std::max(0.0, std::round(m_startHeight + delta.y())));
        updateGeometry();
        // sizeHint depends on band heights, so the widget is resized on every step of a height
        // drag.
        resize(sizeHint());
    }
    m_changed = true;
    update();
    emit dragging();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::Move && m_changed) {
        // Dropped over another band: the object moves into it.
        QDomElement obj = m_doc.selected();
        const QDomElement from = obj.parentNode().toElement();
        // The object's canvas rectangle is computed from its old band before it is moved to a new
        // parent.
        const QRectF onCanvas = objectRect(obj).translated(bandArea(from).topLeft());
        QDomElement to = bandAt(event->position());
        if (!to.isNull() && to != from) {
            const QRectF area = bandArea(to);
            to.appendChild(obj);
            // The rectangle is rebased on the new band with its canvas position kept. For example,
            // an object at canvas y 300 dropped into a band whose area starts at 280 gets top 20.
            // A drop on the caption would give a negative top and is clamped to 0.
            setObjectRect(obj, QRectF(QPointF(onCanvas.left() - area.left(), std::max(0.0, onCanvas.top() - area.top())),
                                      onCanvas.size()));
        } else {
            QRectF r = objectRect(obj);
            // Without a band change, an object dragged above its band's top is put back at 0.
            r.moveTop(std::max(0.0, r.top()));
            setObjectRect(obj, r);
        }
    }
    // Every drag ends in one endChange, even a press that never moved. A press that started no
    // drag ends none.
    if (m_drag != Drag::None)
        m_doc.endChange();
    m_drag = Drag::None;
    update();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click on a text goes to its text in the property panel, ready to be typed over.
    const QDomElement obj = objectAt(event->position());
    // Only texts react to a double-click. The property panel handles textEditRequested.
    if (!obj.isNull() && objectKind(obj.tagName()) == ObjectKind::Memo) {
        m_doc.select(obj);
        emit textEditRequested();
    }
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    QDomElement obj = m_doc.selected();
    if (event->key() == Qt::Key_Delete) {
        // Delete acts on whatever is selected, band or object, and a failure is reported through
        // ui::guarded.
        ui::guarded(this, [this] { m_doc.deleteSelected(); });
        return;
    }
    if (!isObject(obj)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Shift turns the 1-pixel nudge into 10 pixels.
    const double step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    QPointF move;
    switch (event->key()) {
    case Qt::Key_Left:
        move = {-step, 0};
        break;
    case Qt::Key_Right:
        move = {step, 0};
        break;
    case Qt::Key_Up:
        move = {0, -step};
        break;
    case Qt::Key_Down:
        move = {0, step};
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    QRectF r = objectRect(obj);
    r.translate(move);
    // Both coordinates are clamped at 0, so keys never push an object above or left of its band.
    // Each key press ends its own change.
    r.moveTopLeft(QPointF(std::max(0.0, r.left()), std::max(0.0, r.top())));
    setObjectRect(obj, r);
    m_doc.endChange();
}

void DesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Only field drags are accepted; other drops are never offered to dropEvent.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kFieldMime)))
        event->acceptProposedAction();
}

void DesignCanvas::dropEvent(QDropEvent *event)
{
    const QStringList parts = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kFieldMime))).split(u'\n');
    const QDomElement band = bandAt(event->position());
    if (parts.size() != 2 || band.isNull())
        return;
    // The drop point is made relative to the band. A drop on the caption gives a negative y, which
    // is clamped to 0.
    const QPointF at = event->position() - bandArea(band).topLeft();
    ui::guarded(this, [&] { m_doc.addField(parts.at(0), parts.at(1), band, QPointF(at.x(), std::max(0.0, at.y()))); });
    // The drop is accepted even when addField failed and ui::guarded reported it.
    event->acceptProposedAction();
}

}
