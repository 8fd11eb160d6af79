#pragma once

#include <data/voucherkinds.h>

#include <QDate>
#include <QDialog>
#include <QPointer>

#include <reports/batchstatement.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWidget;

namespace ui {
class DataGrid;
}

// The account list: accounts above, the current account's vouchers below.
class TL_Cari : public QDialog
{
    Q_OBJECT

public:
    explicit TL_Cari(QWidget *owner);

    void FormCreate();
    void edtSourcePropertiesChange();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton18Click();
    void ToolButton27Click();
    void periodStatementClick();
    // "Mutabakat": the balance confirmation letter of the current account at a date, previewed, or
    // the letters of the list's accounts with a balance then, written to PDF.
    void letterClick();
    // "Yaşlandırma": the aging window.
    void agingClick();
    // "İçe Aktar" (the accounts grid's menu): accounts from a spreadsheet; the list reloads after.
    void importClick();
    void batchStatementClick();
    void ToolButton28Click();
    void ToolButton29Click();
    void ToolButton30Click();
    void ToolButton31Click();
    void ToolButton16Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void ToolButton7Click();
    void ToolButton8Click();
    void ToolButton22Click();
    void ToolButton10Click();
    void ToolButton13Click();
    void ToolButton23Click();
    void ToolButton24Click();
    void cxGrid1DBTableView1CellDblClick();
    void cxGrid2DBTableView1CellDblClick();
    void zelletir1Click();
    void Kayder1Click();
    void zelletir2Click();
    void Kaydet1Click();

    QToolBar *ToolBar1;
    QToolButton *ToolButton1;
    QToolButton *ToolButton2;
    QToolButton *ToolButton3;
    QToolButton *ToolButton4;
    QToolButton *ToolButton18;
    QToolButton *ToolButton27;
    QToolButton *periodStatementButton;
    QToolButton *letterButton;
    QToolButton *agingButton;
    QAction *importAction;
    QToolButton *batchStatementButton;
    QToolButton *ToolButton28;
    QToolButton *ToolButton29;
    QToolButton *ToolButton30;
    QToolButton *ToolButton31;
    QToolButton *ToolButton16;
    QWidget *Panel1;
    QLineEdit *edtSource;
    QCheckBox *cxCheckBox3;
    ui::DataGrid *cxGrid1;
    QSplitter *cxSplitter1;
    QToolBar *ToolBar2;
    QToolButton *ToolButton5;
    QToolButton *ToolButton6;
    QToolButton *ToolButton7;
    QToolButton *ToolButton8;
    QToolButton *ToolButton22;
    QToolButton *ToolButton10;
    QToolButton *ToolButton13;
    QToolButton *ToolButton23;
    QToolButton *ToolButton24;
    ui::DataGrid *cxGrid2;
    QStatusBar *StatusBar1;
    QMenu *PopupMenu1;
    QMenu *PopupMenu2;

    // The account grid's height in pixels, as the splitter gives it.
    int accountGridHeight() const;
    void setAccountGridHeight(int height);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool upperCaseMode() const;
    void openCard(const QString &title, bool newAccount);
    // Appends a voucher of the kind dated today and edits it in its window.
    void newVoucher(const data::VoucherKindInfo &kind);
    void reopenAccounts(const QString &sql);
    void reopenTransactions(const QString &sql);
    // Shows the prepared statement or letter, offering to mail it to the account's address.
    void showWithMail();
    void tellBatchWritten(const QString &written, int skipped);

    bool m_upperCase = false;
    StatementSource *m_statement;
    StatementPeriod m_period;
    LetterOptions m_letter;
    BatchOptions m_batch;
};

extern QPointer<TL_Cari> L_Cari;
