#include "designer.h"

#include "datasource.h"
#include "error.h"
#include "pagesetup.h"
#include "template.h"

#include <ui/dialogs.h>
#include <ui/errorreport.h>
#include <ui/look.h>
#include <ui/modal.h>
#include <ui/smallfile.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QFile>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report {
namespace {

const char *const kFieldMime = "application/x-velkora-field";
constexpr double kMargin = 24;
constexpr double kHandle = 7;

// The field list: dragging a field carries its data source and name.
class FieldTree : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        if (items.isEmpty() || !items.first()->parent())
            return nullptr;
        auto *mime = new QMimeData;
        const QString dataset = items.first()->parent()->data(0, Qt::UserRole).toString();
        const QString field = items.first()->data(0, Qt::UserRole).toString();
        mime->setData(QString::fromLatin1(kFieldMime), (dataset + u'\n' + field).toUtf8());
        mime->setText(dataset.isEmpty() ? u'[' + field + u']' : QStringLiteral("[%1.\"%2\"]").arg(dataset, field));
        return mime;
    }
};

QString fieldText(const QString &dataset, const QString &field)
{
    return dataset.isEmpty() ? u'[' + field + u']' : QStringLiteral("[%1.\"%2\"]").arg(dataset, field);
}

QRectF objectRect(const QDomElement &e)
{
    return QRectF(number(e, QStringLiteral("Left")), number(e, QStringLiteral("Top")), number(e, QStringLiteral("Width")),
                  number(e, QStringLiteral("Height")));
}

void setObjectRect(QDomElement &e, const QRectF &r)
{
    setNumber(e, QStringLiteral("Left"), std::round(r.left() * 100) / 100);
    setNumber(e, QStringLiteral("Top"), std::round(r.top() * 100) / 100);
    setNumber(e, QStringLiteral("Width"), std::round(r.width() * 100) / 100);
    setNumber(e, QStringLiteral("Height"), std::round(r.height() * 100) / 100);
}

bool isBand(const QDomElement &e)
{
    return !e.isNull() && bandKind(e.tagName()) != BandKind::None;
}

bool isObject(const QDomElement &e)
{
    return !e.isNull() && isBand(e.parentNode().toElement());
}

}

DesignCanvas::DesignCanvas(DesignerWindow *designer)
    : QWidget(nullptr)
    , m_designer(designer)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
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
    const QDomElement page = m_designer->page();
    const double width = number(page, QStringLiteral("PaperWidth"), 210) * kPxPerMm;
    double height = number(page, QStringLiteral("PaperHeight"), 297) * kPxPerMm;
    double stacked = number(page, QStringLiteral("TopMargin"), 10) * kPxPerMm;
    for (const QDomElement &band : m_designer->tpl().bands(page))
        stacked += kCaption + number(band, QStringLiteral("Height"));
    height = std::max(height, stacked + 40);
    return QSize(int(width + 2 * kMargin), int(height + 2 * kMargin));
}

QRectF DesignCanvas::bandArea(const QDomElement &band) const
{
    const QDomElement page = m_designer->page();
    const double left = pageOrigin().x() + number(page, QStringLiteral("LeftMargin"), 10) * kPxPerMm;
    const double width = (number(page, QStringLiteral("PaperWidth"), 210) - number(page, QStringLiteral("LeftMargin"), 10)
                          - number(page, QStringLiteral("RightMargin"), 10)) * kPxPerMm;
    double y = pageOrigin().y() + number(page, QStringLiteral("TopMargin"), 10) * kPxPerMm;
    for (const QDomElement &b : m_designer->tpl().bands(page)) {
        y += kCaption;
        const double h = number(b, QStringLiteral("Height"));
        if (b == band)
            return QRectF(left, y, width, h);
        y += h;
    }
    return {};
}

QDomElement DesignCanvas::bandAt(const QPointF &pos) const
{
    for (const QDomElement &band : m_designer->tpl().bands(m_designer->page())) {
        const QRectF area = bandArea(band);
        if (pos.y() >= area.top() - kCaption && pos.y() <= area.bottom())
            return band;
    }
    return {};
}

