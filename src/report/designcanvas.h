#pragma once

#include <QDomElement>
#include <QWidget>

namespace report {

class DesignDocument;

// The page as the designer draws it: bands stacked with a caption strip each, objects to scale;
// objects are selected, moved and sized with the mouse and the arrow keys, fields dropped in.
class DesignCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit DesignCanvas(DesignDocument &document, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // Where a band's area starts on the canvas (below its caption strip).
    QRectF bandArea(const QDomElement &band) const;
    QDomElement bandAt(const QPointF &pos) const;
    QDomElement objectAt(const QPointF &pos) const;
    QPointF pageOrigin() const;

    static constexpr double kCaption = 18;
    // The mime type of a field dragged from the field list: "dataset\nfield".
    static const char *const kFieldMime;

signals:
    // The selection moves or grows under the mouse, before the change ends.
    void dragging();
    // A double-click on a text: its text is to be typed over.
    void textEditRequested();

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
    void paintObject(QPainter &p, const QDomElement &obj, const QRectF &r) const;

    DesignDocument &m_doc;
    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    QRectF m_startRect;
    double m_startHeight = 0;
    bool m_changed = false;
};

}
