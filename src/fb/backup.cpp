#include "backup.h"

#include "client.h"
#include "connection.h"
#include "error.h"
#include "threadwatch.h"

#include <ibase.h>

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include <vector>

namespace fb {
namespace {

QByteArray buffer(Firebird::IXpbBuilder *builder, Status &status)
{
    QByteArray bytes(reinterpret_cast<const char *>(builder->getBuffer(&status)), int(builder->getBufferLength(&status)));
    builder->dispose();
    return bytes;
}

// What the service said went wrong, in Turkish first; the engine's lines follow.
Error serviceFailure(const Error &cause, bool backup, const DatabaseLocation &where, const QString &file,
                     const QStringList &lines)
{
    const QString said = (cause.message() + u'\n' + lines.join(u'\n')).toLower();
    QString reason;
    if (cause.hasGdsCode(isc_login))
        reason = QStringLiteral("sunucu, kullanıcı adını ya da parolayı kabul etmedi (ISC_USER / ISC_PASSWORD).");
    else if (cause.hasGdsCode(isc_network_error) || cause.hasGdsCode(isc_net_connect_err))
        reason = QStringLiteral("veritabanı sunucusuna ulaşılamadı.");
    else if (said.contains(QLatin1String("cannot open backup file")) || said.contains(QLatin1String("cannot create backup file"))
             || said.contains(QLatin1String("could not open file")) || said.contains(QLatin1String("cannot open file"))) {
        reason = backup ? QStringLiteral("yedek dosyası yazılamadı: %1").arg(file)
                        : QStringLiteral("yedek dosyası açılamadı: %1").arg(file);
        if (where.onServer())
            reason += QStringLiteral(" (bu yol %1 sunucusunun bilgisayarındadır; klasör orada olmalı ve sunucunun hesabı "
                                     "oraya erişebilmeli)").arg(where.server);
    } else if (said.contains(QLatin1String("expected backup description record")) || said.contains(QLatin1String("backup incomplete"))
               || said.contains(QLatin1String("not a valid backup")) || said.contains(QLatin1String("unexpected end of file"))
               || said.contains(QLatin1String("bad attribute")) || said.contains(QLatin1String("wrong length"))
               || said.contains(QLatin1String("unexpected i/o error"))) {
        reason = QStringLiteral("dosya bir Firebird yedeği değil ya da bozuk: %1").arg(file);
    } else if (said.contains(QLatin1String("already exists"))) {
        reason = QStringLiteral("hedefte zaten bir veritabanı var; geri yükleme var olan bir dosyanın üzerine yazmaz.");
    } else if (cause.hasGdsCode(isc_io_error)) {
        reason = QStringLiteral("veritabanı dosyası açılamadı ya da yazılamadı.");
    } else if (!backup) {
        // What is left fails while the backup is read: its content is damaged.
        reason = QStringLiteral("yedek dosyası bozuk ya da eksik: %1").arg(file);
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            static const QLatin1String data("restoring data for table ");
            if (const qsizetype at = lines.at(i).indexOf(data); at >= 0) {
                reason += QStringLiteral(" (%1 tablosunun kayıtları okunurken)").arg(lines.at(i).mid(at + data.size()).trimmed());
                break;
            }
        }
    } else {
        reason = QStringLiteral("veritabanı okunurken ya da yedek yazılırken bir hata oldu; ayrıntılar aşağıda.");
    }
    Error error(QStringLiteral("%1 yapılamadı: %2").arg(backup ? QStringLiteral("Yedekleme") : QStringLiteral("Geri yükleme"), reason),
                cause.sqlCode(), cause.gdsCode(), cause.sqlState());
    error.setGdsCodes(cause.gdsCodes());
    // The engine's own lines, for whoever supports the user: the last ones say what happened.
    QStringList details = lines.mid(std::max<qsizetype>(0, lines.size() - 40));
    if (!details.contains(cause.message()))
        details.append(cause.message());
    error.setDetails(details.join(u'\n').trimmed());
    return error;
}

BackupService::Outcome run(bool backup, const DatabaseLocation &where, const QString &database, const QString &file,
                           const BackupService::Progress &progress)
{
    Status status;
    Firebird::IXpbBuilder *attach = util()->getXpbBuilder(&status, Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0);
    attach->insertString(&status, isc_spb_user_name, serverUser().toUtf8().constData());
    attach->insertString(&status, isc_spb_password, serverPassword().toUtf8().constData());
    attach->insertTag(&status, isc_spb_utf8_filename);
    const QByteArray attachSpb = buffer(attach, status);

    Firebird::IXpbBuilder *start = util()->getXpbBuilder(&status, Firebird::IXpbBuilder::SPB_START, nullptr, 0);
    start->insertTag(&status, backup ? isc_action_svc_backup : isc_action_svc_restore);
    start->insertString(&status, isc_spb_dbname, database.toUtf8().constData());
    start->insertString(&status, isc_spb_bkp_file, file.toUtf8().constData());
    start->insertTag(&status, isc_spb_verbose);
    if (!backup)
        start->insertInt(&status, isc_spb_options, isc_spb_res_create);
    const QByteArray startSpb = buffer(start, status);

    const QByteArray manager = where.onServer() ? (where.server + QStringLiteral(":service_mgr")).toUtf8()
                                                : QByteArray("service_mgr");
    QStringList lines;
    bool sawFinish = false;
    Firebird::IService *service = nullptr;
    int serviceThread = 0;
    const auto waitForService = qScopeGuard([&] {
        if (serviceThread)
            waitForThreadsToEnd({serviceThread}, 5000);
    });
    try {
        service = provider()->attachServiceManager(&status, manager.constData(), unsigned(attachSpb.size()),
                                                   reinterpret_cast<const unsigned char *>(attachSpb.constData()));
        // In-process the service runs on a thread of its own that outlives its last line; it must
        // be gone before anything unloads the engine (the end of the program, a shutdown).
        const QSet<int> before = processThreads();
        service->start(&status, unsigned(startSpb.size()), reinterpret_cast<const unsigned char *>(startSpb.constData()));
        // The service's own thread is the first one start() made; threads it starts in turn
        // (the engine's lock and cache threads) come later and live on until the shutdown.
        const QSet<int> started = processThreads() - before;
        if (!started.isEmpty())
            serviceThread = *std::min_element(started.begin(), started.end());
        const unsigned char items[] = {isc_info_svc_line};
        std::vector<unsigned char> answer(32768);
        for (;;) {
            service->query(&status, 0, nullptr, sizeof(items), items, unsigned(answer.size()), answer.data());
            const unsigned char *p = answer.data();
            bool finished = false;
            QString line;
            if (*p == isc_info_svc_line) {
                const int length = p[1] | (p[2] << 8);
                line = QString::fromUtf8(reinterpret_cast<const char *>(p + 3), length);
                finished = length == 0;
            }
            if (finished)
                break;
            lines.append(line);
            sawFinish = sawFinish || line.contains(QLatin1String("finishing"), Qt::CaseInsensitive);
            if (lines.size() > 200)
                lines.removeFirst();  // what an error report needs is at the end
            if (progress && !progress(line)) {
                // Firebird 3 cannot stop a running service; leaving it stops reading its output,
                // and whatever it wrote is removed by the caller.
                try {
                    service->detach(&status);
                } catch (const Error &) {
                    service->release();
                }
                return BackupService::Outcome::Cancelled;
            }
        }
        service->detach(&status);
    } catch (const Error &error) {
        if (service)
            service->release();
        throw serviceFailure(error, backup, where, file, lines);
    }
    // gbak says when it is done ("closing file, committing, and finishing" after a backup,
    // "finishing, closing, and going home" near the end of a restore); a backup file that ends
    // early, among others, ends the service without an error and without that line.
    if (!sawFinish) {
        QString said = lines.join(u'\n');
        if (!said.contains(QLatin1String("ERROR"), Qt::CaseInsensitive))
            said += QStringLiteral("\ngbak: ERROR: backup incomplete");
        throw serviceFailure(Error(said), backup, where, file, lines);
    }
    return BackupService::Outcome::Done;
}

bool bookExists(const QString &target, const DatabaseLocation &where)
{
    if (!where.onServer())
        return QFile::exists(where.path);
    try {
        Connection connection;
        connection.setDatabaseName(target);
        connection.connect();
        return true;
    } catch (const Error &error) {
        // A file there that is no book still stops the restore; an unreachable server or a refused
        // login is left for the engine to report.
        return !(error.hasGdsCode(isc_io_error) || error.hasGdsCode(isc_network_error)
                 || error.hasGdsCode(isc_net_connect_err) || error.hasGdsCode(isc_login));
    }
}

void dropHalfRestored(const QString &target)
{
    // The service may still be writing it after a cancel: a few tries.
    for (int attempt = 0; attempt < 20; ++attempt) {
        try {
            Connection connection;
            connection.setDatabaseName(target);
            connection.dropDatabase();
            return;
        } catch (const Error &error) {
            if (error.hasGdsCode(isc_io_error))
                return;  // nothing was made
            QThread::msleep(100);
        }
    }
}

}

