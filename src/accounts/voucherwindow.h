#pragma once

#include <data/voucherkinds.h>

#include <QDate>
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ui {
class DbDateEdit;
class DbEdit;
class DbLabel;
class DbLookupCombo;
}

// What sets the debit voucher window apart from the credit voucher window; nothing else differs.
struct VoucherKind
{
    const char *objectName;         // "F_CHBorc"
    const char *groupTitle;         // "Borç Fiş"
    const data::VoucherKindInfo &kind;
};

// One voucher (the current row of Q_CariHareket) of the current account (Q_Cari), edited in place.
class VoucherWindow : public QDialog
{
    Q_OBJECT

public:
    VoucherWindow(QWidget *owner, const VoucherKind &kind);

    void FormCreate();
    void cxButton2Click();
    void cxButton1Click();
    // The close check: true when the window may close.
    bool FormClose();

    // The control that has the focus when the window is shown.
    void setInitialFocus(QWidget *widget) { m_initialFocus = widget; }

    QWidget *Panel1;
    QPushButton *cxButton2;
    QPushButton *cxButton1;
    QGroupBox *GroupBox1;
    ui::DbLabel *cxDBLabel1;
    ui::DbLabel *cxDBLabel2;
    ui::DbLabel *cxDBLabel3;
    ui::DbLabel *cxDBLabel4;
    QGroupBox *GroupBox2;
    ui::DbDateEdit *cxDBDateEdit1;
    ui::DbEdit *cxDBTextEdit1;
    ui::DbLookupCombo *LookupComboBox;
    ui::DbEdit *cxDBTextEdit2;
    ui::DbEdit *cxDBTextEdit3;
    // The voucher's own due date, kept beside CARI_HAREKET; unticked, its date plus the account's
    // term counts. Disabled in a book that has no place for it.
    QCheckBox *ownDue;
    QDateEdit *dueEdit;
    QLabel *termHint;

    static const QString kAbandonQuestion;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    // Shows text and sends the focus through the button bar to the amount editor.
    void refuseAmount(const QString &text);

    const VoucherKind &m_kind;
    QPointer<QWidget> m_initialFocus;
    QDate m_savedDue;
};
