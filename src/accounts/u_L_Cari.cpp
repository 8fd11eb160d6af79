/*
 * Runs the account list window: the accounts sit in an upper grid and the current account's
 * vouchers in a lower grid, over the shared datasets dm->Q_Cari and dm->Q_CariHareket, with a
 * vertical splitter between them. The constructor builds both tool bars, the search panel, the
 * grids and their menus, wires each button and menu action through ui::handler, and calls
 * FormCreate last. FormCreate opens both queries, restores the saved grid layouts and applies the
 * splitter height stored in AYAR. Text typed into the search box passes through eventFilter, then
 * edtSourcePropertiesChange, which reopens the account query with a search select. Account and
 * voucher cards open modally, owned by the list, and are deleted when they close; deletions only
 * mark AKTIFLIK, commit retaining and reopen the datasets.
 */
#include "u_L_Cari.h"

#include "u_F_CHAlacak.h"
#include "u_F_CHBorc.h"
#include "u_F_Cari.h"

#include <accounts/importwindow.h>
#include <reports/batchstatement.h>
#include <reports/u_L_Yaslandirma.h>
#include <reports/statement.h>

#include <data/Degiskenler.h>
#include <data/accountmail.h>
#include <data/letters.h>
#include <data/statements.h>
#include <data/voucherkinds.h>
#include <data/u_dm.h>
#include <db/turkishsearch.h>
#include <fb/codec.h>
#include <fb/error.h>
#include <ui/appfolder.h>
#include <ui/dbeditors.h>
#include <ui/datagrid.h>
#include <ui/dialogs.h>
#include <ui/errorreport.h>
#include <ui/gridexport.h>
#include <ui/inputhint.h>
#include <ui/look.h>
#include <ui/modal.h>
#include <ui/turkish.h>

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// A QPointer, so it reads null once the window it points to has been destroyed.
QPointer<TL_Cari> L_Cari;

namespace {

// Account deletion asks this and then kQuestionDeleteAgain; voucher deletion asks only this one.
const QString kQuestionDelete = QStringLiteral("Kart silinecek edilecek, devam edilsin mi?");
const QString kQuestionDeleteAgain = QStringLiteral("Siliyorum bir daha sormayacağım, Silinsin mi ?");

// Creates a voucher window with the list as owner, titles it, shows it modally and destroys it.
template <typename W>
void showVoucher(TL_Cari *owner, QPointer<W> &reference, const QString &title, bool focusDate)
{
    // The window is owned by the list, and the global reference reaches it while it is open; after
    // the delete below, the QPointer reads null again.
    auto *window = new W(owner);
    reference = window;
    window->setWindowTitle(title);
    // The cast gives both branches of the conditional the common type QWidget*; new vouchers start
    // on the date editor, while an edit started with focusDate false starts on Panel1.
    window->setInitialFocus(focusDate ? static_cast<QWidget *>(window->cxDBDateEdit1) : window->Panel1);
    ui::execModal(window);
    delete window;
}

// Gives both tool bars the same look: fixed 32-pixel icons, captions under the icons and no
// dragging.
QToolBar *makeToolBar(QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setIconSize(QSize(32, 32));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setMovable(false);
    ui::applyLook(bar, ui::Look::FlatToolBar);
    return bar;
}

// A positive width fixes the whole button at width×53, as "Cari Extre" gets with 73; a width of 0
// fixes only the height, so the button is as wide as its caption, as "Dönem" is.
QToolButton *addButton(QToolBar *bar, const QString &caption, const QString &icon, int width)
{
    auto *button = new QToolButton(bar);
    button->setText(caption);
    button->setIcon(ui::icon(icon));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFont(ui::font(QStringLiteral("Tahoma"), 12, true));
    if (width > 0)
        button->setFixedSize(width, 53);
    else
        button->setFixedHeight(53);
    bar->addWidget(button);
    return button;
}

}

