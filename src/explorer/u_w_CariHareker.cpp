/*
 * A window that browses the rows of dm->w_CariHareket in a grid and searches one chosen column.
 * Each keystroke cancels any search still running and restarts a single-shot pause timer. When the
 * pause ends, the text, the chosen column, the "içerir" box and the "Silinenleri göster" box build
 * a search select that is opened in the background. Empty text reloads every row through
 * explorerRows instead. The grid's layout is restored from and saved to an ini file under the
 * application folder, and its popup menu customizes, saves or exports the grid.
 */
#include "u_w_CariHareker.h"

#include <data/Degiskenler.h>
#include <data/statements.h>
#include <data/u_dm.h>
#include <db/field.h>
#include <db/turkishsearch.h>
#include <ui/appfolder.h>
#include <ui/datagrid.h>
#include <ui/datasetmodel.h>
#include <ui/dialogs.h>
#include <ui/errorreport.h>
#include <ui/gridexport.h>
#include <ui/inputhint.h>
#include <ui/look.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

// The QPointer becomes null when the window is destroyed, so holders can test it before use.
QPointer<Tw_CariHareker> w_CariHareker;

namespace {

// Restored in FormCreate and written by Kayder1Click.
const QString kLayoutFile = QStringLiteral("/ini/w_CariHareket.ini");

// The options of "Arama Opsiyon" and the columns they search.
const std::pair<const char *, const char *> kOptions[] = {
    {"Cari Adı", "CARI_ADI"}, {"İşlem Tipi", "ISLEM_TIPI"}, {"Türü", "TURU"}};

}

