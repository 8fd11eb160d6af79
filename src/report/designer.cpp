/*
 * Builds the designer dialog around one DesignDocument: a tool bar whose actions call the
 * document, with the field list, the canvas inside a scroll area and the property panel side by
 * side in a splitter. The document's changed signal resizes and repaints the canvas and refreshes
 * the undo and redo buttons; selectionChanged only repaints. Actions and the field list run their
 * work through ui::guarded, so an error thrown by a document operation goes there rather than out
 * of the slot. Saving and closing first commit any edit still open in the property panel.
 */
#include "designer.h"

#include "datasource.h"
#include "designcanvas.h"
#include "designdocument.h"
#include "fieldlist.h"
#include "pagesetup.h"
#include "propertypanel.h"
#include "template.h"

#include <ui/dialogs.h>
#include <ui/errorreport.h>
#include <ui/look.h>

#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

DesignerWindow::DesignerWindow(Template &tpl, const QList<DataSource *> &sources, QWidget *parent, const QStringList &variables)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Designer"));
    resize(1200, 800);
    setWindowState(Qt::WindowMaximized);
    QStringList sourceNames;
    for (DataSource *source : sources)
        sourceNames.append(source->name());
    // The document takes the dialog as its QObject parent and is deleted with it.
    m_doc = new DesignDocument(tpl, sourceNames, this);
    // The title shows the template's file name, or a new-template label when it has none.
    setWindowTitle(QStringLiteral("Rapor Tasarımı - %1").arg(tpl.fileName().isEmpty() ? QStringLiteral("(yeni şablon)") : tpl.fileName()));

    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setIconSize(QSize(24, 24));
    // Makes a tool bar action with an icon, text and optional shortcut, runs its slot inside
    // ui::guarded with this dialog, and returns the action so undo and redo can be enabled later.
    auto add = [this, toolBar](const QString &text, const QString &icon, std::function<void()> slot, const QKeySequence &key = {}) {
        QAction *action = toolBar->addAction(ui::icon(icon), text);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, slot] { ui::guarded(this, slot); });
        return action;
    };
    add(QStringLiteral("Kaydet"), QStringLiteral("document-save"), [this] { save(); }, QKeySequence::Save);
    add(QStringLiteral("Farklı Kaydet"), QStringLiteral("document-save-as"), [this] { saveAs(); });
    toolBar->addSeparator();
    m_undo = add(QStringLiteral("Geri Al"), QStringLiteral("edit-undo"), [this] { undo(); }, QKeySequence::Undo);
    m_redo = add(QStringLiteral("Yinele"), QStringLiteral("edit-redo"), [this] { redo(); }, QKeySequence::Redo);
    toolBar->addSeparator();
    // A text with a fixed default content goes to the band bestBandFor picks, at the first free
    // spot.
    add(QStringLiteral("Metin"), QStringLiteral("insert-text"), [this] { m_doc->addText(QStringLiteral("Metin")); });
    add(QStringLiteral("Çizgi"), QStringLiteral("insert-horizontal-rule"), [this] { m_doc->addLine(); });
    add(QStringLiteral("Şekil"), QStringLiteral("draw-rectangle"), [this] { m_doc->addShape(); });
    add(QStringLiteral("Resim"), QStringLiteral("insert-image"), [this] {
        const auto file = ui::dialogs().fileName(this, false, QStringLiteral("Resim seç"), QString(),
                                                 QStringLiteral("Resimler (*.png *.jpg *.jpeg *.bmp)"));
        // The file name is optional and empty when the dialog is cancelled; only a chosen file is
        // added.
        if (file)
            m_doc->addPicture(*file);
    });
    auto *bandMenu = new QMenu(this);
    // Only the menu order is fixed here; addBand decides from the kind where each band goes on the
    // page.
    for (BandKind kind : {BandKind::ReportTitle, BandKind::PageHeader, BandKind::Header, BandKind::GroupHeader,
                          BandKind::MasterData, BandKind::DetailData, BandKind::GroupFooter, BandKind::Footer,
                          BandKind::ReportSummary, BandKind::PageFooter}) {
        QAction *action = bandMenu->addAction(bandTitle(kind));
        // kind is captured by value, so each menu entry adds its own kind.
        connect(action, &QAction::triggered, this, [this, kind] { ui::guarded(this, [&] { addBand(int(kind)); }); });
    }
    auto *bandButton = new QToolButton(this);
    bandButton->setText(QStringLiteral("Bant ekle"));
    bandButton->setIcon(ui::icon(QStringLiteral("list-add")));
    bandButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(bandButton);
    add(QStringLiteral("Sil"), QStringLiteral("edit-delete"), [this] { m_doc->deleteSelected(); });
    toolBar->addSeparator();
    add(QStringLiteral("Sayfa Ayarları"), QStringLiteral("document-properties"), [this] { showPageSetup(); });
    toolBar->addSeparator();
    add(QStringLiteral("Kapat"), QStringLiteral("window-close"), [this] { close(); });

    m_fields = new FieldList(this);
    m_fields->setSources(sources, variables);
    // A field chosen in the list goes to the best band for its dataset, at the first free spot.
    connect(m_fields, &FieldList::fieldChosen, this, [this](const QString &dataset, const QString &field) {
        ui::guarded(this, [&] { addField(dataset, field); });
    });

    // Created without a parent; QScrollArea::setWidget then takes ownership of it.
    m_canvas = new DesignCanvas(*m_doc);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Dark);
    m_properties = new PropertyPanel(*m_doc, this);
    // During a drag the panel refreshes from the elements as they are, before the change is ended.
    connect(m_canvas, &DesignCanvas::dragging, m_properties, &PropertyPanel::refresh);
    connect(m_canvas, &DesignCanvas::textEditRequested, m_properties, &PropertyPanel::editText);
    connect(m_doc, &DesignDocument::changed, this, [this] {
        // The canvas is resized to its current size hint on every change, so the scroll area
        // follows page or band sizes that changed.
        m_canvas->resize(m_canvas->sizeHint());
        m_canvas->update();
        updateActions();
    });
    connect(m_doc, &DesignDocument::selectionChanged, m_canvas, qOverload<>(&QWidget::update));

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_fields);
    splitter->addWidget(scroll);
    splitter->addWidget(m_properties);
    // Only the canvas column takes extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 800, 300});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);

    // The first size and button state are set once here, before any change is signalled.
    m_canvas->resize(m_canvas->sizeHint());
    updateActions();
}