QDomElement DesignCanvas::objectAt(const QPointF &pos) const
{
    const QList<QDomElement> bands = m_designer->tpl().bands(m_designer->page());
    for (auto band = bands.crbegin(); band != bands.crend(); ++band) {
        const QRectF area = bandArea(*band);
        const QList<QDomElement> objects = m_designer->tpl().objects(*band);
        for (auto obj = objects.crbegin(); obj != objects.crend(); ++obj) {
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
    const QDomElement page = m_designer->page();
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

    const QDomElement selected = m_designer->selected();
    for (const QDomElement &band : m_designer->tpl().bands(page)) {
        const QRectF area = bandArea(band);
        const QRectF caption(area.left(), area.top() - kCaption, area.width(), kCaption);
        const bool bandSelected = band == selected;
        p.fillRect(caption, bandSelected ? QColor(0, 128, 128) : QColor(210, 220, 230));
        p.setPen(bandSelected ? Qt::white : QColor(40, 40, 40));
        p.setFont(ui::font(QStringLiteral("Tahoma"), 11, true));
        QString title = band.attribute(QStringLiteral("Name")) + QStringLiteral(": ") + bandTitle(bandKind(band.tagName()));
        const QString dataset = band.attribute(QStringLiteral("DataSetName"));
        if (!dataset.isEmpty())
            title += QStringLiteral(" (%1)").arg(dataset);
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
        p.setPen(QPen(QColor(150, 170, 190), 1, Qt::DashLine));
        p.drawLine(area.bottomLeft(), area.bottomRight());

        for (const QDomElement &obj : m_designer->tpl().objects(band)) {
            const QRectF r = objectRect(obj).translated(area.topLeft());
            const ObjectKind kind = objectKind(obj.tagName());
            const QColor fill = color(obj, QStringLiteral("Color"), QColor());
            if (fill.isValid() && kind != ObjectKind::Line)
                p.fillRect(r, fill);
            if (kind == ObjectKind::Memo) {
                p.setPen(color(obj, QStringLiteral("Font.Color"), Qt::black));
                p.setFont(report::font(obj));
                QTextOption option(alignment(obj));
                option.setWrapMode(flag(obj, QStringLiteral("WordWrap"), true) ? QTextOption::WordWrap : QTextOption::NoWrap);
                p.save();
                p.setClipRect(r);
                p.drawText(r.adjusted(2, 1, -2, -1), obj.attribute(QStringLiteral("Text")), option);
                p.restore();
                const int sides = int(number(obj, QStringLiteral("Frame.Typ"), 0));
                p.setPen(QPen(color(obj, QStringLiteral("Frame.Color"), Qt::black), number(obj, QStringLiteral("Frame.Width"), 1)));
                if (sides & 1)
                    p.drawLine(r.topLeft(), r.bottomLeft());
                if (sides & 2)
                    p.drawLine(r.topRight(), r.bottomRight());
                if (sides & 4)
                    p.drawLine(r.topLeft(), r.topRight());
                if (sides & 8)
                    p.drawLine(r.bottomLeft(), r.bottomRight());
                if (!sides) {
                    p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
                    p.drawRect(r);
                }
            } else if (kind == ObjectKind::Line) {
                p.setPen(QPen(color(obj, QStringLiteral("Frame.Color"), Qt::black), number(obj, QStringLiteral("Frame.Width"), 1)));
                p.drawLine(r.topLeft(), r.width() >= r.height() ? r.topRight() : r.bottomLeft());
            } else if (kind == ObjectKind::Shape) {
                p.setPen(QPen(color(obj, QStringLiteral("Frame.Color"), Qt::black), number(obj, QStringLiteral("Frame.Width"), 1)));
                if (obj.attribute(QStringLiteral("Shape")) == QLatin1String("skEllipse"))
                    p.drawEllipse(r);
                else
                    p.drawRect(r);
            } else {
                p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
                p.drawRect(r);
                p.setFont(ui::font(QStringLiteral("Tahoma"), 10));
                p.drawText(r, Qt::AlignCenter, kind == ObjectKind::Picture ? QStringLiteral("Resim") : obj.tagName());
            }
            if (obj == selected) {
                p.setPen(QPen(QColor(0, 90, 200), 1.5));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
                p.fillRect(QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle, kHandle)), QColor(0, 90, 200));
            }
        }
    }
    if (m_designer->tpl().bands(page).isEmpty()) {
        p.setPen(QColor(120, 120, 120));
        p.setFont(ui::font(QStringLiteral("Tahoma"), 13));
        p.drawText(paperRect.adjusted(40, 40, -40, -40), Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap,
                   QStringLiteral("Sayfa boş. Önce araç çubuğundaki \"Bant ekle\" ile bir bant ekleyin; "
                                  "sonra soldaki alan listesinden alanları banda sürükleyin ya da çift tıklayın."));
    }
}

void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    const QPointF pos = event->position();
    m_pressPos = pos;
    m_changed = false;
    m_drag = Drag::None;
    const QDomElement selected = m_designer->selected();
    if (isObject(selected)) {
        const QRectF r = objectRect(selected).translated(bandArea(selected.parentNode().toElement()).topLeft());
        if (QRectF(r.bottomRight() - QPointF(kHandle + 2, kHandle + 2), QSizeF(kHandle + 4, kHandle + 4)).contains(pos)) {
            m_drag = Drag::Resize;
            m_startRect = objectRect(selected);
            m_designer->beginChange();
            return;
        }
    }
    const QDomElement obj = objectAt(pos);
    if (!obj.isNull()) {
        m_designer->select(obj);
        m_drag = Drag::Move;
        m_startRect = objectRect(obj);
        m_designer->beginChange();
        return;
    }
    const QDomElement band = bandAt(pos);
    if (!band.isNull()) {
        m_designer->select(band);
        if (std::abs(pos.y() - bandArea(band).bottom()) <= 4) {
            m_drag = Drag::BandHeight;
            m_startHeight = number(band, QStringLiteral("Height"));
            m_designer->beginChange();
        }
        return;
    }
    m_designer->select(QDomElement());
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
    QDomElement target = m_designer->selected();
    if (m_drag == Drag::Move) {
        setObjectRect(target, QRectF(QPointF(std::max(0.0, std::round(m_startRect.left() + delta.x())),
                                             std::round(m_startRect.top() + delta.y())),
                                     m_startRect.size()));
    } else if (m_drag == Drag::Resize) {
        setObjectRect(target, QRectF(m_startRect.topLeft(), QSizeF(std::max(4.0, std::round(m_startRect.width() + delta.x())),
                                                                   std::max(2.0, std::round(m_startRect.height() + delta.y())))));
    } else {
        setNumber(target, QStringLiteral("Height"), std::max(0.0, std::round(m_startHeight + delta.y())));
        updateGeometry();
        resize(sizeHint());
    }
    m_changed = true;
    update();
    m_designer->refreshProperties();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::Move && m_changed) {
        // Dropped over another band: the object moves into it.
        QDomElement obj = m_designer->selected();
        const QDomElement from = obj.parentNode().toElement();
        const QRectF onCanvas = objectRect(obj).translated(bandArea(from).topLeft());
        QDomElement to = bandAt(event->position());
        if (!to.isNull() && to != from) {
            const QRectF area = bandArea(to);
            to.appendChild(obj);
            setObjectRect(obj, QRectF(QPointF(onCanvas.left() - area.left(), std::max(0.0, onCanvas.top() - area.top())),
                                      onCanvas.size()));
        } else {
            QRectF r = objectRect(obj);
            r.moveTop(std::max(0.0, r.top()));
            setObjectRect(obj, r);
        }
    }
    if (m_drag != Drag::None)
        m_designer->endChange();
    m_drag = Drag::None;
    update();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click on a text goes to its text in the property panel, ready to be typed over.
    const QDomElement obj = objectAt(event->position());
    if (!obj.isNull() && objectKind(obj.tagName()) == ObjectKind::Memo) {
        m_designer->select(obj);
        m_designer->editText();
    }
}

