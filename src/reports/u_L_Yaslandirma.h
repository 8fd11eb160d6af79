#pragma once

#include <data/aging.h>

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;

namespace db {
class DataSource;
class Query;
}

namespace ui {
class DataGrid;
}

// "Yaşlandırma": every account's open balance at a date split by days past due, receivables and
// payables apart, with totals; a double click lists an account's open vouchers.
class TL_Yaslandirma : public QDialog
{
    Q_OBJECT

public:
    explicit TL_Yaslandirma(QWidget *owner);

    // Whether the book has the aging's table; told, with the command that adds it, when not.
    static bool mayOpen(QWidget *parent);

    // "Hesapla": the aging at the date with the limits shown; the limits are remembered.
    void calculateClick();
    // The open vouchers of the current row's account.
    void openItemsClick();
    void printClick();
    void exportClick();
    void storeLayoutClick();

    QDateEdit *date;
    QList<QSpinBox *> limitEdits;
    QPushButton *calculateButton;
    QPushButton *printButton;
    QPushButton *exportButton;
    QPushButton *closeButton;
    QLabel *summary;
    ui::DataGrid *grid;
    db::Query *rows;

private:
    data::AgingLimits m_limits;
    db::DataSource *m_source;
};
