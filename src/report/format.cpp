/*
 * Turns values into report text: numbers and dates under a memo's display format, Turkish defaults
 * otherwise, and amounts written out as Turkish words. Formatting uses the Turkish locale, whose
 * decimal separator is a comma and group separator a point. formatNumberWith and formatDateWith
 * each parse their format once and reuse the result while the same format string repeats on that
 * thread. formatValue picks between them by the format's kind and the value's type, and
 * amountInWords builds its words from groups of three digits.
 */
#include "format.h"

#include <cmath>

#include <QDateTime>
#include <QStringList>
#include <QLocale>
#include <QRegularExpression>

namespace report {
namespace {

const QLocale &turkish()
{
    static const QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}

QString plainNumber(double value)
{
    // A whole value below 1e15 prints as an integer, so 1500.0 gives "1500". Other values get up
    // to 15 significant digits with a decimal comma and no group separator, so 1234.5 gives
    // "1234,5".
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    QString text = turkish().toString(value, 'g', 15);
    text.remove(turkish().groupSeparator());
    return text;
}

}

namespace {

// A number format read once: printf-like or a picture.
struct NumberFormat
{
    enum class Type { Fixed, Integer, General } type = Type::Fixed;
    int decimals = 2;
    bool grouped = false;
};

NumberFormat parseNumberFormat(const QString &format)
{
    static const QRegularExpression printf(QStringLiteral("^%-?(\\d*)(?:\\.(\\d+))?([nfdgemNFDGEM])$"));
    NumberFormat f;
    const auto match = printf.match(format.trimmed());
    if (match.hasMatch()) {
        const QChar type = match.captured(3).at(0).toLower();
        // The width is not used. The precision defaults to 2, or to 0 for %d. For example, "%.2n"
        // gives Fixed with 2 decimals and grouping, and "%g" or "%e" gives General.
        f.decimals = match.captured(2).isEmpty() ? (type == u'd' ? 0 : 2) : match.captured(2).toInt();
        f.type = type == u'd' ? NumberFormat::Type::Integer
                 : (type == u'g' || type == u'e') ? NumberFormat::Type::General
                                                 : NumberFormat::Type::Fixed;
        f.grouped = type == u'n' || type == u'm';
        return f;
    }
    // A picture: grouping when it has a comma, decimals as many as follow the point.
    const QString picture = format.section(u';', 0, 0);
    const qsizetype point = picture.indexOf(u'.');
    f.decimals = 0;
    if (point >= 0) {
        // Counts the 0 and # characters right after the point and stops at any other character:
        // "#,##0.00%" gives 2 decimals with grouping. Only the part before the first ";" is looked
        // at.
        for (qsizetype i = point + 1; i < picture.size() && (picture.at(i) == u'0' || picture.at(i) == u'#'); ++i)
            ++f.decimals;
    }
    f.grouped = picture.contains(u',');
    return f;
}

}

QString formatNumberWith(double value, const QString &format)
{
    // Reports format thousands of values with the same few formats.
    thread_local QString lastFormat;
    // The cache holds one entry per thread, so alternating two formats parses each one again, with
    // the same result.
    thread_local NumberFormat last;
    if (format != lastFormat) {
        last = parseNumberFormat(format);
        lastFormat = format;
    }
    switch (last.type) {
    case NumberFormat::Type::Integer:
        // Rounds half away from zero and ignores the decimals: 2.5 gives "3".
        return QString::number(qint64(std::llround(value)));
    case NumberFormat::Type::General:
        return plainNumber(value);
    case NumberFormat::Type::Fixed:
        break;
    }
    // For example, 1234567.891 gives "1.234.567,89" with "%.2n" and "1234567,89" with "%.2f",
    // because the locale's group separators are removed when grouping is off.
    QString text = turkish().toString(value, 'f', last.decimals);
    if (!last.grouped)
        text.remove(turkish().groupSeparator());
    return text;
}

QString formatDateWith(const QDateTime &value, const QString &format)
{
    // Cached per thread in the same way as number formats.
    thread_local QString lastFormat;
    thread_local QString lastQt;
    if (format != lastFormat) {
        lastQt = qtDateFormat(format);
        lastFormat = format;
    }
    return turkish().toString(value, lastQt);
}

QString qtDateFormat(const QString &format)
{
    // Delphi tokens to Qt's: mm after hh is the minutes, otherwise the month; nn is the minutes.
    QString qt;
    bool afterHour = false;
    // Works on runs of the same letter, without case. For example, "dd.mm.yyyy hh:mm" gives
    // "dd.MM.yyyy HH:mm", because afterHour is still set when the second mm comes. Runs that are
    // too long are cut short ("ddddd" gives "dddd"), a single y gives "yy", other letters are
    // quoted so Qt prints them as they are, and all other characters are copied.
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c)
            ++run;
        if (c == u'd') {
            qt += QString(std::min<qsizetype>(run, 4), u'd');
        } else if (c == u'y') {
            qt += QString(run >= 3 ? 4 : 2, u'y');
        } else if (c == u'm') {
            qt += QString(std::min<qsizetype>(run, afterHour ? 2 : 4), afterHour ? u'm' : u'M');
        } else if (c == u'n') {
            qt += QString(std::min<qsizetype>(run, 2), u'm');
        } else if (c == u'h') {
            qt += QString(std::min<qsizetype>(run, 2), u'H');
        } else if (c == u's') {
            qt += QString(std::min<qsizetype>(run, 2), u's');
        } else if (c.isLetter()) {
            qt += u'\'' + format.mid(i, run) + u'\'';
        } else {
            qt += format.mid(i, run);
        }
        if (c.isLetter())
            afterHour = c == u'h';
        i += run;
    }
    return qt;
}

