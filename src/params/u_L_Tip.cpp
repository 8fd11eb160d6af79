/*
 * Lists the debit and credit transaction types in a grid bound to the data module's Q_IslemTipi
 * query, and edits them there. New types and renames take their name from an input dialog.
 * requireCodePage rejects any name the code page cannot hold before a row is appended or put in
 * edit. New types are posted and committed at once. Renames are posted, and deletes remove the
 * current row after a confirmation. FormCreate reopens the query and must run before the grid has
 * rows to act on.
 */
#include "u_L_Tip.h"

#include <data/Degiskenler.h>
#include <data/statements.h>
#include <data/voucherkinds.h>
#include <data/u_dm.h>
#include <fb/codec.h>
#include <fb/error.h>
#include <ui/datagrid.h>
#include <ui/dialogs.h>
#include <ui/errorreport.h>
#include <ui/gridexport.h>
#include <ui/inputhint.h>
#include <ui/look.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

// Global guarded pointer to the dialog; QPointer turns null once the window is destroyed.
QPointer<TL_Tip> L_Tip;

namespace {

const QString kQuestionDelete = QStringLiteral("Kart silinecek edilecek, devam edilsin mi?");

// A name the code page cannot hold is refused before any row is touched.
void requireCodePage(const QString &name)
{
    // firstUnmappableCharacter returns the offending character, or an empty string when every
    // character fits. The thrown fb::Error carries a message built from it.
    if (const QString bad = fb::cp1254::firstUnmappableCharacter(name); !bad.isEmpty())
        throw fb::Error(ui::codePageProblem(QStringLiteral("Tip adı"), bad));
}

}

