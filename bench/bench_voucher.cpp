// Saving a voucher on an account with 100,000 vouchers against the same on an account with 10:
// the totals move by deltas and a save re-reads single rows, so neither may grow with the account.
#include "common.h"
#include "program.h"

#include <accounts/u_F_CHBorc.h>
#include <accounts/u_L_Cari.h>
#include <data/u_dm.h>
#include <database.h>
#include <fb/connection.h>
#include <fb/statement.h>
#include <ui/datagrid.h>
#include <ui/dbeditors.h>
#include <ui/modal.h>

#include <QDir>
#include <QPushButton>
#include <QToolButton>

#include <cstdio>

int main(int argc, char **argv)
{
    const bench::WindowBench program(argc, argv);
    std::printf("Making a book: one account with 100,000 vouchers, one with 10...\n");
    const QString path = QDir(program.folder()).filePath(QStringLiteral("bench.fdb"));
    schema::createDatabase(path, false);
    {
        fb::Connection connection;
        connection.setDatabaseName(path);
        connection.ensureTransaction();
        bench::BookWriter writer(connection);
        writer.addAccount(1, QStringLiteral("BÜYÜK HESAP"), 100000);
        writer.addAccount(2, QStringLiteral("KÜÇÜK HESAP"), 10);
        connection.execute(QStringLiteral("SET GENERATOR CARI_HAREKET_SN_GEN TO %1").arg(writer.lastSn()));
        connection.commitRetaining();
    }

    bench::openBook(path);
    TL_Cari list(nullptr);
    list.resize(1366, 768);
    list.grab();

    // One press of "Yeni Borç Fişi" on the account: the window opens, the amount is typed and
    // "Kaydet" saves; the save alone is timed as well.
    double saveMs = 0;
    const auto newVoucher = [&](int account) {
        return [&, account] {
            dm->Q_Cari->locate(QStringLiteral("CARI_ID"), account);
            list.cxGrid2->grab();
            const double start = bench::threadCpuMs();
            ui::queueModalHandler([&](QDialog *window) {
                auto *voucher = static_cast<TF_CHBorc *>(window);
                voucher->cxDBTextEdit2->setText(QStringLiteral("125,50"));
                voucher->cxDBTextEdit2->textEdited(voucher->cxDBTextEdit2->text());
                const double saveStart = bench::threadCpuMs();
                voucher->cxButton2->click();
                saveMs = bench::threadCpuMs() - saveStart;
            });
            list.ToolButton5->click();
            list.cxGrid2->grab();
            return bench::threadCpuMs() - start;
        };
    };
    std::vector<double> bigAll, smallAll, bigSave, smallSave;
    for (int i = 0; i < 41; ++i) {
        bigAll.push_back(newVoucher(1)());
        bigSave.push_back(saveMs);
        smallAll.push_back(newVoucher(2)());
        smallSave.push_back(saveMs);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.at(v.size() / 2);
    };
    bench::report(QStringLiteral("new voucher, window to save (100,000 vs 10)"), median(bigAll), median(smallAll), 1.1);
    bench::report(QStringLiteral("\"Kaydet\" alone (100,000 vs 10)"), median(bigSave), median(smallSave), 1.1);
    std::printf("account totals after the run: %s / %s\n", qPrintable(dm->Q_CariBORC->displayText()),
                qPrintable(dm->Q_CariBAKIYE->displayText()));
    std::printf("peak memory %ld KB\n", bench::peakRssKb());
    delete dm;
    return 0;
}