Template &DesignerWindow::tpl()
{
    return m_doc->tpl();
}

QDomElement DesignerWindow::selected() const
{
    return m_doc->selected();
}

void DesignerWindow::select(const QDomElement &element)
{
    m_doc->select(element);
}

void DesignerWindow::undo()
{
    m_doc->undo();
}

void DesignerWindow::redo()
{
    m_doc->redo();
}

QDomElement DesignerWindow::addText(const QString &text)
{
    return m_doc->addText(text);
}

QDomElement DesignerWindow::addField(const QString &dataset, const QString &field)
{
    return m_doc->addField(dataset, field);
}

QDomElement DesignerWindow::addBand(int kind)
{
    return m_doc->addBand(kind);
}

QTreeWidget *DesignerWindow::fieldList() const
{
    return m_fields;
}

void DesignerWindow::updateActions()
{
    m_undo->setEnabled(m_doc->canUndo());
    m_redo->setEnabled(m_doc->canRedo());
}

void DesignerWindow::showPageSetup()
{
    const QDomElement p = m_doc->page();
    PageSettings settings;
    // Missing attributes default to 210 x 297 mm; only LeftMargin is read, since pageSetup writes
    // one value to all four margins.
    settings.paperMm = QSizeF(number(p, QStringLiteral("PaperWidth"), 210), number(p, QStringLiteral("PaperHeight"), 297));
    settings.landscape = p.attribute(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
    settings.marginMm = number(p, QStringLiteral("LeftMargin"), 10);
    // The document changes only when the page dialog is accepted, and that change is one undo
    // step.
    if (editPageSettings(this, settings))
        m_doc->pageSetup(settings.paperMm.width(), settings.paperMm.height(), settings.landscape, settings.marginMm);
}

bool DesignerWindow::save()
{
    // A value still being typed in the panel goes into the template first, so the file holds it.
    m_properties->commitPendingEdit();
    if (tpl().fileName().isEmpty())
        return saveAs();
    // setSaved runs only after save returns, so a save that throws leaves the document marked
    // modified.
    tpl().save(tpl().fileName());
    m_doc->setSaved();
    return true;
}

bool DesignerWindow::saveAs()
{
    m_properties->commitPendingEdit();
    // The optional path is empty when cancelled; returning false lets a caller such as reject keep
    // the window open.
    const auto path = ui::saveFileName(this, QStringLiteral("Rapor şablonunu kaydet"), tpl().fileName(),
                                       QStringLiteral("Rapor şablonu (*.fr3)"), QStringLiteral(".fr3"));
    if (!path)
        return false;
    const QString file = *path;
    tpl().save(file);
    // The new name is set only after writing succeeded, and the title follows it.
    tpl().setFileName(file);
    m_doc->setSaved();
    setWindowTitle(QStringLiteral("Rapor Tasarımı - %1").arg(file));
    return true;
}

void DesignerWindow::reject()
{
    m_properties->commitPendingEdit();
    // An unmodified template closes at once; answering no closes without saving; answering yes
    // closes only after save returns true, so a cancelled Save As keeps the window open.
    if (m_doc->isModified()) {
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

}
