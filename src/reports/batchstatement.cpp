#include "batchstatement.h"

#include <data/u_dm.h>
#include <fb/error.h>
#include <report/prepared.h>
#include <ui/modal.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

bool askBatchOptions(QWidget *parent, BatchOptions &options)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("TopluEkstre"));
    dialog.setWindowTitle(QStringLiteral("Toplu Ekstre"));
    auto *form = new QFormLayout(&dialog);
    auto *whole = new QCheckBox(QStringLiteral("Tüm hareketler"), &dialog);
    whole->setObjectName(QStringLiteral("whole"));
    whole->setChecked(options.period.isWholeHistory());
    form->addRow(whole);
    const PeriodEditors editors = addPeriodEditors(form, options.period);
    for (QDateEdit *edit : {editors.from, editors.to}) {
        edit->setEnabled(!whole->isChecked());
        QObject::connect(whole, &QCheckBox::toggled, edit, [edit](bool on) { edit->setEnabled(!on); });
    }
    auto *onePdf = new QRadioButton(QStringLiteral("Tek PDF (her cari yeni sayfada)"), &dialog);
    auto *perAccount = new QRadioButton(QStringLiteral("Her cari ayrı PDF (bir klasöre)"), &dialog);
    onePdf->setObjectName(QStringLiteral("onePdf"));
    perAccount->setObjectName(QStringLiteral("perAccount"));
    (options.onePdf ? onePdf : perAccount)->setChecked(true);
    auto *skip = new QCheckBox(QStringLiteral("Dönemde hareketi olmayan carileri atla"), &dialog);
    skip->setObjectName(QStringLiteral("skipQuiet"));
    skip->setChecked(options.skipQuiet);
    form->addRow(onePdf);
    form->addRow(perAccount);
    form->addRow(skip);
    if (!execWithButtons(dialog, form, QStringLiteral("Devam")))
        return false;
    options.period = whole->isChecked() ? StatementPeriod() : editors.period();
    options.onePdf = onePdf->isChecked();
    options.skipQuiet = skip->isChecked();
    return true;
}

QString statementFileName(const QString &code, const QString &name)
{
    QString file = (code.trimmed() + u' ' + name.trimmed()).trimmed();
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    file.replace(unsafe, QStringLiteral("_"));
    if (file.isEmpty() || file.startsWith(u'.'))
        file.prepend(u'_');
    return file.left(150) + QStringLiteral(".pdf");
}

int writeBatchStatements(QWidget *parent, StatementSource &source, const BatchOptions &options, const QString &target)
{
    db::Query *accounts = dm->Q_Cari;
    accounts->fetchAll();
    const int count = accounts->fetchedCount();
    const int keep = accounts->currentRow();
    QProgressDialog progress(QStringLiteral("Ekstreler hazırlanıyor…"), QStringLiteral("İptal"), 0, count, parent);
    progress.setWindowTitle(QStringLiteral("Toplu Ekstre"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // One PDF is written statement by statement, so memory stays flat however many there are.
    std::unique_ptr<report::PdfBook> book;
    if (options.onePdf)
        book = std::make_unique<report::PdfBook>(target, QStringLiteral("Cari Hesap Ekstreleri - ") + options.period.text());
    QStringList written;
    int statements = 0;
    bool cancelled = false;
    try {
        for (int row = 0; row < count; ++row) {
            progress.setValue(row);
            if (progress.wasCanceled()) {
                cancelled = true;
                break;
            }
            accounts->moveTo(row);
            source.prepare(options.period);
            if (options.skipQuiet && dm->dataset2->rowCount() == 0)
                continue;
            ++statements;
            if (book) {
                dm->Report->appendTo(*book);
                continue;
            }
            const QString file = QDir(target).filePath(
                statementFileName(dm->Q_CariCARI_KODU->asString(), dm->Q_CariCARI_ADI->asString()));
            dm->Report->exportPdf(file);
            written << file;
        }
        if (book && !cancelled)
            book->finish();
    } catch (...) {
        book.reset();
        if (options.onePdf)
            QFile::remove(target);
        for (const QString &file : written)
            QFile::remove(file);
        accounts->moveTo(keep);
        throw;
    }
    progress.setValue(count);
    accounts->moveTo(keep);
    if (cancelled) {
        book.reset();
        if (options.onePdf)
            QFile::remove(target);
        for (const QString &file : written)
            QFile::remove(file);
        return -1;
    }
    return statements;
}
