/*
 * Shows an aging of account balances at a date, split into day buckets, which the database
 * computes into a table and a query reads back into the grid. The constructor reads the remembered
 * limits into one spin box each and runs a first calculation. Each calculation validates the
 * limits, refills the table in a committed step and reopens the query. It then refreshes the
 * captions and builds the summary from the total rows, which have no CARI_ID. The open-items
 * window and the printed report reuse m_limits, so they follow the limits of the last successful
 * calculation, not the spin boxes as edited since.
 */
#include "u_L_Yaslandirma.h"

#include "aging.h"

#include <data/statements.h>
#include <data/u_dm.h>
#include <db/datasource.h>
#include <db/field.h>
#include <db/query.h>
#include <fb/connection.h>
#include <ui/appfolder.h>
#include <ui/datagrid.h>
#include <ui/datasetmodel.h>
#include <ui/dialogs.h>
#include <ui/errorreport.h>
#include <ui/gridexport.h>
#include <ui/look.h>
#include <ui/modal.h>

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The grid layout file under the application folder: storeLayoutClick writes it and the
// constructor restores it.
const QString kLayoutFile = QStringLiteral("/ini/L_Yaslandirma.ini");
// Money display format shared by the grid's Float fields, the open-items amounts and the balance
// line.
const QString kMoney = QStringLiteral("###,###,##0.00");

}

TL_Yaslandirma::TL_Yaslandirma(QWidget *owner)
    : QDialog(owner)
    , m_limits(rememberedAgingLimits())
{
    setObjectName(QStringLiteral("L_Yaslandirma"));
    setWindowTitle(QStringLiteral("Yaşlandırma"));
    resize(1200, 680);
    setFont(ui::font(QStringLiteral("Tahoma"), 12));

    const QDate today = QDate::currentDate();
    date = new QDateEdit(today, this);
    date->setObjectName(QStringLiteral("date"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Tarih"), this));
    bar->addWidget(date);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("Gün dilimleri"), this));
    // There is one spin box per limit, in limit order; calculateClick reads them back by the same
    // index, so limitEdits and data::AgingLimits must keep the same length.
    for (size_t i = 0; i < m_limits.size(); ++i) {
        auto *edit = new QSpinBox(this);
        edit->setObjectName(QStringLiteral("limit%1").arg(i + 1));
        // Each box only bounds its own value to 1..9999; how the limits relate to each other is
        // checked later by agingLimitsProblem.
        edit->setRange(1, 9999);
        edit->setValue(m_limits[i]);
        limitEdits.append(edit);
        bar->addWidget(edit);
    }
    calculateButton = new QPushButton(QStringLiteral("Hesapla"), this);
    printButton = new QPushButton(QStringLiteral("Yazdır"), this);
    exportButton = new QPushButton(QStringLiteral("Dışa Aktar"), this);
    closeButton = new QPushButton(QStringLiteral("Kapat"), this);
    // With auto-default off on every button, only the calculate button, made default next, answers
    // Enter in the dialog.
    for (QPushButton *button : {calculateButton, printButton, exportButton, closeButton}) {
        button->setAutoDefault(false);
        bar->addWidget(button);
    }
    calculateButton->setDefault(true);
    bar->addStretch(1);
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("summary"));

    // The query is only given its SQL here; calculateClick opens it after the table is filled.
    rows = new db::Query(dm->IBDatabase, QStringLiteral("Q_Yaslandirma"), this);
    rows->setSelectSql(data::agingTableRows());
    m_source = new db::DataSource(rows, QStringLiteral("Ds_Q_Yaslandirma"), this);
    grid = new ui::DataGrid(m_source, this);
    grid->setObjectName(QStringLiteral("grid"));
    auto *filters = new ui::FilterRow(grid, this);
    auto *popup = new QMenu(this);
    QAction *storeLayout = popup->addAction(QStringLiteral("Kaydet"));
    QAction *exportRows = popup->addAction(QStringLiteral("Dışa Aktar"));
    grid->setPopupMenu(popup);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(summary);
    layout->addWidget(filters);
    layout->addWidget(grid, 1);

    connect(calculateButton, &QPushButton::clicked, this, ui::handler(this, &TL_Yaslandirma::calculateClick));
    connect(printButton, &QPushButton::clicked, this, ui::handler(this, &TL_Yaslandirma::printClick));
    connect(exportButton, &QPushButton::clicked, this, ui::handler(this, &TL_Yaslandirma::exportClick));
    connect(exportRows, &QAction::triggered, this, ui::handler(this, &TL_Yaslandirma::exportClick));
    connect(storeLayout, &QAction::triggered, this, ui::handler(this, &TL_Yaslandirma::storeLayoutClick));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // A double click on any cell opens the open vouchers of the current row's account; total rows
    // are ignored there.
    connect(grid, &ui::DataGrid::cellDoubleClicked, this, ui::handler(this, &TL_Yaslandirma::openItemsClick));
    // The first calculation gives the grid its columns, so the stored layout is restored only
    // after it, onto columns that exist.
    ui::guarded(this, [this] {
        calculateClick();
        grid->restoreLayout(ui::appFolder() + kLayoutFile);
    });
}

