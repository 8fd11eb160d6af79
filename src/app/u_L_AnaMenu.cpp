/*
 * Builds the main window, whose toolbar buttons and menus each open a working window modally, and
 * drives program start-up. The first show posts FormShow. FormShow creates the data module, offers
 * a first book on a fresh install, runs the login and, after a login, opens Num and may advise an
 * upgrade. Closing the window emits ended; a close that arrives while FormShow runs only sets
 * m_endPending, and FormShow's scope guard emits ended when it returns. The global dm is created
 * here and deleted with this window.
 */
#include "u_L_AnaMenu.h"

#include "backupwindow.h"
#include "booklist.h"
#include "u_F_Giris.h"

#include <about/u_F_Help.h>
#include <accounts/u_L_Cari.h>
#include <explorer/u_w_CariHareker.h>
#include <params/u_F_Ayarlar.h>
#include <params/u_F_Firma.h>
#include <accounts/importwindow.h>
#include <reports/u_L_Mutabakat.h>
#include <reports/u_L_Yaslandirma.h>
#include <params/u_L_Kullanici.h>
#include <params/u_L_Tip.h>
#include <reports/u_r_CariListe.h>
#include <data/u_dm.h>
#include <database.h>
#include <fb/error.h>
#include <ui/appfolder.h>
#include <ui/dialogs.h>
#include <ui/errorreport.h>
#include <ui/look.h>
#include <ui/modal.h>
#include <ui/smallfile.h>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Read by EndProgram; as a QPointer it reads null once the window is gone.
QPointer<TL_AnaMenu> L_AnaMenu;

namespace {

// Creates the window with the main window as owner, stores it in its reference, shows it
// modally and destroys it afterwards.
template <typename W>
void openModal(TL_AnaMenu *owner, QPointer<W> &reference)
{
    // A fresh window for each call. The reference points at it only while it is shown, since
    // QPointer reads null after the delete.
    auto *window = new W(owner);
    reference = window;
    ui::execModal(window);
    delete window;
}

}

void EndProgram()
{
    // With no main window nothing happens; closing runs closeEvent, which emits ended or defers
    // it.
    if (L_AnaMenu)
        L_AnaMenu->close();
}

TL_AnaMenu::TL_AnaMenu()
{
    setObjectName(QStringLiteral("L_AnaMenu"));
    setWindowTitle(QStringLiteral("Velkora Free"));
    resize(1256, 679);
    setFont(ui::font(QStringLiteral("Tahoma"), 12));
    ui::setBackground(this, ui::kButtonFace);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setOrientation(Qt::Vertical);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(64, 64));
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { border: 1px solid #a0a0a0; background: #f0f0f0; spacing: 2px; }"));
    addToolBar(Qt::LeftToolBarArea, ToolBar1);

    // Buttons appear down the toolbar in the order they are created, each 202 by 70 with its text
    // beside the icon.
    auto addButton = [this](const QString &caption, const QString &iconName) {
        auto *button = new QToolButton(ToolBar1);
        button->setText(caption);
        button->setIcon(ui::icon(iconName));
        button->setIconSize(QSize(64, 64));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setFixedSize(202, 70);
        button->setFont(ui::font(QStringLiteral("Tahoma"), 13, true));
        button->setAutoRaise(true);
        ToolBar1->addWidget(button);
        return button;
    };
    ToolButton1 = addButton(QStringLiteral("Cari"), QStringLiteral("view-pim-contacts"));
    ToolButton2 = addButton(QStringLiteral("Cari Hareketler"), QStringLiteral("view-financial-list"));
    ToolButton6 = addButton(QStringLiteral("İşlem Parametreleri"), QStringLiteral("configure"));
    ToolButton3 = addButton(QStringLiteral("Rapor"), QStringLiteral("document-print"));
    ToolButton5 = addButton(QStringLiteral("Ayarlar"), QStringLiteral("preferences-system"));
    ToolButton7 = addButton(QStringLiteral("Yardım"), QStringLiteral("help-about"));
    ToolButton4 = addButton(QStringLiteral("Çıkış"), QStringLiteral("application-exit"));

    // Backup and restore of the open book, after the buttons every user knows.
    backupButton = addButton(QStringLiteral("Yedek"), QStringLiteral("document-save"));
    backupButton->setObjectName(QStringLiteral("backupButton"));
    backupMenu = new QMenu(this);
    backupAction = backupMenu->addAction(QStringLiteral("Yedekle"));
    restoreAction = backupMenu->addAction(QStringLiteral("Geri Yükle"));
    importAction = backupMenu->addAction(QStringLiteral("Carileri İçe Aktar"));
    backupButton->setMenu(backupMenu);
    // Pressing the button opens the menu at once; the button has no click handler of its own.
    backupButton->setPopupMode(QToolButton::InstantPopup);
    usersButton = addButton(QStringLiteral("Kullanıcılar"), QStringLiteral("system-users"));
    usersButton->setObjectName(QStringLiteral("usersButton"));
    companyButton = addButton(QStringLiteral("Firma Bilgileri"), QStringLiteral("go-home"));
    companyButton->setObjectName(QStringLiteral("companyButton"));

    PopupMenu1 = new QMenu(this);
    CariListe1 = PopupMenu1->addAction(QStringLiteral("Cari Liste"));
    lettersAction = PopupMenu1->addAction(QStringLiteral("Mutabakat Cevapları"));
    agingAction = PopupMenu1->addAction(QStringLiteral("Yaşlandırma"));
    ToolButton3->setMenu(PopupMenu1);
    // Same for "Rapor": its reports are reached only through this menu.
    ToolButton3->setPopupMode(QToolButton::InstantPopup);

    Panel1 = new QWidget(this);
    auto *layout = new QVBoxLayout(Panel1);
    Label1 = new QLabel(QStringLiteral("Velkora Free — Cari Hesap Takibi"), Panel1);
    Label1->setFont(ui::font(QStringLiteral("Tahoma"), 24, true));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: #006060; padding: 12px;"));
    Image1 = new QLabel(Panel1);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(ui::icon(QStringLiteral("view-financial-list")).pixmap(256, 256));
    layout->addWidget(Label1);
    layout->addWidget(Image1, 1);
    setCentralWidget(Panel1);

    connect(ToolButton1, &QToolButton::clicked, this, ui::handler(this, &TL_AnaMenu::ToolButton1Click));
    connect(ToolButton2, &QToolButton::clicked, this, ui::handler(this, &TL_AnaMenu::ToolButton2Click));
    connect(ToolButton5, &QToolButton::clicked, this, ui::handler(this, &TL_AnaMenu::ToolButton5Click));
    connect(ToolButton6, &QToolButton::clicked, this, ui::handler(this, &TL_AnaMenu::ToolButton6Click));
    connect(usersButton, &QToolButton::clicked, this, ui::handler(this, &TL_AnaMenu::usersClick));
    connect(companyButton, &QToolButton::clicked, this, ui::handler(this, &TL_AnaMenu::companyClick));
    connect(CariListe1, &QAction::triggered, this, ui::handler(this, &TL_AnaMenu::CariListe1Click));
    connect(lettersAction, &QAction::triggered, this, ui::handler(this, &TL_AnaMenu::lettersClick));
    connect(agingAction, &QAction::triggered, this, ui::handler(this, &TL_AnaMenu::agingClick));
    connect(ToolButton7, &QToolButton::clicked, this, ui::handler(this, &TL_AnaMenu::ToolButton7Click));
    connect(ToolButton4, &QToolButton::clicked, this, ui::handler(this, &TL_AnaMenu::ToolButton4Click));
    connect(backupAction, &QAction::triggered, this, ui::handler(this, &TL_AnaMenu::backupClick));
    connect(restoreAction, &QAction::triggered, this, ui::handler(this, &TL_AnaMenu::restoreClick));
    connect(importAction, &QAction::triggered, this, ui::handler(this, &TL_AnaMenu::importClick));
}

