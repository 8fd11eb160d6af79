// The account list on a large book: opening the window until its first screen is painted, and
// one search keystroke until the grid shows its first screen, against the raw Firebird queries
// for the same rows.
#include "common.h"
#include <data/statements.h>
#include "program.h"

#include <accounts/u_L_Cari.h>
#include <ui/datagrid.h>
#include <data/u_dm.h>
#include <db/turkishsearch.h>
#include <fb/client.h>
#include <fb/codec.h>
#include <fb/connection.h>
#include <fb/statement.h>
#include <ui/look.h>

#include <QLineEdit>
#include <QVBoxLayout>
#include <QToolButton>
#include <QToolBar>
#include <QTableView>
#include <QStatusBar>
#include <QStandardItemModel>
#include <QSplitter>
#include <QLabel>
#include <QHBoxLayout>
#include <QCheckBox>
#include <QFile>
#include <QtTest>

#include <cstdio>

namespace {

// The rows a first screen shows, read with the client library alone: the accounts and the
// first account's vouchers, each statement prepared once as the window's are.
void rawFirstScreen(fb::Connection &connection, const QString &accounts, int rows)
{
    const int firstAccount = bench::rawFirstRows(connection, accounts, rows);
    bench::rawFirstRows(connection, data::accountVouchers(), rows, {firstAccount});
}

// The baseline window: the same widget tree as the account list (two tool bars of the same
// buttons, the search line, a splitter, two tables, a status bar), in plain Qt over plain models
// holding the same rows as text, with no style sheets and nothing of ours.
class BareWindow : public QWidget
{
public:
    BareWindow(const QStringList &accountColumns, const QStringList &voucherColumns)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(toolBar({"Yeni Cari ", "Cari Düzelt", "Cari Sil", "Yenile", "Cari Extre", "Dönem",
                                   "Toplu Ekstre", "Dizayn", "İlk", "Önceki", "Sonraki", "Son", "Çıkış"}));
        auto *panel = new QWidget(this);
        auto *search = new QHBoxLayout(panel);
        search->addWidget(new QLabel(panel));
        edit = new QLineEdit(panel);
        search->addWidget(edit);
        search->addWidget(new QCheckBox(QStringLiteral("içerir"), panel));
        search->addStretch();
        layout->addWidget(panel);
        auto *splitter = new QSplitter(Qt::Vertical, this);
        upper = table(accountColumns, splitter);
        auto *lower = new QWidget(splitter);
        auto *lowerLayout = new QVBoxLayout(lower);
        lowerLayout->setContentsMargins(0, 0, 0, 0);
        lowerLayout->addWidget(toolBar({"Yeni Borç Fişi", "Yeni Alacak Fişi", "Düzelt", "Sil", "Yenile", "İlk",
                                        "Önceki", "Sonraki", "Son"}));
        lowerTable = table(voucherColumns, lower);
        lowerLayout->addWidget(lowerTable);
        splitter->addWidget(upper);
        splitter->addWidget(lower);
        layout->addWidget(splitter, 1);
        layout->addWidget(new QStatusBar(this));
    }

    static void fill(QTableView *view, const QList<QStringList> &rows)
    {
        auto *model = static_cast<QStandardItemModel *>(view->model());
        model->setRowCount(0);
        for (const QStringList &row : rows) {
            QList<QStandardItem *> items;
            for (const QString &cell : row)
                items.append(new QStandardItem(cell));
            model->appendRow(items);
        }
    }

    QLineEdit *edit = nullptr;
    QTableView *upper = nullptr;
    QTableView *lowerTable = nullptr;

private:
    QToolBar *toolBar(std::initializer_list<const char *> captions)
    {
        auto *bar = new QToolBar(this);
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(QSize(32, 32));
        for (const char *caption : captions) {
            auto *button = new QToolButton(bar);
            button->setText(QString::fromUtf8(caption));
            button->setIcon(ui::icon(QStringLiteral("document-new")));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            bar->addWidget(button);
        }
        return bar;
    }