// FormCreate runs at the end, because it uses edtSource, Panel1, both grids and the splitter,
// which must all exist by then.
TL_Cari::TL_Cari(QWidget *owner)
    : QDialog(owner, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("L_Cari"));
    m_statement = new StatementSource(this);
    setWindowTitle(QStringLiteral("Cari Liste"));
    resize(1193, 695);
    // Starts maximised; the resize call above sets the size the window returns to when it is
    // restored.
    setWindowState(Qt::WindowMaximized);
    setFont(ui::font(QStringLiteral("Tahoma"), 12));

    ToolBar1 = makeToolBar(this);
    ToolButton1 = addButton(ToolBar1, QStringLiteral("Yeni Cari "), QStringLiteral("list-add-user"), 73);
    ToolBar1->addSeparator();
    ToolButton2 = addButton(ToolBar1, QStringLiteral("Cari Düzelt"), QStringLiteral("document-edit"), 73);
    ToolBar1->addSeparator();
    ToolButton3 = addButton(ToolBar1, QStringLiteral("Cari Sil"), QStringLiteral("edit-delete"), 73);
    ToolBar1->addSeparator();
    ToolButton4 = addButton(ToolBar1, QStringLiteral("Yenile"), QStringLiteral("view-refresh"), 73);
    ToolBar1->addSeparator();
    ToolButton18 = addButton(ToolBar1, QStringLiteral("Cari Extre"), QStringLiteral("document-print-preview"), 73);
    // Added: the statement of a period, with the balance brought forward.
    periodStatementButton = addButton(ToolBar1, QStringLiteral("Dönem"), QStringLiteral("view-calendar"), 0);
    batchStatementButton = addButton(ToolBar1, QStringLiteral("Toplu Ekstre"), QStringLiteral("document-multiple"), 0);
    letterButton = addButton(ToolBar1, QStringLiteral("Mutabakat"), QStringLiteral("mail-mark-task"), 0);
    agingButton = addButton(ToolBar1, QStringLiteral("Yaşlandırma"), QStringLiteral("view-calendar-day"), 0);
    ToolButton27 = addButton(ToolBar1, QStringLiteral("Dizayn"), QStringLiteral("document-properties"), 0);
    ToolBar1->addSeparator();
    ToolButton28 = addButton(ToolBar1, QStringLiteral("İlk"), QStringLiteral("go-first"), 0);
    ToolButton29 = addButton(ToolBar1, QStringLiteral("Önceki"), QStringLiteral("go-previous"), 0);
    ToolButton30 = addButton(ToolBar1, QStringLiteral("Sonraki"), QStringLiteral("go-next"), 0);
    ToolButton31 = addButton(ToolBar1, QStringLiteral("Son"), QStringLiteral("go-last"), 0);
    ToolBar1->addSeparator();
    ToolButton16 = addButton(ToolBar1, QStringLiteral("Çıkış"), QStringLiteral("application-exit"), 73);

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(32);
    // Panel1 takes strong focus so that FormCreate can move the focus onto it.
    Panel1->setFocusPolicy(Qt::StrongFocus);
    auto *searchLayout = new QHBoxLayout(Panel1);
    searchLayout->setContentsMargins(4, 2, 4, 2);
    auto *searchIcon = new QLabel(Panel1);
    searchIcon->setPixmap(ui::icon(QStringLiteral("edit-find")).pixmap(22, 22));
    edtSource = new QLineEdit(Panel1);
    edtSource->setObjectName(QStringLiteral("edtSource"));
    edtSource->setFixedWidth(176);
    edtSource->setPlaceholderText(QStringLiteral("Cari adı ara"));
    ui::applyLook(edtSource, ui::Look::FramedEdit);
    edtSource->setValidator(new ui::CodePageValidator(edtSource, QStringLiteral("Arama")));
    cxCheckBox3 = new QCheckBox(QStringLiteral("içerir"), Panel1);
    cxCheckBox3->setFont(ui::font(QStringLiteral("Tahoma"), 13, true));
    cxCheckBox3->setFixedWidth(65);
    searchLayout->addWidget(searchIcon);
    searchLayout->addWidget(edtSource);
    searchLayout->addWidget(cxCheckBox3);
    searchLayout->addStretch();

    // Bound to the shared data module's source over Q_Cari, so any record moves made through
    // dm->Q_Cari, including those from the cards, show here. A second value in a column entry
    // fixes that column's width, as it does for BT at 20.
    cxGrid1 = new ui::DataGrid(dm->Ds_Q_Cari, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setFont(ui::font(QStringLiteral("Microsoft Sans Serif"), 13));
    cxGrid1->setColumns({{QStringLiteral("CARI_ID")}, {QStringLiteral("CARI_KODU")}, {QStringLiteral("CARI_ADI")},
                         {QStringLiteral("BORC")}, {QStringLiteral("ALACAK")}, {QStringLiteral("BAKIYE")},
                         {QStringLiteral("BT"), 20}, {QStringLiteral("AKTIFLIK")}, {QStringLiteral("TELEFON")},
                         {QStringLiteral("ACIKLAMA")}, {QStringLiteral("TELEFON2")}, {QStringLiteral("VERGI_DAIRESI")},
                         {QStringLiteral("VERGI_NO")}, {QStringLiteral("ADRES")}, {QStringLiteral("ADRES2")},
                         {QStringLiteral("D_ACIKLAMA")}});

    auto *lower = new QWidget(this);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    ToolBar2 = makeToolBar(lower);
    ToolButton5 = addButton(ToolBar2, QStringLiteral("Yeni Borç Fişi"), QStringLiteral("document-new"), 97);
    ToolButton6 = addButton(ToolBar2, QStringLiteral("Yeni Alacak Fişi"), QStringLiteral("document-new"), 97);
    ToolBar2->addSeparator();
    ToolButton7 = addButton(ToolBar2, QStringLiteral("Düzelt"), QStringLiteral("document-edit"), 97);
    ToolBar2->addSeparator();
    ToolButton8 = addButton(ToolBar2, QStringLiteral("Sil"), QStringLiteral("edit-delete"), 97);
    ToolBar2->addSeparator();
    ToolButton22 = addButton(ToolBar2, QStringLiteral("Yenile"), QStringLiteral("view-refresh"), 97);
    ToolBar2->addSeparator();
    ToolButton10 = addButton(ToolBar2, QStringLiteral("İlk"), QStringLiteral("go-first"), 97);
    ToolButton13 = addButton(ToolBar2, QStringLiteral("Önceki"), QStringLiteral("go-previous"), 97);
    ToolButton23 = addButton(ToolBar2, QStringLiteral("Sonraki"), QStringLiteral("go-next"), 97);
    ToolButton24 = addButton(ToolBar2, QStringLiteral("Son"), QStringLiteral("go-last"), 97);
    // Bound to the voucher dataset, the same one that newVoucher appends to and the voucher
    // windows edit.
    cxGrid2 = new ui::DataGrid(dm->Ds_Q_CariHareket, lower);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setColumns({{QStringLiteral("SN")}, {QStringLiteral("TARIH")}, {QStringLiteral("FIS_NO")},
                         {QStringLiteral("ISLEM_TIPI"), 70}, {QStringLiteral("BORC")}, {QStringLiteral("ALACAK")},
                         {QStringLiteral("TURU"), 37}, {QStringLiteral("ACIKLAMA"), 62},
                         {QStringLiteral("E_KULLANICI_ID")}, {QStringLiteral("D_KULLANICI_ID")},
                         {QStringLiteral("S_KULLANICI_ID")}, {QStringLiteral("E_KULLANICI_TARIH")},
                         {QStringLiteral("D_KULLANICI_TARIH")}, {QStringLiteral("S_KULLANICI_TARIH")},
                         {QStringLiteral("TURU_ID")}, {QStringLiteral("CARI_ID")}, {QStringLiteral("AKTIFLIK")}});
    // Separators take the tool bar's look too.
    for (QToolBar *bar : {ToolBar1, ToolBar2}) {
        for (QAction *action : bar->actions()) {
            if (action->isSeparator())
                ui::applyLook(bar->widgetForAction(action), ui::Look::FlatToolBar);
        }
    }
    lowerLayout->addWidget(ToolBar2);
    lowerLayout->addWidget(cxGrid2, 1);

    // The account grid has stretch 0 and the voucher pane has stretch 1, so on a resize the extra
    // height goes to the vouchers and the account grid keeps the height set from AYAR.
    cxSplitter1 = new QSplitter(Qt::Vertical, this);
    cxSplitter1->setHandleWidth(8);
    cxSplitter1->setChildrenCollapsible(true);
    cxSplitter1->addWidget(cxGrid1);
    cxSplitter1->addWidget(lower);
    cxSplitter1->setStretchFactor(0, 0);
    cxSplitter1->setStretchFactor(1, 1);
    ui::applyLook(cxSplitter1, ui::Look::SplitterHandle);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setFixedHeight(23);
    StatusBar1->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(cxSplitter1, 1);
    layout->addWidget(StatusBar1);

    PopupMenu1 = new QMenu(this);
    QAction *zelletir1 = PopupMenu1->addAction(QStringLiteral("Özelleştir"));
    QAction *Kayder1 = PopupMenu1->addAction(QStringLiteral("Kaydet"));
    PopupMenu2 = new QMenu(this);
    QAction *zelletir2 = PopupMenu2->addAction(QStringLiteral("Özelleştir"));
    QAction *Kaydet1 = PopupMenu2->addAction(QStringLiteral("Kaydet"));
    cxGrid1->setPopupMenu(PopupMenu1);
    cxGrid2->setPopupMenu(PopupMenu2);
    // The init-capture "grid = grid" copies the pointer into the lambda, because C++17 lambdas
    // cannot capture a structured binding directly; each menu then exports its own grid.
    for (const auto &[menu, grid] : {std::pair{PopupMenu1, cxGrid1}, std::pair{PopupMenu2, cxGrid2}}) {
        QAction *exportRows = menu->addAction(QStringLiteral("Dışa Aktar"));
        connect(exportRows, &QAction::triggered, this, [this, grid = grid] {
            ui::guarded(this, [&] { ui::exportGridAsked(grid, this); });
        });
    }
    // Import exists only on the account grid's menu.
    importAction = PopupMenu1->addAction(QStringLiteral("İçe Aktar"));
    connect(importAction, &QAction::triggered, this, ui::handler(this, &TL_Cari::importClick));

    // Pairs each tool button with its handler; a new button is wired by adding one entry here.
    const std::pair<QToolButton *, void (TL_Cari::*)()> buttons[] = {
        {ToolButton1, &TL_Cari::ToolButton1Click},   {ToolButton2, &TL_Cari::ToolButton2Click},
        {ToolButton3, &TL_Cari::ToolButton3Click},   {ToolButton4, &TL_Cari::ToolButton4Click},
        {ToolButton18, &TL_Cari::ToolButton18Click}, {ToolButton27, &TL_Cari::ToolButton27Click},
        {periodStatementButton, &TL_Cari::periodStatementClick}, {batchStatementButton, &TL_Cari::batchStatementClick},
        {letterButton, &TL_Cari::letterClick}, {agingButton, &TL_Cari::agingClick},
        {ToolButton28, &TL_Cari::ToolButton28Click}, {ToolButton29, &TL_Cari::ToolButton29Click},
        {ToolButton30, &TL_Cari::ToolButton30Click}, {ToolButton31, &TL_Cari::ToolButton31Click},
        {ToolButton16, &TL_Cari::ToolButton16Click}, {ToolButton5, &TL_Cari::ToolButton5Click},
        {ToolButton6, &TL_Cari::ToolButton6Click},   {ToolButton7, &TL_Cari::ToolButton7Click},
        {ToolButton8, &TL_Cari::ToolButton8Click},   {ToolButton22, &TL_Cari::ToolButton22Click},
        {ToolButton10, &TL_Cari::ToolButton10Click}, {ToolButton13, &TL_Cari::ToolButton13Click},
        {ToolButton23, &TL_Cari::ToolButton23Click}, {ToolButton24, &TL_Cari::ToolButton24Click},
    };
    for (const auto &[button, method] : buttons)
        connect(button, &QToolButton::clicked, this, ui::handler(this, method));
    connect(zelletir1, &QAction::triggered, this, ui::handler(this, &TL_Cari::zelletir1Click));
    connect(Kayder1, &QAction::triggered, this, ui::handler(this, &TL_Cari::Kayder1Click));
    connect(zelletir2, &QAction::triggered, this, ui::handler(this, &TL_Cari::zelletir2Click));
    connect(Kaydet1, &QAction::triggered, this, ui::handler(this, &TL_Cari::Kaydet1Click));
    connect(cxGrid1, &ui::DataGrid::cellDoubleClicked, this, ui::handler(this, &TL_Cari::cxGrid1DBTableView1CellDblClick));
    connect(cxGrid2, &ui::DataGrid::cellDoubleClicked, this, ui::handler(this, &TL_Cari::cxGrid2DBTableView1CellDblClick));
    connect(edtSource, &QLineEdit::textChanged, this, ui::handler(this, &TL_Cari::edtSourcePropertiesChange));
    // Lets eventFilter see key presses before the line edit inserts them.
    edtSource->installEventFilter(this);

    FormCreate();
}

