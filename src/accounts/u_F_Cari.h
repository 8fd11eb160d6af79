#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QSpinBox;
class QPushButton;
class QToolButton;

namespace ui {
class DbEdit;
class DbMemo;
}

// The account card: one row of CARI, edited in place on the shared accounts dataset.
class TF_Cari : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Cari(QWidget *owner);

    void FormCreate();
    void SpeedButton1Click();
    void cxButton2Click();
    void cxButton1Click();
    // The close check: true when the card may close.
    bool FormClose();

    // The control that has the focus when the card is shown.
    void setInitialFocus(QWidget *widget) { m_initialFocus = widget; }

    QWidget *Panel1;
    QWidget *Panel2;
    QPushButton *cxButton2;
    QPushButton *cxButton1;
    QToolButton *SpeedButton1;
    ui::DbEdit *cxDBTextEdit1;
    ui::DbEdit *cxDBTextEdit2;
    ui::DbEdit *cxDBTextEdit3;
    ui::DbEdit *cxDBTextEdit4;
    ui::DbEdit *cxDBTextEdit5;
    ui::DbEdit *cxDBTextEdit6;
    ui::DbEdit *cxDBTextEdit7;
    ui::DbEdit *cxDBTextEdit8;
    ui::DbEdit *cxDBTextEdit9;
    ui::DbMemo *cxDBMemo1;
    // Kept beside the account, not in CARI; disabled in a book that has no place for it.
    QLineEdit *emailEdit;
    // The payment term in days, which the aging counts from a voucher's date.
    QSpinBox *termEdit;

    static const QString kAbandonQuestion;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool upperCaseMode() const;
    QList<QWidget *> focusOrder() const;

    QPointer<QWidget> m_initialFocus;
    QString m_savedEmail;
    int m_savedTerm = 0;
};

extern QPointer<TF_Cari> F_Cari;
