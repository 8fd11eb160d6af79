// A 10,000-line account statement to PDF through the shipped template, against a plain QPainter
// loop writing the same rows as text lines to a PDF in the same run.
#include "common.h"

#include <data/u_dm.h>
#include <report/engine.h>
#include <ui/look.h>

#include <QApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::installLook();
    QTemporaryDir dir;
    std::printf("Making one account with 10,000 vouchers...\n");
    const QString path = bench::makeBook(dir.path(), 1, 10000);
    dm = new Tdm(nullptr);
    dm->IBDatabase->setDatabaseName(path);
    dm->Q_Cari->setSelectSql(QStringLiteral("SELECT * FROM CARI"));
    dm->Q_CariHareket->setSelectSql(QStringLiteral("SELECT * FROM CARI_HAREKET WHERE AKTIFLIK=1 AND CARI_ID = :CARI_ID ORDER BY TARIH,SN"));
    dm->Q_Cari->open();
    dm->Q_CariHareket->fetchAll();
    dm->dataset1->setDataSet(dm->Q_Cari);
    dm->dataset2->setDataSet(dm->Q_CariHareket);
    dm->Report->loadFromFile(QStringLiteral(VELKORA_SOURCE_DIR "/rapor/CariExtre.fr3"));

    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    int pages = 0;
    const auto [oursMs, plainMs] = bench::pairedMedianMs(
        11,
        [&] {
            const report::PreparedReport prepared = dm->Report->prepare();
            pages = prepared.pageCount();
            prepared.exportPdf(ours);
        },
        [&] {
            QPdfWriter writer(plain);
            writer.setResolution(1200);
            QPainter painter(&writer);
            painter.scale(1200 / 96.0, 1200 / 96.0);
            painter.setFont(ui::font(QStringLiteral("Arial"), 11));
            const QStringList fields = {QStringLiteral("TARIH"), QStringLiteral("FIS_NO"), QStringLiteral("ISLEM_TIPI"),
                                        QStringLiteral("ACIKLAMA"), QStringLiteral("BORC"), QStringLiteral("ALACAK")};
            double y = 40;
            for (int row = 0; row < dm->Q_CariHareket->fetchedCount(); ++row) {
                QStringList cells;
                for (const QString &f : fields)
                    cells << dm->Q_CariHareket->fieldByName(f)->displayTextAt(row);
                painter.drawText(QPointF(40, y), cells.join(QStringLiteral("  ")));
                y += 18;
                if (y > 1080) {
                    writer.newPage();
                    y = 40;
                }
            }
        });
    bench::report(QStringLiteral("10,000-line statement to PDF (%1 pages)").arg(pages), oursMs, plainMs, 1.5);
    report::PreparedReport prepared;
    const double prepareMs = bench::medianMs(9, [&] { prepared = dm->Report->prepare(); });
    const double exportMs = bench::medianMs(9, [&] { prepared.exportPdf(ours); });
    std::printf("of which laying out %.1f ms, writing the PDF %.1f ms\n", prepareMs, exportMs);
    std::printf("peak memory %ld KB\n", bench::peakRssKb());
    delete dm;
    return 0;
}
