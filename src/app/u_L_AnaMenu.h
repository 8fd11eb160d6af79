#pragma once

#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

// The launcher: a vertical toolbar that opens each working window modally.
class TL_AnaMenu : public QMainWindow
{
    Q_OBJECT

public:
    TL_AnaMenu();
    ~TL_AnaMenu() override;

    void FormShow();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton5Click();
    void ToolButton6Click();
    // "Kullanıcılar", for the book's first user.
    void usersClick();
    // "Firma Bilgileri".
    void companyClick();
    void CariListe1Click();
    // Rapor > "Mutabakat Cevapları".
    void lettersClick();
    // Rapor > "Yaşlandırma".
    void agingClick();
    // Yedek > "Carileri İçe Aktar".
    void importClick();
    void ToolButton7Click();
    void ToolButton4Click();
    void backupClick();
    void restoreClick();

    QToolBar *ToolBar1;
    QToolButton *ToolButton1;
    QToolButton *ToolButton2;
    QToolButton *ToolButton6;
    QToolButton *ToolButton3;
    QToolButton *ToolButton5;
    QToolButton *usersButton;
    QToolButton *companyButton;
    QToolButton *ToolButton7;
    QToolButton *ToolButton4;
    QMenu *PopupMenu1;
    QToolButton *backupButton;
    QMenu *backupMenu;
    QAction *backupAction;
    QAction *restoreAction;
    QAction *CariListe1;
    QAction *lettersAction;
    QAction *agingAction;
    QAction *importAction;
    QWidget *Panel1;
    QLabel *Label1;
    QLabel *Image1;

signals:
    // The program is ending: the main window has closed.
    void ended();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_shown = false;
    bool m_inFormShow = false;
    bool m_endPending = false;
};

extern QPointer<TL_AnaMenu> L_AnaMenu;

// Closes the main window, which ends the program once the window that asked has closed.
void EndProgram();

// First start of an installed program: offers a new book (empty, or with sample data) in folder
// and writes Database.txt naming it; false when the user declines.
bool offerFirstBook(QWidget *parent, const QString &folder);
// Once per book and person: a book older than this program (made elsewhere, or before) is told
// which command brings it up to date, and whether it is slow without it.
void adviseUpgrade(QWidget *parent, const QString &book);
