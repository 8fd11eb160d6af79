#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace ui {
class DbCheckBox;
class DbEdit;
class DbSpinEdit;
}

// The settings: numbering (NUM), the upper-case option (AYAR) and the user's name and password
// (KULLANICI), edited in place on the data module's rows.
class TF_Ayarlar : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Ayarlar(QWidget *owner);

    void FormCreate();
    void CheckBox1Click();
    void cxButton2Click();
    void cxButton1Click();

    QGroupBox *GroupBox1;
    ui::DbEdit *cxDBTextEdit1;
    ui::DbEdit *cxDBTextEdit2;
    ui::DbEdit *cxDBTextEdit3;
    ui::DbSpinEdit *cxDBSpinEdit1;
    ui::DbSpinEdit *cxDBSpinEdit2;
    ui::DbSpinEdit *cxDBSpinEdit3;
    QGroupBox *GroupBox2;
    ui::DbCheckBox *chSourceOP;
    QGroupBox *GroupBox3;
    ui::DbEdit *cxDBTextEdit4;
    ui::DbEdit *cxDBTextEdit5;
    QCheckBox *CheckBox1;
    QWidget *Panel1;
    QPushButton *cxButton2;
    QPushButton *cxButton1;

protected:
    void showEvent(QShowEvent *event) override;
    // The close box and Escape leave as "&Çıkış" does.
    void reject() override;

private:
    void discardPending();
};

extern QPointer<TF_Ayarlar> F_Ayarlar;