TL_AnaMenu::~TL_AnaMenu()
{
    // The data module goes with its owner; the connection commits as it closes.
    delete dm;
}

void TL_AnaMenu::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // showEvent fires again after a minimize or hide; m_shown, and an existing dm, keep start-up
    // to a single run.
    if (m_shown || dm)
        return;
    m_shown = true;
    // The login is modal: it runs once the main window is on screen.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TL_AnaMenu::FormShow()
{
    m_inFormShow = true;
    // The guard runs on every return below, including the early ones.
    const auto finish = qScopeGuard([this] {
        m_inFormShow = false;
        if (m_endPending)
            emit ended();
    });
    std::exception_ptr failure;
    try {
        // A failing data module is kept, not thrown: the login still runs, with "Giriş" disabled
        // because dm is null, and the error is reported after the login closes.
        dm = new Tdm(this);
    } catch (...) {
        failure = std::current_exception();
    }
    // An installed program's first start has no Database.txt yet: a book is offered instead.
    if (ui::usesUserFolder() && !QFile::exists(booklist::path(ui::appFolder())))
        ui::guarded(this, [this] { offerFirstBook(this, ui::appFolder()); });
    auto *login = new TF_Giris(this);
    F_Giris = login;
    ui::execModal(login);
    // Read before the delete, since the dialog and its flag go with it.
    const bool loggedIn = login->loggedIn();
    delete login;
    // Left without a login ("Çıkış", the close box): nobody may reach the main window.
    if (!loggedIn)
        EndProgram();
    // Trace with no data module: only "Çıkış" works, EndProgram closes the window and closeEvent
    // sets m_endPending. The error is reported here, and the scope guard then emits ended.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            ui::reportError(this, error);
        }
        return;
    }
    // Left without a login ("Çıkış"): the program ends, and a failed connection was told already.
    if (m_endPending)
        return;
    // Num opens only after a login with a working data module.
    ui::guarded(this, [] { dm->Num->open(); });
    ui::guarded(this, [this] { adviseUpgrade(this, dm->IBDatabase->databaseName()); });
}

