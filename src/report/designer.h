#pragma once

#include <QDialog>
#include <QDomElement>

class QAction;
class QTreeWidget;

namespace report {

class DataSource;
class DesignCanvas;
class DesignDocument;
class FieldList;
class PropertyPanel;
class Template;

// The template designer: the canvas between the field list and the property panel, a tool bar
// to add, delete, undo, set up the page and save.
class DesignerWindow : public QDialog
{
    Q_OBJECT

public:
    // variables: what templates may read besides the sources (Firma.Unvan), offered in the list.
    DesignerWindow(Template &tpl, const QList<DataSource *> &sources, QWidget *parent = nullptr,
                   const QStringList &variables = {});

    DesignDocument &document() { return *m_doc; }
    Template &tpl();
    QDomElement selected() const;
    void select(const QDomElement &element);
    void undo();
    void redo();

    QDomElement addText(const QString &text);
    QDomElement addField(const QString &dataset, const QString &field);
    QDomElement addBand(int kind);
    // Saves to the template's file, asking for a name when it has none; false when cancelled.
    bool save();
    bool saveAs();

    QTreeWidget *fieldList() const;
    DesignCanvas *canvas() const { return m_canvas; }

protected:
    void reject() override;

private:
    void showPageSetup();
    void updateActions();

    DesignDocument *m_doc;
    QAction *m_undo;
    QAction *m_redo;
    DesignCanvas *m_canvas;
    FieldList *m_fields;
    PropertyPanel *m_properties;
};

}
