#include "aging.h"

#include "letters.h"
#include "statements.h"

#include <db/turkishsearch.h>
#include <fb/connection.h>
#include <fb/message.h>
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

QList<OpenItem> openItems(const std::vector<AgedVoucher> &vouchers, double balance, const QDate &asOf)
{
    QList<OpenItem> items;
    const double side = balance > 0 ? 1 : -1;
    double left = std::abs(balance);
    // Walk back from the newest voucher on the balance's side until the balance is reached.
    for (auto it = vouchers.rbegin(); it != vouchers.rend() && left > 0.005; ++it) {
        const AgedVoucher &v = *it;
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

AccountAging aged(int id, const Account &account, const std::vector<AgedVoucher> &vouchers, const QDate &asOf,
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
        result.oldest = items.first().date;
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
    // The accounts and the vouchers' own due dates first: a hundred thousand accounts are small,
    // and own due dates are the exception. Joined here rather than by the engine, which would
    // look each of a million vouchers up.
    fb::Statement accountsRead(&connection, QStringLiteral("SELECT C.CARI_ID, C.CARI_KODU, C.CARI_ADI, %1 FROM CARI C %2 "
                                                           "WHERE C.AKTIFLIK = %3")
                                                .arg(terms ? QStringLiteral("COALESCE(E.VADE_GUN, 0)") : QStringLiteral("0"),
                                                     terms ? QStringLiteral("LEFT JOIN CARI_EK E ON E.CARI_ID = C.CARI_ID") : QString())
                                                .arg(kActive));
    accountsRead.open();
    QHash<int, Account> accounts;
    while (accountsRead.fetch())
        accounts.insert(accountsRead.value(0).toInt(),
                        {accountsRead.value(1).toString(), accountsRead.value(2).toString(), accountsRead.value(3).toInt()});
    QHash<int, QDate> ownDue;
    if (terms) {
        fb::Statement dueRead(&connection, QStringLiteral("SELECT SN, VADE_TARIHI FROM CARI_HAREKET_EK WHERE VADE_TARIHI IS NOT NULL"));
        dueRead.open();
        while (dueRead.fetch())
            ownDue.insert(dueRead.value(0).toInt(), dueRead.value(1).toDate());
    }
    // Then every voucher up to the end of the day, account by account in settlement order. A
    // million rows: the values are read from the row's bytes, not through QVariant, in the types
    // the casts fix whatever the book's columns are.
    fb::Statement vouchersRead(&connection, QStringLiteral(
        "SELECT CAST(H.CARI_ID AS INTEGER), CAST(H.SN AS INTEGER), CAST(H.TARIH AS DATE), "
        "CAST(COALESCE(H.BORC, 0) - COALESCE(H.ALACAK, 0) AS DOUBLE PRECISION) FROM CARI_HAREKET H "
        "WHERE H.AKTIFLIK = %1 AND H.TARIH < :BITIS ORDER BY H.CARI_ID, H.TARIH, H.SN").arg(kActive));
    vouchersRead.setParameter(QStringLiteral("BITIS"), asOf.addDays(1).startOfDay());
    vouchersRead.open();
    const fb::MessageLayout &layout = vouchersRead.output();
    const char *row = vouchersRead.outputBuffer();
    const auto at = [&](int column) { return row + layout.column(column).offset; };
    std::vector<AccountAging> results;
    std::vector<AgedVoucher> vouchers;
    int current = -1;
    int term = 0;
    const auto finish = [&] {
        const auto account = accounts.constFind(current);
        if (account != accounts.cend() && !vouchers.empty()) {
            AccountAging result = aged(current, *account, vouchers, asOf, limits, withItems);
            if (!isClosed(result.balance))
                results.push_back(std::move(result));
        }
        vouchers.clear();
    };
    while (vouchersRead.fetch()) {
        const int id = *reinterpret_cast<const qint32 *>(at(0));
        if (id != current) {
            finish();
            current = id;
            term = accounts.value(id).termDays;
        }
        const int sn = *reinterpret_cast<const qint32 *>(at(1));
        // ISC_DATE counts days from 17 November 1858 (the modified Julian day).
        const QDate date = QDate::fromJulianDay(*reinterpret_cast<const ISC_DATE *>(at(2)) + 2400001);
        const auto own = ownDue.constFind(sn);
        vouchers.push_back({sn, date, own != ownDue.cend() ? *own : date.addDays(term), *reinterpret_cast<const double *>(at(3))});
    }
    finish();
    // In Turkish name order, as the account list's report gives them.
    std::vector<std::pair<QByteArray, qsizetype>> order;
    order.reserve(results.size());
    for (qsizetype i = 0; i < qsizetype(results.size()); ++i)
        order.emplace_back(db::turkishSortKeyOf(results[size_t(i)].name), i);
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[key, i] : order)
        each(results[size_t(i)]);
}

}
