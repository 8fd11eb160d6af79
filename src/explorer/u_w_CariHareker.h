#pragma once

#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;

namespace ui {
class DataGrid;
}

// The saved-transaction explorer: every active voucher of every account, searched as one types.
class Tw_CariHareker : public QDialog
{
    Q_OBJECT

public:
    explicit Tw_CariHareker(QWidget *owner);
    ~Tw_CariHareker() override;

    void FormCreate();
    // The search, once typing has paused (kTypingPause): a fast typist's letters make one search.
    void cxTextEdit1PropertiesChange();
    // Waiting for the pause, or the search still running (on a thread of its own: the next
    // letter abandons it).
    bool isSearchPending() const;
    static constexpr int kTypingPause = 250;
    // A search is shown at once when it is done within this; else the window stays live meanwhile.
    static constexpr int kSearchWait = 150;
    // Rows a search reads before it is shown: what the grid asks for at once.
    int firstRows() const;
    // "içerir" or another option chosen after typing: the search runs again.
    void searchOptionsChanged();
    // "Silinenleri göster": deleted vouchers are listed too, with who deleted them and when.
    void showDeletedClick();
    void zelletir1Click();
    void Kayder1Click();
    void cxButton1Click();

    QWidget *Panel1;
    QGroupBox *cxRadioGroup1;
    QButtonGroup *radioItems;
    QPushButton *cxButton1;
    QWidget *Panel2;
    QLineEdit *cxTextEdit1;
    QCheckBox *cxCheckBox3;
    QCheckBox *showDeleted;
    QLabel *searching;
    ui::DataGrid *cxGrid1;
    QMenu *PopupMenu1;

private:
    QTimer *m_typingPause;

    void runSearch(const QString &sql);

    // The column of the chosen search option; empty when none is chosen.
    QString searchColumn() const;
};

extern QPointer<Tw_CariHareker> w_CariHareker;
