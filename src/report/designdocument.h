#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QStringList>

namespace report {

class Template;

// What the designer edits, without a widget: the template's first page, the selection, the
// undo history, and the operations that add, place and change objects and bands.
class DesignDocument : public QObject
{
    Q_OBJECT

public:
    // sourceNames: the data sources a new data band reads, the first by default.
    DesignDocument(Template &tpl, const QStringList &sourceNames, QObject *parent = nullptr);

    Template &tpl() { return m_tpl; }
    const Template &tpl() const { return m_tpl; }
    QDomElement page() const;
    QStringList sourceNames() const { return m_sourceNames; }

    QDomElement selected() const { return m_selected; }
    void select(const QDomElement &element);

    // Ends a change made to the template's elements (a drag, a typed value): it becomes a step
    // that can be undone. The add operations and setProperty end their own.
    void endChange();
    void undo();
    void redo();
    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index + 1 < m_history.size(); }
    bool isModified() const { return m_modified; }
    void setSaved() { m_modified = false; }

    // A text in the band (or the best band for it), at the first free spot unless given one.
    QDomElement addText(const QString &text, QDomElement band = QDomElement(), QPointF at = QPointF(-1, -1));
    // A field of a data source, as a text showing it.
    QDomElement addField(const QString &dataset, const QString &field, QDomElement band = QDomElement(),
                         QPointF at = QPointF(-1, -1));
    QDomElement addLine();
    QDomElement addShape();
    QDomElement addPicture(const QString &imageFile);
    // A band of the kind, where that kind belongs (titles on top, footers at the bottom).
    QDomElement addBand(int kind);
    void deleteSelected();
    void pageSetup(double widthMm, double heightMm, bool landscape, double margin);
    // Sets an attribute of the selection; false when refused (an empty or taken name).
    bool setProperty(const QString &name, const QString &value);

    // The band a new object goes to: the selection's, else the data source's, else a data band.
    QDomElement bestBandFor(const QString &dataset) const;
    // The first place, row by row and left to right, where an object of that size covers
    // nothing; below everything (the band grows) when the band is full.
    QPointF freeSpot(const QDomElement &band, double width, double height) const;

signals:
    // The template changed (an edit, an undo): what shows it is drawn again.
    void changed();
    void selectionChanged();

private:
    void restore(const QByteArray &xml);
    QDomElement bandForNewObject() const;

    Template &m_tpl;
    QStringList m_sourceNames;
    QDomElement m_selected;
    QList<QByteArray> m_history;
    int m_index = 0;
    bool m_modified = false;
};

bool isBand(const QDomElement &e);
bool isObject(const QDomElement &e);
// The text a field shows in a template: [ds_1."CARI_ADI"], or [Page#] for a system variable.
QString fieldText(const QString &dataset, const QString &field);

}