TL_Tip::TL_Tip(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("L_Tip"));
    setWindowTitle(QStringLiteral("Borç Alacak Tip Tanımları"));
    resize(610, 670);
    setFont(ui::font(QStringLiteral("Tahoma"), 13));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // A 40-pixel panel holds 32-pixel buttons inside 4-pixel margins on each side. The panel can
    // take focus, so showEvent can park focus there rather than on a button.
    Panel1->setFixedHeight(40);
    Panel1->setFocusPolicy(Qt::StrongFocus);
    ui::setBackground(Panel1, ui::kButtonFace);
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->setSpacing(2);
    // No icons: "Yeni Alacak Tipi" in bold fills its 109 pixels alone.
    const auto addButton = [&](const QString &caption, int width) {
        auto *button = new QPushButton(caption, Panel1);
        button->setFixedSize(width, 32);
        button->setFont(ui::font(QStringLiteral("Tahoma"), 12, true));
        // Auto-default is off, so Enter in the dialog does not press one of these buttons.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    cxButton2 = addButton(QStringLiteral("Yeni Borç Tipi"), 114);
    cxButton4 = addButton(QStringLiteral("Yeni Alacak Tipi"), 109);
    edt = addButton(QStringLiteral("Düzenle"), 109);
    cxButton3 = addButton(QStringLiteral("Sil"), 109);
    cxButton5 = addButton(QStringLiteral("Kapat"), 109);
    buttons->addStretch();

    cxGrid1 = new ui::DataGrid(dm->Ds_Q_IslemTipi, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // SN and ID are loaded but hidden. Only the type name (246 pixels) and the voucher letter (184
    // pixels) are visible.
    cxGrid1->setColumns({{QStringLiteral("SN")}, {QStringLiteral("ID")}, {QStringLiteral("ISLEM_TIPI"), 246},
                         {QStringLiteral("FIS_TIPI"), 184}});
    cxGrid1->setColumnHidden(0, true);
    cxGrid1->setColumnHidden(1, true);
    filterRow = new ui::FilterRow(cxGrid1, this);
    PopupMenu1 = new QMenu(this);
    QAction *exportRows = PopupMenu1->addAction(QStringLiteral("Dışa Aktar"));
    cxGrid1->setPopupMenu(PopupMenu1);
    // Export runs under ui::guarded, so a failed export is reported instead of leaving the slot by
    // exception.
    connect(exportRows, &QAction::triggered, this, [this] { ui::guarded(this, [this] { ui::exportGridAsked(cxGrid1, this); }); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(filterRow);
    layout->addWidget(cxGrid1, 1);

    connect(cxButton2, &QPushButton::clicked, this, ui::handler(this, &TL_Tip::cxButton2Click));
    connect(cxButton4, &QPushButton::clicked, this, ui::handler(this, &TL_Tip::cxButton4Click));
    connect(edt, &QPushButton::clicked, this, ui::handler(this, &TL_Tip::edtClick));
    connect(cxButton3, &QPushButton::clicked, this, ui::handler(this, &TL_Tip::cxButton3Click));
    connect(cxButton5, &QPushButton::clicked, this, ui::handler(this, &TL_Tip::cxButton5Click));
    connect(cxGrid1, &ui::DataGrid::cellDoubleClicked, this, ui::handler(this, &TL_Tip::cxGrid1DBTableView1CellDblClick));

    ui::guarded(this, [this] { FormCreate(); });
}

void TL_Tip::FormCreate()
{
    // Closes the query, sets the statement from data::transactionTypes and reopens it, so the grid
    // shows rows read afresh.
    dm->Q_IslemTipi->close();
    dm->Q_IslemTipi->setSelectSql(data::transactionTypes());
    dm->Q_IslemTipi->open();
}

void TL_Tip::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Panel1->setFocus();
}

void TL_Tip::newType(const data::VoucherKindInfo &kind, const QString &prompt)
{
    // value_or turns a cancelled dialog into an empty name, so both cancel and an empty entry
    // return before any row is touched.
    ScratchText1 = ui::dialogs().input(this, QStringLiteral("Tip Tanımları"), prompt, QString()).value_or(QString());
    if (ScratchText1.isEmpty())
        return;
    requireCodePage(ScratchText1);
    dm->Q_IslemTipi->append();
    // ID is set from the voucher kind, not per row, and FIS_TIPI gets the kind's type letter. The
    // same two values go on every type of one kind.
    dm->Q_IslemTipiID->setValue(kind.id);
    dm->Q_IslemTipiFIS_TIPI->setValue(QString::fromLatin1(kind.typeLetter));
    dm->Q_IslemTipiISLEM_TIPI->setValue(ScratchText1);
    dm->Q_IslemTipi->post();
    // Committing with retaining keeps the query open on the same transaction, so the new row stays
    // in the grid.
    dm->IBTransaction->commitRetaining();
}

void TL_Tip::cxButton2Click()
{
    newType(data::kDebit, QStringLiteral("Borç Tipi:"));
}

void TL_Tip::cxButton4Click()
{
    newType(data::kCredit, QStringLiteral("Alacak Tipi:"));
}

void TL_Tip::edtClick()
{
    // With no type there is nothing to rename; editing would start a type without a kind.
    if (dm->Q_IslemTipi->isEmpty())
        return;
    const QString current = dm->Q_IslemTipiISLEM_TIPI->asString();
    // Cancelling keeps the current name through value_or, so the row is still put in edit and
    // posted with the same name.
    ScratchText1 = ui::dialogs().input(this, QString(), QString(), current).value_or(current);
    requireCodePage(ScratchText1);
    dm->Q_IslemTipi->edit();
    dm->Q_IslemTipiISLEM_TIPI->setValue(ScratchText1);
    dm->Q_IslemTipi->post();
}

void TL_Tip::cxButton3Click()
{
    // The question's default answer is true.
    if (!ui::dialogs().question(this, kQuestionDelete, true))
        return;
    // Deletes the query's current row, which is the grid's selected row.
    dm->Q_IslemTipi->remove();
}

void TL_Tip::cxButton5Click()
{
    close();
}

void TL_Tip::cxGrid1DBTableView1CellDblClick()
{
    // A double-click on a cell renames, just as the edit button does.
    edtClick();
}
