/*
 * Writes one document per account of the account list to PDF, either statements for a period or
 * balance confirmation letters at a date. askBatchOptions fills BatchOptions from a dialog.
 * writeBatchStatements and writeBatchLetters turn their inputs into a BatchDocuments of callbacks
 * and hand it to writeBatch. writeBatch walks every fetched row of dm->Q_Cari, makes each row
 * current, calls prepare to load dm->Report, and then either appends to one PdfBook or exports a
 * file per account. Per-account names are made unique and checked against the folder before any
 * row is written, and the accounts' current row is restored on every exit.
 */
#include "batchstatement.h"

#include <data/letters.h>
#include <data/u_dm.h>
#include <fb/error.h>
#include <report/prepared.h>
#include <ui/dialogs.h>
#include <ui/modal.h>
#include <ui/smallfile.h>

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
    // An invalid from date is what isWholeHistory reads as the whole history, so the box starts
    // ticked for such a period.
    whole->setChecked(options.period.isWholeHistory());
    form->addRow(whole);
    const PeriodEditors editors = addPeriodEditors(form, options.period);
    // The date editors start disabled while the box is ticked, and the lambda keeps them in step
    // with later toggles. Both the editor and the box belong to the dialog, so the captured
    // pointer lives as long as the connection.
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
    // On cancel options is left as it came in, so the caller's earlier choices survive.
    if (!execWithButtons(dialog, form, QStringLiteral("Devam")))
        return false;
    // A default StatementPeriod has no dates, which means the whole history. editors.period()
    // returns the two dates in order even if they were typed reversed.
    options.period = whole->isChecked() ? StatementPeriod() : editors.period();
    options.onePdf = onePdf->isChecked();
    options.skipQuiet = skip->isChecked();
    return true;
}

QString statementFileName(const QString &code, const QString &name)
{
    // The cut to 150 characters comes before ".pdf" is added, so the extension always survives
    // however long the name is.
    return ui::fileNameOf(code.trimmed() + u' ' + name.trimmed()).left(150) + QStringLiteral(".pdf");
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
        // Trace with ["C1 Ali.pdf", "c1 ali.pdf", "C1 Ali (2).pdf"]: the first is kept. The second
        // is taken in lower case, so it tries "c1 ali (2).pdf", which is the third entry's own
        // name, and settles on "c1 ali (3).pdf". The third is then kept. chopped(4) drops the
        // ".pdf", so every name must end in a four-character extension.
        for (int n = 2; taken.contains(chosen.toLower()) || (chosen != name && own.contains(chosen.toLower())); ++n)
            chosen = QStringLiteral("%1 (%2).pdf").arg(name.chopped(4)).arg(n);
        // The output has the same order and length as the input, so index i still belongs to row i
        // in writeBatch.
        taken.insert(chosen.toLower());
        unique.append(chosen);
    }
    return unique;
}

namespace {

// "Üzerine yaz" / "Atla" / "İptal" for the statements whose files are there already.
enum class Existing { Overwrite, Skip, Cancel };
Existing askAboutExisting(QWidget *parent, const QStringList &existing, const QString &noun)
{
    // At most ten names are listed. With 13 files, ten names are shown followed by a line counting
    // the 3 others.
    QStringList shown = existing.mid(0, 10);
    if (existing.size() > shown.size())
        shown << QStringLiteral("… ve %1 dosya daha").arg(existing.size() - shown.size());
    const int chosen = ui::dialogs().choice(
        parent,
        QStringLiteral("Klasörde %1 %2 dosyası zaten var:\n\n%3\n\nBu dosyaların üzerine yazılsın mı, yoksa bu "
                       "cariler atlansın mı?").arg(existing.size()).arg(noun, shown.join(u'\n')),
        {QStringLiteral("Üzerine yaz"), QStringLiteral("Atla"), QStringLiteral("İptal")});
    // Any answer other than index 0 or 1 is treated as Cancel.
    return chosen == 0 ? Existing::Overwrite : chosen == 1 ? Existing::Skip : Existing::Cancel;
}

}

int writeBatchStatements(QWidget *parent, StatementSource &source, const BatchOptions &options, const QString &target,
                         int *skippedExisting)
{
    BatchDocuments statements;
    statements.title = QStringLiteral("Cari Hesap Ekstreleri - ") + options.period.text();
    statements.progress = QStringLiteral("Ekstreler hazırlanıyor…");
    statements.noun = QStringLiteral("ekstre");
    statements.onePdf = options.onePdf;
    statements.fileName = statementFileName;
    // prepare runs once the account is already current. source.prepare has just bound dataset2 to
    // that account's vouchers, so an empty dataset2 means a quiet period, and with skipQuiet the
    // account is left out.
    statements.prepare = [&] {
        source.prepare(options.period);
        return !(options.skipQuiet && dm->dataset2->rowCount() == 0);
    };
    return writeBatch(parent, statements, target, skippedExisting);
}

