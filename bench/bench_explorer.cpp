// The saved-transaction explorer over 1,000,000 transactions: opening until the first screen's
// rows are read, and one search keystroke, against the raw Firebird queries for the same rows.
#include "common.h"
#include <data/statements.h>
#include "program.h"

#include <data/u_dm.h>
#include <db/turkishsearch.h>
#include <explorer/u_w_CariHareker.h>
#include <fb/connection.h>
#include <fb/statement.h>
#include <ui/datagrid.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>

int main(int argc, char **argv)
{
    const bench::WindowBench program(argc, argv);
    std::printf("Making a book of 2,000 accounts and 1,000,000 vouchers...\n");
    std::fflush(stdout);
    // 2,000 accounts with 500 vouchers each gives the 1,000,000 vouchers the explorer walks.
    const QString path = bench::makeBook(program.folder(), 2000, 500);

    bench::openBook(path);
    const int screenRows = 30;

    // What opening the window waits on the data for: the query reopened, a screen of rows read.
    const auto [oursOpen, rawOpen] = bench::pairedMedianMs(
        41,
        [&] {
            // The query is closed and given its statement again each time, so every run prepares
            // and opens anew before reading a screen of rows.
            dm->w_CariHareket->close();
            dm->w_CariHareket->setSelectSql(data::explorerRows(false));
            dm->w_CariHareket->open();
            dm->w_CariHareket->fetchMore(screenRows - dm->w_CariHareket->fetchedCount());
        },
        [&] { bench::rawFirstRows(*dm->IBDatabase, data::explorerRows(false), screenRows); });
    // Opening the whole window is timed alone, as a median of 15, not paired with a raw side.
    const bench::Timing window = bench::medianMs(15, [&] {
        Tw_CariHareker explorer(nullptr);
        explorer.resize(1366, 768);
        bench::showUntilPainted(explorer);
    });

    Tw_CariHareker explorer(nullptr);
    explorer.resize(1366, 768);
    // Button 0 of radioItems is checked before any search runs.
    explorer.radioItems->button(0)->setChecked(true);
    const QString letters = QStringLiteral("şahi");
    int turn = 0;
    // The raw side builds the same search on CARI_ADI, bounded by the size of the
    // w_CariHareketCARI_ADI field.
    const auto rawSearch = [&](int length) {
        return data::explorerSearch(QStringLiteral("CARI_ADI"), letters.left(length), false, false, dm->w_CariHareketCARI_ADI->size());
    };
    const auto [oursKey, rawKey] = bench::pairedMedianMs(
        41,
        [&] {
            // The search itself, as it runs once typing pauses.
            explorer.cxTextEdit1->setText(letters.left(1 + turn % 4));
            explorer.cxTextEdit1PropertiesChange();
            dm->w_CariHareket->fetchMore(screenRows - dm->w_CariHareket->fetchedCount());
        },
        [&] {
            bench::rawFirstRows(*dm->IBDatabase, rawSearch(1 + turn % 4), screenRows);
            ++turn;
        });
    // A small customer's name: one account with 10 vouchers among 1,000,000 (before the accounts
    // came first, the search walked every voucher for it).
    {
        fb::Statement account(dm->IBDatabase, QStringLiteral(
            "INSERT INTO CARI (CARI_ID, CARI_KODU, CARI_ADI) VALUES (GEN_ID(CARI_CARI_ID_GEN, 1), 'NADIR', 'ZÜMRÜT NADİR LTD') "
            "RETURNING CARI_ID"));
        account.execute();
        // The id comes from the insert's RETURNING clause, so the vouchers below attach to this
        // one account.
        const int id = account.value(0).toInt();
        for (int i = 0; i < 10; ++i) {
            fb::Statement voucher(dm->IBDatabase, QStringLiteral(
                "INSERT INTO CARI_HAREKET (SN, CARI_ID, BORC, TURU_ID, TARIH) VALUES (GEN_ID(CARI_HAREKET_SN_GEN, 1), %1, 10, '1', "
                "'2026-01-01')").arg(id));
            voucher.execute();
        }
        // The inserts are committed while the transaction stays open for the queries that follow.
        dm->IBTransaction->commitRetaining();
    }
    // A lowercase start of the inserted name, so only the one new account should match.
    const QString rare = QStringLiteral("zümr");
    const auto [oursRare, rawRare] = bench::pairedMedianMs(
        41,
        [&] {
            explorer.cxTextEdit1->setText(rare);
            explorer.cxTextEdit1PropertiesChange();
            dm->w_CariHareket->fetchMore(screenRows - dm->w_CariHareket->fetchedCount());
        },
        [&] {
            bench::rawFirstRows(*dm->IBDatabase, data::explorerSearch(QStringLiteral("CARI_ADI"), rare, false, false, dm->w_CariHareketCARI_ADI->size()),
                                screenRows);
        });
    bench::showUntilPainted(explorer);
    // Only the grid's viewport is marked for repaint, so the figure is the grid's painting with no
    // data change.
    const bench::Timing paint = bench::medianMs(15, [&] { bench::untilRepainted(explorer, [&] { explorer.cxGrid1->viewport()->update(); }); });

    bench::report(QStringLiteral("Explorer: open, data only (first screen's rows)"), oursOpen, rawOpen, 1.2);
    bench::report(QStringLiteral("Explorer: search keystroke, data only"), oursKey, rawKey, 1.2);
    bench::report(QStringLiteral("Explorer: a rare name (1 account, 10 vouchers), data only"), oursRare, rawRare, 1.2);
    // The rare search's wall time is also given alone, with 0 and 100 as the figure's bounds, in
    // ms.
    bench::figure(QStringLiteral("Explorer: a rare name, wall"), oursRare.wall, 0, 100, QStringLiteral("ms"));
    std::printf("opening the window until painted: %.2f ms wall; painting the grid alone: %.2f ms wall\n", window.wall,
                paint.wall);
    std::printf("peak memory %ld KB\n", bench::peakRssKb());
    // Prepared statements are dropped before dm is deleted.
    bench::forgetPrepared();
    delete dm;
    return 0;
}
