// The designer's document without a widget: what the canvas, the field list and the panel do
// to a template goes through it.
#include <report/designdocument.h>
#include <report/error.h>
#include <report/template.h>

#include <QSignalSpy>
#include <QtTest>

using namespace report;

// Each slot builds its own Template and a DesignDocument over it, passing the data source names
// the document may bind to; the document edits that template in place, so checks can read either
// the document or the template's elements directly.
class TestDesignDocument : public QObject
{
    Q_OBJECT

private slots:
    // An empty template still yields a page, but with no band there is nowhere to put a line, so
    // addLine throws Error instead of creating a band for it.
    void newTemplateGetsAPageAndNothingToUndo()
    {
        Template tpl;
        DesignDocument doc(tpl, {QStringLiteral("ds_1")});
        QVERIFY(!doc.page().isNull());
        QVERIFY(!doc.canUndo());
        QVERIFY(!doc.isModified());
        QVERIFY_THROWS_EXCEPTION(Error, doc.addLine());  // no band yet
    }

    // Bands go where their kind belongs, pushing later kinds down; a data band reads the first
    // source.
    void bandsTakeTheirPlace()
    {
        Template tpl;
        DesignDocument doc(tpl, {QStringLiteral("ds_1"), QStringLiteral("ds_2")});
        // Bands are added out of order (footer, then data, then title), so the Top checks prove
        // placement follows the kind and not the order of the calls.
        const QDomElement footer = doc.addBand(int(BandKind::PageFooter));
        const QDomElement data = doc.addBand(int(BandKind::MasterData));
        const QDomElement title = doc.addBand(int(BandKind::ReportTitle));
        QCOMPARE(number(title, QStringLiteral("Top")), 0.0);
        QVERIFY(number(data, QStringLiteral("Top")) > number(title, QStringLiteral("Top")));
        QVERIFY(number(footer, QStringLiteral("Top")) > number(data, QStringLiteral("Top")));
        QCOMPARE(data.attribute(QStringLiteral("DataSetName")), QStringLiteral("ds_1"));
        // The selection moves to the band added last.
        QCOMPARE(doc.selected(), title);
    }

    // A new object takes the first free spot, row by row; a full band grows below.
    void newObjectsTakeTheFirstFreeSpot_data()
    {
        QTest::addColumn<QList<QRectF>>("taken");
        QTest::addColumn<QPointF>("spot");
        QTest::newRow("empty band") << QList<QRectF>{} << QPointF(0, 0);
        // The band is 718 wide and the probe 120 by 20, so with 0..120 taken the first free spot
        // on the row starts at x 120.
        QTest::newRow("beside the first") << QList<QRectF>{{0, 0, 120, 20}} << QPointF(120, 0);
        // The gap from 120 to 300 is 180 wide, enough for 120, so the spot is in the gap and not
        // after the second memo.
        QTest::newRow("a gap between two") << QList<QRectF>{{0, 0, 120, 20}, {300, 0, 120, 20}} << QPointF(120, 0);
        // A 700 wide memo leaves 18 px on the row, less than 120, so the spot drops to the next
        // row at y 20.
        QTest::newRow("row full: below") << QList<QRectF>{{0, 0, 700, 20}} << QPointF(0, 20);
        // 700 by 40 covers both 20 px rows of the 40 high band, so the spot is at y 40, outside
        // the band.
        QTest::newRow("band full: under everything") << QList<QRectF>{{0, 0, 700, 40}} << QPointF(0, 40);
    }

    void newObjectsTakeTheFirstFreeSpot()
    {
        QFETCH(QList<QRectF>, taken);
        QFETCH(QPointF, spot);
        Template tpl;
        DesignDocument doc(tpl, {});
        QDomElement band = doc.addBand(int(BandKind::MasterData));
        // Width and height are set here so the data rows' arithmetic does not depend on the size a
        // new band gets.
        setNumber(band, QStringLiteral("Width"), 718);
        setNumber(band, QStringLiteral("Height"), 40);
        for (const QRectF &r : taken)
            tpl.addMemo(band, r, QStringLiteral("x"));
        QCOMPARE(doc.freeSpot(band, 120, 20), spot);
        // addText must land where freeSpot says a 120 by 20 object fits.
        const QDomElement memo = doc.addText(QStringLiteral("Yeni"), band);
        QCOMPARE(objectRect(memo).topLeft(), spot);
        // In the band-full row the memo starts at y 40 in a 40 high band, so addText has to grow
        // the band to the memo's bottom.
        QVERIFY(number(band, QStringLiteral("Height")) >= objectRect(memo).bottom());
    }

