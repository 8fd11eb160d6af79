#include "batchstatement.h"

#include <data/u_dm.h>
#include <fb/error.h>
#include <report/prepared.h>
#include <ui/dialogs.h>
#include <ui/modal.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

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

QStringList uniqueFileNames(const QStringList &names)
{
    // Compared without letter case: the folder may be copied to a disk that ignores it. A number
    // added never takes another account's own name.
    QSet<QString> own;
    for (const QString &name : names)
        own.insert(name.toLower());
    QSet<QString> taken;
    QStringList unique;
    for (const QString &name : names) {
        QString chosen = name;
        for (int n = 2; taken.contains(chosen.toLower()) || (chosen != name && own.contains(chosen.toLower())); ++n)
            chosen = QStringLiteral("%1 (%2).pdf").arg(name.chopped(4)).arg(n);
        taken.insert(chosen.toLower());
        unique.append(chosen);
    }
    return unique;
}

namespace {

// "Üzerine yaz" / "Atla" / "İptal" for the statements whose files are there already.
enum class Existing { Overwrite, Skip, Cancel };
Existing askAboutExisting(QWidget *parent, const QStringList &existing)
{
    QStringList shown = existing.mid(0, 10);
    if (existing.size() > shown.size())
        shown << QStringLiteral("… ve %1 dosya daha").arg(existing.size() - shown.size());
    const int chosen = ui::dialogs().choice(
        parent,
        QStringLiteral("Klasörde %1 ekstrenin dosyası zaten var:\n\n%2\n\nBu dosyaların üzerine yazılsın mı, yoksa bu "
                       "cariler atlansın mı?").arg(existing.size()).arg(shown.join(u'\n')),
        {QStringLiteral("Üzerine yaz"), QStringLiteral("Atla"), QStringLiteral("İptal")});
    return chosen == 0 ? Existing::Overwrite : chosen == 1 ? Existing::Skip : Existing::Cancel;
}

}

int writeBatchStatements(QWidget *parent, StatementSource &source, const BatchOptions &options, const QString &target,
                         int *skippedExisting)
{
    db::Query *accounts = dm->Q_Cari;
    accounts->fetchAll();
    const int count = accounts->fetchedCount();
    const int keep = accounts->currentRow();
    const auto restoreRow = qScopeGuard([&] { accounts->moveTo(keep); });

    // A PDF per account: every name is known, made unique and checked against the folder before
    // anything is written.
    QStringList names;
    QSet<int> skipped;
    if (!options.onePdf) {
        for (int row = 0; row < count; ++row)
            names << statementFileName(accounts->fieldByName(QStringLiteral("CARI_KODU"))->valueAt(row).toString(),
                                       accounts->fieldByName(QStringLiteral("CARI_ADI"))->valueAt(row).toString());
        names = uniqueFileNames(names);
        QStringList existing;
        QList<int> existingRows;
        for (int row = 0; row < count; ++row) {
            if (QFileInfo::exists(QDir(target).filePath(names.at(row)))) {
                existing << names.at(row);
                existingRows << row;
            }
        }
        if (!existing.isEmpty()) {
            const Existing answer = askAboutExisting(parent, existing);
            if (answer == Existing::Cancel)
                return -1;
            if (answer == Existing::Skip)
                skipped = QSet<int>(existingRows.begin(), existingRows.end());
        }
    }
    if (skippedExisting)
        *skippedExisting = int(skipped.size());

    QProgressDialog progress(QStringLiteral("Ekstreler hazırlanıyor…"), QStringLiteral("İptal"), 0, count, parent);
    progress.setWindowTitle(QStringLiteral("Toplu Ekstre"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // One PDF is written statement by statement, so memory stays flat however many there are.
    // Each PDF takes its file's place only when whole (report::PdfBook).
    std::unique_ptr<report::PdfBook> book;
    if (options.onePdf)
        book = std::make_unique<report::PdfBook>(target, QStringLiteral("Cari Hesap Ekstreleri - ") + options.period.text());
    // Files this run made where none was: a cancel removes them, and nothing else.
    QStringList created;
    const auto undo = [&] {
        book.reset();
        for (const QString &file : std::as_const(created))
            QFile::remove(file);
    };
    int statements = 0;
    try {
        for (int row = 0; row < count; ++row) {
            progress.setValue(row);
            if (progress.wasCanceled()) {
                undo();
                return -1;
            }
            if (skipped.contains(row))
                continue;
            accounts->moveTo(row);
            source.prepare(options.period);
            if (options.skipQuiet && dm->dataset2->rowCount() == 0)
                continue;
            ++statements;
            if (book) {
                dm->Report->appendTo(*book);
                continue;
            }
            const QString file = QDir(target).filePath(names.at(row));
            const bool existed = QFileInfo::exists(file);
            dm->Report->exportPdf(file);
            if (!existed)
                created << file;
        }
        if (book)
            book->finish();
    } catch (...) {
        undo();
        throw;
    }
    progress.setValue(count);
    return statements;
}
