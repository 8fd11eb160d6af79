#pragma once

#include <data/letters.h>

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace db {
class DataSource;
class Query;
}

namespace ui {
class DataGrid;
}

// "Mutabakat Cevapları": the letters of a balance date (every account with a balance then, and
// every one with a reply) with what came back, so that who has not answered shows at a glance.
class TL_Mutabakat : public QDialog
{
    Q_OBJECT

public:
    explicit TL_Mutabakat(QWidget *owner, const QDate &date = {});

    // Whether the book keeps replies; told, with the command that adds the table, when not.
    static bool mayOpen(QWidget *parent);

    // "Cevap Gir": the reply of the current row's letter, asked and saved.
    void replyClick();
    void exportClick();
    void reload();

    QDateEdit *date;
    QPushButton *replyButton;
    QPushButton *exportButton;
    QPushButton *closeButton;
    QLabel *summary;
    ui::DataGrid *grid;
    db::Query *letters;

private:
    db::DataSource *m_source;
};

// The small window that asks what came back for one letter; false when cancelled.
bool askReply(QWidget *parent, const QString &account, double ourBalance, data::Reply &reply);
