#include "letters.h"

#include "statements.h"

#include <fb/connection.h>
#include <fb/statement.h>

#include <cmath>

namespace data {

double balanceAt(fb::Connection &connection, int accountId, const QDate &date)
{
    connection.ensureTransaction();
    // Everything before the next day's start: a voucher at 23:59:59 counts, one at midnight not.
    fb::Statement sum(&connection, broughtForward());
    sum.setParameter(QStringLiteral("CARI_ID"), accountId);
    sum.setParameter(QStringLiteral("BASLANGIC"), date.addDays(1).startOfDay());
    sum.open();
    return sum.fetch() ? sum.value(0).toDouble() : 0.0;
}

bool isClosed(double balance)
{
    return std::round(balance * 100.0) == 0.0;
}

QVariantMap letterVariables(const QDate &date, double balance)
{
    const double rounded = std::round(balance * 100.0) / 100.0;
    return {{QStringLiteral("Mutabakat.Tarih"), date.toString(QStringLiteral("dd.MM.yyyy"))},
            {QStringLiteral("Mutabakat.Bakiye"), std::abs(rounded)},
            {QStringLiteral("Mutabakat.Taraf"), isClosed(balance) ? QString()
                                                : rounded > 0     ? QStringLiteral("borçlu")
                                                                  : QStringLiteral("alacaklı")}};
}

}
