/*
 * Prepares a file for mailing and hands it to the desktop's mail program. newMailFolder first
 * removes week-old folders under one fixed folder in the temporary directory, then makes a new,
 * uniquely named one that outlives the call. mailFile checks the address, finds xdg-email and
 * starts it detached with the file as the attachment. Each failure throws Error with a Turkish
 * message; once the file exists, the message says where it lies.
 */
#include "mail.h"

#include "error.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ui {

namespace {

QString mailRoot()
{
    return QDir::temp().filePath(QStringLiteral("velkora-eposta"));
}

}

QString newMailFolder()
{
    QDir root(mailRoot());
    // A folder counts as old when it was last modified more than 7 days before now. Its whole tree
    // is removed, and a failed removal is passed over.
    const QDateTime weekAgo = QDateTime::currentDateTime().addDays(-7);
    for (const QFileInfo &old : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (old.lastModified() < weekAgo)
            QDir(old.filePath()).removeRecursively();
    }
    if (!root.mkpath(QStringLiteral(".")))
        throw Error(QStringLiteral("E-posta için geçici klasör açılamadı: %1").arg(root.path()));
    // QTemporaryDir replaces XXXXXX with random characters, so two mails never share a folder.
    // Auto-remove is turned off because the mail program reads the file after this returns.
    QTemporaryDir folder(root.filePath(QStringLiteral("XXXXXX")));
    if (!folder.isValid())
        throw Error(QStringLiteral("E-posta için geçici klasör açılamadı: %1").arg(folder.errorString()));
    folder.setAutoRemove(false);
    return folder.path();
}

void mailFile(const QString &file, const QString &subject, const QString &address)
{
    // An address is the last argument: one that starts like an option would be taken as one.
    if (address.startsWith(u'-') || address.contains(QRegularExpression(QStringLiteral("[\\s,;]"))))
        throw Error(QStringLiteral("\"%1\" bir e-posta adresi olarak kullanılamaz.").arg(address));
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (launcher.isEmpty())
        throw Error(QStringLiteral("E-posta programına ulaşılamadı: xdg-email bulunamadı (xdg-utils paketini kurun).\n"
                                   "PDF şurada hazır, elle ekleyebilirsiniz:\n%1").arg(file));
    QStringList arguments {QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--attach"),
                           QFileInfo(file).absoluteFilePath()};
    if (!address.isEmpty())
        arguments << address;
    // Not waited for: some mail programs return only when their window closes.
    if (!QProcess::startDetached(launcher, arguments))
        throw Error(QStringLiteral("E-posta programı başlatılamadı (%1).\nPDF şurada hazır, elle ekleyebilirsiniz:\n%2")
                        .arg(launcher, file));
}

}
