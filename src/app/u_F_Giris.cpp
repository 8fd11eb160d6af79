/*
 * Runs the login dialog. It reads the book list and fills the combo box, then attaches to the
 * chosen book. A local book is attached at once with the connection's own credentials; a book on a
 * server is attached only when "Giriş" is pressed, with the typed name and password. Choosing
 * another book in the list detaches through leaveBook and attaches again. A successful "Giriş"
 * finds the user, checks the password unless the server already did, tells the database who is
 * working, keeps the remembered login and chosen book, loads the company and accepts. ScratchText5
 * holds the book named by the last connect or fill call.
 */
#include "u_F_Giris.h"

#include "booklist.h"
#include "rememberedlogin.h"

#include <data/Degiskenler.h>
#include <data/statements.h>
#include <data/u_dm.h>
#include <fb/backup.h>
#include <fb/client.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>
#include <office.h>
#include <ui/appfolder.h>
#include <ui/dbeditors.h>
#include <ui/dialogs.h>
#include <ui/error.h>
#include <ui/errorreport.h>
#include <ui/look.h>
#include <ui/smallfile.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QDir>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <ibase.h>

// Set by the main window while the login runs; as a QPointer it reads null once the dialog is
// deleted.
QPointer<TF_Giris> F_Giris;

const QString TF_Giris::kNoConnection = QStringLiteral("Database bağlantısı kurulamadı");

namespace {

// Builds one bold, left-aligned caption at a fixed position; parent owns it and deletes it.
QLabel *caption(QWidget *parent, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setFont(ui::font(QStringLiteral("Tahoma"), 13, true));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// The book chosen last, beside the grid layouts: a line of Database.txt as it stands.
QString chosenBookFile()
{
    // Read by FormCreate and written by rememberBook, holding one book line.
    return ui::appFolder() + QStringLiteral("/ini/Giris.txt");
}

// What the list shows of a book: its file name, or the whole line when the name says nothing
// or another line has the same name.
QStringList bookTitles(const QStringList &lines)
{
    // The name starts after the last '/', '\\' or a ':' past index 1, so a drive letter stays part
    // of the path. For example, "C:\data\a.fdb" cuts at 7 and gives "a.fdb", and "srv:employee"
    // cuts at the colon (3) and gives "employee".
    QStringList titles;
    for (const QString &line : lines) {
        const QString path = line.trimmed();
        const qsizetype cut = std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'),
                                        path.indexOf(u':') > 1 ? path.indexOf(u':') : qsizetype(-1)});
        const QString name = path.mid(cut + 1);
        // A line ending in a separator leaves an empty name, so the whole untrimmed line is shown.
        titles.append(name.isEmpty() ? line : name);
    }
    // Names are counted so that "srv:/x/a.fdb" and "srv:/y/a.fdb", both giving "a.fdb", fall back
    // to their full lines and stay distinguishable.
    QHash<QString, int> uses;
    for (const QString &title : std::as_const(titles))
        ++uses[title];
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (uses.value(titles.at(i)) > 1)
            titles[i] = lines.at(i);
    }
    return titles;
}

}

