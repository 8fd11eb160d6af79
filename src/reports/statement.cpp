/*
 * Binds dm->Report to the current account of dm->Q_Cari for a statement or a balance confirmation
 * letter, and provides the small dialogs that ask for a period, or for a letter date and scope.
 * StatementSource::prepare and prepareLetter both set dataset1 to the account list, load a .fr3
 * template through the shared ScratchText1, and set report variables, so the wanted account must
 * be made current first. The dialogs share addPeriodEditors and execWithButtons, and each writes
 * back to its argument only when OK is pressed.
 */
#include "statement.h"

#include <data/Degiskenler.h>
#include <data/letters.h>
#include <data/statements.h>
#include <data/u_dm.h>
#include <db/query.h>
#include <fb/statement.h>
#include <ui/appfolder.h>
#include <ui/look.h>
#include <ui/modal.h>

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QRadioButton>

QString StatementPeriod::text() const
{
    if (isWholeHistory())
        return QStringLiteral("Tüm hareketler");
    // This same text becomes the report variable Donem and part of the batch title.
    return from.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" - ") + to.toString(QStringLiteral("dd.MM.yyyy"));
}

StatementSource::StatementSource(QObject *owner)
    : QObject(owner)
{
}

void StatementSource::prepare(const StatementPeriod &period)
{
    // dataset1 is always the whole account list, and the report takes the current row from it.
    dm->dataset1->setDataSet(dm->Q_Cari);
    double broughtForward = 0;
    if (period.isWholeHistory()) {
        dm->dataset2->setDataSet(dm->Q_CariHareket);
    } else {
        // The period's vouchers are read for the statement alone; the list keeps its own rows.
        if (!m_vouchers) {
            // The query is created on the first period statement and then reused for every later
            // account. Its QObject parent is this source, which owns it.
            m_vouchers = new db::Query(dm->IBDatabase, QStringLiteral("StatementVouchers"), this);
            m_vouchers->setSelectSql(data::periodVouchers());
        }
        const QVariant account = dm->Q_CariCARI_ID->value();
        const QDateTime start = period.from.startOfDay();
        // The query is closed before its parameters change so that open runs again for the new
        // account and dates.
        m_vouchers->close();
        m_vouchers->setParam(QStringLiteral("CARI_ID"), account);
        m_vouchers->setParam(QStringLiteral("BASLANGIC"), start);
        // BITIS is the first moment after the to day, which lets the query take in the whole of
        // that day.
        m_vouchers->setParam(QStringLiteral("BITIS"), period.to.addDays(1).startOfDay());
        m_vouchers->open();
        dm->dataset2->setDataSet(m_vouchers);
        // The brought-forward balance is the single value returned for vouchers before start. No
        // row leaves it at 0, and for the whole history it also stays 0.
        fb::Statement before(dm->IBDatabase, data::broughtForward());
        before.setParameter(QStringLiteral("CARI_ID"), account);
        before.setParameter(QStringLiteral("BASLANGIC"), start);
        before.open();
        if (before.fetch())
            broughtForward = before.value(0).toDouble();
    }
    // With no template set, the default is taken from the application folder. The path passes
    // through the global ScratchText1 before loading.
    ScratchText1 = m_template.isEmpty() ? ui::appFolder() + QStringLiteral("/rapor/CariExtre.fr3") : m_template;
    dm->Report->loadFromFile(ScratchText1, false);
    dm->Report->setSubject(dm->Q_CariCARI_ADI->asString());
    dm->Report->setVariable(QStringLiteral("Devir"), broughtForward);
    dm->Report->setVariable(QStringLiteral("Donem"), period.text());
}