DatabaseLocation locate(const QString &connectionString)
{
    const QString name = connectionString.trimmed();
    const qsizetype colon = name.indexOf(u':');
    // "C:\…" and "C:/…" are drive letters, not hosts.
    if (colon > 1)
        return {name.left(colon), name.mid(colon + 1)};
    return {{}, name};
}

BackupService::Outcome BackupService::backup(const QString &connectionString, const QString &backupFile,
                                             const Progress &progress)
{
    const DatabaseLocation where = locate(connectionString);
    return run(true, where, where.path, backupFile, progress);
}

BackupService::Outcome BackupService::restore(const QString &backupFile, const QString &target, const Progress &progress)
{
    const DatabaseLocation where = locate(target);
    if (!where.onServer()) {
        // In-process, the engine asks on the terminal for the next volume of a backup that ends
        // early, and would wait there for an answer: it finds end of input instead.
        static const bool detached = std::freopen("/dev/null", "r", stdin) != nullptr;
        Q_UNUSED(detached);
    }
    // Checked here: the engine refuses too, but only after a long wait.
    if (bookExists(target, where))
        throw Error(QStringLiteral("Geri yükleme yapılamadı: hedefte zaten bir veritabanı var; geri yükleme var olan bir "
                                   "dosyanın üzerine yazmaz: %1").arg(target));
    try {
        const Outcome outcome = run(false, where, where.path, backupFile, progress);
        if (outcome == Outcome::Cancelled)
            dropHalfRestored(target);
        return outcome;
    } catch (const Error &error) {
        // A book that was there before is never touched; one this restore began is removed.
        if (!error.message().contains(QLatin1String("zaten bir veritabanı var")))
            dropHalfRestored(target);
        throw;
    }
}

