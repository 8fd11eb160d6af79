#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace fb {
class Connection;
}

namespace data {

// The upper limits, in days past due, of the buckets after "not yet due": 1-30, 31-60, 61-90,
// 91-180, and over the last.
using AgingLimits = std::array<int, 4>;
inline constexpr AgingLimits kDefaultAgingLimits {30, 60, 90, 180};
inline constexpr int kAgingBuckets = 6;

// What is open of one voucher at the as-of date.
struct OpenItem
{
    int sn = 0;
    QDate date;
    QDate due;
    double open = 0;   // positive, on the balance's side
    int daysPastDue = 0;
};

// One account's open balance at a date, split by days past due.
struct AccountAging
{
    int accountId = 0;
    QString code;
    QString name;
    double balance = 0;  // signed: positive, it owes us
    std::array<double, kAgingBuckets> buckets {};
    double averageDaysPastDue = 0;  // weighted by open amount; not yet due counts 0
    QDate oldest;                   // the oldest open voucher's date
    QList<OpenItem> items;          // oldest first; kept only when asked for
};

// Which bucket days past due fall in: 0 not yet due, then one per limit, the last over them.
int agingBucket(int daysPastDue, const AgingLimits &limits);

// The open items of a balance from an account's vouchers in settlement order (TARIH, then SN):
// for a debit balance the most recent charges that reach it, the oldest of them only in part
// (payments settle the oldest charges first); a credit balance the mirror image.
struct AgedVoucher
{
    int sn;
    QDate date;
    QDate due;  // the voucher's own, or its date plus the account's term
    double net; // BORC - ALACAK
};
QList<OpenItem> openItems(const std::vector<AgedVoucher> &vouchers, double balance, const QDate &asOf);

// The aging of every active account whose balance at the end of asOf is not closed, in Turkish
// name order, read in one pass over the vouchers (one account's at a time in memory). Books
// without the terms' tables age everything from the voucher's date. each is called per account;
// withItems keeps the open items in it.
void ageAccounts(fb::Connection &connection, const QDate &asOf, const AgingLimits &limits,
                 const std::function<void(const AccountAging &)> &each, bool withItems = false);
// One account's aging, with its open items; none when its balance then is closed.
std::optional<AccountAging> ageAccount(fb::Connection &connection, int accountId, const QDate &asOf, const AgingLimits &limits);

// A line of the aging as files and the report show it: amounts positive, the side apart; an
// account's, or a side's total (accountId 0, name "TOPLAM").
struct AgingRow
{
    int accountId = 0;
    QString code;
    QString name;
    bool debit = true;  // the account owes us ("BORCLU"); else we owe it ("ALACAKLI")
    double balance = 0;
    std::array<double, kAgingBuckets> buckets {};
    double averageDaysPastDue = 0;
    QDate oldest;
    QString side() const { return debit ? QStringLiteral("BORCLU") : QStringLiteral("ALACAKLI"); }
};
// The accounts' lines in Turkish name order, then the debit side's total and the credit side's.
void agingRows(fb::Connection &connection, const QDate &asOf, const AgingLimits &limits,
               const std::function<void(const AgingRow &)> &each);

// A voucher's own due date (invalid: none, its date plus the account's term counts); saving an
// invalid date removes it (not committed). Books without the terms' tables read none and refuse
// one with the command that adds them.
QDate voucherDueDate(fb::Connection &connection, int sn);
void setVoucherDueDate(fb::Connection &connection, int sn, const QDate &due);

// Whether the book has the table the aging window and report read (made or upgraded by this version).
bool hasAgingTable(fb::Connection &connection);
// Fills it for this attachment (not committed); returns the accounts. A book without it is
// refused with the command that adds it.
int fillAgingTable(fb::Connection &connection, const QDate &asOf, const AgingLimits &limits);
// Its rows in order: SIRA, CARI_ID, CARI_KODU, CARI_ADI, TARAF, BAKIYE, VADESI_GELMEMIS, G1-G5,
// ORT_GECIKME_GUN, EN_ESKI_TARIH.
QString agingTableRows();

}
