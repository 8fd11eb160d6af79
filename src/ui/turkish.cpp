/*
 * Text helpers for Turkish input. The upper-casing functions apply the Turkish dotted and dotless
 * i rule before general capitals, or capitalise only a-z. parseTurkishNumber reads numbers typed
 * with dots between thousands groups and a comma for decimals. The parser checks in stages: sign,
 * allowed characters, a single comma, grouping, then digit count. It returns at the first failed
 * check with a Turkish reason, so a result holds either a value or a problem.
 */
#include "turkish.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace ui {

QString turkishKeyRule(const QString &typed)
{
    QString out = typed;
    // Done before any general upper-casing, which would turn i into a plain I. The first
    // replacement produces İ, which the second never touches.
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
        // Subtracting 32 moves each ASCII small letter to its capital, for example 'a' (97) to 'A'
        // (65).
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return out;
}

ParsedNumber parseTurkishNumber(const QString &typed)
{
    ParsedNumber result;
    QString text = typed.trimmed();
    // Blank input gives ok false with an empty problem, which callers can tell apart from a
    // refusal.
    if (text.isEmpty())
        return result;
    // The lambda stores the reason and returns a copy of result, so an incomplete flag set earlier
    // goes back with the refusal.
    const auto refuse = [&](const QString &problem) {
        result.problem = problem;
        return result;
    };
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text.remove(0, 1);
    for (const QChar c : text) {
        if (!c.isDigit() && c != u'.' && c != u',')
            return refuse(QStringLiteral("\"%1\" bir sayı değil: yalnız rakam, binlik ayırıcı nokta ve ondalık "
                                         "ayırıcı virgül yazılabilir (örnek: 1.234,56).").arg(typed.trimmed()));
        // isDigit also accepts digits of other scripts, such as Arabic-Indic ones; only 0-9 are
        // let through.
        if (c.isDigit() && (c < u'0' || c > u'9'))
            return refuse(QStringLiteral("\"%1\" bir sayı değil: rakamlar 0-9 olmalı.").arg(typed.trimmed()));
    }
    if (text.count(u',') > 1)
        return refuse(QStringLiteral("\"%1\" bir sayı değil: birden çok ondalık virgül var.").arg(typed.trimmed()));
    const qsizetype comma = text.indexOf(u',');
    const QString whole = comma < 0 ? text : text.left(comma);
    const QString fraction = comma < 0 ? QString() : text.mid(comma + 1);
    if (fraction.contains(u'.'))
        return refuse(QStringLiteral("\"%1\" bir sayı değil: virgülden sonra nokta olamaz.").arg(typed.trimmed()));
    if (whole.contains(u'.')) {
        const QStringList groups = whole.split(u'.');
        // The first group must have 1 to 3 digits and each later group exactly 3. So "1.234.567"
        // passes, while "12.34" and ".123" are refused.
        bool grouped = !groups.first().isEmpty() && groups.first().size() <= 3;
        for (qsizetype i = 1; i < groups.size(); ++i)
            grouped = grouped && groups.at(i).size() == 3;
        // "1.2" may still become "1.234": every group right but the last, which is short.
        bool onTheWay = comma < 0 && !groups.first().isEmpty() && groups.first().size() <= 3 && groups.last().size() < 3;
        for (qsizetype i = 1; i + 1 < groups.size(); ++i)
            onTheWay = onTheWay && groups.at(i).size() == 3;
        result.incomplete = onTheWay;
        if (!grouped)
            return refuse(QStringLiteral("\"%1\" bir sayı değil: binlik ayırıcı nokta üç basamakta bir yazılır; "
                                         "ondalık için virgül kullanın (örnek: 1.234,56).").arg(typed.trimmed()));
    }
    QString digits = whole;
    digits.remove(u'.');
    if (digits.isEmpty() && fraction.isEmpty())
        return refuse(QStringLiteral("\"%1\" bir sayı değil.").arg(typed.trimmed()));
    QString significant = digits;
    // Leading zeros and trailing decimal zeros do not count toward the limit. For example,
    // "0001,500" counts 1 + 1 = 2 digits.
    while (significant.startsWith(u'0'))
        significant.remove(0, 1);
    QString decimals = fraction;
    while (decimals.endsWith(u'0'))
        decimals.chop(1);
    if (significant.size() + decimals.size() > kMaxNumberDigits)
        return refuse(QStringLiteral("\"%1\" çok uzun: en çok %2 basamaklı bir sayı yazılabilir.")
                          .arg(typed.trimmed())
                          .arg(kMaxNumberDigits));
    bool ok = false;
    // The number is rebuilt as "digits.fraction" and read in the C locale, with 0 filling a
    // missing side. ",5" reads as "0.5" and "5," as "5.0".
    const double value = QLocale::c().toDouble((digits.isEmpty() ? QStringLiteral("0") : digits) + u'.'
                                                   + (fraction.isEmpty() ? QStringLiteral("0") : fraction),
                                               &ok);
    if (!ok || !std::isfinite(value))
        return refuse(QStringLiteral("\"%1\" bir sayı değil.").arg(typed.trimmed()));
    result.ok = true;
    result.value = negative ? -value : value;
    // decimals counts fraction digits after trailing zeros are dropped, so "1,50" gives 1 and
    // "2,00" gives 0.
    result.decimals = int(decimals.size());
    return result;
}

}