Tw_CariHareker::Tw_CariHareker(QWidget *owner)
    : QDialog(owner, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("w_CariHareker"));
    setWindowTitle(QStringLiteral("Kayıtlı Cari Hareket Gezgini "));
    resize(1215, 590);
    setFont(ui::font(QStringLiteral("Tahoma"), 12));

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(49);
    auto *top = new QHBoxLayout(Panel1);
    top->setContentsMargins(4, 2, 4, 2);
    cxRadioGroup1 = new QGroupBox(QStringLiteral("Arama Opsiyon"), Panel1);
    cxRadioGroup1->setFixedWidth(328);
    cxRadioGroup1->setStyleSheet(QStringLiteral(
        "QGroupBox { color: white; background: #3399ff; border: 2px solid #008080; margin-top: 8px; font-weight: bold; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; background: #3399ff; }"
        "QRadioButton { color: white; }"));
    auto *items = new QHBoxLayout(cxRadioGroup1);
    items->setContentsMargins(6, 4, 6, 2);
    radioItems = new QButtonGroup(this);
    // Button ids 0 to 2 are indexes into kOptions, which searchColumn relies on. No button starts
    // checked.
    for (int i = 0; i < 3; ++i) {
        auto *item = new QRadioButton(QString::fromUtf8(kOptions[i].first), cxRadioGroup1);
        radioItems->addButton(item, i);
        items->addWidget(item);
    }
    cxButton1 = new QPushButton(QStringLiteral("Çıkış"), Panel1);
    cxButton1->setFixedSize(75, 41);
    cxButton1->setIcon(ui::icon(QStringLiteral("application-exit")));
    cxButton1->setAutoDefault(false);
    top->addWidget(cxRadioGroup1);
    top->addWidget(cxButton1);
    top->addStretch();

    Panel2 = new QWidget(this);
    Panel2->setFixedHeight(32);
    auto *search = new QHBoxLayout(Panel2);
    search->setContentsMargins(4, 2, 4, 2);
    auto *icon = new QLabel(Panel2);
    icon->setFixedWidth(40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(ui::icon(QStringLiteral("edit-find")).pixmap(22, 22));
    cxTextEdit1 = new QLineEdit(Panel2);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxTextEdit1->setFixedWidth(192);
    cxTextEdit1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cxTextEdit1->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #646464; padding: 1px; }"
                                              "QLineEdit[invalid=\"true\"] { border-color: #c00000; }"));
    cxTextEdit1->setValidator(new ui::CodePageValidator(cxTextEdit1, QStringLiteral("Arama")));
    cxCheckBox3 = new QCheckBox(QStringLiteral("içerir"), Panel2);
    cxCheckBox3->setFont(ui::font(QStringLiteral("Tahoma"), 13, true));
    search->addWidget(icon);
    search->addWidget(cxTextEdit1);
    search->addWidget(cxCheckBox3);
    showDeleted = new QCheckBox(QStringLiteral("Silinenleri göster"), Panel2);
    showDeleted->setObjectName(QStringLiteral("showDeleted"));
    showDeleted->setFont(ui::font(QStringLiteral("Tahoma"), 13, true));
    search->addSpacing(12);
    search->addWidget(showDeleted);
    searching = new QLabel(QStringLiteral("Aranıyor…"), Panel2);
    searching->setObjectName(QStringLiteral("searching"));
    searching->hide();
    search->addSpacing(12);
    search->addWidget(searching);
    search->addStretch();

    cxGrid1 = new ui::DataGrid(dm->Ds_w_CariHareket, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setColumns({{QStringLiteral("SN"), 20}, {QStringLiteral("CARI_KODU"), 70}, {QStringLiteral("CARI_ADI"), 118},
                         {QStringLiteral("EKLEYEN"), 55}, {QStringLiteral("SILEN"), 37}, {QStringLiteral("CARI_ID"), 73},
                         {QStringLiteral("BORC")}, {QStringLiteral("ALACAK")}, {QStringLiteral("TURU"), 36},
                         {QStringLiteral("TURU_ID"), 67}, {QStringLiteral("ACIKLAMA")}, {QStringLiteral("TARIH")},
                         {QStringLiteral("E_KULLANICI_ID")}, {QStringLiteral("D_KULLANICI_ID")},
                         {QStringLiteral("S_KULLANICI_ID")}, {QStringLiteral("E_KULLANICI_TARIH")},
                         {QStringLiteral("D_KULLANICI_TARIH")}, {QStringLiteral("S_KULLANICI_TARIH")},
                         {QStringLiteral("AKTIFLIK")}, {QStringLiteral("FIS_NO")}, {QStringLiteral("ISLEM_TIPI")}});
    PopupMenu1 = new QMenu(this);
    QAction *zelletir1 = PopupMenu1->addAction(QStringLiteral("Özelleştir"));
    QAction *Kayder1 = PopupMenu1->addAction(QStringLiteral("Kaydet"));
    QAction *exportRows = PopupMenu1->addAction(QStringLiteral("Dışa Aktar"));
    cxGrid1->setPopupMenu(PopupMenu1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2);
    layout->addWidget(cxGrid1, 1);

    m_typingPause = new QTimer(this);
    m_typingPause->setSingleShot(true);
    // Restarted on each letter, so a search runs only after kTypingPause with no typing.
    m_typingPause->setInterval(kTypingPause);
    connect(cxTextEdit1, &QLineEdit::textChanged, this, [this] {
        // The next letter: a search still running is of no use any more.
        if (dm->w_CariHareket->isOpening()) {
            dm->w_CariHareket->cancelOpening();
            searching->hide();
        }
        m_typingPause->start();
    });
    connect(m_typingPause, &QTimer::timeout, this, ui::handler(this, &Tw_CariHareker::cxTextEdit1PropertiesChange));
    connect(showDeleted, &QCheckBox::toggled, this, ui::handler(this, &Tw_CariHareker::showDeletedClick));
    connect(cxCheckBox3, &QCheckBox::toggled, this, ui::handler(this, &Tw_CariHareker::searchOptionsChanged));
    // idToggled fires both for the button that is unchecked and for the one that is checked.
    // Acting only on checked runs one search per switch.
    connect(radioItems, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            ui::handler(this, &Tw_CariHareker::searchOptionsChanged)();
    });
    connect(zelletir1, &QAction::triggered, this, ui::handler(this, &Tw_CariHareker::zelletir1Click));
    connect(Kayder1, &QAction::triggered, this, ui::handler(this, &Tw_CariHareker::Kayder1Click));
    connect(cxButton1, &QPushButton::clicked, this, ui::handler(this, &Tw_CariHareker::cxButton1Click));
    connect(exportRows, &QAction::triggered, this, [this] { ui::guarded(this, [this] { ui::exportGridAsked(cxGrid1, this); }); });

    // Runs last, once the grid exists, because FormCreate restores the grid's layout.
    ui::guarded(this, [this] { FormCreate(); });
}

Tw_CariHareker::~Tw_CariHareker()
{
    // dm is tested first. A background open still running is cancelled before the window goes
    // away.
    if (dm)
        dm->w_CariHareket->cancelOpening();
}

void Tw_CariHareker::FormCreate()
{
    dm->w_CariHareket->close();
    dm->w_CariHareket->setSelectSql(data::explorerRows(false));
    // The grid's layout is restored after the rows are open, and the grid then starts at the first
    // row.
    dm->w_CariHareket->open();
    cxGrid1->restoreLayout(ui::appFolder() + kLayoutFile);
    dm->w_CariHareket->first();
}

