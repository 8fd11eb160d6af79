#include "aging.h"

#include "letters.h"
#include "statements.h"

#include <db/turkishsearch.h>
#include <fb/connection.h>
#include <fb/statement.h>

#include <QHash>

#include <cmath>

namespace data {

int agingBucket(int daysPastDue, const AgingLimits &limits)
{
    if (daysPastDue <= 0)
        return 0;
    for (int i = 0; i < int(limits.size()); ++i) {
        if (daysPastDue <= limits.at(size_t(i)))
            return i + 1;
    }
    return kAgingBuckets - 1;
}

QList<OpenItem> openItems(const QList<AgedVoucher> &vouchers, double balance, const QDate &asOf)
{
    QList<OpenItem> items;
    const double side = balance > 0 ? 1 : -1;
    double left = std::abs(balance);
    // Walk back from the newest voucher on the balance's side until the balance is reached.
    for (qsizetype i = vouchers.size() - 1; i >= 0 && left > 0.005; --i) {
        const AgedVoucher &v = vouchers.at(i);
        const double amount = v.net * side;
        if (amount <= 0)
            continue;
        const double open = std::min(amount, left);
        left -= open;
        items.prepend({v.sn, v.date, v.due, open, int(v.due.daysTo(asOf))});
    }
    return items;
}

namespace {

struct Account
{
    QString code;
    QString name;
    int termDays = 0;
};

AccountAging aged(int id, const Account &account, const QList<AgedVoucher> &vouchers, const QDate &asOf,
                  const AgingLimits &limits, bool withItems)
{
    AccountAging result;
    result.accountId = id;
    result.code = account.code;
    result.name = account.name;
    result.termDays = account.termDays;
    for (const AgedVoucher &v : vouchers)
        result.balance += v.net;
    result.balance = std::round(result.balance * 100.0) / 100.0;
    const QList<OpenItem> items = openItems(vouchers, result.balance, asOf);
    double weighted = 0;
    for (const OpenItem &item : items) {
        result.buckets[size_t(agingBucket(item.daysPastDue, limits))] += item.open;
        weighted += item.open * std::max(0, item.daysPastDue);
    }
    result.averageDaysPastDue = std::abs(result.balance) > 0 ? weighted / std::abs(result.balance) : 0;
    if (!items.isEmpty())
        result.oldest = items.first().date.date();
    if (withItems)
        result.items = items;
    return result;
}

}

void ageAccounts(fb::Connection &connection, const QDate &asOf, const AgingLimits &limits,
                 const std::function<void(const AccountAging &)> &each, bool withItems)
{
    connection.ensureTransaction();
    const bool terms = connection.hasTable(QStringLiteral("CARI_HAREKET_EK"));
    // The accounts first, in the order the results are given: a hundred thousand are small.
    fb::Statement accountsRead(&connection, QStringLiteral("SELECT C.CARI_ID, C.CARI_KODU, C.CARI_ADI, %1 FROM CARI C %2 "
                                                           "WHERE C.AKTIFLIK = %3 ORDER BY ")
                                                .arg(terms ? QStringLiteral("COALESCE(E.VADE_GUN, 0)") : QStringLiteral("0"),
                                                     terms ? QStringLiteral("LEFT JOIN CARI_EK E ON E.CARI_ID = C.CARI_ID") : QString())
                                                .arg(kActive)
                                                + db::turkishSortKey(QStringLiteral("C.CARI_ADI")));
    accountsRead.open();
    QList<int> order;
    QHash<int, Account> accounts;
    while (accountsRead.fetch()) {
        const int id = accountsRead.value(0).toInt();
        order.append(id);
        accounts.insert(id, {accountsRead.value(1).toString(), accountsRead.value(2).toString(), accountsRead.value(3).toInt()});
    }
    // Then every voucher up to the end of the day, account by account in settlement order.
    fb::Statement vouchersRead(&connection, QStringLiteral(
        "SELECT H.CARI_ID, H.SN, H.TARIH, COALESCE(H.BORC, 0) - COALESCE(H.ALACAK, 0), %1 FROM CARI_HAREKET H %2 "
        "WHERE H.AKTIFLIK = %3 AND H.TARIH < :BITIS ORDER BY H.CARI_ID, H.TARIH, H.SN")
        .arg(terms ? QStringLiteral("E.VADE_TARIHI") : QStringLiteral("CAST(NULL AS DATE)"),
             terms ? QStringLiteral("LEFT JOIN CARI_HAREKET_EK E ON E.SN = H.SN") : QString())
        .arg(kActive));
    vouchersRead.setParameter(QStringLiteral("BITIS"), asOf.addDays(1).startOfDay());
    vouchersRead.open();
    QHash<int, AccountAging> results;
    QList<AgedVoucher> vouchers;
    int current = -1;
    const auto finish = [&] {
        const auto account = accounts.constFind(current);
        if (account != accounts.cend() && !vouchers.isEmpty()) {
            AccountAging result = aged(current, *account, vouchers, asOf, limits, withItems);
            if (!isClosed(result.balance))
                results.insert(current, std::move(result));
        }
        vouchers.clear();
    };
    while (vouchersRead.fetch()) {
        const int id = vouchersRead.value(0).toInt();
        if (id != current) {
            finish();
            current = id;
        }
        const QDateTime date = vouchersRead.value(2).toDateTime();
        const QVariant own = vouchersRead.value(4);
        const int term = accounts.value(id).termDays;
        vouchers.append({vouchersRead.value(1).toInt(), date, own.isNull() ? date.date().addDays(term) : own.toDate(),
                         vouchersRead.value(3).toDouble()});
    }
    finish();
    for (const int id : std::as_const(order)) {
        const auto result = results.constFind(id);
        if (result != results.cend())
            each(*result);
    }
}

}
