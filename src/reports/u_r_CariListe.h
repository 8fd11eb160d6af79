/*
 * Declares the account-list report dialog, whose widgets are public members, and a global guarded
 * pointer to one of its windows.
 */
#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Cari Liste Raporu": active accounts filtered by code, name and balance side.
class Tr_CariListe : public QDialog
{
    Q_OBJECT

public:
    explicit Tr_CariListe(QWidget *owner);

    void cxButton1Click();
    void cxButton3Click();
    void cxButton2Click();

    QLabel *cxLabel4;
    QLineEdit *cxTextEdit1;
    QLineEdit *cxTextEdit2;
    QLineEdit *cxTextEdit3;
    QCheckBox *cxCheckBox1;
    QCheckBox *cxCheckBox2;
    QCheckBox *cxCheckBox3;
    QPushButton *cxButton1;
    QPushButton *cxButton3;
    QPushButton *cxButton2;
};

// Reads as null once the window it points to is destroyed.
extern QPointer<Tr_CariListe> r_CariListe;