QString formatValue(const QVariant &value, const DisplayFormat &format)
{
    // Null and invalid values give empty text. With a format set, fkNumeric accepts numbers and
    // also text that reads as a number in the C locale, and fkDateTime accepts QDateTime and
    // QDate. Any other pairing falls through to the defaults.
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.typeId();
    const bool numeric = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong
                         || type == QMetaType::Float || type == QMetaType::UInt || type == QMetaType::ULongLong;
    const bool temporal = type == QMetaType::QDateTime || type == QMetaType::QDate;
    if (format.isSet()) {
        if (format.kind == QLatin1String("fkNumeric") && numeric)
            return formatNumberWith(value.toDouble(), format.format);
        if (format.kind == QLatin1String("fkNumeric") && type == QMetaType::QString) {
            bool ok = false;
            const double d = value.toString().toDouble(&ok);
            if (ok)
                return formatNumberWith(d, format.format);
        }
        if (format.kind == QLatin1String("fkDateTime") && temporal)
            return formatDateWith(value.toDateTime(), format.format);
    }
    if (numeric)
        return type == QMetaType::Double || type == QMetaType::Float ? plainNumber(value.toDouble()) : value.toString();
    if (temporal) {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight prints as the date alone.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

namespace {

// 1 to 999 in words; 100 is "yüz", never "bir yüz".
QString belowThousand(int n)
{
    // Hundreds, tens and ones each add one word from the tables: 345 gives "üç yüz kırk beş" and
    // 110 gives "yüz on". An n of 0 gives empty text.
    static const char *const ones[] = {"", "bir", "iki", "üç", "dört", "beş", "altı", "yedi", "sekiz", "dokuz"};
    static const char *const tens[] = {"", "on", "yirmi", "otuz", "kırk", "elli", "altmış", "yetmiş", "seksen", "doksan"};
    QStringList words;
    if (n >= 100) {
        if (n / 100 > 1)
            words << QString::fromUtf8(ones[n / 100]);
        words << QStringLiteral("yüz");
    }
    if (n % 100 >= 10)
        words << QString::fromUtf8(tens[(n % 100) / 10]);
    if (n % 10)
        words << QString::fromUtf8(ones[n % 10]);
    return words.join(u' ');
}

QString wholeInWords(qint64 n)
{
    if (n == 0)
        return QStringLiteral("sıfır");
    static const char *const scales[] = {"", "bin", "milyon", "milyar", "trilyon", "katrilyon", "kentilyon"};
    QStringList groups;
    // Groups of three digits are taken from the lowest, and empty groups are skipped: 1000000
    // gives "bir milyon" and 1001 gives "bin bir".
    for (int scale = 0; n > 0; ++scale, n /= 1000) {
        const int group = int(n % 1000);
        if (group == 0)
            continue;
        QString words = scale == 1 && group == 1 ? QString() : belowThousand(group);  // "bin", not "bir bin"
        if (scale > 0)
            words += (words.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromUtf8(scales[scale]);
        groups.prepend(words);
    }
    return groups.join(u' ');
}

}

QString amountInWords(double amount)
{
    // A non-finite amount gives empty text. Rounding to the kuruş happens before the split, and
    // abs drops the sign. For example, 0.5 gives "elli kuruş", 1000.05 gives "bin Türk lirası beş
    // kuruş", and 0 gives "sıfır Türk lirası".
    if (!std::isfinite(amount))
        return {};
    const qint64 kurus = qRound64(std::abs(amount) * 100.0);
    const qint64 lira = kurus / 100;
    const int cents = int(kurus % 100);
    if (lira == 0 && cents > 0)
        return belowThousand(cents) + QStringLiteral(" kuruş");
    QString words = wholeInWords(lira) + QStringLiteral(" Türk lirası");
    if (cents > 0)
        words += u' ' + belowThousand(cents) + QStringLiteral(" kuruş");
    return words;
}

}
