#pragma once

#include <data/voucherkinds.h>

#include <QDialog>
#include <QPointer>

class QMenu;
class QPushButton;

namespace ui {
class DataGrid;
class FilterRow;
}

// The transaction types: debit and credit types the voucher windows offer, named in input dialogs.
class TL_Tip : public QDialog
{
    Q_OBJECT

public:
    explicit TL_Tip(QWidget *owner);

    void FormCreate();
    void cxButton2Click();
    void cxButton4Click();
    void edtClick();
    void cxButton3Click();
    void cxButton5Click();
    void cxGrid1DBTableView1CellDblClick();

    QWidget *Panel1;
    QPushButton *cxButton2;
    QPushButton *cxButton4;
    QPushButton *edt;
    QPushButton *cxButton3;
    QPushButton *cxButton5;
    ui::DataGrid *cxGrid1;
    ui::FilterRow *filterRow;
    QMenu *PopupMenu1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A new type of the voucher kind (its id and letter), named by the user.
    void newType(const data::VoucherKindInfo &kind, const QString &prompt);
};

extern QPointer<TL_Tip> L_Tip;
