#pragma once

#include <QDomElement>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace report {

class DesignDocument;

// The selection's properties: a page of editors for objects, one for bands, each editor made
// from a row of a table of attributes and writing its attribute through the document.
class PropertyPanel : public QWidget
{
    Q_OBJECT

public:
    PropertyPanel(DesignDocument &document, QWidget *parent = nullptr);

    // Shows the selection's values again (after a change made elsewhere, a drag).
    void refresh();
    // Puts the cursor in the selected text's property, its text selected.
    void editText();
    // Takes a value still being typed (a toolbar button takes no focus, so it would be lost).
    void commitPendingEdit();

private:
    struct Editor
    {
        QWidget *widget;
        std::function<void(const QDomElement &)> load;
        bool memoOnly;
        bool groupHeaderOnly;
    };
    QWidget *buildPage(bool bands);
    void apply(const QString &name, const QString &value);

    DesignDocument &m_doc;
    QLabel *m_selection;
    QStackedWidget *m_pages;
    QPlainTextEdit *m_text = nullptr;
    std::vector<Editor> m_objectEditors;
    std::vector<Editor> m_bandEditors;
    bool m_loading = false;
};

}
