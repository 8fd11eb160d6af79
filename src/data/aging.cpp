/*
 * Ages account balances: sums each active account's vouchers up to the end of a date, finds which
 * vouchers still make up the balance, and splits it into buckets by days past due. age reads the
 * accounts, the vouchers' own due dates and then every voucher in one ordered pass, handing each
 * account's vouchers to aged, which uses openItems and agingBucket. ageAccounts, ageAccount and
 * agingRows are views on that pass, and fillAgingTable writes agingRows into YASLANDIRMA. Own due
 * dates live in CARI_HAREKET_EK keyed by SN.
 */
#include "aging.h"

#include "accountmail.h"
#include "letters.h"
#include "statements.h"

#include <db/turkishsearch.h>
#include <fb/connection.h>
#include <fb/error.h>
#include <fb/message.h>
#include <fb/statement.h>

#include <QHash>

#include <cmath>

namespace data {

// The first limit not exceeded wins, so limits must ascend. With {30, 60, 90, 180}: 0 or less
// gives 0, 1 to 30 give 1, 45 gives 2, 180 gives 4, and 181 passes every limit and gives 5.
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
    // side turns the balance's direction positive: for a balance of -150 a voucher with net -100
    // counts 100 and a charge is skipped. A zero balance leaves left at 0, so the loop never runs.
    const double side = balance > 0 ? 1 : -1;
    double left = std::abs(balance);
    // Walk back from the newest voucher on the balance's side until the balance is reached.
    for (auto it = vouchers.rbegin(); it != vouchers.rend() && left > 0.005; ++it) {
        const AgedVoucher &v = *it;
        const double amount = v.net * side;
        if (amount <= 0)
            continue;
        // Balance 250 from charges 100 then 200 and a later payment of 50: walking back, the
        // payment is skipped, 200 is wholly open, then 50 of the 100, leaving 0. Prepending keeps
        // the items oldest first.
        const double open = std::min(amount, left);
        left -= open;
        // daysPastDue is positive after the due date and zero or negative on or before it.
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
    for (const AgedVoucher &v : vouchers)
        result.balance += v.net;
    // Rounded to cents before openItems, so the items sum to the same figure the average divides
    // by and isClosed tests.
    result.balance = std::round(result.balance * 100.0) / 100.0;
    const QList<OpenItem> items = openItems(vouchers, result.balance, asOf);
    double weighted = 0;
    for (const OpenItem &item : items) {
        result.buckets[size_t(agingBucket(item.daysPastDue, limits))] += item.open;
        // Items not yet due weigh 0. With 50 open at 40 days and 200 at 10 days, weighted is 4000
        // and the average over 250 is 16.
        weighted += item.open * std::max(0, item.daysPastDue);
    }
    result.averageDaysPastDue = std::abs(result.balance) > 0 ? weighted / std::abs(result.balance) : 0;
    // The first item is the oldest since openItems prepends while walking back.
    if (!items.isEmpty())
        result.oldest = items.first().date;
    if (withItems)
        result.items = items;
    return result;
}

void age(fb::Connection &connection, const QDate &asOf, const AgingLimits &limits,
         const std::function<void(const AccountAging &)> &each, bool withItems, int onlyAccount)
{
    connection.ensureTransaction();
    const bool terms = hasPaymentTerms(connection);
    // The accounts and the vouchers' own due dates first: a hundred thousand accounts are small,
    // and own due dates are the exception. Joined here rather than by the engine, which would
    // look each of a million vouchers up.
    fb::Statement accountsRead(&connection, QStringLiteral("SELECT C.CARI_ID, C.CARI_KODU, C.CARI_ADI, %1 FROM CARI C %2 "
                                                           "WHERE C.AKTIFLIK = %3%4")
                                                .arg(terms ? QStringLiteral("COALESCE(E.VADE_GUN, 0)") : QStringLiteral("0"),
                                                     terms ? QStringLiteral("LEFT JOIN CARI_EK E ON E.CARI_ID = C.CARI_ID") : QString())
                                                .arg(kActive)
                                                .arg(onlyAccount ? QStringLiteral(" AND C.CARI_ID = %1").arg(onlyAccount) : QString()));
    // The placeholders fill in order: the two-string arg sets %1 (the term column) and %2 (the
    // join), then %3 the active flag and %4 the one-account filter, which onlyAccount 0 leaves
    // empty.
    accountsRead.open();
    QHash<int, Account> accounts;
    // Only active accounts land here; finish drops the vouchers of any account missing from this
    // map.
    while (accountsRead.fetch())
        accounts.insert(accountsRead.value(0).toInt(),
                        {accountsRead.value(1).toString(), accountsRead.value(2).toString(), accountsRead.value(3).toInt()});
    QHash<int, QDate> ownDue;
    if (terms) {
        fb::Statement dueRead(&connection, QStringLiteral("SELECT SN, VADE_TARIHI FROM CARI_HAREKET_EK WHERE VADE_TARIHI IS NOT NULL"));
        // Checked by its voucher's SN, so one account's due dates are as good as all.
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
        "WHERE H.AKTIFLIK = %1 AND H.TARIH < :BITIS%2 ORDER BY H.CARI_ID, H.TARIH, H.SN")
        .arg(kActive)
        .arg(onlyAccount ? QStringLiteral(" AND H.CARI_ID = %1").arg(onlyAccount) : QString()));
    // The start of the next day, so TARIH < BITIS takes every voucher of asOf itself.
    vouchersRead.setParameter(QStringLiteral("BITIS"), asOf.addDays(1).startOfDay());
    vouchersRead.open();
    // The layout and buffer are taken once; each fetch refills the buffer, and at gives the
    // current row's bytes for a column. The SQL casts fix the types the reinterpret_casts below
    // assume.
    const fb::MessageLayout &layout = vouchersRead.output();
    const char *row = vouchersRead.outputBuffer();
    const auto at = [&](int column) { return row + layout.column(column).offset; };
    std::vector<AccountAging> results;
    std::vector<AgedVoucher> vouchers;
    // -1 before the first row; finish then finds no account and no vouchers.
    int current = -1;
    int term = 0;
    // Runs on each change of account and once after the last row; accounts whose rounded balance
    // is closed are left out, and vouchers are cleared either way.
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
        // The ORDER BY on CARI_ID brings each account's vouchers together, so one change of id
        // means the previous account is complete.
        if (id != current) {
            finish();
            current = id;
            // An account missing from the map gets the default term 0.
            term = accounts.value(id).termDays;
        }
        const int sn = *reinterpret_cast<const qint32 *>(at(1));
        // ISC_DATE counts days from 17 November 1858 (the modified Julian day).
        const QDate date = QDate::fromJulianDay(*reinterpret_cast<const ISC_DATE *>(at(2)) + 2400001);
        const auto own = ownDue.constFind(sn);
        // The voucher's own due date wins; otherwise its date plus the account's term in days.
        vouchers.push_back({sn, date, own != ownDue.cend() ? *own : date.addDays(term), *reinterpret_cast<const double *>(at(3))});
    }
    finish();
    // In Turkish name order, as the account list's report gives them.
    std::vector<std::pair<QByteArray, qsizetype>> order;
    order.reserve(results.size());
    for (qsizetype i = 0; i < qsizetype(results.size()); ++i)
        order.emplace_back(db::turkishSortKeyOf(results[size_t(i)].name), i);
    // Stable, so names with equal keys stay in ascending CARI_ID order from the voucher pass.
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[key, i] : order)
        each(results[size_t(i)]);
}

}

