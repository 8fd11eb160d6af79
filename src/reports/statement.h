#pragma once

#include <QDate>
#include <QObject>
#include <QString>

class QDateEdit;
class QDialog;
class QFormLayout;
class QWidget;

namespace db {
class Query;
}

// A statement's period: from and to, both included; no dates for the whole history.
struct StatementPeriod
{
    QDate from;
    QDate to;
    bool isWholeHistory() const { return !from.isValid(); }
    // "01.03.2026 - 31.03.2026", or "Tüm hareketler".
    QString text() const;
};

// Prepares the statement of the current account of Q_Cari for the report: ds_1 the accounts,
// ds_2 the account's vouchers, and the template's variables Devir (the balance brought forward:
// every active voucher dated before the period) and Donem (the period as text). For the whole
// history ds_2 is the account list's own Q_CariHareket, as the statement always was.
class StatementSource : public QObject
{
    Q_OBJECT

public:
    explicit StatementSource(QObject *owner);

    // Loads the template (rapor/CariExtre.fr3 beside the executable unless another is set) into
    // dm->Report and binds it for the current account.
    void prepare(const StatementPeriod &period);
    void setTemplate(const QString &path) { m_template = path; }

private:
    db::Query *m_vouchers = nullptr;
    QString m_template;
};

// The balance confirmation letter of the current account at the end of date, whose balance then
// (data::balanceAt) is given: loads the template (rapor/Mutabakat.fr3 beside the executable unless
// templatePath is given) into dm->Report.
void prepareLetter(const QDate &date, double balance, const QString &templatePath = {});
// What "Mutabakat" makes: the current account's letter in the preview, or the letters of the
// list's accounts with a balance at the date, in one PDF or a PDF each.
struct LetterOptions
{
    enum class Scope { Current, OnePdf, PerAccount };
    QDate date;
    Scope scope = Scope::Current;
};
// The small window that asks for the letter's date (at first the last day of last month) and scope.
bool askLetterOptions(QWidget *parent, LetterOptions &options);

// The small window that asks for a period: from the first day of this month to today.
bool askStatementPeriod(QWidget *parent, StatementPeriod &period);

// The two date editors of a period in a form ("Başlangıç", "Bitiş"), starting at period or at
// this month; and the period they show, in order.
struct PeriodEditors
{
    QDateEdit *from;
    QDateEdit *to;
    StatementPeriod period() const;
};
PeriodEditors addPeriodEditors(QFormLayout *form, const StatementPeriod &period);
// Adds OK (okText) and "İptal" under the form and shows the dialog; true for OK.
bool execWithButtons(QDialog &dialog, QFormLayout *form, const QString &okText);
