/*
 * Reads and writes Database.txt. parse takes UTF-8 after a BOM, otherwise tries strict UTF-8 and
 * falls back to code page 1254 on any decoding error, then splits on every kind of line end. write
 * replaces the file whole through QSaveFile.
 */
#include "booklist.h"

#include <fb/codec.h>
#include <ui/error.h>

#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace booklist {

QString path(const QString &folder)
{
    return folder + QStringLiteral("/Database.txt");
}

QStringList parse(const QByteArray &bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = fb::cp1254::decode(bytes);
    }
    // "\r\n" comes first in the pattern, so CR LF counts as one break and not two.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A final line end does not start another entry.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void write(const QString &folder, const QStringList &lines)
{
    QSaveFile list(path(folder));
    if (!list.open(QIODevice::WriteOnly))
        throw ui::Error(QStringLiteral("Database.txt yazılamadı: %1\n%2").arg(list.fileName(), list.errorString()));
    // The closing CR LF is what parse drops again, so writing and reading give back the same
    // lines.
    list.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    if (!list.commit())
        throw ui::Error(QStringLiteral("Database.txt yazılamadı: %1\n%2").arg(list.fileName(), list.errorString()));
}

}
