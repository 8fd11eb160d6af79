#pragma once

#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QStringList>

class QXmlStreamWriter;
#include <QFont>
#include <QList>
#include <QLineF>
#include <QRectF>
#include <QString>

namespace report {

constexpr double kPxPerMm = 96.0 / 25.4;

enum class BandKind {
    ReportTitle,
    PageHeader,
    Header,
    GroupHeader,
    MasterData,
    DetailData,
    GroupFooter,
    Footer,
    ReportSummary,
    PageFooter,
    None
};

BandKind bandKind(const QString &tag);
QString bandTag(BandKind kind);
// A readable Turkish name for the designer.
QString bandTitle(BandKind kind);

enum class ObjectKind { Memo, Line, Shape, Picture, Other };
ObjectKind objectKind(const QString &tag);

// Attribute helpers: the document keeps every attribute, known or not, exactly as read.
// A template is refused beyond these: its elements are read and written recursively.
constexpr int kMaxTemplateDepth = 64;
constexpr qint64 kMaxTemplateBytes = 16 * 1024 * 1024;

// A number attribute; fallback when missing or not finite, and clamped to ±kMaxTemplateNumber.
constexpr double kMaxTemplateNumber = 1e6;
double number(const QDomElement &e, const QString &name, double fallback = 0);
void setNumber(QDomElement &e, const QString &name, double value);
bool flag(const QDomElement &e, const QString &name, bool fallback);
// Windows colour numbers are 0x00BBGGRR.
QColor color(const QDomElement &e, const QString &name, const QColor &fallback);
void setColor(QDomElement &e, const QString &name, const QColor &colour);
QFont font(const QDomElement &e);
void setFont(QDomElement &e, const QFont &font);
Qt::Alignment alignment(const QDomElement &e);
// Frame.Typ: the sides of an object's frame, as bits.
enum FrameSide { kFrameLeft = 1, kFrameRight = 2, kFrameTop = 4, kFrameBottom = 8 };
// The lines that draw those sides of r, for the designer and the printed page alike.
QList<QLineF> frameLines(const QRectF &r, int sides);

// An object's place in its band, rounded to the hundredth as the file keeps it.
QRectF objectRect(const QDomElement &e);
void setObjectRect(QDomElement &e, const QRectF &r);

// A report template in the classic band-report XML layout. The DOM is the model: what the
// engine does not understand stays in it and is written back on save.
class Template
{
public:
    Template();

    // Empty, as after loading nothing.
    void clear();
    bool isEmpty() const;
    // Reads the file; returns false (and stays empty) when it does not exist; throws on a damaged one.
    bool load(const QString &path);
    void loadXml(const QByteArray &xml);
    void save(const QString &path) const;
    QByteArray toXml() const;

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &path) { m_fileName = path; }

    QDomDocument &document() { return m_doc; }
    const QDomDocument &document() const { return m_doc; }
    QDomElement root() const { return m_doc.documentElement(); }

    QList<QDomElement> pages() const;
    // An A4 portrait page with 10 mm margins.
    QDomElement addPage();
    // Bands in the order of their Top.
    QList<QDomElement> bands(const QDomElement &page) const;
    QList<QDomElement> objects(const QDomElement &band) const;
    QDomElement addBand(QDomElement &page, BandKind kind, double top, double height);
    QDomElement addMemo(QDomElement &band, const QRectF &rect, const QString &text);
    // A horizontal line along the band's top (a bottom frame), a rectangle, a picture.
    QDomElement addLine(QDomElement &band, const QRectF &rect);
    QDomElement addShape(QDomElement &band, const QRectF &rect);
    QDomElement addPicture(QDomElement &band, const QRectF &rect, const QByteArray &imageBytes);
    // A name no object of the report has yet: prefix followed by a number.
    QString uniqueName(const QString &prefix) const;
    // The data sources the bands and expressions read ("ds_1", "ds_2"), in no set order.
    QStringList dataSetNames() const;
    QDomElement findByName(const QString &name) const;

private:
    QDomElement addObject(QDomElement &band, const QString &tag, const QString &namePrefix, const QRectF &rect);
    void ensureRoot();
    // The order of attributes as loaded, which the DOM does not keep: by element (tag and Name),
    // and per tag for elements loaded without a name or added later.
    void recordAttributeOrder(const QByteArray &xml);
    QStringList attributeOrder(const QDomElement &element) const;
    void writeElement(QXmlStreamWriter &writer, const QDomElement &element) const;

    QDomDocument m_doc;
    QString m_fileName;
    QHash<QString, QStringList> m_orderByName;
    QHash<QString, QStringList> m_orderByTag;
    QString m_standalone;
};

}
