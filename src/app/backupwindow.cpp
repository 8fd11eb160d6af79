/*
 * Backup and restore of the open book through the Firebird backup service, with BackupWindow
 * showing the engine's lines while a job runs on the GUI thread. backupOpenBook asks for a target,
 * runs the backup and removes a local partial file on cancel. restoreBook asks for a backup and
 * for a new database name that does not exist yet, refuses the open book, and restores, in a
 * helper process on this machine when one is there. It then opens the result to count its accounts
 * and can put it into Database.txt ahead of the current book. For a server book, paths are typed,
 * because they name files on the server.
 */
#include "backupwindow.h"

#include "booklist.h"
#include "u_F_Giris.h"

#include <data/statements.h>
#include <data/u_dm.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/statement.h>
#include <ui/appfolder.h>
#include <ui/dialogs.h>
#include <ui/error.h>
#include <ui/look.h>
#include <ui/smallfile.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The time is given to the minute, so two backups taken in the same minute suggest the same name.
QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"));
}

// The file name of a book without its folder and extension: "defter" for ".../defter.fdb".
QString bookBaseName(const fb::DatabaseLocation &where)
{
    // Strips both kinds of separator, so "/data/defter.fdb" and "C:\veri\defter.fdb" both give
    // "defter.fdb" before the extension is cut.
    QString name = where.path.section(u'/', -1).section(u'\\', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // dot > 0 keeps a name such as ".fdb" whole instead of leaving it empty; a name with no dot is
    // returned unchanged.
    return dot > 0 ? name.left(dot) : name;
}

QString bookFolder(const fb::DatabaseLocation &where)
{
    // The last separator of either kind wins; a path with none, or whose only separator is its
    // first character, gives an empty folder.
    const qsizetype cut = std::max(where.path.lastIndexOf(u'/'), where.path.lastIndexOf(u'\\'));
    return cut > 0 ? where.path.left(cut) : QString();
}

QString joined(const QString &folder, const QString &name, const fb::DatabaseLocation &where)
{
    if (folder.isEmpty())
        return name;
    // A backslash is used only when the book's path uses backslashes and no slashes, so a
    // suggestion follows the style of the server's own paths.
    return folder + (where.path.contains(u'\\') && !where.path.contains(u'/') ? u'\\' : u'/') + name;
}

// A path on the machine the book's engine runs on: a file dialog for a local book, typed for a
// server's (this computer cannot browse the server's folders).
std::optional<QString> askPath(QWidget *parent, const fb::DatabaseLocation &where, bool save, const QString &caption,
                               const QString &suggested, const QString &filter, bool confirmOverwrite = true)
{
    if (where.onServer()) {
        return ui::dialogs().input(parent, caption,
                                   QStringLiteral("Bu dosya %1 sunucusunda okunur ve yazılır. Sunucudaki yolu yazın:")
                                       .arg(where.server),
                                   suggested);
    }
    return ui::dialogs().fileName(parent, save, caption, suggested, filter, confirmOverwrite);
}

const QString kBackupFilter = QStringLiteral("Firebird yedeği (*.fbk);;Tüm dosyalar (*)");

QString sizeText(qint64 bytes)
{
    // One decimal place, in 1024-based units.
    return QLocale(QLocale::Turkish).formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// Database.txt names the restored book where it named the open one, the open one right after
// it; the next login starts on the restored one.
void switchDatabaseList(const QString &current, const QString &restored)
{
    const QString listPath = booklist::path(ui::appFolder());
    QStringList lines;
    // A missing or unreadable list, or one over kMaxBytes, is treated as empty, and the written
    // list then holds just the restored book.
    if (const ui::SmallFile file = ui::readSmallFile(listPath, booklist::kMaxBytes); file.ok())
        lines = booklist::parse(file.bytes);
    // Removing the restored book first means it never appears twice.
    lines.removeAll(restored);
    const qsizetype at = lines.indexOf(current);
    // It takes the open book's place and pushes that book down one line: [a, cur, b] becomes [a,
    // restored, cur, b]. If the open book is not listed, the restored one goes on top.
    lines.insert(at < 0 ? 0 : at, restored);
    booklist::write(ui::appFolder(), lines);
    TF_Giris::rememberBook(restored);
}

}

BackupWindow::BackupWindow(QWidget *parent, const QString &title, const QString &what)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BackupWindow"));
    setWindowTitle(title);
    resize(640, 380);
    setFont(ui::font(QStringLiteral("Tahoma"), 12));
    auto *layout = new QVBoxLayout(this);
    whatLabel = new QLabel(what, this);
    whatLabel->setWordWrap(true);
    whatLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar = new QProgressBar(this);
    // A range of 0 to 0 makes the bar a busy indicator rather than a percentage.
    bar->setRange(0, 0);  // the engine tells what it does, not how much is left
    log = new QPlainTextEdit(this);
    log->setReadOnly(true);
    // Only the last 2000 lines are kept, so a long engine log cannot grow without limit.
    log->setMaximumBlockCount(2000);
    log->setFont(ui::font(QStringLiteral("Courier New"), 12));
    cancelButton = new QPushButton(QStringLiteral("İptal"), this);
    // With autoDefault off, Enter does not press "İptal" while the log has the focus.
    cancelButton->setAutoDefault(false);
    layout->addWidget(whatLabel);
    layout->addWidget(bar);
    layout->addWidget(log, 1);
    layout->addWidget(cancelButton, 0, Qt::AlignRight);
    connect(cancelButton, &QPushButton::clicked, this, &BackupWindow::reject);
}