bool TL_Cari::upperCaseMode() const
{
    // Only the exact text "True" turns the mode on; any other text, including other casing, leaves
    // it off.
    return dm->AyarCARIADI_CHAR->asString() == QStringLiteral("True");
}

void TL_Cari::FormCreate()
{
    // A failure here is held back so that the queries and layouts below still load; m_upperCase
    // then stays false, and the error is reported after the list has opened.
    std::exception_ptr casingFailure;
    try {
        m_upperCase = upperCaseMode();
    } catch (...) {
        casingFailure = std::current_exception();
    }
    // The account query opens before the voucher query, and the focus ends on edtSource, so typing
    // can start at once.
    ui::guarded(this, [this] {
        reopenAccounts(data::accountList());
        reopenTransactions(data::accountVouchers());
        edtSource->setFocus();
        cxGrid1->restoreLayout(ui::appFolder() + QStringLiteral("/ini/L_Cari.ini"));
        cxGrid2->restoreLayout(ui::appFolder() + QStringLiteral("/ini/L_CariHareket.ini"));
        Panel1->setFocus();
        edtSource->setFocus();
        setAccountGridHeight(dm->AyarCARI_LISTE_H->asInteger());
        dm->Q_Cari->first();
    });
    // The stored failure is rethrown only so it can be caught as a std::exception and passed to
    // ui::reportError.
    if (casingFailure) {
        try {
            std::rethrow_exception(casingFailure);
        } catch (const std::exception &error) {
            ui::reportError(this, error);
        }
    }
}