void ageAccounts(fb::Connection &connection, const QDate &asOf, const AgingLimits &limits,
                 const std::function<void(const AccountAging &)> &each, bool withItems)
{
    age(connection, asOf, limits, each, withItems, 0);
}

std::optional<AccountAging> ageAccount(fb::Connection &connection, int accountId, const QDate &asOf, const AgingLimits &limits)
{
    std::optional<AccountAging> found;
    // With accountId 0 the filter is dropped and every account is aged, leaving found as the last
    // in name order; otherwise the callback fires at most once, and an inactive or closed account
    // leaves found empty.
    age(connection, asOf, limits, [&](const AccountAging &account) { found = account; }, true, accountId);
    return found;
}

void agingRows(fb::Connection &connection, const QDate &asOf, const AgingLimits &limits,
               const std::function<void(const AgingRow &)> &each)
{
    AgingRow debits;
    debits.name = QStringLiteral("TOPLAM");
    // Both totals start as TOPLAM rows with accountId 0; only the flag tells the credit side
    // apart.
    AgingRow credits = debits;
    credits.debit = false;
    ageAccounts(connection, asOf, limits, [&](const AccountAging &account) {
        // Closed balances never reach here, so a positive balance is the debit side and the rest
        // the credit side.
        AgingRow row {account.accountId, account.code, account.name, account.balance > 0, std::abs(account.balance),
                      account.buckets, account.averageDaysPastDue, account.oldest};
        each(row);
        AgingRow &side = row.debit ? debits : credits;
        side.balance += row.balance;
        for (int i = 0; i < kAgingBuckets; ++i)
            side.buckets[size_t(i)] += row.buckets[size_t(i)];
        // Summed weighted here, divided below.
        side.averageDaysPastDue += row.averageDaysPastDue * row.balance;
        if (row.oldest.isValid() && (!side.oldest.isValid() || row.oldest < side.oldest))
            side.oldest = row.oldest;
    });
    // Both totals are always emitted after the accounts, debit first; a side without accounts
    // gives a zero row with no oldest date.
    for (AgingRow *side : {&debits, &credits}) {
        side->averageDaysPastDue = side->balance > 0 ? side->averageDaysPastDue / side->balance : 0;
        each(*side);
    }
}

