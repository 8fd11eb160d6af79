/*
 * Converts between Windows-1254 bytes and Unicode with tables that are built once, on first use,
 * from Qt's decoder. decode and appendUtf8 look up each byte in the forward tables. encode and
 * firstUnmappable use the reverse hash. Below 0x80 the code treats the two encodings as identical
 * and skips the tables. encode throws an Error naming the field and the character when a character
 * has no byte in the code page.
 */
#include "codec.h"

#include "error.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

namespace fb::cp1254 {
namespace {

struct Tables
{
    std::array<char16_t, 256> toUnicode {};
    // Each byte's UTF-8: its length, then up to three bytes.
    std::array<std::array<char, 4>, 256> toUtf8 {};
    // If two bytes decode to the same character, insert keeps the later, higher byte.
    QHash<char16_t, char> fromUnicode;

    Tables()
    {
        QStringDecoder decoder("windows-1254");
        for (int byte = 0; byte < 256; ++byte) {
            const char c = char(byte);
            const QString s = decoder.decode(QByteArrayView(&c, 1));
            // ICU maps every byte; the fallback keeps the table total should a build lack it.
            const char16_t u = s.size() == 1 ? s.at(0).unicode() : char16_t(byte);
            toUnicode[byte] = u;
            const QByteArray utf8 = QString(QChar(u)).toUtf8();
            // The length comes first: a byte that decodes to U+011F gives UTF-8 C4 9F and is
            // stored as {2, C4, 9F}.
            toUtf8[byte][0] = char(utf8.size());
            for (qsizetype i = 0; i < utf8.size() && i < 3; ++i)
                toUtf8[byte][i + 1] = utf8.at(i);
            fromUnicode.insert(u, c);
        }
    }
};

const Tables &tables()
{
    // Built on the first call; a function-local static is initialised only once, even with several
    // threads.
    static const Tables t;
    return t;
}

}

QString decode(const char *data, qsizetype size)
{
    const auto &map = tables().toUnicode;
    // Each entry is a single UTF-16 unit, so the output has exactly one unit per input byte.
    QString out(size, Qt::Uninitialized);
    auto *dst = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < size; ++i)
        dst[i] = map[static_cast<unsigned char>(data[i])];
    return out;
}

void appendUtf8(QByteArray &out, const char *data, qsizetype size)
{
    const auto &map = tables().toUtf8;
    const qsizetype start = out.size();
    // No entry is longer than three UTF-8 bytes, so 3 × size always fits; the final resize trims
    // what was unused.
    out.resize(start + 3 * size);  // the most it can take
    char *at = out.data() + start;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        if (byte < 0x80) {
            *at++ = char(byte);
        } else {
            for (int k = 0; k < map[byte][0]; ++k)
                *at++ = map[byte][k + 1];
        }
    }
    out.resize(at - out.constData());
}

qsizetype firstUnmappable(const QString &text)
{
    const auto &map = tables().fromUnicode;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u >= 0x80 && !map.contains(u))
            return i;
    }
    return -1;
}

QString firstUnmappableCharacter(const QString &text)
{
    const qsizetype at = firstUnmappable(text);
    if (at < 0)
        return {};
    // For a high surrogate with a following unit, both halves are returned, so the character is
    // shown whole. The result is empty when every character maps.
    return text.at(at).isHighSurrogate() && at + 1 < text.size() ? text.mid(at, 2) : text.mid(at, 1);
}

QByteArray encode(const QString &text, const QString &fieldName)
{
    const auto &map = tables().fromUnicode;
    // One byte per UTF-16 unit. A surrogate has no entry in the hash, so a pair fails at its first
    // half.
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out[i] = char(u);
            continue;
        }
        const auto it = map.constFind(u);
        if (it == map.constEnd()) {
            // A surrogate pair is one character to the user.
            const QString shown = text.at(i).isHighSurrogate() && i + 1 < text.size() ? text.mid(i, 2)
                                                                                        : text.mid(i, 1);
            throw Error(QStringLiteral("\"%1\" alanındaki \"%2\" karakteri Türkçe kod sayfasında (1254) yok; "
                                       "bu karakter kaydedilemez.")
                            .arg(fieldName, shown));
        }
        out[i] = *it;
    }
    return out;
}

}