QString Tw_CariHareker::searchColumn() const
{
    const int chosen = radioItems->checkedId();
    // checkedId() is -1 while no option is chosen, which gives an empty column.
    return chosen < 0 ? QString() : QString::fromLatin1(kOptions[chosen].second);
}

bool Tw_CariHareker::isSearchPending() const
{
    // A search is pending while the pause has not run out, or while the select is still opening.
    return m_typingPause->isActive() || dm->w_CariHareket->isOpening();
}

int Tw_CariHareker::firstRows() const
{
    // All the grid will ask for at once: a search that reads slowly must not go on here.
    const int screen = cxGrid1->viewport()->height() / std::max(1, cxGrid1->verticalHeader()->defaultSectionSize()) + 1;
    // Example: a 500-pixel viewport with 25-pixel rows gives 500 / 25 + 1 = 21 rows. kFetchStep is
    // used instead when it is larger. The max with 1 avoids dividing by zero.
    return std::max(screen, ui::DatasetModel::kFetchStep);
}

void Tw_CariHareker::runSearch(const QString &sql)
{
    dm->w_CariHareket->setSelectSql(sql);
    searching->show();
    bool done = true;
    // The label is hidden on every path: here when the open reports done, in the callback when it
    // finishes later, and in the catch when openInBackground itself throws.
    try {
        done = dm->w_CariHareket->openInBackground(firstRows(), kSearchWait, [this](std::exception_ptr error) {
            searching->hide();
            if (error)
                ui::guarded(this, [error] { std::rethrow_exception(error); });
        });
    } catch (...) {
        searching->hide();
        throw;
    }
    if (done)
        searching->hide();
}

void Tw_CariHareker::cxTextEdit1PropertiesChange()
{
    // Stopped because the options and the deleted box also call this directly. A pending timeout
    // would otherwise repeat the search.
    m_typingPause->stop();
    const QString text = cxTextEdit1->text();
    // With "içerir" checked, "ay" becomes "%ay%", and otherwise "ay%". It is then folded and
    // quoted, giving '%AY%' for the contains case.
    const QString pattern = cxCheckBox3->isChecked() ? u'%' + text + u'%' : text + u'%';
    ScratchText5 = searchColumn();
    // Only the typing path warns about a missing option. searchOptionsChanged never gets here
    // without one.
    if (ScratchText5.isEmpty()) {
        ui::dialogs().plainMessage(this, QStringLiteral("Bir arama opsiyonu seçiniz"));
        return;
    }
    ScratchText1 = db::quotedLiteral(db::turkishFolded(pattern));
    if (text.isEmpty()) {
        // This must return here: showDeletedClick calls back into this method whenever the text is
        // not empty.
        showDeletedClick();  // every row again, without a filter to evaluate
        return;
    }
    const db::Field *field = dm->w_CariHareket->findField(ScratchText5);
    // The search gets the raw text and the contains flag. The field's size (0 when the field is
    // not found) is passed as the maximum length.
    runSearch(data::explorerSearch(ScratchText5, text, cxCheckBox3->isChecked(), showDeleted->isChecked(),
                                   field ? field->size() : 0));
}

void Tw_CariHareker::searchOptionsChanged()
{
    // What the grid shows (and an export writes) follows the options as well as the text.
    if (!cxTextEdit1->text().isEmpty() && !searchColumn().isEmpty())
        cxTextEdit1PropertiesChange();
}

void Tw_CariHareker::showDeletedClick()
{
    if (!cxTextEdit1->text().isEmpty()) {
        // With text present, the search reruns so it honours the new deleted-rows choice.
        cxTextEdit1PropertiesChange();
        return;
    }
    // Closing first also drops any rows a cancelled search left. The label is hidden because no
    // background open is started here.
    dm->w_CariHareket->close();
    searching->hide();
    dm->w_CariHareket->setSelectSql(data::explorerRows(showDeleted->isChecked()));
    dm->w_CariHareket->open();
}

void Tw_CariHareker::zelletir1Click()
{
    cxGrid1->toggleCustomization();
}

void Tw_CariHareker::Kayder1Click()
{
    // Writes the same file that FormCreate restores when the window next opens.
    cxGrid1->storeLayout(ui::appFolder() + kLayoutFile);
}

void Tw_CariHareker::cxButton1Click()
{
    close();
}
