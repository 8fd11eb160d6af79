#pragma once

#include <QDialog>
#include <QPointer>

namespace fb {
class Error;
}

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The login: connects to the database named first in Database.txt and admits a user.
class TF_Giris : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Giris(QWidget *owner);

    void FormCreate();
    // Several books in Database.txt: the one chosen in the list is connected to at once.
    void bookChosen(int index);
    void cxButton1Click();
    void cxButton2Click();

    QWidget *Panel1;
    QLabel *cxLabel2;
    QLabel *cxLabel1;
    QComboBox *cxComboBox1;
    QLabel *cxLabel3;
    QLineEdit *cxTextEdit1;
    QLabel *cxLabel4;
    QLineEdit *cxTextEdit2;
    QCheckBox *cxDBCheckBox1;
    QPushButton *cxButton1;
    QPushButton *cxButton2;
    QLabel *Image1;

    bool loggedIn() const { return m_loggedIn; }

    // The sentence every failed connection starts with.
    static const QString kNoConnection;
    // The book the next login starts on when Database.txt names several.
    static void rememberBook(const QString &line);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Connects to a line of Database.txt; a failure is told in one box, the window stays.
    bool connectBook(const QString &book);
    void tellNoConnection(const fb::Error &error, const QString &book);
    // Closes the login's tables and detaches, before another book or another login is tried.
    void leaveBook();
    // A book on a server, and no server account set for scripts: the login's name and password
    // are the member's own server login, checked by the server when "Giriş" attaches.
    bool attachesAtLogin(const QString &book) const;
    // Attaches with the name and password typed, as a member with the role; a server that does
    // not know them is tried with the default account, for a book nobody made members of. True
    // when the server checked the typed password.
    bool connectAsTyped(const QString &book);
    // The reads the login needs, after every connection.
    void openLoginTables();
    // The name and password kept on this computer for the book, if any.
    void fillRemembered(const QString &book);

    QStringList m_books;
    bool m_loggedIn = false;
};

extern QPointer<TF_Giris> F_Giris;