bool TL_Yaslandirma::mayOpen(QWidget *parent)
{
    // When the aging table is missing, the message names the book through its database name.
    if (data::hasAgingTable(*dm->IBDatabase))
        return true;
    ui::dialogs().message(parent, data::upgradeNeeded(QStringLiteral("yaşlandırma"), dm->IBDatabase->databaseName()));
    return false;
}

void TL_Yaslandirma::calculateClick()
{
    data::AgingLimits limits;
    for (size_t i = 0; i < limits.size(); ++i)
        limits[i] = limitEdits.at(qsizetype(i))->value();
    // An invalid set of limits is reported and nothing else changes: not the table, not the query,
    // not m_limits.
    if (const QString problem = agingLimitsProblem(limits); !problem.isEmpty()) {
        ui::dialogs().message(this, problem);
        return;
    }
    // The limits are remembered only when they differ from the last accepted ones.
    if (limits != m_limits) {
        m_limits = limits;
        rememberAgingLimits(limits);
    }
    // The query is closed before the table is rewritten and reopened after the commit, so it reads
    // only the new rows.
    rows->close();
    int accounts = 0;
    try {
        // fillAgingTable returns the number of accounts; on any exception the transaction is
        // rolled back, keeping none of the partial fill, and the exception goes on to the caller.
        accounts = data::fillAgingTable(*dm->IBDatabase, date->date(), m_limits);
        dm->IBDatabase->commitRetaining();
    } catch (...) {
        dm->IBDatabase->rollbackRetaining();
        throw;
    }
    rows->open();
    // Captions pair by index with agingTableColumns(): code, name, side, balance, one caption per
    // bucket, average delay and oldest open, so both lists must have the same length and order.
    const QStringList captions = QStringList{QStringLiteral("Kod"), QStringLiteral("Cari Adı"), QStringLiteral("Taraf"),
                                             QStringLiteral("Bakiye")}
                                 + agingBucketCaptions(m_limits)
                                 + QStringList{QStringLiteral("Ort. Gecikme (gün)"), QStringLiteral("En Eski Açık")};
    const QStringList names = agingTableColumns();
    QList<ui::DataGrid::Column> columns;
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        db::Field *field = rows->fieldByName(name);
        field->setCaption(captions.at(i));
        // Float columns show money, except the average delay, which shows one decimal, for example
        // 12.5.
        if (field->type() == db::FieldType::Float)
            field->setDisplayFormat(name == QLatin1String("ORT_GECIKME_GUN") ? QStringLiteral("0.0") : kMoney);
        // Widths: name 220, code 70, side 75, every other column 86.
        columns.append({name, name == QLatin1String("CARI_ADI") ? 220 : name == QLatin1String("CARI_KODU") ? 70
                                  : name == QLatin1String("TARAF")  ? 75 : 86});
    }
    // Columns are set only on the first calculation; later ones just signal a header change, so
    // the new bucket captions show while the user's column layout stays.
    if (grid->datasetModel()->columnCount() == 0)
        grid->setColumns(columns);
    else
        emit grid->datasetModel()->headerDataChanged(Qt::Horizontal, 0, grid->datasetModel()->columnCount() - 1);
    // The two total rows close the list: what the summary says.
    rows->fetchAll();
    // fetchAll above makes fetchedCount cover every row, including the totals at the end; a row
    // with a null CARI_ID is a total, and side "BORCLU" is read as our receivables, anything else
    // as our payables.
    QStringList totals;
    const db::Field *code = rows->fieldByName(QStringLiteral("CARI_ID"));
    for (int row = 0; row < rows->fetchedCount(); ++row) {
        if (!code->valueAt(row).isNull())
            continue;
        const bool debit = rows->fieldByName(QStringLiteral("TARAF"))->valueAt(row).toString() == QLatin1String("BORCLU");
        totals << QStringLiteral("%1: %2 TL, ortalama %3 gün gecikme")
                      .arg(debit ? QStringLiteral("Alacaklarımız") : QStringLiteral("Borçlarımız"),
                           rows->fieldByName(QStringLiteral("BAKIYE"))->displayTextAt(row),
                           rows->fieldByName(QStringLiteral("ORT_GECIKME_GUN"))->displayTextAt(row));
    }
    // For example 42 accounts give "42 cari.  " followed by both totals, separated by three
    // spaces.
    summary->setText(QStringLiteral("%1 cari.  ").arg(accounts) + totals.join(QStringLiteral("   ")));
    // The cursor goes back to the first row after the summary has been built.
    rows->first();
}