void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    QDomElement obj = m_designer->selected();
    if (event->key() == Qt::Key_Delete) {
        ui::guarded(this, [this] { m_designer->deleteSelected(); });
        return;
    }
    if (!isObject(obj)) {
        QWidget::keyPressEvent(event);
        return;
    }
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
    m_designer->beginChange();
    QRectF r = objectRect(obj);
    r.translate(move);
    r.moveTopLeft(QPointF(std::max(0.0, r.left()), std::max(0.0, r.top())));
    setObjectRect(obj, r);
    m_designer->endChange();
}

void DesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QString::fromLatin1(kFieldMime)))
        event->acceptProposedAction();
}

void DesignCanvas::dropEvent(QDropEvent *event)
{
    const QStringList parts = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kFieldMime))).split(u'\n');
    const QDomElement band = bandAt(event->position());
    if (parts.size() != 2 || band.isNull())
        return;
    const QPointF at = event->position() - bandArea(band).topLeft();
    ui::guarded(this, [&] { m_designer->addField(parts.at(0), parts.at(1), band, QPointF(at.x(), std::max(0.0, at.y()))); });
    event->acceptProposedAction();
}

DesignerWindow::DesignerWindow(Template &tpl, const QList<DataSource *> &sources, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_tpl(tpl)
    , m_sources(sources)
{
    setObjectName(QStringLiteral("Designer"));
    resize(1200, 800);
    setWindowState(Qt::WindowMaximized);
    if (m_tpl.pages().isEmpty())
        m_tpl.addPage();  // a new template: an A4 portrait page with 10 mm margins
    m_history = {m_tpl.toXml()};
    setWindowTitle(QStringLiteral("Rapor Tasarımı - %1").arg(m_tpl.fileName().isEmpty() ? QStringLiteral("(yeni şablon)") : m_tpl.fileName()));

    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(24, 24));
    auto add = [this](const QString &text, const QString &icon, std::function<void()> slot, const QKeySequence &key = {}) {
        QAction *action = m_toolBar->addAction(ui::icon(icon), text);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, slot] { ui::guarded(this, slot); });
        return action;
    };
    add(QStringLiteral("Kaydet"), QStringLiteral("document-save"), [this] { save(); }, QKeySequence::Save);
    add(QStringLiteral("Farklı Kaydet"), QStringLiteral("document-save-as"), [this] { saveAs(); });
    m_toolBar->addSeparator();
    m_undo = add(QStringLiteral("Geri Al"), QStringLiteral("edit-undo"), [this] { undo(); }, QKeySequence::Undo);
    m_redo = add(QStringLiteral("Yinele"), QStringLiteral("edit-redo"), [this] { redo(); }, QKeySequence::Redo);
    m_toolBar->addSeparator();
    add(QStringLiteral("Metin"), QStringLiteral("insert-text"), [this] { addText(QStringLiteral("Metin")); });
    add(QStringLiteral("Çizgi"), QStringLiteral("insert-horizontal-rule"), [this] { addLine(); });
    add(QStringLiteral("Şekil"), QStringLiteral("draw-rectangle"), [this] { addShape(); });
    add(QStringLiteral("Resim"), QStringLiteral("insert-image"), [this] {
        const auto file = ui::dialogs().fileName(this, false, QStringLiteral("Resim seç"), QString(),
                                                 QStringLiteral("Resimler (*.png *.jpg *.jpeg *.bmp)"));
        if (file)
            addPicture(*file);
    });
    auto *bandMenu = new QMenu(this);
    for (BandKind kind : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::Header, BandKind::GroupHeader,
                          BandKind::MasterData, BandKind::DetailData, BandKind::GroupFooter, BandKind::Footer,
                          BandKind::ReportSummary, BandKind::PageFooter}) {
        QAction *action = bandMenu->addAction(bandTitle(kind));
        connect(action, &QAction::triggered, this, [this, kind] { ui::guarded(this, [&] { addBand(int(kind)); }); });
    }
    auto *bandButton = new QToolButton(this);
    bandButton->setText(QStringLiteral("Bant ekle"));
    bandButton->setIcon(ui::icon(QStringLiteral("list-add")));
    bandButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(bandButton);
    add(QStringLiteral("Sil"), QStringLiteral("edit-delete"), [this] { deleteSelected(); });
    m_toolBar->addSeparator();
    add(QStringLiteral("Sayfa Ayarları"), QStringLiteral("document-properties"), [this] { showPageSetup(); });
    m_toolBar->addSeparator();
    add(QStringLiteral("Kapat"), QStringLiteral("window-close"), [this] { close(); });

    m_fields = new FieldTree(this);
    m_fields->setHeaderLabel(QStringLiteral("Alanlar"));
    m_fields->setDragEnabled(true);
    m_fields->setDragDropMode(QAbstractItemView::DragOnly);
    m_fields->setToolTip(QStringLiteral("Bir alanı banda sürükleyin ya da çift tıklayın."));
    connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (!item->parent())
            return;
        ui::guarded(this, [&] { addField(item->parent()->data(0, Qt::UserRole).toString(), item->data(0, Qt::UserRole).toString()); });
    });

    m_canvas = new DesignCanvas(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Dark);

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    m_selectionLabel = new QLabel(right);
    m_selectionLabel->setFont(ui::font(QStringLiteral("Tahoma"), 13, true));
    m_propertyPages = new QStackedWidget(right);
    rightLayout->addWidget(m_selectionLabel);
    rightLayout->addWidget(m_propertyPages, 1);
    buildProperties();

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_fields);
    splitter->addWidget(scroll);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 800, 300});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addWidget(splitter, 1);

    rebuildFieldList();
    m_canvas->resize(m_canvas->sizeHint());
    select(QDomElement());
    updateActions();
}