TF_Giris::TF_Giris(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("F_Giris"));
    setWindowTitle(QStringLiteral("Velkora Free"));
    setFixedSize(617, 382);
    setFont(ui::font(QStringLiteral("Tahoma"), 13));
    ui::setBackground(this, ui::kLight3D);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Covers the whole dialog, sized by setFixedSize just above; every widget below uses absolute
    // positions inside it.
    Panel1->setGeometry(rect());
    Panel1->setFocusPolicy(Qt::StrongFocus);

    cxLabel2 = new QLabel(QStringLiteral("Velkora Free"), Panel1);
    cxLabel2->setGeometry(0, 0, width(), 40);
    cxLabel2->setAlignment(Qt::AlignCenter);
    cxLabel2->setFont(ui::font(QStringLiteral("Tahoma"), 16, true));
    ui::setBackground(cxLabel2, ui::kScrollBar);

    cxLabel1 = caption(Panel1, QStringLiteral("Database"), QRect(28, 55, 100, 35));
    cxComboBox1 = new QComboBox(Panel1);
    cxComboBox1->setEditable(true);
    cxComboBox1->setGeometry(127, 55, 442, 35);
    cxLabel3 = caption(Panel1, QStringLiteral("Kullanıcı"), QRect(28, 96, 100, 35));
    cxTextEdit1 = new QLineEdit(Panel1);
    cxTextEdit1->setGeometry(127, 96, 121, 35);
    cxLabel4 = caption(Panel1, QStringLiteral("Şİfre"), QRect(28, 136, 100, 35));
    cxTextEdit2 = new QLineEdit(Panel1);
    cxTextEdit2->setGeometry(127, 136, 121, 35);
    cxTextEdit2->setEchoMode(QLineEdit::Password);
    // Each person's own choice, kept on their computer: the book is shared by everyone.
    cxDBCheckBox1 = new QCheckBox(QStringLiteral("Beni hatırla"), Panel1);
    cxDBCheckBox1->setObjectName(QStringLiteral("BENI_HATIRLA"));
    cxDBCheckBox1->setGeometry(24, 184, 249, 30);
    cxDBCheckBox1->setFont(ui::font(QStringLiteral("Tahoma"), 13, true));

    cxButton1 = new QPushButton(QStringLiteral("Giriş"), Panel1);
    cxButton1->setGeometry(24, 224, 113, 65);
    cxButton2 = new QPushButton(QStringLiteral("Çıkış"), Panel1);
    cxButton2->setGeometry(152, 224, 113, 65);
    for (QPushButton *button : {cxButton1, cxButton2}) {
        button->setFont(ui::font(QStringLiteral("Tahoma"), 15, true));
        // Neither button is a default, so Enter in a field does not press "Giriş"; keyPressEvent
        // swallows the key as well.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    cxButton1->setIcon(ui::icon(QStringLiteral("dialog-ok")));
    cxButton2->setIcon(ui::icon(QStringLiteral("application-exit")));
    cxButton1->setIconSize(QSize(24, 24));
    cxButton2->setIconSize(QSize(24, 24));

    Image1 = new QLabel(Panel1);
    Image1->setGeometry(352, 104, 129, 129);
    Image1->setPixmap(ui::icon(QStringLiteral("dialog-password")).pixmap(128, 128));
    Image1->setAlignment(Qt::AlignCenter);

    setTabOrder(cxButton1, cxButton2);
    setTabOrder(cxButton2, cxComboBox1);
    setTabOrder(cxComboBox1, cxTextEdit1);
    setTabOrder(cxTextEdit1, cxTextEdit2);
    setTabOrder(cxTextEdit2, cxDBCheckBox1);

    // Both slots run through ui::handler; cxButton1Click relies on throwing ui::Error to stop a
    // login before accept.
    connect(cxButton1, &QPushButton::clicked, this, ui::handler(this, &TF_Giris::cxButton1Click));
    connect(cxButton2, &QPushButton::clicked, this, ui::handler(this, &TF_Giris::cxButton2Click));

    // Without a data module nothing can be read or attached. Only "Çıkış" stays usable, which the
    // main window takes as no login.
    if (dm) {
        FormCreate();
    } else {
        cxButton1->setEnabled(false);
        ui::dialogs().message(this, kNoConnection);
    }
}

void TF_Giris::FormCreate()
{
    // Index into m_books of the book to attach. It stays 0 for a single book, or when the
    // remembered one is no longer listed.
    int chosen = 0;
    try {
        ScratchText5 = booklist::path(ui::appFolder());
        // The read is bounded by kMaxBytes; a failed read is thrown into the catch below.
        const ui::SmallFile file = ui::readSmallFile(ScratchText5, booklist::kMaxBytes);
        if (!file.ok())
            throw ui::Error(file.problem);
        m_books = booklist::parse(file.bytes);
        cxComboBox1->clear();
        if (m_books.size() > 1) {
            // Several books: a list of them by name, on the one chosen last time.
            cxComboBox1->setEditable(false);
            const QStringList titles = bookTitles(m_books);
            // Handed to the list in one go: item by item, a long list takes seconds.
            QList<QStandardItem *> items;
            items.reserve(m_books.size());
            for (qsizetype i = 0; i < m_books.size(); ++i) {
                auto *item = new QStandardItem(titles.at(i));
                // The full line goes into UserRole and the tooltip, since the visible title may be
                // just the file name.
                item->setData(m_books.at(i), Qt::UserRole);
                item->setData(m_books.at(i), Qt::ToolTipRole);
                items.append(item);
            }
            auto *model = new QStandardItemModel(cxComboBox1);
            model->appendColumn(items);
            cxComboBox1->setModel(model);
            if (const ui::SmallFile last = ui::readSmallFile(chosenBookFile(), booklist::kMaxBytes); last.ok())
                chosen = std::max(0, int(m_books.indexOf(QString::fromUtf8(last.bytes).trimmed())));
            cxComboBox1->setCurrentIndex(chosen);
        } else {
            // With one book or none the box stays editable, so the line can be altered before
            // "Giriş", which then reads currentText.
            cxComboBox1->addItems(m_books);
        }
        // Checked after the box is cleared, so an empty list leaves an empty box and the error
        // names the file.
        if (m_books.isEmpty())
            throw ui::Error(QStringLiteral("%1 boş.").arg(ScratchText5));
        if (m_books.size() == 1) {
            cxComboBox1->setCurrentIndex(0);
            cxComboBox1->setEditText(m_books.first());
        }
    } catch (const std::exception &error) {
        ui::dialogs().error(this, kNoConnection + QStringLiteral(": ") + ui::errorText(error));
    }
    Panel1->setFocus();
    // A server book is not attached yet, because its name and password are the server login
    // checked at "Giriş"; only the remembered values are filled. Any other book attaches now and
    // opens the login tables.
    if (!m_books.isEmpty() && attachesAtLogin(m_books.at(chosen)))
        fillRemembered(m_books.at(chosen));
    else if (!m_books.isEmpty() && connectBook(m_books.at(chosen))) {
        openLoginTables();
        fillRemembered(m_books.at(chosen));
    }
    else
        cxTextEdit1->setFocus();
    // Connected only now, so the setCurrentIndex calls above do not run bookChosen during setup.
    if (m_books.size() > 1)
        connect(cxComboBox1, &QComboBox::currentIndexChanged, this, &TF_Giris::bookChosen);
}

