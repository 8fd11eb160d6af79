#pragma once

#include <QByteArray>
#include <QString>

// Text in the database is code page 1254; the conversion happens here and nowhere else.
namespace fb::cp1254 {

QString decode(const char *data, qsizetype size);
inline QString decode(const QByteArray &bytes) { return decode(bytes.constData(), bytes.size()); }
// The same text appended as UTF-8, without a QString between.
void appendUtf8(QByteArray &out, const char *data, qsizetype size);

// Throws fb::Error naming fieldName when a character has no 1254 byte.
QByteArray encode(const QString &text, const QString &fieldName);

// The first character of text that 1254 cannot hold, or -1.
qsizetype firstUnmappable(const QString &text);
// The first character the code page cannot hold, whole (an emoji is two UTF-16 units); empty when none.
QString firstUnmappableCharacter(const QString &text);

}