// QDialog::reject is not called: the window stays up until the job returns, and run hides it.
void BackupWindow::reject()
{
    // Closing the window while the engine works stops the job, as "İptal" does.
    m_cancelled = true;
    cancelButton->setEnabled(false);
}

fb::BackupService::Outcome BackupWindow::run(const Job &job)
{
    // The window is shown and painted before the job starts, because the engine call then blocks
    // until its first line arrives.
    setWindowModality(Qt::ApplicationModal);
    show();
    QApplication::processEvents();
    // Each line is logged and events are processed so that "İptal" can be clicked; returning false
    // once m_cancelled is set tells the job to stop.
    const auto outcome = job([this](const QString &line) {
        log->appendPlainText(line.trimmed());
        QApplication::processEvents();
        return !m_cancelled;
    });
    hide();
    return outcome;
}

void backupOpenBook(QWidget *parent)
{
    const QString book = dm->IBDatabase->databaseName();
    const fb::DatabaseLocation where = fb::locate(book);
    // For a server book the suggestion is in the book's folder on the server, otherwise in the
    // home folder: "srv:/data/defter.fdb" suggests "/data/defter-<stamp>.fbk".
    const QString suggested = joined(where.onServer() ? bookFolder(where) : QDir::homePath(),
                                     bookBaseName(where) + u'-' + stamp() + QStringLiteral(".fbk"), where);
    const std::optional<QString> chosen = askPath(parent, where, true, QStringLiteral("Yedek dosyası"), suggested, kBackupFilter);
    // No answer or a blank one ends the backup quietly.
    if (!chosen || chosen->trimmed().isEmpty())
        return;
    QString file = chosen->trimmed();
    // The extension is added only to local names; a server path is used as typed.
    if (!where.onServer() && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".fbk");
    BackupWindow window(parent, QStringLiteral("Yedekle"),
                        QStringLiteral("%1\n→ %2%3\nKaydedilmiş kayıtlar yedeklenir; program bu sırada kullanılabilir.")
                            .arg(book, file, where.onServer() ? QStringLiteral(" (sunucuda)") : QString()));
    const auto outcome = window.run([&](const fb::BackupService::Progress &progress) {
        return fb::BackupService::backup(book, file, progress);
    });
    if (outcome == fb::BackupService::Outcome::Cancelled) {
        // A local partial file is removed; a server file is out of this computer's reach, so the
        // message names it for the user.
        if (!where.onServer())
            QFile::remove(file);
        ui::dialogs().message(parent, where.onServer()
                                          ? QStringLiteral("Yedekleme iptal edildi. Sunucuda yarım kalmış olabilecek "
                                                           "dosyayı silin: %1").arg(file)
                                          : QStringLiteral("Yedekleme iptal edildi; yarım dosya silindi."));
        return;
    }
    ui::dialogs().message(parent, where.onServer()
                                      ? QStringLiteral("Yedek alındı: %1 (%2 sunucusunda)").arg(file, where.server)
                                      : QStringLiteral("Yedek alındı: %1 (%2)").arg(file, sizeText(QFileInfo(file).size())));
}

