/*
 * Fills the designer's field tree and turns a chosen field into either a fieldChosen signal on
 * double-click or drag data. Each item keeps its name in Qt::UserRole of column 0. Both the
 * double-click handler and mimeData read the field from the item and the dataset from its parent,
 * so only second-level items can be chosen.
 */
#include "fieldlist.h"

#include "datasource.h"
#include "designcanvas.h"
#include "designdocument.h"

#include <QMap>
#include <QMimeData>

namespace report {

FieldList::FieldList(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderLabel(QStringLiteral("Alanlar"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setToolTip(QStringLiteral("Bir alanı banda sürükleyin ya da çift tıklayın."));
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Top-level rows have no parent and are ignored. The parents of system and variable rows
        // have no UserRole, so their dataset comes out empty.
        if (item->parent())
            emit fieldChosen(item->parent()->data(0, Qt::UserRole).toString(), item->data(0, Qt::UserRole).toString());
    });
}

void FieldList::setSources(const QList<DataSource *> &sources, const QStringList &variables)
{
    // Clearing first makes each call replace the tree instead of adding to it.
    clear();
    for (DataSource *source : sources) {
        auto *top = new QTreeWidgetItem(this, {source->name()});
        top->setData(0, Qt::UserRole, source->name());
        // Group rows are enabled but can be neither selected nor dragged.
        top->setFlags(Qt::ItemIsEnabled);
        for (const QString &field : source->fieldNames()) {
            auto *item = new QTreeWidgetItem(top, {field});
            item->setData(0, Qt::UserRole, field);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
        top->setExpanded(true);
    }
    auto *system = new QTreeWidgetItem(this, {QStringLiteral("Sistem")});
    system->setFlags(Qt::ItemIsEnabled);
    for (const char *variable : {"Page#", "TotalPages#", "Date", "Time", "Line#"}) {
        auto *item = new QTreeWidgetItem(system, {QString::fromLatin1(variable)});
        item->setData(0, Qt::UserRole, QString::fromLatin1(variable));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    system->setExpanded(true);
    QMap<QString, QTreeWidgetItem *> groups;
    for (const QString &variable : variables) {
        // Variables are grouped by the text before the first dot. A name with no dot becomes its
        // own group, with a child whose label is empty.
        const QString group = variable.section(u'.', 0, 0);
        QTreeWidgetItem *&top = groups[group];
        if (!top) {
            top = new QTreeWidgetItem(this, {group});
            top->setFlags(Qt::ItemIsEnabled);
            top->setExpanded(true);
        }
        auto *item = new QTreeWidgetItem(top, {variable.section(u'.', 1)});
        item->setData(0, Qt::UserRole, variable);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
}

QMimeData *FieldList::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Only the first item is used. The dataset and field, joined by a newline, go under the
    // canvas's MIME type, and fieldText supplies plain text for other drop targets. Group rows
    // give nullptr, so they cannot be dragged.
    if (items.isEmpty() || !items.first()->parent())
        return nullptr;
    auto *mime = new QMimeData;
    const QString dataset = items.first()->parent()->data(0, Qt::UserRole).toString();
    const QString field = items.first()->data(0, Qt::UserRole).toString();
    mime->setData(QString::fromLatin1(DesignCanvas::kFieldMime), (dataset + u'\n' + field).toUtf8());
    mime->setText(fieldText(dataset, field));
    return mime;
}

}
