/*
 * Exercises the report library end to end: reading and writing templates with their encoding,
 * attribute order and unknown content, parsing and evaluating expressions, number, date and
 * amount-in-words formatting, laying bands out over rows into kept or streamed pages, refusing
 * hostile templates, and preview and PDF output. Templates are put together as strings by the
 * memo, band and templateXml helpers, rows come from the in-memory TableSource, and expressions
 * read fixed values from Evaluator. Each slot builds its own template and data; the one setting
 * shared between slots is the preview's progressive threshold, which its slot sets and then
 * restores.
 */
#include <report/datasource.h>
#include <report/engine.h>
#include <report/error.h>
#include <report/expression.h>
#include <report/format.h>
#include <report/report.h>
#include <report/preview.h>
#include <report/template.h>
#include <ui/modal.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QDateTime>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Rows held in memory, for laying out templates with known data.
class TableSource : public report::DataSource
{
public:
    TableSource(const QString &name, const QStringList &fields)
        : m_name(name)
        , m_fields(fields)
    {
    }

    // A row holds its values in the order of the field names given to the constructor; value()
    // finds a field by that position.
    void addRow(const QVariantList &row) { m_rows.append(row); }
    // Public so a test can set the current row and later check that laying out left it where it
    // was.
    int current = 0;

    QString name() const override { return m_name; }
    bool isBound() const override { return true; }
    QStringList fieldNames() const override { return m_fields; }
    void open() override {}
    // With no rows there is no current row, reported as -1.
    int currentRow() const override { return m_rows.isEmpty() ? -1 : current; }
    int rowCount() override { return int(m_rows.size()); }
    QVariant value(int row, const QString &field) const override
    {
        // A row out of range gives a null value, and an unknown field gives index -1, for which
        // QList::value returns a default QVariant, so both print empty.
        return row < 0 || row >= m_rows.size() ? QVariant() : m_rows.at(row).value(int(m_fields.indexOf(field)));
    }
    // Uses an empty display format, the same path as the "no format" rows in displayFormats.
    QString displayText(int row, const QString &field) const override { return report::formatValue(value(row, field), {}); }

private:
    QString m_name;
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

// The memo is 18 px high in 12 px Arial at Top 0; left and width are the caller's. After %1 to %3
// are filled, the two-argument arg fills the lowest remaining marker first, so the text goes to %4
// and extra to %5, which sits before Text.
QString memo(const QString &name, double left, double width, const QString &text, const QString &extra = {})
{
    return QStringLiteral("<TfrxMemoView Name=\"%1\" Left=\"%2\" Top=\"0\" Width=\"%3\" Height=\"18\" Font.Height=\"-12\" "
                          "Font.Name=\"Arial\" %5 Text=\"%4\"/>")
        .arg(name)
        .arg(left)
        .arg(width)
        .arg(text.toHtmlEscaped().replace(u'"', QStringLiteral("&quot;")), extra);
}

// Wraps the bands in a report with one A4 page of 210 by 297 mm and 10 mm margins on every side.
QByteArray templateXml(const QString &bands)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"5.0\">"
                           "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" "
                           "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">")
            + bands + QStringLiteral("</TfrxReportPage></TfrxReport>"))
        .toUtf8();
}

// Every band is 718 px wide. %1 is both the opening and closing tag; the last arg puts extra into
// %5 inside the opening tag and the objects into %6 as its children.
QString band(const QString &tag, const QString &name, double top, double height, const QString &objects,
             const QString &extra = {})
{
    return QStringLiteral("<%1 Name=\"%2\" Top=\"%3\" Height=\"%4\" Width=\"718\" %5>%6</%1>")
        .arg(tag, name)
        .arg(top)
        .arg(height)
        .arg(extra, objects);
}

