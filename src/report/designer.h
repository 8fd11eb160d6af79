#pragma once

#include <QDialog>
#include <QDomElement>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QStackedWidget;
class QToolBar;
class QTreeWidget;

namespace report {

class DataSource;
class Template;
class DesignerWindow;

// The page as the designer draws it: bands stacked with a caption strip each, objects to scale.
class DesignCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit DesignCanvas(DesignerWindow *designer);
    QSize sizeHint() const override;
    // Where a band's area starts on the canvas (below its caption strip).
    QRectF bandArea(const QDomElement &band) const;
    QDomElement bandAt(const QPointF &pos) const;
    QDomElement objectAt(const QPointF &pos) const;
    QPointF pageOrigin() const;

    static constexpr double kCaption = 18;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    DesignerWindow *m_designer;
    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    QRectF m_startRect;
    double m_startHeight = 0;
    bool m_changed = false;
};

// The template designer: add, select, move, resize and delete objects and bands, edit their
// properties, drop fields of the data sources into bands, undo and redo, page setup, save.
class DesignerWindow : public QDialog
{
    Q_OBJECT

public:
    DesignerWindow(Template &tpl, const QList<DataSource *> &sources, QWidget *parent = nullptr);

    Template &tpl() { return m_tpl; }
    QDomElement page() const;
    QDomElement selected() const { return m_selected; }
    void select(const QDomElement &element);

    // Every change goes through here so that it can be undone.
    void beginChange();
    void endChange();
    void undo();
    void redo();
    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index + 1 < m_history.size(); }
    bool isModified() const { return m_modified; }

    QDomElement addText(const QString &text, QDomElement band = QDomElement(), QPointF at = QPointF(-1, -1));
    // A field of a data source, as a text in the band (or the best band for it).
    QDomElement addField(const QString &dataset, const QString &field, QDomElement band = QDomElement(),
                         QPointF at = QPointF(-1, -1));
    QDomElement addLine();
    QDomElement addShape();
    QDomElement addPicture(const QString &imageFile);
    QDomElement addBand(int kind);
    void deleteSelected();
    void pageSetup(double widthMm, double heightMm, bool landscape, double margin);
    // Saves to the template's file, asking for a name when it has none; false when cancelled.
    bool save();
    bool saveAs();

    QTreeWidget *fieldList() const { return m_fields; }
    DesignCanvas *canvas() const { return m_canvas; }
    void refreshProperties();
    // Puts the cursor in the selected text's property, its text selected.
    void editText();

protected:
    void reject() override;

private:
    friend class DesignCanvas;
    void buildProperties();
    void applyProperty(const QString &name, const QString &value);
    // Takes a value still being typed in the property panel.
    void commitPendingEdit();
    void rebuildFieldList();
    void showPageSetup();
    void restore(const QByteArray &xml);
    void updateActions();
    QDomElement bestBandFor(const QString &dataset) const;
    QPointF freeSpot(const QDomElement &band, double width, double height) const;

    Template &m_tpl;
    QList<DataSource *> m_sources;
    QDomElement m_selected;
    QList<QByteArray> m_history;
    int m_index = 0;
    QByteArray m_pending;
    bool m_modified = false;
    bool m_loadingProperties = false;

    QToolBar *m_toolBar;
    QAction *m_undo;
    QAction *m_redo;
    DesignCanvas *m_canvas;
    QTreeWidget *m_fields;
    QLabel *m_selectionLabel;
    QStackedWidget *m_propertyPages;
    // object properties
    QLineEdit *m_name;
    QDoubleSpinBox *m_left;
    QDoubleSpinBox *m_top;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    QPlainTextEdit *m_text;
    QFontComboBox *m_fontFamily;
    QSpinBox *m_fontSize;
    QCheckBox *m_bold;
    QCheckBox *m_italic;
    QCheckBox *m_underline;
    QComboBox *m_hAlign;
    QComboBox *m_vAlign;
    QCheckBox *m_wordWrap;
    QCheckBox *m_stretch;
    QCheckBox *m_frame[4];
    QComboBox *m_formatKind;
    QComboBox *m_formatString;
    // band properties
    QLineEdit *m_bandName;
    QDoubleSpinBox *m_bandHeight;
    QComboBox *m_bandDataset;
    QCheckBox *m_bandStretched;
    QLineEdit *m_bandCondition;
};

}
