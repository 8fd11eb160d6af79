#pragma once

#include <QDate>
#include <QVariantMap>

namespace fb {
class Connection;
}

namespace data {

// An account's balance at the end of a day, from its active vouchers dated up to then (debit
// less credit; positive: the account owes us).
double balanceAt(fb::Connection &connection, int accountId, const QDate &date);

// Whether a balance is closed: no kuruş either way (a sum of doubles may leave a trace).
bool isClosed(double balance);

// What the balance confirmation letter reads: Mutabakat.Tarih (dd.MM.yyyy), Mutabakat.Bakiye (the
// amount, never negative) and Mutabakat.Taraf ("borçlu", "alacaklı", or empty when closed).
QVariantMap letterVariables(const QDate &date, double balance);

}
