// A 10,000-line account statement to PDF through the shipped template, against a plain QPainter
// loop writing the same rows as text lines to a PDF in the same run.
#include "common.h"
#include <data/statements.h>

#include <data/u_dm.h>
#include <report/engine.h>
#include <ui/look.h>
#include <ui/modal.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The detail of the statement on the one account of the book at path, every row read.
void openStatement(const QString &path)
{
    delete dm;
    dm = new Tdm(nullptr);
    dm->IBDatabase->setDatabaseName(path);
    dm->Q_Cari->setSelectSql(data::accountList());
    dm->Q_CariHareket->setSelectSql(data::accountVouchers());
    dm->Q_Cari->open();
    dm->Q_CariHareket->fetchAll();
    dm->dataset1->setDataSet(dm->Q_Cari);
    dm->dataset2->setDataSet(dm->Q_CariHareket);
    dm->Report->loadFromFile(QStringLiteral(VELKORA_SOURCE_DIR "/rapor/CariExtre.fr3"));
}

double mib(long kb)
{
    return kb / 1024.0;
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::installLook();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ours.pdf"));

    // Memory first, while the peak is still the data's: the statement should add little to it.
    {
        QTemporaryDir large;
        std::printf("Making one account with 100,000 vouchers...\n");
        openStatement(bench::makeBook(large.path(), 1, 100000));
        const long before = bench::peakRssKb();
        dm->Report->exportPdf(pdf);
        const long streamed = bench::peakRssKb();
        bench::figure(QStringLiteral("100,000-line statement to PDF: memory added"), mib(streamed - before), 0, 20,
                      QStringLiteral("MiB"));
        const report::PreparedReport whole = dm->Report->prepare();
        std::printf("(the same statement prepared whole: +%.1f MiB, %d pages)\n", mib(bench::peakRssKb() - streamed),
                    whole.pageCount());

        // The preview of the same statement: until its first page is on screen, against laying
        // the whole statement out (what the preview waited for before).
        const bench::Timing wholeMs = bench::medianMs(3, [&] { dm->Report->prepare(); });
        const bench::Timing firstMs = bench::medianMs(3, [&] {
            ui::queueModalHandler([](QDialog *window) { window->close(); });
            dm->Report->showReport();
        });
        bench::report(QStringLiteral("100,000-line statement: preview's first page, vs laid out whole"), firstMs, wholeMs,
                      0.15);
    }

    std::printf("Making one account with 10,000 vouchers...\n");
    openStatement(bench::makeBook(dir.path(), 1, 10000));
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    const auto [oursMs, plainMs] = bench::pairedMedianMs(
        11, [&] { dm->Report->exportPdf(pdf); },
        [&] {
            QPdfWriter writer(plain);
            writer.setResolution(1200);
            QPainter painter(&writer);
            painter.scale(1200 / 96.0, 1200 / 96.0);
            painter.setFont(ui::font(QStringLiteral("Arial"), 11));
            const QStringList fields = {QStringLiteral("TARIH"), QStringLiteral("FIS_NO"), QStringLiteral("ISLEM_TIPI"),
                                        QStringLiteral("ACIKLAMA"), QStringLiteral("BORC"), QStringLiteral("ALACAK")};
            // The statement's columns, its running balance included.
            const QLocale turkish(QLocale::Turkish);
            double balance = 0;
            double y = 40;
            for (int row = 0; row < dm->Q_CariHareket->fetchedCount(); ++row) {
                QStringList cells;
                for (const QString &f : fields)
                    cells << dm->Q_CariHareket->fieldByName(f)->displayTextAt(row);
                balance += dm->Q_CariHareket->fieldByName(QStringLiteral("BORC"))->valueAt(row).toDouble()
                           - dm->Q_CariHareket->fieldByName(QStringLiteral("ALACAK"))->valueAt(row).toDouble();
                cells << turkish.toString(balance, 'f', 2);
                painter.drawText(QPointF(40, y), cells.join(QStringLiteral("  ")));
                y += 18;
                if (y > 1080) {
                    writer.newPage();
                    y = 40;
                }
            }
        });
    bench::report(QStringLiteral("10,000-line statement to PDF"), oursMs, plainMs, 1.3);
    bench::figure(QStringLiteral("10,000-line statement: PDF size"), QFile(pdf).size() / 1024.0,
                  QFile(plain).size() / 1024.0, 1.2, QStringLiteral("KiB"));
    // To look at what each wrote.
    if (const QString keep = qEnvironmentVariable("VELKORA_BENCH_KEEP"); !keep.isEmpty()) {
        QFile::copy(pdf, keep + QStringLiteral("/ours.pdf"));
        QFile::copy(plain, keep + QStringLiteral("/plain.pdf"));
    }
    report::PreparedReport prepared;
    const double prepareMs = bench::medianMs(9, [&] { prepared = dm->Report->prepare(); }).wall;
    const double exportMs = bench::medianMs(9, [&] { prepared.exportPdf(pdf); }).wall;
    std::printf("of which laying out %.1f ms, writing the PDF %.1f ms (%d pages), wall\n", prepareMs, exportMs,
                prepared.pageCount());
    std::printf("peak memory %ld KB\n", bench::peakRssKb());
    delete dm;
    return 0;
}
