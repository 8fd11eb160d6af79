#include "turkish.h"

namespace ui {

QString turkishKeyRule(const QString &typed)
{
    QString out = typed;
    out.replace(u'i', u'İ');
    out.replace(u'ı', u'I');
    return out;
}

QString turkishUpper(const QString &text)
{
    QString out = turkishKeyRule(text);
    for (QChar &c : out) {
        if (c.isLower())
            c = c.toUpper();
    }
    return out;
}

QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return out;
}

QString quotedLiteral(const QString &text)
{
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

}
