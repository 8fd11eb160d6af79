/*
 * Qt Test cases for exporting the account list's grids: the search grid to CSV, formula-like names
 * kept as text in CSV, the voucher grid to XLSX, and cancelling a long export. Each test gets a
 * fresh AppFixture from init, seeded with three accounts and one voucher, and cleanup destroys it.
 * Exports run through the third popup-menu action, with the fixture's dialog stub supplying the
 * file name and collecting errors. Results are read back from disk; XLSX files are read by a
 * Python openpyxl script that prints the cells as JSON.
 */
#include <appfixture.h>
#include <typing.h>

#include <accounts/u_L_Cari.h>
#include <data/u_dm.h>
#include <ui/datagrid.h>
#include <ui/datasetmodel.h>
#include <ui/gridexport.h>

#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_app = std::make_unique<testing::AppFixture>();
        // K1's name holds a semicolon and quotes, so its CSV cell must be quoted. The search "çağ"
        // is expected to match K1 and K2, despite their case and Turkish letters, but not K3.
        const int caglar = m_app->addAccount(QStringLiteral("K1"), QStringLiteral("ÇAĞLAR; \"GIDA\""));
        m_app->addAccount(QStringLiteral("K2"), QStringLiteral("çağrı İnşaat"));
        m_app->addAccount(QStringLiteral("K3"), QStringLiteral("ZEYNEP"));
        // A debit of 1234.5 with no credit; searchToCsv reads it as BORC, and vouchersToXlsx reads
        // its date and amounts.
        m_app->addVoucher(caglar, 1234.5, 0, QStringLiteral("2026-03-04"));
    }

    void cleanup() { m_app.reset(); }

    // The rows of the search, the visible columns in their order; numbers and dates as a Turkish
    // spreadsheet reads them.
    void searchToCsv()
    {
        TL_Cari list(nullptr);
        hideAllBut(list.cxGrid1, {QStringLiteral("CARI_KODU"), QStringLiteral("CARI_ADI"), QStringLiteral("BORC")});
        // Moving CARI_ADI to visual position 0 makes the expected header prove that the export
        // follows the on-screen column order, not the model order.
        list.cxGrid1->horizontalHeader()->moveSection(list.cxGrid1->horizontalHeader()->visualIndex(
                                                          list.cxGrid1->columnIndex(QStringLiteral("CARI_ADI"))), 0);
        testing::type(list.edtSource, QStringLiteral("çağ"));
        const QString path = m_app->folder() + QStringLiteral("/cari.csv");
        m_app->dialogs().fileNames = {path};
        list.PopupMenu1->actions().at(2)->trigger();
        QVERIFY(m_app->dialogs().errors.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A UTF-8 byte order mark is expected first; mid(3) strips it before the text is split.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Rows end in CRLF; SkipEmptyParts drops the empty piece after the final CRLF.
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("CARI_ADI;CARI_KODU;BORC"));
        lines.removeFirst();
        // Only the header's position is asserted, so the data rows are sorted before comparing.
        lines.sort();
        // Inner quotes are doubled and the cell is wrapped in quotes. Amounts use a decimal comma
        // and two decimals with no grouping: 1234.5 gives 1234,50, and 0 gives 0,00.
        QCOMPARE(lines, (QStringList{QStringLiteral("\"ÇAĞLAR; \"\"GIDA\"\"\";K1;1234,50"), QStringLiteral("çağrı İnşaat;K2;0,00")}));
    }

    // A text that a spreadsheet would take for a formula stays text (a leading apostrophe); numbers
    // stay numbers, amounts with their two decimals.
    void csvTextNeverBecomesAFormula()
    {
        const QStringList names{QStringLiteral("+1+1"), QStringLiteral("-2+3"), QStringLiteral("@SUM(1)"),
                                QStringLiteral("=HYPERLINK(\"http://x\",\"y\")"), QStringLiteral("\tSEKME"),
                                QStringLiteral("\rSATIR")};
        for (int i = 0; i < names.size(); ++i) {
            const int id = m_app->addAccount(QStringLiteral("F%1").arg(i), QStringLiteral("X"));
            // The name is written with SQL, with single quotes doubled for the literal. A credit
            // of 234.5 then gives a balance of -234,50.
            m_app->exec(QStringLiteral("UPDATE CARI SET CARI_ADI = '%1' WHERE CARI_ID = %2").arg(QString(names.at(i)).replace(u'\'', QStringLiteral("''"))).arg(id));
            m_app->addVoucher(id, 0, 234.5);
        }
        TL_Cari list(nullptr);
        hideAllBut(list.cxGrid1, {QStringLiteral("CARI_KODU"), QStringLiteral("CARI_ADI"), QStringLiteral("BAKIYE")});
        const QString path = m_app->folder() + QStringLiteral("/formul.csv");
        m_app->dialogs().fileNames = {path};
        list.PopupMenu1->actions().at(2)->trigger();
        QVERIFY(m_app->dialogs().errors.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll().mid(3));
        for (int i = 0; i < names.size(); ++i) {
            QString cell = u'\'' + names.at(i);
            if (cell.contains(u'"') || cell.contains(u'\r'))
                cell = u'"' + cell.replace(u'"', QStringLiteral("\"\"")) + u'"';
            const QString row = QStringLiteral("F%1;%2;-234,50").arg(i).arg(cell);
            QVERIFY2(text.contains(row), qPrintable(row + QStringLiteral("\n---\n") + text));
        }
    }

    void vouchersToXlsx()
    {
        TL_Cari list(nullptr);
        // Moves the account dataset to K1 so the second grid lists K1's voucher.
        QVERIFY(dm->Q_Cari->locate(QStringLiteral("CARI_KODU"), QStringLiteral("K1")));
        hideAllBut(list.cxGrid2, {QStringLiteral("SN"), QStringLiteral("TARIH"), QStringLiteral("BORC"), QStringLiteral("ALACAK")});
        // The path is given without an extension; the export is expected to add .xlsx and to leave
        // no .xlsx.yaziliyor file behind.
        const QString path = m_app->folder() + QStringLiteral("/hareket");
        m_app->dialogs().fileNames = {path};
        list.PopupMenu2->actions().at(2)->trigger();
        QVERIFY(m_app->dialogs().errors.isEmpty());
        QVERIFY(!QFile::exists(path + QStringLiteral(".xlsx.yaziliyor")));
        const QJsonArray cells = readXlsx(path + QStringLiteral(".xlsx"));
        // Each cell: value, number format, bold.
        QVERIFY2(cells.size() == 2, QJsonDocument(cells).toJson().constData());
        const QJsonArray header = cells.at(0).toArray();
        QCOMPARE(header.at(0).toArray().at(0).toString(), QStringLiteral("SN"));
        QVERIFY(header.at(0).toArray().at(2).toBool());
        const QJsonArray row = cells.at(1).toArray();
        // Dates are real date cells, shown as dd.mm.yyyy; the reader turns them into ISO text.
        QCOMPARE(row.at(1).toArray().at(0).toString(), QStringLiteral("2026-03-04T00:00:00"));
        QCOMPARE(row.at(1).toArray().at(1).toString(), QStringLiteral("dd.mm.yyyy"));
        QCOMPARE(row.at(2).toArray().at(0).toDouble(), 1234.5);
        QCOMPARE(row.at(2).toArray().at(1).toString(), QStringLiteral("#,##0.00"));
        // A zero credit is expected as an empty cell, not as 0.
        QVERIFY(row.at(3).toArray().at(0).isNull());
    }

    // A long list shows its progress; cancelling leaves no file, not even a partial one.
    void cancelLeavesNoFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("csv") << int(ui::ExportFormat::Csv);
        QTest::newRow("xlsx") << int(ui::ExportFormat::Xlsx);
    }

    void cancelLeavesNoFile()
    {
        QFETCH(int, format);
        // 6000 extra accounts inserted in one server-side block, so the export runs long enough to
        // open a progress dialog.
        m_app->exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 6000) DO BEGIN "
                                   "INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI) VALUES (GEN_ID(CARI_CARI_ID_GEN, 1), 'T', 'TOPLU'); "
                                   "I = I + 1; END END"));
        TL_Cari list(nullptr);
        list.show();
        const QString path = m_app->folder() + QStringLiteral("/uzun");
        bool sawProgress = false;
        QTimer cancel;
        // A zero-interval timer fires on every event-loop pass that exportGrid lets run, and
        // cancels the first progress dialog it finds under the list.
        connect(&cancel, &QTimer::timeout, this, [&] {
            if (auto *progress = list.findChild<QProgressDialog *>()) {
                sawProgress = true;
                progress->cancel();
            }
        });
        cancel.start(0);
        // A cancelled export must return false. The checks below require that neither the target
        // file nor its .yaziliyor temporary file remains.
        QVERIFY(!ui::exportGrid(list.cxGrid1, path, ui::ExportFormat(format), &list));
        QVERIFY(sawProgress);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(path + QStringLiteral(".yaziliyor")));
    }