// Any source's field X is 2.5, Firma.Unvan and Page# have fixed values, and every other field,
// variable or aggregate is null.
struct Evaluator : report::EvalContext
{
    QVariant field(const QString &, const QString &name) override { return name == QLatin1String("X") ? QVariant(2.5) : QVariant(); }
    QVariant variable(const QString &name) override
    {
        if (name == QLatin1String("Firma.Unvan"))
            return QStringLiteral("ÖRNEK A.Ş.");
        return name == QLatin1String("Page#") ? QVariant(3) : QVariant();
    }
    QVariant aggregate(const report::Node &) override { return {}; }
};

}

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    // A template declared as windows-1254 is saved as UTF-8 under a matching declaration (the
    // text survives any number of saves), with its standalone and its attribute order as loaded.
    void savingKeepsTextStandaloneAndAttributeOrder()
    {
        // Zeta comes before Alpha and the memo's attributes are in no usual order, so a save that
        // sorted or reordered them would fail the contains checks below.
        const QString xml = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"windows-1254\" standalone=\"yes\"?>\n"
            "<TfrxReport Version=\"5.0\" Zeta=\"1\" Alpha=\"2\">"
            "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\">"
            "<TfrxReportTitle Name=\"ReportTitle1\" Top=\"0\" Left=\"0\" Width=\"700\" Height=\"30\">"
            "<TfrxMemoView Name=\"Memo1\" Text=\"CARİ HESAP EKSTRESİ ığüşöç\" Width=\"300\" Left=\"0\" Top=\"0\" Height=\"20\"/>"
            "</TfrxReportTitle></TfrxReportPage></TfrxReport>");
        QStringEncoder toCp1254("windows-1254");
        // Real windows-1254 bytes, so the Turkish letters only read right if loadXml honours the
        // declared encoding.
        const QByteArray bytes = toCp1254.encode(xml);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.fr3"));
        report::Template tpl;
        tpl.loadXml(bytes);
        tpl.save(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray first = file.readAll();
        file.close();
        // The declaration now says utf-8 to match the bytes written, and standalone is kept.
        QVERIFY(first.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"));
        QVERIFY(first.contains("<TfrxReport Version=\"5.0\" Zeta=\"1\" Alpha=\"2\">"));
        QVERIFY(first.contains("Name=\"Memo1\" Text=\"CARİ HESAP EKSTRESİ ığüşöç\" Width=\"300\" Left=\"0\" Top=\"0\" Height=\"20\""));
        // Two rounds of load and save must leave the file byte for byte as the first save wrote
        // it.
        for (int round = 0; round < 2; ++round) {
            report::Template again;
            QVERIFY(again.load(path));
            QCOMPARE(again.findByName(QStringLiteral("Memo1")).attribute(QStringLiteral("Text")),
                     QStringLiteral("CARİ HESAP EKSTRESİ ığüşöç"));
            again.save(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), first);  // every save writes the same bytes
            file.close();
        }
    }

    void expressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        // 1 + 6 - 1 = 6, so multiplication and division bind tighter and the brackets are
        // honoured.
        QTest::newRow("arithmetic") << "1 + 2 * 3 - (4 - 2) / 2" << "6";
        QTest::newRow("text joined") << "'Sayfa ' + <Page#>" << "Sayfa 3";
        QTest::newRow("quote inside") << "'O''Neil'" << "O'Neil";
        QTest::newRow("field") << "<ds_1.\"X\"> * 2" << "5";
        // 2.5 + 1 prints with a decimal comma.
        QTest::newRow("field without brackets") << "ds_1.\"X\" + 1" << "3,5";
        QTest::newRow("comparison and IIF") << "IIF(<ds_1.\"X\"> >= 2.5, 'Borçlu', 'Alacaklı')" << "Borçlu";
        QTest::newRow("not equal") << "IIF(1 <> 1, 'a', 'b')" << "b";
        // Thousands are grouped with a dot and decimals follow a comma.
        QTest::newRow("FormatFloat") << "FormatFloat('#,##0.00', -1234.5)" << "-1.234,50";
        QTest::newRow("ABS") << "ABS(-7)" << "7";
        // A source the context knows nothing of yields null, which prints empty instead of
        // failing.
        QTest::newRow("missing field is empty") << "ds_9.\"NOPE\"" << "";
        QTest::newRow("amount in words") << "YAZIYLA(1001.5)" << "bin bir Türk lirası elli kuruş";
        QTest::newRow("dotted variable") << "Firma.Unvan + ' / ' + <Page#>" << "ÖRNEK A.Ş. / 3";
        QTest::newRow("dotted variable in brackets") << "<Firma.Unvan>" << "ÖRNEK A.Ş.";
    }

    void expressions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, text);
        Evaluator context;
        // Each expression is parsed, evaluated against the fixed context and printed with no
        // display format.
        QCOMPARE(report::formatValue(report::evaluate(*report::parseExpression(expression), context), {}), text);
    }

    void amountInWords_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("0") << 0.0 << "sıfır Türk lirası";
        QTest::newRow("1") << 1.0 << "bir Türk lirası";
        QTest::newRow("10") << 10.0 << "on Türk lirası";
        QTest::newRow("11") << 11.0 << "on bir Türk lirası";
        QTest::newRow("100") << 100.0 << "yüz Türk lirası";
        QTest::newRow("101") << 101.0 << "yüz bir Türk lirası";
        // One thousand is "bin", not "bir bin"; the same holds inside larger numbers.
        QTest::newRow("1.000") << 1000.0 << "bin Türk lirası";
        QTest::newRow("1.001") << 1001.0 << "bin bir Türk lirası";
        QTest::newRow("2.000") << 2000.0 << "iki bin Türk lirası";
        QTest::newRow("1.000.000") << 1000000.0 << "bir milyon Türk lirası";
        // The empty thousands group between the millions and the last thousand writes nothing.
        QTest::newRow("100.001.000") << 100001000.0 << "yüz milyon bin Türk lirası";
        QTest::newRow("1.234.567,89") << 1234567.89 << "bir milyon iki yüz otuz dört bin beş yüz altmış yedi Türk lirası seksen dokuz kuruş";
        // The sign is dropped; only the size of the amount is spelled.
        QTest::newRow("negative") << -250.5 << "iki yüz elli Türk lirası elli kuruş";
        // With no whole lira but some kuruş, the lira part is left out, unlike the plain zero row.
        QTest::newRow("kuruş only") << 0.05 << "beş kuruş";
        // 0.999 rounds to 1.00 at kuruş precision, so there are no kuruş left to spell.
        QTest::newRow("rounded to a lira") << 0.999 << "bir Türk lirası";
    }

    void amountInWords()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(report::amountInWords(amount), words);
    }

    void brokenExpressionIsRefused()
    {
        // Parsing and evaluating both happen inside the macro, so each input may be refused at
        // either stage; NOSUCH is a function that is not known.
        for (const char *broken : {"1 +", "IIF(1, 2", "'open", "<ds_1.\"X\"", "NOSUCH(1)"}) {
            Evaluator context;
            QVERIFY_THROWS_EXCEPTION(report::Error, report::evaluate(*report::parseExpression(QString::fromLatin1(broken)), context));
        }
    }

    void displayFormats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("%2.2n") << QVariant(1234567.891) << "fkNumeric" << "%2.2n" << "1.234.567,89";
        // %n groups the thousands and %f does not; both give two decimals.
        QTest::newRow("%2.2f") << QVariant(1234567.891) << "fkNumeric" << "%2.2f" << "1234567,89";
        QTest::newRow("picture") << QVariant(-0.5) << "fkNumeric" << "#,##0.00" << "-0,50";
        QTest::newRow("picture no decimals") << QVariant(1500.4) << "fkNumeric" << "#,##0" << "1.500";
        QTest::newRow("integer") << QVariant(42) << "fkNumeric" << "%d" << "42";
        QTest::newRow("date") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 7))) << "fkDateTime" << "dd.mm.yyyy" << "05.03.2026";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 7))) << "fkDateTime" << "dd.mm.yyyy hh:nn" << "05.03.2026 14:07";
        // mm after an hour is minutes here, while in dd.mm.yyyy it is the month.
        QTest::newRow("hour then mm") << QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 7))) << "fkDateTime" << "hh:mm" << "14:07";
        QTest::newRow("no format, double") << QVariant(2.5) << "fkText" << "" << "2,5";
        // A date at midnight with no format shows the date alone.
        QTest::newRow("no format, date") << QVariant(QDateTime(QDate(2026, 12, 31), QTime(0, 0))) << "fkText" << "" << "31.12.2026";
        // A null value prints empty whatever the format.
        QTest::newRow("null") << QVariant() << "fkNumeric" << "%2.2n" << "";
    }

    void displayFormats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, kind);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(report::formatValue(value, {kind, format}), text);
    }

    void saveKeepsWhatTheEngineDoesNotKnow()
    {
        const QByteArray xml =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<TfrxReport Version=\"5.0\" ScriptLanguage=\"PascalScript\" ReportOptions.Author=\"Ayşe\">"
            "<TfrxScript><![CDATA[begin end.]]></TfrxScript>"
            "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" Columns=\"2\">"
            "<TfrxMasterData Name=\"MasterData1\" Top=\"10\" Height=\"20\" DataSetName=\"ds_1\" KeepTogether=\"True\">"
            "<TfrxMemoView Name=\"Memo1\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"18\" Highlight.Color=\"255\" "
            "Text=\"[ds_1.&quot;CARI_ADI&quot;]\"/>"
            "<TfrxBarCodeView Name=\"BarCode1\" Left=\"120\" Top=\"0\" Width=\"80\" Height=\"18\" BarType=\"bcCode128\"/>"
            "</TfrxMasterData></TfrxReportPage></TfrxReport>";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.fr3"));
        report::Template tpl;
        tpl.loadXml(xml);
        QDomElement memo = tpl.findByName(QStringLiteral("Memo1"));
        // One known attribute is edited so the save is a real rewrite and not a copy of the loaded
        // bytes.
        report::setNumber(memo, QStringLiteral("Left"), 5);
        tpl.save(path);
        report::Template again;
        QVERIFY(again.load(path));
        QCOMPARE(again.root().attribute(QStringLiteral("ReportOptions.Author")), QStringLiteral("Ayşe"));
        QCOMPARE(again.root().firstChildElement(QStringLiteral("TfrxScript")).text(), QStringLiteral("begin end."));
        const QDomElement bar = again.findByName(QStringLiteral("BarCode1"));
        QCOMPARE(bar.attribute(QStringLiteral("BarType")), QStringLiteral("bcCode128"));
        QCOMPARE(again.findByName(QStringLiteral("MasterData1")).attribute(QStringLiteral("KeepTogether")), QStringLiteral("True"));
        QCOMPARE(again.findByName(QStringLiteral("Memo1")).attribute(QStringLiteral("Highlight.Color")), QStringLiteral("255"));
        QCOMPARE(again.findByName(QStringLiteral("Memo1")).attribute(QStringLiteral("Left")), QStringLiteral("5"));
        QCOMPARE(again.pages().first().attribute(QStringLiteral("Columns")), QStringLiteral("2"));

        // The unknown object is skipped when laid out.
        TableSource ds(QStringLiteral("ds_1"), {QStringLiteral("CARI_ADI")});
        ds.addRow({QStringLiteral("ŞAHİN")});
        // The barcode view is an element the engine does not lay out, so only the memo turns into
        // a page item.
        const report::PreparedReport prepared = report::prepareReport(again, {&ds});
        QCOMPARE(prepared.pageCount(), 1);
        QCOMPARE(prepared.pages.first().items.size(), 1);
        QCOMPARE(prepared.pageText(0), QStringLiteral("ŞAHİN"));
    }

    void missingAndDamagedTemplates()
    {
        QTemporaryDir dir;
        report::Report rpt;
        // A missing file gives false instead of throwing, and leaves an empty template with no
        // file name.
        QVERIFY(!rpt.loadFromFile(dir.filePath(QStringLiteral("yok.fr3"))));
        QVERIFY(rpt.tpl().isEmpty());
        QVERIFY(rpt.tpl().fileName().isEmpty());
        // An empty template still prepares to one page, with nothing on it.
        const report::PreparedReport empty = rpt.prepare();
        QCOMPARE(empty.pageCount(), 1);
        QVERIFY(empty.pages.first().items.isEmpty());

        QFile damaged(dir.filePath(QStringLiteral("bozuk.fr3")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // Cut off inside an element, so the XML cannot be read.
        damaged.write("<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData");
        damaged.close();
        try {
            rpt.loadFromFile(damaged.fileName());
            QFAIL("a damaged template loaded");
        } catch (const report::Error &error) {
            // The error message names the file that failed.
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("bozuk")));
        }
        // The failed load leaves nothing of the broken file behind in the template.
        QVERIFY(rpt.tpl().isEmpty());
    }

    // Values every template may read ([Firma.Unvan]) stay across loads; a report's own value of
    // the same name wins until the next load; one never given prints empty.
    void standingVariablesStayAcrossLoads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.fr3"));
        report::Template tpl;
        // The memo prints the three variables between bars; Firma.Yok is never given.
        tpl.loadXml(templateXml(band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 30,
                                     memo(QStringLiteral("M"), 0, 600, QStringLiteral("[Firma.Unvan]|[Firma.VergiNo]|[Firma.Yok]|")))));
        tpl.save(path);
        report::Report rep;
        rep.setStandingVariables({{QStringLiteral("Firma.Unvan"), QStringLiteral("ÖRNEK A.Ş.")},
                                  {QStringLiteral("Firma.VergiNo"), QStringLiteral("123")}});
        QVERIFY(rep.loadFromFile(path));
        // Set after loading, this value wins over the standing one; the next load brings the
        // standing 123 back.
        rep.setVariable(QStringLiteral("Firma.VergiNo"), QStringLiteral("456"));
        QCOMPARE(rep.prepare().pageText(0).trimmed(), QStringLiteral("ÖRNEK A.Ş.|456||"));
        QVERIFY(rep.loadFromFile(path));
        QCOMPARE(rep.prepare().pageText(0).trimmed(), QStringLiteral("ÖRNEK A.Ş.|123||"));
    }

    // A picture bound to a variable shows the image it holds (the business's logo); none or bytes
    // that are no image leave it empty.
    void pictureBoundToAVariable()
    {
        QImage logo(80, 40, QImage::Format_RGB32);
        logo.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        report::Report rep;
        rep.tpl().loadXml(templateXml(band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 60,
                                           QStringLiteral("<TfrxPictureView Name=\"P\" Left=\"0\" Top=\"0\" Width=\"100\" "
                                                          "Height=\"50\" Variable=\"Firma.Logo\"/>"))));
        // Sets the logo variable, prepares, and returns the size of the first image item, or -1 by
        // -1 when no item is an image; QSize::isEmpty is true for both that and a null image, so
        // either result passes the empty checks.
        const auto shown = [&](const QVariant &bytes) {
            rep.setStandingVariables({{QStringLiteral("Firma.Logo"), bytes}});
            const report::PreparedReport prepared = rep.prepare();
            for (const report::Item &item : prepared.pages.first().items) {
                if (item.kind == report::Item::Kind::Image)
                    return item.image.size();
            }
            return QSize(-1, -1);
        };
        QCOMPARE(shown(png), QSize(80, 40));
        QVERIFY(shown(QByteArray("resim değil")).isEmpty());
        QVERIFY(shown(QVariant()).isEmpty());
    }

    void bandsMoveWholeToTheNextPageAndTotalsCarry()
    {
        // A4 at 96 dpi: 1122.5 px high, 75.6 px of margins; 40 + 30 for the page header and footer.
        const QString bands =
            band(QStringLiteral("TfrxReportTitle"), QStringLiteral("ReportTitle1"), 0, 30, memo(QStringLiteral("T"), 0, 300, QStringLiteral("BAŞLIK")))
            + band(QStringLiteral("TfrxPageHeader"), QStringLiteral("PageHeader1"), 40, 40, memo(QStringLiteral("H"), 0, 300, QStringLiteral("SÜTUNLAR")))
            + band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 90, 100,
                   memo(QStringLiteral("D1"), 0, 100, QStringLiteral("[ds_1.\"N\"]"))
                       + memo(QStringLiteral("D2"), 100, 150, QStringLiteral("[SUM(<ds_1.\"A\">,MasterData1)]"),
                              QStringLiteral("DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\"")),
                   QStringLiteral("DataSetName=\"ds_1\""))
            + band(QStringLiteral("TfrxFooter"), QStringLiteral("Footer1"), 200, 25,
                   memo(QStringLiteral("F1"), 0, 300, QStringLiteral("TOPLAM [SUM(<ds_1.\"A\">,MasterData1)] / [COUNT(MasterData1)]"),
                        QStringLiteral("DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\"")))
            + band(QStringLiteral("TfrxPageFooter"), QStringLiteral("PageFooter1"), 300, 30,
                   memo(QStringLiteral("P"), 0, 300, QStringLiteral("Sayfa [Page#] / [TotalPages#]")));
        report::Template tpl;
        tpl.loadXml(templateXml(bands));
        TableSource ds(QStringLiteral("ds_1"), {QStringLiteral("N"), QStringLiteral("A")});
        // 25 rows with A of 1000.25 each, so the totals below are multiples of 1000.25.
        for (int i = 1; i <= 25; ++i)
            ds.addRow({QStringLiteral("S%1").arg(i), 1000.25});
        ds.current = 7;
        const report::PreparedReport prepared = report::prepareReport(tpl, {&ds});

        // First page: 1122.5 - 75.6 - 30 (title) - 40 (header) - 30 (footer) = 946.9 -> 9 rows; then 10 a page.
        QCOMPARE(prepared.pageCount(), 3);
        QVERIFY(prepared.pageText(0).contains(QStringLiteral("BAŞLIK")));
        QVERIFY(!prepared.pageText(1).contains(QStringLiteral("BAŞLIK")));
        for (int page = 0; page < 3; ++page) {
            QVERIFY(prepared.pageText(page).contains(QStringLiteral("SÜTUNLAR")));
            QVERIFY(prepared.pageText(page).contains(QStringLiteral("Sayfa %1 / 3").arg(page + 1)));
            for (const report::Item &item : prepared.pages.at(page).items) {
                // Nothing crosses into the page footer or off the paper.
                QVERIFY(item.rect.bottom() <= 1122.52 - 37.8 + 0.01);
            }
        }
        QVERIFY(prepared.pageText(0).contains(QStringLiteral("S9")));
        QVERIFY(!prepared.pageText(0).contains(QStringLiteral("S10")));
        // The second page's first row shows the sum of the ten rows so far, 10 × 1000.25 =
        // 10,002.50, in %2.2n.
        QVERIFY(prepared.pageText(1).startsWith(QStringLiteral("SÜTUNLAR\nS10\n10.002,50")));  // the running total carries over
        // 25 × 1000.25 = 25,006.25 over 25 rows.
        QVERIFY(prepared.pageText(2).contains(QStringLiteral("TOPLAM 25.006,25 / 25")));
        QCOMPARE(ds.current, 7);  // the walk did not move the current row

        // Page by page, nothing kept: the same pages, the page count filled in from the start.
        QStringList streamed;
        // Each page is handed to the callback as it is finished; streamReport returns the page
        // count. Since the pages are compared with "Sayfa n / 3" in them, the total is already
        // known when the first page is handed out.
        const int count = report::streamReport(tpl, {&ds}, {}, [&](report::PreparedPage &&page) {
            report::PreparedReport one;
            one.pages.append(std::move(page));
            streamed.append(one.pageText(0));
        });
        QCOMPARE(count, 3);
        QCOMPARE(streamed.size(), 3);
        for (int page = 0; page < 3; ++page)
            QCOMPARE(streamed.at(page), prepared.pageText(page));
    }

    void groupsAndCurrentRowOutsideBands()
    {
        // The title reads a field outside any data band and shows the source's current row, b1 at
        // row 2.
        const QString bands =
            band(QStringLiteral("TfrxReportTitle"), QStringLiteral("ReportTitle1"), 0, 20, memo(QStringLiteral("T"), 0, 300, QStringLiteral("Seçili: [ds_1.\"N\"]")))
            + band(QStringLiteral("TfrxGroupHeader"), QStringLiteral("GroupHeader1"), 30, 20, memo(QStringLiteral("G"), 0, 300, QStringLiteral("Grup [ds_1.\"K\"]")),
                   QStringLiteral("Condition=\"ds_1.&quot;K&quot;\""))
            + band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 60, 20, memo(QStringLiteral("D"), 0, 300, QStringLiteral("[ds_1.\"N\"]")),
                   QStringLiteral("DataSetName=\"ds_1\""))
            + band(QStringLiteral("TfrxGroupFooter"), QStringLiteral("GroupFooter1"), 90, 20,
                   memo(QStringLiteral("GF"), 0, 300, QStringLiteral("Ara toplam [SUM(<ds_1.\"A\">,MasterData1)]")));
        report::Template tpl;
        tpl.loadXml(templateXml(bands));
        TableSource ds(QStringLiteral("ds_1"), {QStringLiteral("N"), QStringLiteral("K"), QStringLiteral("A")});
        ds.addRow({QStringLiteral("a1"), QStringLiteral("A"), 1});
        ds.addRow({QStringLiteral("a2"), QStringLiteral("A"), 2});
        ds.addRow({QStringLiteral("b1"), QStringLiteral("B"), 10});
        ds.current = 2;
        const report::PreparedReport prepared = report::prepareReport(tpl, {&ds});
        // A group header prints whenever K changes, and each group footer sums only its own rows:
        // 1 + 2 = 3 for A, 10 for B.
        QCOMPARE(prepared.pageText(0), QStringLiteral("Seçili: b1\nGrup A\na1\na2\nAra toplam 3\nGrup B\nb1\nAra toplam 10"));
    }

    // Templates are files a user may be given: none may crash or hang the program. Each is
    // refused with a Turkish message, or laid out with its numbers clamped.
    void hostileTemplatesAreRefusedNotFatal_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("refusal");  // empty: laid out
        // 7,000 opening brackets, the 1, then 7,000 closing brackets.
        const QString deepParens = QString(7000, u'(') + u'1' + QString(7000, u')');
        QTest::newRow("7,000 nested parentheses")
            << templateXml(band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T1"), 0, 20,
                                memo(QStringLiteral("M"), 0, 100, u'[' + deepParens + u']')))
            << "çok derin";
        QTest::newRow("50,000 minus signs")
            << templateXml(band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T1"), 0, 20,
                                memo(QStringLiteral("M"), 0, 100, u'[' + QString(50000, u'-') + QStringLiteral("1]"))))
            << "çok derin";
        // Even without brackets, a long chain of additions is refused as too deep.
        QTest::newRow("a chain of 5,000 additions")
            << templateXml(band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T1"), 0, 20,
                                memo(QStringLiteral("M"), 0, 100, u'[' + QStringLiteral("1+").repeated(5000) + QStringLiteral("1]"))))
            << "çok derin";
        // Elements nested this deep are refused when the XML is read, before any layout.
        QTest::newRow("8,000 nested elements")
            << (QStringLiteral("<TfrxReport>") + QStringLiteral("<a>").repeated(8000) + QStringLiteral("</a>").repeated(8000)
                + QStringLiteral("</TfrxReport>")).toUtf8()
            << "iç içe";
        // The refusal names the RowCount attribute.
        QTest::newRow("two billion rows")
            << templateXml(band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 0, 20,
                                memo(QStringLiteral("M"), 0, 100, QStringLiteral("x")), QStringLiteral("RowCount=\"2000000000\"")))
            << "RowCount";
        // A 5,000 px header leaves no room for any row on an A4 page.
        QTest::newRow("page header taller than the page")
            << templateXml(band(QStringLiteral("TfrxPageHeader"), QStringLiteral("PH"), 0, 5000, QString())
                           + band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 0, 20,
                                  memo(QStringLiteral("M"), 0, 100, QStringLiteral("x")), QStringLiteral("RowCount=\"3\"")))
            << "sığmıyor";
        QTest::newRow("paper of size 0")
            << QByteArray("<TfrxReport><TfrxReportPage Name=\"P\" PaperWidth=\"0\" PaperHeight=\"0\">"
                          "<TfrxReportTitle Name=\"T\" Top=\"0\" Height=\"20\"/></TfrxReportPage></TfrxReport>")
            << "kağıt boyutu";
        // No refusal is expected: a NaN or enormous font size or style, ROUND with a huge digit
        // count either way, and a negative band height must all be clamped and laid out.
        QTest::newRow("font height NaN, huge style, ROUND to 1e20 digits, negative band")
            << templateXml(band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T1"), 0, -50,
                                QStringLiteral("<TfrxMemoView Name=\"M\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"18\" "
                                               "Font.Height=\"nan\" Font.Style=\"1e300\" Text=\"[ROUND(1.25, 100000000000000000000.0)]\"/>"))
                           + band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 0, 20,
                                  QStringLiteral("<TfrxMemoView Name=\"N\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"18\" "
                                                 "Font.Height=\"1e308\" Text=\"[ROUND(2.5, -100000000000000000000.0)] satır\"/>"),
                                  QStringLiteral("RowCount=\"2\"")))
            << "";
    }

    void hostileTemplatesAreRefusedNotFatal()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, refusal);
        QString error;
        report::PreparedReport prepared;
        try {
            report::Template tpl;
            tpl.loadXml(xml);
            // Loading and layout are both inside the try, so a refusal at either stage is caught.
            prepared = report::prepareReport(tpl, {});
        } catch (const report::Error &e) {
            error = QString::fromUtf8(e.what());
        }
        if (refusal.isEmpty()) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(prepared.pageCount(), 1);
            const QString text = prepared.pageText(0);
            // The first line comes from ROUND(1.25, …) with the huge digit count, printed as 1,25.
            QVERIFY2(text.startsWith(QStringLiteral("1,25\n")), qPrintable(text));  // the negative band prints nothing over it
            for (const report::Item &item : prepared.pages.at(0).items)
                QVERIFY(item.rect.top() >= 0);
        } else {
            QVERIFY2(error.contains(refusal), qPrintable(error));
        }
    }

    // Closing the preview with the focus in its page box: the box reports editingFinished while
    // it is torn down, after the pages are gone (a use after free the sanitizer run shows).
    void previewClosesWithTheFocusInThePageBox()
    {
        const QString bands = band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 0, 400,
                                   memo(QStringLiteral("D"), 0, 300, QStringLiteral("Satır [Line#]")), QStringLiteral("RowCount=\"5\""));
        report::Template tpl;
        tpl.loadXml(templateXml(bands));
        auto *preview = new report::PreviewWindow(report::prepareReport(tpl, {}), nullptr, nullptr);
        preview->show();
        // The window is made active so the focus really lands in the box; otherwise no
        // editingFinished would come when the box is torn down.
        QApplication::setActiveWindow(preview);
        auto *pageBox = preview->findChild<QSpinBox *>();
        QVERIFY(pageBox);
        pageBox->setFocus();
        pageBox->setValue(2);
        // The spy starts after the setup, so only a signal sent while the window is deleted would
        // be counted.
        QSignalSpy finished(pageBox, &QSpinBox::editingFinished);
        delete preview;
        QCOMPARE(finished.count(), 0);
    }

    void pdfHoldsThePages()
    {
        const QString bands = band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 0, 400,
                                   memo(QStringLiteral("D"), 0, 300, QStringLiteral("Satır [Line#]")), QStringLiteral("RowCount=\"5\""));
        report::Template tpl;
        tpl.loadXml(templateXml(bands));
        const report::PreparedReport prepared = report::prepareReport(tpl, {});
        // Five rows of 400 px in 1046.9 px of body give two rows a page: 2 + 2 + 1 = 3 pages.
        QCOMPARE(prepared.pageCount(), 3);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        prepared.exportPdf(pdf);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // "/Type /Page" followed by newline, carriage return or space counts page objects but not
        // the "/Type /Pages" tree.
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 3);

        report::PreparedReport reopened;
        // Saved and reloaded, the prepared pages come back the same; the third page holds only row
        // 5.
        prepared.save(dir.filePath(QStringLiteral("r.vpr")));
        reopened.load(dir.filePath(QStringLiteral("r.vpr")));
        QCOMPARE(reopened.pageCount(), 3);
        QCOMPARE(reopened.pageText(2), QStringLiteral("Satır 5"));
    }

    // A long report shows its first page, numbered against the whole, while the rest is laid
    // out; closing the window stops the layout.
    void longReportShowsItsFirstPagesWhileTheRestIsLaidOut()
    {
        report::Report rep;
        rep.tpl().loadXml(templateXml(band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 0, 10,
                                           memo(QStringLiteral("D"), 0, 300, QStringLiteral("Satır [Line#] / [TotalPages#]")),
                                           QStringLiteral("RowCount=\"100000\""))));
        // However fast this machine lays 100,000 rows out.
        report::PreviewWindow::setProgressiveAfterMs(0);
        // Puts the threshold back to 150 ms when the slot ends, even if a check fails, so later
        // slots see that value.
        const auto restore = qScopeGuard([] { report::PreviewWindow::setProgressiveAfterMs(150); });
        bool seen = false;
        int shownPages = 0;
        QString firstPage;
        // The handler gets the dialog showReport opens, records what it shows while layout is
        // still running, and closes it.
        ui::queueModalHandler([&](QDialog *window) {
            auto *preview = qobject_cast<report::PreviewWindow *>(window);
            QVERIFY(preview);
            seen = true;
            QVERIFY(preview->isLayingOut());
            shownPages = preview->report().pageCount();
            firstPage = preview->report().pageText(0);
            preview->close();
        });
        rep.showReport();
        QVERIFY(seen);
        QVERIFY(shownPages >= 1);
        // 1046.9 px of body a page, 10 px a row, 104 rows: the count was known before the first page showed.
        QVERIFY2(firstPage.startsWith(QStringLiteral("Satır 1 / 962\n")), qPrintable(firstPage.left(40)));
        // Closing the window stopped the layout before all 962 pages were made.
        QVERIFY(rep.lastReport().pageCount() < 962);
    }

    void pdfIsWrittenPageByPageOrNotAtAll()
    {
        QTemporaryDir dir;
        // -1 when the file cannot be opened, so a missing file never matches a page count.
        const auto pdfPages = [](const QString &path) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return qsizetype(-1);
            const QByteArray bytes = file.readAll();
            return bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page ");
        };
        report::Report rep;
        rep.tpl().loadXml(templateXml(band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 0, 400,
                                           memo(QStringLiteral("D"), 0, 300, QStringLiteral("Satır [Line#] / [TotalPages#]")),
                                           QStringLiteral("RowCount=\"5\""))));
        const QString pdf = dir.filePath(QStringLiteral("akış.pdf"));
        rep.exportPdf(pdf);
        // Five rows of 400 px give three pages, as in pdfHoldsThePages.
        QCOMPARE(pdfPages(pdf), 3);

        // A report that fails after it began leaves no half-written file behind.
        rep.tpl().loadXml(templateXml(band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 0, 400,
                                           memo(QStringLiteral("D"), 0, 300, QStringLiteral("Satır [Line#]")),
                                           QStringLiteral("RowCount=\"5\""))
                                      + band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData2"), 500, 20,
                                             memo(QStringLiteral("E"), 0, 300, QStringLiteral("x")),
                                             QStringLiteral("RowCount=\"2000000\""))));
        const QString broken = dir.filePath(QStringLiteral("yarım.pdf"));
        // The second band's two million rows make the export throw after it has begun.
        QVERIFY_THROWS_EXCEPTION(report::Error, rep.exportPdf(broken));
        QVERIFY(!QFile::exists(broken));
        // Nor does it touch a file already there, and it leaves nothing of its own beside it.
        QVERIFY_THROWS_EXCEPTION(report::Error, rep.exportPdf(pdf));
        // The existing file still holds its three pages.
        QCOMPARE(pdfPages(pdf), 3);
        // Hidden files are listed too, so a leftover hidden temporary file would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("akış.pdf")});
    }
};

// A full application object, since PreviewWindow is a widget.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
