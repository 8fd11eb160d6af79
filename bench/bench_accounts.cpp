// The account list on a large book: opening the window until its first screen is painted, and
// one search keystroke until the grid shows its first screen, against the raw Firebird queries
// for the same rows.
#include "common.h"
#include "program.h"

#include <accounts/u_L_Cari.h>
#include <ui/datagrid.h>
#include <data/u_dm.h>
#include <db/turkishsearch.h>
#include <fb/client.h>
#include <fb/codec.h>
#include <fb/connection.h>
#include <ui/appfolder.h>
#include <ui/look.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

// The rows a first screen shows, read with the client library alone: the accounts and the
// first account's vouchers.
void rawFirstScreen(fb::Connection &connection, const QString &accounts, int rows)
{
    fb::Status status;
    int firstAccount = -1;
    for (int pass = 0; pass < 2; ++pass) {
        const QByteArray sql = pass == 0 ? fb::cp1254::encode(accounts, QStringLiteral("SQL"))
                                         : QStringLiteral("SELECT * FROM CARI_HAREKET WHERE AKTIFLIK=1 AND CARI_ID = %1 "
                                                          "ORDER BY TARIH,SN").arg(firstAccount).toLatin1();
        Firebird::IStatement *statement = connection.attachment()->prepare(
            &status, connection.transaction(), 0, sql.constData(), SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        Firebird::IMessageMetadata *meta = statement->getOutputMetadata(&status);
        std::vector<unsigned char> buffer(meta->getMessageLength(&status));
        Firebird::IResultSet *cursor = statement->openCursor(&status, connection.transaction(), nullptr, nullptr, meta, 0);
        for (int i = 0; i < rows && cursor->fetchNext(&status, buffer.data()) == Firebird::IStatus::RESULT_OK; ++i) {
            if (pass == 0 && i == 0)
                firstAccount = *reinterpret_cast<const int *>(buffer.data() + meta->getOffset(&status, 0));
        }
        cursor->close(&status);
        meta->release();
        statement->free(&status);
    }
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::installLook();
    QTemporaryDir dir;
    ui::setAppFolder(dir.path());
    std::printf("Making a book of 100,000 accounts and 200,000 vouchers...\n");
    const QString path = bench::makeBook(dir.path(), 100000, 2);

    bench::openBook(path);
    const int screenRows = 30;

    const auto [oursOpen, rawOpen] = bench::pairedMedianMs(
        15,
        [&] {
            TL_Cari list(nullptr);
            list.resize(1366, 768);
            list.grab();
        },
        [&] { rawFirstScreen(*dm->IBDatabase, TL_Cari::kAccountList, screenRows); });

    TL_Cari list(nullptr);
    list.resize(1366, 768);
    list.grab();
    // Typed in small letters: the search folds them by Turkish rules, as the raw query does.
    const QString letters = QStringLiteral("şahi");
    const auto rawSearch = [&](int length) {
        return TL_Cari::kAccountSearch + db::quotedLiteral(db::turkishFolded(letters.left(length) + u'%'));
    };
    int turn = 0;
    const auto [oursKey, rawKey] = bench::pairedMedianMs(
        41,
        [&] {
            list.edtSource->setText(letters.left(1 + turn % 4));
            // What a keystroke repaints: the two grids.
            list.cxGrid1->grab();
            list.cxGrid2->grab();
        },
        [&] {
            rawFirstScreen(*dm->IBDatabase, rawSearch(1 + turn % 4), screenRows);
            ++turn;
        });
    const double paint = bench::medianMs(15, [&] { list.grab(); });
    // The same keystroke without painting: what the window waits on the data for.
    const auto [oursData, rawData] = bench::pairedMedianMs(
        41,
        [&] {
            list.edtSource->setText(letters.left(1 + turn % 4));
            dm->Q_Cari->fetchMore(screenRows - dm->Q_Cari->fetchedCount());
            dm->Q_CariHareket->fetchMore(screenRows - dm->Q_CariHareket->fetchedCount());
        },
        [&] {
            rawFirstScreen(*dm->IBDatabase, rawSearch(1 + turn % 4), screenRows);
            ++turn;
        });

    // The list in Turkish order: reopening it until the first screen's rows are read.
    const auto [oursList, rawList] = bench::pairedMedianMs(
        41,
        [&] {
            dm->Q_Cari->close();
            dm->Q_Cari->setSelectSql(TL_Cari::kAccountList);
            dm->Q_Cari->open();
            dm->Q_Cari->fetchMore(screenRows - dm->Q_Cari->fetchedCount());
            dm->Q_CariHareket->fetchMore(screenRows - dm->Q_CariHareket->fetchedCount());
        },
        [&] { rawFirstScreen(*dm->IBDatabase, TL_Cari::kAccountList, screenRows); });

    bench::report(QStringLiteral("TL_Cari: open until the first screen is painted"), oursOpen, rawOpen, 1.2);
    bench::report(QStringLiteral("TL_Cari: list in Turkish order, data only"), oursList, rawList, 1.2);
    bench::report(QStringLiteral("TL_Cari: search keystroke until the grid shows"), oursKey, rawKey, 1.2);
    bench::report(QStringLiteral("TL_Cari: search keystroke, data only (no painting)"), oursData, rawData, 1.2);
    std::printf("painting the window alone, no data change: %.2f ms\n", paint);
    std::printf("peak memory %ld KB\n", bench::peakRssKb());
    delete dm;
    return 0;
}