void TL_Yaslandirma::openItemsClick()
{
    // Nothing happens on an empty list or on a total row, since neither has an account id.
    if (rows->isEmpty() || rows->fieldByName(QStringLiteral("CARI_ID"))->isNull())
        return;
    const int account = rows->fieldByName(QStringLiteral("CARI_ID"))->asInteger();
    // The account is aged at the date shown with the limits of the last calculation; no result
    // means no window.
    const std::optional<data::AccountAging> aging = data::ageAccount(*dm->IBDatabase, account, date->date(), m_limits);
    if (!aging)
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("AcikFisler"));
    dialog.setWindowTitle(QStringLiteral("Açık Fişler - %1 (%2)").arg(aging->name, date->date().toString(QStringLiteral("dd.MM.yyyy"))));
    dialog.resize(620, 380);
    // One table row per open item, five columns.
    auto *table = new QTableWidget(int(aging->items.size()), 5, &dialog);
    table->setObjectName(QStringLiteral("items"));
    table->setHorizontalHeaderLabels({QStringLiteral("Tarih"), QStringLiteral("Fiş (SN)"), QStringLiteral("Vade"),
                                      QStringLiteral("Gecikme (gün)"), QStringLiteral("Açık Tutar")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    for (int i = 0; i < aging->items.size(); ++i) {
        const data::OpenItem &item = aging->items.at(i);
        const QStringList cells {item.date.toString(QStringLiteral("dd.MM.yyyy")), QString::number(item.sn),
                                 item.due.toString(QStringLiteral("dd.MM.yyyy")),
                                 item.daysPastDue > 0 ? QString::number(item.daysPastDue) : QStringLiteral("vadesi gelmedi"),
                                 db::formatNumber(item.open, kMoney)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *cell = new QTableWidgetItem(cells.at(c));
            // The voucher number and the last two columns (delay, amount) are numbers and are
            // right-aligned.
            if (c == 1 || c >= 3)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(i, c, cell);
        }
    }
    table->resizeColumnsToContents();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Kapat"));
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    // The balance is shown without sign: above zero reads "borçlu", zero or below "alacaklı", so
    // -500 shows as 500.00 alacaklı.
    layout->addWidget(new QLabel(QStringLiteral("%1 TL %2; ödemeler en eski fişleri kapatır.")
                                     .arg(db::formatNumber(std::abs(aging->balance), kMoney),
                                          aging->balance > 0 ? QStringLiteral("borçlu") : QStringLiteral("alacaklı")),
                                 &dialog));
    layout->addWidget(table, 1);
    layout->addWidget(buttons);
    ui::execModal(&dialog);
}

void TL_Yaslandirma::printClick()
{
    // The report is prepared from the grid's rows with the current date and the limits of the last
    // successful calculation.
    prepareAgingReport(rows, date->date(), m_limits);
    dm->Report->showReport(true, this);
}

void TL_Yaslandirma::exportClick()
{
    ui::exportGridAsked(grid, this);
}

void TL_Yaslandirma::storeLayoutClick()
{
    // Writes the file that the constructor restores the next time the dialog opens.
    grid->storeLayout(ui::appFolder() + kLayoutFile);
}