void TF_Giris::bookChosen(int index)
{
    // -1 arrives when the box has no current item, which names no book.
    if (index < 0)
        return;
    // Detaching first means a failed attach leaves no connection to the previous book, and
    // cxButton1Click then refuses the login.
    leaveBook();
    if (attachesAtLogin(m_books.at(index)))
        fillRemembered(m_books.at(index));
    else if (connectBook(m_books.at(index))) {
        openLoginTables();
        fillRemembered(m_books.at(index));
    }
}

void TF_Giris::leaveBook()
{
    // Nothing has been written yet: the book left behind keeps nothing of this session.
    dm->Ayar->close();
    dm->T_Kullanici->close();
    try {
        dm->IBDatabase->disconnect();
    } catch (const std::exception &) {
        // A book that went away cannot be left more cleanly; the next one is what matters.
    }
}

bool TF_Giris::attachesAtLogin(const QString &book) const
{
    return fb::locate(book).onServer() && !qEnvironmentVariableIsSet("ISC_USER");
}

bool TF_Giris::connectAsTyped(const QString &book)
{
    fb::Connection *connection = dm->IBDatabase;
    // Detaching first makes the credentials set below apply to this attach.
    leaveBook();
    ScratchText5 = book;
    connection->setDatabaseName(book);
    connection->setCredentials(cxTextEdit1->text(), cxTextEdit2->text());
    try {
        connection->connect();
        connection->startTransaction();
        return true;
    } catch (const fb::Error &error) {
        // Only a rejected login falls through to the default account; any other engine error goes
        // on to cxButton1Click.
        if (!error.hasGdsCode(isc_login))
            throw;
    }
    // Not a login of the server: the book may still be one nobody made members of.
    connection->setCredentials(fb::serverUser(), fb::serverPassword());
    connection->connect();
    connection->startTransaction();
    // Attached, but the typed password was not checked, so cxButton1Click checks it in the book.
    // Errors of this second attach reach the caller.
    return false;
}

bool TF_Giris::connectBook(const QString &book)
{
    try {
        // Set even when the attach fails; later steps read ScratchText5 as the current book.
        ScratchText5 = book;
        dm->IBDatabase->setDatabaseName(ScratchText5);
        dm->IBDatabase->connect();
        dm->IBTransaction->start();
        return true;
    } catch (const fb::Error &error) {
        // Reported here; the caller sees false and skips opening the tables.
        tellNoConnection(error, book);
    }
    return false;
}

void TF_Giris::tellNoConnection(const fb::Error &error, const QString &book)
{
    // One box: the sentence users know, why, and which book; the engine's words folded away.
    const QString reason = error.reason().isEmpty() ? ui::errorText(error) : error.reason();
    ui::dialogs().error(this, QStringLiteral("%1: %2\n\n%3").arg(kNoConnection, reason, book), ui::errorDetails(error));
}

void TF_Giris::openLoginTables()
{
    ui::guarded(this, [this] {
        dm->Ayar->open();
        dm->T_Kullanici->open();
    });
}

void TF_Giris::fillRemembered(const QString &book)
{
    ScratchText5 = book;
    const std::optional<RememberedLogin> remembered = rememberedLogin(book);
    // The box shows whether a login is kept for this book; without one both fields are emptied.
    cxDBCheckBox1->setChecked(remembered.has_value());
    cxTextEdit1->setText(remembered ? remembered->user : QString());
    cxTextEdit2->setText(remembered ? remembered->password : QString());
    if (!remembered)
        cxTextEdit1->setFocus();
}