QDomElement DesignerWindow::page() const
{
    return m_tpl.pages().value(0);
}

void DesignerWindow::rebuildFieldList()
{
    m_fields->clear();
    for (DataSource *source : m_sources) {
        auto *top = new QTreeWidgetItem(m_fields, {source->name()});
        top->setData(0, Qt::UserRole, source->name());
        top->setFlags(Qt::ItemIsEnabled);
        for (const QString &field : source->fieldNames()) {
            auto *item = new QTreeWidgetItem(top, {field});
            item->setData(0, Qt::UserRole, field);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        top->setExpanded(true);
    }
    auto *system = new QTreeWidgetItem(m_fields, {QStringLiteral("Sistem")});
    system->setFlags(Qt::ItemIsEnabled);
    for (const char *variable : {"Page#", "TotalPages#", "Date", "Time", "Line#"}) {
        auto *item = new QTreeWidgetItem(system, {QString::fromLatin1(variable)});
        item->setData(0, Qt::UserRole, QString::fromLatin1(variable));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    system->setExpanded(true);
}

void DesignerWindow::beginChange()
{
    m_pending = m_tpl.toXml();
}

void DesignerWindow::endChange()
{
    const QByteArray now = m_tpl.toXml();
    if (now == m_history.value(m_index)) {
        m_canvas->update();
        return;
    }
    m_history.erase(m_history.begin() + m_index + 1, m_history.end());
    m_history.append(now);
    m_index = int(m_history.size()) - 1;
    m_modified = true;
    m_canvas->resize(m_canvas->sizeHint());
    m_canvas->update();
    refreshProperties();
    updateActions();
}

void DesignerWindow::restore(const QByteArray &xml)
{
    const QString selectedName = m_selected.attribute(QStringLiteral("Name"));
    const QString file = m_tpl.fileName();
    m_tpl.loadXml(xml);
    m_tpl.setFileName(file);
    m_selected = selectedName.isEmpty() ? QDomElement() : m_tpl.findByName(selectedName);
    m_modified = true;
    m_canvas->resize(m_canvas->sizeHint());
    m_canvas->update();
    refreshProperties();
    updateActions();
}

void DesignerWindow::undo()
{
    if (!canUndo())
        return;
    restore(m_history.at(--m_index));
}

void DesignerWindow::redo()
{
    if (!canRedo())
        return;
    restore(m_history.at(++m_index));
}

void DesignerWindow::updateActions()
{
    m_undo->setEnabled(canUndo());
    m_redo->setEnabled(canRedo());
}

void DesignerWindow::select(const QDomElement &element)
{
    m_selected = element;
    refreshProperties();
    m_canvas->update();
}

QDomElement DesignerWindow::bestBandFor(const QString &dataset) const
{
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

QPointF DesignerWindow::freeSpot(const QDomElement &band, double width, double height) const
{
    // The first place, row by row and left to right, where the new object covers nothing;
    // below everything (the band grows) when the band is full.
    QList<QRectF> taken;
    double bottom = 0;
    for (const QDomElement &obj : m_tpl.objects(band)) {
        taken.append(objectRect(obj));
        bottom = std::max(bottom, taken.last().bottom());
    }
    const double bandWidth = number(band, QStringLiteral("Width"), 718);
    const double bandHeight = number(band, QStringLiteral("Height"));
    QList<double> lefts = {0};
    QList<double> tops = {0};
    for (const QRectF &r : taken) {
        lefts.append(r.right());
        tops.append(r.bottom());
    }
    std::sort(lefts.begin(), lefts.end());
    std::sort(tops.begin(), tops.end());
    for (const double top : tops) {
        if (top + height > bandHeight)
            break;
        for (const double left : lefts) {
            const QRectF candidate(left, top, width, height);
            if (candidate.right() > bandWidth)
                break;
            const bool free = std::none_of(taken.cbegin(), taken.cend(), [&](const QRectF &r) {
                return r.intersects(candidate.adjusted(0.5, 0.5, -0.5, -0.5));
            });
            if (free)
                return candidate.topLeft();
        }
    }
    return {0, bottom};
}

QDomElement DesignerWindow::addText(const QString &text, QDomElement band, QPointF at)
{
    if (band.isNull())
        band = bestBandFor(QString());
    if (band.isNull()) {
        QDomElement p = page();
        beginChange();
        band = m_tpl.addBand(p, BandKind::ReportTitle, 0, 40);
        endChange();
    }
    const double width = 120;
    const double height = std::min(22.0, std::max(18.0, number(band, QStringLiteral("Height")) - 2));
    if (at.x() < 0)
        at = freeSpot(band, width, height);
    beginChange();
    QDomElement memo = m_tpl.addMemo(band, QRectF(at, QSizeF(width, height)), text);
    if (number(band, QStringLiteral("Height")) < at.y() + height)
        setNumber(band, QStringLiteral("Height"), at.y() + height);
    endChange();
    select(memo);
    return memo;
}

QDomElement DesignerWindow::addField(const QString &dataset, const QString &field, QDomElement band, QPointF at)
{
    if (band.isNull())
        band = bestBandFor(dataset);
    QDomElement memo = addText(fieldText(dataset, field), band, at);
    if (!dataset.isEmpty()) {
        beginChange();
        memo.setAttribute(QStringLiteral("DataSetName"), dataset);
        memo.setAttribute(QStringLiteral("DataField"), field);
        endChange();
    }
    return memo;
}

QDomElement DesignerWindow::addLine()
{
    QDomElement band = bestBandFor(QString());
    if (band.isNull())
        throw Error(QStringLiteral("Önce bir bant ekleyin."));
    beginChange();
    QDomElement line = m_tpl.document().createElement(QStringLiteral("TfrxLineView"));
    line.setAttribute(QStringLiteral("Name"), m_tpl.uniqueName(QStringLiteral("Line")));
    setObjectRect(line, QRectF(0, 2, number(band, QStringLiteral("Width"), 718), 0));
    line.setAttribute(QStringLiteral("Frame.Typ"), QStringLiteral("4"));
    band.appendChild(line);
    endChange();
    select(line);
    return line;
}

QDomElement DesignerWindow::addShape()
{
    QDomElement band = bestBandFor(QString());
    if (band.isNull())
        throw Error(QStringLiteral("Önce bir bant ekleyin."));
    beginChange();
    QDomElement shape = m_tpl.document().createElement(QStringLiteral("TfrxShapeView"));
    shape.setAttribute(QStringLiteral("Name"), m_tpl.uniqueName(QStringLiteral("Shape")));
    const QSizeF shapeSize(80, std::max(10.0, number(band, QStringLiteral("Height")) - 2));
    setObjectRect(shape, QRectF(freeSpot(band, shapeSize.width(), shapeSize.height()), shapeSize));
    shape.setAttribute(QStringLiteral("Shape"), QStringLiteral("skRectangle"));
    band.appendChild(shape);
    endChange();
    select(shape);
    return shape;
}

QDomElement DesignerWindow::addPicture(const QString &imageFile)
{
    QDomElement band = bestBandFor(QString());
    if (band.isNull())
        throw Error(QStringLiteral("Önce bir bant ekleyin."));
    const ui::SmallFile file = ui::readSmallFile(imageFile, kMaxTemplateBytes / 2);
    if (!file.ok())
        throw Error(QStringLiteral("Resim okunamadı: %1").arg(file.problem));
    const QByteArray &bytes = file.bytes;
    QImage image;
    if (!image.loadFromData(bytes))
        throw Error(QStringLiteral("Bu dosya bir resim değil: %1").arg(imageFile));
    beginChange();
    QDomElement picture = m_tpl.document().createElement(QStringLiteral("TfrxPictureView"));
    picture.setAttribute(QStringLiteral("Name"), m_tpl.uniqueName(QStringLiteral("Picture")));
    const QSizeF size = QSizeF(image.size()).scaled(QSizeF(150, 100), Qt::KeepAspectRatio);
    setObjectRect(picture, QRectF(freeSpot(band, size.width(), size.height()), size));
    picture.setAttribute(QStringLiteral("Picture.PropData"), QString::fromLatin1(bytes.toHex()).toUpper());
    band.appendChild(picture);
    if (number(band, QStringLiteral("Height")) < size.height())
        setNumber(band, QStringLiteral("Height"), size.height());
    endChange();
    select(picture);
    return picture;
}

QDomElement DesignerWindow::addBand(int kind)
{
    QDomElement p = page();
    const BandKind bandKindValue = BandKind(kind);
    // A band goes where its kind belongs: titles on top, footers and summaries at the bottom.
    double top = 0;
    const QList<QDomElement> bands = m_tpl.bands(p);
    for (const QDomElement &band : bands) {
        if (int(bandKind(band.tagName())) <= kind)
            top = std::max(top, number(band, QStringLiteral("Top")) + number(band, QStringLiteral("Height")) + 1);
    }
    beginChange();
    for (QDomElement band : bands) {
        if (int(bandKind(band.tagName())) > kind && number(band, QStringLiteral("Top")) >= top)
            setNumber(band, QStringLiteral("Top"), number(band, QStringLiteral("Top")) + 30);
    }
    QDomElement band = m_tpl.addBand(p, bandKindValue, top, bandKindValue == BandKind::ReportTitle ? 40 : 22);
    if (bandKindValue == BandKind::MasterData || bandKindValue == BandKind::DetailData) {
        if (!m_sources.isEmpty())
            band.setAttribute(QStringLiteral("DataSetName"), m_sources.first()->name());
    }
    endChange();
    select(band);
    return band;
}

void DesignerWindow::deleteSelected()
{
    if (m_selected.isNull())
        return;
    beginChange();
    QDomNode parent = m_selected.parentNode();
    parent.removeChild(m_selected);
    m_selected = QDomElement();
    endChange();
    select(QDomElement());
}

void DesignerWindow::pageSetup(double widthMm, double heightMm, bool landscape, double margin)
{
    QDomElement p = page();
    beginChange();
    if (landscape != (widthMm > heightMm))
        std::swap(widthMm, heightMm);
    setNumber(p, QStringLiteral("PaperWidth"), widthMm);
    setNumber(p, QStringLiteral("PaperHeight"), heightMm);
    p.setAttribute(QStringLiteral("Orientation"), landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
    for (const char *name : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
        setNumber(p, QString::fromLatin1(name), margin);
    const double bandWidth = (widthMm - 2 * margin) * kPxPerMm;
    for (QDomElement band : m_tpl.bands(p))
        setNumber(band, QStringLiteral("Width"), bandWidth);
    endChange();
}

void DesignerWindow::showPageSetup()
{
    const QDomElement p = page();
    PageSettings settings;
    settings.paperMm = QSizeF(number(p, QStringLiteral("PaperWidth"), 210), number(p, QStringLiteral("PaperHeight"), 297));
    settings.landscape = p.attribute(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
    settings.marginMm = number(p, QStringLiteral("LeftMargin"), 10);
    if (editPageSettings(this, settings))
        pageSetup(settings.paperMm.width(), settings.paperMm.height(), settings.landscape, settings.marginMm);
}

void DesignerWindow::commitPendingEdit()
{
    // A value typed into the panel but not yet confirmed (Enter or the focus leaving): toolbar
    // buttons and shortcuts take no focus, so without this "Kaydet" would keep the old value.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !m_propertyPages->isAncestorOf(focused))
        return;
    if (auto *box = qobject_cast<QAbstractSpinBox *>(focused)) {
        box->interpretText();
        emit box->editingFinished();
    } else if (auto *line = qobject_cast<QLineEdit *>(focused)) {
        emit line->editingFinished();
    }
}

bool DesignerWindow::save()
{
    commitPendingEdit();
    if (m_tpl.fileName().isEmpty())
        return saveAs();
    m_tpl.save(m_tpl.fileName());
    m_modified = false;
    return true;
}

bool DesignerWindow::saveAs()
{
    commitPendingEdit();
    const auto path = ui::saveFileName(this, QStringLiteral("Rapor şablonunu kaydet"), m_tpl.fileName(),
                                       QStringLiteral("Rapor şablonu (*.fr3)"), QStringLiteral(".fr3"));
    if (!path)
        return false;
    const QString file = *path;
    m_tpl.save(file);
    m_tpl.setFileName(file);
    m_modified = false;
    setWindowTitle(QStringLiteral("Rapor Tasarımı - %1").arg(file));
    return true;
}

void DesignerWindow::reject()
{
    commitPendingEdit();
    if (m_modified) {
        bool saved = true;
        const bool wantSave = ui::dialogs().question(this, QStringLiteral("Şablonda kaydedilmemiş değişiklikler var. Kaydedilsin mi?"));
        if (wantSave) {
            ui::guarded(this, [&] { saved = save(); });
            if (!saved)
                return;
        }
    }
    QDialog::reject();
}

void DesignerWindow::buildProperties()
{
    auto spin = [this](double max) {
        auto *box = new QDoubleSpinBox(this);
        box->setRange(-5000, max);
        box->setDecimals(1);
        return box;
    };
    // The page and nothing selected.
    auto *empty = new QLabel(QStringLiteral("Bir nesne ya da bant seçin.\n\nAlan eklemek için soldaki listeden bir alanı "
                                            "banda sürükleyin ya da çift tıklayın."),
                             this);
    empty->setWordWrap(true);
    empty->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_propertyPages->addWidget(empty);

    auto *objectPage = new QWidget(this);
    auto *form = new QFormLayout(objectPage);
    m_name = new QLineEdit(this);
    m_left = spin(5000);
    m_top = spin(5000);
    m_width = spin(5000);
    m_height = spin(5000);
    m_text = new QPlainTextEdit(this);
    m_text->setFixedHeight(80);
    m_fontFamily = new QFontComboBox(this);
    m_fontSize = new QSpinBox(this);
    m_fontSize->setRange(4, 200);
    m_fontSize->setSuffix(QStringLiteral(" px"));
    m_bold = new QCheckBox(QStringLiteral("Kalın"), this);
    m_italic = new QCheckBox(QStringLiteral("İtalik"), this);
    m_underline = new QCheckBox(QStringLiteral("Altı çizili"), this);
    auto *styles = new QHBoxLayout;
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addWidget(m_underline);
    m_hAlign = new QComboBox(this);
    m_hAlign->addItem(QStringLiteral("Sol"), QStringLiteral("haLeft"));
    m_hAlign->addItem(QStringLiteral("Sağ"), QStringLiteral("haRight"));
    m_hAlign->addItem(QStringLiteral("Orta"), QStringLiteral("haCenter"));
    m_hAlign->addItem(QStringLiteral("İki yana"), QStringLiteral("haBlock"));
    m_vAlign = new QComboBox(this);
    m_vAlign->addItem(QStringLiteral("Üst"), QStringLiteral("vaTop"));
    m_vAlign->addItem(QStringLiteral("Orta"), QStringLiteral("vaCenter"));
    m_vAlign->addItem(QStringLiteral("Alt"), QStringLiteral("vaBottom"));
    m_wordWrap = new QCheckBox(QStringLiteral("Satır kaydır"), this);
    m_stretch = new QCheckBox(QStringLiteral("Metne göre uzasın"), this);
    auto *frames = new QHBoxLayout;
    const char *frameNames[] = {"Sol", "Sağ", "Üst", "Alt"};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = new QCheckBox(QString::fromUtf8(frameNames[i]), this);
        frames->addWidget(m_frame[i]);
    }
    m_formatKind = new QComboBox(this);
    m_formatKind->addItem(QStringLiteral("Metin"), QStringLiteral("fkText"));
    m_formatKind->addItem(QStringLiteral("Sayı"), QStringLiteral("fkNumeric"));
    m_formatKind->addItem(QStringLiteral("Tarih"), QStringLiteral("fkDateTime"));
    m_formatString = new QComboBox(this);
    m_formatString->setEditable(true);
    m_formatString->addItems({QString(), QStringLiteral("%2.2n"), QStringLiteral("#,##0.00"), QStringLiteral("%d"),
                              QStringLiteral("dd.mm.yyyy"), QStringLiteral("dd.mm.yyyy hh:nn")});
    form->addRow(QStringLiteral("Ad"), m_name);
    form->addRow(QStringLiteral("Sol"), m_left);
    form->addRow(QStringLiteral("Üst"), m_top);
    form->addRow(QStringLiteral("Genişlik"), m_width);
    form->addRow(QStringLiteral("Yükseklik"), m_height);
    form->addRow(QStringLiteral("Metin"), m_text);
    form->addRow(QStringLiteral("Yazı tipi"), m_fontFamily);
    form->addRow(QStringLiteral("Boyut"), m_fontSize);
    form->addRow(QString(), styles);
    form->addRow(QStringLiteral("Yatay hizalama"), m_hAlign);
    form->addRow(QStringLiteral("Dikey hizalama"), m_vAlign);
    form->addRow(QString(), m_wordWrap);
    form->addRow(QString(), m_stretch);
    form->addRow(QStringLiteral("Çerçeve"), frames);
    form->addRow(QStringLiteral("Biçim türü"), m_formatKind);
    form->addRow(QStringLiteral("Biçim"), m_formatString);
    m_propertyPages->addWidget(objectPage);

    auto *bandPage = new QWidget(this);
    auto *bandForm = new QFormLayout(bandPage);
    m_bandName = new QLineEdit(this);
    m_bandHeight = spin(5000);
    m_bandDataset = new QComboBox(this);
    m_bandDataset->addItem(QStringLiteral("(yok)"), QString());
    for (DataSource *source : m_sources)
        m_bandDataset->addItem(source->name(), source->name());
    m_bandStretched = new QCheckBox(QStringLiteral("İçeriğe göre uzasın"), this);
    m_bandCondition = new QLineEdit(this);
    m_bandCondition->setPlaceholderText(QStringLiteral("ds_1.\"BT\""));
    bandForm->addRow(QStringLiteral("Ad"), m_bandName);
    bandForm->addRow(QStringLiteral("Yükseklik"), m_bandHeight);
    bandForm->addRow(QStringLiteral("Veri kaynağı"), m_bandDataset);
    bandForm->addRow(QString(), m_bandStretched);
    bandForm->addRow(QStringLiteral("Grup koşulu"), m_bandCondition);
    m_propertyPages->addWidget(bandPage);

    auto onNumber = [this](QDoubleSpinBox *box, const QString &name) {
        box->setObjectName(QStringLiteral("property.") + name);
        connect(box, &QDoubleSpinBox::editingFinished, this, [this, box, name] { applyProperty(name, QString::number(box->value())); });
    };
    onNumber(m_left, QStringLiteral("Left"));
    onNumber(m_top, QStringLiteral("Top"));
    onNumber(m_width, QStringLiteral("Width"));
    onNumber(m_height, QStringLiteral("Height"));
    onNumber(m_bandHeight, QStringLiteral("Height"));
    m_bandHeight->setObjectName(QStringLiteral("property.BandHeight"));
    connect(m_name, &QLineEdit::editingFinished, this, [this] { applyProperty(QStringLiteral("Name"), m_name->text()); });
    connect(m_bandName, &QLineEdit::editingFinished, this, [this] { applyProperty(QStringLiteral("Name"), m_bandName->text()); });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { applyProperty(QStringLiteral("Text"), m_text->toPlainText()); });
    connect(m_fontFamily, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) { applyProperty(QStringLiteral("Font.Name"), f.family()); });
    connect(m_fontSize, &QSpinBox::valueChanged, this, [this](int v) { applyProperty(QStringLiteral("Font.Height"), QString::number(-v)); });
    for (QCheckBox *style : {m_bold, m_italic, m_underline}) {
        connect(style, &QCheckBox::toggled, this, [this] {
            applyProperty(QStringLiteral("Font.Style"),
                          QString::number((m_bold->isChecked() ? 1 : 0) | (m_italic->isChecked() ? 2 : 0) | (m_underline->isChecked() ? 4 : 0)));
        });
    }
    connect(m_hAlign, &QComboBox::currentIndexChanged, this, [this] { applyProperty(QStringLiteral("HAlign"), m_hAlign->currentData().toString()); });
    connect(m_vAlign, &QComboBox::currentIndexChanged, this, [this] { applyProperty(QStringLiteral("VAlign"), m_vAlign->currentData().toString()); });
    connect(m_wordWrap, &QCheckBox::toggled, this, [this](bool on) { applyProperty(QStringLiteral("WordWrap"), on ? QStringLiteral("True") : QStringLiteral("False")); });
    connect(m_stretch, &QCheckBox::toggled, this, [this](bool on) { applyProperty(QStringLiteral("StretchMode"), on ? QStringLiteral("smActualHeight") : QString()); });
    for (QCheckBox *side : m_frame) {
        connect(side, &QCheckBox::toggled, this, [this] {
            int sides = 0;
            for (int i = 0; i < 4; ++i)
                sides |= m_frame[i]->isChecked() ? (1 << i) : 0;
            applyProperty(QStringLiteral("Frame.Typ"), QString::number(sides));
        });
    }
    connect(m_formatKind, &QComboBox::currentIndexChanged, this, [this] { applyProperty(QStringLiteral("DisplayFormat.Kind"), m_formatKind->currentData().toString()); });
    connect(m_formatString, &QComboBox::currentTextChanged, this, [this](const QString &text) { applyProperty(QStringLiteral("DisplayFormat.FormatStr"), text); });
    connect(m_bandDataset, &QComboBox::currentIndexChanged, this, [this] { applyProperty(QStringLiteral("DataSetName"), m_bandDataset->currentData().toString()); });
    connect(m_bandStretched, &QCheckBox::toggled, this, [this](bool on) { applyProperty(QStringLiteral("Stretched"), on ? QStringLiteral("True") : QStringLiteral("False")); });
    connect(m_bandCondition, &QLineEdit::editingFinished, this, [this] { applyProperty(QStringLiteral("Condition"), m_bandCondition->text()); });
}

void DesignerWindow::applyProperty(const QString &name, const QString &value)
{
    if (m_loadingProperties || m_selected.isNull())
        return;
    if (m_selected.attribute(name) == value)
        return;
    if (name == QLatin1String("Name") && (value.isEmpty() || !m_tpl.findByName(value).isNull())) {
        refreshProperties();
        return;
    }
    beginChange();
    if (value.isEmpty() && name != QLatin1String("Text"))
        m_selected.removeAttribute(name);
    else
        m_selected.setAttribute(name, value);
    if (name.startsWith(QLatin1String("Font.")))
        m_selected.setAttribute(QStringLiteral("ParentFont"), QStringLiteral("False"));
    endChange();
}

void DesignerWindow::editText()
{
    m_text->setFocus();
    m_text->selectAll();
}

void DesignerWindow::refreshProperties()
{
    m_loadingProperties = true;
    const QDomElement e = m_selected;
    if (e.isNull()) {
        m_selectionLabel->setText(QStringLiteral("Sayfa"));
        m_propertyPages->setCurrentIndex(0);
    } else if (isBand(e)) {
        m_selectionLabel->setText(QStringLiteral("%1 — %2").arg(e.attribute(QStringLiteral("Name")), bandTitle(bandKind(e.tagName()))));
        m_propertyPages->setCurrentIndex(2);
        m_bandName->setText(e.attribute(QStringLiteral("Name")));
        m_bandHeight->setValue(number(e, QStringLiteral("Height")));
        m_bandDataset->setCurrentIndex(std::max(0, m_bandDataset->findData(e.attribute(QStringLiteral("DataSetName")))));
        m_bandStretched->setChecked(flag(e, QStringLiteral("Stretched"), false));
        m_bandCondition->setText(e.attribute(QStringLiteral("Condition")));
        m_bandCondition->setEnabled(bandKind(e.tagName()) == BandKind::GroupHeader);
    } else {
        m_selectionLabel->setText(QStringLiteral("%1 (%2)").arg(e.attribute(QStringLiteral("Name")), e.tagName()));
        m_propertyPages->setCurrentIndex(1);
        m_name->setText(e.attribute(QStringLiteral("Name")));
        m_left->setValue(number(e, QStringLiteral("Left")));
        m_top->setValue(number(e, QStringLiteral("Top")));
        m_width->setValue(number(e, QStringLiteral("Width")));
        m_height->setValue(number(e, QStringLiteral("Height")));
        const bool memo = objectKind(e.tagName()) == ObjectKind::Memo;
        for (QWidget *w : std::initializer_list<QWidget *>{m_text, m_fontFamily, m_fontSize, m_bold, m_italic, m_underline,
                                                           m_hAlign, m_vAlign, m_wordWrap, m_stretch, m_formatKind, m_formatString})
            w->setEnabled(memo);
        if (m_text->toPlainText() != e.attribute(QStringLiteral("Text")))
            m_text->setPlainText(e.attribute(QStringLiteral("Text")));
        const QFont f = report::font(e);
        m_fontFamily->setCurrentFont(QFont(e.attribute(QStringLiteral("Font.Name"), QStringLiteral("Arial"))));
        m_fontSize->setValue(f.pixelSize());
        m_bold->setChecked(f.bold());
        m_italic->setChecked(f.italic());
        m_underline->setChecked(f.underline());
        m_hAlign->setCurrentIndex(std::max(0, m_hAlign->findData(e.attribute(QStringLiteral("HAlign"), QStringLiteral("haLeft")))));
        m_vAlign->setCurrentIndex(std::max(0, m_vAlign->findData(e.attribute(QStringLiteral("VAlign"), QStringLiteral("vaTop")))));
        m_wordWrap->setChecked(flag(e, QStringLiteral("WordWrap"), true));
        m_stretch->setChecked(e.attribute(QStringLiteral("StretchMode")) == QLatin1String("smActualHeight"));
        const int sides = int(number(e, QStringLiteral("Frame.Typ"), 0));
        for (int i = 0; i < 4; ++i)
            m_frame[i]->setChecked(sides & (1 << i));
        m_formatKind->setCurrentIndex(std::max(0, m_formatKind->findData(e.attribute(QStringLiteral("DisplayFormat.Kind"), QStringLiteral("fkText")))));
        m_formatString->setCurrentText(e.attribute(QStringLiteral("DisplayFormat.FormatStr")));
    }
    m_loadingProperties = false;
}

}
