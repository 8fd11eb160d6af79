#pragma once

#include <QString>
#include <QVariant>

namespace report {

// DisplayFormat of a memo: Kind fkNumeric / fkDateTime / fkText and its FormatStr.
struct DisplayFormat
{
    QString kind;
    QString format;
    bool isSet() const { return !format.isEmpty() && kind != QLatin1String("fkText"); }
};

// A value as text: with the format when one is set, otherwise in Turkish defaults.
QString formatValue(const QVariant &value, const DisplayFormat &format);
// "%2.2n" (n groups thousands), "%2.2f", "%d", or a picture such as "#,##0.00".
QString formatNumberWith(double value, const QString &format);
// Day-month-year tokens: dd, mm (month), yyyy, hh, nn (minutes), ss.
QString formatDateWith(const QDateTime &value, const QString &format);
// An amount written out in Turkish as on documents: "bir milyon iki yüz otuz dört bin beş yüz
// altmış yedi Türk lirası seksen dokuz kuruş". Rounded to the kuruş; the sign is left to the
// caller (a side is said in words). Kuruş left out when none; lira left out when only kuruş.
// Templates call it as YAZIYLA(x).
QString amountInWords(double amount);
// The Qt date format for a Delphi one.
QString qtDateFormat(const QString &format);

}
