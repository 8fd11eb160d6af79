#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

// "Firma Bilgileri": the business's own details and logo, printed by every template.
class TF_Firma : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Firma(QWidget *owner);

    void chooseLogoClick();
    void removeLogoClick();
    void saveClick();

    // One editor per detail, in the order of data::kCompanyFields; the title first.
    QList<QLineEdit *> editors;
    QLabel *logo;
    QPushButton *chooseLogoButton;
    QPushButton *removeLogoButton;
    QPushButton *saveButton;
    QPushButton *exitButton;

    // Largest logo file taken, in bytes.
    static constexpr qint64 kMaxLogoBytes = 2 * 1024 * 1024;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showLogo();

    QByteArray m_logo;
};