int TL_Cari::accountGridHeight() const
{
    // The first splitter pane is the account grid; value(0) gives 0 when the splitter has no
    // sizes.
    return cxSplitter1->sizes().value(0);
}

void TL_Cari::setAccountGridHeight(int height)
{
    // Keeps at least 200 pixels for the voucher pane. With a 600-pixel splitter and a height of
    // 250, the sizes are {250, 350}; with a 300-pixel splitter, the total becomes 450 and the
    // sizes are {250, 200}.
    const int total = std::max(cxSplitter1->height(), height + 200);
    cxSplitter1->setSizes({height, std::max(0, total - height)});
}

void TL_Cari::reopenAccounts(const QString &sql)
{
    // The query is closed before its select is replaced, and the new select takes effect when it
    // opens again.
    dm->Q_Cari->close();
    dm->Q_Cari->setSelectSql(sql);
    dm->Q_Cari->open();
}

void TL_Cari::reopenTransactions(const QString &sql)
{
    dm->Q_CariHareket->close();
    dm->Q_CariHareket->setSelectSql(sql);
    dm->Q_CariHareket->open();
}

bool TL_Cari::eventFilter(QObject *watched, QEvent *event)
{
    // The Turkish i rule for keys typed into the search box, read anew for every key.
    if (watched == edtSource && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString typed = key->text();
        // The setting is read again for each key, while edtSourcePropertiesChange uses the value
        // cached in m_upperCase. Returning true drops the original key; the insert call still
        // changes the text, so the search runs.
        if ((typed == QStringLiteral("i") || typed == QStringLiteral("ı")) && upperCaseMode()) {
            edtSource->insert(ui::turkishKeyRule(typed));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TL_Cari::edtSourcePropertiesChange()
{
    // setText emits textChanged again. On that second pass the capitals already match, so the
    // search below runs once, with the capitalised text. setText moves the cursor to the end,
    // which is why its position is saved and restored.
    if (m_upperCase) {
        const QString upper = ui::turkishUpper(edtSource->text());
        if (upper != edtSource->text()) {
            const int cursor = edtSource->cursorPosition();
            edtSource->setText(upper);  // comes back here with the capitals
            edtSource->setCursorPosition(cursor);
            return;
        }
    }
    const QString text = edtSource->text();
    // Typed text cannot get here with such a character (the validator refuses it); set text can.
    if (const QString bad = fb::cp1254::firstUnmappableCharacter(text); !bad.isEmpty()) {
        ui::showInputProblem(edtSource, ui::codePageProblem(QStringLiteral("Arama"), bad));
        return;
    }
    // With "içerir" ticked, "ABC" becomes "%ABC%"; without it, the text becomes "ABC%", a
    // starts-with pattern.
    ScratchText1 = cxCheckBox3->isChecked() ? u'%' + text + u'%' : text + u'%';
    reopenAccounts(data::accountSearch(text, cxCheckBox3->isChecked(), dm->Q_CariCARI_ADI->size()));
}

// Works like showVoucher, but for the account card: a new account starts on the first text editor,
// and an edit starts on Panel1.
void TL_Cari::openCard(const QString &title, bool newAccount)
{
    auto *card = new TF_Cari(this);
    F_Cari = card;
    card->setWindowTitle(title);
    card->setInitialFocus(newAccount ? static_cast<QWidget *>(card->cxDBTextEdit1) : card->Panel1);
    ui::execModal(card);
    delete card;
}

void TL_Cari::ToolButton1Click()
{
    // The row is appended before the card opens, so the card edits the new row in place on the
    // shared dataset.
    dm->Q_Cari->append();
    openCard(QStringLiteral("[Yeni]-Cari Kart"), true);
}

void TL_Cari::ToolButton2Click()
{
    if (dm->Q_Cari->isEmpty())
        return;
    openCard(QStringLiteral("[Düzelt]-Cari Kart"), false);
}

void TL_Cari::ToolButton3Click()
{
    // Both questions need a yes before the list is even checked for rows.
    if (!ui::dialogs().question(this, kQuestionDelete))
        return;
    if (!ui::dialogs().question(this, kQuestionDeleteAgain))
        return;
    if (dm->Q_Cari->isEmpty())
        return;  // nothing to mark; editing an empty list would only start a new row
    // The row is not removed: AKTIFLIK is set to data::kDeleted and committed with the transaction
    // kept open. Closing and reopening then runs the select again.
    dm->Q_Cari->edit();
    dm->Q_CariAKTIFLIK->setValue(data::kDeleted);
    dm->Q_Cari->post();
    dm->IBTransaction->commitRetaining();
    UnsavedChanges = 0;
    dm->Q_Cari->close();
    dm->Q_Cari->open();
    dm->Q_Cari->refresh();
}

void TL_Cari::ToolButton4Click()
{
    reopenAccounts(data::accountList());
}

void TL_Cari::ToolButton18Click()
{
    // Uses a default-constructed period, whereas "Dönem" uses m_period as the user last set it.
    m_statement->prepare(StatementPeriod());
    showWithMail();
}

void TL_Cari::ToolButton27Click()
{
    m_statement->prepare(StatementPeriod());
    // Opens the report designer on the statement data that was just prepared.
    dm->Report->designReport(true, false, this);
}

void TL_Cari::periodStatementClick()
{
    if (!askStatementPeriod(this, m_period))
        return;
    m_statement->prepare(m_period);
    showWithMail();
}

void TL_Cari::letterClick()
{
    // When the list is empty, the options dialog is not shown at all.
    if (dm->Q_Cari->isEmpty() || !askLetterOptions(this, m_letter))
        return;
    const QDate date = m_letter.date;
    if (m_letter.scope == LetterOptions::Scope::Current) {
        // The balance comes from the database for the current account's ID at the chosen date.
        prepareLetter(date, data::balanceAt(*dm->IBDatabase, dm->Q_CariCARI_ID->asInteger(), date));
        showWithMail();
        return;
    }
    const bool onePdf = m_letter.scope == LetterOptions::Scope::OnePdf;
    const QString day = date.toString(QStringLiteral("dd.MM.yyyy"));
    // One PDF asks for a file name, proposed as "Mutabakat " plus the date, such as "Mutabakat
    // 31.12.2024.pdf"; separate files ask for a folder instead. Cancelling leaves target empty.
    const auto target = onePdf ? ui::saveFileName(this, QStringLiteral("Mektupları kaydet"), QStringLiteral("Mutabakat ") + day + QStringLiteral(".pdf"),
                                                  QStringLiteral("PDF belgesi (*.pdf)"), QStringLiteral(".pdf"))
                               : ui::dialogs().directory(this, QStringLiteral("Mektupların yazılacağı klasör"));
    if (!target)
        return;
    int skipped = 0;
    // If nothing was written and nothing was skipped, no account had a balance at that date, and a
    // separate message says so. A negative count gets no message here.
    const int written = writeBatchLetters(this, date, onePdf, *target, &skipped);
    if (written == 0 && skipped == 0)
        ui::dialogs().plainMessage(this, QStringLiteral("Listedeki carilerin hiçbirinin %1 tarihinde bakiyesi yok; mektup yazılmadı.").arg(day));
    else if (written >= 0)
        tellBatchWritten(QStringLiteral("%1 mektup yazıldı: %2").arg(written).arg(*target), skipped);
}

void TL_Cari::agingClick()
{
    // The aging window is built only if mayOpen allows it.
    if (!TL_Yaslandirma::mayOpen(this))
        return;
    TL_Yaslandirma window(this);
    ui::execModal(&window);
}

void TL_Cari::importClick()
{
    TF_IceAktar window(this);
    ui::execModal(&window);
    // The account list is reloaded only when the import reports that it wrote something.
    if (window.lastResult().written)
        reopenAccounts(data::accountList());
}

void TL_Cari::showWithMail()
{
    // The mail address is looked up for the current account before the preview opens, so the offer
    // matches the account shown.
    dm->Report->offerMail(data::accountEmail(*dm->IBDatabase, dm->Q_CariCARI_ID->asInteger()));
    dm->Report->showReport(true, this);
}

void TL_Cari::tellBatchWritten(const QString &written, int skipped)
{
    QString told = written;
    // The skipped line is added only when at least one account was skipped.
    if (skipped > 0)
        told += QStringLiteral("\n%1 cari, dosyası zaten olduğu için atlandı.").arg(skipped);
    ui::dialogs().plainMessage(this, told);
}

void TL_Cari::batchStatementClick()
{
    if (dm->Q_Cari->isEmpty() || !askBatchOptions(this, m_batch))
        return;
    const auto target = m_batch.onePdf
                            ? ui::saveFileName(this, QStringLiteral("Ekstreleri kaydet"), QStringLiteral("Ekstreler.pdf"),
                                               QStringLiteral("PDF belgesi (*.pdf)"), QStringLiteral(".pdf"))
                            : ui::dialogs().directory(this, QStringLiteral("Ekstrelerin yazılacağı klasör"));
    if (!target)
        return;
    int skipped = 0;
    // Unlike letters, a count of 0 gets the ordinary message here; a negative count gets none.
    const int written = writeBatchStatements(this, *m_statement, m_batch, *target, &skipped);
    if (written >= 0)
        tellBatchWritten(QStringLiteral("%1 ekstre yazıldı: %2").arg(written).arg(*target), skipped);
}

void TL_Cari::ToolButton28Click()
{
    dm->Q_Cari->first();
}

void TL_Cari::ToolButton29Click()
{
    dm->Q_Cari->prior();
}

void TL_Cari::ToolButton30Click()
{
    dm->Q_Cari->next();
}

void TL_Cari::ToolButton31Click()
{
    dm->Q_Cari->last();
}

void TL_Cari::ToolButton16Click()
{
    close();
}

void TL_Cari::newVoucher(const data::VoucherKindInfo &kind)
{
    // A voucher needs an account: without one it would be saved where no list shows it.
    if (dm->Q_Cari->isEmpty()) {
        ui::dialogs().plainMessage(this, QStringLiteral("Fiş girmek için önce bir cari seçin."));
        return;
    }
    // A failure while starting the row is held back, so the voucher window still opens; the
    // failure is rethrown once the window has closed.
    std::exception_ptr failure;
    try {
        dm->Q_CariHareket->append();
        // The new voucher is dated at the start of today, and its kind is stored as TURU_ID in
        // text form.
        dm->Q_CariHareketTARIH->setValue(QDate::currentDate().startOfDay());
        dm->Q_CariHareketTURU_ID->setValue(QString::number(kind.id));
    } catch (...) {
        failure = std::current_exception();
    }
    // The kind is matched by id: debit opens F_CHBorc, and any other kind opens F_CHAlacak.
    if (kind.id == data::kDebit.id)
        showVoucher(this, F_CHBorc, QStringLiteral("[Yeni]-Cari Borç Fişi"), true);
    else
        showVoucher(this, F_CHAlacak, QStringLiteral("[Yeni]-Cari Alacak Fişi"), true);
    if (failure)
        std::rethrow_exception(failure);
}

void TL_Cari::ToolButton5Click()
{
    newVoucher(data::kDebit);
}

void TL_Cari::ToolButton6Click()
{
    newVoucher(data::kCredit);
}

void TL_Cari::ToolButton7Click()
{
    if (dm->Q_CariHareket->isEmpty())
        return;
    // The kind is read from the row's TURU_ID; a debit edit starts on Panel1, while a credit edit
    // starts on the date editor.
    if (data::voucherKind(dm->Q_CariHareketTURU_ID->asInteger()).id == data::kDebit.id)
        showVoucher(this, F_CHBorc, QStringLiteral("[Düzelt]-Cari Borç Fişi"), false);
    else
        showVoucher(this, F_CHAlacak, QStringLiteral("[Düzelt]-Cari Alacak Fişi"), true);
}

void TL_Cari::ToolButton8Click()
{
    // Unlike account deletion, this asks only once.
    if (!ui::dialogs().question(this, kQuestionDelete))
        return;
    if (dm->Q_CariHareket->isEmpty())
        return;
    dm->Q_CariHareket->edit();
    dm->Q_CariHareketAKTIFLIK->setValue(data::kDeleted);
    dm->Q_CariHareket->post();
    dm->IBTransaction->commitRetaining();
    UnsavedChanges = 0;
    dm->Q_CariHareket->close();
    dm->Q_CariHareket->open();
    // The account list is refreshed as well, so the account row beside these vouchers is read
    // again.
    dm->Q_Cari->refresh();
}

void TL_Cari::ToolButton22Click()
{
    // Reloads with the unordered voucher select; FormCreate uses data::accountVouchers.
    reopenTransactions(data::accountVouchersUnordered());
}

void TL_Cari::ToolButton10Click()
{
    dm->Q_CariHareket->first();
}

void TL_Cari::ToolButton13Click()
{
    dm->Q_CariHareket->prior();
}

void TL_Cari::ToolButton23Click()
{
    dm->Q_CariHareket->next();
}

void TL_Cari::ToolButton24Click()
{
    dm->Q_CariHareket->last();
}

void TL_Cari::cxGrid1DBTableView1CellDblClick()
{
    // Double-clicking a row acts like pressing the "Cari Düzelt" button.
    ToolButton2->click();
}

void TL_Cari::cxGrid2DBTableView1CellDblClick()
{
    // Double-clicking a voucher acts like pressing its "Düzelt" button.
    ToolButton7->click();
}

void TL_Cari::zelletir1Click()
{
    cxGrid1->toggleCustomization();
}

void TL_Cari::Kayder1Click()
{
    // Writes to the same file that FormCreate restores the layout from, and stores the splitter's
    // account-grid height in AYAR for setAccountGridHeight.
    cxGrid1->storeLayout(ui::appFolder() + QStringLiteral("/ini/L_Cari.ini"));
    dm->Ayar->edit();
    dm->AyarCARI_LISTE_H->setValue(accountGridHeight());
    dm->Ayar->post();
    // AYAR is one row for every user: left uncommitted, it would refuse the others' logins.
    dm->IBTransaction->commitRetaining();
}

void TL_Cari::zelletir2Click()
{
    cxGrid2->toggleCustomization();
}

void TL_Cari::Kaydet1Click()
{
    // Saves only the voucher grid's layout; no height is stored for this pane.
    cxGrid2->storeLayout(ui::appFolder() + QStringLiteral("/ini/L_CariHareket.ini"));
}