    static QTableView *table(const QStringList &columns, QWidget *parent)
    {
        auto *view = new QTableView(parent);
        auto *model = new QStandardItemModel(0, int(columns.size()), view);
        model->setHorizontalHeaderLabels(columns);
        view->setModel(model);
        return view;
    }
};

// What a grid shows of its first screen, as text, for the baseline to show the same.
QList<QStringList> shownRows(const ui::DataGrid *grid, int rows)
{
    QList<QStringList> out;
    const QAbstractItemModel *model = grid->model();
    for (int r = 0; r < std::min(rows, model->rowCount()); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells.append(model->index(r, c).data().toString());
        out.append(cells);
    }
    return out;
}

QStringList headings(const ui::DataGrid *grid)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out.append(grid->model()->headerData(c, Qt::Horizontal).toString());
    return out;
}

}

int main(int argc, char **argv)
{
    const bench::WindowBench program(argc, argv);
    std::printf("Making a book of 100,000 accounts and 200,000 vouchers...\n");
    const QString path = bench::makeBook(program.folder(), 100000, 2);

    bench::openBook(path);
    const int screenRows = 30;

    // The rows each search shows, read once through our window, for the bare window to show.
    const QString letters = QStringLiteral("şahi");
    QList<QList<QStringList>> upperRows, lowerRows;
    QStringList accountColumns, voucherColumns;
    {
        TL_Cari list(nullptr);
        list.resize(1366, 768);
        list.grab();
        accountColumns = headings(list.cxGrid1);
        voucherColumns = headings(list.cxGrid2);
        upperRows.append(shownRows(list.cxGrid1, screenRows));
        lowerRows.append(shownRows(list.cxGrid2, screenRows));
        for (int length = 1; length <= 4; ++length) {
            list.edtSource->setText(letters.left(length));
            list.grab();
            upperRows.append(shownRows(list.cxGrid1, screenRows));
            lowerRows.append(shownRows(list.cxGrid2, screenRows));
        }
    }

    // The windows, shown until first painted: ours against the bare one showing the same rows
    // after the same raw queries.
    const auto [oursWindow, bareWindow] = bench::pairedMedianMs(
        15,
        [&] {
            TL_Cari list(nullptr);
            list.resize(1366, 768);
            bench::showUntilPainted(list);
        },
        [&] {
            rawFirstScreen(*dm->IBDatabase, data::accountList(), screenRows);
            BareWindow bare(accountColumns, voucherColumns);
            BareWindow::fill(bare.upper, upperRows.at(0));
            BareWindow::fill(bare.lowerTable, lowerRows.at(0));
            bare.resize(1366, 768);
            bench::showUntilPainted(bare);
        });

    auto window = std::make_unique<TL_Cari>(nullptr);
    TL_Cari &list = *window;
    list.resize(1366, 768);
    bench::showUntilPainted(list);
    // Typed in small letters: the search folds them by Turkish rules, as the raw query does.
    const auto rawSearch = [&](int length) {
        return data::accountSearch(letters.left(length), false, dm->Q_CariCARI_ADI->size());
    };
    int turn = 0;
    BareWindow bare(accountColumns, voucherColumns);
    bare.resize(1366, 768);
    bench::showUntilPainted(bare);
    const auto [oursKeyWindow, bareKey] = bench::pairedMedianMs(
        41,
        [&] { bench::untilRepainted(list, [&] { list.edtSource->setText(letters.left(1 + turn % 4)); }); },
        [&] {
            const int length = 1 + turn % 4;
            bench::untilRepainted(bare, [&] {
                rawFirstScreen(*dm->IBDatabase, rawSearch(length), screenRows);
                bare.edit->setText(letters.left(length));
                BareWindow::fill(bare.upper, upperRows.at(length));
                BareWindow::fill(bare.lowerTable, lowerRows.at(length));
            });
            ++turn;
        });
    const bench::Timing paint = bench::medianMs(15, [&] { bench::untilRepainted(list, [&] { list.update(); }); });
    // The same keystroke without painting: what the window waits on the data for.
    const auto dataOnly = [&](TL_Cari &shown) {
        return bench::pairedMedianMs(
            41,
            [&] {
                shown.edtSource->setText(letters.left(1 + turn % 4));
                dm->Q_Cari->fetchMore(screenRows - dm->Q_Cari->fetchedCount());
                dm->Q_CariHareket->fetchMore(screenRows - dm->Q_CariHareket->fetchedCount());
            },
            [&] {
                rawFirstScreen(*dm->IBDatabase, rawSearch(1 + turn % 4), screenRows);
                ++turn;
            });
    };
    // The list in Turkish order: reopening it ("Yenile") until the first screen's rows are read.
    const auto reopen = [&] {
        return bench::pairedMedianMs(
            41,
            [&] {
                dm->Q_Cari->close();
                dm->Q_Cari->setSelectSql(data::accountList());
                dm->Q_Cari->open();
                dm->Q_Cari->fetchMore(screenRows - dm->Q_Cari->fetchedCount());
                dm->Q_CariHareket->fetchMore(screenRows - dm->Q_CariHareket->fetchedCount());
            },
            [&] { rawFirstScreen(*dm->IBDatabase, data::accountList(), screenRows); });
    };
    const auto [oursData, rawData] = dataOnly(list);
    const auto [oursList, rawList] = reopen();

    bench::report(QStringLiteral("account list: open until painted, vs bare Qt window"), oursWindow, bareWindow, 1.3);
    bench::report(QStringLiteral("account list: keystroke until painted, vs bare Qt window"), oursKeyWindow, bareKey, 1.3);
    bench::report(QStringLiteral("TL_Cari: list in Turkish order, data only"), oursList, rawList, 1.2);
    bench::report(QStringLiteral("TL_Cari: search keystroke, data only (no painting)"), oursData, rawData, 1.2);
    std::printf("painting the window alone, no data change: %.2f ms CPU, %.2f ms wall\n", paint.cpu, paint.wall);

    // A book made elsewhere, without the indexes our statements use: the same figures. The raw
    // side runs the same statements, so the ratio holds; the times say what the upgrade brings.
    {
        const QString legacy = program.filePath(QStringLiteral("legacy.fdb"));
        QFile::copy(path, legacy);
        fb::Connection connection;
        connection.setDatabaseName(legacy);
        connection.ensureTransaction();
        QStringList indexes;
        {
            fb::Statement names(&connection, QStringLiteral(
                "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$INDEX_NAME STARTING WITH 'IX_'"));
            names.open();
            while (names.fetch())
                indexes << names.value(0).toString();
        }
        for (const QString &index : indexes)
            connection.execute(QStringLiteral("DROP INDEX ") + index);
        connection.execute(QStringLiteral("DELETE FROM VELKORA_SURUM"));
        connection.commit();
        connection.disconnect();
        window.reset();
        bench::forgetPrepared();
        delete dm;
        bench::openBook(legacy);
        TL_Cari old(nullptr);
        old.resize(1366, 768);
        bench::showUntilPainted(old);
        const auto [oursOldList, rawOldList] = reopen();
        const auto [oursOldKey, rawOldKey] = dataOnly(old);
        bench::report(QStringLiteral("book without our indexes: list in Turkish order, data only"), oursOldList, rawOldList, 1.2);
        bench::report(QStringLiteral("book without our indexes: search keystroke, data only"), oursOldKey, rawOldKey, 1.2);
        std::printf("without the indexes: the list %.1f ms (with them %.1f ms), a keystroke %.1f ms (with them %.1f ms), wall\n",
                    oursOldList.wall, oursList.wall, oursOldKey.wall, oursData.wall);
    }

    std::printf("peak memory %ld KB\n", bench::peakRssKb());
    bench::forgetPrepared();
    delete dm;
    return 0;
}