    // Each change is one step back; a new change drops what was undone; the selection follows
    // by name.
    void undoAndRedo()
    {
        Template tpl;
        DesignDocument doc(tpl, {QStringLiteral("ds_1")});
        // The spy is attached before any edit so every changed signal is counted.
        QSignalSpy changed(&doc, &DesignDocument::changed);
        doc.addBand(int(BandKind::MasterData));
        const QDomElement memo = doc.addField(QStringLiteral("ds_1"), QStringLiteral("CARI_ADI"));
        QCOMPARE(memo.attribute(QStringLiteral("Text")), QStringLiteral("[ds_1.\"CARI_ADI\"]"));
        QCOMPARE(memo.attribute(QStringLiteral("DataField")), QStringLiteral("CARI_ADI"));
        QVERIFY(changed.count() > 0);
        // The XML declaration aside, which the template writes anew once read back.
        const auto body = [](const QByteArray &xml) { return xml.mid(xml.indexOf('\n')); };
        const QByteArray withField = tpl.toXml();
        // setProperty acts on the selection, here the memo addField just made.
        QVERIFY(doc.setProperty(QStringLiteral("Left"), QStringLiteral("50")));
        doc.undo();
        QCOMPARE(body(tpl.toXml()), body(withField));
        // After undo the selection is found again by Name, which is why the name is compared and
        // not the element.
        QCOMPARE(doc.selected().attribute(QStringLiteral("Name")), memo.attribute(QStringLiteral("Name")));
        // An endChange with no change in between must not record a step; otherwise it would drop
        // the redo that is checked next.
        doc.endChange();  // a click that moved nothing
        QVERIFY(doc.canRedo());
        doc.redo();
        QCOMPARE(number(doc.selected(), QStringLiteral("Left")), 50.0);
        doc.undo();
        doc.addText(QStringLiteral("Başka"));
        QVERIFY(!doc.canRedo());
        while (doc.canUndo())
            doc.undo();
        QVERIFY(tpl.bands(doc.page()).isEmpty());
        // Undoing back to the start still counts as modified; only setSaved clears the flag.
        QVERIFY(doc.isModified());
        doc.setSaved();
        QVERIFY(!doc.isModified());
    }

    void propertiesAreCheckedAndFontsLeaveTheParent()
    {
        Template tpl;
        DesignDocument doc(tpl, {});
        doc.addBand(int(BandKind::ReportTitle));
        const QDomElement first = doc.addText(QStringLiteral("Bir"));
        // The second text ends up selected, so the property calls below act on it.
        const QDomElement second = doc.addText(QStringLiteral("İki"));
        QVERIFY(!doc.setProperty(QStringLiteral("Name"), first.attribute(QStringLiteral("Name"))));  // taken
        QVERIFY(!doc.setProperty(QStringLiteral("Name"), QString()));
        // Setting a font property turns ParentFont off on the object, so it no longer takes its
        // parent's font.
        QVERIFY(doc.setProperty(QStringLiteral("Font.Height"), QStringLiteral("-20")));
        QCOMPARE(second.attribute(QStringLiteral("ParentFont")), QStringLiteral("False"));
        QVERIFY(doc.setProperty(QStringLiteral("Text"), QString()));
        QVERIFY(second.hasAttribute(QStringLiteral("Text")));  // an empty text stays a text
        // Deleting removes the element from the template as well as clearing the selection.
        doc.deleteSelected();
        QVERIFY(doc.selected().isNull());
        QVERIFY(tpl.findByName(second.attribute(QStringLiteral("Name"))).isNull());
    }

    void pageSetupTurnsThePaperAndWidensTheBands()
    {
        Template tpl;
        DesignDocument doc(tpl, {});
        const QDomElement band = doc.addBand(int(BandKind::MasterData));
        // As the checks show, 210 by 297 with true comes out landscape with width and height
        // swapped, and 15 on each side leaves 297 - 30 mm for the band.
        doc.pageSetup(210, 297, true, 15);
        QCOMPARE(number(doc.page(), QStringLiteral("PaperWidth")), 297.0);
        QCOMPARE(number(doc.page(), QStringLiteral("PaperHeight")), 210.0);
        QCOMPARE(doc.page().attribute(QStringLiteral("Orientation")), QStringLiteral("poLandscape"));
        // Both sides are rounded so the millimetre to pixel conversion's rounding noise does not
        // fail the compare.
        QCOMPARE(std::round(number(band, QStringLiteral("Width"))), std::round((297 - 30) * kPxPerMm));
    }
};

// No widget is needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDesignDocument)
#include "tst_designdocument.moc"