BackupService::Outcome BackupService::restoreApart(const QString &helper, const QString &backupFile, const QString &target,
                                                   const Progress &progress)
{
    QProcess child;
    child.start(helper, {QStringLiteral("--restore"), QStringLiteral("--verbose"), backupFile, target});
    if (!child.waitForStarted(10000))
        throw Error(QStringLiteral("Geri yükleme yapılamadı: %1 çalıştırılamadı (%2).").arg(helper, child.errorString()));
    QByteArray pending;
    const auto deliver = [&](bool all) {
        pending += child.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0 || (all && !pending.isEmpty()); end = pending.indexOf('\n')) {
            const QByteArray line = end >= 0 ? pending.left(end) : pending;
            pending.remove(0, end >= 0 ? end + 1 : pending.size());
            if (progress && !progress(QString::fromUtf8(line)))
                return false;
        }
        return true;
    };
    while (child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(100);
        if (!deliver(false)) {
            child.kill();
            child.waitForFinished();
            dropHalfRestored(target);
            return Outcome::Cancelled;
        }
    }
    deliver(true);
    const QStringList said = QString::fromUtf8(child.readAllStandardError()).trimmed().split(u'\n');
    // The tool says why in its first line; an end without it (a signal, or a crash handler's own
    // report and exit code) is the engine dying on the file.
    const bool told = said.value(0).startsWith(QStringLiteral("Geri yükleme yapılamadı"));
    if (child.exitStatus() == QProcess::CrashExit || (child.exitCode() != 0 && !told)) {
        dropHalfRestored(target);
        Error error(QStringLiteral("Geri yükleme yapılamadı: yedek dosyası bozuk: %1 (veritabanı motoru onu okurken "
                                   "durdu).").arg(backupFile));
        error.setDetails(said.join(u'\n'));
        throw error;
    }
    if (child.exitCode() != 0) {
        Error error(said.value(0).isEmpty() ? QStringLiteral("Geri yükleme yapılamadı.") : said.value(0));
        error.setDetails(said.mid(1).join(u'\n'));
        throw error;
    }
    return Outcome::Done;
}

}