int writeBatchLetters(QWidget *parent, const QDate &date, bool onePdf, const QString &target, int *skippedExisting,
                      const QString &templatePath)
{
    const QString day = date.toString(QStringLiteral("dd.MM.yyyy"));
    // Balances for all accounts at the date are read once and keyed by account id. An id missing
    // from the hash reads as 0.0 through value().
    const QHash<int, double> balances = data::balancesAt(*dm->IBDatabase, date);
    db::Field *id = dm->Q_CariCARI_ID;
    BatchDocuments letters;
    letters.title = QStringLiteral("Cari Hesap Mutabakat Mektupları - ") + day;
    letters.progress = QStringLiteral("Mutabakat mektupları hazırlanıyor…");
    letters.noun = QStringLiteral("mektup");
    letters.onePdf = onePdf;
    // The letter's name is the statement name without ".pdf", followed by " - Mutabakat " and the
    // day. day is captured by reference, which works because writeBatch returns before it goes out
    // of scope.
    letters.fileName = [&](const QString &code, const QString &name) {
        return statementFileName(code, name).chopped(4) + QStringLiteral(" - Mutabakat ") + day + QStringLiteral(".pdf");
    };
    // valueAt reads the row without moving the cursor, so this filter runs over all rows before
    // any of them becomes current.
    letters.wanted = [&](int row) { return !data::isClosed(balances.value(id->valueAt(row).toInt())); };
    letters.prepare = [&] {
        // Here the account is current, so asInteger reads the id of the row being written.
        prepareLetter(date, balances.value(id->asInteger()), templatePath);
        return true;
    };
    return writeBatch(parent, letters, target, skippedExisting);
}

int writeBatch(QWidget *parent, const BatchDocuments &documents, const QString &target, int *skippedExisting)
{
    db::Query *accounts = dm->Q_Cari;
    // Fetching everything makes count cover the whole list rather than only the rows loaded so
    // far. Row indices are then fixed for names, skipped and the write loop.
    accounts->fetchAll();
    const int count = accounts->fetchedCount();
    const int keep = accounts->currentRow();
    // The guard moves back to the kept row on every return, including -1 on cancel, and when an
    // exception propagates.
    const auto restoreRow = qScopeGuard([&] { accounts->moveTo(keep); });

    QSet<int> skipped;
    // With no wanted callback the loop does not run and every row is wanted.
    for (int row = 0; documents.wanted && row < count; ++row) {
        if (!documents.wanted(row))
            skipped.insert(row);
    }
    // A PDF per account: every name is known, made unique and checked against the folder before
    // anything is written.
    QStringList names;
    int skippedFiles = 0;
    if (!documents.onePdf) {
        // A name is built for every row, skipped or not, so names.at(row) lines up with the rows.
        // Filtered-out accounts also take part in numbering, which keeps each account's file name
        // independent of the filter.
        for (int row = 0; row < count; ++row)
            names << documents.fileName(accounts->fieldByName(QStringLiteral("CARI_KODU"))->valueAt(row).toString(),
                                        accounts->fieldByName(QStringLiteral("CARI_ADI"))->valueAt(row).toString());
        names = uniqueFileNames(names);
        QStringList existing;
        QList<int> existingRows;
        for (int row = 0; row < count; ++row) {
            // Only rows that will be written are checked, and each is checked under its unique
            // name.
            if (!skipped.contains(row) && QFileInfo::exists(QDir(target).filePath(names.at(row)))) {
                existing << names.at(row);
                existingRows << row;
            }
        }
        if (!existing.isEmpty()) {
            const Existing answer = askAboutExisting(parent, existing, documents.noun);
            // Cancel returns before anything is written or skippedExisting is set.
            if (answer == Existing::Cancel)
                return -1;
            if (answer == Existing::Skip) {
                skipped.unite(QSet<int>(existingRows.begin(), existingRows.end()));
                // Only rows dropped because their file existed are counted. Rows removed by wanted
                // or by prepare are not.
                skippedFiles = int(existingRows.size());
            }
        }
    }
    if (skippedExisting)
        *skippedExisting = skippedFiles;

    // The bar runs from 0 to count and is set to the row index, so skipped rows advance it too. A
    // minimum duration of zero shows it at once.
    QProgressDialog progress(documents.progress, QStringLiteral("İptal"), 0, count, parent);
    progress.setWindowTitle(documents.title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // One PDF is written document by document, so memory stays flat however many there are.
    // Each PDF takes its file's place only when whole (report::PdfBook).
    std::unique_ptr<report::PdfBook> book;
    // When onePdf is set, target is a file path; otherwise it is a folder.
    if (documents.onePdf)
        book = std::make_unique<report::PdfBook>(target, documents.title);
    // Files this run made where none was: a cancel removes them, and nothing else.
    QStringList created;
    // Resetting the book before finish means the one PDF is never finished. Per-account files that
    // existed before the run are not in created, so they are never removed, even if this run
    // overwrote them.
    const auto undo = [&] {
        book.reset();
        for (const QString &file : std::as_const(created))
            QFile::remove(file);
    };
    int written = 0;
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
            // A false from prepare neither counts toward written nor produces output.
            if (!documents.prepare())
                continue;
            ++written;
            if (book) {
                dm->Report->appendTo(*book);
                continue;
            }
            const QString file = QDir(target).filePath(names.at(row));
            // Existence is tested before export, so only files this run brought into being are
            // recorded in created.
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
    // written counts the documents prepared and output. For a single PDF, all of them are in
    // target.
    return written;
}