PeriodEditors addPeriodEditors(QFormLayout *form, const StatementPeriod &period)
{
    // The editors are parented to the widget that owns the form, normally the dialog.
    QWidget *owner = form->parentWidget();
    const QDate today = QDate::currentDate();
    // An invalid from date starts at the first day of this month, and an invalid to date starts at
    // today.
    PeriodEditors editors {new QDateEdit(period.from.isValid() ? period.from : QDate(today.year(), today.month(), 1), owner),
                           new QDateEdit(period.to.isValid() ? period.to : today, owner)};
    for (QDateEdit *edit : {editors.from, editors.to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    editors.from->setObjectName(QStringLiteral("from"));
    editors.to->setObjectName(QStringLiteral("to"));
    form->addRow(QStringLiteral("Başlangıç"), editors.from);
    form->addRow(QStringLiteral("Bitiş"), editors.to);
    return editors;
}

StatementPeriod PeriodEditors::period() const
{
    // min and max keep from no later than to, even when the user enters the dates in reverse.
    return {std::min(from->date(), to->date()), std::max(from->date(), to->date())};
}

bool execWithButtons(QDialog &dialog, QFormLayout *form, const QString &okText)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(okText);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return ui::execModal(&dialog) == QDialog::Accepted;
}

void prepareLetter(const QDate &date, double balance, const QString &templatePath)
{
    dm->dataset1->setDataSet(dm->Q_Cari);
    // prepareLetter chooses its template the same way as the statement, also through ScratchText1.
    ScratchText1 = templatePath.isEmpty() ? ui::appFolder() + QStringLiteral("/rapor/Mutabakat.fr3") : templatePath;
    dm->Report->loadFromFile(ScratchText1, false);
    dm->Report->setSubject(dm->Q_CariCARI_ADI->asString());
    // Every variable data::letterVariables builds from the date and balance is set on the report
    // under its own key.
    const QVariantMap variables = data::letterVariables(date, balance);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        dm->Report->setVariable(it.key(), it.value());
}

bool askLetterOptions(QWidget *parent, LetterOptions &options)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("MutabakatTarihi"));
    dialog.setWindowTitle(QStringLiteral("Mutabakat Mektubu"));
    auto *form = new QFormLayout(&dialog);
    const QDate today = QDate::currentDate();
    // The first day of this month minus one day is the last day of last month, which is used when
    // no date is given.
    auto *edit = new QDateEdit(options.date.isValid() ? options.date : QDate(today.year(), today.month(), 1).addDays(-1), &dialog);
    edit->setObjectName(QStringLiteral("date"));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    form->addRow(QStringLiteral("Bakiye tarihi"), edit);
    const std::pair<LetterOptions::Scope, const char *> scopes[] = {
        {LetterOptions::Scope::Current, "Bu cari (önizleme)"},
        {LetterOptions::Scope::OnePdf, "Listedeki bakiyesi olan cariler: tek PDF"},
        {LetterOptions::Scope::PerAccount, "Listedeki bakiyesi olan cariler: her cari ayrı PDF (bir klasöre)"}};
    QList<std::pair<LetterOptions::Scope, QRadioButton *>> buttons;
    // Object names are "scope" followed by the enum's integer value. Only the button matching
    // options.scope starts checked.
    for (const auto &[scope, caption] : scopes) {
        auto *button = new QRadioButton(QString::fromUtf8(caption), &dialog);
        button->setObjectName(QStringLiteral("scope%1").arg(int(scope)));
        button->setChecked(scope == options.scope);
        form->addRow(button);
        buttons.append({scope, button});
    }
    if (!execWithButtons(dialog, form, QStringLiteral("Mektup")))
        return false;
    options.date = edit->date();
    // The checked button's scope is written back. If none were checked, options.scope would stay
    // as it was.
    for (const auto &[scope, button] : std::as_const(buttons)) {
        if (button->isChecked())
            options.scope = scope;
    }
    return true;
}

bool askStatementPeriod(QWidget *parent, StatementPeriod &period)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Donem"));
    dialog.setWindowTitle(QStringLiteral("Dönem Ekstresi"));
    auto *form = new QFormLayout(&dialog);
    const PeriodEditors editors = addPeriodEditors(form, period);
    if (!execWithButtons(dialog, form, QStringLiteral("Ekstre")))
        return false;
    // The period is written back only on OK, already in date order.
    period = editors.period();
    return true;
}