void restoreBook(QWidget *parent)
{
    const QString book = dm->IBDatabase->databaseName();
    const fb::DatabaseLocation where = fb::locate(book);
    const std::optional<QString> source = askPath(parent, where, false, QStringLiteral("Geri yüklenecek yedek"),
                                                  where.onServer() ? bookFolder(where) : QDir::homePath(), kBackupFilter);
    if (!source || source->trimmed().isEmpty())
        return;
    // The suggested new database sits in the open book's folder, named after it with "-geri-" and
    // the stamp.
    const QString suggested = joined(bookFolder(where), bookBaseName(where) + QStringLiteral("-geri-") + stamp() + QStringLiteral(".fdb"), where);
    // A restore never writes over a file: the dialog does not offer to, and a name taken is asked again.
    QString path;
    // Repeats until the user gives a name that is not taken, or gives up, which ends the restore.
    for (;;) {
        const std::optional<QString> chosen = askPath(parent, where, true, QStringLiteral("Yeni veritabanı dosyası"), suggested,
                                                      QStringLiteral("Firebird veritabanı (*.fdb);;Tüm dosyalar (*)"), false);
        if (!chosen || chosen->trimmed().isEmpty())
            return;
        path = chosen->trimmed();
        if (!where.onServer() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".fdb");
        // Existence on a server cannot be checked from here, so a server path is accepted as
        // typed.
        if (where.onServer() || !QFileInfo::exists(path))
            break;
        ui::dialogs().message(parent, QStringLiteral("%1 zaten var. Geri yükleme var olan bir dosyanın üzerine yazmaz; "
                                                     "yeni veritabanı için başka bir ad seçin.").arg(path));
    }
    // A server book's target is "server:path": path /data/x.fdb on srv gives "srv:/data/x.fdb".
    const QString target = where.onServer() ? where.server + u':' + path : path;
    // Both the full name and the bare path are compared, so the open book is caught however it was
    // named.
    if (target == book || path == where.path)
        throw ui::Error(QStringLiteral("Açık veritabanının üzerine geri yüklenemez; yeni bir dosya adı seçin."));

    BackupWindow window(parent, QStringLiteral("Geri Yükle"), QStringLiteral("%1\n→ %2 (yeni veritabanı)").arg(source->trimmed(), target));
    const auto outcome = window.run([&](const fb::BackupService::Progress &progress) {
        // On this machine the restore runs in the book tool's process: a damaged backup that
        // crashes the engine's restore must not take the program, and its open book, with it.
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/velkora-mkdb");
        // The helper is used only for a local book and only if it exists and is executable;
        // otherwise the restore runs in this process.
        if (!where.onServer() && QFileInfo(helper).isExecutable())
            return fb::BackupService::restoreApart(helper, source->trimmed(), target, progress);
        return fb::BackupService::restore(source->trimmed(), target, progress);
    });
    if (outcome == fb::BackupService::Outcome::Cancelled) {
        ui::dialogs().message(parent, QStringLiteral("Geri yükleme iptal edildi; yarım kalan veritabanı silindi."));
        return;
    }
    // The new book must open and read before anyone is sent to it.
    int accounts = 0;
    {
        // A separate connection, closed at the end of this block, reads the first value of the
        // account count from the new book.
        fb::Connection check;
        check.setDatabaseName(target);
        fb::Statement count(&check, data::accountCount());
        count.open();
        count.fetch();
        accounts = count.value(0).toInt();
    }
    // The question defaults to no, so Database.txt changes only on an explicit yes.
    const bool switchList = ui::dialogs().question(
        parent, QStringLiteral("Geri yükleme tamamlandı; yeni veritabanı açıldı (%1 cari hesap):\n%2\n\n"
                               "Program bundan sonra bu veritabanıyla mı açılsın? (Database.txt değiştirilir; "
                               "şu anki veritabanı listede kalır.)")
                    .arg(accounts)
                    .arg(target),
        false);
    if (switchList) {
        switchDatabaseList(book, target);
        ui::dialogs().message(parent, QStringLiteral("Database.txt değiştirildi. Geri yüklenen veritabanı programı yeniden "
                                                     "başlattığınızda açılır."));
    }
}
