#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Database.txt: the books the login offers, a line each (a path, or host:path). Shared with the
// user's own editor, so it is read as UTF-8 (with or without BOM) or, failing that, code page 1254.
namespace booklist {

// A Database.txt larger than this is no list of books.
constexpr qint64 kMaxBytes = 1 << 20;

QString path(const QString &folder);
QStringList parse(const QByteArray &bytes);
// Writes the lines as the Database.txt of folder (UTF-8, CR LF), whole or not at all; throws
// ui::Error with the reason.
void write(const QString &folder, const QStringList &lines);

}