void adviseUpgrade(QWidget *parent, const QString &book)
{
    // Said once per book and person: the file lists the books already told about.
    const QString told = ui::personalFolder() + QStringLiteral("/hiz-uyarisi.txt");
    QStringList books;
    // At most 1 MiB (1 << 20 bytes) is read; a missing or unreadable file means no book has been
    // told about yet.
    if (const ui::SmallFile file = ui::readSmallFile(told, 1 << 20); file.ok())
        books = QString::fromUtf8(file.bytes).split(u'\n', Qt::SkipEmptyParts);
    // A book at or past the latest schema returns unlisted, so it is checked again at every start.
    if (books.contains(book) || schema::schemaVersion(*dm->IBDatabase) >= schema::latestVersion())
        return;
    // The message differs by whether indexes are missing: missing ones make search and opening
    // slow.
    const bool slow = !schema::missingIndexes(*dm->IBDatabase).isEmpty();
    ui::dialogs().message(parent, QStringLiteral(
        "Bu kitap programın bu sürümünden eski (kitap başka bir programla ya da eski bir sürümle yapılmış). %1"
        "Kitap eksiklerini alsın diye, kimse kullanmıyorken şu komutu çalıştırın:\n\nvelkora-mkdb --upgrade %2\n\n"
        "Bu uyarı bu kitap için bir daha gösterilmez.")
        .arg(slow ? QStringLiteral("Aramada ve listelerde kullanılan dizinler eksik; büyük bir kitapta arama ve açılış bu "
                                   "yüzden yavaştır.\n\n")
                  : QStringLiteral("Program onsuz da çalışır.\n\n"),
             book));
    // The whole list is rewritten through QSaveFile, so a failed write keeps the old list.
    books.append(book);
    QDir().mkpath(ui::personalFolder());
    QSaveFile file(told);
    if (file.open(QIODevice::WriteOnly)) {
        file.write((books.join(u'\n') + u'\n').toUtf8());
        file.commit();
    }
}

bool offerFirstBook(QWidget *parent, const QString &folder)
{
    // Declining leaves no book and no Database.txt.
    if (!ui::dialogs().question(parent, QStringLiteral("Henüz bir veritabanı tanımlı değil (Database.txt yok).\n\n"
                                                       "Kendi klasörünüzde yeni bir veritabanı oluşturulsun mu?\n%1")
                                            .arg(folder)))
        return false;
    const bool demo = ui::dialogs().question(parent, QStringLiteral("Denemek için örnek cari hesaplar ve fişler eklensin mi?\n"
                                                                    "(Hayır: boş bir veritabanı)"),
                                             false);
    // An existing file of that name is kept, not recreated, and the sample-data answer applies
    // only to a new one.
    const QString book = folder + QStringLiteral("/defter.fdb");
    if (!QFile::exists(book))
        schema::createDatabase(book, demo);
    // The book list is written naming this single book.
    booklist::write(folder, {book});
    ui::dialogs().message(parent, QStringLiteral("Veritabanı oluşturuldu: %1\nKullanıcı: admin, şifre: admin "
                                                 "(\"Ayarlar\" penceresinden değiştirebilirsiniz).")
                                      .arg(book));
    // True even when the book already existed.
    return true;
}

void TL_AnaMenu::ToolButton1Click()
{
    openModal(this, L_Cari);
}

void TL_AnaMenu::ToolButton2Click()
{
    openModal(this, w_CariHareker);
}

void TL_AnaMenu::ToolButton5Click()
{
    openModal(this, F_Ayarlar);
}

void TL_AnaMenu::usersClick()
{
    // The window class decides whether this user may open it.
    if (!TL_Kullanici::mayOpen(this))
        return;
    // Built on the stack and destroyed when the click returns.
    TL_Kullanici window(this);
    ui::execModal(&window);
}

void TL_AnaMenu::companyClick()
{
    TF_Firma window(this);
    ui::execModal(&window);
}

void TL_AnaMenu::lettersClick()
{
    if (!TL_Mutabakat::mayOpen(this))
        return;
    TL_Mutabakat window(this);
    ui::execModal(&window);
}

void TL_AnaMenu::importClick()
{
    TF_IceAktar window(this);
    ui::execModal(&window);
}

void TL_AnaMenu::agingClick()
{
    if (!TL_Yaslandirma::mayOpen(this))
        return;
    TL_Yaslandirma window(this);
    ui::execModal(&window);
}

void TL_AnaMenu::ToolButton6Click()
{
    openModal(this, L_Tip);
}

void TL_AnaMenu::CariListe1Click()
{
    openModal(this, r_CariListe);
}

void TL_AnaMenu::ToolButton7Click()
{
    openModal(this, F_Help);
}

void TL_AnaMenu::backupClick()
{
    backupOpenBook(this);
}

void TL_AnaMenu::restoreClick()
{
    restoreBook(this);
}

void TL_AnaMenu::ToolButton4Click()
{
    // Ends up in closeEvent, which emits ended.
    close();
}

void TL_AnaMenu::closeEvent(QCloseEvent *event)
{
    // Accepted so the window always closes.
    event->accept();
    // Closed from the login: the start-up steps finish first (a failed connection is still reported).
    if (m_inFormShow)
        m_endPending = true;
    else
        emit ended();
}