private:
    static void hideAllBut(ui::DataGrid *grid, const QStringList &shown)
    {
        // The model's column index is mapped to the dataset's column name; every column not listed
        // is hidden. This assumes columns() has an entry for each model column.
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            grid->setColumnHidden(column, !shown.contains(grid->datasetModel()->columns().at(column)));
    }

    // The cells of the first sheet as [value, number format, bold], read by openpyxl.
    static QJsonArray readXlsx(const QString &path)
    {
        QProcess python;
        // Dates and times cannot go into JSON, so values with isoformat are sent as ISO text.
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(
            "import json, sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
            "rows = [[[c.value.isoformat() if hasattr(c.value, 'isoformat') else c.value, c.number_format, bool(c.font.b)]"
            " for c in r] for r in ws.iter_rows()]\n"
            "print(json.dumps(rows))\n"), path});
        // On a 30-second timeout or a failing exit, the array holds only the stderr text. The
        // caller's size check then fails and shows it.
        if (!python.waitForFinished(30000) || python.exitCode() != 0)
            return QJsonArray{QString::fromUtf8(python.readAllStandardError())};
        return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    }

    // Created fresh in init and destroyed in cleanup, so no test sees another's rows or files.
    std::unique_ptr<testing::AppFixture> m_app;
};

QTEST_MAIN(TestExport)
#include "tst_export.moc"
