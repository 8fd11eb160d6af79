#include "turkishsearch.h"

#include <fb/codec.h>

namespace db {
namespace {

// Small letters the engine's UPPER leaves alone, and their capitals; i first, before UPPER makes it I.
constexpr std::pair<char16_t, char16_t> kFold[] = {{u'i', u'İ'}, {u'ı', u'I'}, {u'ş', u'Ş'}, {u'ğ', u'Ğ'},
                                                    {u'ü', u'Ü'}, {u'ö', u'Ö'}, {u'ç', u'Ç'}};
// Capitals that follow a Latin letter in the Turkish alphabet: the letter and ÿ (byte 0xFF) sort
// after every name that goes on with that letter, and before the next letter.
constexpr std::pair<char16_t, const char16_t *> kOrder[] = {{u'Ç', u"Cÿ"}, {u'Ğ', u"Gÿ"}, {u'İ', u"Iÿ"},
                                                             {u'Ö', u"Oÿ"}, {u'Ş', u"Sÿ"}, {u'Ü', u"Uÿ"}};

QString replaced(const QString &expression, const QString &from, const QString &to)
{
    return QStringLiteral("REPLACE(%1, '%2', '%3')").arg(expression, from, to);
}

// The column with each letter of the table replaced by the engine, then in capitals (a-z).
template <std::size_t N>
QString foldedColumnBy(const QString &column, const std::pair<char16_t, char16_t> (&table)[N])
{
    QString expression = column;
    for (const auto &[from, to] : table)
        expression = replaced(expression, QString(QChar(from)), QString(QChar(to)));
    return QStringLiteral("UPPER(%1)").arg(expression);
}

// The text folded as foldedColumnBy folds the column.
template <std::size_t N>
QString foldedBy(const QString &text, const std::pair<char16_t, char16_t> (&table)[N])
{
    QString out = text;
    for (const auto &[from, to] : table)
        out.replace(QChar(from), QChar(to));
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return out;
}

}

QString turkishFoldedColumn(const QString &column)
{
    return foldedColumnBy(column, kFold);
}

QString turkishSortKey(const QString &column)
{
    QString expression = turkishFoldedColumn(column);
    for (const auto &[capital, key] : kOrder)
        expression = replaced(expression, QString(QChar(capital)), QString::fromUtf16(key));
    // Nested REPLACE widens the declared length past what an index key may hold.
    return QStringLiteral("CAST(%1 AS VARCHAR(100))").arg(expression);
}

QString turkishFolded(const QString &text)
{
    return foldedBy(text, kFold);
}

QByteArray turkishSortKeyOf(const QString &text)
{
    QString key = foldedBy(text, kFold);
    for (const auto &[capital, replacement] : kOrder)
        key.replace(QChar(capital), QString::fromUtf16(replacement));
    QByteArray bytes = fb::cp1254::encode(key.left(100), QStringLiteral("CARI_ADI"));
    while (bytes.endsWith(' '))
        bytes.chop(1);
    return bytes;
}

namespace {

// Small and capital Turkish letters and the base letter each folds to.
constexpr std::pair<char16_t, char16_t> kBase[] = {{u'ç', u'C'}, {u'Ç', u'C'}, {u'ğ', u'G'}, {u'Ğ', u'G'}, {u'ı', u'I'},
                                                    {u'İ', u'I'}, {u'ö', u'O'}, {u'Ö', u'O'}, {u'ş', u'S'}, {u'Ş', u'S'},
                                                    {u'ü', u'U'}, {u'Ü', u'U'}};

}

QString baseFoldedColumn(const QString &column)
{
    return foldedColumnBy(column, kBase);
}

QString baseFolded(const QString &text)
{
    return foldedBy(text, kBase);
}

QString likeCondition(const QString &expression, const QString &text, TextMatch match, int maxLength)
{
    if (text.size() > maxLength)
        return QStringLiteral("1 = 0");
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    const QString pattern = match == TextMatch::Contains ? u'%' + escaped + u'%' : escaped + u'%';
    return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(expression, quotedLiteral(pattern));
}

QString quotedLiteral(const QString &text)
{
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

}