void TF_Giris::cxButton1Click()
{
    bool serverChecked = false;
    // With a list, the line comes from m_books by index; value() gives an empty string for -1,
    // which skips the server branch. With a single book, the edit text is used as typed.
    const QString book = m_books.size() > 1 ? m_books.value(cxComboBox1->currentIndex()) : cxComboBox1->currentText();
    if (!book.isEmpty() && attachesAtLogin(book)) {
        try {
            serverChecked = connectAsTyped(book);
        } catch (const fb::Error &error) {
            // Errors not already marked as connect failures are wrapped, so every error reaches
            // the same login test.
            const fb::Error failed = error.isConnectFailure() ? error : fb::Error::connectFailure(error);
            // A rejected name or password, even from the default account, gets its own message
            // instead of the connection text.
            if (failed.hasGdsCode(isc_login)) {
                ui::dialogs().message(this, QStringLiteral("Kullanıcı adı ya da şifre yanlış: sunucu bu girişi tanımıyor."));
                return;
            }
            tellNoConnection(failed, book);
            return;
        }
        // Opened for the newly attached book before the user is looked up.
        openLoginTables();
    }
    // Thrown, so the click ends before accept; the wording differs by whether a list exists.
    if (!dm->IBDatabase->isConnected() && m_books.size() > 1)
        throw ui::Error(QStringLiteral("Seçilen veritabanına bağlantı yok; giriş yapılamaz. Listeden başka bir veritabanı "
                                       "seçin ya da Database.txt dosyasındaki yolunu denetleyin."));
    if (!dm->IBDatabase->isConnected())
        throw ui::Error(QStringLiteral("Veritabanı bağlantısı yok; giriş yapılamaz. Database.txt dosyasının ilk satırındaki "
                                       "veritabanı yolunu denetleyin ve programı yeniden başlatın."));
    // locate also moves T_Kullanici to the user's row, which T_KullaniciID reads below.
    if (!dm->T_Kullanici->locate(QStringLiteral("KULLANICI"), cxTextEdit1->text())) {
        ui::dialogs().message(this, QStringLiteral("Kullanıcı tanımsız"));
        return;
    }
    // A member's password was the server's to check; otherwise the book's, where it keeps them.
    if (!serverChecked && !office::checkPassword(*dm->IBDatabase, cxTextEdit1->text(), cxTextEdit2->text())) {
        ui::dialogs().message(this, QStringLiteral("Şifre tanımsız"));
        return;
    }
    CurrentUserId = QString::number(dm->T_KullaniciID->asInteger());
    // The database records who changes and who deletes vouchers: it learns here who is working.
    fb::Statement who(dm->IBDatabase, data::sessionUser());
    who.setParameter(QStringLiteral("ID"), dm->T_KullaniciID->asInteger());
    who.open();
    who.fetch();
    who.closeCursor();
    // Stored under ScratchText5, the book set by the last connect or fill call; an unchecked box
    // passes an empty optional.
    rememberLogin(ScratchText5, cxDBCheckBox1->isChecked()
                                    ? std::optional<RememberedLogin>(RememberedLogin{cxTextEdit1->text(), cxTextEdit2->text()})
                                    : std::nullopt);
    // A name and password earlier versions left in the shared row would greet every other user.
    if (!dm->AyarKULLANICI->asString().isEmpty() || !dm->AyarSIFRE->asString().isEmpty()) {
        dm->Ayar->edit();
        dm->AyarKULLANICI->setValue(QString());
        dm->AyarSIFRE->setValue(QString());
        dm->Ayar->post();
        // AYAR is one row for every user: left uncommitted, it would refuse every other user's
        // login until this user saved something.
        dm->IBTransaction->commitRetaining();
    }
    // Only a list has a choice worth keeping for the next start.
    if (m_books.size() > 1)
        rememberBook(ScratchText5);
    dm->loadCompany();
    // The main window reads this flag after the dialog closes; without it the program ends.
    m_loggedIn = true;
    accept();
}

void TF_Giris::rememberBook(const QString &line)
{
    // A preference: not being able to keep it loses nothing.
    QDir().mkpath(ui::appFolder() + QStringLiteral("/ini"));
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write leaves the previous choice intact.
    QSaveFile last(chosenBookFile());
    if (last.open(QIODevice::WriteOnly)) {
        last.write(line.toUtf8());
        last.commit();
    }
}

void TF_Giris::cxButton2Click()
{
    // Rejected without setting m_loggedIn, so the main window ends the program.
    QDialog::done(QDialog::Rejected);
}

void TF_Giris::keyPressEvent(QKeyEvent *event)
{
    // Neither button answers Enter or Escape.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Escape would otherwise reach QDialog, which rejects on it and ends the program like
        // "Çıkış".
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

