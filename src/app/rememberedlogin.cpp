/*
 * Keeps "Beni hatırla" logins as one JSON object, keyed by book, in hatirla.json in the personal
 * folder. A missing, oversized or unparsable file reads as an empty store. Every change rewrites
 * the whole file through a temporary file and a rename, and an empty store deletes the file.
 */
#include "rememberedlogin.h"

#include <ui/appfolder.h>
#include <ui/smallfile.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <cstdio>
#include <sys/stat.h>

namespace {

QString storeFile()
{
    return ui::personalFolder() + QStringLiteral("/hatirla.json");
}

QJsonObject readStore()
{
    const ui::SmallFile file = ui::readSmallFile(storeFile(), 1 << 20);
    return file.ok() ? QJsonDocument::fromJson(file.bytes).object() : QJsonObject();
}

}

std::optional<RememberedLogin> rememberedLogin(const QString &book)
{
    const QJsonObject entry = readStore().value(book).toObject();
    // No entry, or an entry that is not a JSON object, means nothing is remembered.
    if (entry.isEmpty())
        return std::nullopt;
    return RememberedLogin{entry.value(QStringLiteral("kullanici")).toString(), entry.value(QStringLiteral("sifre")).toString()};
}

void rememberLogin(const QString &book, const std::optional<RememberedLogin> &login)
{
    QJsonObject store = readStore();
    if (login)
        store.insert(book, QJsonObject{{QStringLiteral("kullanici"), login->user}, {QStringLiteral("sifre"), login->password}});
    else if (!store.contains(book))
        return;
    else
        store.remove(book);
    // When the last entry goes, the file itself is removed.
    if (store.isEmpty()) {
        QFile::remove(storeFile());
        return;
    }
    const QString folder = ui::personalFolder();
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    // A temporary file is made readable by its owner alone; it then takes the store's place whole.
    QTemporaryFile file(folder + QStringLiteral("/.hatirla-XXXXXX"));
    // Any failure before the rename returns and leaves the existing store untouched.
    if (!file.open())
        return;
    const QByteArray bytes = QJsonDocument(store).toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return;
    // Auto-removal is turned off so the temporary file survives close() and can be renamed; if the
    // rename fails, the file is deleted by hand.
    file.setAutoRemove(false);
    file.close();
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(storeFile()).constData()) != 0)
        QFile::remove(file.fileName());
}