QDate voucherDueDate(fb::Connection &connection, int sn)
{
    if (!hasPaymentTerms(connection))
        return {};
    fb::Statement read(&connection, QStringLiteral("SELECT VADE_TARIHI FROM CARI_HAREKET_EK WHERE SN = :SN"));
    read.setParameter(QStringLiteral("SN"), sn);
    read.open();
    return read.fetch() ? read.value(0).toDate() : QDate();
}

void setVoucherDueDate(fb::Connection &connection, int sn, const QDate &due)
{
    if (!hasPaymentTerms(connection))
        throw fb::Error(upgradeNeeded(QStringLiteral("fişlerin vade tarihleri"), connection.databaseName()));
    // An invalid date deletes the voucher's row instead, so age falls back to the date plus the
    // account's term.
    fb::Statement write(&connection, due.isValid()
                                         ? QStringLiteral("UPDATE OR INSERT INTO CARI_HAREKET_EK (SN, VADE_TARIHI) VALUES (:SN, :VADE) MATCHING (SN)")
                                         : QStringLiteral("DELETE FROM CARI_HAREKET_EK WHERE SN = :SN"));
    write.setParameter(QStringLiteral("SN"), sn);
    if (due.isValid())
        write.setParameter(QStringLiteral("VADE"), due);
    write.execute();
}

bool hasAgingTable(fb::Connection &connection)
{
    return connection.hasTable(QStringLiteral("YASLANDIRMA"));
}

int fillAgingTable(fb::Connection &connection, const QDate &asOf, const AgingLimits &limits)
{
    if (!hasAgingTable(connection))
        throw fb::Error(upgradeNeeded(QStringLiteral("yaşlandırma"), connection.databaseName()));
    // Every row goes first, so the table holds only this run's lines.
    connection.execute(QStringLiteral("DELETE FROM YASLANDIRMA"));
    fb::Statement insert(&connection, QStringLiteral(
        "INSERT INTO YASLANDIRMA (SIRA, CARI_ID, CARI_KODU, CARI_ADI, TARAF, BAKIYE, VADESI_GELMEMIS, G1, G2, G3, G4, G5, "
        "ORT_GECIKME_GUN, EN_ESKI_TARIH) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int order = 0;
    int accounts = 0;
    agingRows(connection, asOf, limits, [&](const AgingRow &row) {
        insert.setParameter(0, ++order);
        // Total rows store NULL for CARI_ID.
        insert.setParameter(1, row.accountId ? QVariant(row.accountId) : QVariant());
        insert.setParameter(2, row.code);
        insert.setParameter(3, row.name);
        insert.setParameter(4, row.side());
        insert.setParameter(5, row.balance);
        // Parameters 6 to 11 are VADESI_GELMEMIS then G1 to G5.
        for (int i = 0; i < kAgingBuckets; ++i)
            insert.setParameter(6 + i, row.buckets[size_t(i)]);
        insert.setParameter(12, row.averageDaysPastDue);
        insert.setParameter(13, row.oldest.isValid() ? QVariant(row.oldest) : QVariant());
        insert.execute();
        // Only account rows count; the two totals do not.
        if (row.accountId)
            ++accounts;
    });
    return accounts;
}

QString agingTableRows()
{
    return QStringLiteral("SELECT * FROM YASLANDIRMA ORDER BY SIRA");
}

}
